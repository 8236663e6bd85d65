// What the components share with the graphics functions: frame buffers resolved to pixels.
#pragma once

#include <cstdint>

#include "clet.h"

// A frame buffer's pixels, checked: the block holds height rows of bytesPerLine bytes.
struct Target {
    uint16_t* pixels;
    int32_t bytesPerLine;
    int32_t width;
    int32_t height;
};
bool resolveTarget(MCFrameBuffer fb, Target& t);

// An image's 1-bit mask.
struct MaskTarget {
    uint8_t* bits;
    int32_t bytesPerLine;
    int32_t width;
    int32_t height;
};
bool resolveMask(uint32_t fb, MaskTarget& m);
