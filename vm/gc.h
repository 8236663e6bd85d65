// The mark-and-compact collector of the heap (vm/heap.h).
#pragma once

#include <cstdint>

#include "vm/object.h"

// One full collection; does nothing while the collector lock is held.
void rvk_gc();
// Raised while someone holds raw body addresses across a possible collection.
extern int gcLockCount;
// Marks a possible reference (a root) during a collection.
void rvk_gcMarkRoot(uint32_t value);
