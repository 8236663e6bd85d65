// What the handset services need of the layers above them, filled by the platform at start:
// the services report timers, sockets, serial ports, media and phone events as handset events
// and never call upward otherwise.
#pragma once

#include <cstdint>

struct ServiceHooks {
    // The handset's entry into the VM (MV_postHandsetEvent): a handset event code and its
    // argument. Any thread.
    int (*postHandsetEvent)(int32_t code, intptr_t arg) = nullptr;
};
extern ServiceHooks serviceHooks;

// Posts a handset event; -1 and nothing else while no platform has filled the hook.
inline int handsetPostEvent(int32_t code, intptr_t arg) {
    auto post = serviceHooks.postHandsetEvent;
    return post ? post(code, arg) : -1;
}
