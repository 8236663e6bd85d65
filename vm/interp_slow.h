// The interpreter's out-of-line paths. Each works on the registers in the globals (the loop
// writes pc and sp back first) and leaves them there for the loop to reload: pc unchanged to
// run the same instruction again (rewritten, or after class initialisation), moved past it,
// or at an exception handler.
#pragma once

#include <cstdint>

#include "vm/class_records.h"
#include "vm/invoke.h"

int interpretLoop();

// The standard opcodes that name a constant-pool entry: resolve, rewrite into the quick form
// and leave pc on the instruction, or throw.
void resolveInstruction();
// Whether a library program's class replaces the one a quick form at vmPc names; when it
// does, the instruction is executed here the slow way and the answer is true.
bool quickShadowed();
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
