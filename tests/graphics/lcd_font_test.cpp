// LCD services: description, conversions, buffer, the flush hook; binding font libraries.
#include <gtest/gtest.h>

#include <vector>

#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"

namespace {

// Checks the LCD calls and the font library binding against fixed numbers. A recording hook
// appends each blit it gets to one shared vector, so the flush test clears that vector, installs
// the hook, flushes, and then compares the entries by position. The font tests first try which
// names map to a library, then bind a stub library and call the font functions through that
// binding.
struct Blit {
    const uint16_t* pixels;
    int32_t bpl, x, y, w, h;
};
std::vector<Blit> blits;
void recordBlit(const uint16_t* p, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h) {
    blits.push_back({p, bpl, x, y, w, h});
}

TEST(Lcd, DescriptionAndConversions) {
    LcdInfo info;
    MH_fbGetLcdInfo(1, &info);
    EXPECT_EQ(info.bitsPerPixel, 16);
    EXPECT_EQ(info.redMask, 0xF800);
    EXPECT_EQ(info.blueMask, 0x001F);
    EXPECT_EQ(info.greenMask, 0x07E0);
    // The preset width of 77 shows that asking about display 2 leaves the caller's struct as it
    // was.
    LcdInfo untouched{};
    untouched.width = 77;
    MH_fbGetLcdInfo(2, &untouched);
    EXPECT_EQ(untouched.width, 77);

    EXPECT_EQ(MH_fbRgbToPixel(0xFFFFFF), 0xFFFF);
    // 0x80 is 128, which gives 16 in five bits and 32 in six: 16 << 11 | 32 << 5 | 16 is 0x8410.
    EXPECT_EQ(MH_fbRgbToPixel(0x808080), 0x8410);
    EXPECT_EQ(MH_fbPackRgb565(255, 0, 0), 0xF800);
    int32_t r, g, b;
    MH_fbPixelToRgb(0xFFFF, &r, &g, &b);
    EXPECT_EQ((std::vector<int32_t>{r, g, b}), (std::vector<int32_t>{255, 255, 255}));
    MH_fbPixelToRgb(0x8410, &r, &g, &b);
    // The high bits are repeated at the low end, so full scale comes back as 255: 16 gives 128 + 4
    // = 132 and 32 gives 128 + 2 = 130.
    EXPECT_EQ((std::vector<int32_t>{r, g, b}), (std::vector<int32_t>{132, 130, 132}));
}

TEST(Lcd, BufferAndFlush) {
    ASSERT_EQ(lcdBufferCreate(0, 10), -1);
    ASSERT_EQ(lcdBufferCreate(100000, 10), -1);
    ASSERT_EQ(lcdBufferCreate(176, 220), 0);
    LcdInfo info;
    MH_fbGetLcdInfo(1, &info);
    EXPECT_EQ((std::vector<int32_t>{info.width, info.height, info.bytesPerLine}),
              (std::vector<int32_t>{176, 220, 352}));
    // The last pixel is readable and a new buffer starts out zeroed.
    EXPECT_EQ(MH_fbGetBuffer()[176 * 220 - 1], 0);

    blits.clear();
    // The call returns the previous hook, which is put back below so that later tests find it in
    // place.
    LcdBlitHook window = lcdSetBlitHook(recordBlit);
    MH_fbFlush(1, 1, 2, 3, 4);
    MH_fbFlush(2, 0, 0, 10, 10);     // display 2 is refused
    MH_fbFlush(1, 0, 0, -1, 5);      // so is a negative size
    MH_fbFlush(1, 0, 0, 0, 0);       // empty: still refreshes the window
    MH_fbFlush(1, 170, 210, 50, 50); // cut to the LCD
    lcdSetBlitHook(nullptr);
    MH_fbFlush(1, 1, 2, 3, 4); // no hook: nothing is called
    lcdSetBlitHook(window);
    // The plain, the empty and the cut flush arrive, in that order.
    ASSERT_EQ(blits.size(), 3u);
    EXPECT_EQ(blits[0].pixels, MH_fbGetBuffer());
    EXPECT_EQ((std::vector<int32_t>{blits[0].bpl, blits[0].x, blits[0].y, blits[0].w, blits[0].h}),
              (std::vector<int32_t>{352, 1, 2, 3, 4}));
    EXPECT_EQ(blits[1].w, 0);
    // 176 - 170 leaves 6 columns and 220 - 210 leaves 10 rows.
    EXPECT_EQ((std::vector<int32_t>{blits[2].x, blits[2].y, blits[2].w, blits[2].h}),
              (std::vector<int32_t>{170, 210, 6, 10}));
}

TEST(FontLibrary, NamesMapToOurLibrariesInOneFolder) {
    EXPECT_EQ(fontLibraryFileName("defaultFont.dll"), "defaultFont.so");
    EXPECT_EQ(fontLibraryFileName("stubFont.DLL"), "stubFont.so");
    EXPECT_EQ(fontLibraryFileName("other.so"), "other.so");
    for (const char* bad : {"", "../defaultFont.dll", "/usr/lib/x.so", "a\\b.dll", "sub/x.dll"})
        EXPECT_EQ(fontLibraryFileName(bad), "") << bad;
    // Only the program's own folder is searched: the test binary's folder has no font library.
    EXPECT_EQ(fontLibraryBind("defaultFont.dll"), -1);
    EXPECT_EQ(fontLibraryBindIn(STUB_FONT_DIR, "missing.dll"), -1);
    EXPECT_EQ(fontLibraryBindIn(STUB_FONT_DIR, "../handset/defaultFont.dll"), -1);
    EXPECT_FALSE(programLibraryFolder().empty());
}

TEST(FontLibrary, BindsTheSixEntryPoints) {
    ASSERT_EQ(fontLibraryBindIn(STUB_FONT_DIR, "stubFont.dll"), 0);
    // Each argument has its own decimal place (32 * 100, 1 * 10, 8), so swapped arguments would
    // change the sum.
    EXPECT_EQ(MH_fntGetFont(32, 1, 8), 1000 + 3200 + 10 + 8);
    EXPECT_EQ(MH_fntGetFontHeight(1), 12);
    EXPECT_EQ(MH_fntGetFontAscent(1), 9);
    EXPECT_EQ(MH_fntGetFontDescent(1), 3);
    FontCharInfo info{};
    MH_fntGetCharInfo(1, 0xB0A1, &info);
    EXPECT_EQ(info.advance, 11);
    int32_t bpr = 0;
    EXPECT_NE(MH_fntGetCharGlyph(1, 'A', 5, 4, &bpr), nullptr);
    EXPECT_EQ(bpr, 8);
}

} // namespace
