// The record of the handset events that carry texts (short messages, calls, application
// events 30 to 39, wake-ups), posted through the phone-event store.
#pragma once

#include <cstdint>

struct PhoneEventRecord {
    int32_t kind;
    const char* text1;
    const char* text2;
};
