// The phone-event store: the texts of the events the control dialog and the wake-ups post,
// kept so that the platform can read them back by type after the event has arrived. Single
// slots keep the last text until it is read; rings keep entries in order (a ring holds one
// entry less than its length). Any thread; the store takes its own lock.
#pragma once

#include <cstddef>
#include <cstdint>

// The record of the handset events that carry texts (short messages, calls, application
// events 30 to 39, wake-ups).
struct PhoneEventRecord {
    int32_t kind;
    const char* text1; // null: none
    const char* text2;
    // Numbers that take the texts' places: the short message's 1 and 4098 (event 6), the
    // alarm's index (event 32, in value1).
    int32_t value1 = 0;
    int32_t value2 = 0;
};

// The parts of the store, numbered as phoneEventStoreRead's types. A posted event names each
// of its texts by the part that holds it (events carry 32-bit words, never addresses), or
// kNoText.
enum PhoneEventPart : int32_t {
    kPartCallerNumber = 0,
    kPartSecondSlot = 1, // never written
    kPartDeviceName = 2,
    kPartBrowserUrl = 3,
    kPartPlatformMessages = 4,
    kPartText = 5,
    kPartSystemMessages = 6,
    kPartWakeups = 7,
    kPartBrowserCookie = 8,
    kPartAlarms = 9,
};
constexpr int32_t kNoText = -1;

// Sizes of the slots and ring entries, the terminating NUL included; longer texts are cut.
constexpr size_t kCallerNumberBytes = 64;
constexpr size_t kSecondSlotBytes = 32;
constexpr size_t kDeviceNameBytes = 256;
constexpr size_t kBrowserUrlBytes = 256;
constexpr size_t kBrowserCookieBytes = 32;
constexpr size_t kTextSlotBytes = 1568;
constexpr size_t kPlatformMessageBytes = 256, kPlatformMessageRing = 10;
constexpr size_t kSystemMessageBytes = 30, kSystemMessageRing = 5;
constexpr size_t kWakeupBytes = 42, kWakeupRing = 10;
constexpr size_t kAlarmBytes = 267, kAlarmRing = 10;
// What phoneEventStoreRead may write at most.
constexpr size_t kPhoneEventLongestText = kTextSlotBytes;

// Stores the event's texts and posts handset event `type` (handsetPostEvent) with its words:
//   6        {kind, value1, value2}            (short message; nothing stored)
//   7        {kind, caller number or none}     (kind 3 stores text1 as the caller number)
//   31       {kind, none, none}                (nothing stored)
//   32       {kind, value1, alarms}            ("%d;%s" of value1 and text2 into the ring)
//   33       {kind, device name, none}         (text1, or the empty text for a kind not 0)
//   34       {kind, URL, cookie or none}       (text1; text2 when given)
//   35       {kind, platform messages, same or none}  (text1, then ';' and text2 when given)
//   37       {kind, text, none}
//   38       {kind, system messages, none}
//   39       {kind, wake-ups, same or none}    (text1, then ':' and text2 when given)
// True when the event was posted. A full ring drops the event (false); so does a full event
// queue, and the ring entry goes with it; other types are neither stored nor posted (false).
bool phoneEventPost(int32_t type, const PhoneEventRecord* record);

// Reads one stored text of part `type` into buffer (size bytes, NUL included, cut to fit):
// a single slot is emptied by the read, a ring gives its oldest entry. An empty part writes
// "empty" and answers false; an unknown type writes "not support" and answers false.
bool phoneEventStoreRead(int32_t type, char* buffer, size_t size);

// Back to an empty store (tests).
void phoneEventStoreReset();
