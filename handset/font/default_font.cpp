// Our font library ("defaultFont.so"): the Baekmuk Korean bitmap fonts for two-byte KS C 5601
// characters and the X misc-fixed fonts of the same height for single bytes, read through
// FreeType and drawn monochrome. Glyphs are rendered once and kept per font.
//
// Faces (the Java Font values): 0 system -> Gulim, 32 monospace -> Dotum, 64 proportional ->
// Batang. Sizes: 8 small -> 12 pixels, 0 medium -> 16, 16 large -> 20. Style bits: 1 bold
// (the Baekmuk bold cut where there is one, else each stroke widened by a pixel), 4 underlined;
// italic is drawn upright.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "handset/services/fontlib.h"

namespace {

constexpr const char* kKoreanDirs[] = {"/usr/share/fonts/X11/75dpi", "/usr/share/fonts/X11/100dpi"};
constexpr const char* kLatinDirs[] = {"/usr/share/fonts/X11/misc"};
constexpr const char* kKoreanFaces[] = {"gulim", "dotum", "batang"};
// Indexed like kKoreanFaces; dotum is the face without a bold cut.
constexpr bool kHasBoldCut[] = {true, false, true};
// Shares its index with kLatinFiles, so index 1 pairs 16-pixel Korean glyphs with 8x16 Latin ones;
// change both together.
constexpr int32_t kPixelSizes[] = {12, 16, 20};
constexpr const char* kLatinFiles[] = {"6x12", "8x16", "10x20"};

constexpr int32_t kStyleBold = 1;
constexpr int32_t kStyleUnderlined = 4;

// ink is the rendered shape and stays as it is once glyphOf returns; image is that shape in the
// colour and key last asked for. Rows span the font's whole height, and left is the offset from
// the pen to the first column.
struct Glyph {
    int32_t left = 0, width = 0, advance = 0;
    std::vector<uint8_t> ink; // width x height, 1 = ink
    std::vector<uint16_t> image;
    int32_t imageColour = -1, imageKey = -1;
};

// Face, size and style index identify a font. Either FreeType face may be null, in which case its
// characters become hollow boxes.
struct Font {
    int32_t faceIndex, sizeIndex, style;
    FT_Face korean = nullptr;
    FT_Face latin = nullptr;
    bool smearKorean = false; // no bold cut: widen strokes ourselves
    int32_t ascent = 0, descent = 0, height = 0;
    std::unordered_map<uint16_t, std::unique_ptr<Glyph>> glyphs;
};

FT_Library library = nullptr;
// Fonts are only appended, so an id handed out keeps its meaning.
std::vector<std::unique_ptr<Font>> fonts; // id = index + 1

bool fileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

template <size_t N>
FT_Face openFace(const char* const (&dirs)[N], const std::string& stem) {
    if (!library && FT_Init_FreeType(&library)) return nullptr;
    for (const char* dir : dirs) {
        // The first file that opens wins: both endings are tried in one folder before the next
        // folder.
        for (const char* ext : {".pcf.gz", ".pcf"}) {
            std::string path = std::string(dir) + "/" + stem + ext;
            if (!fileExists(path)) continue;
            FT_Face face;
            if (FT_New_Face(library, path.c_str(), 0, &face)) continue;
            // FreeType activates only a Unicode charmap by itself, so a font in another encoding
            // would find no characters without this.
            if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
            // A bitmap font has no usable metrics or glyphs until one of its fixed sizes is
            // selected.
            if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
            return face;
        }
    }
    return nullptr;
}

int32_t sizeIndexOf(int32_t size) {
    switch (size) {
    case 8: return 0;
    case 16: return 2;
    default: return 1;
    }
}

int32_t faceIndexOf(int32_t face) {
    switch (face) {
    case 32: return 1;
    case 64: return 2;
    default: return 0;
    }
}

Font* makeFont(int32_t faceIndex, int32_t sizeIndex, int32_t style) {
    auto font = std::make_unique<Font>();
    font->faceIndex = faceIndex;
    font->sizeIndex = sizeIndex;
    font->style = style;
    std::string stem =
        std::string(kKoreanFaces[faceIndex]) + std::to_string(kPixelSizes[sizeIndex]);
    if ((style & kStyleBold) && kHasBoldCut[faceIndex])
        font->korean = openFace(kKoreanDirs, stem + "b");
    // Reached for plain styles, for a face without a bold cut and when the bold file did not open;
    // in the last two cases the regular cut is widened instead.
    if (!font->korean) {
        font->korean = openFace(kKoreanDirs, stem);
        font->smearKorean = style & kStyleBold;
    }
    font->latin = openFace(kLatinDirs, kLatinFiles[sizeIndex]);
    // Both faces share one baseline, so the larger ascent and descent count. Metrics are in 1/64
    // pixel and the descender is negative; shifting before negating rounds it outward, so -130
    // becomes -3 and then 3.
    for (FT_Face f : {font->korean, font->latin}) {
        if (!f) continue;
        font->ascent = std::max<int32_t>(font->ascent, int32_t(f->size->metrics.ascender >> 6));
        font->descent =
            std::max<int32_t>(font->descent, int32_t(-(f->size->metrics.descender >> 6)));
    }
    if (font->ascent + font->descent <= 0) {
        // No font files: boxes of the nominal size still keep text measurable.
        font->ascent = kPixelSizes[sizeIndex] * 5 / 6;
        // Taking the rest keeps the sum exact despite the integer division: 16 pixels split into
        // 13 and 3.
        font->descent = kPixelSizes[sizeIndex] - font->ascent;
    }
    font->height = font->ascent + font->descent;
    fonts.push_back(std::move(font));
    return fonts.back().get();
}

Font* fontById(int32_t id) {
    // An id out of range, 0 and negatives included, falls back to the first font, which is made on
    // the spot if there is none, so callers get no null.
    if (id >= 1 && size_t(id) <= fonts.size()) return fonts[size_t(id) - 1].get();
    if (fonts.empty()) makeFont(0, 1, 0);
    return fonts.front().get();
}

// A hollow box for characters the fonts lack.
void missingGlyph(const Font& font, bool wide, Glyph& g) {
    // At least 2, so that the box keeps one column of ink after the blank column that separates it
    // from its neighbour.
    const int32_t half = std::max(2, font.height / 2);
    g.left = 0;
    g.advance = wide ? font.height : half;
    g.width = g.advance - 1;
    g.ink.assign(size_t(g.width) * font.height, 0);
    // The box stands on the baseline, three quarters of the height tall: with height 16 and ascent
    // 13 it covers rows 1 to 12.
    const int32_t top = std::max(0, font.ascent - font.height * 3 / 4), bottom = font.ascent - 1;
    for (int32_t r = top; r <= bottom; ++r)
        for (int32_t c = 0; c < g.width; ++c)
            if (r == top || r == bottom || c == 0 || c == g.width - 1)
                g.ink[size_t(r) * g.width + c] = 1;
}

// Bold without a bold cut: every stroke of a row grows a pixel to the right, except where
// that would close a one-pixel gap to the next stroke ("m" would become a block).
void widenStrokes(uint8_t* row, int32_t width) {
    // Going right to left keeps a pixel just set from being widened again: 1000 becomes 1100, not
    // 1111. In 1010 the first stroke stays, as growing would close the gap, and the result is
    // 1011.
    for (int32_t c = width - 2; c >= 0; --c) {
        const bool closesGap = c + 2 < width && row[c + 2];
        if (row[c] && !row[c + 1] && !closesGap) row[c + 1] = 1;
    }
}

// Fails before g is touched, so the caller can fill it with the box instead.
bool renderGlyph(const Font& font, FT_Face face, uint32_t charcode, bool smear, Glyph& g) {
    if (!face) return false;
    FT_UInt index = FT_Get_Char_Index(face, charcode);
    // Index 0 is FreeType's answer for a character the charmap lacks.
    if (!index) return false;
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO))
        return false;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.advance = int32_t(slot->advance.x >> 6);
    // Widening needs a spare column at the right, and the advance grows with it to keep the
    // spacing.
    g.width = int32_t(bm.width) + (smear ? 1 : 0);
    if (smear) g.advance += 1;
    g.ink.assign(size_t(std::max(g.width, 0)) * font.height, 0);
    // bitmap_top counts up from the baseline: ascent 13 and bitmap_top 11 put the first bitmap row
    // in row 2.
    const int32_t top = font.ascent - slot->bitmap_top;
    for (uint32_t r = 0; r < bm.rows; ++r) {
        const int32_t row = top + int32_t(r);
        // The ink has exactly the font's height in rows, so anything above or below is cut off.
        if (row < 0 || row >= font.height) continue;
        const uint8_t* src = bm.buffer + ptrdiff_t(r) * bm.pitch;
        for (uint32_t c = 0; c < bm.width; ++c) {
            // Monochrome rows hold eight pixels a byte, leftmost in the top bit: column 10 is bit
            // 5 of byte 1. Other modes are read as one byte a pixel.
            bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (src[c >> 3] >> (7 - (c & 7))) & 1
                                                          : src[c] >= 128;
            if (on) g.ink[size_t(row) * g.width + c] = 1;
        }
        if (smear) widenStrokes(&g.ink[size_t(row) * g.width], g.width);
    }
    return true;
}

void underline(const Font& font, Glyph& g) {
    // Row ascent is the first below the baseline, so the line leaves one row free; a font with too
    // little descent uses its last row.
    const int32_t row = font.ascent + 1 < font.height ? font.ascent + 1 : font.height - 1;
    if (row < 0) return;
    // The line runs from the pen to the advance so that neighbours join up, and further where ink
    // sticks out. With left 1, width 6 and advance 8 the new glyph has left 0 and width 8, its ink
    // moved one column right.
    const int32_t left = std::min(g.left, 0), right = std::max(g.left + g.width, g.advance);
    const int32_t width = right - left;
    std::vector<uint8_t> ink(size_t(width) * font.height, 0);
    for (int32_t r = 0; r < font.height; ++r)
        for (int32_t c = 0; c < g.width; ++c)
            ink[size_t(r) * width + (c + g.left - left)] = g.ink[size_t(r) * g.width + c];
    for (int32_t c = 0; c < width; ++c) ink[size_t(row) * width + c] = 1;
    g.left = left;
    g.width = width;
    g.ink = std::move(ink);
}

Glyph& glyphOf(Font& font, uint16_t code) {
    // A box made for a missing character is kept too, so the font files are asked only once for a
    // code.
    auto& slot = font.glyphs[code];
    if (slot) return *slot;
    slot = std::make_unique<Glyph>();
    Glyph& g = *slot;
    const bool wide = code > 0xFF;
    bool ok;
    if (wide) {
        // The Baekmuk fonts are indexed by the 94 x 94 form of KS C 5601 (both bytes - 0x80).
        ok = renderGlyph(font, font.korean, uint32_t(code) - 0x8080, font.smearKorean, g);
    } else {
        // The Latin files have no bold cut, so bold single bytes are always widened.
        ok = renderGlyph(font, font.latin, code, font.style & kStyleBold, g);
    }
    if (!ok) missingGlyph(font, wide, g);
    if (font.style & kStyleUnderlined) underline(font, g);
    return g;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t _fnGetFont(int32_t face, int32_t style,
                                                          int32_t size) {
    const int32_t fi = faceIndexOf(face), si = sizeIndexOf(size);
    // Dropping other bits lets an italic request share the upright font's id and glyphs.
    const int32_t st = style & (kStyleBold | kStyleUnderlined);
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i]->faceIndex == fi && fonts[i]->sizeIndex == si && fonts[i]->style == st)
            return int32_t(i + 1);
    makeFont(fi, si, st);
    return int32_t(fonts.size());
}

__attribute__((visibility("default"))) int32_t _fnGetFontHeight(int32_t font) {
    return fontById(font)->height;
}

__attribute__((visibility("default"))) int32_t _fnGetFontAscent(int32_t font) {
    return fontById(font)->ascent;
}

__attribute__((visibility("default"))) int32_t _fnGetFontDescent(int32_t font) {
    return fontById(font)->descent;
}

__attribute__((visibility("default"))) int32_t _fnGetCharInfo(int32_t font, uint16_t code,
                                                              FontCharInfo* info) {
    Font* f = fontById(font);
    const Glyph& g = glyphOf(*f, code);
    // The second figure is the right edge, one past the last column.
    if (info) *info = FontCharInfo{g.left, g.left + g.width, g.advance, f->height};
    return 0;
}

// The pixels belong to the glyph and are overwritten when the same glyph is next asked for in
// another colour or key, so use them before then.
__attribute__((visibility("default"))) const uint16_t*
_fnGetCharGlyph(int32_t font, uint16_t code, int32_t colour, int32_t key, int32_t* bytesPerRow) {
    Font* f = fontById(font);
    Glyph& g = glyphOf(*f, code);
    if (bytesPerRow) *bytesPerRow = g.width * 2;
    if (g.width <= 0) return nullptr;
    if (g.imageColour != colour || g.imageKey != key || g.image.empty()) {
        g.image.resize(g.ink.size());
        // Background pixels take the key, which lets the caller leave them out when copying.
        for (size_t i = 0; i < g.ink.size(); ++i) g.image[i] = uint16_t(g.ink[i] ? colour : key);
        g.imageColour = colour;
        g.imageKey = key;
    }
    return g.image.data();
}

} // extern "C"
