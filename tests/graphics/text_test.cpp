// Text: the glyph codes a string asks for, keyed copies that leave background pixels alone,
// the stop at the clip's right edge, a sample screen in the real fonts, and the real fonts'
// glyphs against FreeType's own rendering of the same font files.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <iconv.h>
#include <png.h>

#include <cstdio>
#include <string>

#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"
#include "tests/graphics/canvas.h"

extern "C" {
using TakeLog = int32_t (*)(uint16_t*, int32_t);
}
#include <dlfcn.h>

namespace {

std::vector<uint16_t> takeLog() {
    static TakeLog take = [] {
        void* h = dlopen(STUB_FONT_DIR "/stubFont.so", RTLD_NOW | RTLD_NOLOAD);
        return h ? reinterpret_cast<TakeLog>(dlsym(h, "stubFontTakeLog")) : nullptr;
    }();
    std::vector<uint16_t> out(256);
    out.resize(size_t(take ? take(out.data(), 256) : 0));
    return out;
}

bool stubInk(uint16_t code, int c, int r) {
    return (c * 7 + r * 3 + code) % 5 < 2;
}

class StubText : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fontLibraryBindIn(STUB_FONT_DIR, "stubFont.dll"), 0);
        gfx_init();
        takeLog();
    }
};

TEST_F(StubText, ByteStringsAskForTheRightCodes) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::vector<uint16_t> codes;
    };
    const Case cases[] = {
        {{'A', 0xB0, 0xA1, 'z'}, {0x41, 0xB0A1, 0x7A}},
        {{0xAD, 0xA1}, {0xAD, 0xA1}}, // 0xAD leads nothing
        {{0xB0, 0xFF}, {0xB0, 0xFF}}, // 0xFF never trails
        {{0xB0}, {0xB0}},             // a lead in the last place stands alone
        {{0xA1, 0xA1, 0xAC, 0xFE, 0xC8, 0xFE, 0xC9, 0xA1}, {0xA1A1, 0xACFE, 0xC8FE, 0xC9, 0xA1}},
        {{0xB0, 0xA0, 0x20}, {0xB0, 0xA0, 0x20}}, // a trail must lie above 0xA0
    };
    for (const Case& c : cases) {
        Canvas canvas(200, 20);
        GraphicsContext ctx = contextFor(canvas);
        gfx_draw_string(canvas.data(), canvas.bpl, 0, 10, c.bytes.data(), int32_t(c.bytes.size()),
                        &ctx);
        EXPECT_EQ(takeLog(), c.codes);
        int32_t want = 0;
        for (uint16_t code : c.codes) want += code > 0xFF ? 11 : 6;
        EXPECT_EQ(gfx_string_width(ctx.font, c.bytes.data(), int32_t(c.bytes.size())), want);
    }
    // Length -1 runs to the terminating zero.
    const uint8_t z[] = {'h', 0xB0, 0xA1, 0, 'x'};
    EXPECT_EQ(gfx_string_width(1, z, -1), 17);
}

TEST_F(StubText, GlyphsLandAtTheBaselineAndKeyPixelsStayUntouched) {
    for (uint16_t fg : {uint16_t(0x0000), uint16_t(0xFFFF), uint16_t(0x1234)}) {
        Canvas canvas(40, 30, 0x7777);
        GraphicsContext ctx = contextFor(canvas, fg);
        Point origin{3, 4};
        gfx_set_context(&ctx, kGfxItemOrigin, reinterpret_cast<intptr_t>(&origin));
        const uint8_t text[] = {'A', 0xB0, 0xA1};
        gfx_draw_string(canvas.data(), canvas.bpl, 2, 12, text, 3, &ctx);
        // Glyph tops at baseline 12 + 4 - ascent 9 = 7; 'A' at pen 5 + 1, the syllable at 11.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                bool ink = false;
                if (y >= 7 && y < 19) {
                    if (x >= 6 && x < 10) ink = stubInk('A', x - 6, y - 7);
                    if (x >= 11 && x < 21) ink = stubInk(0xB0A1, x - 11, y - 7);
                }
                ASSERT_EQ(canvas.at(x, y), ink ? fg : 0x7777) << fg << " " << x << "," << y;
            }
    }
}

TEST_F(StubText, UnicodeStringsConvertEachCharacter) {
    Canvas canvas(100, 20);
    GraphicsContext ctx = contextFor(canvas);
    const uint16_t chars[] = {0x41, 0xAC00, 0xD79D, 0x3131, 0};
    gfx_draw_unicode_string(canvas.data(), canvas.bpl, 0, 10, chars, -1, &ctx);
    EXPECT_EQ(takeLog(), (std::vector<uint16_t>{0x41, 0xB0A1, 0xC8FE, 0xA4A1}));
    EXPECT_EQ(gfx_unicode_string_width(ctx.font, chars, 2), 17);
    EXPECT_EQ(gfx_unicode_string_width(ctx.font, chars, 0), 0);
}

TEST_F(StubText, StopsAtTheClipsRightEdge) {
    Canvas canvas(100, 20);
    GraphicsContext ctx = contextFor(canvas);
    Rect clip{0, 0, 50, 20};
    gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&clip));
    const std::vector<uint8_t> text(20, 'a');
    gfx_draw_string(canvas.data(), canvas.bpl, 10, 10, text.data(), 20, &ctx);
    // Glyph lefts are 11, 17, ..., 47, 53: the one at 53 is looked at, then drawing stops.
    EXPECT_EQ(takeLog().size(), 8u);
    for (auto [x, y] : canvas.inked()) EXPECT_LT(x, 50);
    // A glyph starting exactly at the edge is still examined and clipped to nothing.
    gfx_draw_string(canvas.data(), canvas.bpl, 49, 10, text.data(), 3, &ctx);
    EXPECT_EQ(takeLog().size(), 2u);
}

void writePng(const std::string& path, const Canvas& c) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, c.width, c.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(c.width) * 3);
    for (int32_t y = 0; y < c.height; ++y) {
        for (int32_t x = 0; x < c.width; ++x) {
            int32_t r, g, b;
            MH_fbPixelToRgb(c.at(x, y), &r, &g, &b);
            row[x * 3] = uint8_t(r);
            row[x * 3 + 1] = uint8_t(g);
            row[x * 3 + 2] = uint8_t(b);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

TEST(RealFont, HangulAndAsciiSampleScreen) {
    ASSERT_EQ(fontLibraryBindIn(DEFAULT_FONT_DIR, "defaultFont.dll"), 0);
    gfx_init();
    Canvas screen(240, 320, 0xFFFF);
    GraphicsContext ctx = contextFor(screen, 0x0000);
    // "Handemu 에뮬레이터" and friends in KS C 5601.
    const std::vector<std::vector<uint8_t>> lines = {
        {'H', 'a', 'n', 'd', 'e', 'm', 'u', ' ', 0xBF, 0xA1, 0xB9, 0xC4, 0xB7, 0xB9, 0xC0, 0xCC,
         0xC5, 0xCD},
        {0xC7, 0xD1, 0xB1, 0xDB, ' ',  'A',  'B',  'C',  ' ',  '0',
         '1',  '2',  '3',  ' ',  0xB0, 0xA1, 0xB3, 0xAA, 0xB4, 0xD9},
        {'W', 'I', 'P', 'I', ' ', 0xC8, 0xDE, 0xB4, 0xEB, 0xC6, 0xF9, '!'},
    };
    const int32_t sizes[] = {8, 0, 16};
    const uint16_t colours[] = {0x0000, 0x001F, 0xF800};
    int32_t baseline = 2;
    int32_t previousHeight = 0;
    for (int s = 0; s < 3; ++s) {
        // Plain: the first two lines; bold: the third; underlined: the first.
        const std::pair<int32_t, int> rows[] = {{0, 0}, {0, 1}, {1, 2}, {4, 0}};
        for (auto [style, line] : rows) {
            int32_t font = MH_fntGetFont(0, style, sizes[s]);
            ASSERT_EQ(font, MH_fntGetFont(0, style, sizes[s])); // one id per font
            gfx_set_context(&ctx, kGfxItemFont, font);
            gfx_set_context(&ctx, kGfxItemForeground, colours[s]);
            baseline += MH_fntGetFontHeight(font) + 1;
            int32_t before = int32_t(screen.inked(0xFFFF).size());
            gfx_draw_string(screen.data(), screen.bpl, 4, baseline - MH_fntGetFontDescent(font),
                            lines[line].data(), int32_t(lines[line].size()), &ctx);
            EXPECT_GT(int32_t(screen.inked(0xFFFF).size()), before + 40);
        }
        baseline += 8;
        int32_t font = MH_fntGetFont(0, 0, sizes[s]);
        EXPECT_GT(MH_fntGetFontHeight(font), previousHeight);
        previousHeight = MH_fntGetFontHeight(font);
        // Hangul is full width, ASCII half width.
        const uint8_t ga[] = {0xB0, 0xA1}, a[] = {'a'};
        EXPECT_EQ(gfx_string_width(font, ga, 2), 2 * gfx_string_width(font, a, 1));
    }
    EXPECT_LE(baseline, 320);
    // Monochrome: every pixel is white or exactly one of the three ink colours.
    for (uint16_t p : screen.pixels)
        ASSERT_TRUE(p == 0xFFFF || p == colours[0] || p == colours[1] || p == colours[2]) << p;
    writePng("text_sample.png", screen);
    std::printf("sample screen written to %s/text_sample.png\n", ".");
}

TEST(RealFont, GlyphImagesAreInkOnKey) {
    ASSERT_EQ(fontLibraryBindIn(DEFAULT_FONT_DIR, "defaultFont.dll"), 0);
    int32_t font = MH_fntGetFont(0, 0, 0);
    FontCharInfo info{};
    MH_fntGetCharInfo(font, 0xB0A1, &info);
    EXPECT_EQ(info.height, MH_fntGetFontHeight(font));
    int32_t bpr = 0;
    const uint16_t* g = MH_fntGetCharGlyph(font, 0xB0A1, 0x1234, 0x1233, &bpr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(bpr, 2 * (info.right - info.left));
    int ink = 0;
    for (int i = 0; i < (info.right - info.left) * info.height; ++i) {
        ASSERT_TRUE(g[i] == 0x1234 || g[i] == 0x1233);
        ink += g[i] == 0x1234;
    }
    EXPECT_GT(ink, 10);
    // A code the fonts lack still draws something (a box) and advances the pen.
    MH_fntGetCharInfo(font, 0xFEFE, &info);
    EXPECT_GT(info.advance, 0);
}

// The ink runs of each row of a glyph, as "n n ... /" per row.
std::string runsPerRow(int32_t font, uint16_t code, int32_t* ink) {
    FontCharInfo info{};
    MH_fntGetCharInfo(font, code, &info);
    int32_t bpr = 0;
    const uint16_t* g = MH_fntGetCharGlyph(font, code, 1, 0, &bpr);
    std::string out;
    for (int32_t r = 0; g && r < info.height; ++r) {
        int runs = 0;
        for (int32_t c = 0; c < bpr / 2; ++c) {
            const bool on = g[r * (bpr / 2) + c] == 1;
            *ink += on;
            runs += on && (c == 0 || g[r * (bpr / 2) + c - 1] != 1);
        }
        out += std::to_string(runs) + " ";
    }
    return out;
}

TEST(RealFont, BoldWithoutABoldCutKeepsStrokesApart) {
    ASSERT_EQ(fontLibraryBindIn(DEFAULT_FONT_DIR, "defaultFont.dll"), 0);
    // ASCII is always widened; Hangul of the monospace face (Dotum) has no bold cut.
    const std::pair<int32_t, uint16_t> glyphs[] = {
        {0, 'm'}, {0, 'w'}, {0, 'M'}, {0, '#'}, {0, 'e'}, {32, 0xBFA1}, {32, 0xB9C4}, {32, 0xC5CD}};
    for (int32_t size : {8, 0, 16}) {
        for (auto [face, code] : glyphs) {
            SCOPED_TRACE(std::to_string(size) + " " + std::to_string(face) + " " +
                         std::to_string(code));
            int32_t plainInk = 0, boldInk = 0;
            const std::string plain = runsPerRow(MH_fntGetFont(face, 0, size), code, &plainInk);
            const std::string bold = runsPerRow(MH_fntGetFont(face, 1, size), code, &boldInk);
            EXPECT_EQ(bold, plain);
            EXPECT_GT(boldInk, plainInk);
        }
    }
}

// KS C 5601 bytes of a UTF-8 text, as glibc's iconv converts them.
std::vector<uint8_t> eucKr(const std::string& utf8) {
    iconv_t cd = iconv_open("EUC-KR", "UTF-8");
    std::string in = utf8;
    std::vector<uint8_t> out(16);
    char* from = in.data();
    char* to = reinterpret_cast<char*>(out.data());
    size_t left = in.size(), room = out.size();
    EXPECT_NE(iconv(cd, &from, &left, &to, &room), size_t(-1)) << utf8;
    iconv_close(cd);
    out.resize(out.size() - room);
    return out;
}

// The pixels that FreeType renders for a character of a font file, placed as a glyph is on a
// pen at x and a baseline at y; its advance in *advance. The Korean bitmap fonts are indexed
// by the 94 x 94 form of their characters (both bytes less 0x80).
PixelSet freetypeInk(FT_Face face, uint32_t charcode, int32_t x, int32_t y, int32_t* advance) {
    PixelSet ink;
    const FT_UInt index = FT_Get_Char_Index(face, charcode);
    EXPECT_NE(index, 0u) << "the font file has no character " << charcode;
    if (!index || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) return ink;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    for (uint32_t r = 0; r < bm.rows; ++r)
        for (uint32_t c = 0; c < bm.width; ++c) {
            const uint8_t* row = bm.buffer + ptrdiff_t(r) * bm.pitch;
            const bool on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? (row[c >> 3] >> (7 - (c & 7))) & 1
                                                                : row[c] >= 128;
            if (on) ink.insert({x + slot->bitmap_left + int(c), y - slot->bitmap_top + int(r)});
        }
    *advance = int32_t(slot->advance.x >> 6);
    return ink;
}

FT_Face openFontFile(FT_Library library, const std::string& path) {
    FT_Face face = nullptr;
    EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
    if (!face) return nullptr;
    if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
    if (face->num_fixed_sizes > 0) FT_Select_Size(face, 0);
    return face;
}

// Every glyph drawn for a code is the font file's own for that code, at its place on the
// baseline, with its advance: Hangul and symbols from the Baekmuk fonts of each face, ASCII
// from the misc-fixed fonts, in each size, through the byte and the Unicode string forms.
TEST(RealFont, GlyphsAreTheFontFilesOwnInEverySize) {
    ASSERT_EQ(fontLibraryBindIn(DEFAULT_FONT_DIR, "defaultFont.dll"), 0);
    gfx_init();
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    struct Size {
        int32_t javaSize;
        const char *pixels, *latin;
    };
    const Size sizes[] = {{8, "12", "6x12"}, {0, "16", "8x16"}, {16, "20", "10x20"}};
    const std::pair<int32_t, const char*> faces[] = {{0, "gulim"}, {32, "dotum"}, {64, "batang"}};
    // Hangul as text (converted by iconv, drawn from bytes and as UCS-2), symbols as their
    // KS C 5601 bytes, ASCII as itself.
    const char* hangul[] = {"가", "각", "한", "글", "읽", "힝"};
    const std::vector<uint8_t> symbols[] = {{0xA1, 0xDB}, {0xA1, 0xD8}, {0xA2, 0xB8}, {0xA3, 0xC1},
                                            {0xA4, 0xA1}, {0xA5, 0xB0}, {0xA1, 0xE1}, {0xA8, 0xE7}};
    const char ascii[] = {'A', 'g', 'W', '0', '7', '@', '~', '}', 'j'};
    for (const Size& size : sizes) {
        FT_Face latin = openFontFile(library, std::string("/usr/share/fonts/X11/misc/") +
                                                  size.latin + ".pcf.gz");
        ASSERT_NE(latin, nullptr);
        for (auto [face, name] : faces) {
            FT_Face korean = openFontFile(library, std::string("/usr/share/fonts/X11/75dpi/") +
                                                       name + size.pixels + ".pcf.gz");
            ASSERT_NE(korean, nullptr);
            const int32_t font = MH_fntGetFont(face, 0, size.javaSize);
            struct Glyph {
                std::vector<uint8_t> bytes;
                std::u16string ucs2; // empty: the byte form only
            };
            std::vector<Glyph> glyphs;
            for (const char* h : hangul) {
                std::u16string u;
                for (size_t i = 0; h[i];) { // one syllable of three UTF-8 bytes
                    u += char16_t((h[i] & 0x0F) << 12 | (h[i + 1] & 0x3F) << 6 | (h[i + 2] & 0x3F));
                    i += 3;
                }
                glyphs.push_back({eucKr(h), u});
            }
            for (const auto& b : symbols) glyphs.push_back({b, {}});
            for (char c : ascii) glyphs.push_back({{uint8_t(c)}, {}});
            for (const Glyph& g : glyphs) {
                SCOPED_TRACE(
                    std::string(name) + size.pixels + " code " +
                    std::to_string(g.bytes[0] << 8 | (g.bytes.size() > 1 ? g.bytes[1] : 0)));
                ASSERT_FALSE(g.bytes.empty());
                const bool wide = g.bytes.size() == 2;
                int32_t advance = 0;
                PixelSet want =
                    wide ? freetypeInk(korean,
                                       uint32_t((g.bytes[0] - 0x80) << 8 | (g.bytes[1] - 0x80)), 5,
                                       30, &advance)
                         : freetypeInk(latin, g.bytes[0], 5, 30, &advance);
                EXPECT_FALSE(want.empty());
                // Glyph images are the font's line high: a Baekmuk glyph reaching below the
                // line loses those rows.
                const int32_t top = 30 - MH_fntGetFontAscent(font),
                              bottom = 30 + MH_fntGetFontDescent(font);
                std::erase_if(want, [&](const std::pair<int, int>& p) {
                    return p.second < top || p.second >= bottom;
                });
                Canvas canvas(48, 48, 0xFFFF);
                GraphicsContext ctx = contextFor(canvas, 0x0000);
                gfx_set_context(&ctx, kGfxItemFont, font);
                gfx_draw_string(canvas.data(), canvas.bpl, 5, 30, g.bytes.data(),
                                int32_t(g.bytes.size()), &ctx);
                EXPECT_EQ(canvas.inked(0xFFFF), want);
                EXPECT_EQ(gfx_string_width(font, g.bytes.data(), int32_t(g.bytes.size())), advance);
                if (!g.ucs2.empty()) {
                    Canvas unicode(48, 48, 0xFFFF);
                    GraphicsContext uctx = contextFor(unicode, 0x0000);
                    gfx_set_context(&uctx, kGfxItemFont, font);
                    const auto* chars = reinterpret_cast<const uint16_t*>(g.ucs2.data());
                    gfx_draw_unicode_string(unicode.data(), unicode.bpl, 5, 30, chars, 1, &uctx);
                    EXPECT_EQ(unicode.inked(0xFFFF), want) << "as UCS-2";
                }
            }
            FT_Done_Face(korean);
        }
        FT_Done_Face(latin);
    }
    FT_Done_FreeType(library);
}

} // namespace
