// Pixel operations and the inner loops that write pixels.
//
// A pixel operation combines the pixel a primitive wants to write (the source) with the one
// already there (the destination). The context keeps it as a code; drawing resolves the code
// once per primitive into a PixelOpBinding, and the loops below are instantiated per
// operation, so the common cases run without a call per pixel.
#pragma once

#include <cstdint>
#include <cstring>
#include <wchar.h>

#include "graphics/gfx.h"

// What a primitive resolves from its context before drawing: the operation code (1 and, 2 or,
// 3 exclusive or, 10 blend by level, 11 dotted; any other code stores the source) and its
// argument. The loops run each code through its function object (graphics/pixop_kernels.h);
// for 10, levels 88..119 give the exact half blend.
struct PixelOpBinding {
    int32_t code; // kPixOpNone: plain stores
    intptr_t arg; // blend level, or int32_t* stroke counter
};
PixelOpBinding gfx_context_op(GraphicsContext* ctx);

// --- plain inner loops (no clip, no op, no dirty marking) ---------------------------------

inline uint16_t* gfx_row(uint16_t* pixels, int32_t bpl, int32_t y) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + ptrdiff_t(y) * bpl);
}
inline const uint16_t* gfx_row(const uint16_t* pixels, int32_t bpl, int32_t y) {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                             ptrdiff_t(y) * bpl);
}

// n pixels of one value, at memset speed.
inline void fb_fill_row(uint16_t* p, int32_t n, uint16_t value) {
    if (n <= 0) return;
    if ((value >> 8) == (value & 0xFF)) {
        std::memset(p, value & 0xFF, size_t(n) * 2);
        return;
    }
    if (reinterpret_cast<uintptr_t>(p) & 2) {
        *p++ = value;
        --n;
    }
    if (n >= 2) {
        static_assert(sizeof(wchar_t) == 4);
        uint32_t pair = uint32_t(value) * 0x10001u;
        wmemset(reinterpret_cast<wchar_t*>(p), wchar_t(pair), size_t(n) >> 1);
        p += n & ~1;
    }
    if (n & 1) *p = value;
}

inline uint16_t fb_read_pixel(const uint16_t* pixels, int32_t bpl, int32_t x, int32_t y) {
    return gfx_row(pixels, bpl, y)[x];
}

void fb_fill_block(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   uint16_t value);
void fb_copy_block(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy);
// Inside one buffer; safe for overlapping blocks.
void fb_move_block(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   int32_t sx, int32_t sy);
// w x h palette indices; every index other than `transparentIndex` stores its palette entry.
void fb_indexed_rows(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                     const uint8_t* indices, int32_t indexBpl, const uint16_t* palette,
                     int32_t transparentIndex);
// 0xRRGGBB words, rows `stride` bytes apart.
void fb_rgb_rows(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                 const uint32_t* rgb, int32_t stride);
void fb_read_rgb(const uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                 uint32_t* out, int32_t outStride);

// --- op-aware loops: the same, every written pixel through `op` -------------------------------
// With op.code kPixOpNone they are the plain loops.

void pixop_put_pixel(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, uint16_t value,
                     const PixelOpBinding& op);
void pixop_fill_block(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                      uint16_t value, const PixelOpBinding& op);
void pixop_copy_block(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                      const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy,
                      const PixelOpBinding& op);
void pixop_keyed_copy(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                      const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy, int32_t key,
                      int32_t replacement, const PixelOpBinding& op);
void pixop_masked_copy(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                       const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy,
                       const uint8_t* mask, int32_t maskBpl, int32_t mx, int32_t my,
                       const PixelOpBinding& op);
void pixop_rgb_rows(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                    const uint32_t* rgb, int32_t stride, const PixelOpBinding& op);
void pixop_bitmap_expand(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                         const uint8_t* bits, int32_t bitsBpl, int32_t bx, int32_t by, int32_t fg,
                         int32_t bg, const PixelOpBinding& op);

// --- 1-bit transparency masks (the caller supplies a zeroed mask) ----------------------------

void mask_from_indices(uint8_t* mask, int32_t maskBpl, int32_t bx, int32_t y, int32_t w, int32_t h,
                       const uint8_t* indices, int32_t indexBpl, int32_t transparentIndex);
void mask_from_rgb(uint8_t* mask, int32_t maskBpl, int32_t bx, int32_t y, int32_t w, int32_t h,
                   const uint32_t* words, int32_t wordsPerLine, uint32_t transparentColour);
