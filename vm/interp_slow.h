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

// invokeinterface: the method of the receiver's class for a key, through a small cache (the
// answer only changes when classes go away). interfaceCached answers a hit or null;
// interfaceTarget also looks up a miss, and throws and answers null when the receiver's
// class does not implement the interface (IncompatibleClassChangeError) or has no such method
// (AbstractMethodError).
struct InterfaceCacheEntry {
    ClassSlot* cls;
    const char* key;
    MethodRecord* method;
};
constexpr uint32_t kInterfaceCacheSize = 1024;
extern InterfaceCacheEntry interfaceCache[kInterfaceCacheSize];
inline InterfaceCacheEntry& interfaceCacheEntry(const ClassSlot* cls, const char* key) {
    uintptr_t h = (reinterpret_cast<uintptr_t>(cls) >> 4) ^ (reinterpret_cast<uintptr_t>(key) >> 3);
    return interfaceCache[(h ^ (h >> 10)) & (kInterfaceCacheSize - 1)];
}
inline MethodRecord* interfaceCached(const ClassSlot* cls, const MethodRecord* resolved) {
    const InterfaceCacheEntry& e = interfaceCacheEntry(cls, resolved->key);
    return e.cls == cls && e.key == resolved->key ? e.method : nullptr;
}
MethodRecord* interfaceTarget(ClassSlot* receiverClass, MethodRecord* resolved);
// Forgets the cached lookups (every boot, and when classes go away).
void interpreterCachesFlush();
// The array class of an element class, through a small cache; null with *error set when it
// cannot be made.
ClassSlot* arrayClassFor(ClassSlot* element, const char** error);
