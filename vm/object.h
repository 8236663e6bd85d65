// The object model: the arena, handles, object headers and body layouts.
//
// Every Java object lives in one block of memory, the arena: the class image's own objects
// (Class objects, String constants), the permanent objects of loaded classes, and the heap.
// A Java reference (Ref) is the 32-bit offset of the object's 8-byte ObjectHandle from the
// arena base; 0 is null. The handle holds the arena offset of the body, which the collector
// may move; the handle never moves. See docs/architecture.md.
#pragma once

#include <cstdint>
#include <cstring>

using Ref = uint32_t;  // Java reference
using Slot = uint32_t; // one word of an operand stack, a locals area or a field

struct ObjectHandle {
    uint32_t body; // arena offset of the body (0 while the handle is free)
    uint32_t link; // heap: next handle in allocation order, low 3 bits the owner tag
};

// ObjectHeader, the first word of every body.
constexpr uint32_t kHeaderSystem = 0x2; // never collected, not traced
constexpr uint32_t kHeaderMark = 0x4;   // collector's mark bit
constexpr uint32_t kHeaderKindShift = 3;
constexpr uint32_t kHeaderKindMask = 0x3u << kHeaderKindShift;
constexpr uint32_t kHeaderLockShift = 5;
constexpr uint32_t kHeaderLockMask = 0x1Fu << kHeaderLockShift;
constexpr uint32_t kHeaderClassShift = 10;
// Largest class-table index a header can name; the class table never grows past it.
constexpr uint32_t kMaxClassIndex = 0x3FFFFE;

enum ObjectKind : uint32_t {
    KIND_PRIMITIVE_ARRAY = 0,
    KIND_INSTANCE = 1,
    KIND_REFERENCE_ARRAY = 2,
    KIND_RAW = 3,
};

constexpr uint32_t makeHeader(uint32_t classIndex, ObjectKind kind) {
    return (classIndex << kHeaderClassShift) | (uint32_t(kind) << kHeaderKindShift);
}
constexpr uint32_t headerClassIndex(uint32_t header) {
    return header >> kHeaderClassShift;
}
constexpr ObjectKind headerKind(uint32_t header) {
    return ObjectKind((header & kHeaderKindMask) >> kHeaderKindShift);
}

// Arena layout: [0, 8) is never an object, so 0 can be null; the image objects follow,
// then the permanent space, then the heap.
struct Arena {
    uint8_t* base = nullptr;
    uint32_t size = 0;      // bytes reserved
    uint32_t imageEnd = 8;  // end of the image objects
    uint32_t permStart = 8; // permanent space [permStart, permTop) grows up to permEnd
    uint32_t permTop = 8;
    uint32_t permEnd = 8;
    uint32_t heapStart = 0; // heap [heapStart, heapEnd)
    uint32_t heapEnd = 0;
};
extern Arena vmArena;

inline uint8_t* arenaAt(uint32_t offset) {
    return vmArena.base + offset;
}
inline uint32_t arenaOffset(const void* p) {
    return uint32_t(static_cast<const uint8_t*>(p) - vmArena.base);
}
inline ObjectHandle* handleOf(Ref r) {
    return reinterpret_cast<ObjectHandle*>(arenaAt(r));
}
// The body of an object: word 0 is its header. A body address is valid only until the next
// allocation, which may collect and move bodies.
inline uint32_t* bodyOf(Ref r) {
    return reinterpret_cast<uint32_t*>(arenaAt(handleOf(r)->body));
}
inline uint32_t headerOf(Ref r) {
    return bodyOf(r)[0];
}

// Whether r can be dereferenced: a live object's handle (vm/heap.h's liveBody) whose body is
// not a VM-internal raw block and has at least `bodyBytes` bytes inside the arena. Natives
// that take references from Java (operand stacks, fields, arrays) test this before touching
// a body.
bool arenaRefValid(Ref r, uint32_t bodyBytes = 4);

// Array bodies: header, length, elements from byte 8.
constexpr uint32_t kArrayHeaderBytes = 8;
inline uint32_t arrayLength(Ref array) {
    return bodyOf(array)[1];
}
template <typename T>
inline T* arrayElements(Ref array) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(bodyOf(array)) + kArrayHeaderBytes);
}

// Longs and doubles may sit at 4 mod 8: always copy them.
inline int64_t loadLong(const void* p) {
    int64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void storeLong(void* p, int64_t v) {
    std::memcpy(p, &v, sizeof v);
}

// Maps the arena for `heapBytes` of heap and `permBytes` of permanent space, with the image
// objects `imageWords` copied to its start. Called at every boot; a previous arena is freed.
void arenaInit(const uint32_t* imageWords, uint32_t imageWordCount, uint32_t permBytes,
               uint32_t heapBytes);
void arenaRelease();

// A permanent object: handle and body side by side in the permanent space, zeroed, never
// moved or collected. Out of space is fatal (rvk_fatal(-8)).
Ref permAlloc(uint32_t bodyBytes);

// Handles below the heap (the image's objects and permanent ones) sit between bodies, so a
// value there is taken for a handle only when it was made as one: one bit per 8 bytes.
void arenaMarkFixedHandle(Ref r);
bool arenaIsFixedHandle(Ref r);

// Word 0 of the arena: what a free handle's body (0) reads as. rvk_classInit makes it a raw
// block's header naming int[] (no instruction accepts a raw block, and an array class has no
// instance bytes).
void arenaSetDeadHeader(uint32_t header);
