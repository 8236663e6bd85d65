/*
 * Collects the heap by marking what the roots reach and sliding the survivors together. collect
 * writes the running thread's registers into its record, marks from thread stacks, statics, hooks,
 * registered markers and the native stack, rescans if the mark stack overflowed, compacts, and
 * loads the registers back. Marking a thread also stamps its chunks with gcCount and a state,
 * which adjustChunk needs to find the pointers to correct. The mark stack occupies the reserve
 * above the last body, so marking allocates nothing, and clearGap wipes it afterwards.
 */
#include "vm/gc.h"

#include <csetjmp>
#include <cstring>

#if __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#define HM_STACK_DEFINED(low, high) VALGRIND_MAKE_MEM_DEFINED_IF_ADDRESSABLE(low, (high) - (low))
#else
#define HM_STACK_DEFINED(low, high) ((void)0)
#endif

#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/fatal.h"
#include "vm/frames.h"
#include "vm/hashset.h"
#include "vm/heap.h"
#include "vm/thread.h"
#include "vm/vmlog.h"

int gcLockCount = 0;
uint32_t gcCount = 0;

namespace {
int noPrograms() {
    return 0;
}
HashSet* noProgramTable(int) {
    return nullptr;
}
} // namespace

GcHooks vmGcHooks = {noPrograms, noProgramTable, nullptr};

namespace {

constexpr int kRootMarkers = 8;
void (*rootMarkers[kRootMarkers])();
int rootMarkerCount = 0;

// The mark stack lives in the heap's reserve, one word an entry, growing up.
uint32_t* markBase;
uint32_t* markTop;
uint32_t* markLimit;
bool markOverflowed;
HashSet* skippedStatics;

inline bool markable(uint32_t value, uint32_t** bodyOut) {
    if (!isHandleTableEntry(value)) {
        return false;
    }
    uint32_t body = handleOf(value)->body;
    if (body < vmHeap.start || body >= vmHeap.oSpaceTop) {
        return false;
    }
    uint32_t* b = reinterpret_cast<uint32_t*>(arenaAt(body));
    // An already marked object is refused, which ends cycles. System objects are refused too: they
    // are not pushed, and compact keeps them without a mark.
    if (*b & (kHeaderMark | kHeaderSystem)) {
        return false;
    }
    *bodyOut = b;
    return true;
}

void markObject(uint32_t value) {
    uint32_t* body;
    if (!markable(value, &body)) {
        return;
    }
    *body |= kHeaderMark;
    bool array = headerKind(*body) == KIND_REFERENCE_ARRAY;
    // An array entry is two words, the next element's index below the reference, so a long array
    // takes no more room than a short one.
    uint32_t need = array ? 2 : 1;
    if (markTop + need > markLimit) {
        // Marked but not scanned: the rescan after draining finds it.
        markOverflowed = true;
        return;
    }
    if (array) {
        *markTop++ = 0;
    }
    *markTop++ = value;
}

uint32_t instanceWords(uint32_t* body) {
    ClassSlot* cls = classAt(headerClassIndex(*body));
    return cls->info->instanceSize / 4;
}

void scanObject(Ref r) {
    uint32_t* body = bodyOf(r);
    if (headerKind(*body) == KIND_INSTANCE) {
        // Every word is tried, because field types are not consulted. Raw blocks and other kinds
        // that get here add nothing.
        uint32_t words = instanceWords(body);
        for (uint32_t i = 0; i < words; i++) {
            markObject(bodyOf(r)[1 + i]);
        }
    }
}

void drain() {
    while (markTop > markBase) {
        Ref r = *--markTop;
        uint32_t* body = bodyOf(r);
        if (headerKind(*body) == KIND_REFERENCE_ARRAY) {
            // The pop left markTop on the array's reference, with its index just below. For length
            // 2 the index goes 0, 1, 2: the first two rounds take an element each, the third finds
            // 2 < 2 false and drops the entry.
            uint32_t index = markTop[-1];
            if (index < body[1]) {
                markTop[-1] = index + 1;
                markTop++; // the array stays on the stack for its next element
                markObject(body[2 + index]);
            } else {
                markTop--; // drop the index entry
            }
        } else {
            scanObject(r);
        }
    }
}

void markRoot(uint32_t value) {
    markObject(value);
    drain();
}

// After an overflow: scan every marked object again until a pass overflows no more.
void recoverFromOverflow() {
    while (markOverflowed) {
        // Cleared before the pass so that a new overflow asks for another one. Every such overflow
        // has marked one more object, so the passes come to an end.
        markOverflowed = false;
        for (Ref h = handleNext(vmHeap.head); h; h = handleNext(h)) {
            uint32_t* body = bodyOf(h);
            if ((*body & (kHeaderMark | kHeaderSystem)) != kHeaderMark) {
                continue;
            }
            if (headerKind(*body) == KIND_REFERENCE_ARRAY) {
                for (uint32_t i = 0; i < bodyOf(h)[1]; i++) {
                    markRoot(bodyOf(h)[2 + i]);
                }
            } else {
                scanObject(h);
                drain();
            }
        }
    }
}

void markWords(const uint8_t* from, const uint8_t* to) {
    for (const uint8_t* p = from; p + 4 <= to; p += 4) {
        uint32_t w;
        std::memcpy(&w, p, 4);
        markRoot(w);
    }
}

bool inData(Ref chunk, const void* p) {
    const uint8_t* data = chunkData(chunk);
    return p >= data && p < data + chunkTrailer(chunk)->size;
}

void markThreads() {
    for (ThreadRecord* t = vmAllThreads.allNext; t != &vmAllThreads; t = t->allNext) {
        markRoot(t->javaThread);
        Ref chunk = t->firstChunk;
        while (chunk) {
            StackChunkTrailer* tr = chunkTrailer(chunk);
            // adjustChunk believes gcState only when this stamp equals the current gcCount.
            tr->gcEpoch = gcCount;
            tr->gcState = CHUNK_SPARE;
            // A chunk is a raw block, so marking it keeps the body but scans nothing inside;
            // markWords does that.
            markRoot(chunk);
            tr->gcState = CHUNK_FRAMES;
            if (inData(chunk, t->savedFrame)) {
                // Stacks grow down, so the live words of the current chunk run from savedSp up to
                // the trailer.
                markWords(reinterpret_cast<const uint8_t*>(t->savedSp),
                          reinterpret_cast<const uint8_t*>(tr));
                tr->gcState = CHUNK_CURRENT;
                tr->gcThread = t;
                // The chunk above the current one stays for the next call; those beyond it
                // become garbage, so the heap comes back after a deep recursion.
                if (StackChunkTrailer* spare = tr->next) {
                    spare->next = nullptr;
                    spare->gcEpoch = gcCount;
                    spare->gcState = CHUNK_SPARE;
                    markRoot(spare->self);
                }
                break;
            }
            markWords(chunkData(chunk), reinterpret_cast<const uint8_t*>(tr));
            chunk = tr->next ? tr->next->self : 0;
        }
    }
}

void markStaticsOf(const ClassSlot* cls) {
    const ClassInfo* info = cls->info;
    for (uint32_t i = 0; i < info->fieldCount; i++) {
        const FieldRecord* f = info->fields[i];
        if ((f->accessFlags & ACC_STATIC) && (f->key[0] == 'L' || f->key[0] == '[')) {
            markRoot(f->address[0]);
        }
    }
}

void markTable(const HashSet* table) {
    if (table && table != skippedStatics) {
        hashSetForEach(table, [](void* e) { markStaticsOf(static_cast<ClassSlot*>(e)); });
    }
}

void markStatics() {
    if (vmClassImage) {
        markTable(vmClassImage->classSet);
    }
    markTable(systemClassTable);
    int n = vmGcHooks.programTableCount();
    for (int i = 0; i < n; i++) {
        markTable(vmGcHooks.programTable(i));
    }
}

// Conservative scan of the native stack, which sanitizers must not watch.
__attribute__((no_sanitize("address"), noinline)) void scanWords(uintptr_t low, uintptr_t high) {
    // Unused stack words are uninitialised by nature; a conservative scan reads them anyway.
    HM_STACK_DEFINED(low, high);
    for (uintptr_t p = (low + 3) & ~uintptr_t(3); p + 4 <= high; p += 4) {
        uint32_t w = *reinterpret_cast<const volatile uint32_t*>(p);
        markRoot(w);
    }
}

__attribute__((noinline)) void markNativeStack() {
    if (!vmCStackTop) {
        return;
    }
    // Spill the callee-saved registers into this frame so that the scan sees them.
    std::jmp_buf registers;
    setjmp(registers);
    uintptr_t low = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    uintptr_t regs = reinterpret_cast<uintptr_t>(&registers);
    // The register buffer may lie below the frame address, and the scan must start at the lower of
    // the two to include it.
    if (regs < low) {
        low = regs;
    }
    if (low < vmCStackTop) {
        scanWords(low, vmCStackTop);
    }
}

// Corrects the host pointers into a stack chunk whose body moves down by d bytes.
void adjustChunk(Ref chunk, uint32_t d) {
    // Runs before the body is copied, so the tests here use old addresses, and fields corrected
    // inside the chunk travel with the copy.
    StackChunkTrailer* tr = chunkTrailer(chunk);
    if (tr->gcEpoch != gcCount) {
        return; // not a thread's chunk in this collection: nothing points into it
    }
    const uint8_t* lowEnd = chunkData(chunk);
    const uint8_t* highEnd = reinterpret_cast<const uint8_t*>(tr) + kChunkOverhead;
    auto inside = [&](const void* p) {
        return p >= static_cast<const void*>(lowEnd) && p < static_cast<const void*>(highEnd);
    };
    auto moved = [d](auto* p) {
        return reinterpret_cast<decltype(p)>(reinterpret_cast<uint8_t*>(p) - d);
    };
    JavaFrame* frame = nullptr;
    if (tr->gcState == CHUNK_CURRENT) {
        ThreadRecord* t = tr->gcThread;
        frame = t->savedFrame;
        t->savedFrame = moved(t->savedFrame);
        if (inside(t->savedSp)) {
            t->savedSp = moved(t->savedSp);
        }
        if (inside(t->savedLocals)) {
            t->savedLocals = moved(t->savedLocals);
        }
    } else if (tr->gcState == CHUNK_FRAMES && tr->next) {
        // The newest frame of an older chunk is found through the next chunk, whose oldest frame
        // names it as previous. The next link is current even if that chunk has already moved, as
        // its own call corrected it.
        StackChunkTrailer* next = tr->next;
        auto* first = reinterpret_cast<JavaFrame*>(reinterpret_cast<uint8_t*>(next) -
                                                   next->firstFrameDistance);
        // A thread's first frame names a sentinel, which lies in no chunk.
        if (inside(frameAt(first->previous))) {
            frame = frameAt(first->previous);
            first->previous -= d;
            first->callerSp -= d;
        }
    }
    if (tr->previous) {
        StackChunkTrailer* prev = chunkTrailer(tr->previous);
        if (prev->next == tr) {
            prev->next = moved(prev->next);
        }
    }
    while (frame && inside(frame)) {
        frame->trailer -= d;
        // Read before the shift, since the walk still needs the old offset. With d = 400, a
        // previous of 5300 becomes 4900, where that frame will be after the copy.
        JavaFrame* previous = frameAt(frame->previous);
        // The oldest frame here points into another chunk or at the sentinel, and this move does
        // not change that offset.
        if (!inside(previous)) {
            break;
        }
        frame->previous -= d;
        frame->callerSp -= d;
        frame = previous;
    }
}

void compact() {
    Ref prev = vmHeap.head;
    Ref h = handleNext(prev);
    while (h) {
        uint32_t* body = bodyOf(h);
        // Survivors before the first gap stay where they are and just lose their mark.
        if (!(*body & (kHeaderMark | kHeaderSystem))) {
            break;
        }
        *body &= ~kHeaderMark;
        prev = h;
        h = handleNext(h);
    }
    if (!h) {
        return;
    }
    // The place for the next survivor. With garbage at 140 to 200 and a survivor at 200 to 260,
    // dest stays 140 past the garbage, the survivor moves down by 60 and dest becomes 200.
    uint32_t dest = handleOf(h)->body;
    while (h) {
        Ref next = handleNext(h);
        uint32_t from = handleOf(h)->body;
        // Bodies lie in handle-list order, so a body's extent ends where the next one begins.
        uint32_t end = next ? handleOf(next)->body : vmHeap.oSpaceTop;
        uint32_t* body = reinterpret_cast<uint32_t*>(arenaAt(from));
        if (!(*body & (kHeaderMark | kHeaderSystem))) {
            ObjectHandle* p = handleOf(prev);
            // Unlinks h while keeping the tag bits stored in the same word.
            p->link = (p->link & kHandleTagMask) | next;
            if (h == vmHeap.tail) {
                vmHeap.tail = prev;
            }
            freeHandle(h);
        } else {
            *body &= ~kHeaderMark;
            if (headerKind(*body) == KIND_RAW && from != dest) {
                adjustChunk(h, from - dest);
            }
            if (from != dest) {
                std::memmove(arenaAt(dest), arenaAt(from), end - from);
                handleOf(h)->body = dest;
            }
            dest += end - from;
            prev = h;
        }
        h = next;
    }
    vmHeap.oSpaceTop = dest;
}

// Allocation relies on a zeroed gap: clear what the bodies and the mark stack left there.
void clearGap(uint32_t oldTop) {
    // The mark stack reached at most reserve bytes past the old top. With old top 10000, reserve
    // 1000 and new top 7000, the range 7000 to 11000 is cleared, cut short at pSpaceTop.
    uint32_t end = oldTop + vmHeap.reserve;
    if (end > vmHeap.pSpaceTop) {
        end = vmHeap.pSpaceTop;
    }
    if (end > vmHeap.oSpaceTop) {
        std::memset(arenaAt(vmHeap.oSpaceTop), 0, end - vmHeap.oSpaceTop);
    }
}

void collect() {
    if (gcLockCount != 0) {
        return;
    }
    gcCount++;
    ThreadRecord* running = vmCurrentThread;
    if (running) {
        // markThreads finds the current chunk and its live part through these saved values.
        running->savedSp = vmSp;
        running->savedFrame = vmFrame;
        running->savedLocals = vmLocals;
    }
    markBase = markTop = reinterpret_cast<uint32_t*>(arenaAt(vmHeap.oSpaceTop));
    markLimit = markBase + vmHeap.reserve / 4;
    markOverflowed = false;
    if (vmHeap.reserve < 8) {
        rvk_fatal(FATAL_GC_STACK_OVERFLOW); // no room for even one array entry
    }
    rvk_heapStats();
    vmLog("gc invoking ....... \n");
    markThreads();
    markStatics();
    if (vmGcHooks.markExtraRoots) {
        vmGcHooks.markExtraRoots();
    }
    for (int i = 0; i < rootMarkerCount; i++) {
        rootMarkers[i]();
    }
    markNativeStack();
    // Has to follow the last root and precede compact, which frees unmarked objects other than
    // system ones.
    recoverFromOverflow();
    uint32_t oldTop = vmHeap.oSpaceTop;
    compact();
    clearGap(oldTop);
    rvk_heapStats();
    if (running) {
        // Reloaded because adjustChunk may have shifted the saved copies.
        vmSp = running->savedSp;
        vmLocals = running->savedLocals;
        vmFrame = running->savedFrame;
    }
    heapNoteTops();
}

} // namespace

void rvk_gc() {
    skippedStatics = nullptr;
    collect();
}

void rvk_gcUnloading(HashSet* programClassTable) {
    skippedStatics = programClassTable;
    collect();
    skippedStatics = nullptr;
}

void rvk_gcMarkRoot(uint32_t value) {
    markRoot(value);
}

void gcAddRootMarker(void (*marker)()) {
    for (int i = 0; i < rootMarkerCount; i++) {
        if (rootMarkers[i] == marker) {
            return;
        }
    }
    if (rootMarkerCount < kRootMarkers) {
        rootMarkers[rootMarkerCount++] = marker;
    }
}
