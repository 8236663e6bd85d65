#include "handset/heap_band.h"

#include <mutex>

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

void heapBandReset() {
    HeapBand& b = band();
    std::lock_guard<std::mutex> guard(b.mutex);
    b.known = false;
    b.figures = {};
}
