// The graphics functions of the applet table over the raster engine. Every drawing call
// keeps its writes inside the target frame buffer in absolute coordinates, after the context
// origin: the "pre-clip" calls cut their coordinates to the frame buffer's bounds moved by
// the origin, the others narrow the context clip to the bounds for the one call.
#include <algorithm>
#include <cstring>

#include "graphics/bmp.h"
#include "graphics/capi/capi.h"
#include "graphics/capi/grp_internal.h"
#include "graphics/capi/owned.h"
#include "graphics/gfx.h"
#include "graphics/image.h"
#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"
#include "vm/heap.h"

// Turns the handles a Clet passes into raw pixel pointers and hands them, with clipped
// coordinates, to the gfx_ and MH_ functions. Drawing calls run one path: check the pointers,
// resolveTarget for the frame buffer, clip, then the primitive. Images are records that refer to a
// pixel frame buffer, an optional 1-bit mask and, for an animation, the encoded bytes;
// MC_grpCreateImage builds them, MC_grpDecodeNextImage advances them in place and
// MC_grpDestroyImage takes them apart. Since an allocation may move block bodies, pointers are
// looked up again after one, and records store references instead of pointers.
CapiHooks capiHooks;

namespace {

// The caller's struct is used in place, so MCGraphicsContext and GraphicsContext must keep the
// same layout. Whatever is written through the result lands in the caller's own context.
GraphicsContext* gc(MCGraphicsContext* ctx) {
    return reinterpret_cast<GraphicsContext*>(ctx);
}

// Saturates instead of wrapping: an origin of INT32_MIN negates to 2147483648, which becomes
// 2147483647.
int32_t clampInt(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The frame buffer's bounds in the caller's coordinates (before the origin is added).
Rect boundsBeforeOrigin(const Target& t, const GraphicsContext* ctx) {
    // With a width of 240 and originX 10 the x range is -10 to 230: a caller's x of -10 lands on
    // column 0 once the origin is added. The 64-bit arithmetic keeps extreme origins from
    // overflowing before the clamp.
    return {clampInt(-int64_t(ctx->originX)), clampInt(-int64_t(ctx->originY)),
            clampInt(int64_t(t.width) - ctx->originX), clampInt(int64_t(t.height) - ctx->originY)};
}

Rect boundsOf(const Target& t) {
    return {0, 0, t.width, t.height};
}

// Runs a primitive with the context clip narrowed to the frame buffer, then puts the clip
// words back as they were.
template <class F>
void withNarrowedClip(const Target& t, GraphicsContext* ctx, F draw) {
    // Flags and clip words are saved even when clipping is off, because the words are overwritten
    // below in either case and the caller can read them back with MC_grpGetContext.
    const int32_t flags = ctx->flags;
    const Rect saved = gfx_context_clip(*ctx);
    Rect bounds = boundsOf(t), clip = bounds;
    // With clipping off, the clip is simply the whole frame buffer. With it on, a clip of 200 to
    // 300 on a 240 wide target becomes 200 to 240. If the two do not meet, nothing is drawn and
    // the context has not been touched yet.
    if ((flags & kGfxClipOn) && !rect_intersect(&saved, &bounds, &clip)) {
        return;
    }
    ctx->flags |= kGfxClipOn;
    ctx->clipX0 = clip.x0;
    ctx->clipY0 = clip.y0;
    ctx->clipX1 = clip.x1;
    ctx->clipY1 = clip.y1;
    draw();
    ctx->flags = flags;
    ctx->clipX0 = saved.x0;
    ctx->clipY0 = saved.y0;
    ctx->clipX1 = saved.x1;
    ctx->clipY1 = saved.y1;
}

// Cuts a copy's source block to its own bounds, moving the destination with it.
bool cutSource(const Target& src, int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t& sx,
               int32_t& sy) {
    // Source and destination swap roles here: the source block is the rectangle being cut and x, y
    // follow it. Cutting 3 columns off the left moves both sx and x by 3. Callers cut to the
    // destination first; this second cut can only shrink the block, so it stays inside the
    // destination.
    return clip_rect_src(boundsOf(src), sx, sy, w, h, x, y) && w > 0 && h > 0;
}

// The body of an Owned::Image block. It owns both frame buffers and the source array by reference.
// A source of 0 marks a still image or an animation that is over, and is what
// MC_grpDecodeNextImage tests.
struct ImageRecord {
    uint32_t frameBuffer;
    uint32_t maskFrameBuffer;
    int32_t loopCount;
    int32_t delay;
    int32_t moreFrames;
    uint32_t source; // the kept array of an animation, or 0
    int32_t start;
    int32_t offset; // of the next frame, from start
    int32_t length;
};

// The pointer is good only until the next allocation. Callers copy the record or call this again
// afterwards.
ImageRecord* imageRecord(MCImage image) {
    return capiBody<ImageRecord>(image, Owned::Image);
}

// A frame buffer record over an existing pixel block.
uint32_t newFrameBufferRecord(Owned kind, int32_t w, int32_t h, int32_t bpl, int32_t bpp,
                              uint32_t pixels) {
    // When the allocation fails the result is 0 and the pixel block is left alone, so the caller
    // still has to release it.
    uint32_t ref = capiAlloc(sizeof(FrameBuffer), kind);
    if (FrameBuffer* fb = capiBody<FrameBuffer>(ref, kind)) {
        *fb = {w, h, bpl, bpp, pixels};
    }
    return ref;
}

// Takes a decoder's array into the table (the sink made it for the current program).
void adoptPixels(uint32_t ref) {
    // A sink without a mask passes 0 here. Once adopted, a block can be found and released as
    // Owned::Pixels like those from capiAlloc.
    if (ref) {
        capiAdopt(ref, Owned::Pixels);
    }
}

// Releases the pixel block before the record, since the record holds the only reference to it
// here. Both kinds are accepted, so images can use it too; MC_grpDestroyOffScreenFrameBuffer does
// its own narrower check first.
void releaseFrameBuffer(uint32_t fb) {
    if (auto* rec = reinterpret_cast<FrameBuffer*>(
            capiDataOf(fb, {Owned::FrameBuffer, Owned::ImageFrameBuffer}, sizeof(FrameBuffer)))) {
        uint32_t pixels = rec->pixels;
        capiRelease(pixels);
    }
    capiRelease(fb);
}

// Ownership is tested again at release time because the array was kept across calls; a reference
// that is no longer the program's system array is left alone.
void releaseSource(uint32_t source) {
    if (source && capiOwnsSysArray(source)) {
        rvk_releaseSysObject(source);
    }
}

} // namespace

// Fills t for the screen or for a 16-bit frame buffer record and checks the record anew on every
// call. The pointer in t lasts only until the next allocation, which is why MC_grpEncodeImage
// resolves twice.
bool resolveTarget(MCFrameBuffer fb, Target& t) {
    if (fb == kScreenFrameBufferRef) {
        const GfxDisplay& lcd = gfx_current_display();
        t = {gfx_screen_pixels(), lcd.bytesPerLine, lcd.width, lcd.height};
        return t.pixels && t.width > 0 && t.height > 0 && int64_t(t.bytesPerLine) >= 2 * t.width;
    }
    auto* rec = reinterpret_cast<const FrameBuffer*>(
        capiDataOf(fb, {Owned::FrameBuffer, Owned::ImageFrameBuffer}, sizeof(FrameBuffer)));
    // A row must hold its pixels at 2 bytes each, so a width of 10 needs at least 20 bytes, and
    // the row length must be even to keep each row aligned for uint16_t. The depth test also turns
    // away 1-bit mask frame buffers, which go through resolveMask instead.
    if (!rec || rec->width <= 0 || rec->height <= 0 || rec->bitsPerPixel != kScreenBitsPerPixel ||
        int64_t(rec->bytesPerLine) < 2 * int64_t(rec->width) || (rec->bytesPerLine & 1)) {
        return false;
    }
    const FrameBuffer copy = *rec;
    uint8_t* pixels =
        capiData(copy.pixels, Owned::Pixels, uint64_t(copy.height) * uint64_t(copy.bytesPerLine));
    // The lookup asked for height times bytesPerLine bytes, so the rows described by the record
    // lie within the block. Pixels are accessed as uint16_t, hence the refusal of an odd address.
    if (!pixels || (reinterpret_cast<uintptr_t>(pixels) & 1)) {
        return false;
    }
    t = {reinterpret_cast<uint16_t*>(pixels), copy.bytesPerLine, copy.width, copy.height};
    return true;
}

// --- frame buffers and contexts -------------------------------------------------------------

MCFrameBuffer MC_grpGetScreenFrameBuffer(int32_t display) {
    // The screen has no record: this reserved handle is recognised by resolveTarget, which reads
    // the current display's size and pixels at each call.
    return display == 0 ? kScreenFrameBufferRef : 0;
}

MCFrameBuffer MC_grpCreateOffScreenFrameBuffer(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0) {
        return 0;
    }
    // Rows are rounded up to whole bytes without further padding: at 16 bits per pixel a width of
    // 10 gives (160 + 7) >> 3 = 20.
    const int64_t bpl = (int64_t(width) * kScreenBitsPerPixel + 7) >> 3;
    const int64_t bytes = bpl * height;
    // 40000 x 40000 would need 3200000000 bytes and is refused. Passing this test also means bpl
    // fits the int32_t cast below, as height is at least 1.
    if (bytes > INT32_MAX) {
        return 0;
    }
    uint32_t fb = capiAlloc(sizeof(FrameBuffer), Owned::FrameBuffer);
    if (!fb) {
        return 0;
    }
    uint32_t pixels = capiAlloc(uint32_t(bytes), Owned::Pixels);
    FrameBuffer* rec = capiBody<FrameBuffer>(fb, Owned::FrameBuffer); // after the allocation
    // Either failure gives up both blocks, so no half-made frame buffer is left behind.
    if (!pixels || !rec) {
        capiRelease(pixels);
        capiRelease(fb);
        return 0;
    }
    *rec = {width, height, int32_t(bpl), kScreenBitsPerPixel, pixels};
    return fb;
}

void MC_grpDestroyOffScreenFrameBuffer(MCFrameBuffer fb) {
    // Only what this call's sibling made: not the screen, not an image's frame buffers.
    if (capiBody<FrameBuffer>(fb, Owned::FrameBuffer)) {
        releaseFrameBuffer(fb);
    }
}

void MC_grpInitContext(MCGraphicsContext* ctx) {
    if (ctx) {
        gfx_init_context(gc(ctx));
    }
}

void MC_grpSetContext(MCGraphicsContext* ctx, int32_t item, const void* value) {
    if (ctx) {
        // The value travels as an integer and is not dereferenced here; gfx_set_context interprets
        // it according to item.
        gfx_set_context(gc(ctx), item, reinterpret_cast<intptr_t>(value));
    }
}

void MC_grpGetContext(MCGraphicsContext* ctx, int32_t item, void* out) {
    if (ctx) {
        gfx_get_context(gc(ctx), item, out);
    }
}

// --- drawing --------------------------------------------------------------------------------

void MC_grpPutPixel(MCFrameBuffer fb, int32_t x, int32_t y, MCGraphicsContext* ctx) {
    Target t;
    if (!ctx || !resolveTarget(fb, t)) return;
    // The point is tested in the caller's coordinates and stays in them, because the primitive
    // adds the origin itself. Adding it here as well would shift the pixel twice.
    if (!clip_point(boundsBeforeOrigin(t, gc(ctx)), x, y)) return;
    gfx_put_pixel(t.pixels, t.bytesPerLine, x, y, gc(ctx));
}

void MC_grpDrawLine(MCFrameBuffer fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    MCGraphicsContext* ctx) {
    Target t;
    if (!ctx || !resolveTarget(fb, t)) return;
    if (!clip_line(boundsBeforeOrigin(t, gc(ctx)), x1, y1, x2, y2)) return;
    gfx_draw_line(t.pixels, t.bytesPerLine, x1, y1, x2, y2, gc(ctx));
}

void MC_grpDrawRect(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                    MCGraphicsContext* ctx) {
    Target t;
    if (!ctx || !resolveTarget(fb, t)) return;
    // Cutting the rectangle itself would draw false edges: with x -5 and w 20, a cut outline would
    // get a left side at column 0. Narrowing the clip drops the hidden side instead.
    withNarrowedClip(t, gc(ctx),
                     [&] { gfx_draw_rect(t.pixels, t.bytesPerLine, x, y, w, h, gc(ctx)); });
}

void MC_grpFillRect(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                    MCGraphicsContext* ctx) {
    Target t;
    if (!ctx || !resolveTarget(fb, t)) return;
    // For a solid fill, cutting the rectangle gives the same pixels as clipping it.
    if (!clip_rect(boundsBeforeOrigin(t, gc(ctx)), x, y, w, h) || w <= 0 || h <= 0) return;
    gfx_fill_rect(t.pixels, t.bytesPerLine, x, y, w, h, gc(ctx));
}

void MC_grpCopyFrameBuffer(MCFrameBuffer dst, int32_t x, int32_t y, int32_t w, int32_t h,
                           MCFrameBuffer src, int32_t sx, int32_t sy, MCGraphicsContext* ctx) {
    Target t, s;
    if (!ctx || !resolveTarget(dst, t) || !resolveTarget(src, s)) return;
    // Cutting the destination moves the source with it: x -4, w 10, sx 0 on an origin of 0 become
    // x 0, w 6, sx 4. If the source is 8 wide, cutSource then reduces w to 4.
    if (!clip_rect_src(boundsBeforeOrigin(t, gc(ctx)), x, y, w, h, sx, sy)) return;
    if (!cutSource(s, x, y, w, h, sx, sy)) return;
    gfx_copy_rect(t.pixels, t.bytesPerLine, x, y, w, h, s.pixels, s.bytesPerLine, sx, sy, gc(ctx));
}

void MC_grpDrawImage(MCFrameBuffer dst, int32_t x, int32_t y, int32_t w, int32_t h, MCImage image,
                     int32_t sx, int32_t sy, MCGraphicsContext* ctx) {
    const ImageRecord* img = imageRecord(image);
    if (!img || !ctx) return;
    // Both references are copied out, so the record pointer is not needed during the lookups that
    // follow.
    const uint32_t pixelFb = img->frameBuffer, maskFb = img->maskFrameBuffer;
    Target t, s;
    if (!resolveTarget(dst, t) || !resolveTarget(pixelFb, s)) return;
    if (!clip_rect_src(boundsBeforeOrigin(t, gc(ctx)), x, y, w, h, sx, sy)) return;
    if (!cutSource(s, x, y, w, h, sx, sy)) return;
    MaskTarget m;
    // sx and sy were cut against the pixel frame buffer only, yet they index the mask too, so the
    // mask must be at least as large. A missing, unusable or smaller mask leads to a plain copy
    // without transparency.
    if (maskFb && resolveMask(maskFb, m) && m.width >= s.width && m.height >= s.height) {
        gfx_copy_rect_masked(t.pixels, t.bytesPerLine, x, y, w, h, s.pixels, s.bytesPerLine, sx, sy,
                             m.bits, m.bytesPerLine, sx, sy, gc(ctx));
    } else {
        gfx_copy_rect(t.pixels, t.bytesPerLine, x, y, w, h, s.pixels, s.bytesPerLine, sx, sy,
                      gc(ctx));
    }
}

void MC_grpCopyArea(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx,
                    int32_t sy, MCGraphicsContext* ctx) {
    Target t;
    if (!ctx || !resolveTarget(fb, t)) return;
    if (!clip_rect_src(boundsBeforeOrigin(t, gc(ctx)), x, y, w, h, sx, sy)) return;
    // The frame buffer is its own source here. The origin applies to x, y only; sx, sy are cut to
    // the plain bounds as absolute coordinates. Overlap of the two areas is left to gfx_copy_area.
    if (!cutSource(t, x, y, w, h, sx, sy)) return;
    gfx_copy_area(t.pixels, t.bytesPerLine, x, y, w, h, sx, sy, gc(ctx));
}

void MC_grpDrawArc(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                   int32_t extent, MCGraphicsContext* ctx) {
    Target t;
    if (!ctx || !resolveTarget(fb, t)) return;
    // The curve depends on the full box, so cutting w or h would change its shape; only the clip
    // is narrowed.
    withNarrowedClip(t, gc(ctx), [&] {
        gfx_draw_arc(t.pixels, t.bytesPerLine, x, y, w, h, start, extent, gc(ctx));
    });
}

void MC_grpFillArc(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
                   int32_t extent, MCGraphicsContext* ctx) {
    Target t;
    if (!ctx || !resolveTarget(fb, t)) return;
    withNarrowedClip(t, gc(ctx), [&] {
        gfx_fill_arc(t.pixels, t.bytesPerLine, x, y, w, h, start, extent, gc(ctx));
    });
}

void MC_grpDrawString(MCFrameBuffer fb, int32_t x, int32_t y, const char* text, int32_t length,
                      MCGraphicsContext* ctx) {
    Target t;
    // A length of -1 is let through to gfx_draw_string; anything lower is refused.
    // MC_grpGetStringWidth accepts the same range.
    if (!ctx || !text || length < -1 || !resolveTarget(fb, t)) return;
    withNarrowedClip(t, gc(ctx), [&] {
        gfx_draw_string(t.pixels, t.bytesPerLine, x, y, reinterpret_cast<const uint8_t*>(text),
                        length, gc(ctx));
    });
}

void MC_grpDrawUnicodeString(MCFrameBuffer fb, int32_t x, int32_t y, const uint16_t* chars,
                             int32_t count, MCGraphicsContext* ctx) {
    Target t;
    if (!ctx || !chars || !resolveTarget(fb, t)) return;
    withNarrowedClip(t, gc(ctx), [&] {
        gfx_draw_unicode_string(t.pixels, t.bytesPerLine, x, y, chars, count, gc(ctx));
    });
}

void MC_grpSetRGBPixels(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                        const uint32_t* rgb, int32_t stride, MCGraphicsContext* ctx) {
    Target t;
    if (!ctx || !rgb || !resolveTarget(fb, t)) return;
    // Starting from 0, these come back as the number of columns and rows cut off at the left and
    // top.
    int32_t sx = 0, sy = 0;
    if (!clip_rect_src(boundsBeforeOrigin(t, gc(ctx)), x, y, w, h, sx, sy) || w <= 0 || h <= 0)
        return;
    // Skips the cut part of the caller's array. With x -2, y -1, no origin and a stride of 40
    // bytes, sx is 2 and sy is 1, so reading starts 8 + 40 = 48 bytes in. The stride counts bytes
    // and is rounded down to whole words for this step.
    const uint8_t* start = reinterpret_cast<const uint8_t*>(rgb) + ptrdiff_t(sx) * 4 +
                           ptrdiff_t(sy) * ptrdiff_t(stride & ~3);
    gfx_draw_rgb_pixels(t.pixels, t.bytesPerLine, x, y, w, h,
                        reinterpret_cast<const uint32_t*>(start), stride, gc(ctx));
}

// --- read-back, display and colours -----------------------------------------------------------

void MC_grpGetRGBPixels(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t* rgb,
                        int32_t stride) {
    Target t;
    if (!rgb || !resolveTarget(fb, t)) return;
    // Only what lies inside the frame buffer is read; the rest of the output stays as it was.
    int32_t ox = 0, oy = 0;
    // There is no context and so no origin: x, y are absolute. ox, oy receive the amount cut at
    // the left and top, and the output pointer moves by it, so each pixel keeps its place in the
    // caller's array.
    if (!clip_rect_src(boundsOf(t), x, y, w, h, ox, oy) || w <= 0 || h <= 0) return;
    uint32_t* out =
        reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(rgb) + ptrdiff_t(ox) * 4 +
                                    ptrdiff_t(oy) * ptrdiff_t(stride & ~3));
    gfx_read_rgb_pixels(t.pixels, t.bytesPerLine, x, y, w, h, out, stride);
}

void MC_grpFlushLcd(int32_t display, MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h) {
    Target t;
    if (!resolveTarget(fb, t)) return;
    // The frame buffer supplies only the bounds for the rectangle; its pixels are not passed on to
    // MH_fbFlush.
    if (!clip_rect(boundsOf(t), x, y, w, h) || w <= 0 || h <= 0) return;
    // Displays count from 0 here and from 1 in MH_fbFlush. INT32_MAX is passed unchanged, as
    // adding 1 would overflow.
    MH_fbFlush(int32_t(int64_t(display) + 1 > INT32_MAX ? display : display + 1), x, y, w, h);
}

int32_t MC_grpGetPixelFromRGB(int32_t r, int32_t g, int32_t b) {
    return MH_fbPackRgb565(r, g, b);
}

// Each output pointer may be null on its own; the pixel value is returned unchanged.
int32_t MC_grpGetRGBFromPixel(int32_t pixel, int32_t* r, int32_t* g, int32_t* b) {
    int32_t rr, gg, bb;
    MH_fbPixelToRgb(pixel, &rr, &gg, &bb);
    if (r) *r = rr;
    if (g) *g = gg;
    if (b) *b = bb;
    return pixel;
}

int32_t MC_grpGetDisplayInfo(int32_t display, MCLcdInfo* info) {
    // There is one display: any other number copies nothing and says so.
    if (!info || (display != 0 && display != 1)) {
        return MC_E_INVALID;
    }
    LcdInfo lcd;
    // Both accepted numbers, 0 and 1, describe the same display, so the number passed on is fixed.
    MH_fbGetLcdInfo(1, &lcd);
    static_assert(sizeof(LcdInfo) == sizeof(MCLcdInfo));
    // The assertion compares sizes only. The fields of LcdInfo and MCLcdInfo must also keep the
    // same order and types.
    std::memcpy(info, &lcd, sizeof lcd);
    return 1;
}

void MC_grpRepaint(int32_t, int32_t x, int32_t y, int32_t w, int32_t h) {
    // An empty area of width or height 0 is still posted; without a hook the call does nothing.
    // The display number is ignored.
    if (w >= 0 && h >= 0 && capiHooks.postRepaint) {
        capiHooks.postRepaint(x, y, w, h);
    }
}

// --- fonts ------------------------------------------------------------------------------------

MCFont MC_grpGetFont(int32_t face, int32_t style, int32_t size) {
    return MH_fntGetFont(face, style, size);
}
int32_t MC_grpGetFontHeight(MCFont font) {
    return MH_fntGetFontHeight(font);
}
int32_t MC_grpGetFontAscent(MCFont font) {
    return MH_fntGetFontAscent(font);
}
int32_t MC_grpGetFontDescent(MCFont font) {
    return MH_fntGetFontDescent(font);
}
int32_t MC_grpGetStringWidth(MCFont font, const char* text, int32_t length) {
    if (!text || length < -1) return 0;
    return gfx_string_width(font, reinterpret_cast<const uint8_t*>(text), length);
}
int32_t MC_grpGetUnicodeStringWidth(MCFont font, const uint16_t* chars, int32_t count) {
    return chars ? gfx_unicode_string_width(font, chars, count) : 0;
}

// --- images -----------------------------------------------------------------------------------

bool resolveMask(uint32_t fb, MaskTarget& m) {
    auto* rec = reinterpret_cast<const FrameBuffer*>(
        capiData(fb, Owned::ImageFrameBuffer, sizeof(FrameBuffer)));
    // The 1-bit counterpart of the checks in resolveTarget: a width of 10 needs (10 + 7) / 8 = 2
    // bytes a row. Rows are addressed as bytes, so neither an even row length nor an even address
    // is required.
    if (!rec || rec->width <= 0 || rec->height <= 0 || rec->bitsPerPixel != 1 ||
        int64_t(rec->bytesPerLine) < (int64_t(rec->width) + 7) / 8) {
        return false;
    }
    const FrameBuffer copy = *rec;
    uint8_t* bits =
        capiData(copy.pixels, Owned::Pixels, uint64_t(copy.height) * uint64_t(copy.bytesPerLine));
    if (!bits) return false;
    m = {bits, copy.bytesPerLine, copy.width, copy.height};
    return true;
}

int32_t MC_grpGetImageProperty(MCImage image, int32_t code) {
    const ImageRecord* img = imageRecord(image);
    if (!img) {
        return MC_E_INVALID;
    }
    const ImageRecord copy = *img;
    const FrameBuffer* fb = capiBody<FrameBuffer>(copy.frameBuffer, Owned::ImageFrameBuffer);
    // A bad handle gives MC_E_INVALID, while an unknown code, or a size query whose frame buffer
    // is not found, gives 0. Code 1 turns to 0 once MC_grpDecodeNextImage has ended the animation.
    switch (code) {
    case 1: return copy.moreFrames;
    case 2: return copy.delay;
    case 3: return copy.loopCount;
    case 4: return fb ? fb->width : 0;
    case 5: return fb ? fb->height : 0;
    case 6: return fb ? fb->bitsPerPixel : 0;
    default: return 0;
    }
}

MCFrameBuffer MC_grpGetImageFrameBuffer(MCImage image) {
    const ImageRecord* img = imageRecord(image);
    // The image keeps ownership. The handle can be drawn to, since resolveTarget takes this kind,
    // but MC_grpDestroyOffScreenFrameBuffer ignores it.
    return img ? img->frameBuffer : 0;
}

int32_t MC_grpCreateImage(MCImage* image, MCRef bytes, int32_t start, int32_t length) {
    // The image releases or keeps the array, so it must be the caller's own system array.
    if (!image || !capiOwnsSysArray(bytes)) {
        return MC_E_INVALID;
    }
    ScratchScope scratchOfTheCall;
    ImageStream stream;
    img_stream_init(&stream, bytes, start, length);
    ImageSink sink;
    img_sink_init_rooted(&sink);
    const int result = img_decode(&stream, &sink);
    // On failure the encoded array still belongs to the caller; it changes hands only on success.
    if (result < 0) {
        return result;
    }
    // Adoption comes before the record allocations, so that the failure path below can give the
    // decoder's arrays back through capiRelease.
    adoptPixels(sink.pixels);
    adoptPixels(sink.mask);
    uint32_t rec = capiAlloc(sizeof(ImageRecord), Owned::Image);
    uint32_t fb = newFrameBufferRecord(Owned::ImageFrameBuffer, sink.width, sink.height,
                                       sink.bytesPerLine, kScreenBitsPerPixel, sink.pixels);
    uint32_t mask = sink.mask
                        ? newFrameBufferRecord(Owned::ImageFrameBuffer, sink.width, sink.height,
                                               sink.maskBytesPerLine, 1, sink.mask)
                        : 0;
    // Looked up only after the last allocation, since the frame buffer records made above may have
    // moved the image's body.
    ImageRecord* img = imageRecord(rec);
    // Each pixel block is released once: through its frame buffer record if that was made,
    // otherwise directly. If only the mask record failed, releaseFrameBuffer(fb) takes the pixels
    // and sink.mask is released by itself.
    if (!img || !fb || (sink.mask && !mask)) {
        capiRelease(rec);
        releaseFrameBuffer(fb);
        if (mask) {
            releaseFrameBuffer(mask);
        } else {
            capiRelease(sink.mask);
        }
        if (!fb) capiRelease(sink.pixels);
        return kImageFailed;
    }
    *img = {fb, mask, sink.loopCount, sink.delay, sink.moreFrames, 0, 0, 0, 0};
    // An animation keeps the encoded bytes for later frames. The offset is where the decoder left
    // the stream: for a BMP the next frame header, or 0 when a pass has ended and the first frame
    // comes again.
    if (sink.moreFrames) {
        img->source = bytes;
        img->start = stream.start;
        img->offset = stream.tell();
        img->length = stream.length;
    } else {
        rvk_releaseSysObject(bytes); // handed over to the image, which needs it no more
    }
    *image = rec;
    return 1;
}

void MC_grpDestroyImage(MCImage image) {
    const ImageRecord* img = imageRecord(image);
    if (!img) return;
    // The record is released last, and the copy keeps its references at hand while the parts go
    // one by one.
    const ImageRecord copy = *img;
    releaseFrameBuffer(copy.frameBuffer);
    if (copy.maskFrameBuffer) releaseFrameBuffer(copy.maskFrameBuffer);
    releaseSource(copy.source);
    capiRelease(image);
}

int32_t MC_grpDecodeNextImage(MCImage image) {
    ImageRecord* img = imageRecord(image);
    if (!img) {
        return MC_E_INVALID;
    }
    // A still image, or an animation that has ended, reports finished rather than an error.
    if (!img->source) {
        return kImageFinished;
    }
    const ImageRecord copy = *img;
    const FrameBuffer* fb = capiBody<FrameBuffer>(copy.frameBuffer, Owned::ImageFrameBuffer);
    // Without its frame buffer or its encoded bytes the animation cannot go on. Clearing source
    // makes later calls return kImageFinished.
    if (!fb || !capiOwnsSysArray(copy.source)) {
        img->source = 0;
        return kImageFailed;
    }
    const FrameBuffer pixels = *fb;
    // Stays all zero when the image has no mask, which tells the sink that there is none yet.
    FrameBuffer maskRec{};
    if (const FrameBuffer* m = capiBody<FrameBuffer>(copy.maskFrameBuffer, Owned::ImageFrameBuffer))
        maskRec = *m;
    ScratchScope scratchOfTheCall;
    ImageStream stream;
    img_stream_init(&stream, copy.source, copy.start, copy.length);
    ImageSink sink;
    img_sink_init_rooted(&sink);
    // The sink is pointed at the existing pixels, so the frame is decoded over the previous one
    // and whatever it does not cover stays visible.
    sink.pixels = pixels.pixels;
    sink.bytesPerLine = pixels.bytesPerLine;
    sink.width = pixels.width;
    sink.height = pixels.height;
    sink.mask = maskRec.pixels;
    sink.maskBytesPerLine = maskRec.bytesPerLine;
    sink.loopCount = copy.loopCount;
    sink.delay = copy.delay;
    sink.moreFrames = copy.moreFrames;
    const int result = img_decode_next(&stream, &sink, copy.offset);
    uint32_t newMask = 0;
    // Compares references to tell a mask made during this call from the one the image already had;
    // only a new one needs adopting and a record.
    if (sink.mask && sink.mask != maskRec.pixels) {
        // A later frame brought the first transparent pixels.
        adoptPixels(sink.mask);
        newMask = newFrameBufferRecord(Owned::ImageFrameBuffer, pixels.width, pixels.height,
                                       sink.maskBytesPerLine, 1, sink.mask);
    }
    img = imageRecord(image); // allocations may have moved it
    if (!img) return kImageFailed;
    if (newMask) img->maskFrameBuffer = newMask;
    img->delay = sink.delay;
    img->moreFrames = sink.moreFrames;
    img->offset = stream.tell();
    // Both an error and the end of the last pass stop the animation for good. The pixels decoded
    // so far remain and can still be drawn.
    if (result < 0 || result == kImageFinished) {
        // The animation is over: the kept array goes now, not with the program.
        uint32_t source = img->source;
        // Cleared before the release, so the record does not name an array that is gone.
        img->source = 0;
        img->moreFrames = 0;
        releaseSource(source);
    }
    return result;
}

MCRef MC_grpEncodeImage(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t* length) {
    // Set first, so that each failure return below leaves a length of 0.
    if (length) *length = 0;
    Target t;
    if (!resolveTarget(fb, t)) return 0;
    // Only what lies inside the frame buffer is encoded.
    if (!clip_rect(boundsOf(t), x, y, w, h) || w <= 0 || h <= 0) return 0;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 takes 15 bytes, padded to 16.
    // With 2 rows and the 54 header bytes the file is 86 bytes.
    const int64_t rowBytes = (3 * int64_t(w) + 3) & ~int64_t(3);
    const int64_t fileBytes = 54 + rowBytes * h;
    // The second test covers the scratch array, which takes 4 bytes a pixel and can therefore
    // exceed the limit when the file, at about 3 bytes a pixel, does not.
    if (fileBytes > INT32_MAX || int64_t(w) * h * 4 > INT32_MAX) return 0;
    MCRef out = rvk_allocSysBytes(uint32_t(fileBytes), capiCurrentProgram());
    if (!out) return 0;
    ScratchScope scratch;
    auto* words = scratch.alloc_array<uint32_t>(size_t(w) * size_t(h));
    // Allocations move bodies: the target and the output are resolved after them.
    if (!words || !resolveTarget(fb, t)) {
        // The output array was already taken, so it is given back when the scratch memory or the
        // second lookup fails.
        rvk_releaseSysObject(out);
        return 0;
    }
    img_bmp_write(reinterpret_cast<const uint8_t*>(t.pixels), t.bytesPerLine, x, y, w, h, words,
                  arrayElements<uint8_t>(out), int32_t(fileBytes), int32_t(rowBytes));
    if (length) *length = int32_t(fileBytes);
    return out;
}
