// The class table, the built-in class image and the core classes the VM keeps at hand.
#pragma once

#include <cstdint>

#include "vm/class_records.h"

struct HashSet;

// The class table: header class indexes name its entries. The image's classes come first.
extern ClassSlot** vmClassTable;
extern uint32_t vmClassCount;
// Beside it, each linked class's instanceSize (0 until linked, 0 for arrays): what field
// instructions check a field offset against, one load from the header's class index. Only
// instances have a class with instance bytes in their header.
extern uint32_t* vmInstanceBytes;
inline ClassSlot* classAt(uint32_t index) {
    return vmClassTable[index];
}
// Enters a class and gives it its index; false when the table is full.
bool classTableAdd(ClassSlot* cls);
// Starts the table from the image's classes (count entries of `imageTable`).
void classTableReset(ClassSlot* const* imageTable, uint32_t count);

// A built-in native by its export name ("Java_java_lang_String_length").
struct NativeEntry {
    const char* exportName;
    NativeFn function;
};

// What the image tool emits (see vm/imagegen/): records, objects, statics, tables.
struct ClassImage {
    ClassSlot* const* classes; // in class-table order
    uint32_t classCount;
    const uint32_t* objectWords; // the image's objects, copied to arena offset 8 at boot
    uint32_t objectWordCount;
    HashSet* classSet; // imageClassSet
    HashSet* names;    // interned class and package names
    HashSet* keys;     // interned member keys
    Slot* statics;     // one-word statics
    const Slot* staticsInitial;
    uint32_t staticsCount;
    Slot* wideStatics; // long and double statics, two words each, low word first
    const Slot* wideStaticsInitial;
    uint32_t wideStaticsWords;
    const NativeEntry* natives; // sorted by export name
    uint32_t nativeCount;
};

// Set by whoever boots the VM (the emulator, tests) before rvk_heapInit; the image tool
// runs with none.
extern const ClassImage* vmClassImage;

// Core class globals, set by rvk_classInit.
extern ClassSlot* vmClassObject;
extern ClassSlot* vmClassString;
extern ClassSlot* vmClassClass;
extern ClassSlot* vmClassShared;
extern ClassSlot* vmClassStringArray;
extern ClassSlot* vmClassError;
// Indexed by the newarray type code: 4 [Z, 5 [C, 6 [F, 7 [D, 8 [B, 9 [S, 10 [I, 11 [J.
extern ClassSlot* primitiveArrayClasses[12];
constexpr uint32_t kFirstArrayType = 4;
constexpr uint32_t kLastArrayType = 11;
constexpr const char* kPrimitiveArrayNames[12] = {"",   "",   "",   "",   "[Z", "[C",
                                                  "[F", "[D", "[B", "[S", "[I", "[J"};
// The class image holds them first, in type-code order (the image tool lays it out so and
// rvk_classInit checks it), so their headers less the bits that change (mark, system, lock)
// are constants.
constexpr uint32_t kHeaderShapeMask = ~((1u << kHeaderClassShift) - 1) | kHeaderKindMask;
constexpr uint32_t primitiveArrayShape(uint32_t typeCode) {
    return makeHeader(typeCode - kFirstArrayType, KIND_PRIMITIVE_ARRAY);
}
extern HashSet* systemClassTable;

enum PreallocatedException {
    PRE_NULL_POINTER,
    PRE_ARRAY_INDEX,
    PRE_ARRAY_STORE,
    PRE_ARITHMETIC,
    PRE_CLASS_CAST,
    PRE_ERROR,
    PRE_OUT_OF_MEMORY,
    PRE_NEGATIVE_ARRAY_SIZE,
    PRE_PROGRAM_EXIT,
    PRE_ILLEGAL_ARGUMENT,
    PRE_COUNT,
};
extern Ref preallocatedExceptions[PRE_COUNT];

// Class start-up at every boot, after rvk_heapInit and internInit.
void rvk_classInit();

// An instance of the named Throwable class, no constructor run; fatal when it cannot be made.
Ref rvk_newThrowable(const char* className);

// The class of a Class object.
ClassSlot* classOfClassObject(Ref classObject);
// Gives a class record its Class object in the permanent space.
void makeClassObject(ClassSlot* cls);

// The built-in native for an export name, or null.
NativeFn findBuiltinNative(const char* exportName);
