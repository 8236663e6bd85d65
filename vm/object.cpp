/*
 * Maps one block of memory for the image objects, the permanent objects and the heap, and hands
 * out permanent objects from it. arenaInit fixes the region bounds in vmArena, permAlloc then
 * advances permTop, and a bitmap records which offsets below the heap are handles. arenaRelease
 * resets both together, so offsets from an earlier boot mean nothing afterwards.
 */
#include "vm/object.h"

#include <sys/mman.h>

#include <vector>

#include "vm/fatal.h"

Arena vmArena;

namespace {
// `to` must be a power of two: roundUp(13, 8) is (13 + 7) & ~7 = 16.
constexpr uint32_t roundUp(uint32_t n, uint32_t to) {
    return (n + to - 1) & ~(to - 1);
}
// Never destroyed: the arena outlives static destruction in tests that exit early.
std::vector<uint64_t>& fixedHandleBits = *new std::vector<uint64_t>;
} // namespace

void arenaMarkFixedHandle(Ref r) {
    uint32_t bit = r / 8;
    fixedHandleBits[bit / 64] |= uint64_t(1) << (bit % 64);
}

// Offsets 24 and 25 both give bit 3, so misaligned values are refused before the lookup. The
// permTop test keeps the index inside the bitmap.
bool arenaIsFixedHandle(Ref r) {
    if ((r & 7) != 0 || r >= vmArena.permTop) {
        return false;
    }
    uint32_t bit = r / 8;
    return (fixedHandleBits[bit / 64] >> (bit % 64)) & 1;
}

void arenaSetDeadHeader(uint32_t header) {
    reinterpret_cast<uint32_t*>(vmArena.base)[0] = header;
}

void arenaRelease() {
    if (vmArena.base) {
        munmap(vmArena.base, vmArena.size);
    }
    vmArena = Arena{};
    fixedHandleBits.clear();
}

void arenaInit(const uint32_t* imageWords, uint32_t imageWordCount, uint32_t permBytes,
               uint32_t heapBytes) {
    arenaRelease();
    uint64_t imageBytes = 8 + uint64_t(imageWordCount) * 4;
    uint64_t total = roundUp(uint32_t(imageBytes), 8) + uint64_t(permBytes) + heapBytes + 16;
    // References are 32-bit offsets, so the whole arena must stay below 4 GB.
    if (total >= (uint64_t(1) << 32) - 4096) {
        rvk_fatal(FATAL_OUT_OF_MEMORY);
    }
    // Pages are committed only when touched, so a generous permanent space costs nothing.
    void* p = mmap(nullptr, size_t(total), PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        rvk_fatal(FATAL_OUT_OF_MEMORY);
    }
    vmArena.base = static_cast<uint8_t*>(p);
    vmArena.size = uint32_t(total);
    if (imageWordCount) {
        std::memcpy(vmArena.base + 8, imageWords, size_t(imageWordCount) * 4);
    }
    // Three image words give imageEnd 20 and permStart 24.
    vmArena.imageEnd = uint32_t(imageBytes);
    vmArena.permStart = vmArena.permTop = roundUp(vmArena.imageEnd, 8);
    vmArena.permEnd = vmArena.permStart + permBytes;
    vmArena.heapStart = vmArena.permEnd;
    vmArena.heapEnd = vmArena.heapStart + heapBytes;
    arenaSetDeadHeader(uint32_t(KIND_RAW) << kHeaderKindShift);
    // Also clears the marks of the previous boot, so image handles have to be marked after this
    // call.
    fixedHandleBits.assign(vmArena.permEnd / 8 / 64 + 1, 0);
}

Ref permAlloc(uint32_t bodyBytes) {
    uint32_t need = roundUp(bodyBytes, 4) + uint32_t(sizeof(ObjectHandle));
    // The first test catches sizes so large that rounding would wrap `need` to a small value.
    if (bodyBytes > vmArena.permEnd || need > vmArena.permEnd - vmArena.permTop) {
        rvk_fatal(FATAL_OUT_OF_MEMORY);
    }
    // A 10-byte body needs 12 + 8 = 20 bytes and advances permTop by 24.
    Ref r = vmArena.permTop;
    // Keep handles 8-aligned like heap handles.
    vmArena.permTop += roundUp(need, 8);
    handleOf(r)->body = r + uint32_t(sizeof(ObjectHandle));
    handleOf(r)->link = 0;
    arenaMarkFixedHandle(r);
    return r;
}
