// The heap figures of the handset window's status band. The heap calls heapBarDraw after every
// change of its two tops (on the VM thread); the window shows the latest figures.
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
// Forgets the figures (tests).
void heapBandReset();
