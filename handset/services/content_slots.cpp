/*
 * Keeps two content slots in memory, each with a name, a bounded block of bytes and a flag, and
 * answers fixed questions about modes, kinds and limits. MH_cntStore fills a slot, and its length
 * decides what the readers see: at 0 the slot counts as empty, whatever name or bytes remain. The
 * flag is independent of the content and survives storing and clearing; contentSlotsReset clears
 * it.
 */
#include "handset/services/content_slots.h"

#include <algorithm>
#include <cstring>

namespace {

struct ContentSlot {
    int32_t owner = 0;
    char name[kContentNameChars + 1] = {};
    // Both slots get the size of entry 0, so entry 1 of kContentSlotBytes must not be larger:
    // MH_cntStore checks against the slot's own entry.
    uint8_t data[kContentSlotBytes[0]] = {};
    int32_t length = 0; // 0: empty
    bool flag = false;
};
ContentSlot slots[2];

ContentSlot* slotAt(int32_t slot) {
    return slot == 0 || slot == 1 ? &slots[slot] : nullptr;
}

bool copyText(const char* text, char* buffer, int32_t size) {
    if (!buffer || size <= 0) return false;
    // Cuts the text to leave room for the NUL: "Image Mode" with size 6 becomes "Image".
    size_t n = std::min(std::strlen(text), size_t(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return true;
}

} // namespace

int32_t MH_cntStore(int32_t slot, int32_t owner, const char* name, const void* data,
                    int32_t length) {
    ContentSlot* s = slotAt(slot);
    // Checked before anything is written, so a refused store leaves the old content. A length of 0
    // is accepted even with null data and empties the slot.
    if (!s || length < 0 || length > kContentSlotBytes[slot] || (length > 0 && !data)) return -1;
    s->owner = owner;
    std::memset(s->name, 0, sizeof s->name);
    if (name) std::strncpy(s->name, name, kContentNameChars);
    if (length > 0) std::memcpy(s->data, data, size_t(length));
    s->length = length;
    return 0;
}

int32_t MH_cntGetSize(int32_t slot, int32_t) {
    ContentSlot* s = slotAt(slot);
    return s ? s->length : 0;
}

int32_t MH_cntRead(int32_t slot, int32_t, int32_t size, void* buffer) {
    ContentSlot* s = slotAt(slot);
    if (!s || !buffer || size <= 0) return 0;
    // Reading starts at the first byte each time: a slot of 300 bytes read twice with size 100
    // gives the same 100 bytes again.
    int32_t n = std::min(s->length, size);
    std::memcpy(buffer, s->data, size_t(n));
    return n;
}

bool MH_cntGetSlotName(int32_t slot, int32_t, char* buffer, int32_t length) {
    ContentSlot* s = slotAt(slot);
    return s && s->length > 0 && copyText(s->name, buffer, length);
}

bool MH_cntClear(int32_t slot, int32_t) {
    ContentSlot* s = slotAt(slot);
    if (!s) return false;
    s->length = 0;
    return true;
}

int32_t MH_cntSetFlag(int32_t slot, int32_t, int32_t slotAgain, int32_t) {
    ContentSlot* s = slotAt(slot);
    if (!s || slotAgain != slot) return -4;
    s->flag = true;
    return 1;
}

// The result tells whether the flag is set, 0 for set and -1 for not; out receives 0, not the
// flag.
int32_t MH_cntGetFlag(int32_t slot, int32_t, int32_t* out) {
    ContentSlot* s = slotAt(slot);
    if (!s || !s->flag) return -1;
    if (out) *out = 0;
    return 0;
}

bool MH_cntGetModeName(int32_t, int32_t mode, char* buffer, int32_t size) {
    static const char* const names[] = {"Image Mode", "Sound Mode"};
    // Other modes leave the buffer as it was, and the result is true all the same.
    if (mode == 0 || mode == 1) copyText(names[mode], buffer, size);
    return true;
}

bool MH_cntGetServiceName(int32_t kind, char* buffer, int32_t size) {
    static const char* const names[] = {"LOMA IMAGE...", "LOMA MOLLODY", "LOMA VOICE"};
    if (kind >= 0 && kind <= 2) copyText(names[kind], buffer, size);
    return true;
}

int32_t MH_cntGetModeCount() {
    return 3;
}

int32_t MH_cntMapKind(int32_t kind) {
    return kind == 0 || kind == 1 ? kind : -1;
}

int32_t MH_cntGetKindCode(int32_t kind) {
    static const int32_t codes[] = {0, 3, 5};
    return kind >= 0 && kind <= 2 ? codes[kind] : -1;
}

int32_t MH_cntGetMaxSize(int32_t, int32_t) {
    return 100000;
}

int32_t MH_cntGetNameSize() {
    return kContentNameChars;
}

int32_t MH_cntGetValue120() {
    return 120;
}
int32_t MH_cntGetValue98() {
    return 98;
}
int32_t MH_cntGetValue5(int32_t) {
    return 5;
}
int32_t MH_cntGetValue1(int32_t) {
    return 1;
}

bool MH_cntIsSupported(int32_t) {
    return true;
}
bool MH_cntIsReady(int32_t, int32_t) {
    return true;
}

void MH_cntNotify() {}

// data keeps its bytes, which a length of 0 puts out of MH_cntRead's reach.
void contentSlotsReset() {
    for (ContentSlot& s : slots) {
        s.length = 0;
        s.flag = false;
        s.owner = 0;
        std::memset(s.name, 0, sizeof s.name);
    }
}
