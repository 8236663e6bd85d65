/*
 * Binds the image decoders and the frame buffer code to the VM's object heap. graphicsUseHeap
 * hands out one shared HeapImageMemory for the decoders' allocations and arrayData for turning
 * frame buffer references into pointers. Each allocation that fails adds to a single refusal
 * count, which imageHeapRefusals exposes so that a caller can compare it before and after a
 * decode.
 */
#include "platform/heap_graphics.h"

#include "graphics/framebuffer_store.h"
#include "graphics/image_memory.h"
#include "vm/class_table.h"
#include "vm/gc.h"
#include "vm/heap.h"
#include "vm/program.h"
#include "vm/thread.h"

namespace {

uint32_t refusals = 0;

// Largest single request the heap's 32-bit tops can describe.
constexpr std::size_t kMaxRequest = 0x7FFFFFFF;

// Gives -1 when no VM thread is running or the thread has no program.
int currentProgramIndex() {
    ProgramRecord* p = vmCurrentThread ? vmCurrentThread->program : nullptr;
    return p ? programIndex(p) : -1;
}

class HeapImageMemory final : public ImageMemory {
public:
    std::uintptr_t scratch_mark() override { return scratchMark(); }
    void scratch_release(std::uintptr_t mark) override {
        scratchRelease(static_cast<uint32_t>(mark));
    }
    void* scratch_alloc(std::size_t n) override {
        // The limit is tested before the narrowing cast; a 64-bit size such as 0x100000010 would
        // otherwise be requested as 16 bytes.
        void* p = n <= kMaxRequest ? memCheckAlloc(static_cast<uint32_t>(n)) : nullptr;
        if (!p) refusals++;
        return p;
    }
    ImgRef new_byte_array(std::size_t n) override {
        Ref r = n <= kMaxRequest ? rvk_newArray(primitiveArrayClasses[8], int32_t(n)) : 0;
        if (!r) refusals++;
        return r;
    }
    ImgRef alloc_sys_bytes(std::size_t n) override {
        Ref r = n <= kMaxRequest ? rvk_allocSysBytes(uint32_t(n), currentProgramIndex()) : 0;
        if (!r) refusals++;
        return r;
    }
    std::uint8_t* bytes(ImgRef array) override { return arrayElements<uint8_t>(array); }
    std::uint32_t length(ImgRef array) override { return arrayLength(array); }
    std::size_t free_gap() override {
        uint32_t gap = heapFreeBytes();
        // The heap's reserve is not offered to decoders. Both values are unsigned, so the
        // comparison keeps a gap below the reserve from wrapping to a huge size.
        return gap > vmHeap.reserve ? gap - vmHeap.reserve : 0;
    }
    void collect() override { rvk_gc(); }
};

HeapImageMemory heapMemory;

// Frame buffer records and pixel arrays are byte arrays (system ones for Clets); their data
// starts behind the array header. Clets hand references in, so each is checked first.
uint8_t* arrayData(uint32_t ref) {
    // The reference has to be proven valid before headerOf reads memory through it.
    if (!arenaRefValid(ref, kArrayHeaderBytes)) return nullptr;
    if (headerKind(headerOf(ref)) != KIND_PRIMITIVE_ARRAY && headerKind(headerOf(ref)) != KIND_RAW)
        return nullptr;
    return arrayElements<uint8_t>(ref);
}

} // namespace

void graphicsUseHeap() {
    img_set_memory(&heapMemory);
    gfxSetArenaResolver(arrayData);
}

uint32_t imageHeapRefusals() {
    return refusals;
}
