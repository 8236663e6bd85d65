/*
 * Measures and draws text given either as KS C 5601 bytes or as UCS-2 characters. Both forms are
 * first cut into 16-bit character codes, so glyph lookup is the same for either. Drawing passes
 * the codes in order to one TextPen, which holds the pen position with the context's origin added
 * and moves it by the glyph's advance; the first false from it ends the string. Measuring sums the
 * advances without touching pixels.
 */
#include <cstring>

#include "graphics/font_source.h"
#include "graphics/gfx.h"
#include "graphics/pixops.h"
#include "handset/services/ksc5601.h"

namespace {

// 0xAD to 0xAF and bytes from 0xC9 up start no pair here and are read as single characters.
inline bool isLeadByte(uint8_t b) {
    return (b >= 0xA1 && b <= 0xAC) || (b >= 0xB0 && b <= 0xC8);
}

// The code of the character at bytes[i] and its length in bytes.
inline uint16_t byteCharCode(const uint8_t* bytes, int32_t i, int32_t end, int32_t& length) {
    uint8_t lead = bytes[i];
    // A lead byte at the very end, or before an unfit trail, counts as one character, so the
    // caller still moves on: B0 A1 gives 0xB0A1 with length 2, B0 41 gives 0xB0 with length 1.
    if (isLeadByte(lead) && i + 1 < end) {
        uint8_t trail = bytes[i + 1];
        if (trail > 0xA0 && trail != 0xFF) {
            length = 2;
            return uint16_t(lead << 8 | trail);
        }
    }
    length = 1;
    return lead;
}

inline uint16_t unicodeCharCode(uint16_t ch) {
    uint8_t out[2];
    int32_t n = ucs2StringToKsc5601(&ch, 1, out, 2);
    if (n == 2) return uint16_t(out[0] << 8 | out[1]);
    if (n == 1) return out[0];
    return 0x20;
}

int32_t byteLength(const uint8_t* bytes, int32_t length) {
    if (!bytes) return 0;
    if (length < 0) return int32_t(std::strlen(reinterpret_cast<const char*>(bytes)));
    return length;
}

int32_t unicodeLength(const uint16_t* chars, int32_t count) {
    if (!chars) return 0;
    if (count >= 0) return count;
    int32_t n = 0;
    while (chars[n]) ++n;
    return n;
}

struct TextPen {
    uint16_t* pixels;
    int32_t bpl;
    GraphicsContext* ctx;
    int32_t font;
    int32_t foreground;
    int32_t key;
    int32_t top;
    int64_t penX;
    PixelOpBinding op;

    TextPen(uint16_t* p, int32_t b, int32_t x, int32_t y, GraphicsContext* c)
        : pixels(p), bpl(b), ctx(c), font(c->font), foreground(c->foreground) {
        // The key marks the glyph's background and must differ from the ink colour, or the keyed
        // copy could not tell them apart: foreground 0 takes 1, foreground 5 takes 4.
        key = foreground == 0 ? 1 : foreground - 1;
        // y is the baseline: with y 20, origin 0 and ascent 13 the glyph cell starts at row 7.
        top = int32_t(int64_t(y) + c->originY - gfxFontAscent(font));
        penX = int64_t(x) + c->originX;
        op = gfx_context_op(c);
    }

    // Draws one character; false once the pen is past the clip's right edge.
    bool draw(uint16_t code) {
        GfxGlyphInfo info{};
        gfxGlyphInfo(font, code, &info);
        int32_t glyphBpl = 0;
        const uint16_t* glyph = gfxGlyph(font, code, foreground, key, &glyphBpl);
        int64_t left = penX + info.left;
        const bool clip = ctx->flags & kGfxClipOn;
        // Only the right edge ends the string; a character left of the clip is passed over, since
        // later ones may still show.
        if (clip && ctx->clipX1 < left) return false;
        int32_t dx = int32_t(left), dy = top, w = info.right - info.left, h = info.height;
        int32_t sx = 0, sy = 0;
        bool visible = glyph && w > 0 && h > 0 && glyphBpl >= 2 * w;
        if (visible && clip) visible = clip_rect_src(gfx_context_clip(*ctx), dx, dy, w, h, sx, sy);
        if (visible) {
            pixop_keyed_copy(pixels, bpl, dx, dy, w, h, glyph, glyphBpl, sx, sy, key, -1, op);
            gfx_mark_dirty(pixels, dx, dy, w, h);
        }
        // A character that was not visible still takes up its room.
        penX += info.advance;
        return true;
    }
};

} // namespace

int32_t gfx_string_width(int32_t font, const uint8_t* bytes, int32_t length) {
    const int32_t end = byteLength(bytes, length);
    int64_t width = 0;
    for (int32_t i = 0; i < end;) {
        int32_t n;
        uint16_t code = byteCharCode(bytes, i, end, n);
        GfxGlyphInfo info{};
        gfxGlyphInfo(font, code, &info);
        width += info.advance;
        i += n;
    }
    return int32_t(width);
}

int32_t gfx_unicode_string_width(int32_t font, const uint16_t* chars, int32_t count) {
    // A negative count measures as 0; no terminator is looked for here.
    if (!chars || count <= 0) return 0;
    int64_t width = 0;
    for (int32_t i = 0; i < count; ++i) {
        GfxGlyphInfo info{};
        gfxGlyphInfo(font, unicodeCharCode(chars[i]), &info);
        width += info.advance;
    }
    return int32_t(width);
}

void gfx_draw_string(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, const uint8_t* bytes,
                     int32_t length, GraphicsContext* ctx) {
    const int32_t end = byteLength(bytes, length);
    if (end <= 0) return;
    TextPen pen(pixels, bpl, x, y, ctx);
    for (int32_t i = 0; i < end;) {
        int32_t n;
        uint16_t code = byteCharCode(bytes, i, end, n);
        if (!pen.draw(code)) break;
        i += n;
    }
}

void gfx_draw_unicode_string(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y,
                             const uint16_t* chars, int32_t count, GraphicsContext* ctx) {
    const int32_t end = unicodeLength(chars, count);
    if (end <= 0) return;
    TextPen pen(pixels, bpl, x, y, ctx);
    for (int32_t i = 0; i < end; ++i)
        if (!pen.draw(unicodeCharCode(chars[i]))) break;
}
