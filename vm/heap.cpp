/*
 * Sets up the object heap and handles the allocations that the inline fast path in the header
 * cannot serve. An object is a handle, popped from a free list threaded through the link words,
 * plus a body bumped off the object top; the handle is then appended to the list that begins at
 * head. Scratch blocks come off the opposite top, and both sides run a collection before they give
 * up and return 0 or null. All of it works on vmHeap, so rvk_heapInit has to run before anything
 * else here except setHeapSize.
 */
#include "vm/heap.h"

#include <cstring>

#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/gc.h"
#include "vm/vmlog.h"

Heap vmHeap;
std::atomic<uint32_t> heapBarHeapBytes{0};
std::atomic<uint32_t> heapBarObjectBytes{0};
std::atomic<uint32_t> heapBarScratchBytes{0};

namespace {
uint32_t configuredHeapSize = 512 * 1024;
// Generous room for the Class objects and string constants of loaded classes; untouched
// pages of the arena cost nothing.
constexpr uint32_t kPermanentSpaceBytes = 16u << 20;

using heapdetail::roundUp4;

// Handles are 8-aligned, so the low three link bits are free for the owner tag; the old tail's tag
// must survive. The caller clears h's own link first, because a next of 0 ends the list.
void linkLast(Ref h) {
    ObjectHandle* t = handleOf(vmHeap.tail);
    t->link = (t->link & kHandleTagMask) | h;
    vmHeap.tail = h;
}
} // namespace

// The image's objects lie one after the other from offset 8, each a handle followed by its
// body, 8-aligned.
static void markImageHandles(const ClassImage* image) {
    uint32_t r = 8;
    while (r + sizeof(ObjectHandle) + 4 <= vmArena.imageEnd) {
        uint32_t body = handleOf(r)->body;
        // A body that does not directly follow its handle ends the walk.
        if (body != r + sizeof(ObjectHandle)) {
            break;
        }
        const auto* words = reinterpret_cast<const uint32_t*>(arenaAt(body));
        uint32_t header = words[0];
        uint32_t index = headerClassIndex(header);
        if (index >= image->classCount) {
            break;
        }
        uint64_t bytes = 4;
        uint32_t element = image->classes[index]->info->instanceSize;
        switch (headerKind(header)) {
        case KIND_INSTANCE: bytes += element; break;
        case KIND_PRIMITIVE_ARRAY: bytes = 8 + uint64_t(words[1]) * element; break;
        case KIND_REFERENCE_ARRAY: bytes = 8 + uint64_t(words[1]) * 4; break;
        default: break;
        }
        arenaMarkFixedHandle(r);
        // Example: an array of three 2-byte elements at r = 8 has its body at 16 and 8 + 6 = 14
        // bytes, so the next handle is at 32.
        r = uint32_t((body + bytes + 7) & ~uint64_t(7));
    }
}

void setHeapSize(uint32_t bytes) {
    configuredHeapSize = bytes;
}
uint32_t heapSize() {
    return configuredHeapSize;
}

// Rounds the quotient up to a multiple of 4. The default 512 KB heap has 524284 usable bytes: the
// quotient is 2007, q is 501 and the reserve 2008. Division truncates toward zero, so a tiny heap
// still gets 4.
uint32_t heapReserveFor(uint32_t usable) {
    int64_t q = (int64_t(usable) * 784 / 204800 - 1) / 4;
    return uint32_t(q * 4 + 4);
}

void rvk_heapInit() {
    gcLockCount = 0;
    uint32_t size = configuredHeapSize < 8 ? 8 : configuredHeapSize;
    const ClassImage* image = vmClassImage;
    arenaInit(image ? image->objectWords : nullptr, image ? image->objectWordCount : 0,
              kPermanentSpaceBytes, size);
    if (image) {
        markImageHandles(image);
    }
    Heap& h = vmHeap;
    h = Heap{};
    h.start = vmArena.heapStart;
    h.usable = (size - 1) & ~3u;
    h.end = h.start + h.usable;
    h.reserve = heapReserveFor(h.usable);
    h.oSpaceTop = h.start;
    h.pSpaceTop = h.end;
    // One handle per 60 usable bytes: 524284 gives 8738 entries, a table of 69904 bytes.
    uint32_t count = h.usable / 60;
    // The table is an ordinary scratch block, so the tops and the reserve must be set before this
    // call.
    auto* table = static_cast<uint8_t*>(memCheckCalloc(count * 8));
    h.handleTableBlock = arenaOffset(table);
    h.firstHandle = (h.handleTableBlock + 7) & ~7u;
    // One entry is given up because rounding firstHandle up to 8 may use some of the block's
    // bytes.
    h.handleCount = count - 1;
    h.handleLimit = h.firstHandle + h.handleCount * 8;
    for (uint32_t i = 0; i < h.handleCount; i++) {
        Ref r = h.firstHandle + i * 8;
        handleOf(r)->body = 0;
        handleOf(r)->link = i + 1 < h.handleCount ? r + 8 : 0;
    }
    h.freeList = h.firstHandle;
    h.freeCount = h.handleCount;
    // The first handle becomes a permanent list head without a body, so linkLast always has a tail
    // to append to.
    h.head = h.tail = takeHandle();
    handleOf(h.head)->link = 0;
    vmLog("heapStart 0x%x, end 0x%x(size %dK), IDB %dK(count %d)\n", h.start, h.end,
          int(h.usable / 1024), int(count * 8 / 1024), int(h.handleCount));
    heapNoteTops();
}

// Fallback of handleBody for references outside the handle table; it accepts the handles that
// markImageHandles marked.
uint32_t* fixedHandleBody(Ref r) {
    return arenaIsFixedHandle(r) ? bodyOf(r) : nullptr;
}

bool arenaRefValid(Ref r, uint32_t bodyBytes) {
    uint32_t* body = liveBody(r);
    if (!body || headerKind(body[0]) == KIND_RAW) {
        return false;
    }
    uint32_t offset = arenaOffset(body);
    // Testing offset first keeps the subtraction from wrapping, and no sum can overflow.
    return offset <= vmArena.size && bodyBytes <= vmArena.size - offset;
}

Ref takeHandle() {
    Ref h = vmHeap.freeList;
    if (!h) {
        return 0;
    }
    vmHeap.freeList = handleOf(h)->link;
    vmHeap.freeCount--;
    handleOf(h)->link = 0;
    return h;
}

// Body 0 is what liveBody recognises as free. The link is overwritten without unlinking, so the
// handle must already be off the object list.
void freeHandle(Ref h) {
    handleOf(h)->body = 0;
    handleOf(h)->link = vmHeap.freeList;
    vmHeap.freeList = h;
    vmHeap.freeCount++;
}

namespace {
// Slow path: collect for a handle or for space, at most once each.
Ref objCallocSlow(uint64_t n) {
    Ref h = takeHandle();
    if (!h) {
        rvk_gc();
        h = takeHandle();
        if (!h) {
            return 0;
        }
    }
    auto fits = [n] {
        // The sum is 64-bit, so a huge n cannot wrap and seem to fit.
        return uint64_t(vmHeap.oSpaceTop) + n + vmHeap.reserve <= uint64_t(vmHeap.pSpaceTop);
    };
    if (!fits()) {
        rvk_gc();
        if (!fits()) {
            // The handle is not on the object list yet, so pushing it back is enough.
            freeHandle(h);
            return 0;
        }
    }
    uint32_t body = vmHeap.oSpaceTop;
    vmHeap.oSpaceTop += uint32_t(n);
    handleOf(h)->body = body;
    handleOf(h)->link = 0;
    linkLast(h);
    heapNoteTops();
    return h;
}
} // namespace

Ref rvk_objCalloc(uint64_t bytes) {
    if (bytes == 0) {
        vmLog("rvk_objCalloc : argu size 0\n");
        return 0;
    }
    uint64_t n = roundUp4(bytes);
    Ref r;
    uint32_t* body;
    if (heapdetail::tryAllocate(n, r, body)) {
        return r;
    }
    return objCallocSlow(n);
}

Ref heapNewObjectSlow(ClassSlot* cls) {
    heapdetail::BodyShape shape = heapdetail::instanceShape(cls);
    Ref r = objCallocSlow(shape.bytes);
    if (r) {
        bodyOf(r)[0] = shape.header;
    }
    return r;
}

Ref heapNewArraySlow(ClassSlot* arrayClass, int32_t length) {
    // The inline rvk_newArray sends negative lengths here too, since they look huge as unsigned.
    if (length < 0 || uint32_t(length) > kMaxArrayLength) {
        return 0;
    }
    heapdetail::BodyShape shape = heapdetail::arrayShape(arrayClass, uint32_t(length));
    Ref r = objCallocSlow(shape.bytes);
    if (r) {
        uint32_t* body = bodyOf(r);
        body[0] = shape.header;
        body[1] = uint32_t(length);
    }
    return r;
}

Ref newRawBlock(uint32_t dataBytes) {
    Ref r = rvk_objCalloc(uint64_t(kArrayHeaderBytes) + dataBytes);
    if (r) {
        uint32_t* body = bodyOf(r);
        body[0] = makeHeader(primitiveArrayClasses[10]->index, KIND_RAW);
        // The length counts 4-byte words: 40 data bytes store 10.
        body[1] = dataBytes / 4;
    }
    return r;
}

Ref rvk_allocSysBytes(uint32_t bytes, int programIndex) {
    // A larger count would turn negative in the int32_t cast below.
    if (bytes > 0x7FFFFFFF) {
        return 0;
    }
    Ref r = rvk_newArray(primitiveArrayClasses[8], int32_t(bytes));
    if (r) {
        bodyOf(r)[0] |= kHeaderSystem;
        ObjectHandle* h = handleOf(r);
        // Replaces the tag but keeps the next handle. Indexes 0 to 6 give tags 1 to 7, and -1
        // gives 0.
        h->link = (h->link & ~kHandleTagMask) | (uint32_t(programIndex + 1) & kHandleTagMask);
        heapNoteTops();
    }
    return r;
}

void rvk_releaseSysObject(Ref obj) {
    bodyOf(obj)[0] &= ~kHeaderSystem;
}

void unrootProgramArrays(int programIndex) {
    uint32_t tag = uint32_t(programIndex + 1) & kHandleTagMask;
    // Starts after head, which has no body. Only the header bit is cleared; handles stay linked
    // and keep their tags.
    for (Ref h = handleNext(vmHeap.head); h; h = handleNext(h)) {
        if (handleTag(h) == tag) {
            bodyOf(h)[0] &= ~kHeaderSystem;
        }
    }
}

ClassSlot* rvk_getClass(Ref obj) {
    return classAt(headerClassIndex(headerOf(obj)));
}

void* memCheckAlloc(uint32_t bytes) {
    if (bytes == 0) {
        vmLog("memCheckAlloc : argu size 0\n");
        return nullptr;
    }
    uint64_t n = roundUp4(bytes);
    auto fits = [n] {
        // Signed arithmetic lets the left side go negative when n exceeds the space below the top.
        return int64_t(vmHeap.pSpaceTop) - int64_t(n) - int64_t(vmHeap.reserve) >=
               int64_t(vmHeap.oSpaceTop);
    };
    if (!fits()) {
        rvk_gc();
        if (!fits()) {
            return nullptr;
        }
    }
    vmHeap.pSpaceTop -= uint32_t(n);
    heapNoteTops();
    return arenaAt(vmHeap.pSpaceTop);
}

void* memCheckCalloc(uint32_t bytes) {
    void* p = memCheckAlloc(bytes);
    if (p) {
        std::memset(p, 0, bytes);
    }
    return p;
}

void scratchRelease(uint32_t mark) {
    if (mark > vmHeap.pSpaceTop) {
        // tryAllocate does not clear bodies, so without this new objects would start with old
        // scratch data in their fields.
        std::memset(arenaAt(vmHeap.pSpaceTop), 0, mark - vmHeap.pSpaceTop);
    }
    vmHeap.pSpaceTop = mark;
    heapNoteTops();
}

void memCheckTakeAll(void** address, uint32_t* size) {
    rvk_gc();
    uint32_t gap = vmHeap.pSpaceTop - vmHeap.oSpaceTop;
    // This also keeps the unsigned subtraction below from wrapping.
    if (gap <= vmHeap.reserve) {
        *address = nullptr;
        *size = 0;
        return;
    }
    // With a gap of 10000 and a reserve of 2008, the block gets 7992 bytes. Rounding down keeps
    // the top a multiple of 4 from the heap end.
    uint32_t n = (gap - vmHeap.reserve) & ~3u;
    vmHeap.pSpaceTop -= n;
    heapNoteTops();
    *address = arenaAt(vmHeap.pSpaceTop);
    *size = n;
}

// Includes the reserve, so a single allocation of this size does not fit.
uint32_t heapFreeBytes() {
    return vmHeap.pSpaceTop - vmHeap.oSpaceTop;
}

void rvk_heapStats() {
    // The first figure counts free handles, not used ones; pSpace is measured from the handle
    // table down and leaves the table out.
    vmLog("IDB count %d, pSpace %dK, freeSpace %dK, oSpace %dK\n", int(vmHeap.freeCount),
          int((vmHeap.handleTableBlock - vmHeap.pSpaceTop) / 1024),
          int((vmHeap.pSpaceTop - vmHeap.oSpaceTop) / 1024),
          int((vmHeap.oSpaceTop - vmHeap.start) / 1024));
}
