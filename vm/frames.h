// Java frames and stack chunks: the layout the interpreter builds, the collector walks and
// moves, and the dumps read.
//
// A thread's frames live in a chain of stack chunks, raw blocks of the heap whose data area is
// filled from the top down and ended by a StackChunkTrailer. A JavaFrame sits directly below
// its method's locals; its operand stack starts directly below it. A frame is seven 32-bit
// words whose addresses are arena offsets; the trailer holds host pointers. The collector
// corrects both when it moves a chunk's body.
#pragma once

#include <cstdint>

#include "vm/object.h"

struct ThreadRecord;

struct JavaFrame {
    uint32_t callerSp; // arena offset of the caller's sp once the arguments are popped
    uint32_t returnPc; // code offset in the caller's method, or a pseudo-instruction (below)
    uint32_t method;   // method index (vm/interp.h's methodAt)
    uint32_t previous; // arena offset of the caller's frame, or the program's frame sentinel
    Ref chunk;         // the stack chunk holding this frame
    Ref monitor;       // object of a synchronized method, else 0
    uint32_t trailer;  // arena offset of that chunk's trailer
};
static_assert(sizeof(JavaFrame) == 28);

// Collector scratch states of a chunk (valid only when gcEpoch is the running collection's).
enum ChunkGcState : uint32_t {
    CHUNK_SPARE = 0,   // linked above the current chunk, contents unused
    CHUNK_FRAMES = 2,  // holds frames of its thread, not the current one
    CHUNK_CURRENT = 3, // holds the thread's current frame (gcThread says which thread)
};

struct [[gnu::packed]] StackChunkTrailer {
    StackChunkTrailer* next; // trailer of the next chunk, null when none
    uint32_t size;           // usable bytes of the data area
    Ref self;                // handle of this chunk
    Ref previous;            // handle of the previous chunk, 0 for a thread's first chunk
    uint32_t gcState;
    uint32_t gcEpoch;
    ThreadRecord* gcThread;
    uint32_t firstFrameDistance; // bytes from the trailer down to the oldest frame in the chunk
};

constexpr uint32_t kChunkOverhead = uint32_t(sizeof(StackChunkTrailer));

// Pseudo-instructions: 240 and 241 side by side, 242 four bytes after 240. A frame that
// returns to one holds its marker as return pc: kReturnToClinitDone marks a <clinit> frame,
// kReturnToThreadExit a thread's first frame.
extern uint8_t vmPseudoCode[8];
inline uint8_t* pseudoClassInit() {
    return &vmPseudoCode[0];
}
inline uint8_t* pseudoClassInitDone() {
    return &vmPseudoCode[1];
}
inline uint8_t* threadExitPc() {
    return &vmPseudoCode[4];
}
constexpr uint32_t kPseudoReturnBase = 0xFFFFFF00u;
constexpr uint32_t kReturnToClinitDone = kPseudoReturnBase + 1;
constexpr uint32_t kReturnToThreadExit = kPseudoReturnBase + 4;

inline JavaFrame* frameAt(uint32_t offset) {
    return reinterpret_cast<JavaFrame*>(arenaAt(offset));
}
inline uint32_t frameOffset(const JavaFrame* f) {
    return arenaOffset(f);
}
inline Slot* slotAt(uint32_t offset) {
    return reinterpret_cast<Slot*>(arenaAt(offset));
}
inline StackChunkTrailer* frameTrailer(const JavaFrame* f) {
    return reinterpret_cast<StackChunkTrailer*>(arenaAt(f->trailer));
}

// A chunk of `usable` data bytes (a multiple of 4) with its trailer filled; 0 when the heap is
// full.
Ref newStackChunk(uint32_t usable, Ref previous);
inline uint8_t* chunkData(Ref chunk) {
    return reinterpret_cast<uint8_t*>(bodyOf(chunk)) + 8;
}
inline StackChunkTrailer* chunkTrailer(Ref chunk) {
    uint32_t* body = bodyOf(chunk);
    return reinterpret_cast<StackChunkTrailer*>(reinterpret_cast<uint8_t*>(body) + 8 + body[1] * 4 -
                                                kChunkOverhead);
}
