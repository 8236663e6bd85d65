// The graphics context's items, set and read back.
#include <gtest/gtest.h>

#include "handset/services/lcd.h"
#include "tests/graphics/canvas.h"

namespace {

// Sets items on a graphics context and reads them back, partly through gfx_get_context and partly
// from the structure itself. The fixture gives each test a freshly initialised context, and within
// a test the calls build on each other, so their order matters. The last test leaves the context
// aside and follows frame buffer handles to their pixels.
class Context : public ::testing::Test {
protected:
    void SetUp() override {
        gfx_init();
        gfx_init_context(&ctx);
    }
    GraphicsContext ctx{};
    std::vector<int32_t> clipRead() {
        // The odd starting values show whether the call wrote anything at all.
        Rect r{-7, -7, -7, -7};
        gfx_get_context(&ctx, kGfxItemClip, &r);
        return {r.x0, r.y0, r.x1, r.y1};
    }
    int32_t item(int32_t i) {
        int32_t v = -99;
        gfx_get_context(&ctx, i, &v);
        return v;
    }
};

TEST_F(Context, Defaults) {
    EXPECT_EQ(ctx.flags, 0);
    EXPECT_EQ(item(kGfxItemForeground), 0x0000);
    EXPECT_EQ(item(kGfxItemBackground), 0xFFFF);
    EXPECT_EQ(item(kGfxItemTransparent), -1);
    EXPECT_EQ(item(kGfxItemBlendLevel), 255);
    EXPECT_EQ(item(kGfxItemXorMode), 0);
    // Clipping off: reading item 0 leaves the caller's rectangle alone.
    EXPECT_EQ(clipRead(), (std::vector<int32_t>{-7, -7, -7, -7}));
}

TEST_F(Context, ClipStaysWhereItWasPlaced) {
    Point o{10, 20};
    gfx_set_context(&ctx, kGfxItemOrigin, reinterpret_cast<intptr_t>(&o));
    Rect r{1, 2, 30, 40};
    gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&r));
    // Setting the clip adds the current origin to it: 1 + 10, 2 + 20, 30 + 10 and 40 + 20.
    EXPECT_EQ((std::vector<int32_t>{ctx.clipX0, ctx.clipY0, ctx.clipX1, ctx.clipY1}),
              (std::vector<int32_t>{11, 22, 40, 60}));
    Point o2{5, 5};
    gfx_set_context(&ctx, kGfxItemOrigin, reinterpret_cast<intptr_t>(&o2));
    // The stored clip does not move with the origin, but reading subtracts the new one: 11 - 5 = 6
    // and 60 - 5 = 55.
    EXPECT_EQ(clipRead(), (std::vector<int32_t>{6, 17, 35, 55}));
    // A null pointer puts the origin back to 0, 0; for the clip below it turns clipping off.
    gfx_set_context(&ctx, kGfxItemOrigin, 0);
    Point back{-1, -1};
    gfx_get_context(&ctx, kGfxItemOrigin, &back);
    EXPECT_EQ(back.x, 0);
    EXPECT_EQ(back.y, 0);
    gfx_set_context(&ctx, kGfxItemClip, 0);
    EXPECT_EQ(ctx.flags & kGfxClipOn, 0);
}

TEST_F(Context, OneSlotForBlendDottedAndXor) {
    struct Step {
        int32_t item, value;
        int32_t wantOp, wantLevel;
    };
    const Step steps[] = {
        {kGfxItemBlendLevel, 100, kPixOpBlend, 100},
        {kGfxItemXorMode, 1, kPixOpXor, 100},  // the last set wins
        {kGfxItemXorMode, 0, kPixOpNone, 100}, // clears any op; the level stays readable
        {kGfxItemStrokeStyle, 1, kPixOpDotted, 100},
        {kGfxItemBlendLevel, 300, kPixOpNone, 255}, // out of range: blending off, op removed
        {kGfxItemStrokeStyle, 1, kPixOpDotted, 255},
        {kGfxItemBlendLevel, -5, kPixOpNone, 255},
        {kGfxItemBlendLevel, 254, kPixOpBlend, 254},
        {kGfxItemStrokeStyle, 0, kPixOpNone, 254},
    };
    // The steps share one context, so each starts from the operation and level the previous one
    // left, and reordering them changes the expected values.
    for (const Step& s : steps) {
        gfx_set_context(&ctx, s.item, s.value);
        EXPECT_EQ(ctx.pixelOp, s.wantOp) << s.item << "=" << s.value;
        EXPECT_EQ(item(kGfxItemBlendLevel), s.wantLevel);
        // The xor item reads back 1 for whichever operation is in the slot, blending and dotted
        // strokes included.
        EXPECT_EQ(item(kGfxItemXorMode), s.wantOp != kPixOpNone ? 1 : 0);
    }
}

TEST_F(Context, FrameBufferHandlesResolve) {
    gfx_init_screen_frame_buffer();
    FrameBuffer* screen = gfx_frame_buffer(gfx_screen_frame_buffer_handle());
    ASSERT_EQ(screen, gfx_screen_frame_buffer());
    EXPECT_EQ(screen->width, gfx_current_display().width);
    EXPECT_EQ(screen->bytesPerLine, gfx_current_display().bytesPerLine);
    EXPECT_EQ(gfx_frame_buffer_pixels(screen), MH_fbGetBuffer());

    // An off-screen buffer lives in the arena; a stand-in arena resolves references here.
    static std::vector<uint8_t> arena(4096);
    // The vector is static, so the lambda can use it without a capture.
    gfxSetArenaResolver(
        [](uint32_t ref) -> uint8_t* { return ref < arena.size() ? arena.data() + ref : nullptr; });
    // The structure sits at reference 64 and names 128 as the place of its pixels.
    FrameBuffer* fb = reinterpret_cast<FrameBuffer*>(arena.data() + 64);
    *fb = FrameBuffer{3, 2, 6, 16, 128};
    EXPECT_EQ(gfx_frame_buffer(64), fb);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(gfx_frame_buffer_pixels(fb)), arena.data() + 128);
    // Removed again so that later tests do not resolve references into this arena.
    gfxSetArenaResolver(nullptr);
    EXPECT_EQ(gfx_frame_buffer(64), nullptr);
}

} // namespace
