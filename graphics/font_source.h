// The fonts the engine draws text with, as their owner tells it. Font handles are 32-bit ids;
// (0, 0, 0) names the default font. Character codes are KS C 5601: a one-byte character as its
// byte, a two-byte one as lead << 8 | trail. A glyph image is height rows of 16-bit pixels: the
// ink in `colour`, every other pixel `key`, valid until the next call.
#pragma once

#include <cstdint>

struct GfxGlyphInfo {
    int32_t left;    // x offset of the glyph image from the pen
    int32_t right;   // image width = right - left
    int32_t advance; // pen advance
    int32_t height;  // image rows
};

struct GfxFontSource {
    int32_t (*getFont)(int32_t face, int32_t style, int32_t size) = nullptr;
    int32_t (*ascent)(int32_t font) = nullptr;
    int32_t (*glyphInfo)(int32_t font, uint16_t code, GfxGlyphInfo* info) = nullptr;
    const uint16_t* (*glyph)(int32_t font, uint16_t code, int32_t colour, int32_t key,
                             int32_t* bytesPerRow) = nullptr;
};
// Replaces the source; without one every font is empty (no ink, no advance).
void gfxSetFontSource(const GfxFontSource& source);

// The engine's side: what the source answers, an empty font where it has no entry.
int32_t gfxFontGet(int32_t face, int32_t style, int32_t size);
int32_t gfxFontAscent(int32_t font);
void gfxGlyphInfo(int32_t font, uint16_t code, GfxGlyphInfo* info);
const uint16_t* gfxGlyph(int32_t font, uint16_t code, int32_t colour, int32_t key,
                         int32_t* bytesPerRow);
