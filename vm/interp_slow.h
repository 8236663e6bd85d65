// The interpreter's out-of-line paths. Each works on the registers in the globals (the loop
// writes pc and sp back first) and leaves them there for the loop to reload: pc unchanged to
// run the same instruction again (rewritten, or after class initialisation), moved past it,
// or at an exception handler.
#pragma once

#include <cstdint>

#include "vm/classes.h"

int interpretLoop();

// The standard opcodes that name a constant-pool entry: resolve, rewrite into the quick form
// and leave pc on the instruction, or throw.
void resolveInstruction();
// Whether a library program's class replaces the one a quick form at vmPc names; when it
// does, the instruction is executed here the slow way and the answer is true.
bool quickShadowed();
// A call the loop's fast path does not take: natives, synchronized methods, a frame that
// needs another chunk, abstract methods. vmPc is at the invoke.
void invokeSlow(MethodRecord* callee, uint32_t instructionLength);
// A return the fast path does not take: a synchronized frame, or a return into a
// pseudo-instruction. The result words are on top of the stack.
void returnSlow(uint32_t resultWords);
// Pseudo-instructions 240 and 241.
void runClassInit();
void finishClassInit();
// Allocation and type-test instructions in their quick forms.
void newInstance(ClassSlot* cls);
// imageOnly: the array class is looked up among the image classes only (opcode 237).
void newObjectArray(ClassSlot* element, bool imageOnly);
void newPrimitiveArray(uint32_t typeCode);
void newMultiArrayQuick(ClassSlot* arrayClass, uint32_t dimensions);

// invokeinterface: the method of the receiver's class for a key, through a small cache.
MethodRecord* interfaceTarget(ClassSlot* receiverClass, MethodRecord* resolved);
// Forgets the cached lookups (every boot, and when classes go away).
void interpreterCachesFlush();
// The array class of an element class, through a small cache; null with *error set when it
// cannot be made.
ClassSlot* arrayClassFor(ClassSlot* element, const char** error);
