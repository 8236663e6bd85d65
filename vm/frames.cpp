/*
 * Holds the interpreter's registers and the ring of threads, and builds the stack chunks that
 * frames live in. vmAllThreads is the ring's sentinel, so linking before it appends at the end and
 * unlinking has no null case. newStackChunk fills the new trailer but leaves the previous chunk's
 * next link to its caller.
 */
#include "vm/frames.h"

#include "vm/class_table.h"
#include "vm/heap.h"
#include "vm/thread.h"

uint8_t vmPseudoCode[8] = {240, 241, 0, 0, 242, 0, 0, 0};

ThreadRecord vmAllThreads;
namespace {
// The ring is empty, not unlinked, before the first boot.
struct RingInit {
    RingInit() { threadRingReset(); }
} ringInit;
} // namespace
uint8_t* vmPc;
Slot* vmSp;
Slot* vmLocals;
JavaFrame* vmFrame;
ConstantPool* vmCp;
ThreadRecord* vmCurrentThread;
uintptr_t vmCStackTop;

void threadRingReset() {
    vmAllThreads.allNext = vmAllThreads.allPrev = &vmAllThreads;
}

void threadRingAdd(ThreadRecord* t) {
    t->allPrev = vmAllThreads.allPrev;
    t->allNext = &vmAllThreads;
    vmAllThreads.allPrev->allNext = t;
    vmAllThreads.allPrev = t;
}

void threadRingRemove(ThreadRecord* t) {
    t->allPrev->allNext = t->allNext;
    t->allNext->allPrev = t->allPrev;
    t->allNext = t->allPrev = nullptr;
}

Ref newStackChunk(uint32_t usable, Ref previous) {
    Ref chunk = newRawBlock(usable + kChunkOverhead);
    if (!chunk) {
        return 0;
    }
    StackChunkTrailer* t = chunkTrailer(chunk);
    t->next = nullptr;
    t->size = usable;
    t->self = chunk;
    t->previous = previous;
    t->gcState = CHUNK_SPARE;
    // gcCount is raised before marking starts, so 0 means that no collection has stamped this
    // chunk yet.
    t->gcEpoch = 0;
    t->gcThread = nullptr;
    t->firstFrameDistance = 0;
    return chunk;
}
