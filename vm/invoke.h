// Invocation, class initialisation on first use and the native calling convention, for the
// interpreter's loop and everyone who starts Java code. The registers are in vm/thread.h, the
// frame layout in vm/frames.h.
#pragma once

#include <cstdint>

#include "vm/class_records.h"
#include "vm/frames.h"
#include "vm/object.h"
#include "vm/thread.h"

// Bytes a frame needs beyond its locals and operand stack: the frame itself and the three
// words class initialisation pushes.
constexpr uint32_t kFrameOverhead = 40;

// The pc that a native call left in vmPc; a native that moved pc has thrown or started Java code.
extern uint8_t* vmNativeCallMarker;

// Methods named by frames: a table of every method that has been invoked since boot.
extern MethodRecord** vmMethodTable;
uint32_t registerMethod(MethodRecord* m);
inline uint32_t methodIndexOf(MethodRecord* m) {
    return m->frameIndex ? m->frameIndex : registerMethod(m);
}
inline MethodRecord* methodAt(uint32_t index) {
    return vmMethodTable[index];
}
// Whether an index names a method of the table (for indexes kept where programs reach them).
bool methodIndexValid(uint32_t index);
inline MethodRecord* frameMethod(const JavaFrame* f) {
    return methodAt(f->method);
}
// Empties the table and forgets the indexes the image's methods had (every boot).
void methodTableReset();

// The locals base of a frame: local 0 is the highest word of its locals area.
inline Slot* frameLocals(JavaFrame* f, const MethodRecord* m) {
    return reinterpret_cast<Slot*>(reinterpret_cast<uint8_t*>(f) + sizeof(JavaFrame) +
                                   m->maxLocals) -
           1;
}
// The frame's return pc as an address, given the frame it returns into.
uint8_t* frameReturnPc(const JavaFrame* f);
// Encodes vmPc for a frame's return pc word, relative to the current method's code.
uint32_t encodeReturnPc(const uint8_t* pc);
// The code offset of pc in the current frame's method.
inline uint32_t pcOffset(const uint8_t* pc) {
    return uint32_t(pc - frameMethod(vmFrame)->code);
}

// Pushes a frame for a non-native method whose arguments are on the stack at vmSp and makes it
// current; enters the monitor of a synchronized method (its result then). vmPc must already be
// past the invoke. Out of stack chunk memory it throws OutOfMemoryError and answers 0.
int invokeMethod(MethodRecord* method);
// Starts initialising a class that is not initialised. 1: go on with the instruction; 0: go
// back to the loop without advancing (vmPc moved to class initialisation, or the thread waits).
int startClassInit(ClassSlot* cls);
// The uppermost class from cls up that is not initialised and has a <clinit>, with that
// method; classes without one met on the way are marked initialised. None left: cls.
ClassSlot* findClassInitializer(ClassSlot* cls, MethodRecord** clinit);
// Calls the native method m with its arguments on the stack (vmPc at the invoke's last byte).
void callNative(MethodRecord* m);

// The first chunk of a thread: at least 1024 usable bytes, holding one frame for `method`
// whose return pc is the thread-exit pseudo-instruction and whose previous frame is
// `sentinel`. Fills the thread's saved registers. 0 when out of memory.
Ref newThreadStack(ThreadRecord* thread, MethodRecord* method, uint32_t sentinel);

// A call the loop's fast path does not take: natives, synchronized methods, a frame that
// needs another chunk, abstract methods. vmPc is at the invoke.
void invokeSlow(MethodRecord* callee, uint32_t instructionLength);
// A return the fast path does not take: a synchronized frame, or a return into a
// pseudo-instruction. The result words are on top of the stack.
void returnSlow(uint32_t resultWords);
// Pseudo-instructions 240 and 241.
void runClassInit();
void finishClassInit();
