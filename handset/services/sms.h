// The short-message store: the ten messages that arrived (the control dialog injects them),
// read through the one channel "SHORTMSG". Kept in memory only, emptied at every boot. Any
// thread: the store is touched under the global lock, since the window thread adds messages
// while the VM thread reads them.
#pragma once

#include <cstddef>
#include <cstdint>

// One stored message as programs see it: 548 bytes.
constexpr size_t kSmsRecordBytes = 548;
constexpr int kSmsStoreSize = 10;
constexpr size_t kSmsSenderBytes = 12;
constexpr size_t kSmsTextBytes = 255;

enum SmsRecordOffset : size_t {
    kSmsId = 0,           // uint8: the smallest id no other stored message has
    kSmsKind = 4,         // int32: always 4098
    kSmsUnread = 8,       // 1 new, 0 read
    kSmsSender = 9,       // the first 12 bytes of the call-back number
    kSmsSenderLength = 25,
    kSmsText = 26,        // the first 255 bytes of the text
    kSmsTextLength = 538,
    kSmsTime = 539,       // the full year's low byte, month 0..11, day, hour, minute, second
};
constexpr int32_t kSmsKindWord = 4098;
// The time as programs read it: the six written bytes and the unwritten one after them.
constexpr size_t kSmsTimeBytes = 7;

// The one channel's name.
inline constexpr const char kSmsChannel[] = "SHORTMSG";

// Empties the store and closes the channel.
void MH_smsInit();
// Stores a message (text and call-back number) stamped with the local time; false, with
// "[SMS] Message Buffer is Full!", when ten are stored.
bool MH_smsAddIncoming(const char* text, const char* callback);
// What the control dialog and tests inject: the message stored, then handset event 6; no
// event when nothing was stored.
bool smsDeliver(const char* text, const char* callback);

int32_t MH_smsNewId();
// 0 with both cursors at the start; -1 when the channel is open already; -16 for another
// name (the channel stays as it was).
int32_t MH_smsOpen(const char* name, int32_t ignored);
// Stored messages; -16 for another name, -1 while the channel is closed.
int32_t MH_smsGetCount(const char* name);
void MH_smsClose(int32_t ignored);
// The next record of the kind (1 unread, 0 read) from that kind's cursor into buffer (548
// bytes); the cursor moves past it. -1 when the channel is closed, flag is not 0, the kind is
// neither, or none is left.
int32_t MH_smsRecv(int32_t flag, int32_t kind, uint8_t* buffer);
// MH_smsRecv(0, 1, buffer) whether the channel is open or not.
int32_t MH_smsReadNextNew(int32_t a, int32_t b, int32_t c, uint8_t* buffer);
// Not supported: -1.
int32_t MH_smsSend(const char* to, const char* callback, const uint8_t* data, int32_t length);
int32_t MH_smsGetMaxLength(const char* name);
int32_t MH_smsSetStatus(const char* name, int32_t n, int32_t status);
// By id: remove the record (later ones move up) or clear its unread flag; -9 for an unknown
// id.
int32_t MH_smsDelete(int32_t id);
int32_t MH_smsMarkRead(int32_t id);
// Records whose unread flag is not 1.
int32_t MH_smsCountRead();
