// Hangul and ASCII text through the Graphics and Font natives with our FreeType font library
// (tests/platform/java/lcdui/TextSample.java): the picture is saved for a look, and what the
// natives measure must be where they draw.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "handset/services/fontlib.h"
#include "platform/lcdui_natives.h"
#include "tests/vm/vm_run.h"

namespace {

std::vector<uint32_t> picture;
int32_t pictureWidth = 0, pictureHeight = 0;

void nativePicture() {
    lcdui::NativeArgs a(3, false);
    pictureWidth = a.i(0);
    pictureHeight = a.i(1);
    Ref rgb = a.ref(2);
    picture.assign(arrayElements<uint32_t>(rgb), arrayElements<uint32_t>(rgb) + arrayLength(rgb));
}

void writePng(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, pictureWidth, pictureHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(pictureWidth) * 3);
    for (int32_t y = 0; y < pictureHeight; y++) {
        for (int32_t x = 0; x < pictureWidth; x++) {
            uint32_t p = picture[size_t(y) * pictureWidth + x];
            row[3 * x] = uint8_t(p >> 16);
            row[3 * x + 1] = uint8_t(p >> 8);
            row[3 * x + 2] = uint8_t(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

TEST(TextNatives, HangulAndAsciiInEverySizeAndStyleWhereTheyAreMeasured) {
    ASSERT_EQ(fontLibraryBindIn(DEFAULT_FONT_DIR, "defaultFont.dll"), 0);
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "lcdui.TextSample";
    o.heapBytes = 2u << 20;
    o.beforeRun = [] {
        EXPECT_TRUE(bindTestNative("lcdui/TextSample", "(II[I)V+picture", nativePicture));
    };
    VmRunResult r = runVm(o);
    std::istringstream out(programOutput(r.console));
    std::string line;
    int lines = 0, previousHeight[3] = {};
    while (std::getline(out, line)) {
        if (line == "== end") break;
        SCOPED_TRACE(line);
        std::istringstream in(line.substr(3));
        int size, style, height, width, first, last;
        std::string same;
        ASSERT_TRUE(in >> size >> style >> height >> width >> first >> last >> same);
        lines++;
        // The ink starts at the pen and ends inside the last character's advance (bold and
        // italic may reach one pixel beyond it).
        EXPECT_GE(first, 4);
        EXPECT_LE(last, 4 + width);
        EXPECT_GT(last, 4 + width - 12);
        // The second half drawn at stringWidth of the first joins it pixel for pixel.
        EXPECT_EQ(same, "true");
        if (style == 0) {
            EXPECT_GT(height, previousHeight[0]);
            previousHeight[0] = height;
        }
    }
    EXPECT_EQ(lines, 12) << r.console;
    ASSERT_EQ(picture.size(), size_t(pictureWidth) * pictureHeight);
    const std::string path = std::string(TEST_OUTPUT_DIR) + "/text_natives_sample.png";
    writePng(path);
    std::printf("sample written to %s\n", path.c_str());
}

} // namespace
