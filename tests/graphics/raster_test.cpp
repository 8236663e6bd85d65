// Lines, rectangles, copies and clipping give exact pixel sets; screen drawing marks the dirty
// rectangle.
#include <gtest/gtest.h>

#include "handset/services/lcd.h"
#include "tests/graphics/canvas.h"

namespace {

// Draws with one primitive at a time and compares the resulting pixels with an explicit set or
// with a plain loop. Most tests paint into an off-screen canvas through a context that holds the
// colour, clip, origin and mode, so those have to be set before the drawing call. The clip helpers
// are called directly with numbers. The screen test uses the one shared dirty rectangle and resets
// it before each group of calls, since drawing only extends it.
class Raster : public ::testing::Test {
protected:
    void SetUp() override { gfx_init(); }
};

// The line runs from (xa, ya) to (xb, yb), and the direction matters for ties. Clip rectangles
// leave out their right and bottom edges.
struct LineCase {
    const char* name;
    int32_t xa, ya, xb, yb;
    Rect clip; // x1 == 0: the whole canvas
    std::vector<std::pair<int, int>> pixels;
};

TEST_F(Raster, LinesPlotExactPixels) {
    // From (0, 0) to (4, 2) the ideal y at x = 1 is 0.5, and going right steps to 1. In reverse, y
    // at x = 3 is 1.5, and the line stays on 2. Both rules choose the larger y here, so the two
    // cases cover the same pixels.
    const LineCase cases[] = {
        {"x-major tie steps when going right",
         0,
         0,
         4,
         2,
         {},
         {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {"reverse tie does not step", 4, 2, 0, 0, {}, {{4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
        {"y-major", 1, 1, 2, 5, {}, {{1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}}},
        {"diagonal", 5, 5, 2, 2, {}, {{5, 5}, {4, 4}, {3, 3}, {2, 2}}},
        {"single point", 3, 3, 3, 3, {}, {{3, 3}}},
        {"clipped at both ends",
         -5,
         2,
         20,
         2,
         {0, 0, 10, 10},
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}}},
        {"clipped diagonal", -2, -2, 3, 3, {0, 0, 10, 10}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"entirely left of the clip", -9, 0, -1, 9, {0, 0, 10, 10}, {}},
        {"clip cuts to one pixel", 0, 4, 9, 4, {4, 0, 5, 10}, {{4, 4}}},
        // Ends further apart than 32 bits reach: the slope must not wrap.
        {"diagonal from one end of the plane to the other",
         INT32_MIN,
         INT32_MIN,
         INT32_MAX,
         INT32_MAX,
         {0, 0, 10, 10},
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}},
        {"shallow line from far left to far right",
         -2000000000,
         7,
         2000000000,
         3,
         {0, 0, 10, 10},
         {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {9, 4}}},
    };
    // In the shallow case the true y is 5 at x = 0 and just under 5 at x = 9, which truncates to
    // 4. The expected pixels are those of a line redrawn from (0, 5) to (9, 4), with its step
    // halfway at x = 5, not those of the unclipped slope.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(12, 12);
        GraphicsContext ctx = contextFor(canvas);
        // The context item takes the address of the rectangle as an integer. Cases with an empty
        // clip keep the one contextFor set up.
        if (c.clip.x1) gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&c.clip));
        gfx_draw_line(canvas.data(), canvas.bpl, c.xa, c.ya, c.xb, c.yb, &ctx);
        // Sets are compared, so the plotting order in the table plays no part and a pixel written
        // twice would not show.
        EXPECT_EQ(canvas.inked(), PixelSet(c.pixels.begin(), c.pixels.end()));
    }
}

TEST_F(Raster, LineAndItsReverseCoverTheSamePixelsWithoutTies) {
    // Each canvas collects all 40 lines of one direction; the neighbour check after the loop
    // compares the two sums.
    Canvas a(64, 64), b(64, 64);
    GraphicsContext ca = contextFor(a), cb = contextFor(b);
    for (int k = 0; k < 40; ++k) {
        // The remainders keep every end inside the canvas; k = 0 gives (0, 0) to (5, 3).
        int x0 = (k * 13) % 64, y0 = (k * 29) % 64, x1 = (k * 7 + 5) % 64, y1 = (k * 17 + 3) % 64;
        gfx_draw_line(a.data(), a.bpl, x0, y0, x1, y1, &ca);
        gfx_draw_line(b.data(), b.bpl, x1, y1, x0, y0, &cb);
        // Only an exact tie of the error term may move a pixel; the end points never move.
        EXPECT_EQ(a.at(x0, y0), 0xFFFF);
        EXPECT_EQ(b.at(x1, y1), 0xFFFF);
    }
    // Every pixel of one is within one row or column of a pixel of the other.
    for (auto [x, y] : a.inked()) {
        // The bounds are tested before the pixel is read, so a neighbour beyond the edge is never
        // looked up.
        bool near = false;
        for (int dx = -1; dx <= 1 && !near; ++dx)
            for (int dy = -1; dy <= 1 && !near; ++dy)
                near = x + dx >= 0 && y + dy >= 0 && x + dx < 64 && y + dy < 64 &&
                       b.at(x + dx, y + dy) != 0;
        EXPECT_TRUE(near) << x << "," << y;
    }
}

TEST_F(Raster, RectanglesFillsAndOutlines) {
    struct Case {
        const char* name;
        bool fill;
        int32_t x, y, w, h;
        Rect clip;
        Rect expectBox; // filled area for fills; bounding box of the outline for outlines
        int32_t count;
    };
    // The 4 x 3 outline spans 5 x 4 pixels and its border is 2 * (4 + 3) = 14 of them. The clipped
    // fill keeps columns and rows 0 to 4 of a square that starts at -5, which is 25.
    const Case cases[] = {
        {"fill", true, 2, 3, 4, 2, {}, {2, 3, 6, 5}, 8},
        {"fill clipped at the top left", true, -5, -5, 10, 10, {0, 0, 16, 16}, {0, 0, 5, 5}, 25},
        {"fill clipped to zero width", true, 2, 2, 5, 5, {8, 0, 8, 16}, {0, 0, 0, 0}, 0},
        {"fill of width 0", true, 2, 2, 0, 5, {}, {0, 0, 0, 0}, 0},
        {"outline covers (w + 1) x (h + 1)", false, 1, 1, 4, 3, {}, {1, 1, 6, 5}, 14},
        {"outline 1 x 1 is a 2 x 2 square", false, 7, 7, 1, 1, {}, {7, 7, 9, 9}, 4},
        {"outline of height 0", false, 1, 1, 4, 0, {}, {0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(16, 16);
        GraphicsContext ctx = contextFor(canvas);
        // x0 is tested too, so that any clip with a nonzero left or right edge is installed,
        // including the zero-width one at 8.
        if (c.clip.x1 || c.clip.x0)
            gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&c.clip));
        if (c.fill)
            gfx_fill_rect(canvas.data(), canvas.bpl, c.x, c.y, c.w, c.h, &ctx);
        else
            gfx_draw_rect(canvas.data(), canvas.bpl, c.x, c.y, c.w, c.h, &ctx);
        PixelSet got = canvas.inked();
        // For a fill, the count equals the area of the box, so together with the bounds below it
        // proves that every pixel of the box is set. An empty result skips those bounds, and the
        // count of 0 does the checking.
        EXPECT_EQ(int32_t(got.size()), c.count);
        for (auto [x, y] : got) {
            EXPECT_GE(x, c.expectBox.x0);
            EXPECT_LT(x, c.expectBox.x1);
            EXPECT_GE(y, c.expectBox.y0);
            EXPECT_LT(y, c.expectBox.y1);
        }
    }
}

TEST_F(Raster, DrawRectTwiceWithXorRestoresTheBuffer) {
    // The list includes a width of 0, which must also leave the buffer as it was.
    for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {0, 4}, {9, 9}}) {
        Canvas canvas(16, 16);
        // A varied background makes a stray or shifted write visible where a uniform one might
        // hide it.
        for (size_t i = 0; i < canvas.pixels.size(); ++i)
            canvas.pixels[i] = uint16_t(i * 2654435761u >> 7);
        const std::vector<uint16_t> before = canvas.pixels;
        GraphicsContext ctx = contextFor(canvas, 0x5A5A);
        gfx_set_context(&ctx, kGfxItemXorMode, 1);
        gfx_draw_rect(canvas.data(), canvas.bpl, 3, 4, w, h, &ctx);
        if (w == 1 && h == 1) {
            // Each corner is written twice, so a 1 x 1 outline already cancels itself.
            EXPECT_EQ(canvas.pixels, before);
        }
        gfx_draw_rect(canvas.data(), canvas.bpl, 3, 4, w, h, &ctx);
        // Exclusive or with the same colour cancels after an even number of writes, and two equal
        // outlines write each pixel an even number of times in total, corners included.
        EXPECT_EQ(canvas.pixels, before) << w << "x" << h;
    }
}

TEST_F(Raster, CopiesMoveExactBlocks) {
    // The values y * 16 + x + 1 are all different and never 0, so a copied pixel reveals where it
    // came from and cannot be taken for an untouched one.
    Canvas src(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) src.pixels[y * 8 + x] = uint16_t(y * 16 + x + 1);

    // Copy from another buffer, clipped at the left: the cut columns come off the source.
    Canvas dst(8, 8);
    GraphicsContext ctx = contextFor(dst);
    gfx_copy_rect(dst.data(), dst.bpl, -2, 1, 5, 3, src.data(), src.bpl, 1, 2, &ctx);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The block starts at x = -2, so two of its five columns are cut and the source column
            // moves from 1 to 3. Destination row 1 takes source row 2, hence x + 3 and y + 1.
            uint16_t want = (x < 3 && y >= 1 && y < 4) ? src.at(x + 3, y + 1) : 0;
            EXPECT_EQ(dst.at(x, y), want) << x << "," << y;
        }

    // Overlapping move one row down reproduces the source rows exactly.
    Canvas self = src;
    // Source rows 0 to 5 land on rows 1 to 6. Copying from the top would overwrite row 1 before it
    // was read and repeat row 0 all the way down.
    gfx_copy_area(self.data(), self.bpl, 0, 1, 8, 6, 0, 0, &ctx);
    for (int y = 1; y < 7; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(self.at(x, y), src.at(x, y - 1));
    // ... and one row up, top to bottom.
    Canvas up = src;
    gfx_copy_area(up.data(), up.bpl, 1, 0, 6, 7, 2, 1, &ctx);
    for (int y = 0; y < 7; ++y)
        for (int x = 1; x < 7; ++x) EXPECT_EQ(up.at(x, y), src.at(x + 1, y + 1));

    // Masked copy writes only where the mask bit is set (least significant bit first).
    Canvas masked(8, 8);
    const uint8_t mask[2] = {0x05, 0x80}; // row 0: columns 0 and 2; row 1: column 7
    gfx_copy_rect_masked(masked.data(), masked.bpl, 0, 0, 8, 2, src.data(), src.bpl, 0, 0, mask, 1,
                         0, 0, &ctx);
    EXPECT_EQ(masked.inked(), (PixelSet{{0, 0}, {2, 0}, {7, 1}}));

    // Keyed copy: the key is skipped with background -1, replaced otherwise.
    Canvas keyed(8, 8, 7);
    // The key is the value 2 at column 1, the middle of the three copied pixels; its neighbours 1
    // and 3 differ from it.
    ctx.transparent = src.at(1, 0);
    ctx.background = -1;
    gfx_copy_rect_keyed(keyed.data(), keyed.bpl, 0, 0, 3, 1, src.data(), src.bpl, 0, 0, &ctx);
    EXPECT_EQ(keyed.at(0, 0), src.at(0, 0));
    EXPECT_EQ(keyed.at(1, 0), 7);
    // With a background of 0 or more, the key pixel is written in that colour instead of being
    // left out.
    ctx.background = 0x1234;
    gfx_copy_rect_keyed(keyed.data(), keyed.bpl, 0, 0, 3, 1, src.data(), src.bpl, 0, 0, &ctx);
    EXPECT_EQ(keyed.at(1, 0), 0x1234);
}

// Blocks as wide as the buffer's rows are filled and copied as one run; what they touch
// must still be exactly their rows, also when source and destination share the buffer.
TEST_F(Raster, WholeRowBlocksTouchExactlyTheirRows) {
    struct Case {
        const char* name;
        int32_t width; // of the canvas and of the block
        int32_t y, h;  // destination rows
        int32_t sy;    // source rows; -1: a fill
        bool sameBuffer;
    };
    const Case cases[] = {
        {"fill of middle rows", 9, 2, 3, -1, false},
        {"fill of every row, odd width", 7, 0, 6, -1, false},
        {"copy from another buffer", 8, 1, 4, 2, false},
        {"copy within the buffer, apart", 8, 0, 2, 4, true},
        {"copy within the buffer, overlapping downwards", 8, 2, 4, 1, true},
        {"copy within the buffer, overlapping upwards", 8, 1, 4, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas canvas(c.width, 6), other(c.width, 6);
        for (size_t i = 0; i < canvas.pixels.size(); ++i) {
            // The two buffers use separate value ranges, and neither contains the fill colour, so
            // a wrong source shows up at once.
            canvas.pixels[i] = uint16_t(0x100 + i);
            other.pixels[i] = uint16_t(0x800 + i);
        }
        // Row by row, top to bottom, as a plain loop would do it.
        std::vector<uint16_t> want = canvas.pixels;
        // This is a reference, not a copy. When the buffer is shared, the loop below reads rows
        // that it has already overwritten. In the downward case, row 1 goes to row 2, then that
        // new row 2 goes to row 3, so rows 2 to 5 all end up equal to row 1. gfx_copy_rect has to
        // give this result too, unlike gfx_copy_area, which keeps the original rows.
        const std::vector<uint16_t>& from = c.sameBuffer ? want : other.pixels;
        for (int32_t j = 0; j < c.h; ++j)
            for (int32_t x = 0; x < c.width; ++x)
                want[size_t(c.y + j) * c.width + x] =
                    c.sy < 0 ? 0x39E7 : from[size_t(c.sy + j) * c.width + x];
        GraphicsContext ctx = contextFor(canvas, 0x39E7);
        if (c.sy < 0)
            gfx_fill_rect(canvas.data(), canvas.bpl, 0, c.y, c.width, c.h, &ctx);
        else
            gfx_copy_rect(canvas.data(), canvas.bpl, 0, c.y, c.width, c.h,
                          c.sameBuffer ? canvas.data() : other.data(), canvas.bpl, 0, c.sy, &ctx);
        // The whole buffer is compared, so rows above and below the block are covered as well.
        EXPECT_EQ(canvas.pixels, want);
    }
}

TEST_F(Raster, RgbPixelsAndBitmaps) {
    Canvas canvas(8, 4);
    GraphicsContext ctx = contextFor(canvas);
    Rect clip{3, 0, 8, 4};
    gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&clip));
    uint32_t rgb[2][6];
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) rgb[y][x] = uint32_t(x * 40) << 16 | uint32_t(y * 100) << 8;
    // Stride 25 rounds down to 24 bytes (6 words).
    gfx_draw_rgb_pixels(canvas.data(), canvas.bpl, 0, 1, 6, 2, &rgb[0][0], 25, &ctx);
    // The image is drawn at y = 1, so canvas row y shows image row y - 1. The clip removes columns
    // 0 to 2 without shifting the rest.
    for (int y = 1; y < 3; ++y)
        for (int x = 3; x < 6; ++x) EXPECT_EQ(canvas.at(x, y), MH_fbRgbToPixel(rgb[y - 1][x]));
    // The image has red 80 at this column, which would leave a nonzero pixel if the clip were
    // ignored.
    EXPECT_EQ(canvas.at(2, 1), 0);

    Canvas bits(8, 2);
    GraphicsContext bctx = contextFor(bits, 0x1111);
    // A background of -1 leaves the pixels under clear bits alone, so only the set bits appear.
    bctx.background = -1;
    const uint8_t bitmap[2] = {0x81, 0x3C};
    gfx_draw_bitmap(bits.data(), bits.bpl, 0, 0, 8, 2, bitmap, 1, 0, 0, &bctx);
    EXPECT_EQ(bits.inked(), (PixelSet{{0, 0}, {7, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}));

    uint32_t back[3];
    uint16_t px[3] = {0xFFFF, 0xF800, 0x07E0};
    gfx_read_rgb_pixels(px, 6, 0, 0, 3, 1, back, 12);
    // The channels are only shifted up here: 31 << 3 is 0xF8 and 63 << 2 is 0xFC. MH_fbPixelToRgb
    // instead fills the low bits and returns 255 for white.
    EXPECT_EQ(back[0], 0xF8FCF8u);
    EXPECT_EQ(back[1], 0xF80000u);
    EXPECT_EQ(back[2], 0x00FC00u);
}

TEST_F(Raster, ClipRoutines) {
    // This covers columns 2 to 9 and rows 3 to 7; the right and bottom edges lie outside.
    const Rect clip{2, 3, 10, 8};
    int32_t x = 0, w = 20;
    EXPECT_EQ(clip_span(clip, x, 5, w), 1);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(w, 8);
    // A span over columns 0 and 1 ends exactly where the clip begins, so nothing is left.
    x = 0, w = 2;
    EXPECT_EQ(clip_span(clip, x, 5, w), 0);
    x = 0, w = 20;
    EXPECT_EQ(clip_span(clip, x, 8, w), 0);

    int32_t rx = 0, ry = 0, rw = 5, rh = 5, sx = 10, sy = 20, mx = 1, my = 2;
    // The rectangle loses two columns and three rows, and the source and mask origins move by the
    // same amounts: 10 to 12, 20 to 23, 1 to 3 and 2 to 5.
    EXPECT_EQ(clip_rect_src_mask(clip, rx, ry, rw, rh, sx, sy, mx, my), 1);
    EXPECT_EQ((std::vector<int32_t>{rx, ry, rw, rh, sx, sy, mx, my}),
              (std::vector<int32_t>{2, 3, 3, 2, 12, 23, 3, 5}));
    // x = 10 is the excluded right edge. An empty result also sets width and height to 0.
    rx = 10, ry = 3, rw = 4, rh = 4;
    EXPECT_EQ(clip_rect(clip, rx, ry, rw, rh), 0);
    EXPECT_EQ(rw, 0);
    EXPECT_EQ(rh, 0);

    // These rectangles share an edge but no pixel. In that case the output keeps its old values.
    Rect a{0, 0, 5, 5}, b{5, 0, 9, 5}, out{-1, -1, -1, -1};
    EXPECT_EQ(rect_intersect(&a, &b, &out), 0);
    EXPECT_EQ(out.x0, -1);
    Rect c{3, 2, 8, 9};
    // The output may be one of the inputs, so the corners must not be overwritten while they are
    // still needed.
    EXPECT_EQ(rect_intersect(&a, &c, &a), 1);
    EXPECT_EQ((std::vector<int32_t>{a.x0, a.y0, a.x1, a.y1}), (std::vector<int32_t>{3, 2, 5, 5}));
    // With one null rectangle there is still a result; with two there is none.
    EXPECT_EQ(rect_intersect(nullptr, &c, &out), 1);
    EXPECT_EQ(rect_intersect(nullptr, nullptr, &out), 0);
}

TEST_F(Raster, ScreenDrawingMarksTheDirtyRectangle) {
    uint16_t* screen = gfx_screen_pixels();
    const int32_t bpl = gfx_current_display().bytesPerLine;
    ASSERT_EQ(screen, MH_fbGetBuffer());
    GraphicsContext ctx{};
    gfx_init_context(&ctx);
    // The clip is opened to the full display, so that only coordinates off the screen are cut.
    Rect full{0, 0, gfx_current_display().width, gfx_current_display().height};
    gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&full));
    auto dirty = [] {
        Rect* r = gfx_get_dirty_rect();
        return std::vector<int32_t>{r->x0, r->y0, r->x1, r->y1};
    };

    gfx_reset_dirty_rect();
    gfx_put_pixel(screen, bpl, 5, 7, &ctx);
    EXPECT_EQ(dirty(), (std::vector<int32_t>{5, 7, 6, 8}));
    // The line covers columns 10 to 20 and rows 12 to 30. Joined with the pixel at (5, 7), that
    // gives 5, 7 to 21, 31, with the far edges excluded.
    gfx_draw_line(screen, bpl, 20, 30, 10, 12, &ctx);
    EXPECT_EQ(dirty(), (std::vector<int32_t>{5, 7, 21, 31}));

    // Fully clipped drawing leaves it alone.
    gfx_reset_dirty_rect();
    // This visible pixel sets a known rectangle, which the two clipped calls after it must not
    // change.
    gfx_put_pixel(screen, bpl, 1, 1, &ctx);
    gfx_draw_line(screen, bpl, -10, 0, -1, 50, &ctx);
    gfx_fill_rect(screen, bpl, -10, -10, 5, 5, &ctx);
    EXPECT_EQ(dirty(), (std::vector<int32_t>{1, 1, 2, 2}));

    // RGB pixels on the screen reach the flush too.
    gfx_reset_dirty_rect();
    const uint32_t rgb[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    gfx_draw_rgb_pixels(screen, bpl, 40, 50, 2, 2, rgb, 8, &ctx);
    EXPECT_EQ(dirty(), (std::vector<int32_t>{40, 50, 42, 52}));

    // Off-screen drawing never touches it.
    gfx_reset_dirty_rect();
    Canvas off(8, 8);
    // The same context is used, so it is the target buffer that decides whether the rectangle is
    // marked.
    gfx_fill_rect(off.data(), off.bpl, 0, 0, 4, 4, &ctx);
    EXPECT_EQ(dirty(), (std::vector<int32_t>{0, 0, 0, 0}));

    // A zero-width dirty area counts as drawn and is extended, not replaced.
    Rect line{3, 3, 3, 9}, out;
    // The first four arguments are position and size, so the new area runs from (10, 1) to (12,
    // 3). Joined with the line at x = 3, it gives 3, 1 to 12, 9.
    EXPECT_EQ(dirty_union(10, 1, 2, 2, &line, &out), 1);
    EXPECT_EQ((std::vector<int32_t>{out.x0, out.y0, out.x1, out.y1}),
              (std::vector<int32_t>{3, 1, 12, 9}));
}

TEST_F(Raster, OriginMovesDestinationsNotCopySources) {
    Canvas canvas(16, 16);
    GraphicsContext ctx = contextFor(canvas);
    Point origin{4, 5};
    gfx_set_context(&ctx, kGfxItemOrigin, reinterpret_cast<intptr_t>(&origin));
    gfx_put_pixel(canvas.data(), canvas.bpl, 1, 1, &ctx);
    EXPECT_EQ(canvas.inked(), (PixelSet{{5, 6}}));
    canvas.pixels[0] = 0x4321;
    gfx_copy_area(canvas.data(), canvas.bpl, 0, 0, 1, 1, 0, 0, &ctx);
    // The source (0, 0) is read as given, while the destination (0, 0) moves to (4, 5). Had the
    // source moved too, the blank pixel at (4, 5) would have been copied onto itself.
    EXPECT_EQ(canvas.at(4, 5), 0x4321);
}

} // namespace
