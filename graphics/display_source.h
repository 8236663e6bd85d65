// The screen the engine draws for, as its owner tells it: the description of the displays and
// the screen's pixel buffer. The engine's pixels are RGB565; gfx_init reads the source again.
#pragma once

#include <cstdint>

#include "clet.h"

// Nine words describing a display, in the order Clets see them.
using GfxDisplay = MCLcdInfo;

struct GfxDisplaySource {
    // Copies the description of display n (1 the screen, 2 a second display); a display that
    // does not exist leaves *out as it is.
    void (*describe)(int32_t display, GfxDisplay* out) = nullptr;
    // The screen's pixel buffer: height rows of bytesPerLine bytes.
    uint16_t* (*pixels)() = nullptr;
};
// Replaces the source; without one the screen is an empty display without pixels.
void gfxSetDisplaySource(const GfxDisplaySource& source);
// What the source answers now (gfx_init keeps a copy of display 1 and 2).
void gfxDescribeDisplay(int32_t display, GfxDisplay* out);

inline uint16_t gfxPackRgb565(int32_t r, int32_t g, int32_t b) {
    return uint16_t(((r >> 3) & 0x1F) << 11 | ((g >> 2) & 0x3F) << 5 | ((b >> 3) & 0x1F));
}
// 0xRRGGBB as an engine pixel.
inline uint16_t gfxRgbToPixel(uint32_t rgb) {
    return gfxPackRgb565((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
