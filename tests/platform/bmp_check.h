// Checks a BMP file the natives wrote with ImageMagick: it must open as a Windows 3 bitmap of
// the area's size with the pixels getRGBPixels reads there.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/vm/shell_command.h"

// Writes bmp to path; rgb holds w x h pixels as 0xRRGGBB, rows top to bottom.
inline void expectBmpOpensWith(const std::string& path, const std::vector<uint8_t>& bmp, int32_t w,
                               int32_t h, const std::vector<uint32_t>& rgb) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bmp.data()), std::streamsize(bmp.size()));
    const size_t rowBytes = (3 * size_t(w) + 3) & ~size_t(3);
    EXPECT_EQ(bmp.size(), 54 + rowBytes * h);
    EXPECT_EQ(shellOutput("identify -format '%m %wx%h' " + path),
              "BMP3 " + std::to_string(w) + "x" + std::to_string(h));
    const std::string raw = shellOutput("convert " + path + " -depth 8 rgb:-");
    ASSERT_EQ(raw.size(), size_t(w) * h * 3);
    ASSERT_EQ(rgb.size(), size_t(w) * h);
    for (size_t i = 0; i < rgb.size(); i++) {
        const uint32_t got = uint32_t(uint8_t(raw[3 * i])) << 16 |
                             uint32_t(uint8_t(raw[3 * i + 1])) << 8 | uint8_t(raw[3 * i + 2]);
        ASSERT_EQ(got, rgb[i]) << "pixel " << i % w << "," << i / w;
    }
}
