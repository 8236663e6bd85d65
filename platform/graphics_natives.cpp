// Natives of org.kwis.msp.lcdui.Graphics: each reads the Graphics object's fields, picks the
// target pixels (the Image's, or the screen's), prepares the one shared GraphicsContext and
// calls the graphics engine.
//
// The reading natives (getPixel, getPixels, getRGBPixels, encodeImage) ignore the clip but
// read only what lies inside the target, and every size and offset from Java is checked in
// 64 bits, so no product or sum can wrap past a check.
#include <algorithm>
#include <cstring>

#include "graphics/bmp.h"
#include "graphics/gfx.h"
#include "handset/services/lcd.h"
#include "platform/lcdui_natives.h"

using namespace lcdui;

namespace {

// Carries Java's drawing calls to the gfx engine. A drawing native moves its coordinates by the
// translation with tx and ty, gets target and clip from drawable, lets prepare load ctx and then
// calls the engine; the natives that read pixel blocks cut them with insideTarget instead. Because
// ctx outlives each call, a native must run prepare before it draws, and endOutline after an
// outline. Pixel and array addresses are good only until the next allocation, so natives that
// allocate look them up again afterwards.
GraphicsContext ctx;
// Set by the first prepare. From then on only single items of ctx change, so what a call does not
// set keeps its last value.
bool ctxReady = false;

// Borrowed, not owned: pixels may point into a Java object and goes stale when a collection moves
// it.
struct Target {
    uint16_t* pixels;
    // Bytes, not pixels, from one row to the next: with bpl 480, pixel (3, 2) lies 2 * 480 + 3 * 2
    // = 966 bytes from the start.
    int32_t bpl;
    int32_t width;
    int32_t height;
};

// The pixels a Graphics draws into. Bodies move at collections: call again after allocating.
bool targetOf(Ref g, Target* t) {
    if (Ref img = refField(g, kGraphicsImage)) {
        ImagePixels p;
        if (!imagePixels(img, &p)) return false;
        *t = Target{p.pixels, p.bpl, p.width, p.height};
        return true;
    }
    const GfxDisplay& lcd = gfx_current_display();
    // When this is null, the buffer of MH_fbGetBuffer takes its place, with the same display
    // measures.
    uint16_t* screen = gfx_screen_pixels();
    *t = Target{screen ? screen : MH_fbGetBuffer(), lcd.bytesPerLine, lcd.width, lcd.height};
    // A display without pixels or without a size counts as no target; the drawing natives then
    // return without an exception.
    return t->pixels && t->width > 0 && t->height > 0;
}

// The Graphics clip, kept inside (0, 0)-(w, h) and the target; false when nothing is left.
bool clipOf(Ref g, const Target& t, Rect* clip) {
    // The clip is held as two corners, not as a corner and a size. A clip from -5 to 300 on a
    // Graphics 200 wide becomes 0 to 200, and a target 176 wide then cuts it to 0 to 176.
    Rect c{std::max(intField(g, kGraphicsClipX1), 0), std::max(intField(g, kGraphicsClipY1), 0),
           std::min(intField(g, kGraphicsClipX2), intField(g, kGraphicsWidth)),
           std::min(intField(g, kGraphicsClipY2), intField(g, kGraphicsHeight))};
    Rect bounds{0, 0, t.width, t.height};
    return rect_intersect(&c, &bounds, clip) != 0;
}

// Selects the optional steps of prepare. Fill takes none beyond the colour and also serves single
// pixels and copyArea0.
enum class Paint { Fill, Outline, Text, Picture };

// The shared context for one call: origin, clip, colour (not for pictures), no background and
// the font for text, then exclusive-or or the blend level, then the dotted stroke of outlines.
void prepare(Ref g, const Rect& clip, Paint paint, int32_t font = 0) {
    if (!ctxReady) {
        gfx_init_context(&ctx);
        ctxReady = true;
    }
    // The natives pass coordinates that already hold the translation, so the engine's own origin
    // stays 0; otherwise the shift would count twice.
    gfx_set_context(&ctx, kGfxItemOrigin, 0);
    // Passed by address: the Rect is a local of the calling native and lasts until its last engine
    // call.
    gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&clip));
    if (paint != Paint::Picture) {
        gfx_set_context(&ctx, kGfxItemForeground,
                        MH_fbRgbToPixel(uint32_t(intField(g, kGraphicsRgb))));
    }
    if (paint == Paint::Text) {
        gfx_set_context(&ctx, kGfxItemBackground, -1);
        gfx_set_context(&ctx, kGfxItemFont, font);
    }
    if (intField(g, kGraphicsMode)) {
        gfx_set_context(&ctx, kGfxItemXorMode, 1);
    } else {
        gfx_set_context(&ctx, kGfxItemBlendLevel, intField(g, kGraphicsAlpha));
    }
    if (paint == Paint::Outline && intField(g, kGraphicsStyle)) {
        gfx_set_context(&ctx, kGfxItemStrokeStyle, 1);
    }
}

// Has to follow every prepare made with Paint::Outline. The stroke style stays in ctx and prepare
// only turns it on, so without this later shapes would be dotted as well.
void endOutline(Ref g) {
    if (intField(g, kGraphicsStyle)) gfx_set_context(&ctx, kGfxItemStrokeStyle, 0);
}

// Target and clip of a drawing call; false when nothing can be drawn.
bool drawable(Ref g, Target* t, Rect* clip) {
    // The order matters: clipOf cuts against the size that targetOf has just filled in.
    return targetOf(g, t) && clipOf(g, *t, clip);
}

// Coordinates wrap like the engine's: a wrapped shape lies far outside every clip.
inline int32_t plus(int32_t a, int32_t b) {
    // Added as unsigned, because signed overflow is undefined in C++: 2147483647 plus 1 gives
    // -2147483648 here.
    return int32_t(uint32_t(a) + uint32_t(b));
}
// Without negating b, which has no positive for Integer.MIN_VALUE.
inline int32_t minus(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) - uint32_t(b));
}
// Applied once to each position from Java and not to widths or heights; a second call would shift
// the shape twice.
inline int32_t tx(Ref g, int32_t x) {
    return plus(x, intField(g, kGraphicsTransX));
}
inline int32_t ty(Ref g, int32_t y) {
    return plus(y, intField(g, kGraphicsTransY));
}

// ---- text

// Moves (x, y) from the anchor point to the top left of the text; false for an anchor that
// is not allowed (VCENTER, two horizontal positions, two vertical ones, unknown bits).
bool anchorText(int32_t anchor, int32_t width, int32_t height, int32_t ascent, int32_t* x,
                int32_t* y) {
    // No anchor bits at all mean that (x, y) is already the top left.
    if (anchor == 0) return true;
    // The cast refuses negative anchors together with those from 256 up. 0x82 refuses bits 2 and
    // 128, so the masks 0x0D and 0x70 below cover every bit that is left.
    if (uint32_t(anchor) >= 256 || (anchor & 0x82)) return false;
    // Two horizontal bits at once, such as 1 | 8 = 9, match no case and are refused.
    switch (anchor & 0x0D) {
    case 0:
    case 4: break;
    // Rounds down: a text 15 wide moves 7 to the left.
    case 1: *x = minus(*x, width >> 1); break;
    case 8: *x = minus(*x, width); break;
    default: return false;
    }
    switch (anchor & 0x70) {
    case 0:
    case 16: break;
    case 32: *y = minus(*y, height); break;
    // Puts the top one ascent above the anchor point: y = 100 with ascent 12 gives 88, and
    // drawText then hands 88 + 12 + 1 = 101 to the engine.
    case 64: *y = minus(*y, ascent); break;
    default: return false;
    }
    return true;
}

// Draws count characters with their anchor; the caller has made the range checks.
void drawText(Ref g, const uint16_t* chars, int32_t count, int32_t x, int32_t y, int32_t anchor) {
    // Returns before the anchor is looked at, so an illegal anchor throws nothing when there are
    // no characters.
    if (count <= 0) return;
    // chars may point into a Java object's body, so nothing that can cause a collection may come
    // between here and the draw call.
    const int32_t font = fontOf(refField(g, kGraphicsFont));
    const int32_t ascent = MH_fntGetFontAscent(font), height = MH_fntGetFontHeight(font);
    const int32_t width = gfx_unicode_string_width(font, chars, count);
    x = tx(g, x);
    y = ty(g, y);
    // Checked before the target, so an illegal anchor throws even when the clip is empty.
    if (!anchorText(anchor, width, height, ascent, &x, &y)) {
        throwPreallocated(PRE_ILLEGAL_ARGUMENT);
        return;
    }
    Target t;
    Rect clip;
    if (!drawable(g, &t, &clip)) return;
    prepare(g, clip, Paint::Text, font);
    // The glyph tops lie one pixel below the anchor's top line.
    gfx_draw_unicode_string(t.pixels, t.bpl, x, plus(plus(y, ascent), 1), chars, count, &ctx);
}

// ---- pixel blocks

// Byte arrays of display pixels: rows of scan bytes from offset, each of n = row bytes of w.
bool byteBlockFits(int32_t w, int32_t h, uint32_t length, int32_t offset, int32_t scan,
                   int64_t* extent) {
    // The last row needs its n bytes, not a full scan: with n = 20, h = 3 and scan = 32 the extent
    // is 20 + 2 * 32 = 84, so from offset 16 the array must hold 100 bytes.
    const int64_t n = displayRowBytes(w);
    *extent = n + (int64_t(h) - 1) * scan;
    // scan >= n keeps the rows from overlapping. With h = 0 the extent is n - scan, so only scan =
    // n passes; the callers take the extent of 0 as nothing to do.
    return scan >= n && offset >= 0 && *extent >= 0 && offset + *extent <= length;
}

// Int arrays of 0xRRGGBB: rows of scan / 4 words from element offset, each w words. A
// negative scan length walks rows upwards, so the first word of the last row is checked too.
bool wordBlockFits(int32_t w, int32_t h, uint32_t length, int32_t offset, int32_t scan,
                   int64_t* extent) {
    // scan counts bytes and the array counts words, a remainder being dropped: scan 48 gives 12
    // words, so w = 10 and h = 3 make an extent of 2 * 12 + 10 = 34.
    const int64_t words = scan / 4;
    *extent = (int64_t(h) - 1) * words + w;
    return offset >= 0 && *extent >= 0 && offset + *extent <= length &&
           offset + (int64_t(h) - 1) * words >= 0;
}

// The part of the w x h block at (x, y) that lies inside the target: (x0, y0) is where it
// starts in the target, (dx, dy) how far that is into the block.
struct Inside {
    int32_t x0, y0, w, h, dx, dy;
};
bool insideTarget(const Target& t, int32_t x, int32_t y, int32_t w, int32_t h, Inside* in) {
    // Worked in 64 bits because x + w may pass the int range. For x = -3, w = 10 and a target 176
    // wide, x0 is 0 and x1 is 7, which gives a width of 7 and dx = 3.
    const int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + w, t.width);
    const int64_t y1 = std::min<int64_t>(int64_t(y) + h, t.height);
    // Catches empty and negative sizes too: with w <= 0, x1 cannot exceed x, nor x exceed x0.
    if (x0 >= x1 || y0 >= y1) return false;
    *in = Inside{int32_t(x0),      int32_t(y0),     int32_t(x1 - x0),
                 int32_t(y1 - y0), int32_t(x0 - x), int32_t(y0 - y)};
    return true;
}

} // namespace

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_drawChar) {
    NativeArgs a(4, true);
    Ref g = a.self();
    // The char arrives in an int slot and is cut to its 16 bits; being a local, it cannot move
    // while it is drawn.
    const uint16_t ch = uint16_t(a.i(0));
    drawText(g, &ch, 1, a.i(1), a.i(2), a.i(3));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_drawChars) {
    NativeArgs a(6, true);
    Ref g = a.self(), data = a.ref(0);
    const int64_t offset = a.i(1), length = a.i(2);
    uint32_t n;
    const auto* chars = reinterpret_cast<const uint16_t*>(primitiveArray(data, kCharArray, &n));
    if (!data || !chars) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    // offset must name an element even for length 0: with n = 4, (3, 1) passes and (4, 0) throws,
    // and an empty array throws for every offset.
    if (offset < 0 || offset >= n || offset + length > n || length < 0) {
        throwPreallocated(PRE_ARRAY_INDEX);
        return;
    }
    drawText(g, chars + offset, int32_t(length), a.i(3), a.i(4), a.i(5));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_drawString) {
    NativeArgs a(4, true);
    Ref g = a.self(), s = a.ref(0);
    const uint16_t* chars;
    int32_t count;
    if (!s || !stringChars(s, &chars, &count)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    drawText(g, chars, count, a.i(1), a.i(2), a.i(3));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_drawSubstring) {
    NativeArgs a(6, true);
    Ref g = a.self(), s = a.ref(0);
    const int64_t offset = a.i(1), length = a.i(2);
    const uint16_t* chars;
    int32_t count;
    if (!s || !stringChars(s, &chars, &count)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    // The same bounds as in drawChars, against the string's count, but with the exception that
    // belongs to strings.
    if (offset < 0 || offset >= count || offset + length > count || length < 0) {
        throwNew("java/lang/StringIndexOutOfBoundsException");
        return;
    }
    drawText(g, chars + offset, int32_t(length), a.i(3), a.i(4), a.i(5));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_drawImage) {
    NativeArgs a(4, true);
    Ref g = a.self(), img = a.ref(0);
    int32_t x = a.i(1), y = a.i(2);
    const int32_t anchor = a.i(3);
    if (!objectHolds(img, kImageBytes)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    x = tx(g, x);
    y = ty(g, y);
    Target t;
    Rect clip;
    // Comes before the anchor check, the other way round than in drawText: with nothing to draw,
    // an illegal anchor goes unreported.
    if (!drawable(g, &t, &clip)) return;
    const int32_t w = intField(img, kImageWidth), h = intField(img, kImageHeight);
    if (anchor != 0) {
        // Images have their own anchor set: 2 centres vertically, which anchorText refuses, while
        // 64, the text's ascent position, is refused here. The masks 0x0D and 0x32 together cover
        // all six bits below 64.
        if (uint32_t(anchor) >= 64) {
            throwPreallocated(PRE_ILLEGAL_ARGUMENT);
            return;
        }
        switch (anchor & 0x0D) {
        case 0:
        case 4: break;
        case 1: x = minus(x, w >> 1); break;
        case 8: x = minus(x, w); break;
        default: throwPreallocated(PRE_ILLEGAL_ARGUMENT); return;
        }
        switch (anchor & 0x32) {
        case 0:
        case 16: break;
        case 2: y = minus(y, h / 2); break;
        case 32: y = minus(y, h); break;
        default: throwPreallocated(PRE_ILLEGAL_ARGUMENT); return;
        }
    }
    ImagePixels src;
    // The Image's width and height fields only place the picture and rule out an empty one; the
    // copy below uses the size in src.
    if (w <= 0 || h <= 0 || !imagePixels(img, &src)) return;
    prepare(g, clip, Paint::Picture);
    // Remembered before any block is taken, so the end of the native can tell whether there is
    // something to release.
    const uint32_t mark = scratchMark();
    if (src.pixels == t.pixels) {
        // Drawn into itself: the rows would overlap while they are copied.
        const size_t bytes = size_t(src.bpl) * size_t(src.height);
        void* copy = memCheckAlloc(uint32_t(bytes));
        // The allocation may have moved the bodies, so target and source are both looked up again
        // before a byte is copied. If any step fails, nothing is drawn.
        if (!copy || !targetOf(g, &t) || !imagePixels(img, &src)) {
            scratchRelease(mark);
            return;
        }
        std::memcpy(copy, src.pixels, bytes);
        // Only the pixels are read from the copy; the mask still comes from the Image, since
        // drawing does not write to it here.
        src.pixels = static_cast<uint16_t*>(copy);
    }
    if (src.mask) {
        gfx_copy_rect_masked(t.pixels, t.bpl, x, y, src.width, src.height, src.pixels, src.bpl, 0,
                             0, src.mask, src.maskBpl, 0, 0, &ctx);
    } else {
        gfx_copy_rect(t.pixels, t.bpl, x, y, src.width, src.height, src.pixels, src.bpl, 0, 0,
                      &ctx);
    }
    if (scratchMark() != mark) scratchRelease(mark);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_drawLine) {
    NativeArgs a(4, true);
    Ref g = a.self();
    const int32_t x1 = tx(g, a.i(0)), y1 = ty(g, a.i(1)), x2 = tx(g, a.i(2)), y2 = ty(g, a.i(3));
    Target t;
    Rect clip;
    if (!drawable(g, &t, &clip)) return;
    // A line of one point is a single pixel. It is painted as Fill, so the dotted stroke does not
    // apply and no endOutline is needed.
    if (x1 == x2 && y1 == y2) {
        prepare(g, clip, Paint::Fill);
        gfx_put_pixel(t.pixels, t.bpl, x1, y1, &ctx);
        return;
    }
    prepare(g, clip, Paint::Outline);
    if (y1 == y2) {
        gfx_draw_hline(t.pixels, t.bpl, x1, y1, x2, &ctx);
    } else if (x1 == x2) {
        gfx_draw_vline(t.pixels, t.bpl, x1, y1, y2, &ctx);
    } else {
        gfx_draw_line(t.pixels, t.bpl, x1, y1, x2, y2, &ctx);
    }
    endOutline(g);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_drawRoundRect) {
    NativeArgs a(6, true);
    Ref g = a.self();
    const int32_t x = tx(g, a.i(0)), y = ty(g, a.i(1)), w = a.i(2), h = a.i(3);
    const int32_t arcW = a.i(4), arcH = a.i(5);
    // Zero is allowed, unlike in fillRoundRect: the outline runs through x + w and y + h, so w = 0
    // still leaves a vertical line.
    if (w < 0 || h < 0) return;
    Target t;
    Rect clip;
    if (!drawable(g, &t, &clip)) return;
    prepare(g, clip, Paint::Outline);
    const int32_t right = plus(x, w), bottom = plus(y, h);
    if (arcW == 0 || arcH == 0) {
        gfx_draw_hline(t.pixels, t.bpl, x, y, right, &ctx);
        gfx_draw_hline(t.pixels, t.bpl, x, bottom, right, &ctx);
        gfx_draw_vline(t.pixels, t.bpl, x, y, bottom, &ctx);
        gfx_draw_vline(t.pixels, t.bpl, right, y, bottom, &ctx);
    } else {
        // Left and top of the boxes for the right and lower corners. Each corner is a quarter of
        // an arcW x arcH ellipse; angles start at the right and run counter-clockwise, so 90 to
        // 180 is the top left.
        const int32_t ax = minus(right, arcW), ay = minus(bottom, arcH);
        gfx_draw_arc(t.pixels, t.bpl, x, y, arcW, arcH, 90, 90, &ctx);
        gfx_draw_arc(t.pixels, t.bpl, ax, y, arcW, arcH, 0, 90, &ctx);
        gfx_draw_arc(t.pixels, t.bpl, x, ay, arcW, arcH, 180, 90, &ctx);
        gfx_draw_arc(t.pixels, t.bpl, ax, ay, arcW, arcH, 270, 90, &ctx);
        const int32_t ha = arcW / 2, hb = arcH / 2;
        if (int64_t(x) + w > int64_t(ha) + 1) {
            // The edge starts one pixel past the half arc and stops one before the other: x = 10,
            // w = 50 and arcW = 20 give right = 60, ha = 10 and a line from 21 to 49.
            const int32_t from = plus(plus(x, ha), 1), to = minus(minus(right, ha), 1);
            gfx_draw_hline(t.pixels, t.bpl, from, y, to, &ctx);
            gfx_draw_hline(t.pixels, t.bpl, from, bottom, to, &ctx);
        }
        if (int64_t(y) + h > int64_t(hb) + 1) {
            const int32_t from = plus(plus(y, hb), 1), to = minus(minus(bottom, hb), 1);
            gfx_draw_vline(t.pixels, t.bpl, x, from, to, &ctx);
            gfx_draw_vline(t.pixels, t.bpl, right, from, to, &ctx);
        }
    }
    endOutline(g);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_fillRoundRect) {
    NativeArgs a(6, true);
    Ref g = a.self();
    const int32_t x = tx(g, a.i(0)), y = ty(g, a.i(1)), w = a.i(2), h = a.i(3);
    const int32_t arcW = a.i(4), arcH = a.i(5);
    if (w <= 0 || h <= 0) return;
    Target t;
    Rect clip;
    if (!drawable(g, &t, &clip)) return;
    prepare(g, clip, Paint::Fill);
    if (arcW == 0 || arcH == 0) {
        gfx_fill_rect(t.pixels, t.bpl, x, y, w, h, &ctx);
        return;
    }
    const int32_t ax = minus(plus(x, w), arcW), ay = minus(plus(y, h), arcH);
    gfx_fill_arc(t.pixels, t.bpl, x, y, arcW, arcH, 90, 90, &ctx);
    gfx_fill_arc(t.pixels, t.bpl, ax, y, arcW, arcH, 0, 90, &ctx);
    gfx_fill_arc(t.pixels, t.bpl, x, ay, arcW, arcH, 180, 90, &ctx);
    gfx_fill_arc(t.pixels, t.bpl, ax, ay, arcW, arcH, 270, 90, &ctx);
    const int32_t ha = arcW / 2, hb = arcH / 2;
    // Between the corner arcs lie a middle block of full height and two side strips. For w = 50, h
    // = 30, arcW = 20 and arcH = 10 the block is 30 wide from x + 10, and the strips are 10 wide
    // and 20 high from y + 5. Here they touch without overlapping, which counts with exclusive-or
    // or blending, where painting a pixel twice changes it.
    if (arcW < w) gfx_fill_rect(t.pixels, t.bpl, plus(x, ha), y, minus(w, arcW), h, &ctx);
    if (arcH < h) {
        gfx_fill_rect(t.pixels, t.bpl, x, plus(y, hb), ha, minus(h, arcH), &ctx);
        gfx_fill_rect(t.pixels, t.bpl, minus(plus(x, w), ha), plus(y, hb), ha, minus(h, arcH),
                      &ctx);
    }
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_arc) {
    NativeArgs a(7, true);
    Ref g = a.self();
    const int32_t x = tx(g, a.i(0)), y = ty(g, a.i(1)), w = a.i(2), h = a.i(3);
    int64_t start = a.i(4), extent = a.i(5);
    const bool fill = a.i(6) != 0;
    // In 64 bits, so that an extent of Integer.MIN_VALUE turns positive.
    if (extent < 0) {
        extent = -extent;
        // Turns a clockwise arc into the same arc counter-clockwise from its other end: start 30
        // with extent -90 becomes extent 90 from -60, which the lines below bring to 300.
        start -= extent;
    }
    start %= 360;
    if (start < 0) start += 360;
    if (extent == 0) return;
    // Every extent from a full turn up draws the whole ellipse; the engine takes up to 720.
    const int32_t sweep = int32_t(std::min<int64_t>(extent, 720));
    Target t;
    Rect clip;
    if (!drawable(g, &t, &clip)) return;
    if (fill) {
        prepare(g, clip, Paint::Fill);
        gfx_fill_arc(t.pixels, t.bpl, x, y, w, h, int32_t(start), sweep, &ctx);
    } else {
        prepare(g, clip, Paint::Outline);
        gfx_draw_arc(t.pixels, t.bpl, x, y, w, h, int32_t(start), sweep, &ctx);
        endOutline(g);
    }
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_drawPolygon) {
    NativeArgs a(2, true);
    Ref g = a.self(), xs = a.ref(0), ys = a.ref(1);
    uint32_t nx, ny;
    if (!xs || !ys || !primitiveArray(xs, kIntArray, &nx) || !primitiveArray(ys, kIntArray, &ny)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    // Required because one count serves both arrays from here on.
    if (nx != ny) {
        throwPreallocated(PRE_ILLEGAL_ARGUMENT);
        return;
    }
    const uint64_t bytes = uint64_t(nx) * sizeof(Point);
    // The size is worked out in 64 bits and tested before the cast, which would otherwise cut it
    // and give a block too small for the points.
    if (nx == 0 || bytes > UINT32_MAX) return;
    const uint32_t mark = scratchMark();
    auto* points = static_cast<Point*>(memCheckCalloc(uint32_t(bytes)));
    if (!points) return;
    // The block may have cost a collection: the arrays are looked up only now.
    const int32_t* px = reinterpret_cast<const int32_t*>(primitiveArray(xs, kIntArray, &nx));
    const int32_t* py = reinterpret_cast<const int32_t*>(primitiveArray(ys, kIntArray, &ny));
    for (uint32_t i = 0; i < nx; i++) points[i] = Point{tx(g, px[i]), ty(g, py[i])};
    Target t;
    Rect clip;
    if (drawable(g, &t, &clip)) {
        prepare(g, clip, Paint::Outline);
        gfx_draw_polygon(t.pixels, t.bpl, int32_t(nx), points, &ctx);
        endOutline(g);
    }
    // Reached also when nothing was drawable, so the block of points does not outlive the call.
    scratchRelease(mark);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_setPixel) {
    NativeArgs a(2, true);
    Ref g = a.self();
    const int32_t x = tx(g, a.i(0)), y = ty(g, a.i(1));
    Target t;
    Rect clip;
    if (!drawable(g, &t, &clip)) return;
    prepare(g, clip, Paint::Fill);
    gfx_put_pixel(t.pixels, t.bpl, x, y, &ctx);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_getPixel) {
    NativeArgs a(2, true);
    Ref g = a.self();
    const int32_t x = tx(g, a.i(0)), y = ty(g, a.i(1));
    Target t;
    int32_t rgb = 0;
    // A point outside the target answers 0, the same value as black, and throws nothing.
    if (targetOf(g, &t) && x >= 0 && y >= 0 && x < t.width && y < t.height) {
        int32_t r, gr, b;
        MH_fbPixelToRgb(gfx_get_pixel_raw(t.pixels, t.bpl, x, y), &r, &gr, &b);
        // Packs the parts as 0xRRGGBB: 255, 128 and 0 give 0xFF8000.
        rgb = r << 16 | gr << 8 | b;
    }
    nativePush(uint32_t(rgb));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_copyArea0) {
    NativeArgs a(6, true);
    Ref g = a.self();
    int32_t dx = tx(g, a.i(0)), dy = ty(g, a.i(1));
    const int32_t sx = tx(g, a.i(2)), sy = ty(g, a.i(3)), w = a.i(4), h = a.i(5);
    Target t;
    Rect clip;
    Inside src;
    // The clip limits the destination only; the source is cut to the target by insideTarget, so
    // pixels outside the clip can still be copied from.
    if (!drawable(g, &t, &clip) || !insideTarget(t, sx, sy, w, h, &src)) return;
    // Only pixels of the target are moved; the destination follows the part of the source
    // that lies inside it.
    dx = plus(dx, src.dx);
    // A source that starts at y = -4 has src.dy = 4, so a destination of 20 becomes 24 and the
    // remaining rows land where they would have anyway.
    dy = plus(dy, src.dy);
    prepare(g, clip, Paint::Fill);
    gfx_copy_area(t.pixels, t.bpl, dx, dy, src.w, src.h, src.x0, src.y0, &ctx);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_getPixels) {
    NativeArgs a(7, true);
    Ref g = a.self(), data = a.ref(4);
    const int32_t x = tx(g, a.i(0)), y = ty(g, a.i(1)), w = a.i(2), h = a.i(3);
    const int32_t offset = a.i(5), scan = a.i(6);
    uint32_t length;
    uint8_t* bytes = primitiveArray(data, kByteArray, &length);
    int64_t extent;
    if (!data || !bytes) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    if (!byteBlockFits(w, h, length, offset, scan, &extent)) {
        throwPreallocated(PRE_ARRAY_INDEX);
        return;
    }
    Target t;
    Inside in;
    // Array bytes for pixels outside the target are left as they were, not cleared.
    if (extent == 0 || !targetOf(g, &t) || !insideTarget(t, x, y, w, h, &in)) return;
    for (int32_t j = 0; j < in.h; j++) {
        // With offset 8, scan 32, in.dy = 1 and in.dx = 3 the first row is written from byte 8 +
        // 32 + 6 = 46.
        uint8_t* out = bytes + offset + int64_t(in.dy + j) * scan + int64_t(in.dx) * 2;
        const uint16_t* row =
            reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(t.pixels) +
                                              int64_t(in.y0 + j) * t.bpl) +
            in.x0;
        // A byte copy, since offset or scan may be odd and out then is no valid address for 16-bit
        // stores.
        std::memcpy(out, row, size_t(in.w) * 2);
    }
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_setPixels) {
    NativeArgs a(7, true);
    Ref g = a.self(), data = a.ref(4);
    const int32_t x = tx(g, a.i(0)), y = ty(g, a.i(1)), w = a.i(2), h = a.i(3);
    const int32_t offset = a.i(5), scan = a.i(6);
    uint32_t length;
    int64_t extent;
    if (!data || !primitiveArray(data, kByteArray, &length)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    if (!byteBlockFits(w, h, length, offset, scan, &extent)) {
        throwPreallocated(PRE_ARRAY_INDEX);
        return;
    }
    // Ends empty blocks here, so the sizes below are worked out from positive numbers only.
    if (extent == 0 || w <= 0 || h <= 0) return;
    const uint32_t mark = scratchMark();
    int32_t srcBpl = scan;
    uint16_t* copy = nullptr;
    // Row j starts at offset + j * scan, which is even for every row only if both numbers are
    // even; the | finds an odd one in either.
    if ((offset | scan) & 1) {
        // Rows that start on odd bytes are copied to even ones for the engine's loops.
        srcBpl = int32_t(displayRowBytes(w));
        const uint64_t bytes = uint64_t(srcBpl) * uint64_t(h);
        copy =
            bytes <= UINT32_MAX ? static_cast<uint16_t*>(memCheckAlloc(uint32_t(bytes))) : nullptr;
        if (!copy) return;
    }
    Target t;
    Rect clip;
    // Looked up only after the possible allocation, because a collection there may have moved the
    // array.
    const uint8_t* src = primitiveArray(data, kByteArray, &length) + offset;
    if (copy) {
        for (int32_t j = 0; j < h; j++)
            std::memcpy(reinterpret_cast<uint8_t*>(copy) + int64_t(j) * srcBpl,
                        src + int64_t(j) * scan, size_t(srcBpl));
        src = reinterpret_cast<const uint8_t*>(copy);
    }
    if (drawable(g, &t, &clip)) {
        prepare(g, clip, Paint::Picture);
        gfx_copy_rect(t.pixels, t.bpl, x, y, w, h, reinterpret_cast<const uint16_t*>(src), srcBpl,
                      0, 0, &ctx);
    }
    if (copy) scratchRelease(mark);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_getRGBPixels) {
    NativeArgs a(7, true);
    Ref g = a.self(), data = a.ref(4);
    const int32_t x = tx(g, a.i(0)), y = ty(g, a.i(1)), w = a.i(2), h = a.i(3);
    const int32_t offset = a.i(5), scan = a.i(6);
    uint32_t length;
    auto* words = reinterpret_cast<uint32_t*>(primitiveArray(data, kIntArray, &length));
    int64_t extent;
    if (!data || !words) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    // The second test is a demand of its own: w = 10, h = 3 and scan = 20 have an extent of only
    // 20 words, yet the array must hold 30.
    if (!wordBlockFits(w, h, length, offset, scan, &extent) || int64_t(length) < int64_t(w) * h) {
        throwPreallocated(PRE_ARRAY_INDEX);
        return;
    }
    Target t;
    Inside in;
    if (extent == 0 || !targetOf(g, &t) || !insideTarget(t, x, y, w, h, &in)) return;
    const int64_t rowWords = scan / 4;
    uint32_t* first = words + offset + int64_t(in.dy) * rowWords + in.dx;
    // The engine takes the row step in bytes. Going through whole words drops a remainder just as
    // the check did: scan 43 becomes 40.
    gfx_read_rgb_pixels(t.pixels, t.bpl, in.x0, in.y0, in.w, in.h, first, int32_t(rowWords * 4));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_setRGBPixels) {
    NativeArgs a(7, true);
    Ref g = a.self(), data = a.ref(4);
    const int32_t x = tx(g, a.i(0)), y = ty(g, a.i(1)), w = a.i(2), h = a.i(3);
    const int32_t offset = a.i(5), scan = a.i(6);
    uint32_t length;
    auto* words = reinterpret_cast<const uint32_t*>(primitiveArray(data, kIntArray, &length));
    int64_t extent;
    if (!data || !words) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    if (!wordBlockFits(w, h, length, offset, scan, &extent)) {
        throwPreallocated(PRE_ARRAY_INDEX);
        return;
    }
    Target t;
    Rect clip;
    // The block is not cut with insideTarget as in getRGBPixels; the engine gets all of it and the
    // clip in ctx keeps the drawing inside.
    if (extent == 0 || !drawable(g, &t, &clip)) return;
    prepare(g, clip, Paint::Picture);
    gfx_draw_rgb_pixels(t.pixels, t.bpl, x, y, w, h, words + offset, int32_t(scan / 4 * 4), &ctx);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Graphics_encodeImage) {
    NativeArgs a(4, true);
    Ref g = a.self();
    // Taken as positions in the target itself, without tx and ty.
    const int32_t x = a.i(0), y = a.i(1), w = a.i(2), h = a.i(3);
    Target t;
    Inside in;
    // An area wholly outside the target gives Java null, not an exception.
    if (!targetOf(g, &t) || !insideTarget(t, x, y, w, h, &in)) {
        nativePush(0);
        return;
    }
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels need 15 bytes and take 16. With the
    // 54 bytes of the two headers, a 5 x 4 picture makes a file of 54 + 4 * 16 = 118.
    const int64_t rowBytes = (3 * int64_t(in.w) + 3) & ~int64_t(3);
    const int64_t total = 54 + rowBytes * in.h;
    const uint64_t wordBytes = 4 * uint64_t(in.w) * uint64_t(in.h);
    const uint32_t mark = scratchMark();
    // Both limits are tested before the casts to 32 bits; a picture too large ends like a failed
    // allocation, with null pushed.
    void* words = total <= INT32_MAX && wordBytes <= UINT32_MAX
                      ? memCheckCalloc(uint32_t(wordBytes))
                      : nullptr;
    Ref file = words ? rvk_newArray(primitiveArrayClasses[kByteArray], int32_t(total)) : 0;
    // Both blocks may have cost a collection: the target is looked up again.
    if (file && !targetOf(g, &t)) file = 0;
    if (file) {
        // in still holds after the second lookup: a collection changes where the pixels are, not
        // the size of the target.
        img_bmp_write(reinterpret_cast<const uint8_t*>(t.pixels), t.bpl, in.x0, in.y0, in.w, in.h,
                      static_cast<uint32_t*>(words), arrayElements<uint8_t>(file), int32_t(total),
                      int32_t(rowBytes));
    }
    // Only the work block is scratch memory; the file is a Java array and stays for the push.
    scratchRelease(mark);
    nativePush(file);
}
