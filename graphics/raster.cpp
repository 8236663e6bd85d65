/*
 * Draws points, lines, rectangles, block copies and bitmaps into a 16-bit pixel buffer under the
 * settings of a GraphicsContext. A typical call shifts its destination by the context's origin,
 * cuts it to the clip when the clip flag is on, passes what is left to a pixop or fb routine and
 * marks the touched rectangle dirty. The order matters, because the clip is compared with shifted
 * coordinates and the dirty mark uses the cut ones. The clip helpers edit their arguments in place
 * and return 0 when nothing is visible, at which point the caller stops. Reads of pixels skip all
 * of these steps.
 */
#include <algorithm>
#include <cstdlib>

#include "graphics/gfx.h"
#include "graphics/pixop_kernels.h"
#include "graphics/pixops.h"

using namespace gfxk;

namespace {

// Coordinates wrap instead of overflowing; a wrapped shape is far outside any clip.
inline int32_t moved(int32_t v, int32_t by) {
    return int32_t(uint32_t(v) + uint32_t(by));
}

inline bool clipping(const GraphicsContext* ctx) {
    return ctx->flags & kGfxClipOn;
}

// The differences are taken in 64 bits: ends far apart must not wrap into a wrong slope.
// |a| <= |c| wherever the clipper calls it, so the result lies between 0 and b.
inline int64_t muldiv(int64_t a, int64_t b, int64_t c) {
    if (a == 0 || b == 0 || c == 0) return 0;
    // The product of two 33-bit differences can exceed 64 bits, so it is formed in double. The
    // quotient is cut toward zero on return.
    double q = double(a) * double(b) / double(c);
    q = std::clamp(q, -double(INT64_C(1) << 40), double(INT64_C(1) << 40));
    return int64_t(q);
}

// Bits 1 and 2 mean left and right of the box, 4 and 8 above and below, and 0 inside; the bounds
// are inclusive. With a box of 0 to 9 on both axes, the point (-3, 12) gives 1 | 8 = 9.
inline int32_t outcode(int32_t x, int32_t y, int32_t xmin, int32_t ymin, int32_t xmax,
                       int32_t ymax) {
    int32_t code = 0;
    if (x < xmin)
        code = 1;
    else if (x > xmax)
        code = 2;
    if (y < ymin)
        code |= 4;
    else if (y > ymax)
        code |= 8;
    return code;
}

// A vertical or horizontal run of w x h pixels, top to bottom and left to right, through the op.
void fillRun(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
             GraphicsContext* ctx) {
    // Expects coordinates that are already shifted and clipped, so the block filled and the block
    // marked are the same.
    pixop_fill_block(pixels, bpl, x, y, w, h, uint16_t(ctx->foreground), gfx_context_op(ctx));
    gfx_mark_dirty(pixels, x, y, w, h);
}

} // namespace

// --- clipping ------------------------------------------------------------------------------

int32_t clip_point(const Rect& clip, int32_t x, int32_t y) {
    return x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
}

// The sum x + w is taken in 64 bits so that a long span cannot overflow. With a clip from 10 to
// 20, x = 5 and w = 8 become x = 10 and w = 3. A span rejected early leaves x and w as they were.
int32_t clip_span(const Rect& clip, int32_t& x, int32_t y, int32_t& w) {
    if (y < clip.y0 || y >= clip.y1) return 0;
    int64_t x0 = x, x1 = int64_t(x) + w;
    if (x1 - 1 < clip.x0 || x0 >= clip.x1) return 0;
    if (x0 < clip.x0) x0 = clip.x0;
    if (x1 > clip.x1) x1 = clip.x1;
    x = int32_t(x0);
    w = int32_t(x1 - x0);
    return w > 0;
}

// Cuts the line by moving one outside end at a time onto a box edge. The ends can come back
// swapped, so callers must not rely on which one was first.
int32_t clip_line(const Rect& clip, int32_t& xa, int32_t& ya, int32_t& xb, int32_t& yb) {
    const int32_t xmin = clip.x0, ymin = clip.y0;
    // The clip's right and bottom are exclusive, while a line end is a pixel that gets drawn, so
    // the box is turned into its last included column and row.
    const int32_t xmax = int32_t(int64_t(clip.x1) - 1), ymax = int32_t(int64_t(clip.y1) - 1);
    if (xmax < xmin || ymax < ymin) return 0;
    // Each pass puts one end on an edge of the box; a few passes always settle it.
    for (int pass = 0; pass < 16; ++pass) {
        int32_t c1 = outcode(xa, ya, xmin, ymin, xmax, ymax);
        int32_t c2 = outcode(xb, yb, xmin, ymin, xmax, ymax);
        if (!(c1 | c2)) return 1;
        // A shared bit means both ends lie beyond the same side, so no part of the line can show.
        if (c1 & c2) return 0;
        if (c1 == 0) {
            std::swap(xa, xb);
            std::swap(ya, yb);
            std::swap(c1, c2);
        }
        if (c1 & 3) {
            int32_t xe = (c1 & 1) ? xmin : xmax;
            // The divisor is not zero here, since the other end is not beyond the same side. With
            // xmin = 0, the line (-4, 0) to (4, 8) gives ya = 0 + 4 * 8 / 8 = 4, so it now starts
            // at (0, 4).
            ya = int32_t(ya + muldiv(int64_t(xe) - xa, int64_t(yb) - ya, int64_t(xb) - xa));
            xa = xe;
        } else {
            int32_t ye = (c1 & 4) ? ymin : ymax;
            xa = int32_t(xa + muldiv(int64_t(ye) - ya, int64_t(xb) - xa, int64_t(yb) - ya));
            ya = ye;
        }
    }
    return 0;
}

int32_t clip_rect(const Rect& clip, int32_t& x, int32_t& y, int32_t& w, int32_t& h) {
    int32_t sx = 0, sy = 0;
    return clip_rect_src(clip, x, y, w, h, sx, sy);
}

int32_t clip_rect_src(const Rect& clip, int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t& sx,
                      int32_t& sy) {
    int32_t mx = 0, my = 0;
    return clip_rect_src_mask(clip, x, y, w, h, sx, sy, mx, my);
}

// A cut on the left or top moves the source and mask offsets by the same amount, so each remaining
// pixel keeps its partner; a cut on the right or bottom just shrinks the size. With clip.x0 = 10,
// x = 7, w = 8 and sx = 2, the cut is 3, leaving x = 10, w = 5 and sx = 5.
int32_t clip_rect_src_mask(const Rect& clip, int32_t& x, int32_t& y, int32_t& w, int32_t& h,
                           int32_t& sx, int32_t& sy, int32_t& mx, int32_t& my) {
    int64_t x0 = x, y0 = y, x1 = int64_t(x) + w, y1 = int64_t(y) + h;
    if (x1 - 1 < clip.x0 || x0 >= clip.x1 || y1 - 1 < clip.y0 || y0 >= clip.y1) {
        w = h = 0;
        return 0;
    }
    if (x0 < clip.x0) {
        int64_t cut = clip.x0 - x0;
        sx = int32_t(sx + cut);
        mx = int32_t(mx + cut);
        x0 = clip.x0;
    }
    if (y0 < clip.y0) {
        int64_t cut = clip.y0 - y0;
        sy = int32_t(sy + cut);
        my = int32_t(my + cut);
        y0 = clip.y0;
    }
    if (x1 > clip.x1) x1 = clip.x1;
    if (y1 > clip.y1) y1 = clip.y1;
    x = int32_t(x0);
    y = int32_t(y0);
    // A negative width or height can get past the rejection test above, so it is raised to 0 and
    // reported as invisible.
    w = int32_t(std::max<int64_t>(x1 - x0, 0));
    h = int32_t(std::max<int64_t>(y1 - y0, 0));
    return w > 0 && h > 0;
}

// --- primitives ----------------------------------------------------------------------------

void gfx_put_pixel(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, GraphicsContext* ctx) {
    x = moved(x, ctx->originX);
    y = moved(y, ctx->originY);
    if (clipping(ctx) && !clip_point(gfx_context_clip(*ctx), x, y)) return;
    pixop_put_pixel(pixels, bpl, x, y, uint16_t(ctx->foreground), gfx_context_op(ctx));
    gfx_mark_dirty(pixels, x, y, 1, 1);
}

void gfx_draw_line(uint16_t* pixels, int32_t bpl, int32_t xa, int32_t ya, int32_t xb, int32_t yb,
                   GraphicsContext* ctx) {
    xa = moved(xa, ctx->originX);
    ya = moved(ya, ctx->originY);
    xb = moved(xb, ctx->originX);
    yb = moved(yb, ctx->originY);
    if (clipping(ctx) && !clip_line(gfx_context_clip(*ctx), xa, ya, xb, yb)) return;

    const int64_t dx = std::abs(int64_t(xb) - xa), dy = std::abs(int64_t(yb) - ya);
    const int32_t sx = xb < xa ? -1 : 1, sy = yb < ya ? -1 : 1;
    const uint16_t fg = uint16_t(ctx->foreground);
    withOp(gfx_context_op(ctx), [&](auto op) {
        // Plots without a bounds check: with clipping off, the caller must keep both ends inside
        // the buffer.
        auto plot = [&](int32_t px, int32_t py) {
            uint16_t* p = gfx_row(pixels, bpl, py) + px;
            *p = uint16_t(op(fg, *p));
        };
        int32_t x = xa, y = ya;
        // Steps along the longer axis, with e holding the scaled error that decides when the other
        // axis moves. From (0, 0) to (4, 2), e starts at 0 and the pixels are (0,0), (1,1), (2,1),
        // (3,2) and (4,2).
        if (2 * dy < 2 * dx) {
            int64_t e = 2 * dy - dx;
            while (x != xb) {
                plot(x, y);
                // An exact tie steps only when x runs forward. This makes a line drawn from (4, 2)
                // back to (0, 0) hit the same pixels as the forward one.
                if (e > 0 || (e == 0 && xb >= xa)) {
                    e -= 2 * dx;
                    y += sy;
                }
                e += 2 * dy;
                x += sx;
            }
        } else {
            int64_t e = 2 * dx - dy;
            while (y != yb) {
                plot(x, y);
                if (e > 0 || (e == 0 && yb >= ya)) {
                    e -= 2 * dy;
                    x += sx;
                }
                e += 2 * dx;
                y += sy;
            }
        }
        // The loops stop short of the last pixel, so it is plotted once here. A line of one point
        // also draws exactly one pixel, which matters when the op combines with what is already
        // there.
        plot(xb, yb);
    });
    const int32_t x0 = std::min(xa, xb), y0 = std::min(ya, yb);
    gfx_mark_dirty(pixels, x0, y0, int32_t(dx + 1), int32_t(dy + 1));
}

void gfx_draw_vline(uint16_t* pixels, int32_t bpl, int32_t x, int32_t ya, int32_t yb,
                    GraphicsContext* ctx) {
    x = moved(x, ctx->originX);
    ya = moved(ya, ctx->originY);
    yb = moved(yb, ctx->originY);
    // clip_line needs two full end points it can modify, so x is duplicated; on a vertical line
    // both copies stay equal.
    int32_t xb = x;
    if (clipping(ctx) && !clip_line(gfx_context_clip(*ctx), x, ya, xb, yb)) return;
    // Both ends are drawn, hence the extra one: rows 3 to 7 make 5.
    int64_t rows = std::abs(int64_t(yb) - ya) + 1;
    fillRun(pixels, bpl, x, std::min(ya, yb), 1, int32_t(rows), ctx);
}

void gfx_draw_hline(uint16_t* pixels, int32_t bpl, int32_t xa, int32_t y, int32_t xb,
                    GraphicsContext* ctx) {
    xa = moved(xa, ctx->originX);
    xb = moved(xb, ctx->originX);
    y = moved(y, ctx->originY);
    int32_t yb = y;
    if (clipping(ctx) && !clip_line(gfx_context_clip(*ctx), xa, y, xb, yb)) return;
    int64_t cols = std::abs(int64_t(xb) - xa) + 1;
    fillRun(pixels, bpl, std::min(xa, xb), y, int32_t(cols), 1, ctx);
}

// Unlike its neighbours, this adds no origin and marks nothing dirty: the caller passes final
// buffer coordinates and does any marking itself.
void gfx_draw_span(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w,
                   GraphicsContext* ctx) {
    if (clipping(ctx) && !clip_span(gfx_context_clip(*ctx), x, y, w)) return;
    if (w <= 0) return;
    pixop_fill_block(pixels, bpl, x, y, w, 1, uint16_t(ctx->foreground), gfx_context_op(ctx));
}

void gfx_draw_rect(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   GraphicsContext* ctx) {
    if (w <= 0 || h <= 0) return;
    // The far sides lie at x + w and y + h and are drawn, so the outline covers w + 1 by h + 1
    // pixels, where gfx_fill_rect covers w by h. The origin is left to the line calls, as adding
    // it here would shift twice.
    const int32_t x1 = moved(x, w), y1 = moved(y, h);
    gfx_draw_vline(pixels, bpl, x, y, y1, ctx);
    gfx_draw_hline(pixels, bpl, x, y1, x1, ctx);
    gfx_draw_vline(pixels, bpl, x1, y1, y, ctx);
    gfx_draw_hline(pixels, bpl, x1, y, x, ctx);
}

void gfx_fill_rect(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   GraphicsContext* ctx) {
    x = moved(x, ctx->originX);
    y = moved(y, ctx->originY);
    if (clipping(ctx) && !clip_rect(gfx_context_clip(*ctx), x, y, w, h)) return;
    // Still needed after the clip test, because with clipping off nothing else has rejected an
    // empty or negative size.
    if (w <= 0 || h <= 0) return;
    fillRun(pixels, bpl, x, y, w, h, ctx);
}

// Only the destination is shifted by the origin; sx and sy are absolute positions in the same
// buffer. The context's op plays no part in this copy.
void gfx_copy_area(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   int32_t sx, int32_t sy, GraphicsContext* ctx) {
    x = moved(x, ctx->originX);
    y = moved(y, ctx->originY);
    if (clipping(ctx) && !clip_rect_src(gfx_context_clip(*ctx), x, y, w, h, sx, sy)) return;
    if (w <= 0 || h <= 0) return;
    fb_move_block(pixels, bpl, x, y, w, h, sx, sy);
    gfx_mark_dirty(pixels, x, y, w, h);
}

void gfx_copy_rect(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy,
                   GraphicsContext* ctx) {
    x = moved(x, ctx->originX);
    y = moved(y, ctx->originY);
    if (clipping(ctx) && !clip_rect_src(gfx_context_clip(*ctx), x, y, w, h, sx, sy)) return;
    if (w <= 0 || h <= 0) return;
    pixop_copy_block(pixels, bpl, x, y, w, h, src, srcBpl, sx, sy, gfx_context_op(ctx));
    gfx_mark_dirty(pixels, x, y, w, h);
}

void gfx_copy_rect_masked(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                          const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy,
                          const uint8_t* mask, int32_t maskBpl, int32_t mx, int32_t my,
                          GraphicsContext* ctx) {
    x = moved(x, ctx->originX);
    y = moved(y, ctx->originY);
    if (clipping(ctx) && !clip_rect_src_mask(gfx_context_clip(*ctx), x, y, w, h, sx, sy, mx, my))
        return;
    if (w <= 0 || h <= 0) return;
    pixop_masked_copy(pixels, bpl, x, y, w, h, src, srcBpl, sx, sy, mask, maskBpl, mx, my,
                      gfx_context_op(ctx));
    gfx_mark_dirty(pixels, x, y, w, h);
}

void gfx_copy_rect_keyed(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                         const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy,
                         GraphicsContext* ctx) {
    x = moved(x, ctx->originX);
    y = moved(y, ctx->originY);
    if (clipping(ctx) && !clip_rect_src(gfx_context_clip(*ctx), x, y, w, h, sx, sy)) return;
    if (w <= 0 || h <= 0) return;
    pixop_keyed_copy(pixels, bpl, x, y, w, h, src, srcBpl, sx, sy, ctx->transparent,
                     ctx->background, gfx_context_op(ctx));
    gfx_mark_dirty(pixels, x, y, w, h);
}

void gfx_draw_bitmap(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                     const uint8_t* bits, int32_t bitsBpl, int32_t bx, int32_t by,
                     GraphicsContext* ctx) {
    x = moved(x, ctx->originX);
    y = moved(y, ctx->originY);
    if (clipping(ctx) && !clip_rect_src(gfx_context_clip(*ctx), x, y, w, h, bx, by)) return;
    // A colour of -1 in both places means there is nothing to paint. The colours are passed on
    // without narrowing to 16 bits, which would turn -1 into the ordinary value 65535.
    if (w <= 0 || h <= 0 || (ctx->foreground == -1 && ctx->background == -1)) return;
    pixop_bitmap_expand(pixels, bpl, x, y, w, h, bits, bitsBpl, bx, by, ctx->foreground,
                        ctx->background, gfx_context_op(ctx));
    gfx_mark_dirty(pixels, x, y, w, h);
}

void gfx_draw_rgb_pixels(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                         const uint32_t* rgb, int32_t stride, GraphicsContext* ctx) {
    x = moved(x, ctx->originX);
    y = moved(y, ctx->originY);
    // The caller gives no source offset, so these start at 0 and end up holding just what the clip
    // cut from the left and top.
    int32_t sx = 0, sy = 0;
    if (clipping(ctx) && !clip_rect_src(gfx_context_clip(*ctx), x, y, w, h, sx, sy)) return;
    if (w <= 0 || h <= 0) return;
    // The stride counts bytes and is rounded down to whole 4-byte pixels. With a stride of 40, a
    // cut of 2 rows and 3 columns skips 2 * 40 + 3 * 4 = 92 bytes.
    const uint8_t* start =
        reinterpret_cast<const uint8_t*>(rgb) + ptrdiff_t(sy) * (stride & ~3) + ptrdiff_t(sx) * 4;
    pixop_rgb_rows(pixels, bpl, x, y, w, h, reinterpret_cast<const uint32_t*>(start), stride,
                   gfx_context_op(ctx));
    // Screen pixels drawn here must reach the next flush like any other drawing.
    gfx_mark_dirty(pixels, x, y, w, h);
}

int32_t gfx_get_pixel_raw(const uint16_t* pixels, int32_t bpl, int32_t x, int32_t y) {
    return fb_read_pixel(pixels, bpl, x, y);
}

// Takes no context, so neither origin nor clip applies: x and y are absolute buffer coordinates.
void gfx_read_rgb_pixels(const uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w,
                         int32_t h, uint32_t* out, int32_t outStride) {
    fb_read_rgb(pixels, bpl, x, y, w, h, out, outStride);
}
