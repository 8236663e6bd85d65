// Constant-pool resolution, member lookup and the type tests behind checkcast, instanceof
// and aastore.
#pragma once

#include <cstdint>

#include "vm/object.h"

struct ClassSlot;
struct ConstantPool;
struct FieldRecord;
struct MethodRecord;

// Each answers null with the record in *out, or an exception object to throw.
Ref resolveClassRef(ClassSlot** out, ConstantPool* pool, uint32_t index, ClassSlot* current);
Ref resolveFieldRef(FieldRecord** out, MethodRecord* current, uint32_t index, uint8_t opcode);
Ref resolveMethodRef(MethodRecord** out, MethodRecord* current, uint32_t index,
                     bool staticExpected);

FieldRecord* rvk_findField(ClassSlot* cls, const char* key);
MethodRecord* rvk_findMethod(ClassSlot* cls, const char* key);
// Whether an object of class b may be stored where class a is expected.
bool rvk_isAssignable(ClassSlot* a, ClassSlot* b);
// The array class of an element class; 0 or an exception class name.
const char* arrayClassOf(ClassSlot** out, ClassSlot* element);
// multianewarray: counts[levels] is this level's count (the first dimension lies deepest,
// as on the operand stack at vmSp). Null with the array in *out, or an exception object.
Ref newMultiArray(Ref* out, ClassSlot* arrayClass, const Slot* counts, int levels);
// Whether a library program brings its own class of this name.
bool programOverridesClass(const char* name);
// Image classes only, by name.
ClassSlot* findImageClass(const char* name);
