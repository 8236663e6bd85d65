// Where frame buffer records and pixel arrays live. Both are named by 32-bit arena references;
// this is the one place that turns such a reference into a host address. Until the object heap
// resolves references itself, the resolver is a hook (the heap, or a test arena, installs it).
#pragma once

#include <cstdint>

// References that name the screen instead of a heap block: the screen frame buffer record is
// static and its pixels are the LCD pixel buffer of the handset layer.
inline constexpr uint32_t kScreenFrameBufferRef = 0xFFFFFFF0u;
inline constexpr uint32_t kScreenPixelsRef = 0xFFFFFFF1u;

// Host address of the data of the arena block `ref`, or null.
using ArenaResolver = uint8_t* (*)(uint32_t ref);
void gfxSetArenaResolver(ArenaResolver resolver);

namespace gfxdetail {
extern ArenaResolver arenaResolver;
}

inline uint8_t* gfxArenaData(uint32_t ref) {
    return gfxdetail::arenaResolver ? gfxdetail::arenaResolver(ref) : nullptr;
}
