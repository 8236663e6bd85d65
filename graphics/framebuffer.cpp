/*
 * Holds the state the drawing code shares: the display and font sources, the screen's frame buffer
 * record and pixels, the channel masks, the dirty rectangle and the full-screen flush request.
 * Setting a display source only stores it; gfx_init then copies the displays, fetches the pixels,
 * fills the screen record and derives the masks, so the source has to be set first. Frame buffer
 * handles are resolved here, with the screen told apart from arena memory by reserved references.
 * The rest sets up, changes and reads graphics contexts, whose default font comes from the font
 * source.
 */
#include <algorithm>
#include <bit>

#include "graphics/font_source.h"
#include "graphics/gfx.h"

namespace gfxdetail {
ArenaResolver arenaResolver = nullptr;
}

void gfxSetArenaResolver(ArenaResolver resolver) {
    gfxdetail::arenaResolver = resolver;
}

namespace {

GfxDisplaySource displaySource;
GfxFontSource fontSource;
// Display 1 is at index 0 and display 2 at index 1.
GfxDisplay displays[2];
const GfxDisplay* currentDisplay = &displays[0];
uint16_t* screenPixels = nullptr;
FrameBuffer screenRecord;
uint32_t screenHandle = 0;
ChannelMasks masks;
Rect dirty = {0, 0, 0, 0};
bool fullScreenFlush = false;

// For the mask 0xF800 the shift is 11, bits 5 and max 31. An empty mask gives zeros, where
// countr_zero alone would give a shift of 32.
void deriveChannel(uint32_t mask, int32_t& shift, int32_t& bits, int32_t& max) {
    shift = mask ? std::countr_zero(mask) : 0;
    bits = std::popcount(mask);
    max = bits ? int32_t((1u << bits) - 1) : 0;
}

// mask & (0 - mask) isolates the lowest set bit; clearing it turns 0xF800 into 0xF000. A pixel
// masked this way can be shifted right by one without a bit falling into the next channel.
uint32_t halfOf(uint32_t mask) {
    return mask & ~(mask & (0u - mask));
}
uint32_t lowOf(uint32_t mask) {
    return mask & (0u - mask);
}

// One empty direction is enough here, unlike in dirty_union.
bool rectEmpty(const Rect& r) {
    return r.x0 >= r.x1 || r.y0 >= r.y1;
}

} // namespace

void gfx_init_channel_masks() {
    masks.red = uint32_t(currentDisplay->redMask);
    masks.green = uint32_t(currentDisplay->greenMask);
    masks.blue = uint32_t(currentDisplay->blueMask);
    deriveChannel(masks.red, masks.redShift, masks.redBits, masks.redMax);
    deriveChannel(masks.green, masks.greenShift, masks.greenBits, masks.greenMax);
    deriveChannel(masks.blue, masks.blueShift, masks.blueBits, masks.blueMax);
    // For RGB565 half is 0xF7DE and low is 0x0821, the lowest bit of each channel.
    masks.half = halfOf(masks.red) | halfOf(masks.green) | halfOf(masks.blue);
    masks.low = lowOf(masks.red) | lowOf(masks.green) | lowOf(masks.blue);
}

const ChannelMasks& gfx_channel_masks() {
    return masks;
}
const GfxDisplay& gfx_current_display() {
    return *currentDisplay;
}

void gfxSetDisplaySource(const GfxDisplaySource& source) {
    displaySource = source;
}

void gfxDescribeDisplay(int32_t display, GfxDisplay* out) {
    // Without a source *out stays as the caller left it.
    if (displaySource.describe) displaySource.describe(display, out);
}

void gfxSetFontSource(const GfxFontSource& source) {
    fontSource = source;
}

int32_t gfxFontGet(int32_t face, int32_t style, int32_t size) {
    return fontSource.getFont ? fontSource.getFont(face, style, size) : 0;
}

int32_t gfxFontAscent(int32_t font) {
    return fontSource.ascent ? fontSource.ascent(font) : 0;
}

void gfxGlyphInfo(int32_t font, uint16_t code, GfxGlyphInfo* info) {
    if (fontSource.glyphInfo)
        fontSource.glyphInfo(font, code, info);
    else
        *info = GfxGlyphInfo{};
}

const uint16_t* gfxGlyph(int32_t font, uint16_t code, int32_t colour, int32_t key,
                         int32_t* bytesPerRow) {
    if (fontSource.glyph) return fontSource.glyph(font, code, colour, key, bytesPerRow);
    if (bytesPerRow) *bytesPerRow = 0;
    return nullptr;
}

void gfx_init() {
    // Cleared first, because a display that does not exist leaves its entry unwritten.
    displays[0] = GfxDisplay{};
    displays[1] = GfxDisplay{};
    gfxDescribeDisplay(1, &displays[0]);
    gfxDescribeDisplay(2, &displays[1]);
    currentDisplay = &displays[0];
    // The pointer is fetched only here, so a source set later takes effect with the next gfx_init.
    screenPixels = displaySource.pixels ? displaySource.pixels() : nullptr;
    screenRecord.width = currentDisplay->width;
    screenRecord.height = currentDisplay->height;
    screenRecord.bytesPerLine = currentDisplay->bytesPerLine;
    screenRecord.bitsPerPixel = currentDisplay->bitsPerPixel;
    // A reserved reference instead of an arena handle; gfx_frame_buffer_pixels answers it with
    // screenPixels.
    screenRecord.pixels = kScreenPixelsRef;
    // Reads the masks of currentDisplay, so it has to follow the description of the displays.
    gfx_init_channel_masks();
    dirty = {0, 0, 0, 0};
    requestFullScreenFlush();
}

// Until this call the screen's handle reads as 0.
void gfx_init_screen_frame_buffer() {
    screenHandle = kScreenFrameBufferRef;
}

FrameBuffer* gfx_screen_frame_buffer() {
    return &screenRecord;
}
uint32_t gfx_screen_frame_buffer_handle() {
    return screenHandle;
}
uint16_t* gfx_screen_pixels() {
    return screenPixels;
}

FrameBuffer* gfx_frame_buffer(uint32_t handle) {
    // The screen's record lives in this file, so its reference must be caught before the arena
    // lookup.
    if (handle == kScreenFrameBufferRef) return &screenRecord;
    return reinterpret_cast<FrameBuffer*>(gfxArenaData(handle));
}

uint16_t* gfx_frame_buffer_pixels(const FrameBuffer* fb) {
    if (!fb) return nullptr;
    if (fb->pixels == kScreenPixelsRef) return screenPixels;
    return reinterpret_cast<uint16_t*>(gfxArenaData(fb->pixels));
}

// A null rectangle sets no limit, so the other one is copied, even if empty. Two rectangles that
// do not meet return 0 and leave *out alone. {0, 0, 10, 10} and {5, 5, 20, 20} give {5, 5, 10,
// 10}.
int32_t rect_intersect(const Rect* a, const Rect* b, Rect* out) {
    if (!a && !b) return 0;
    if (!a || !b) {
        const Rect* r = a ? a : b;
        *out = *r;
        return rectEmpty(*r) ? 0 : 1;
    }
    if (rectEmpty(*a) || rectEmpty(*b)) return 0;
    Rect r = {std::max(a->x0, b->x0), std::max(a->y0, b->y0), std::min(a->x1, b->x1),
              std::min(a->y1, b->y1)};
    if (rectEmpty(r)) return 0;
    *out = r;
    return 1;
}

Rect* gfx_get_dirty_rect() {
    return &dirty;
}
void gfx_reset_dirty_rect() {
    dirty = {0, 0, 0, 0};
}

void requestFullScreenFlush() {
    fullScreenFlush = true;
}

bool takeFullScreenFlush() {
    // Reading clears the request, so each one is reported once.
    const bool pending = fullScreenFlush;
    fullScreenFlush = false;
    return pending;
}

// Returns 1 when merged and 0 when the new rectangle replaces the old. The result is the bounding
// box, gaps included: {0, 0, 10, 10} with x 20, y 5, w 4, h 4 becomes {0, 0, 24, 10}. out may be
// the same object as rect, since the values are worked out before the assignment.
int32_t dirty_union(int32_t x, int32_t y, int32_t w, int32_t h, const Rect* rect, Rect* out) {
    Rect fresh = {x, y, int32_t(int64_t(x) + w), int32_t(int64_t(y) + h)};
    // Only a rectangle empty in both directions is empty here: a line of zero width still
    // counts and is extended, not replaced.
    if (rect && !(rect->x0 >= rect->x1 && rect->y0 >= rect->y1)) {
        *out = {std::min(rect->x0, fresh.x0), std::min(rect->y0, fresh.y0),
                std::max(rect->x1, fresh.x1), std::max(rect->y1, fresh.y1)};
        return 1;
    }
    *out = fresh;
    return 0;
}

void gfx_mark_dirty(const void* pixels, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Only drawing into the screen's own pixels counts. The null test matters when there is no
    // source, as both pointers would then be null and equal.
    if (pixels && pixels == screenPixels) dirty_union(x, y, w, h, &dirty, &dirty);
}

void gfx_init_context(GraphicsContext* ctx) {
    // No flags means the clip is off, so the zero rectangle below is not in force.
    ctx->flags = 0;
    ctx->clipX0 = ctx->clipY0 = ctx->clipX1 = ctx->clipY1 = 0;
    ctx->originX = ctx->originY = 0;
    ctx->foreground = gfxPackRgb565(0, 0, 0);
    ctx->background = gfxPackRgb565(255, 255, 255);
    ctx->transparent = -1;
    ctx->blendLevel = 255;
    ctx->pixelOp = kPixOpNone;
    ctx->pixelOpArg = 0;
    ctx->font = gfxFontGet(0, 0, 0);
}

void gfx_set_context(GraphicsContext* ctx, int32_t item, intptr_t value) {
    switch (item) {
    case kGfxItemClip:
        if (const Rect* r = reinterpret_cast<const Rect*>(value)) {
            ctx->flags |= kGfxClipOn;
            // The clip is stored with the origin of this moment added: origin 10 and x0 5 give 15.
            // A later change of origin does not move it.
            ctx->clipX0 = int32_t(int64_t(r->x0) + ctx->originX);
            ctx->clipY0 = int32_t(int64_t(r->y0) + ctx->originY);
            ctx->clipX1 = int32_t(int64_t(r->x1) + ctx->originX);
            ctx->clipY1 = int32_t(int64_t(r->y1) + ctx->originY);
        } else {
            ctx->flags &= ~kGfxClipOn;
        }
        break;
    case kGfxItemForeground: ctx->foreground = int32_t(value); break;
    case kGfxItemBackground: ctx->background = int32_t(value); break;
    case kGfxItemTransparent: ctx->transparent = int32_t(value); break;
    case kGfxItemBlendLevel: {
        int32_t level = int32_t(value);
        // Levels outside 0 to 254 become 255, which turns blending off.
        if (level < 0 || level > 254) level = 255;
        ctx->blendLevel = level;
        if (level == 255) {
            ctx->pixelOp = kPixOpNone;
            ctx->pixelOpArg = 0;
        } else {
            // Blending, the dotted stroke and xor share the one pixelOp, so the item set last
            // decides.
            ctx->pixelOp = kPixOpBlend;
            ctx->pixelOpArg = level;
        }
        break;
    }
    case kGfxItemFont: ctx->font = int32_t(value); break;
    case kGfxItemStrokeStyle:
        ctx->strokeStyle = int32_t(value);
        if (ctx->strokeStyle == 1) {
            // The argument is implied: the dotted op always counts in this context.
            ctx->pixelOp = kPixOpDotted;
            ctx->pixelOpArg = 0;
            ctx->strokeCounter = 0;
        } else {
            ctx->pixelOp = kPixOpNone;
            ctx->pixelOpArg = 0;
        }
        break;
    case kGfxItemXorMode: ctx->pixelOp = value ? kPixOpXor : kPixOpNone; break;
    case kGfxItemOrigin:
        if (const Point* p = reinterpret_cast<const Point*>(value)) {
            ctx->originX = p->x;
            ctx->originY = p->y;
        } else {
            // A null pointer puts the origin back to 0, 0.
            ctx->originX = ctx->originY = 0;
        }
        break;
    default: break;
    }
}

void gfx_get_context(const GraphicsContext* ctx, int32_t item, void* out) {
    if (!out) return;
    int32_t* word = static_cast<int32_t*>(out);
    switch (item) {
    case kGfxItemClip:
        // With the clip off nothing is written to *out. Otherwise the present origin is taken off
        // again, so a clip stored as 15 reads as 5 under origin 10.
        if (ctx->flags & kGfxClipOn) {
            Rect* r = static_cast<Rect*>(out);
            *r = {int32_t(int64_t(ctx->clipX0) - ctx->originX),
                  int32_t(int64_t(ctx->clipY0) - ctx->originY),
                  int32_t(int64_t(ctx->clipX1) - ctx->originX),
                  int32_t(int64_t(ctx->clipY1) - ctx->originY)};
        }
        break;
    case kGfxItemForeground: *word = ctx->foreground; break;
    case kGfxItemBackground: *word = ctx->background; break;
    case kGfxItemTransparent: *word = ctx->transparent; break;
    case kGfxItemBlendLevel: *word = ctx->blendLevel; break;
    case kGfxItemFont: *word = ctx->font; break;
    case kGfxItemStrokeStyle: *word = ctx->strokeStyle; break;
    case kGfxItemXorMode: *word = ctx->pixelOp != kPixOpNone ? 1 : 0; break;
    case kGfxItemOrigin: *static_cast<Point*>(out) = {ctx->originX, ctx->originY}; break;
    default: break;
    }
}
