/*
 * Draws with the codec's vector functions on small one-byte-per-pixel canvases and compares the
 * result with pictures written out as text. Where a picture would be too large, the tests check a
 * geometric property instead, such as coverage near a line, symmetry or empty margins. Canvas owns
 * the pixels and lends them to the drawing calls through a Frame8, starting from zeros, so any
 * nonzero pixel was drawn. Blending and palette search work on plain arrays and are checked by
 * value.
 */
#include "codec/saf_vector.h"
#include "tests/codec/codec_harness.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using codec_test::Bytes;
using codec_test::picture;

struct Canvas {
    int w, h;
    Bytes px;
    Canvas(int width, int height)
        : w(width), h(height), px(static_cast<size_t>(width * height), 0) {}
    // The frame points into px, so it is valid only while this canvas lives and px keeps its size.
    Frame8 frame() { return {px.data(), w, h}; }
    std::string str() const { return picture(px, w, h, 8); }
    // Both corners are included and nothing is clipped, so the rectangle must lie inside the
    // canvas.
    bool any(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y <= y1; y++)
            for (int x = x0; x <= x1; x++)
                if (px[static_cast<size_t>(y * w + x)]) return true;
        return false;
    }
};

TEST(ThinLine, PlotsBresenhamPixelsInsideTheFrame) {
    // The line from (0, 0) to (1, 3) moves down one row per pixel and changes column halfway. The
    // diagonal is drawn from both ends and must give the same pixels, and the last two lines start
    // or end outside the canvas and keep just their visible part.
    struct Case {
        int x0, y0, x1, y1;
        const char* expected;
    } cases[] = {
        {2, 1, 2, 1, "....\n..1.\n....\n....\n"},  {0, 0, 3, 3, "1...\n.1..\n..1.\n...1\n"},
        {0, 0, 1, 3, "1...\n1...\n.1..\n.1..\n"},  {3, 3, 0, 0, "1...\n.1..\n..1.\n...1\n"},
        {-2, 1, 2, 1, "....\n111.\n....\n....\n"}, {1, -5, 1, 9, ".1..\n.1..\n.1..\n.1..\n"},
    };
    for (const Case& c : cases) {
        Canvas cv(4, 4);
        saf_thin_line(cv.frame(), c.x0, c.y0, c.x1, c.y1, 1);
        EXPECT_EQ(cv.str(), c.expected) << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
    }
}

TEST(WideLine, WidthsCapsAndDegenerateLines) {
    // Width 3: the centre row and one row on each side; caps add a plus at each end.
    Canvas plain(24, 14);
    EXPECT_EQ(saf_wide_line(plain.frame(), 10, 10, 20, 10, 3, 1, 0), 0);
    Canvas capped(24, 14);
    saf_wide_line(capped.frame(), 10, 10, 20, 10, 3, 1, 1);
    for (int y = 0; y < 14; y++)
        for (int x = 0; x < 24; x++) {
            const bool body = y >= 9 && y <= 11 && x >= 10 && x <= 20;
            EXPECT_EQ(plain.px[static_cast<size_t>(y * 24 + x)] != 0, body) << x << "," << y;
            // A plus centred on the end point (10, 10) has arms at (9, 10), (11, 10), (10, 9) and
            // (10, 11). All but the first already lie in the body, so each cap adds a single
            // pixel.
            const bool cap = y == 10 && (x == 9 || x == 21);
            EXPECT_EQ(capped.px[static_cast<size_t>(y * 24 + x)] != 0, body || cap)
                << x << "," << y;
        }
    // Width 2 never has caps: the centre line and the one beside it.
    for (int flag : {0, 1, 2}) {
        Canvas two(24, 14);
        saf_wide_line(two.frame(), 10, 10, 20, 10, 2, 1, flag);
        Canvas expected(24, 14);
        // The expected picture comes from saf_thin_line, so this check relies on the thin-line
        // test above. The second line lies on row 9, above the centre.
        saf_thin_line(expected.frame(), 10, 10, 20, 10, 1);
        saf_thin_line(expected.frame(), 10, 9, 20, 9, 1);
        EXPECT_EQ(two.str(), expected.str()) << "flag " << flag;
    }
    Canvas none(8, 8);
    // Width 0 is reported with a return of 1, whereas a line of no length returns 0. Neither draws
    // anything, even with caps asked for, and both share one canvas for the check below.
    EXPECT_EQ(saf_wide_line(none.frame(), 1, 1, 6, 6, 0, 1, 1), 1);
    EXPECT_EQ(saf_wide_line(none.frame(), 5, 5, 5, 5, 9, 1, 1), 0);
    EXPECT_FALSE(none.any(0, 0, 7, 7));
}

TEST(WideLine, DiagonalThickLineHasNoGaps) {
    Canvas c(40, 40);
    saf_wide_line(c.frame(), 5, 8, 30, 20, 5, 1, 0);
    // Every pixel within a distance of 1.5 of the centre line is covered.
    for (int y = 0; y < 40; y++)
        for (int x = 0; x < 40; x++) {
            // Projects the pixel onto the line from (5, 8) to (30, 20), whose direction is (25,
            // 12). The result is 0 at the start and 1 at the end.
            const double t = ((x - 5) * 25.0 + (y - 8) * 12.0) / (25.0 * 25 + 12 * 12);
            // Leaves out the outer twentieth at each end, where the shape of the line's ends would
            // decide whether a pixel is covered.
            if (t < 0.05 || t > 0.95) continue;
            const double dx = 5 + 25 * t - x, dy = 8 + 12 * t - y;
            // Squares are compared, so no root is needed. 1.5 stays well inside the half width of
            // 2.5, so rounding at the border cannot fail the test; pixels beyond it are not
            // examined.
            if (dx * dx + dy * dy <= 1.5 * 1.5) {
                EXPECT_NE(c.px[static_cast<size_t>(y * 40 + x)], 0) << x << "," << y;
            }
        }
}

TEST(Ellipse, SmallEllipseFillOutlineAndArc) {
    Canvas filled(11, 11);
    // Centre (5, 5), radii 3 and 2, equal angles of 0 for the full ellipse, then outline width 1,
    // outline colour 1 and fill colour 2. The last argument, 0, asks for the fill. Row 5 has no
    // outline pixels: columns 2 to 8 are all fill, so the row is empty in the unfilled picture
    // below.
    saf_ellipse(filled.frame(), 5, 5, 3, 2, 0, 0, 1, 1, 2, 0);
    EXPECT_EQ(filled.str(), "...........\n"
                            "...........\n"
                            "...........\n"
                            "....111....\n"
                            "...12221...\n"
                            "..2222222..\n"
                            "...12221...\n"
                            "....111....\n"
                            "...........\n"
                            "...........\n"
                            "...........\n");
    Canvas outline(11, 11);
    saf_ellipse(outline.frame(), 5, 5, 3, 2, 0, 0, 1, 1, 2, 1);
    EXPECT_EQ(outline.str(), "...........\n"
                             "...........\n"
                             "...........\n"
                             "....111....\n"
                             "...1...1...\n"
                             "...........\n"
                             "...1...1...\n"
                             "....111....\n"
                             "...........\n"
                             "...........\n"
                             "...........\n");
    Canvas arc(11, 11);
    // Angles 0 to 64 leave only outline pixels below the centre and not left of it: (7, 6), (5, 7)
    // and (6, 7). An arc gets no fill, although the last argument is 0 as in the filled case.
    saf_ellipse(arc.frame(), 5, 5, 3, 2, 0, 64, 1, 1, 2, 0);
    EXPECT_EQ(arc.str(), "...........\n"
                         "...........\n"
                         "...........\n"
                         "...........\n"
                         "...........\n"
                         "...........\n"
                         ".......1...\n"
                         ".....11....\n"
                         "...........\n"
                         "...........\n"
                         "...........\n");
    Canvas empty(11, 11);
    // Equal angles other than 0 draw nothing, unlike the pair 0, 0. A radius of 0 or an outline
    // width of 0 also suppresses the whole shape, fill included.
    saf_ellipse(empty.frame(), 5, 5, 3, 2, 5, 5, 1, 1, 2, 0);
    saf_ellipse(empty.frame(), 5, 5, 0, 2, 0, 0, 1, 1, 2, 0);
    saf_ellipse(empty.frame(), 5, 5, 3, 2, 0, 0, 0, 1, 2, 0);
    EXPECT_FALSE(empty.any(0, 0, 10, 10));
}

TEST(Ellipse, LargestRadiiStaySymmetricAndInBounds) {
    // Radius 255 needs 64-bit decision terms; the sanitizer build checks the arithmetic.
    Canvas c(600, 600);
    saf_ellipse(c.frame(), 300, 300, 255, 255, 0, 0, 3, 1, 2, 0);
    saf_ellipse(c.frame(), 300, 300, 255, 40, 0, 0, 9, 3, 4, 0);
    for (int y = 0; y < 600; y++)
        for (int x = 0; x < 600; x++) {
            const uint8_t v = c.px[static_cast<size_t>(y * 600 + x)];
            // Mirrors about column 300, so 299 is compared with 301. Column 0 would pair with 600,
            // which is off the canvas, and the modulo pairs it with itself. ASSERT stops at the
            // first mismatch instead of reporting thousands.
            ASSERT_EQ(v, c.px[static_cast<size_t>(y * 600 + (600 - x) % 600)]) << x << "," << y;
            ASSERT_EQ(v, c.px[static_cast<size_t>(((600 - y) % 600) * 600 + x)]) << x << "," << y;
        }
    EXPECT_NE(c.px[300 * 600 + 300], 0);
    // The topmost row is 300 - 255 = 45, so the outline, though 3 wide, must not reach above it.
    EXPECT_FALSE(c.any(0, 0, 599, 44));
    EXPECT_TRUE(c.any(0, 45, 599, 45));
    Canvas small(50, 50);
    saf_ellipse(small.frame(), 25, 25, 255, 255, 0, 0, 255, 1, 2, 0); // clipped, wide outline
    EXPECT_TRUE(small.any(0, 0, 49, 49));
}

TEST(Rectangle, FillThenOutlineWhicheverCornerComesFirst) {
    const char* expected = "......\n"
                           "..1111\n"
                           "..1221\n"
                           "..1111\n"
                           "......\n";
    // The same two corners in both orders must give the same picture. The outline lies on the
    // corner rows and columns themselves, leaving only (3, 2) and (4, 2) for the fill.
    for (auto corners : {std::array<int, 4>{2, 1, 5, 3}, std::array<int, 4>{5, 3, 2, 1}}) {
        Canvas c(6, 5);
        saf_rectangle(c.frame(), corners[0], corners[1], corners[2], corners[3], 1, 1, 2, 0);
        EXPECT_EQ(c.str(), expected);
    }
    Canvas open(6, 5);
    saf_rectangle(open.frame(), 2, 1, 5, 3, 1, 1, 2, 1);
    EXPECT_EQ(open.str(), "......\n..1111\n..1..1\n..1111\n......\n");
}

TEST(Polygon, EvenOddFillTakesTopAndLeftEdges) {
    const uint8_t xs[] = {2, 6, 6, 2}, ys[] = {2, 2, 6, 6};
    Canvas fill(8, 8);
    // The square runs from 2 to 6, but the fill stops at 5 in both directions: the right and
    // bottom edges are left out, so shapes sharing an edge would not overlap.
    saf_polygon(fill.frame(), 4, xs, ys, 0, 1, 2, 0); // outline width 0 draws no outline
    EXPECT_EQ(fill.str(),
              "........\n........\n..2222..\n..2222..\n..2222..\n..2222..\n........\n........\n");
    Canvas both(8, 8);
    // The outline includes all four edges, so it reaches row and column 6, and it covers the fill
    // along the top and left.
    saf_polygon(both.frame(), 4, xs, ys, 1, 1, 2, 0);
    EXPECT_EQ(both.str(),
              "........\n........\n..11111.\n..12221.\n..12221.\n..12221.\n..11111.\n........\n");
    const uint8_t tx[] = {1, 7, 1}, ty[] = {1, 4, 7};
    Canvas tri(9, 9);
    // In row 2 the slanted edge is at x = 1 + 6 / 3 = 3, so columns 1 and 2 are filled. In row 4
    // it reaches the corner at 7, which is excluded, leaving columns 1 to 6.
    saf_polygon(tri.frame(), 3, tx, ty, 0, 1, 2, 0);
    EXPECT_EQ(tri.str(),
              ".........\n.........\n.22......\n.2222....\n.222222..\n.2222....\n.22......\n"
              ".........\n.........\n");
    Canvas line(9, 9);
    saf_polyline(line.frame(), 3, tx, ty, 1, 1);
    EXPECT_TRUE(line.any(1, 1, 1, 1) && line.any(7, 4, 7, 4) && line.any(1, 7, 1, 7));
    // A closing segment from (1, 7) back to (1, 1) would run through these pixels of column 1.
    EXPECT_FALSE(line.any(1, 3, 1, 5)); // open: no closing segment
}

TEST(AreaFills, HalfPlaneAndOutsideEllipse) {
    Canvas half(5, 5);
    // Fills the side above and to the right of the diagonal; pixels on the line itself stay clear.
    saf_half_plane(half.frame(), 0, 0, 4, 4, 1);
    EXPECT_EQ(half.str(), ".1111\n..111\n...11\n....1\n.....\n");
    Canvas outside(9, 9);
    // Pixels at exactly the radius count as outside: (2, 4) is two columns from the centre and is
    // filled, leaving a clear 3 x 3 block.
    saf_fill_outside_ellipse(outside.frame(), 4, 4, 2, 2, 1);
    EXPECT_EQ(outside.str(),
              "111111111\n111111111\n111111111\n111...111\n111...111\n111...111\n111111111\n"
              "111111111\n111111111\n");
    Canvas nothing(9, 9);
    saf_fill_outside_ellipse(nothing.frame(), 4, 4, 0, 2, 1);
    // With the centre off the canvas nothing is drawn, even though every pixel lies outside the
    // ellipse.
    saf_fill_outside_ellipse(nothing.frame(), 200, 4, 2, 2, 1);
    EXPECT_FALSE(nothing.any(0, 0, 8, 8));
}

TEST(Blend, LevelsMixRgb332AndKeyedPixelsStay) {
    const uint8_t src[] = {0xFF, 0xFF, 0x00, 0x6D, 0x24, 0x6D};
    struct Case {
        int level;
        bool keyed;
        std::array<uint8_t, 6> expected;
    } cases[] = {
        {255, false, {0xFF, 0xFF, 0x00, 0x6D, 0x24, 0x6D}}, // the source exactly
        {127, false, {0x92, 0x92, 0x92, 0x6D, 0x24, 0x6D}},
        {127, true, {0x92, 0x92, 0x92, 0x6D, 0x00, 0x6D}}, // 0x24 is the key
        {0, false, {0x24, 0x24, 0x24, 0x24, 0x24, 0x24}},
    };
    for (const Case& c : cases) {
        uint8_t dst[] = {0x00, 0x00, 0xFF, 0x6D, 0x00, 0x6D};
        // Level 0 must leave the destination as it was, so it is set to one value that differs
        // from most of the source.
        if (c.level == 0) std::memset(dst, 0x24, sizeof dst);
        saf_blend_rgb332(src, dst, 6, c.level, c.keyed, 0x24);
        EXPECT_EQ(std::vector<uint8_t>(dst, dst + 6),
                  std::vector<uint8_t>(c.expected.begin(), c.expected.end()))
            << "level " << c.level << (c.keyed ? " keyed" : "");
    }
}

TEST(NearestColour, SmallestSummedDifferenceLowestIndexOnTies) {
    uint8_t palette[768] = {};
    const uint8_t colours[][3] = {{10, 10, 10}, {200, 0, 0}, {0, 200, 0}, {200, 0, 0}};
    // Colours go into entries 1 to 4. Entry 0 and those from 5 on stay black, and entries 2 and 4
    // are the same red.
    for (int i = 0; i < 4; i++) std::memcpy(palette + 3 * (i + 1), colours[i], 3);
    // Entries 2 and 4 both differ by 10 + 10 + 0 = 20, and the lower index wins.
    EXPECT_EQ(saf_nearest_colour(palette, 190, 10, 0), 2);
    EXPECT_EQ(saf_nearest_colour(palette, 0, 0, 0), 0);
    // Entry 1 differs by 2 + 1 + 0 = 3, against 31 for black.
    EXPECT_EQ(saf_nearest_colour(palette, 12, 9, 10), 1);
}

} // namespace
