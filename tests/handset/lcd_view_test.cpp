// The LCD colour conversion: every RGB565 value, lit and dimmed, against the rules written out
// plainly (channel expansion, then 80 percent truncated while the backlight is off).
#include "handset/lcd_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t expected(uint16_t p, bool dim) {
    uint32_t r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
    uint32_t c[3] = {r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4, b5 << 3 | b5 >> 2};
    if (dim)
        for (uint32_t& v : c) v = static_cast<uint32_t>(v * 0.8);
    return 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
}

TEST(LcdConversion, EveryPixelValueLitAndDimmed) {
    std::vector<uint16_t> all(65536 + 3); // an odd length runs the tail after the wide loop
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint16_t>(i * 40503u);
    for (uint32_t v = 0; v < 65536; ++v) all[v] = static_cast<uint16_t>(v);
    std::vector<uint32_t> out(all.size());
    for (bool dim : {false, true}) {
        lcdConvertRow(all.data(), out.data(), static_cast<int32_t>(all.size()), dim);
        int wrong = 0;
        for (size_t i = 0; i < all.size(); ++i) wrong += out[i] != expected(all[i], dim);
        EXPECT_EQ(wrong, 0) << (dim ? "dimmed" : "lit");
    }
    EXPECT_EQ(expected(0xFFFF, false), 0xFFFFFFFFu); // white stays white
    EXPECT_EQ(expected(0xFFFF, true), 0xFFCCCCCCu);  // 204, 204, 204
}

} // namespace
