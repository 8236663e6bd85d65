// The raster engine against the obvious yardsticks: a full 240 x 320 screen filled and copied
// against memset / memcpy of the same bytes, blending against pixman's r5g6b5 compositing, and
// one frame of a fill, 100 glyphs and a flush.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "graphics/gfx.h"
#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"

namespace {

// Two bytes per pixel make 153600 bytes per screen, the amount each full-screen benchmark reports
// per iteration.
constexpr int kW = 240, kH = 320, kBytes = kW * kH * 2;

// Two full-screen pixel buffers and a context clipped to the whole screen. It is built before the
// timed loop, so allocation and setup are not measured.
struct Screen {
    std::vector<uint16_t> a = std::vector<uint16_t>(kW * kH, 0x1234);
    std::vector<uint16_t> b = std::vector<uint16_t>(kW * kH, 0x4321);
    GraphicsContext ctx{};
    Screen() {
        gfx_init();
        gfx_init_context(&ctx);
        Rect r{0, 0, kW, kH};
        // The setter takes an integer for whichever item is set: the clip goes in as the address
        // of a rectangle, the blend level further down as a plain number.
        gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&r));
        ctx.foreground = 0x39E7; // bytes differ: no memset shortcut
    }
};

// The yardstick for BM_FillRect: the same number of bytes written to the same kind of buffer, with
// no context or clipping involved.
void BM_Memset(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        std::memset(s.a.data(), 0x39, kBytes);
        // Nothing reads the buffer afterwards. This call makes the compiler treat memory as
        // observed, so it cannot drop the writes.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_Memset);

void BM_FillRect(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        // The second argument is the length of a row in bytes, kW * 2 = 480, not in pixels.
        gfx_fill_rect(s.a.data(), kW * 2, 0, 0, kW, kH, &s.ctx);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_FillRect);

// The yardstick for BM_CopyRect, with the same two buffers and the same byte count.
void BM_Memcpy(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        std::memcpy(s.a.data(), s.b.data(), kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_Memcpy);

void BM_CopyRect(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        // Both row lengths equal the width of the rectangle, so source and destination have no
        // gaps between rows and the work matches one memcpy of kBytes.
        gfx_copy_rect(s.a.data(), kW * 2, 0, 0, kW, kH, s.b.data(), kW * 2, 0, 0, &s.ctx);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_CopyRect);

// Blending one colour over the screen at level 128 (weight 128/256).
void BM_BlendFill(benchmark::State& state) {
    Screen s;
    // The level is stored in the context, so it is set once before the loop. Each pass then blends
    // over the result of the pass before it.
    gfx_set_context(&s.ctx, kGfxItemBlendLevel, 128);
    for (auto _ : state) {
        gfx_fill_rect(s.a.data(), kW * 2, 0, 0, kW, kH, &s.ctx);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_BlendFill);

void BM_PixmanBlendFill(benchmark::State& state) {
    Screen s;
    // pixman works directly on the memory of s.a and does not copy or free it, so s must outlive
    // the image. The row length is in bytes and must be a multiple of 4, which 480 is.
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH,
                                                   reinterpret_cast<uint32_t*>(s.a.data()), kW * 2);
    pixman_color_t colour = {0x1c00, 0x3c00, 0x1c00, 0x8000}; // premultiplied, alpha 1/2
    pixman_image_t* src = pixman_image_create_solid_fill(&colour);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PixmanBlendFill);

// Blending one screen onto another at level 128.
void BM_BlendCopy(benchmark::State& state) {
    Screen s;
    gfx_set_context(&s.ctx, kGfxItemBlendLevel, 128);
    for (auto _ : state) {
        gfx_copy_rect(s.a.data(), kW * 2, 0, 0, kW, kH, s.b.data(), kW * 2, 0, 0, &s.ctx);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_BlendCopy);

void BM_PixmanBlendCopy(benchmark::State& state) {
    Screen s;
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH,
                                                   reinterpret_cast<uint32_t*>(s.a.data()), kW * 2);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_r5g6b5, kW, kH,
                                                   reinterpret_cast<uint32_t*>(s.b.data()), kW * 2);
    // The mask contributes only its alpha. OVER multiplies the opaque source by it, so about half
    // of the source is mixed with half of the destination, which is the work BM_BlendCopy does at
    // level 128.
    pixman_color_t half = {0, 0, 0, 0x8000};
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::ClobberMemory();
    }
    // Releases the pixman images alone. The pixels still belong to the Screen.
    pixman_image_unref(mask);
    pixman_image_unref(src);
    pixman_image_unref(dst);
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_PixmanBlendCopy);

// What the window does with a flush: RGB565 expanded into a 32-bit image.
std::vector<uint32_t> window(kW* kH);
// Does no clipping of its own: the rectangle has to lie within the 240 x 320 window. Source and
// target use the same coordinates.
void windowBlit(const uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h) {
    for (int32_t j = y; j < y + h; ++j) {
        // bpl counts bytes, so the row is found through a byte pointer before the cast back to
        // 16-bit pixels.
        const uint16_t* row = reinterpret_cast<const uint16_t*>(
            reinterpret_cast<const uint8_t*>(pixels) + ptrdiff_t(j) * bpl);
        uint32_t* out = window.data() + ptrdiff_t(j) * kW;
        for (int32_t i = x; i < x + w; ++i) {
            uint32_t p = row[i], r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            // The top bits of each channel are repeated in the freed low bits, so the full range
            // is reached: 31 becomes 248 | 7 = 255, 16 becomes 128 | 4 = 132, and 0 stays 0. A
            // plain shift would stop at 248.
            out[i] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
        }
    }
}

// One frame on the screen: clear, 100 glyphs (Hangul and ASCII), flush the dirty area.
void BM_Frame(benchmark::State& state) {
    if (fontLibraryBindIn(DEFAULT_FONT_DIR, "defaultFont.dll") != 0) {
        state.SkipWithError("font library missing");
        return;
    }
    lcdBufferCreate(kW, kH);
    // The hook stands in for the window, so that the frame time takes in the conversion to 32
    // bits.
    lcdSetBlitHook(windowBlit);
    gfx_init();
    uint16_t* screen = gfx_screen_pixels();
    GraphicsContext ctx{};
    gfx_init_context(&ctx);
    Rect r{0, 0, kW, kH};
    gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&r));
    // 10 lines of 5 syllables and 5 letters: 100 glyphs.
    const uint8_t line[] = {0xC7, 0xD1, 0xB1, 0xDB, 0xB0, 0xA1, 0xB3, 0xAA,
                            0xB4, 0xD9, 'W',  'I',  'P',  'I',  '!'};
    for (auto _ : state) {
        // One context serves both steps, so its colour is switched in each frame: white for the
        // clearing fill, black for the text.
        ctx.foreground = 0xFFFF;
        gfx_fill_rect(screen, kW * 2, 0, 0, kW, kH, &ctx);
        ctx.foreground = 0x0000;
        // The lines start at y = 20, 38 and so on up to 182, all within the 320 rows.
        for (int i = 0; i < 10; ++i)
            gfx_draw_string(screen, kW * 2, 4, 20 + i * 18, line, sizeof line, &ctx);
        Rect* d = gfx_get_dirty_rect();
        // x1 and y1 are taken as one past the last pixel, so plain differences give the size: 0 to
        // 240 is a width of 240.
        MH_fbFlush(1, d->x0, d->y0, d->x1 - d->x0, d->y1 - d->y0);
        // Done after the flush, which still reads the rectangle through d. The next frame then
        // gathers its dirty area afresh.
        gfx_reset_dirty_rect();
        benchmark::ClobberMemory();
    }
    // Takes the hook out again, so that a later flush in this process does not reach windowBlit.
    lcdSetBlitHook(nullptr);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
