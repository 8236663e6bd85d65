// Open-addressing hash set with pluggable hash and compare: the interning tables, the class
// tables and the archive-entry tables.
#pragma once

#include <cstdint>

struct HashSet {
    void** entries; // size slots: null, the tombstone, or an element
    int32_t count;
    int32_t size; // a power of two
    int32_t (*hash)(const void* key);
    int (*compare)(const void* key, const void* element); // 0 when equal
    const void* (*keyOf)(const void* element);            // key of a stored element
    bool ownsEntries; // false for the class image's static tables
};

// Marks a removed element.
extern char hashSetTombstoneMark;
inline void* hashSetTombstone() {
    return &hashSetTombstoneMark;
}

// h = h * 31 + c over the NUL-terminated bytes (as signed values), from 0.
int32_t hashText(const void* text);
int compareText(const void* key, const void* element);
const void* keyIsElement(const void* element);
// Class tables: elements are ClassSlot pointers, keys class names.
const void* classNameKey(const void* element);

// A set of `size` slots (rounded up to a power of two); allocation failure is fatal.
HashSet* hashSetNew(int32_t (*hash)(const void*), int (*compare)(const void*, const void*),
                    int32_t size, const void* (*keyOf)(const void*) = keyIsElement);
void hashSetFree(HashSet* set);
// The element now in the set: the equal one already there, or `element`.
void* hashSetAdd(HashSet* set, void* element);
void* hashSetFind(const HashSet* set, const void* key);
// Removes the element when the set holds that very pointer.
void hashSetRemove(HashSet* set, void* element);
int32_t hashSetProbe(const HashSet* set, const void* key);
void hashSetGrow(HashSet* set, int32_t newSize);

// Calls fn for every element.
template <typename Fn>
void hashSetForEach(const HashSet* set, Fn fn) {
    for (int32_t i = 0; i < set->size; i++) {
        void* e = set->entries[i];
        if (e && e != hashSetTombstone()) {
            fn(e);
        }
    }
}
