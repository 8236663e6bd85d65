// Arcs and polygons beyond what the X server comparison shows: degrees in, limits, the dotted
// stroke through a clip, and the dirty box.
#include <gtest/gtest.h>

#include "tests/graphics/canvas.h"

namespace {

// Compares arcs as sets of inked pixels, so two calls count as equal when they cover the same
// points, in whatever order they were drawn.
class Arcs : public ::testing::Test {
protected:
    void SetUp() override { gfx_init(); }
    PixelSet arc(int32_t x, int32_t y, int32_t w, int32_t h, int32_t start, int32_t extent,
                 bool fill = false) {
        // A fresh canvas and context for each call, so that no ink or stroke counter carries over
        // between the two sides of a comparison.
        Canvas c(64, 64);
        GraphicsContext ctx = contextFor(c);
        if (fill)
            gfx_fill_arc(c.data(), c.bpl, x, y, w, h, start, extent, &ctx);
        else
            gfx_draw_arc(c.data(), c.bpl, x, y, w, h, start, extent, &ctx);
        return c.inked();
    }
};

// Pairs of angles that must cover the same points. Going back 90 from 90 is the sweep from 0 to
// 90, extents beyond a full turn count as one turn, and whole turns in the start drop out.
// INT32_MAX as a start is 127 degrees once its whole turns are removed.
TEST_F(Arcs, AnglesInDegrees) {
    EXPECT_EQ(arc(5, 5, 30, 20, 90, -90), arc(5, 5, 30, 20, 0, 90));
    EXPECT_EQ(arc(5, 5, 30, 20, 0, 360), arc(5, 5, 30, 20, 0, 720));
    EXPECT_EQ(arc(5, 5, 30, 20, 45, 90), arc(5, 5, 30, 20, 45 + 360 * 5, 90));
    EXPECT_EQ(arc(5, 5, 30, 20, 0, 360, true), arc(5, 5, 30, 20, 10, 720, true));
    EXPECT_EQ(arc(5, 5, 30, 20, 0, -360, true), arc(5, 5, 30, 20, 0, 360, true));
    // 359 degrees leave a wedge open: fewer pixels than the whole ellipse.
    EXPECT_LT(arc(5, 5, 40, 40, 0, 359, true).size(), arc(5, 5, 40, 40, 0, 360, true).size());
    // Extreme angles neither overflow nor draw garbage.
    EXPECT_EQ(arc(5, 5, 30, 20, INT32_MAX, INT32_MIN), arc(5, 5, 30, 20, INT32_MAX % 360, -720));
}

// A box of width 10 at x 10 inks columns 10 to 20, which is eleven of them: the outline includes
// the far edge.
TEST_F(Arcs, FullCircleOutlineReachesXPlusW) {
    PixelSet p = arc(10, 10, 10, 10, 0, 360);
    int maxX = 0, maxY = 0;
    for (auto [x, y] : p) maxX = std::max(maxX, x), maxY = std::max(maxY, y);
    EXPECT_EQ(maxX, 20);
    EXPECT_EQ(maxY, 20);
}

TEST_F(Arcs, EmptyAndRefusedBoxesDrawNothingAndMarkNothing) {
    uint16_t* screen = gfx_screen_pixels();
    const int32_t bpl = gfx_current_display().bytesPerLine;
    GraphicsContext ctx{};
    gfx_init_context(&ctx);
    // The clip is opened to the whole display so that it cannot be what keeps the arcs from being
    // drawn.
    Rect full{0, 0, gfx_current_display().width, gfx_current_display().height};
    gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&full));
    gfx_reset_dirty_rect();
    // Zero and negative sides, then sides above 32767, the largest signed 16-bit value. The first
    // pair names the type and the others take it over.
    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-3, 5}, {32768, 10}, {10, 40000}}) {
        gfx_draw_arc(screen, bpl, 2, 2, w, h, 0, 360, &ctx);
        gfx_fill_arc(screen, bpl, 2, 2, w, h, 0, 360, &ctx);
    }
    Rect* d = gfx_get_dirty_rect();
    // Four zeros are what the box holds after a reset with nothing marked since.
    EXPECT_EQ((std::vector<int32_t>{d->x0, d->y0, d->x1, d->y1}),
              (std::vector<int32_t>{0, 0, 0, 0}));
    EXPECT_TRUE(arc(5, 5, 0, 20, 0, 360).empty());
}

TEST_F(Arcs, DirtyBoxCoversTheOutlineAndStaysInsideTheClip) {
    uint16_t* screen = gfx_screen_pixels();
    const int32_t bpl = gfx_current_display().bytesPerLine;
    GraphicsContext ctx{};
    gfx_init_context(&ctx);
    Rect full{0, 0, gfx_current_display().width, gfx_current_display().height};
    gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&full));
    auto dirty = [] {
        Rect* r = gfx_get_dirty_rect();
        return std::vector<int32_t>{r->x0, r->y0, r->x1, r->y1};
    };
    gfx_reset_dirty_rect();
    gfx_draw_arc(screen, bpl, 10, 20, 10, 10, 0, 360, &ctx);
    // The right and bottom limits are one past the last pixel: the outline reaches 20 and 30,
    // which gives 21 and 31.
    EXPECT_EQ(dirty(), (std::vector<int32_t>{10, 20, 21, 31}));
    gfx_reset_dirty_rect();
    gfx_fill_arc(screen, bpl, 10, 20, 10, 10, 0, 360, &ctx);
    // The fill stops one pixel before the outline in both directions, so its box ends at 20 and
    // 30.
    EXPECT_EQ(dirty(), (std::vector<int32_t>{10, 20, 20, 30}));
    // A circle hanging off the left and top of the screen marks only what is on it.
    gfx_reset_dirty_rect();
    gfx_draw_arc(screen, bpl, -30, -40, 60, 60, 0, 360, &ctx);
    // The far edges lie at -30 + 60 = 30 and -40 + 60 = 20, plus one for the limit. The left and
    // top are cut to 0.
    EXPECT_EQ(dirty(), (std::vector<int32_t>{0, 0, 31, 21}));
    // Wholly outside the clip: nothing.
    gfx_reset_dirty_rect();
    gfx_draw_arc(screen, bpl, -100, -100, 50, 50, 0, 360, &ctx);
    EXPECT_EQ(dirty(), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(Arcs, DottedArcKeepsItsPatternThroughTheClip) {
    Canvas whole(80, 80), clipped(80, 80);
    GraphicsContext a = contextFor(whole), b = contextFor(clipped);
    gfx_set_context(&a, kGfxItemStrokeStyle, 1);
    gfx_set_context(&b, kGfxItemStrokeStyle, 1);
    // Its right limit is exclusive, so columns 0 to 39 remain, matching the x < 40 test below. The
    // arc spans columns 5 to 66 and is really cut by it.
    Rect half{0, 0, 40, 80};
    gfx_set_context(&b, kGfxItemClip, reinterpret_cast<intptr_t>(&half));
    gfx_draw_arc(whole.data(), whole.bpl, 5, 7, 61, 43, 20, 300, &a);
    gfx_draw_arc(clipped.data(), clipped.bpl, 5, 7, 61, 43, 20, 300, &b);
    // The dot counter has to advance for clipped pixels as well; otherwise the dots would shift
    // wherever the arc comes back into the clip.
    EXPECT_EQ(a.strokeCounter, b.strokeCounter);
    PixelSet cut;
    for (auto [x, y] : whole.inked())
        if (x < 40) cut.insert({x, y});
    EXPECT_EQ(clipped.inked(), cut);
    // Dotted really leaves gaps: fewer pixels than the solid outline.
    EXPECT_LT(whole.inked().size(), arc(5, 7, 61, 43, 20, 300).size() * 3 / 4);
    // The circle loop advances the context's own counter too.
    Canvas circle(80, 80);
    GraphicsContext c = contextFor(circle);
    gfx_set_context(&c, kGfxItemStrokeStyle, 1);
    // Equal sides select the circle loop, which the 61 by 43 arc above does not reach.
    gfx_draw_arc(circle.data(), circle.bpl, 5, 5, 40, 40, 0, 360, &c);
    EXPECT_GT(c.strokeCounter, 10);
}

TEST_F(Arcs, ExclusiveOrFillTwiceRestores) {
    Canvas c(64, 64);
    // A background that varies from pixel to pixel, so that a pixel restored to a wrong value
    // shows up.
    for (size_t i = 0; i < c.pixels.size(); ++i) c.pixels[i] = uint16_t(i * 31);
    const auto before = c.pixels;
    GraphicsContext ctx = contextFor(c, 0x5555);
    gfx_set_context(&ctx, kGfxItemXorMode, 1);
    // Both passes must touch the same pixels equally often, because a value XORed twice with the
    // same colour comes back unchanged.
    for (int i = 0; i < 2; ++i) gfx_fill_arc(c.data(), c.bpl, 3, 4, 50, 41, 30, 250, &ctx);
    EXPECT_EQ(c.pixels, before);
}

TEST_F(Arcs, Polygons) {
    Canvas c(32, 32);
    GraphicsContext ctx = contextFor(c);
    const Point two[] = {{1, 1}, {20, 20}};
    gfx_draw_polygon(c.data(), c.bpl, 2, two, &ctx);
    // Two points are accepted with the answer 1 but ink nothing, unlike the 0 given for a refused
    // polygon further down.
    EXPECT_EQ(gfx_fill_polygon(c.data(), c.bpl, 2, two, 0, &ctx), 1);
    EXPECT_TRUE(c.inked().empty());

    const Point tri[] = {{2, 2}, {20, 4}, {6, 18}};
    gfx_draw_polygon(c.data(), c.bpl, 3, tri, &ctx);
    Canvas lines(32, 32);
    GraphicsContext lctx = contextFor(lines);
    // The outline closes itself: the modulo takes the third edge from the last point back to the
    // first.
    for (int i = 0; i < 3; ++i)
        gfx_draw_line(lines.data(), lines.bpl, tri[i].x, tri[i].y, tri[(i + 1) % 3].x,
                      tri[(i + 1) % 3].y, &lctx);
    EXPECT_EQ(c.inked(), lines.inked());

    // The fill adds the origin through its horizontal lines and spans left to right edge.
    Canvas f(32, 32);
    GraphicsContext fctx = contextFor(f);
    Point origin{3, 1};
    gfx_set_context(&fctx, kGfxItemOrigin, reinterpret_cast<intptr_t>(&origin));
    const Point square[] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
    gfx_fill_polygon(f.data(), f.bpl, 4, square, 0, &fctx);
    PixelSet want;
    // The square covers rows 0 to 3 and is moved by the origin (3, 1). The bottom edge is left
    // out, giving rows 1 to 3, while both side edges are inked, giving columns 3 to 7.
    for (int y = 1; y < 4; ++y)
        for (int x = 3; x <= 7; ++x) want.insert({x, y});
    EXPECT_EQ(f.inked(), want);

    // A polygon reaching billions of rows above the screen is refused, not walked.
    const Point tall[] = {{0, INT32_MIN + 5}, {20, 10}, {0, 20}};
    // The rise from INT32_MIN + 5 to 20 does not fit in 32 bits, so the answer has to be 0.
    EXPECT_EQ(gfx_fill_polygon(c.data(), c.bpl, 3, tall, 0, &ctx), 0);
    // One with no rise at all has no spans and no rows to walk.
    Canvas flatCanvas(32, 32);
    GraphicsContext flatCtx = contextFor(flatCanvas);
    // All points share row 5, so the extreme x must not matter. Both values of the fill argument
    // are tried.
    const Point flat[] = {{2, 5}, {20, 5}, {9, 5}, {INT32_MIN, 5}};
    EXPECT_EQ(gfx_fill_polygon(flatCanvas.data(), flatCanvas.bpl, 4, flat, 0, &flatCtx), 1);
    EXPECT_EQ(gfx_fill_polygon(flatCanvas.data(), flatCanvas.bpl, 4, flat, 1, &flatCtx), 1);
    EXPECT_TRUE(flatCanvas.inked().empty());

    int32_t x0, y0, x1, y1;
    // These limits are the outermost points themselves, 20 and 18, not one past them as in the
    // dirty box.
    poly_bounds(tri, 3, &x0, &y0, &x1, &y1);
    EXPECT_EQ((std::vector<int32_t>{x0, y0, x1, y1}), (std::vector<int32_t>{2, 2, 20, 18}));
}

} // namespace
