// A small off-screen frame buffer for drawing tests.
#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "graphics/gfx.h"
#include "graphics/pixops.h"

struct Canvas {
    int32_t width, height, bpl;
    std::vector<uint16_t> pixels;

    Canvas(int32_t w, int32_t h, uint16_t fill = 0)
        : width(w), height(h), bpl(w * 2), pixels(size_t(w) * h, fill) {}

    uint16_t* data() { return pixels.data(); }
    uint16_t at(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }

    // Every pixel that differs from `background`.
    std::set<std::pair<int, int>> inked(uint16_t background = 0) const {
        std::set<std::pair<int, int>> out;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (at(x, y) != background) out.insert({x, y});
        return out;
    }
};

// A context that draws `fg`, clipped to the canvas.
inline GraphicsContext contextFor(const Canvas& c, uint16_t fg = 0xFFFF) {
    GraphicsContext ctx{};
    gfx_init_context(&ctx);
    ctx.foreground = fg;
    Rect r{0, 0, c.width, c.height};
    gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&r));
    return ctx;
}

using PixelSet = std::set<std::pair<int, int>>;
