// What the image decoders and the BMP writer need of the object heap, and nothing more:
// mark-and-release scratch blocks that vanish with the decoding call, byte arrays that
// outlive it, and the bytes of an array by reference. The virtual machine installs its
// heap behind this interface; tests install a stand-in.
#pragma once

#include <cstddef>
#include <cstdint>

// A Java reference (an offset of a handle in the VM's arena); 0 is none.
using ImgRef = std::uint32_t;

class ImageMemory {
public:
    virtual ~ImageMemory() = default;

    // Scratch blocks (pSpace). A mark taken before a group of blocks releases all of
    // them at once; blocks never move while they are held.
    virtual std::uintptr_t scratch_mark() = 0;
    virtual void scratch_release(std::uintptr_t mark) = 0;
    // An uninitialised block of n bytes (n > 0), or null when there is no room.
    virtual void* scratch_alloc(std::size_t n) = 0;

    // A zeroed, collectable Java byte array of n bytes, or 0.
    virtual ImgRef new_byte_array(std::size_t n) = 0;
    // A zeroed system byte array of n bytes owned by the current program, or 0.
    virtual ImgRef alloc_sys_bytes(std::size_t n) = 0;

    // The elements of a byte array. Bodies move at collections, so the address is good
    // only until the next allocation (of any kind) or collection.
    virtual std::uint8_t* bytes(ImgRef array) = 0;
    virtual std::uint32_t length(ImgRef array) = 0;

    // The free gap of the object heap, and one full collection.
    virtual std::size_t free_gap() = 0;
    virtual void collect() = 0;
};

// The memory the decoders use; set once by the virtual machine (or a test).
ImageMemory& img_memory();
void img_set_memory(ImageMemory* memory);

// Takes scratch blocks and gives them all back when it goes out of scope.
class ScratchScope {
public:
    ScratchScope() : memory_(img_memory()), mark_(memory_.scratch_mark()) {}
    ~ScratchScope() { memory_.scratch_release(mark_); }
    ScratchScope(const ScratchScope&) = delete;
    ScratchScope& operator=(const ScratchScope&) = delete;

    // Null when n is 0, too large, or there is no room.
    void* alloc(std::size_t n);
    void* calloc(std::size_t n);
    template <class T>
    T* alloc_array(std::size_t count) {
        return count > SIZE_MAX / sizeof(T) ? nullptr : static_cast<T*>(alloc(count * sizeof(T)));
    }
    template <class T>
    T* calloc_array(std::size_t count) {
        return count > SIZE_MAX / sizeof(T) ? nullptr : static_cast<T*>(calloc(count * sizeof(T)));
    }

private:
    ImageMemory& memory_;
    std::uintptr_t mark_;
};
