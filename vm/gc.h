// The mark-and-compact collector of the heap (vm/heap.h). Marking is conservative: any word
// of a stack chunk, of an instance, of the native stack or of a reference static that names a
// live handle keeps its object. Compaction slides bodies down in allocation order; handles
// never move, and the pointers into moved stack chunks are corrected.
#pragma once

#include <cstdint>

#include "vm/object.h"

struct HashSet;

// One full collection; does nothing while the collector lock is held.
void rvk_gc();
// The collection of a program's unloading: the statics of its classes are no roots, so its
// objects go unless another program or the image still references them (those stay valid).
void rvk_gcUnloading(HashSet* programClassTable);
// Raised while someone holds raw body addresses across a possible collection.
extern int gcLockCount;
// Marks a possible reference during a collection (a root marker of another subsystem).
void rvk_gcMarkRoot(uint32_t value);

// The class tables of the programs in use; the program manager installs its own. The image's
// classes and the system class table are always roots.
struct GcHooks {
    int (*programTableCount)();
    HashSet* (*programTable)(int index);
    // Extra roots of other subsystems, called while marking (may be null).
    void (*markExtraRoots)();
};
extern GcHooks vmGcHooks;
// Roots that layers above the VM keep outside Java objects (the arrays of parked socket
// operations): each marker is called while marking. Registering a marker twice keeps one.
void gcAddRootMarker(void (*marker)());

// Collections run so far.
extern uint32_t gcCount;
