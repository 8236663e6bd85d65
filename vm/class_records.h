// Class records shared by the class image, the class loader and the interpreter.
//
// Units follow the interpreter: locals, stack and argument sizes are in bytes (4 a word).
// Host pointers are plain pointer members; Java values are 32-bit slots.
#pragma once

#include <cstdint>

#include "vm/object.h"

struct ClassInfo;
struct MethodRecord;
struct FieldRecord;
struct ConstantPool;

// Class states (ClassSlot::state).
constexpr uint32_t CLASS_LINKING = 0x10000;
constexpr uint32_t CLASS_LINKED = 0x20000;
constexpr uint32_t CLASS_INITIALIZING = 0x40000;
constexpr uint32_t CLASS_INITIALIZED = 0x80000;
constexpr uint32_t CLASS_PERMANENT = 0x1000000;

// Access flags used by the VM.
constexpr uint16_t ACC_PUBLIC = 0x0001;
constexpr uint16_t ACC_PRIVATE = 0x0002;
constexpr uint16_t ACC_PROTECTED = 0x0004;
constexpr uint16_t ACC_STATIC = 0x0008;
constexpr uint16_t ACC_FINAL = 0x0010;
constexpr uint16_t ACC_SYNCHRONIZED = 0x0020;
constexpr uint16_t ACC_NATIVE = 0x0100;
constexpr uint16_t ACC_INTERFACE = 0x0200;
constexpr uint16_t ACC_ABSTRACT = 0x0400;
constexpr uint16_t ACC_ARRAY_CLASS = 0x0411;

// One class. Its Java Class object is `classObject`, an object in the arena whose body is
// {header naming java/lang/Class, class-table index}; `index` is what object headers hold.
struct ClassSlot {
    uint32_t state;
    Ref classObject;
    uint32_t index;
    ClassInfo* info;
};

struct InterfaceRef {
    ClassSlot* cls;   // null until loaded
    const char* name; // interned name
};

struct ClassInfo {
    const char* name;    // interned internal name ("java/lang/String", "[B")
    const char* package; // interned text before the last '/'; null for arrays
    ConstantPool* constantPool;
    MethodRecord** methods;  // class-file order
    FieldRecord** fields;    // class-file order
    ClassSlot* elementClass; // reference arrays: the element class
    uint16_t cpCount;        // the class file's count
    uint16_t fieldCount;
    uint16_t methodCount;
    uint32_t instanceSize; // instance field bytes (header excluded); arrays: element size
    uint32_t vtableSize;
    MethodRecord** vtable;
    ClassSlot* super;      // null for java/lang/Object and until linked
    const char* superName; // interned; null for java/lang/Object
    InterfaceRef* interfaces;
    uint16_t interfaceCount;
    uint16_t accessFlags;
};

using NativeFn = void (*)();
using AppletNativeFn = void (*)(void* nEnv);

struct ExceptionEntry {
    uint8_t* start; // first covered instruction
    uint8_t* end;   // first instruction after the range
    uint8_t* handler;
    uint32_t catchType; // constant-pool index of a class, 0 catches everything
};

// One getfield or putfield of a method in quick form; the instruction's operand is its index
// in the method's fieldSites. A receiver is accepted when its class is the field's class or a
// subclass of it; the class indexes of the last two that passed are kept, so that a repeat
// visit is one or two compares. Indexes start again at each boot, and so do the image's sites.
struct FieldSite {
    uint32_t lastClass;  // header class index of the last receiver that passed; ~0u: none yet
    uint32_t offset;     // the field's byte offset: its value is at body + 4 + offset
    uint32_t otherClass; // the one that passed before it (a site that sees a class and a
                         // subclass by turns stays in line)
    uint32_t unused;     // 16 bytes: the site index scales within the address
};
constexpr uint32_t kNoClassYet = ~0u;

struct MethodRecord {
    uint8_t* code;               // 4-byte aligned bytecode; null for native and abstract
    NativeFn native;             // built-in native's C function
    AppletNativeFn appletNative; // applet-library export, bound on the first call
    uint32_t maxLocals;          // bytes
    uint32_t argBytes;           // bytes of arguments, receiver included
    uint32_t maxStack;           // bytes
    uint32_t codeLength;
    ExceptionEntry** exceptionTable;
    uint32_t exceptionCount;
    ClassSlot* cls;
    const char* key; // interned "descriptor+name"
    uint16_t accessFlags;
    uint16_t vtableIndex;
    uint32_t frameIndex; // how frames name the method (vm/interp.h); 0 until first invoked
    // Where a ret may return (vm/bytecode.h's isReturnPoint); null for code without jsr.
    const uint32_t* returnPoints;
    // Natives: what each argument must be (vm/exception.cpp), made at the first call.
    const uint8_t* argumentKinds;
    // The getfield and putfield sites of the code in quick form (FieldSite above), their
    // fields, and how many of them loaded code has taken so far (the image's code comes
    // quickened).
    FieldSite* fieldSites;
    FieldRecord** siteFields; // the field of each site
    uint32_t fieldSiteCount;
    // Set when the method gets its frame index (vm/interp.h's registerMethod), for the
    // interpreter's call: the class's pool, the bytes a frame needs below the arguments, and
    // the distance from the arguments down to the frame.
    ConstantPool* pool;
    uint32_t roomBelowArgs;
    int32_t frameBelowArgs;
};

struct FieldRecord {
    uint32_t offset; // instance field: value at body + 4 + offset
    Slot* address;   // static field: its storage (two words, low first, for J and D)
    ClassSlot* cls;
    const char* key; // interned "descriptor+name"
    uint32_t accessFlags;
};

// Constant-pool tags; kCpResolved is or-ed in once an entry is resolved.
enum CpTag : uint8_t {
    CP_UTF8 = 1,
    CP_INTEGER = 3,
    CP_FLOAT = 4,
    CP_LONG = 5,
    CP_DOUBLE = 6,
    CP_CLASS = 7,
    CP_STRING = 8,
    CP_FIELDREF = 9,
    CP_METHODREF = 10,
    CP_INTERFACE_METHODREF = 11,
    CP_NAME_AND_TYPE = 12,
};
constexpr uint8_t kCpResolved = 0x80;

union CpEntry {
    uint32_t value;       // Integer, Float, halves of Long and Double (high first)
    uint32_t refIndexes;  // Fieldref/Methodref: class index << 16 | name-and-type index
    const char* name;     // Class: interned name; NameAndType: interned key
    const uint8_t* utf8;  // Utf8 (loaded classes): u2 length then the bytes
    ClassSlot* cls;       // resolved Class
    FieldRecord* field;   // resolved Fieldref
    MethodRecord* method; // resolved Methodref, InterfaceMethodref
    Ref string;           // String: its String object
};

struct ConstantPool {
    uint32_t count;
    uint8_t* tags;
    CpEntry* entries;
};

inline bool isArrayClass(const ClassSlot* c) {
    return c->info->name[0] == '[';
}
inline bool isInterfaceClass(const ClassSlot* c) {
    return (c->info->accessFlags & ACC_INTERFACE) != 0;
}
