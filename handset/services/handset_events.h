// The handset event codes: what the window, the system timer and the services report to the
// VM through MV_postHandsetEvent (handsetPostEvent), with the meaning of each argument.
#pragma once

#include <cstdint>

enum HandsetEvent : int32_t {
    HANDSET_LEAVE = 1,         // the VM is left
    HANDSET_KEY_PRESS = 2,     // arg: an MH_KEY_* code (handset/services/keycodes.h)
    HANDSET_KEY_RELEASE = 3,   //
    HANDSET_KEY_REPEAT = 4,    //
    HANDSET_TIMERS = 5,        // the system timer fired: the VM runs its due timers
    HANDSET_SHORT_MESSAGE = 6, // arg: the poster's record words, valid during the call
    HANDSET_CALL = 7,          //
    HANDSET_ANNUNCIATOR = 8,   //
    HANDSET_SOCKET = 9,        // arg: the address of the notifier's record
    HANDSET_SERIAL = 10,       //
    HANDSET_MEDIA = 11,        //
    HANDSET_SUSPEND = 12,      // timers stop, the VM suspends
    HANDSET_RESUME = 13,       // timers run again and the whole LCD is flushed
    HANDSET_RESTART = 14,      // the VM boots again
};
// Codes 30..39 are application events (arg: the poster's record words).
