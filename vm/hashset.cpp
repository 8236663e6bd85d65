/*
 * Stores pointers by open addressing, with hash, compare and key functions supplied by the
 * creator. hashSetProbe is the shared core: add, find, remove and grow all work on the slot it
 * returns. Removing leaves a tombstone, which later probes step over and a later add may reuse;
 * growing drops them.
 */
#include "vm/hashset.h"

#include <cstdlib>
#include <cstring>

#include "vm/class_records.h"
#include "vm/fatal.h"

char hashSetTombstoneMark;

int32_t hashText(const void* text) {
    uint32_t h = 0;
    for (const signed char* p = static_cast<const signed char*>(text); *p; p++) {
        // Wraps modulo 2^32. The text "ab" gives 97 * 31 + 98 = 3105, and a byte above 127 counts
        // as negative.
        h = h * 31 + uint32_t(int32_t(*p));
    }
    return int32_t(h);
}

int compareText(const void* key, const void* element) {
    return std::strcmp(static_cast<const char*>(key), static_cast<const char*>(element));
}

const void* keyIsElement(const void* element) {
    return element;
}

const void* classNameKey(const void* element) {
    return static_cast<const ClassSlot*>(element)->info->name;
}

namespace {
int32_t powerOfTwoAtLeast(int32_t n) {
    int32_t size = 1;
    while (size < n) {
        size <<= 1;
    }
    return size;
}

void** newEntries(int32_t size) {
    void** entries = static_cast<void**>(std::calloc(size_t(size), sizeof(void*)));
    if (!entries) {
        rvk_fatal(FATAL_OUT_OF_MEMORY);
    }
    return entries;
}
} // namespace

HashSet* hashSetNew(int32_t (*hash)(const void*), int (*compare)(const void*, const void*),
                    int32_t size, const void* (*keyOf)(const void*)) {
    HashSet* set = static_cast<HashSet*>(std::calloc(1, sizeof(HashSet)));
    if (!set) {
        rvk_fatal(FATAL_OUT_OF_MEMORY);
    }
    set->size = powerOfTwoAtLeast(size < 2 ? 2 : size);
    set->entries = newEntries(set->size);
    set->hash = hash;
    set->compare = compare;
    set->keyOf = keyOf;
    set->ownsEntries = true;
    return set;
}

void hashSetFree(HashSet* set) {
    if (!set) {
        return;
    }
    if (set->ownsEntries) {
        std::free(set->entries);
    }
    std::free(set);
}

int32_t hashSetProbe(const HashSet* set, const void* key) {
    uint32_t h = uint32_t(set->hash(key));
    uint32_t mask = uint32_t(set->size) - 1;
    uint32_t start = h & mask;
    uint32_t i = start;
    // The result is the slot of an equal element, else the first tombstone passed, else the empty
    // slot that ended the search, or -1 when no slot is left.
    int32_t firstTombstone = -1;
    // The step is odd, so with a power-of-two size the probe visits every slot.
    uint32_t step = h * 8 + 7;
    for (;;) {
        void* e = set->entries[i];
        if (!e) {
            return firstTombstone >= 0 ? firstTombstone : int32_t(i);
        }
        if (e == hashSetTombstone()) {
            if (firstTombstone < 0) {
                firstTombstone = int32_t(i);
            }
        } else if (e == key || set->compare(key, set->keyOf(e)) == 0) {
            return int32_t(i);
        }
        // With size 16 and h = 2 the step is 23, so the slots run 2, 9, 0, 7 and so on.
        i = (i + step) & mask;
        if (i == start) {
            // Full of elements and tombstones: only a tombstone can take a new one.
            return firstTombstone;
        }
    }
}

void hashSetGrow(HashSet* set, int32_t newSize) {
    void** old = set->entries;
    int32_t oldSize = set->size;
    set->entries = newEntries(newSize);
    set->size = newSize;
    for (int32_t i = oldSize - 1; i >= 0; i--) {
        void* e = old[i];
        if (e && e != hashSetTombstone()) {
            set->entries[hashSetProbe(set, set->keyOf(e))] = e;
        }
    }
    if (set->ownsEntries) {
        std::free(old);
    }
    // A static array is left alone at its first growth; from then on the set owns a heap array.
    set->ownsEntries = true;
}

void* hashSetAdd(HashSet* set, void* element) {
    // Grows at four fifths full: with size 8, count 6 gives 30 < 32 and stays, count 7 gives 35
    // and doubles to 16. This leaves the probe below a slot to return.
    if (5 * int64_t(set->count) >= 4 * int64_t(set->size)) {
        hashSetGrow(set, set->size * 2);
    }
    int32_t i = hashSetProbe(set, set->keyOf(element));
    void* e = set->entries[i];
    if (!e || e == hashSetTombstone()) {
        set->entries[i] = element;
        set->count++;
        return element;
    }
    return e;
}

void* hashSetFind(const HashSet* set, const void* key) {
    int32_t i = hashSetProbe(set, key);
    if (i < 0) {
        return nullptr;
    }
    void* e = set->entries[i];
    return e == hashSetTombstone() ? nullptr : e;
}

void hashSetRemove(HashSet* set, void* element) {
    int32_t i = hashSetProbe(set, set->keyOf(element));
    if (i >= 0 && set->entries[i] == element) {
        // Null here would end probes early and hide elements stored further along the same path.
        set->entries[i] = hashSetTombstone();
        set->count--;
    }
}
