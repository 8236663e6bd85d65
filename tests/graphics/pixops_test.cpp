// Blend, exclusive or and dotted strokes give the documented pixel values.
#include <gtest/gtest.h>

#include "graphics/pixop_kernels.h"
#include "tests/graphics/canvas.h"

namespace {

// One pixel through the function object the loops use for the binding.
uint32_t applyOp(PixelOpBinding binding, uint32_t s, uint32_t d) {
    uint32_t result = 0;
    gfxk::withOp(binding, [&](auto op) { result = op(s, d); });
    return result;
}

class PixelOps : public ::testing::Test {
protected:
    void SetUp() override { gfx_init(); }
};

TEST_F(PixelOps, ChannelMasksOfRgb565) {
    const ChannelMasks& m = gfx_channel_masks();
    EXPECT_EQ(m.red, 0xF800u);
    EXPECT_EQ(m.green, 0x07E0u);
    EXPECT_EQ(m.blue, 0x001Fu);
    EXPECT_EQ((std::vector<int32_t>{m.redShift, m.greenShift, m.blueShift}),
              (std::vector<int32_t>{11, 5, 0}));
    EXPECT_EQ((std::vector<int32_t>{m.redMax, m.greenMax, m.blueMax}),
              (std::vector<int32_t>{31, 63, 31}));
    EXPECT_EQ(m.half, 0xF7DEu);
    EXPECT_EQ(m.low, 0x0821u);
}

TEST_F(PixelOps, BlendValues) {
    struct Case {
        int32_t level, src, dst, want;
    };
    const Case cases[] = {
        {128, 0xFFFF, 0x0000, 0x7BEF}, // level blend, truncating per channel
        {100, 0xFFFF, 0x0000, 0x8410}, // 88..119: exact half, low bits round up
        {100, 0x0821, 0x0000, 0x0821}, {88, 0xF800, 0x001F, 0x8010},
        {119, 0x0000, 0x0000, 0x0000}, {0, 0xFFFF, 0x1234, 0x1234}, // level 0 keeps the destination
        {254, 0xFFFF, 0x0000, 0xF7DE}, // (254 s + 2 d) >> 8, not the source
        {87, 0xFFFF, 0x0000, 0x52AA},  {120, 0xFFFF, 0x0000, 0x73AE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(applyOp({kPixOpBlend, c.level}, c.src, c.dst), c.want);
        // The context path (the loops the primitives use) agrees with the operation.
        Canvas canvas(3, 2, uint16_t(c.dst));
        GraphicsContext ctx = contextFor(canvas, uint16_t(c.src));
        gfx_set_context(&ctx, kGfxItemBlendLevel, c.level);
        gfx_fill_rect(canvas.data(), canvas.bpl, 0, 0, 3, 2, &ctx);
        for (uint16_t p : canvas.pixels) EXPECT_EQ(p, c.want);
        Canvas src(3, 1, uint16_t(c.src)), dst(3, 1, uint16_t(c.dst));
        gfx_copy_rect(dst.data(), dst.bpl, 0, 0, 3, 1, src.data(), src.bpl, 0, 0, &ctx);
        for (uint16_t p : dst.pixels) EXPECT_EQ(p, c.want);
    }
}

TEST_F(PixelOps, OperationCodes) {
    EXPECT_EQ(applyOp({1, 0}, 0xF0F0, 0xFF00), 0xF000u);
    EXPECT_EQ(applyOp({2, 0}, 0xF0F0, 0xFF00), 0xFFF0u);
    EXPECT_EQ(applyOp({3, 0}, 0xF0F0, 0xFF00), 0x0FF0u);
    // Codes without an operation store the source.
    EXPECT_EQ(applyOp({0, 0}, 0xF0F0, 0xFF00), 0xF0F0u);
    EXPECT_EQ(applyOp({4, 0}, 0xF0F0, 0xFF00), 0xF0F0u);
    int32_t counter = 0;
    std::vector<uint32_t> got;
    for (int i = 0; i < 6; ++i)
        got.push_back(applyOp({11, reinterpret_cast<intptr_t>(&counter)}, 1, 0));
    EXPECT_EQ(got, (std::vector<uint32_t>{0, 1, 1, 0, 0, 1}));
}

TEST_F(PixelOps, DottedStrokePattern) {
    Canvas canvas(8, 3);
    GraphicsContext ctx = contextFor(canvas);
    gfx_set_context(&ctx, kGfxItemStrokeStyle, 1);
    // Pixels 2, 3, 6, 7 (counting from 1) are drawn, whichever end the line starts at.
    gfx_draw_hline(canvas.data(), canvas.bpl, 7, 0, 0, &ctx);
    EXPECT_EQ(canvas.inked(), (PixelSet{{1, 0}, {2, 0}, {5, 0}, {6, 0}}));
    // The counter runs on across primitives until the style is set again.
    gfx_draw_line(canvas.data(), canvas.bpl, 0, 1, 3, 1, &ctx);
    // Pixels 9 to 12: skip, draw, draw, skip.
    EXPECT_EQ(canvas.inked(), (PixelSet{{1, 0}, {2, 0}, {5, 0}, {6, 0}, {1, 1}, {2, 1}}));
    gfx_set_context(&ctx, kGfxItemStrokeStyle, 1);
    EXPECT_EQ(ctx.strokeCounter, 0);
    gfx_draw_line(canvas.data(), canvas.bpl, 0, 2, 3, 2, &ctx);
    EXPECT_EQ(canvas.at(0, 2), 0);
    EXPECT_EQ(canvas.at(1, 2), 0xFFFF);
    // A copied context counts in its own words, never through a pointer to the original.
    GraphicsContext copy = ctx;
    gfx_put_pixel(canvas.data(), canvas.bpl, 7, 2, &copy);
    EXPECT_EQ(copy.strokeCounter, ctx.strokeCounter + 1);
}

TEST_F(PixelOps, ExclusiveOrLineTwiceRestores) {
    Canvas canvas(20, 20);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) canvas.pixels[i] = uint16_t(i * 37);
    const auto before = canvas.pixels;
    GraphicsContext ctx = contextFor(canvas, 0xA5A5);
    gfx_set_context(&ctx, kGfxItemXorMode, 1);
    for (int pass = 0; pass < 2; ++pass) {
        gfx_draw_line(canvas.data(), canvas.bpl, 1, 2, 18, 13, &ctx);
        gfx_fill_rect(canvas.data(), canvas.bpl, 4, 4, 5, 7, &ctx);
        if (pass == 0) {
            EXPECT_NE(canvas.pixels, before);
        }
    }
    EXPECT_EQ(canvas.pixels, before);
}

TEST_F(PixelOps, MaskBuilders) {
    uint8_t mask[4] = {};
    const uint8_t indices[2][5] = {{1, 0, 1, 1, 0}, {0, 0, 0, 0, 1}};
    mask_from_indices(mask, 2, 3, 0, 5, 2, &indices[0][0], 5, 0);
    // Bits start at position 3 of each row.
    EXPECT_EQ(mask[0], 0x08 | 0x20 | 0x40);
    EXPECT_EQ(mask[1], 0x00);
    EXPECT_EQ(mask[2], 0x80);
    uint8_t rgbMask[1] = {};
    const uint32_t words[4] = {0xFF00FF, 1, 0xFF00FF, 2};
    mask_from_rgb(rgbMask, 1, 0, 0, 4, 1, words, 4, 0xFF00FF);
    EXPECT_EQ(rgbMask[0], 0x0A);
}

TEST_F(PixelOps, RowFillMatchesAPlainLoopAtEveryAlignment) {
    for (int offset = 0; offset < 3; ++offset)
        for (int n = 0; n < 40; ++n)
            for (uint16_t v : {uint16_t(0x1234), uint16_t(0xABAB), uint16_t(0)}) {
                std::vector<uint16_t> row(48, 0x7777);
                fb_fill_row(row.data() + offset, n, v);
                for (int i = 0; i < 48; ++i)
                    ASSERT_EQ(row[i], (i >= offset && i < offset + n) ? v : 0x7777)
                        << offset << " " << n << " " << i;
            }
}

} // namespace
