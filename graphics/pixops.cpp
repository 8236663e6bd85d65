/*
 * Fills, copies and converts rectangles of 16-bit pixels, and builds 1-bit transparency masks. A
 * caller turns the context's operation into a binding with gfx_context_op and passes it to a
 * pixop_ function; withOp hands a matching function object to the lambda there, which runs one of
 * the templates with op(source, destination) for each pixel written. Plain fills and straight
 * copies leave that path for the fb_ loops, which work on whole rows or runs. Nothing here clips,
 * so rectangles must already lie inside their buffers. Pitches are in bytes, except the word count
 * mask_from_rgb takes.
 */
#include "graphics/pixops.h"

#include <cstring>
#include <type_traits>

#include "graphics/pixop_kernels.h"

using namespace gfxk;

namespace {

// The general fill, for operations that have neither a plain nor a blend shortcut. The old pixel
// is read again for each write because the result depends on it; a zero or negative w or h runs no
// iteration.
template <class Op>
void fillBlock(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
               uint16_t value, Op op) {
    for (int32_t j = 0; j < h; ++j) {
        // The pitch is applied in bytes inside gfx_row, while x is added afterwards in pixels.
        uint16_t* p = gfx_row(pixels, bpl, y + j) + x;
        for (int32_t i = 0; i < w; ++i) p[i] = uint16_t(op(value, p[i]));
    }
}

// A blend of one colour: the source's share of each channel is computed once.
void fillBlockLevel(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                    uint16_t value, const OpLevel& op) {
    // Each channel is masked out before it is multiplied, so a product cannot carry into a
    // neighbouring channel. The sums stay scaled by 256 until the shift in the loop.
    const uint32_t sr = op.a * (value & op.r), sg = op.a * (value & op.g),
                   sb = op.a * (value & op.b);
    const uint32_t r = op.r, g = op.g, b = op.b, na = op.na;
    for (int32_t j = 0; j < h; ++j) {
        uint16_t* p = gfx_row(pixels, bpl, y + j) + x;
        for (int32_t i = 0; i < w; ++i) {
            uint32_t d = p[i];
            // The shift by 8 removes the weights' scale, and the second mask drops the fraction
            // bits that slid below the channel and would otherwise land in the next one.
            p[i] = uint16_t((r & ((sr + na * (d & r)) >> 8)) | (g & ((sg + na * (d & g)) >> 8)) |
                            (b & ((sb + na * (d & b)) >> 8)));
        }
    }
}

// Pixels are combined top to bottom and left to right, each written before the next is read. A
// source that overlaps the destination can therefore be read after it has changed.
template <class Op>
void copyBlock(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
               const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy, Op op) {
    for (int32_t j = 0; j < h; ++j) {
        uint16_t* d = gfx_row(dst, dstBpl, y + j) + x;
        const uint16_t* s = gfx_row(src, srcBpl, sy + j) + sx;
        for (int32_t i = 0; i < w; ++i) d[i] = uint16_t(op(s[i], d[i]));
    }
}

// Source pixels equal to the key are either skipped, leaving the destination as it was, or swapped
// for the replacement, which then goes through the operation like any other pixel.
template <class Op>
void keyedCopy(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
               const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy, int32_t key,
               int32_t replacement, Op op) {
    // Cutting to 16 bits turns a key of -1 into 0xFFFF, a value real pixels can have, so the match
    // below also needs the range test on the uncut key.
    const uint32_t k = uint32_t(key) & 0xFFFF;
    // A key that no pixel can equal (-1, or beyond 16 bits) keys nothing.
    const bool keyed = key >= 0 && key <= 0xFFFF;
    for (int32_t j = 0; j < h; ++j) {
        uint16_t* d = gfx_row(dst, dstBpl, y + j) + x;
        const uint16_t* s = gfx_row(src, srcBpl, sy + j) + sx;
        for (int32_t i = 0; i < w; ++i) {
            uint32_t v = s[i];
            if (keyed && v == k) {
                // Only -1 means skip; any other replacement is cut to its low 16 bits.
                if (replacement == -1) continue;
                v = uint32_t(replacement) & 0xFFFF;
            }
            d[i] = uint16_t(op(v, d[i]));
        }
    }
}

// Writes only where the mask bit is 1. The mask has its own origin (mx, my) and pitch, independent
// of the source's.
template <class Op>
void maskedCopy(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy, const uint8_t* mask,
                int32_t maskBpl, int32_t mx, int32_t my, Op op) {
    for (int32_t j = 0; j < h; ++j) {
        uint16_t* d = gfx_row(dst, dstBpl, y + j) + x;
        const uint16_t* s = gfx_row(src, srcBpl, sy + j) + sx;
        const uint8_t* m = mask + ptrdiff_t(my + j) * maskBpl;
        for (int32_t i = 0; i < w; ++i) {
            // Bits count from the least significant end of each byte: mx = 5 and i = 6 give bit
            // 11, which is byte 1, mask 0x08.
            int32_t bit = mx + i;
            if (m[bit >> 3] & (1u << (bit & 7))) d[i] = uint16_t(op(s[i], d[i]));
        }
    }
}

template <class Op>
void rgbRows(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
             const uint32_t* rgb, int32_t stride, Op op) {
    // The stride is rounded down to whole words so that each row starts on a word boundary
    // relative to the first: 14 bytes become 12.
    const int32_t rowBytes = stride & ~3;
    for (int32_t j = 0; j < h; ++j) {
        uint16_t* d = gfx_row(dst, dstBpl, y + j) + x;
        const uint32_t* s = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(rgb) + ptrdiff_t(j) * rowBytes);
        for (int32_t i = 0; i < w; ++i) d[i] = uint16_t(op(gfxRgbToPixel(s[i]), d[i]));
    }
}

// Set bits draw fg and clear bits draw bg, least significant bit first. Either colour may be -1,
// which leaves those pixels untouched, so text can be drawn without its background.
template <class Op>
void bitmapExpand(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                  const uint8_t* bits, int32_t bitsBpl, int32_t bx, int32_t by, int32_t fg,
                  int32_t bg, Op op) {
    if (fg == -1 && bg == -1) return;
    for (int32_t j = 0; j < h; ++j) {
        uint16_t* d = gfx_row(dst, dstBpl, y + j) + x;
        const uint8_t* b = bits + ptrdiff_t(by + j) * bitsBpl;
        for (int32_t i = 0; i < w; ++i) {
            int32_t bit = bx + i;
            int32_t v = (b[bit >> 3] & (1u << (bit & 7))) ? fg : bg;
            if (v != -1) d[i] = uint16_t(op(uint32_t(v) & 0xFFFF, d[i]));
        }
    }
}

} // namespace

// Unlisted codes become plain stores. For the dotted operation the argument is the address of the
// context's own counter, so the binding must not outlive the context and strokes share the count.
PixelOpBinding gfx_context_op(GraphicsContext* ctx) {
    switch (ctx->pixelOp) {
    case kPixOpAnd:
    case kPixOpOr:
    case kPixOpXor:
    case kPixOpBlend: return {ctx->pixelOp, ctx->pixelOpArg};
    case kPixOpDotted: return {kPixOpDotted, reinterpret_cast<intptr_t>(&ctx->strokeCounter)};
    default: return {kPixOpNone, 0};
    }
}

// --- plain loops ---------------------------------------------------------------------------

void fb_fill_block(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   uint16_t value) {
    if (w <= 0 || h <= 0) return;
    // Rows that follow each other without a gap (a whole screen) are one run.
    if (int64_t(w) * 2 == bpl && int64_t(w) * h <= INT32_MAX) {
        // The run length is passed as an int32_t, hence the limit tested above. With w = 240, h =
        // 320 and a pitch of 480 bytes, one call fills 76800 pixels.
        fb_fill_row(gfx_row(pixels, bpl, y) + x, int32_t(int64_t(w) * h), value);
        return;
    }
    for (int32_t j = 0; j < h; ++j) fb_fill_row(gfx_row(pixels, bpl, y + j) + x, w, value);
}

// Rows go through memcpy, so a source row must not share bytes with its destination row;
// fb_move_block handles moves inside one buffer.
void fb_copy_block(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy) {
    if (w <= 0 || h <= 0) return;
    const size_t bytes = size_t(w) * 2;
    if (int64_t(bytes) == dstBpl && dstBpl == srcBpl) {
        // Gapless rows on both sides are one run, unless the two areas overlap.
        auto* d = reinterpret_cast<uint8_t*>(gfx_row(dst, dstBpl, y) + x);
        auto* s = reinterpret_cast<const uint8_t*>(gfx_row(src, srcBpl, sy) + sx);
        const size_t total = bytes * size_t(h);
        // The run is taken only if one area ends at or before the start of the other.
        if (d + total <= s || s + total <= d) {
            std::memcpy(d, s, total);
            return;
        }
    }
    for (int32_t j = 0; j < h; ++j)
        std::memcpy(gfx_row(dst, dstBpl, y + j) + x, gfx_row(src, srcBpl, sy + j) + sx, bytes);
}

void fb_move_block(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   int32_t sx, int32_t sy) {
    // A negative width would become a huge size_t below. A zero or negative h needs no test, as
    // neither loop then runs.
    if (w <= 0) return;
    const size_t bytes = size_t(w) * 2;
    // Rows are taken in the order that reads each source row before it is overwritten. Moving rows
    // 0..9 down to 1..10 has to start with row 9, or row 0 would be repeated all the way down.
    // memmove covers overlap within a row, as when y equals sy.
    if (y < sy) {
        for (int32_t j = 0; j < h; ++j)
            std::memmove(gfx_row(pixels, bpl, y + j) + x, gfx_row(pixels, bpl, sy + j) + sx, bytes);
    } else {
        for (int32_t j = h - 1; j >= 0; --j)
            std::memmove(gfx_row(pixels, bpl, y + j) + x, gfx_row(pixels, bpl, sy + j) + sx, bytes);
    }
}

void fb_indexed_rows(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                     const uint8_t* indices, int32_t indexBpl, const uint16_t* palette,
                     int32_t transparentIndex) {
    for (int32_t j = 0; j < h; ++j) {
        uint16_t* d = gfx_row(dst, dstBpl, y + j) + x;
        const uint8_t* s = indices + ptrdiff_t(j) * indexBpl;
        // Indices are 0..255, so a transparentIndex of -1 matches none and every pixel is stored.
        // The palette must have an entry for each index that is not skipped.
        for (int32_t i = 0; i < w; ++i)
            if (s[i] != transparentIndex) d[i] = palette[s[i]];
    }
}

void fb_rgb_rows(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                 const uint32_t* rgb, int32_t stride) {
    rgbRows(dst, dstBpl, x, y, w, h, rgb, stride, OpStore{});
}

void fb_read_rgb(const uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                 uint32_t* out, int32_t outStride) {
    const ChannelMasks& m = gfx_channel_masks();
    // Whole-number factors that widen a channel towards 8 bits: a maximum of 31 gives 255 / 31 =
    // 8, so a full channel reads back as 248. A channel with maximum 0 gets factor 0, which avoids
    // dividing by zero.
    const uint32_t rs = m.redMax ? 255 / m.redMax : 0, gs = m.greenMax ? 255 / m.greenMax : 0,
                   bs = m.blueMax ? 255 / m.blueMax : 0;
    const int32_t rowBytes = outStride & ~3;
    for (int32_t j = 0; j < h; ++j) {
        const uint16_t* s = gfx_row(pixels, bpl, y + j) + x;
        uint32_t* o =
            reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(out) + ptrdiff_t(j) * rowBytes);
        for (int32_t i = 0; i < w; ++i) {
            uint32_t p = s[i];
            uint32_t r = ((p & m.red) >> m.redShift) * rs;
            uint32_t g = ((p & m.green) >> m.greenShift) * gs;
            uint32_t b = ((p & m.blue) >> m.blueShift) * bs;
            o[i] = r << 16 | g << 8 | b;
        }
    }
}

// --- op-aware loops ------------------------------------------------------------------------

void pixop_put_pixel(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, uint16_t value,
                     const PixelOpBinding& op) {
    uint16_t* p = gfx_row(pixels, bpl, y) + x;
    withOp(op, [&](auto f) { *p = uint16_t(f(value, *p)); });
}

void pixop_fill_block(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                      uint16_t value, const PixelOpBinding& op) {
    if (w <= 0 || h <= 0) return;
    // The branch is chosen at compile time for each operation, so the loops carry no test of the
    // code. Blends get their own loop because the source's terms are the same for every pixel.
    withOp(op, [&](auto f) {
        using F = decltype(f);
        if constexpr (F::plain)
            fb_fill_block(pixels, bpl, x, y, w, h, value);
        else if constexpr (std::is_same_v<F, OpLevel>)
            fillBlockLevel(pixels, bpl, x, y, w, h, value, f);
        else
            fillBlock(pixels, bpl, x, y, w, h, value, f);
    });
}

void pixop_copy_block(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                      const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy,
                      const PixelOpBinding& op) {
    if (w <= 0 || h <= 0) return;
    withOp(op, [&](auto f) {
        if constexpr (decltype(f)::plain)
            fb_copy_block(dst, dstBpl, x, y, w, h, src, srcBpl, sx, sy);
        else
            copyBlock(dst, dstBpl, x, y, w, h, src, srcBpl, sx, sy, f);
    });
}

// Plain stores use the same loop as the other operations here, since the key has to be compared
// pixel by pixel and rows cannot be copied whole.
void pixop_keyed_copy(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                      const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy, int32_t key,
                      int32_t replacement, const PixelOpBinding& op) {
    withOp(op, [&](auto f) {
        keyedCopy(dst, dstBpl, x, y, w, h, src, srcBpl, sx, sy, key, replacement, f);
    });
}

void pixop_masked_copy(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                       const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy,
                       const uint8_t* mask, int32_t maskBpl, int32_t mx, int32_t my,
                       const PixelOpBinding& op) {
    withOp(op, [&](auto f) {
        maskedCopy(dst, dstBpl, x, y, w, h, src, srcBpl, sx, sy, mask, maskBpl, mx, my, f);
    });
}

void pixop_rgb_rows(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                    const uint32_t* rgb, int32_t stride, const PixelOpBinding& op) {
    withOp(op, [&](auto f) { rgbRows(dst, dstBpl, x, y, w, h, rgb, stride, f); });
}

void pixop_bitmap_expand(uint16_t* dst, int32_t dstBpl, int32_t x, int32_t y, int32_t w, int32_t h,
                         const uint8_t* bits, int32_t bitsBpl, int32_t bx, int32_t by, int32_t fg,
                         int32_t bg, const PixelOpBinding& op) {
    withOp(op, [&](auto f) {
        bitmapExpand(dst, dstBpl, x, y, w, h, bits, bitsBpl, bx, by, fg, bg, f);
    });
}

// --- masks ---------------------------------------------------------------------------------

void mask_from_indices(uint8_t* mask, int32_t maskBpl, int32_t bx, int32_t y, int32_t w, int32_t h,
                       const uint8_t* indices, int32_t indexBpl, int32_t transparentIndex) {
    // Bits are only ever set, never cleared, so leftovers in the mask would count as opaque. bx
    // and y place the block in the mask, while the indices are read from their first row. With bx
    // = 3, pixel 6 sets bit 9: byte 1, mask 0x02, the order maskedCopy reads.
    for (int32_t j = 0; j < h; ++j) {
        uint8_t* m = mask + ptrdiff_t(y + j) * maskBpl;
        const uint8_t* s = indices + ptrdiff_t(j) * indexBpl;
        for (int32_t i = 0; i < w; ++i)
            if (s[i] != transparentIndex) m[(bx + i) >> 3] |= uint8_t(1u << ((bx + i) & 7));
    }
}

void mask_from_rgb(uint8_t* mask, int32_t maskBpl, int32_t bx, int32_t y, int32_t w, int32_t h,
                   const uint32_t* words, int32_t wordsPerLine, uint32_t transparentColour) {
    for (int32_t j = 0; j < h; ++j) {
        uint8_t* m = mask + ptrdiff_t(y + j) * maskBpl;
        // This pitch counts 32-bit words, unlike the byte stride of rgbRows.
        const uint32_t* s = words + ptrdiff_t(j) * wordsPerLine;
        // All 32 bits are compared, so a word whose top byte differs from transparentColour counts
        // as opaque even if its colour is the same.
        for (int32_t i = 0; i < w; ++i)
            if (s[i] != transparentColour) m[(bx + i) >> 3] |= uint8_t(1u << ((bx + i) & 7));
    }
}
