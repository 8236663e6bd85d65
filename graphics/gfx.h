// The raster engine: frame buffers of 16-bit RGB565 pixels, the graphics context, the dirty
// rectangle of the screen, and every drawing primitive (points, lines, rectangles, copies,
// arcs, ellipses, polygons and text).
//
// Primitives take the target as a pixel address and bytes per line, add the context origin to
// their destination coordinates, clip against the context clip when clipping is on, write
// through the context's pixel operation when one is installed and union what they touched into
// the dirty rectangle when the target is the screen. They do not check the frame buffer's own
// bounds: callers narrow the clip to the frame buffer first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/display_source.h"
#include "graphics/framebuffer_store.h"

// Rectangles have exclusive right and bottom edges.
struct Rect {
    int32_t x0, y0, x1, y1;
};

struct Point {
    int32_t x, y;
};

// A drawing target (20 bytes; Clets and images refer to it by its arena reference).
struct FrameBuffer {
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
    int32_t bitsPerPixel;
    uint32_t pixels; // arena reference of the pixel array (kScreenPixelsRef for the LCD)
};
static_assert(sizeof(FrameBuffer) == 20);

// Pixel operation codes, kept in the context's pixelOp word.
enum PixelOpCode : int32_t {
    kPixOpNone = 0,
    kPixOpAnd = 1,
    kPixOpOr = 2,
    kPixOpXor = 3,
    kPixOpBlend = 10,
    kPixOpDotted = 11,
};

// Sixteen words, owned by the caller (a Clet allocates its own). It never holds a host pointer:
// the pixel operation is kept as its code and the dotted stroke's counter is always this
// context's own strokeCounter.
struct GraphicsContext {
    int32_t flags;                          // bit 0: clipping on
    int32_t clipX0, clipY0, clipX1, clipY1; // absolute, x1 and y1 exclusive
    int32_t foreground;
    int32_t background;
    int32_t transparent; // -1: none
    int32_t blendLevel;  // 0..254, 255 = off
    int32_t originX, originY;
    int32_t pixelOp;    // PixelOpCode
    int32_t pixelOpArg; // the blend level for kPixOpBlend
    int32_t strokeCounter;
    int32_t font;
    int32_t strokeStyle; // 1 dotted
};
static_assert(sizeof(GraphicsContext) == 64);

inline constexpr int32_t kGfxClipOn = 1;

// Context items of gfx_set_context / gfx_get_context.
enum GfxItem : int32_t {
    kGfxItemClip = 0,
    kGfxItemForeground = 1,
    kGfxItemBackground = 2,
    kGfxItemTransparent = 3,
    kGfxItemBlendLevel = 4,
    kGfxItemFont = 7,
    kGfxItemStrokeStyle = 8,
    kGfxItemXorMode = 9,
    kGfxItemOrigin = 10,
};

// Channel masks of the screen format, derived from the LCD description.
struct ChannelMasks {
    uint32_t red, green, blue;
    int32_t redShift, greenShift, blueShift;
    int32_t redBits, greenBits, blueBits;
    int32_t redMax, greenMax, blueMax;
    uint32_t half; // each channel without its lowest bit
    uint32_t low;  // the lowest bit of each channel
};

// --- start-up, frame buffers and the dirty rectangle --------------------------------------

void gfx_init();
void gfx_init_screen_frame_buffer();
void gfx_init_channel_masks();
const ChannelMasks& gfx_channel_masks();
// The description of the current display (display 1).
const GfxDisplay& gfx_current_display();
// The screen frame buffer record and its arena reference (what MC_grpGetScreenFrameBuffer gives).
FrameBuffer* gfx_screen_frame_buffer();
uint32_t gfx_screen_frame_buffer_handle();
// The screen pixel address stored by gfx_init: drawing there marks the dirty rectangle.
uint16_t* gfx_screen_pixels();

// Resolves a frame buffer handle, and a frame buffer's pixel array, to host addresses.
FrameBuffer* gfx_frame_buffer(uint32_t handle);
uint16_t* gfx_frame_buffer_pixels(const FrameBuffer* fb);

int32_t rect_intersect(const Rect* a, const Rect* b, Rect* out);
Rect* gfx_get_dirty_rect();
void gfx_reset_dirty_rect();
// The display flush's full-screen request: gfx_init sets it, and the first flush that sends
// something takes it and sends the whole screen.
void requestFullScreenFlush();
bool takeFullScreenFlush();
void gfx_mark_dirty(const void* pixels, int32_t x, int32_t y, int32_t w, int32_t h);
int32_t dirty_union(int32_t x, int32_t y, int32_t w, int32_t h, const Rect* rect, Rect* out);

// --- the graphics context ----------------------------------------------------------------

void gfx_init_context(GraphicsContext* ctx);
// `value` is an int32 for most items, a Rect* for item 0 and a Point* for item 10.
void gfx_set_context(GraphicsContext* ctx, int32_t item, intptr_t value);
// Writes the item through `out` (a Rect* for item 0, a Point* for item 10, else an int32_t*).
void gfx_get_context(const GraphicsContext* ctx, int32_t item, void* out);

// --- clipping ------------------------------------------------------------------------------

int32_t clip_point(const Rect& clip, int32_t x, int32_t y);
int32_t clip_span(const Rect& clip, int32_t& x, int32_t y, int32_t& w);
int32_t clip_line(const Rect& clip, int32_t& xa, int32_t& ya, int32_t& xb, int32_t& yb);
int32_t clip_rect(const Rect& clip, int32_t& x, int32_t& y, int32_t& w, int32_t& h);
int32_t clip_rect_src(const Rect& clip, int32_t& x, int32_t& y, int32_t& w, int32_t& h, int32_t& sx,
                      int32_t& sy);
int32_t clip_rect_src_mask(const Rect& clip, int32_t& x, int32_t& y, int32_t& w, int32_t& h,
                           int32_t& sx, int32_t& sy, int32_t& mx, int32_t& my);
inline Rect gfx_context_clip(const GraphicsContext& ctx) {
    return {ctx.clipX0, ctx.clipY0, ctx.clipX1, ctx.clipY1};
}

// --- primitives ----------------------------------------------------------------------------

void gfx_put_pixel(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, GraphicsContext* ctx);
void gfx_draw_line(uint16_t* pixels, int32_t bpl, int32_t xa, int32_t ya, int32_t xb, int32_t yb,
                   GraphicsContext* ctx);
void gfx_draw_vline(uint16_t* pixels, int32_t bpl, int32_t x, int32_t ya, int32_t yb,
                    GraphicsContext* ctx);
void gfx_draw_hline(uint16_t* pixels, int32_t bpl, int32_t xa, int32_t y, int32_t xb,
                    GraphicsContext* ctx);
// No origin, no dirty marking (the arc code has done both).
void gfx_draw_span(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w,
                   GraphicsContext* ctx);
void gfx_draw_rect(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   GraphicsContext* ctx);
void gfx_fill_rect(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   GraphicsContext* ctx);
// Moves the block at absolute sx, sy to x, y (origin added) inside one buffer; no pixel op.
void gfx_copy_area(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   int32_t sx, int32_t sy, GraphicsContext* ctx);
void gfx_copy_rect(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                   const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy,
                   GraphicsContext* ctx);
void gfx_copy_rect_masked(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                          const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy,
                          const uint8_t* mask, int32_t maskBpl, int32_t mx, int32_t my,
                          GraphicsContext* ctx);
// Source pixels equal to the context's transparent pixel are skipped (background -1) or
// replaced by the background.
void gfx_copy_rect_keyed(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                         const uint16_t* src, int32_t srcBpl, int32_t sx, int32_t sy,
                         GraphicsContext* ctx);
void gfx_draw_bitmap(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                     const uint8_t* bits, int32_t bitsBpl, int32_t bx, int32_t by,
                     GraphicsContext* ctx);
// 0xRRGGBB words, rows `stride` bytes apart (rounded down to a multiple of 4).
void gfx_draw_rgb_pixels(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                         const uint32_t* rgb, int32_t stride, GraphicsContext* ctx);

// Read-back: no clip, no origin; the caller bounds the area.
int32_t gfx_get_pixel_raw(const uint16_t* pixels, int32_t bpl, int32_t x, int32_t y);
void gfx_read_rgb_pixels(const uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w,
                         int32_t h, uint32_t* out, int32_t outStride);

// --- arcs, ellipses and polygons (angles in degrees, counter-clockwise from 3 o'clock) -----

void gfx_draw_arc(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                  int32_t start, int32_t extent, GraphicsContext* ctx);
void gfx_fill_arc(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                  int32_t start, int32_t extent, GraphicsContext* ctx);
void gfx_draw_polygon(uint16_t* pixels, int32_t bpl, int32_t n, const Point* points,
                      GraphicsContext* ctx);
// rule 0 even-odd, otherwise non-zero winding. Returns 0 when the edge table cannot be had.
int32_t gfx_fill_polygon(uint16_t* pixels, int32_t bpl, int32_t n, const Point* points,
                         int32_t rule, GraphicsContext* ctx);
void poly_bounds(const Point* points, int32_t n, int32_t* xmin, int32_t* ymin, int32_t* xmax,
                 int32_t* ymax);
// One arc pixel at absolute x, y: clipped, dotted-aware, no dirty marking.
void arc_put_pixel(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, GraphicsContext* ctx);

// --- text (KS C 5601 bytes or UCS-2; y is the baseline) ----------------------------------

int32_t gfx_string_width(int32_t font, const uint8_t* bytes, int32_t length);
int32_t gfx_unicode_string_width(int32_t font, const uint16_t* chars, int32_t count);
void gfx_draw_string(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, const uint8_t* bytes,
                     int32_t length, GraphicsContext* ctx);
void gfx_draw_unicode_string(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y,
                             const uint16_t* chars, int32_t count, GraphicsContext* ctx);
