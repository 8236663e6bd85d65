/*
 * Posting copies an event's texts into a slot or a ring, puts the numbers of those parts into
 * three words, and hands the words to handsetPostEvent. Reading goes the other way: it takes one
 * text out by part number and marks it consumed. One mutex guards all the parts and is held across
 * the whole post, so an entry whose event was refused can be taken back before a reader sees it.
 */
#include "handset/services/phone_event_store.h"

#include "handset/services/service_hooks.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

namespace {

// The bytes of text that fit in size - 1 without splitting a two-byte KS C 5601 character.
size_t fitting(const char* text, size_t length, size_t size) {
    // Without this test size - 1 would wrap around to a huge number.
    if (size == 0) return 0;
    size_t n = 0;
    while (n < length && n < size - 1) {
        // The scan starts at the front because a trailing byte can also be 0x80 or above, so a cut
        // point cannot be judged alone. With size 4 and two two-byte characters, n reaches 2, the
        // next step would need 4 > 3, and 2 bytes are kept. A high byte at the very end counts as
        // one.
        size_t step = static_cast<unsigned char>(text[n]) >= 0x80 && n + 1 < length ? 2 : 1;
        if (n + step > size - 1) break;
        n += step;
    }
    return n;
}

void copyCut(char* dst, size_t size, const char* src, size_t length) {
    // With no room even for the NUL, dst is left untouched.
    if (size == 0) return;
    size_t n = fitting(src, length, size);
    std::memcpy(dst, src, n);
    dst[n] = '\0';
}

void copyCut(char* dst, size_t size, const std::string& src) {
    copyCut(dst, size, src.data(), src.size());
}

// An empty first byte marks the slot as empty, so storing "" or null is the same as clearing it. A
// new text replaces an unread one.
template <size_t N>
struct Slot {
    char text[N] = {};
    void set(const char* src) { copyCut(text, N, src ? src : "", src ? std::strlen(src) : 0); }
    bool read(char* buffer, size_t size) {
        if (text[0] == '\0') return false;
        copyCut(buffer, size, text, std::strlen(text));
        text[0] = '\0';
        return true;
    }
};

// Empty when the indexes are equal, full when one more write would make them so.
template <size_t Entries, size_t Bytes>
struct Ring {
    // Entries is the length of the array: with 5 entries, write 4 and read 0, (4 + 1) % 5 equals
    // read and the ring is full with 4 texts.
    char entries[Entries][Bytes] = {};
    size_t write = 0, read = 0;
    bool full() const { return (write + 1) % Entries == read; }
    // The caller checks full() first; a put into a full ring would make the indexes equal, and the
    // ring would look empty.
    void put(const std::string& text) {
        copyCut(entries[write], Bytes, text);
        write = (write + 1) % Entries;
    }
    // Unlike a slot, a ring judges by its indexes, so an empty text that was put in is still
    // returned as found.
    bool take(char* buffer, size_t size) {
        if (write == read) return false;
        copyCut(buffer, size, entries[read], std::strlen(entries[read]));
        read = (read + 1) % Entries;
        return true;
    }
};

struct Parts {
    Slot<kCallerNumberBytes> callerNumber;
    Slot<kSecondSlotBytes> secondSlot;
    Slot<kDeviceNameBytes> deviceName;
    Slot<kBrowserUrlBytes> browserUrl;
    Slot<kBrowserCookieBytes> browserCookie;
    Slot<kTextSlotBytes> text;
    Ring<kPlatformMessageRing, kPlatformMessageBytes> platformMessages;
    Ring<kSystemMessageRing, kSystemMessageBytes> systemMessages;
    Ring<kWakeupRing, kWakeupBytes> wakeups;
    Ring<kAlarmRing, kAlarmBytes> alarms;
};

// The parts sit apart from the mutex so that a reset can assign a fresh Parts while the lock is
// held; a mutex cannot be assigned.
struct Store {
    std::mutex mutex;
    Parts parts;
};

// Created on first use and never destroyed, so threads still running at exit can go on using it.
Store& store() {
    static Store* s = new Store;
    return *s;
}

std::string text(const char* t) {
    return t ? t : "";
}

// A null text1 counts as empty, so text2 "b" alone gives ";b" with the separator ';'.
std::string joined(const PhoneEventRecord& r, char separator) {
    std::string entry = text(r.text1);
    if (r.text2) entry += separator + std::string(r.text2);
    return entry;
}

// The ring entry a post wrote, taken back when the queue refuses its event.
class RingWrite {
public:
    // Writes the entry unless the ring is full.
    template <size_t E, size_t B>
    bool put(Ring<E, B>& ring, const std::string& entry) {
        if (ring.full()) return false;
        ring.put(entry);
        // Adding E - 1 steps back one without going below zero: in a ring of 10, write 0 becomes
        // 9. The lambda refers to the ring itself, so it is valid only while the store's lock is
        // held.
        undo_ = [&ring] { ring.write = (ring.write + E - 1) % E; };
        return true;
    }
    // Does nothing when no entry was put, as for the events that use slots or store nothing.
    void undo() {
        if (undo_) undo_();
    }

private:
    std::function<void()> undo_;
};

} // namespace

// Each case stores its texts and fills the words, then one shared call posts them. Only ring
// entries are undone on refusal; a slot keeps the text it was given.
bool phoneEventPost(int32_t type, const PhoneEventRecord* record) {
    if (!record) return false;
    const PhoneEventRecord& r = *record;
    int32_t words[3] = {r.kind, kNoText, kNoText};
    Store& shared = store();
    // Held while posting (the queue's lock is taken inside, never the other way round), so
    // that a ring entry whose event the queue refused can be taken back.
    std::lock_guard<std::mutex> hold(shared.mutex);
    Parts& s = shared.parts;
    RingWrite written;
    switch (type) {
    case 6:
        words[1] = r.value1;
        words[2] = r.value2;
        break;
    case 7:
        if (r.kind == 3) {
            s.callerNumber.set(r.text1);
            words[1] = kPartCallerNumber;
        }
        break;
    case 31: break;
    case 32: {
        // The longest number, "-2147483648;", takes 12 characters and the NUL, which fits in 16.
        char number[16];
        std::snprintf(number, sizeof number, "%d;", r.value1);
        if (!written.put(s.alarms, number + text(r.text2))) return false;
        words[1] = r.value1;
        words[2] = kPartAlarms;
        break;
    }
    case 33:
        // For a kind other than 0 the slot is emptied but still named in the words, so reading it
        // answers "empty".
        s.deviceName.set(r.kind == 0 ? r.text1 : "");
        words[1] = kPartDeviceName;
        break;
    case 34:
        s.browserUrl.set(r.text1);
        words[1] = kPartBrowserUrl;
        if (r.text2) {
            s.browserCookie.set(r.text2);
            words[2] = kPartBrowserCookie;
        }
        break;
    case 35:
        if (!written.put(s.platformMessages, joined(r, ';'))) return false;
        words[1] = kPartPlatformMessages;
        // Both words name the same ring because the two texts were joined into one entry; a single
        // read returns them together.
        if (r.text2) words[2] = kPartPlatformMessages;
        break;
    case 37:
        s.text.set(r.text1);
        words[1] = kPartText;
        break;
    case 38:
        if (!written.put(s.systemMessages, text(r.text1))) return false;
        words[1] = kPartSystemMessages;
        break;
    case 39:
        if (!written.put(s.wakeups, joined(r, ':'))) return false;
        words[1] = kPartWakeups;
        if (r.text2) words[2] = kPartWakeups;
        break;
    // Returns before the post, so an unknown type leaves no trace in the store.
    default: return false;
    }
    // The low byte of the answer is 1 unless the queue refused the record (-1: no platform).
    if ((handsetPostEvent(type, reinterpret_cast<intptr_t>(words)) & 0xFF) == 1) return true;
    // The lock is still held, so the entry is the newest one and no reader has taken it.
    written.undo();
    return false;
}

bool phoneEventStoreRead(int32_t type, char* buffer, size_t size) {
    Store& shared = store();
    bool found = false;
    {
        std::lock_guard<std::mutex> hold(shared.mutex);
        Parts& s = shared.parts;
        switch (type) {
        case kPartCallerNumber: found = s.callerNumber.read(buffer, size); break;
        case kPartSecondSlot: found = s.secondSlot.read(buffer, size); break;
        case kPartDeviceName: found = s.deviceName.read(buffer, size); break;
        case kPartBrowserUrl: found = s.browserUrl.read(buffer, size); break;
        case kPartPlatformMessages: found = s.platformMessages.take(buffer, size); break;
        case kPartText: found = s.text.read(buffer, size); break;
        case kPartSystemMessages: found = s.systemMessages.take(buffer, size); break;
        case kPartWakeups: found = s.wakeups.take(buffer, size); break;
        case kPartBrowserCookie: found = s.browserCookie.read(buffer, size); break;
        case kPartAlarms: found = s.alarms.take(buffer, size); break;
        default: copyCut(buffer, size, std::string("not support")); return false;
        }
    }
    // Slots and rings leave the buffer alone when they have nothing, so the word is written here
    // for all of them. Only the caller's buffer is touched, hence no lock.
    if (!found) copyCut(buffer, size, std::string("empty"));
    return found;
}

void phoneEventStoreReset() {
    Store& s = store();
    std::lock_guard<std::mutex> hold(s.mutex);
    s.parts = Parts{};
}
