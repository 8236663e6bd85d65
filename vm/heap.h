// The object heap inside the arena: object space growing up from the heap start, scratch
// blocks (pSpace) growing down from the heap end, the reserve between them that the collector
// uses as its mark stack, and the handle table (IDB) at the top. Offsets are arena offsets.
#pragma once

#include <atomic>
#include <bit>
#include <cstdint>

#include "vm/class_records.h"
#include "vm/object.h"
#include "vm/osdep.h"

struct Heap {
    uint32_t start = 0;     // first byte of object space
    uint32_t end = 0;       // start + usable size
    uint32_t usable = 0;    // (configured size - 1) rounded down to 4
    uint32_t reserve = 0;   // bytes that must stay free between the two tops
    uint32_t oSpaceTop = 0; // first free byte above the last body
    uint32_t pSpaceTop = 0; // lowest used scratch byte (end when empty)
    uint32_t firstHandle = 0;
    uint32_t handleLimit = 0; // first handle + usable handles * 8
    uint32_t handleCount = 0; // usable handles
    Ref head = 0;             // list head, body 0, never freed
    Ref tail = 0;
    Ref freeList = 0;
    uint32_t freeCount = 0;
    uint32_t handleTableBlock = 0; // pSpace offset of the handle table block
    uint32_t peak = 0;             // most bytes in use at once since the boot
};
extern Heap vmHeap;

// Heap size in bytes that the next rvk_heapInit lays out (-HEAPSIZE=; default 512 KB).
void setHeapSize(uint32_t bytes);
uint32_t heapSize();
// Reserve for a usable size: ((usable * 784 / 204800 - 1) div 4) * 4 + 4, in 64-bit.
uint32_t heapReserveFor(uint32_t usable);

// Lays the heap out anew (every boot): maps the arena with the class image's objects.
void rvk_heapInit();

// Owner tags of system byte arrays: program index + 1; 0 for the VM's own system objects.
constexpr uint32_t kHandleTagMask = 7;
inline uint32_t handleTag(Ref r) {
    return handleOf(r)->link & kHandleTagMask;
}
inline Ref handleNext(Ref r) {
    return handleOf(r)->link & ~kHandleTagMask;
}

// The heap's figures, which the VM thread keeps after every change of a top: its size, the
// bytes of object space and of scratch space (the window's heap band follows them) and the
// peak of their sum, the "Max memory Used" of the exit statistics.
extern std::atomic<uint32_t> heapBarHeapBytes;
extern std::atomic<uint32_t> heapBarObjectBytes;
extern std::atomic<uint32_t> heapBarScratchBytes;
inline void heapNotePeak(uint32_t used) {
    // Only a new peak costs a call; the peak can rise only so often before the heap is full.
    if (used > vmHeap.peak) [[unlikely]] {
        vmHeap.peak = used;
        osDepNoteMemoryUsed(int32_t(used));
    }
}
inline void heapNoteTops() {
    const uint32_t objects = vmHeap.oSpaceTop - vmHeap.start;
    const uint32_t scratch = vmHeap.end - vmHeap.pSpaceTop;
    heapBarHeapBytes.store(vmHeap.usable, std::memory_order_relaxed);
    heapBarObjectBytes.store(objects, std::memory_order_relaxed);
    heapBarScratchBytes.store(scratch, std::memory_order_relaxed);
    heapNotePeak(objects + scratch);
}

// Largest array length the heap hands out.
constexpr uint32_t kMaxArrayLength = 0x10000000;

// Allocation. The common case (a free handle and room in the gap) is inline below; the rare
// ones, which collect and try again or turn the request down, are out of line.
Ref rvk_objCalloc(uint64_t bytes);
Ref heapNewObjectSlow(ClassSlot* cls);
Ref heapNewArraySlow(ClassSlot* arrayClass, int32_t length);

namespace heapdetail {
constexpr uint64_t roundUp4(uint64_t n) {
    return (n + 3) & ~uint64_t(3);
}

// Takes the first free handle and `bytes` (a multiple of 4) of the gap when both are at hand
// without a collection, links the handle last and gives its body; false otherwise. The gap is
// kept zeroed, so the body needs no clearing.
inline bool tryAllocate(uint64_t bytes, Ref& handle, uint32_t*& bodyWords) {
    Heap& h = vmHeap;
    Ref r = h.freeList;
    uint32_t body = h.oSpaceTop;
    uint64_t end = uint64_t(body) + bytes;
    if (r == 0 || end + h.reserve > h.pSpaceTop) [[unlikely]] {
        return false;
    }
    uint8_t* base = vmArena.base;
    auto* taken = reinterpret_cast<ObjectHandle*>(base + r);
    h.freeList = taken->link;
    h.freeCount--;
    h.oSpaceTop = uint32_t(end);
    taken->body = body;
    taken->link = 0;
    // The tail's link holds only its tag: its next is 0.
    reinterpret_cast<ObjectHandle*>(base + h.tail)->link |= r;
    h.tail = r;
    // Only the object top moved.
    heapBarObjectBytes.store(uint32_t(end) - h.start, std::memory_order_relaxed);
    heapNotePeak(uint32_t(end) - h.start + (h.end - h.pSpaceTop));
    handle = r;
    bodyWords = reinterpret_cast<uint32_t*>(base + body);
    return true;
}

// What both paths build: the body size and the header of an instance, of an array.
struct BodyShape {
    uint64_t bytes;
    uint32_t header;
};
inline BodyShape instanceShape(const ClassSlot* cls) {
    return {roundUp4(uint64_t(cls->info->instanceSize) + 4), makeHeader(cls->index, KIND_INSTANCE)};
}
inline BodyShape arrayShape(const ClassSlot* arrayClass, uint32_t length) {
    const ClassInfo* info = arrayClass->info;
    bool references = info->elementClass != nullptr;
    uint64_t element = references ? 4 : info->instanceSize;
    return {
        roundUp4(kArrayHeaderBytes + uint64_t(length) * element),
        makeHeader(arrayClass->index, references ? KIND_REFERENCE_ARRAY : KIND_PRIMITIVE_ARRAY)};
}
} // namespace heapdetail

inline Ref rvk_newObject(ClassSlot* cls) {
    heapdetail::BodyShape shape = heapdetail::instanceShape(cls);
    Ref r;
    uint32_t* body;
    if (heapdetail::tryAllocate(shape.bytes, r, body)) [[likely]] {
        body[0] = shape.header;
        return r;
    }
    return heapNewObjectSlow(cls);
}

inline Ref rvk_newArray(ClassSlot* arrayClass, int32_t length) {
    if (uint32_t(length) <= kMaxArrayLength) [[likely]] {
        heapdetail::BodyShape shape = heapdetail::arrayShape(arrayClass, uint32_t(length));
        Ref r;
        uint32_t* body;
        if (heapdetail::tryAllocate(shape.bytes, r, body)) [[likely]] {
            body[0] = shape.header;
            body[1] = uint32_t(length);
            return r;
        }
    }
    return heapNewArraySlow(arrayClass, length);
}

Ref newRawBlock(uint32_t dataBytes);
Ref rvk_allocSysBytes(uint32_t bytes, int programIndex);
void rvk_releaseSysObject(Ref obj);
void unrootProgramArrays(int programIndex);
ClassSlot* rvk_getClass(Ref obj);
Ref takeHandle();
void freeHandle(Ref h);
// In the handle table and on a handle boundary: what the collector takes for a reference.
inline bool isHandleTableEntry(Ref r) {
    return r >= vmHeap.firstHandle && r < vmHeap.handleLimit && ((r - vmHeap.firstHandle) & 7) == 0;
}

// The body a reference taken from Java values (operand stacks, locals, fields, array
// elements) names when it is a handle the VM made, else null: Java code can forge references
// from ints, so nothing else stands between such a value and a body. A free handle's body is
// arena word 0, the dead header, which no instruction accepts; the interpreter passes the arena
// base and vmHeap's first handle and handle count from its registers.
uint32_t* fixedHandleBody(Ref r);
inline uint32_t* handleBody(uint8_t* base, uint32_t firstHandle, uint32_t handleCount, Ref r) {
    // A rotate moves a misaligned remainder into the high bits: one compare does both tests.
    if (std::rotr(r - firstHandle, 3) < handleCount) [[likely]] {
        return reinterpret_cast<uint32_t*>(base +
                                           reinterpret_cast<const ObjectHandle*>(base + r)->body);
    }
    return fixedHandleBody(r);
}
// The same, null also for a free handle.
inline uint32_t* liveBody(Ref r) {
    uint32_t* body = handleBody(vmArena.base, vmHeap.firstHandle, vmHeap.handleCount, r);
    return reinterpret_cast<uint8_t*>(body) == vmArena.base ? nullptr : body;
}

// Scratch blocks, strictly last in, first out: save scratchMark(), take blocks, then
// scratchRelease(mark), which also clears the released bytes (the free gap stays zeroed).
void* memCheckAlloc(uint32_t bytes);
void* memCheckCalloc(uint32_t bytes);
inline uint32_t scratchMark() {
    return vmHeap.pSpaceTop;
}
void scratchRelease(uint32_t mark);
// Collects, then takes the whole gap above the reserve as one scratch block.
void memCheckTakeAll(void** address, uint32_t* size);

// "IDB count %d, pSpace %dK, freeSpace %dK, oSpace %dK\n".
void rvk_heapStats();
uint32_t heapFreeBytes(); // pSpaceTop - oSpaceTop
