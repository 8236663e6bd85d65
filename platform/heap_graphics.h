// The graphics engine and the image decoders over the VM's object heap: frame buffer and
// pixel references resolve to array bodies in the arena, decoder scratch blocks come from the
// heap's scratch area, decoded pixels go into Java byte arrays (or system byte arrays of the
// current program), and a collection is the collector's.
#pragma once

#include <cstdint>

// Installs the heap behind gfxArenaData and img_memory. The arena is looked up at every
// call, so once per process is enough; every boot calls it.
void graphicsUseHeap();

// Requests for memory the heap refused since the process started: a decoder's -1 was an
// out-of-memory failure when this moved during the decode, else the data was broken.
uint32_t imageHeapRefusals();
