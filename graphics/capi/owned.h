// The table of what the C graphics API and the components made: every block is a system
// byte array of the program that asked for it, recorded with its kind. A handle from a Clet
// counts only when the table has it, of the kind asked, for the calling program, and the
// heap still holds it as that program's system byte array of the size the kind needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

enum class Owned : uint8_t {
    FrameBuffer = 1,  // an off-screen frame buffer's record
    ImageFrameBuffer, // an image's pixel or mask frame buffer record
    Pixels,           // the pixel (or mask) block of a frame buffer
    Image,
    Canvas,
    Component,
    CallbackTable,
    Callback,
    Item,
    Text, // a copy of a text, a text component's buffer
};

int capiCurrentProgram();
// A new zeroed block of the kind for the current program, or 0.
uint32_t capiAlloc(uint32_t bytes, Owned kind);
// Forgets the block and hands it back to the heap; nothing for a block the table lacks.
void capiRelease(uint32_t ref);
// The data of a block of the kind (or of any of the kinds) holding at least `bytes`, or null.
uint8_t* capiData(uint32_t ref, Owned kind, uint64_t bytes);
uint8_t* capiDataOf(uint32_t ref, std::initializer_list<Owned> kinds, uint64_t bytes);
uint32_t capiLength(uint32_t ref);
// Records a block the current program already owns (a decoder's array) as the kind.
void capiAdopt(uint32_t ref, Owned kind);
// Whether ref is a system byte array of the calling program (in the table or not).
bool capiOwnsSysArray(uint32_t ref);
bool capiKindOf(uint32_t ref, Owned* kind);

template <class T>
T* capiBody(uint32_t ref, Owned kind) {
    return reinterpret_cast<T*>(capiData(ref, kind, sizeof(T)));
}
