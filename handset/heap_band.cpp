/*
 * Holds the latest heap figures between the thread that reports them and the window that shows
 * them. heapBandFollowVm samples the VM's counters and passes changed figures to heapBarDraw,
 * which stores them and calls the attached hook, all guarded by one mutex.
 */
#include "handset/heap_band.h"

#include <algorithm>
#include <mutex>

#include "vm/heap.h"

namespace {

struct HeapBand {
    std::mutex mutex;
    bool known = false;
    HeapBandFigures figures{};
    HeapBandRepaintHook hook = nullptr;
    void* context = nullptr;
};

HeapBand& band() {
    static HeapBand b;
    return b;
}

} // namespace

void heapBarDraw(const HeapBandFigures& figures) {
    HeapBand& b = band();
    std::lock_guard<std::mutex> guard(b.mutex);
    b.figures = figures;
    b.known = true;
    // The hook runs with the mutex held, so it must not call back into these functions; in return,
    // none is still running once heapBandDetach returns.
    if (b.hook) b.hook(b.context);
}

bool heapBandFigures(HeapBandFigures& figures) {
    HeapBand& b = band();
    std::lock_guard<std::mutex> guard(b.mutex);
    figures = b.figures;
    return b.known;
}

void heapBandAttach(HeapBandRepaintHook hook, void* context) {
    HeapBand& b = band();
    std::lock_guard<std::mutex> guard(b.mutex);
    b.hook = hook;
    b.context = context;
}

void heapBandDetach() {
    heapBandAttach(nullptr, nullptr);
}

bool heapBandFollowVm() {
    HeapBandFigures now;
    now.heapSize = static_cast<int32_t>(heapBarHeapBytes.load(std::memory_order_relaxed));
    now.pSpaceBytes = static_cast<int32_t>(heapBarScratchBytes.load(std::memory_order_relaxed));
    now.oSpaceBytes = static_cast<int32_t>(heapBarObjectBytes.load(std::memory_order_relaxed));
    if (now.heapSize <= 0) return false;
    // The counters are read one by one and may not match: 1000 - 600 - 500 would give -100, shown
    // as 0.
    now.freeBytes = std::max(0, now.heapSize - now.pSpaceBytes - now.oSpaceBytes);
    HeapBandFigures last;
    if (heapBandFigures(last) && last.heapSize == now.heapSize &&
        last.pSpaceBytes == now.pSpaceBytes && last.oSpaceBytes == now.oSpaceBytes)
        return false;
    heapBarDraw(now);
    return true;
}

void heapBandReset() {
    HeapBand& b = band();
    std::lock_guard<std::mutex> guard(b.mutex);
    // An attached hook stays attached.
    b.known = false;
    b.figures = {};
}
