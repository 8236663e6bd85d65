// The heap figures of the handset window's status band: heapBarDraw records them (the
// window's timer through heapBandFollowVm, or a test), and the window shows the latest.
#pragma once

#include <cstdint>

struct HeapBandFigures {
    int32_t heapSize;    // H: bytes of the heap
    int32_t pSpaceBytes; // P: from the pSpace top to the heap end
    int32_t oSpaceBytes; // O: from the heap start to the oSpace top
    int32_t freeBytes;   // pSpace top - oSpace top
};

// Records the figures and asks the window to redraw the band.
void heapBarDraw(const HeapBandFigures& figures);

// The window side: the latest figures (false before the heap reported any) and the hook that
// queues a repaint of the band. The hook runs on the reporting thread, once per report, so it
// must be cheap (the window keeps at most one repaint queued).
bool heapBandFigures(HeapBandFigures& figures);
using HeapBandRepaintHook = void (*)(void* context);
void heapBandAttach(HeapBandRepaintHook hook, void* context);
void heapBandDetach();
// Reads the figures the VM's heap publishes (vm/heap.h) and records them as heapBarDraw does
// when they differ from the last ones; false when they did not change or no heap is laid out.
// The window calls it on a timer, so the band follows the heap without the VM calling up.
bool heapBandFollowVm();
inline constexpr int kHeapBandPeriodMs = 100;

// Forgets the figures (tests).
void heapBandReset();
