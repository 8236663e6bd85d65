/*
 * Keeps received messages as byte records packed from index 0 of one static array, which is
 * touched only under the global lock. smsDeliver stores a message through MH_smsAddIncoming and
 * then announces it. MH_smsOpen rewinds two cursors, one for read and one for unread messages, and
 * MH_smsRecv and MH_smsReadNextNew move them on as they copy records out. Copying changes no
 * record: marking as read and deleting are separate calls by id.
 */
#include "handset/services/sms.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "handset/services/config.h"
#include "handset/services/console.h"
#include "handset/services/phone_event_store.h"
#include "port/global_lock.h"

namespace {

struct SmsStore {
    uint8_t records[kSmsStoreSize][kSmsRecordBytes];
    int count;
    bool open;
    int cursor[2]; // [0] read messages, [1] unread ones
};

SmsStore store;

bool idUsed(int id) {
    for (int i = 0; i < store.count; i++)
        if (store.records[i][kSmsId] == id) return true;
    return false;
}

int indexOfId(int32_t id) {
    for (int i = 0; i < store.count; i++)
        if (store.records[i][kSmsId] == id) return i;
    return -1;
}

int32_t storedMessages() {
    OsDepLockGuard lock;
    return store.count;
}

// The caller holds the global lock, and buffer takes a whole record. Checking kind first keeps the
// cursor index in range. With unread messages at 0 and 2, two calls with kind 1 return them in
// turn and leave cursor[1] at 3.
int32_t receive(int32_t kind, uint8_t* buffer) {
    if (kind != 0 && kind != 1) return -1;
    int& cursor = store.cursor[kind];
    if (cursor >= store.count) return -1;
    for (int i = cursor; i < store.count; i++) {
        if (store.records[i][kSmsUnread] == kind) {
            std::memcpy(buffer, store.records[i], kSmsRecordBytes);
            cursor = i + 1;
            return 0;
        }
    }
    // The next message is added at this index, so a later call finds it.
    cursor = store.count;
    return -1;
}

} // namespace

void MH_smsInit() {
    {
        OsDepLockGuard lock;
        std::memset(&store, 0, sizeof store);
    }
    // Reads the current sources and changes one, so the others stay as they were.
    HandsetStateSources sources = MH_sysStateSources();
    sources.storedMessages = storedMessages;
    MH_sysSetStateSources(sources);
    osDepPrintf("[SMS] Init Done.................\n");
}

int32_t MH_smsNewId() {
    // MH_smsAddIncoming calls this with the lock held, so the lock has to be one that a thread can
    // take twice.
    OsDepLockGuard lock;
    for (int id = 0; id < 256; id++)
        if (!idUsed(id)) return id;
    return 0; // ten records never use all 256
}

bool MH_smsAddIncoming(const char* text, const char* callback) {
    if (!text) text = "";
    if (!callback) callback = "";
    OsDepLockGuard lock;
    if (store.count >= kSmsStoreSize) {
        osDepPrintf("[SMS] Message Buffer is Full!\n");
        return false;
    }
    uint8_t* r = store.records[store.count];
    std::memset(r, 0, kSmsRecordBytes);
    // The slot is not counted yet, so the id 0 left by the memset does not pass for a used one.
    r[kSmsId] = uint8_t(MH_smsNewId());
    const int32_t kind = kSmsKindWord;
    std::memcpy(r + kSmsKind, &kind, 4);
    r[kSmsUnread] = 1;
    const size_t senderLength = std::strlen(callback);
    std::memcpy(r + kSmsSender, callback, std::min(senderLength, kSmsSenderBytes));
    // Lengths are one byte each: a longer text counts as what was kept.
    r[kSmsSenderLength] = uint8_t(std::min<size_t>(senderLength, 255));
    const size_t textLength = std::strlen(text);
    std::memcpy(r + kSmsText, text, std::min(textLength, kSmsTextBytes));
    r[kSmsTextLength] = uint8_t(std::min(textLength, kSmsTextBytes));
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    r[kSmsTime] = uint8_t(local.tm_year + 1900);
    r[kSmsTime + 1] = uint8_t(local.tm_mon);
    r[kSmsTime + 2] = uint8_t(local.tm_mday);
    r[kSmsTime + 3] = uint8_t(local.tm_hour);
    r[kSmsTime + 4] = uint8_t(local.tm_min);
    r[kSmsTime + 5] = uint8_t(local.tm_sec);
    store.count++;
    return true;
}

bool smsDeliver(const char* text, const char* callback) {
    if (!MH_smsAddIncoming(text, callback)) return false;
    PhoneEventRecord record{0, nullptr, nullptr, 1, kSmsKindWord};
    // Posted after the message is stored, so whoever handles the event can find it. A failed post
    // returns false, but the message stays.
    return phoneEventPost(6, &record);
}

int32_t MH_smsOpen(const char* name, int32_t) {
    OsDepLockGuard lock;
    // Another name opens nothing: a wrong name must not hold the channel.
    if (!name || std::strcmp(name, kSmsChannel) != 0) return -16;
    if (store.open) return -1;
    store.open = true;
    store.cursor[0] = store.cursor[1] = 0;
    return 0;
}

int32_t MH_smsGetCount(const char* name) {
    OsDepLockGuard lock;
    if (!name || std::strcmp(name, kSmsChannel) != 0) return -16;
    if (!store.open) return -1;
    return store.count;
}

void MH_smsClose(int32_t) {
    OsDepLockGuard lock;
    store.open = false;
}

int32_t MH_smsRecv(int32_t flag, int32_t kind, uint8_t* buffer) {
    OsDepLockGuard lock;
    if (!store.open || flag != 0) return -1;
    return receive(kind, buffer);
}

int32_t MH_smsReadNextNew(int32_t, int32_t, int32_t, uint8_t* buffer) {
    // Moves the same cursor[1] as MH_smsRecv with kind 1, so a message handed out by one is passed
    // over by the other. The channel need not be open.
    OsDepLockGuard lock;
    return receive(1, buffer);
}

int32_t MH_smsSend(const char*, const char*, const uint8_t*, int32_t) {
    return -1;
}

int32_t MH_smsGetMaxLength(const char*) {
    return -1;
}

int32_t MH_smsSetStatus(const char*, int32_t, int32_t) {
    return -1;
}

int32_t MH_smsDelete(int32_t id) {
    OsDepLockGuard lock;
    const int i = indexOfId(id);
    if (i < 0) return -9;
    // Closes the gap so that the records in use stay at 0 to count - 1: deleting index 0 of 3
    // moves two records down and clears slot 2.
    std::memmove(store.records[i], store.records[i + 1],
                 size_t(store.count - i - 1) * kSmsRecordBytes);
    store.count--;
    std::memset(store.records[store.count], 0, kSmsRecordBytes);
    return 0;
}

int32_t MH_smsMarkRead(int32_t id) {
    OsDepLockGuard lock;
    const int i = indexOfId(id);
    if (i < 0) return -9;
    store.records[i][kSmsUnread] = 0;
    return 0;
}

int32_t MH_smsCountRead() {
    OsDepLockGuard lock;
    int n = 0;
    for (int i = 0; i < store.count; i++) n += store.records[i][kSmsUnread] != 1;
    return n;
}
