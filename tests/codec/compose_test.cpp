#include "codec/saf_compose.h"
#include "tests/codec/codec_harness.h"
#include "tests/codec/saf_builder.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace codec_test;

// Packs picture rows ('.' or a hex digit per pixel) at `bpp` bits per pixel.
Bytes pack(const std::vector<std::string>& rows, int bpp) {
    Bytes out;
    for (const std::string& r : rows) {
        const size_t start = out.size();
        out.resize(start + r.size() * static_cast<size_t>(bpp) / 8, 0);
        for (size_t x = 0; x < r.size(); x++) {
            const unsigned v =
                r[x] == '.' ? 0
                            : static_cast<unsigned>(std::stoi(std::string(1, r[x]), nullptr, 16));
            if (bpp == 8) {
                out[start + x] = static_cast<uint8_t>(v);
            } else {
                const size_t bit = x * static_cast<size_t>(bpp);
                out[start + bit / 8] |= static_cast<uint8_t>(v << (8 - bpp - bit % 8));
            }
        }
    }
    return out;
}

std::string lines(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows) s += r + "\n";
    return s;
}

// Objects and a frame of W x H at `bpp`, composed straight through the frame composer.
struct Scene {
    int W, H, bpp;
    SafObject objects[kSafMaxObjects] = {};
    std::vector<Bytes> pixels = std::vector<Bytes>(kSafMaxObjects);
    Bytes planes, aux;
    int lastResult = 0;

    Scene(int w, int h, int b, size_t auxSize = 0)
        : W(w), H(h), bpp(b), planes(static_cast<size_t>(w * h) + 64), aux(auxSize) {}

    void add(int index, int w, int h, const Bytes& px, int key = 0) {
        pixels[static_cast<size_t>(index)] = px;
        objects[index] = {w,
                          h,
                          index,
                          pixels[static_cast<size_t>(index)].data(),
                          static_cast<int32_t>(px.size()),
                          key,
                          0,
                          0,
                          0};
    }
    void add(int index, const std::vector<std::string>& rows, int key = 0) {
        add(index, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), pack(rows, bpp),
            key);
    }
    Bytes compose(int background, const std::vector<Bytes>& commands) {
        SafBuilder b;
        b.frame(background, commands);
        Bytes chunk(b.out.begin() + 7, b.out.end());
        Bytes out(static_cast<size_t>(W * H));
        SafFrameTarget t{out.data(),
                         W,
                         H,
                         bpp,
                         objects,
                         planes.data(),
                         planes.data() + planes.size() / 2,
                         aux.empty() ? nullptr : aux.data(),
                         static_cast<uint32_t>(aux.size()),
                         nullptr};
        EXPECT_EQ(saf_begin_frame(chunk.data(), static_cast<uint32_t>(chunk.size()), t),
                  static_cast<int>(chunk.size()));
        while ((lastResult = saf_run_command()) > 0) {
        }
        return out;
    }
    std::string show(const Bytes& out) const { return picture(out, W, H, bpp); }
};

// Object A: 16 x 16, every pixel its own non-zero value.
int valueA(int x, int y) {
    return (y * 16 + x) % 250 + 1;
}

Bytes objectA() {
    Bytes p(256);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
            p[static_cast<size_t>(y * 16 + x)] = static_cast<uint8_t>(valueA(x, y));
    return p;
}

// Object B: 8 wide, 4 high.
int valueB(int x, int y) {
    return 1 + x + 8 * y;
}

Bytes objectB() {
    Bytes p(32);
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 8; x++)
            p[static_cast<size_t>(y * 8 + x)] = static_cast<uint8_t>(valueB(x, y));
    return p;
}

TEST(Placement8, MapsFramePixelsToObjectPixels) {
    using Want = std::function<int(int, int)>;
    auto inside = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    struct Case {
        const char* name;
        int object;
        Place place;
        Want want; // object value at frame (x, y), or 0 for the background
    } cases[] = {
        {"negative x cuts the left columns",
         0,
         {.x = -10, .y = 2},
         [&](int x, int y) { return x <= 5 && inside(y, 2, 17) ? valueA(x + 10, y - 2) : 0; }},
        {"horizontal flip",
         0,
         {.x = 2, .flipX = true},
         [&](int x, int y) { return inside(x, 2, 17) && y < 16 ? valueA(15 - (x - 2), y) : 0; }},
        {"both flips, cut at the bottom",
         0,
         {.x = 1, .y = 20, .flipX = true, .flipY = true},
         [&](int x, int y) { return inside(x, 1, 16) && y >= 20 ? valueA(16 - x, 35 - y) : 0; }},
        {"shrink to half width",
         0,
         {.x = 3, .scaleModeX = 1, .factorX = 128},
         [&](int x, int y) { return inside(x, 3, 10) && y < 16 ? valueA(2 * (x - 3), y) : 0; }},
        {"enlarge with factor 0 is no scaling",
         0,
         {.x = 3, .y = 1, .scaleModeX = 2, .scaleModeY = 2},
         [&](int x, int y) {
             return inside(x, 3, 18) && inside(y, 1, 16) ? valueA(x - 3, y - 1) : 0;
         }},
        {"enlarge twice in both directions",
         0,
         {.x = 1, .y = 1, .scaleModeX = 2, .scaleModeY = 2, .factorX = 128, .factorY = 128},
         [&](int x, int y) {
             return inside(x, 1, 31) && inside(y, 1, 31) ? valueA((x - 1) / 2, (y - 1) / 2) : 0;
         }},
        {"quarter turn: h wide, w high at (x, y)",
         1,
         {.x = 5, .y = 3, .rotation = 64},
         [&](int x, int y) {
             return inside(x, 5, 8) && inside(y, 3, 10) ? valueB(y - 3, 8 - x) : 0;
         }},
        {"half turn",
         1,
         {.x = 5, .y = 3, .rotation = 128},
         [&](int x, int y) {
             return inside(x, 5, 12) && inside(y, 3, 6) ? valueB(12 - x, 6 - y) : 0;
         }},
        {"clip rectangle",
         0,
         {.x = 2, .y = 2, .clip = {4, 5, 7, 9}},
         [&](int x, int y) {
             return inside(x, 4, 7) && inside(y, 5, 9) ? valueA(x - 2, y - 2) : 0;
         }},
        {"only one column on the frame draws nothing", 0, {.x = 31}, [](int, int) { return 0; }},
        {"wholly off the frame", 0, {.x = -200, .y = 3}, [](int, int) { return 0; }},
        {"one row high after clipping draws nothing",
         0,
         {.x = 0, .y = 0, .clip = {0, 4, 20, 4}},
         [](int, int) { return 0; }},
    };
    for (const Case& c : cases) {
        Scene s(32, 32, 8);
        s.add(0, 16, 16, objectA());
        s.add(1, 8, 4, objectB());
        Place p = c.place;
        p.object = c.object;
        Bytes out = s.compose(0, {place(p)});
        EXPECT_EQ(s.lastResult, 0) << c.name;
        int wrong = 0;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                if (out[static_cast<size_t>(y * 32 + x)] != c.want(x, y) && wrong++ < 3)
                    ADD_FAILURE() << c.name << ": (" << x << "," << y << ") is "
                                  << int{out[static_cast<size_t>(y * 32 + x)]} << ", want "
                                  << c.want(x, y);
    }
}

TEST(Placement8, KeyedAndBlendedPlacement) {
    Bytes px = {0xFF, 0xFF, 0x24, 0x24, 0x24, 0xFF, 0xFF, 0x24};
    struct Case {
        const char* name;
        int mode, blend;
        size_t aux;
        Bytes row0, row1;
    } cases[] = {
        {"opaque", 0, -1, 0, {0xFF, 0xFF, 0x24, 0x24, 0}, {0x24, 0xFF, 0xFF, 0x24, 0}},
        {"keyed", 2, -1, 0, {0xFF, 0xFF, 0, 0, 0}, {0, 0xFF, 0xFF, 0, 0}},
        {"blended half", 2, 127, 64, {0x92, 0x92, 0, 0, 0}, {0, 0x92, 0x92, 0, 0}},
        {"blended fully", 2, 255, 64, {0xFF, 0xFF, 0, 0, 0}, {0, 0xFF, 0xFF, 0, 0}},
        {"blend without room for the scratch frame is keyed",
         2,
         127,
         24,
         {0xFF, 0xFF, 0, 0, 0},
         {0, 0xFF, 0xFF, 0, 0}},
    };
    for (const Case& c : cases) {
        Scene s(5, 5, 8, c.aux);
        s.add(3, 4, 2, px, 0x24);
        Bytes out = s.compose(0, {place({.object = 3, .drawMode = c.mode, .blend = c.blend})});
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 5), c.row0) << c.name;
        EXPECT_EQ(Bytes(out.begin() + 5, out.begin() + 10), c.row1) << c.name;
    }
}

TEST(Commands, AreaCommandsAndTheirEdges) {
    Scene s(16, 8, 8);
    Bytes out = s.compose(3, {command(19, {10, 2, 10, 5, 7})});
    EXPECT_EQ(out, Bytes(128, 3)) << "x0 = x1 draws nothing";
    out = s.compose(3, {command(19, {10, 2, 11, 5, 7})});
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 16; x++)
            EXPECT_EQ(out[static_cast<size_t>(y * 16 + x)],
                      (x == 10 || x == 11) && y >= 2 && y <= 5 ? 3 : 7)
                << x << "," << y;
    out = s.compose(0x0F, {command(20, {}), command(99, {1, 2, 3})});
    EXPECT_EQ(out, Bytes(128, 0xF0)) << "invert, then an unknown command skipped";

    Scene two(8, 4, 2);
    out = two.compose(2, {command(2, {4, 2, 3, 1, 0, 0, 1, 1, 1, 0})});
    EXPECT_EQ(out, Bytes(32, 0xAA)) << "vector commands are for 8-bit frames only";
    out = two.compose(1, {command(19, {2, 1, 5, 2, 3})});
    EXPECT_EQ(two.show(out), lines({"33333333", "33111133", "33111133", "33333333"}));
}

// Each vector and area command through the composer on a small 8-bit frame, the expected
// pixels worked out by hand from the drawing rules (background 0): the command's bytes reach
// the right parameters, and fills that run past the frame stop at its last row and column.
TEST(Commands, EachCommandDrawsItsHandWorkedFrame) {
    struct Case {
        const char* what;
        int W, H;
        Bytes command;
        std::vector<std::string> picture;
    };
    // clang-format off
    const Case cases[] = {
        {"thin line, Bresenham steps",
         7, 5, command(1, {1, 1, 5, 3, 4, 1, 0, 0}),
         {".......", ".4.....", "..44...", "....44.", "......."}},
        {"width 3 with round caps",
         7, 5, command(1, {1, 2, 5, 2, 7, 3, 1, 0}),
         {".......", ".77777.", "7777777", ".77777.", "......."}},
        {"ellipse: fill, then the outline over it",
         7, 5, command(2, {3, 2, 2, 1, 0, 0, 1, 2, 1, 0}),
         {".......", "..111..", ".22222.", "..111..", "......."}},
        {"arc of the lower right quarter, never filled",
         7, 5, command(2, {3, 2, 2, 1, 0, 64, 1, 2, 1, 0}),
         {".......", ".......", ".......", "...11..", "......."}},
        {"ellipse cut by the bottom edge",
         7, 4, command(2, {3, 3, 2, 1, 0, 0, 1, 2, 1, 0}),
         {".......", ".......", "..111..", ".22222."}},
        {"rectangle: fill, then the outline",
         6, 5, command(3, {1, 1, 4, 3, 1, 2, 1, 0}),
         {"......", ".1111.", ".1221.", ".1111.", "......"}},
        {"rectangle without fill",
         6, 5, command(3, {1, 1, 4, 3, 1, 2, 1, 1}),
         {"......", ".1111.", ".1..1.", ".1111.", "......"}},
        {"rectangle past the right and bottom edges",
         6, 5, command(3, {2, 2, 9, 9, 1, 2, 1, 0}),
         {"......", "......", "..1111", "..1222", "..1222"}},
        {"polygon: top row and left column filled, then the closed outline",
         6, 6, command(4, {4, 1, 1, 1, 4, 4, 1, 1, 1, 4, 4, 2, 0}),
         {"......", ".1111.", ".1221.", ".1221.", ".1111.", "......"}},
        {"polygon fill past the right and bottom edges, no outline",
         6, 5, command(4, {4, 1, 0, 2, 9, 9, 2, 1, 1, 9, 9, 2, 0}),
         {"......", "..2222", "..2222", "..2222", "..2222"}},
        {"polyline: no closing segment",
         5, 4, command(5, {3, 5, 1, 0, 3, 3, 0, 0, 2}),
         {"5555.", "...5.", "...5.", "....."}},
        {"half plane left of the line",
         5, 5, command(17, {0, 3, 4, 1, 9}),
         {"99999", "9999.", "99...", ".....", "....."}},
        {"outside an ellipse",
         9, 9, command(18, {4, 4, 2, 2, 1}),
         {"111111111", "111111111", "111111111", "111...111", "111...111", "111...111", "111111111",
          "111111111", "111111111"}},
        {"outside an ellipse cut by the right and bottom edges",
         7, 6, command(18, {5, 4, 2, 2, 1}),
         {"1111111", "1111111", "1111111", "1111...", "1111...", "1111..."}},
        {"outside a rectangle past the right and bottom edges",
         6, 4, command(19, {2, 1, 200, 200, 7}),
         {"777777", "77....", "77....", "77...."}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s(c.W, c.H, 8);
        Bytes out = s.compose(0, {c.command});
        EXPECT_EQ(s.lastResult, 0);
        EXPECT_EQ(s.show(out), lines(c.picture));
        // The vector commands are for 8-bit frames only.
        if (c.command[0] != 19) {
            Scene two(8, 4, 2);
            EXPECT_EQ(two.compose(2, {c.command}), Bytes(32, 0xAA));
        }
    }
}

TEST(Commands, BadCommandsFailTheFrame) {
    Scene s(16, 8, 8);
    s.add(0, 4, 4, Bytes(16, 9));
    s.compose(0, {place({.object = 0}), Bytes{0, 5, 200, 0, 0, 0, 0}});
    EXPECT_EQ(s.lastResult, -2) << "object index above 127";
    s.compose(0, {command(1, {1, 2, 3})});
    EXPECT_EQ(s.lastResult, -1) << "a line whose parameters run past the chunk";
    s.compose(0, {Bytes{0, 5, 0, 0x06, 0, 1, 1}});
    EXPECT_EQ(s.lastResult, -1) << "a clip rectangle past the chunk";
    // A place command's length wraps at 256: 254 + 2 leaves the cursor where it is, so
    // the same placement runs again instead of the command after it.
    Bytes wrapped = place({.object = 0, .x = 2});
    wrapped[1] = 254;
    Bytes out = s.compose(1, {wrapped, command(20, {}), command(20, {})});
    EXPECT_EQ(s.lastResult, 0);
    EXPECT_EQ(out[2], 9);
    EXPECT_EQ(out[0], 1) << "the inverts never ran";
}

TEST(PlacementPacked, OpaqueOrAndKeyedNibbles) {
    Scene one(16, 3, 1);
    one.add(0, {"1111....11111111", "1.1.1.1.1.1.1.1."});
    Bytes out = one.compose(1, {place({.object = 0, .drawMode = 3})});
    EXPECT_EQ(one.show(out), lines({"1111111111111111", "1111111111111111", "1111111111111111"}))
        << "OR keeps set bits";
    out = one.compose(0, {place({.object = 0, .x = 3, .y = 1, .drawMode = 0})});
    EXPECT_EQ(one.show(out), lines({"................", "...1111....11111", "...1.1.1.1.1.1.1"}));
    out = one.compose(0, {place({.object = 0, .x = 0, .y = 1, .flipX = true})});
    EXPECT_EQ(one.show(out), lines({"................", "11111111....1111", ".1.1.1.1.1.1.1.1"}));
    out = one.compose(1, {place({.object = 0, .drawMode = 2})});
    EXPECT_EQ(out, Bytes(48, 0xFF)) << "keyed placement does not reach a 1-bit frame";

    Scene two(8, 2, 2);
    two.add(0, {"1230", "0321"});
    out = two.compose(0, {place({.object = 0, .x = 2, .flipY = true})});
    EXPECT_EQ(two.show(out), lines({"...321..", "..123..."}));

    Scene four(8, 2, 4);
    four.add(0, {"12a3", "a4a5"}, 0xA);
    out = four.compose(7, {place({.object = 0, .x = 1, .drawMode = 2})});
    EXPECT_EQ(four.show(out), lines({"71273777", "77475777"}));
    out = four.compose(7, {place({.object = 0, .x = 1, .drawMode = 0})});
    EXPECT_EQ(four.show(out), lines({"712a3777", "7a4a5777"}));
}

TEST(Silhouette, RingReplacesWhatItEncloses) {
    const std::vector<std::string> ring = {"11111111", "1......1", "1......1", "1......1",
                                           "1......1", "1......1", "1......1", "11111111"};
    Scene s(16, 12, 1);
    s.add(0, ring);
    Bytes out = s.compose(1, {place({.object = 0, .x = 4, .y = 2, .drawMode = 1})});
    EXPECT_EQ(s.show(out), lines({"1111111111111111", "1111111111111111", "1111111111111111",
                                  "11111......11111", "11111......11111", "11111......11111",
                                  "11111......11111", "11111......11111", "11111......11111",
                                  "1111111111111111", "1111111111111111", "1111111111111111"}));
    // Cut by the left edge: border marks close the shape along column 0.
    out = s.compose(1, {place({.object = 0, .x = -2, .y = 2, .drawMode = 1})});
    EXPECT_EQ(s.show(out), lines({"1111111111111111", "1111111111111111", "1111111111111111",
                                  ".....11111111111", ".....11111111111", ".....11111111111",
                                  ".....11111111111", ".....11111111111", ".....11111111111",
                                  "1111111111111111", "1111111111111111", "1111111111111111"}));
    // The plain copy for comparison clears no enclosed pixels it does not cover.
    out = s.compose(1, {place({.object = 0, .x = 4, .y = 2, .drawMode = 3})});
    EXPECT_EQ(out, Bytes(out.size(), 0xFF));
}

TEST(Silhouette, TwoBitRing) {
    const std::vector<std::string> ring = {"2222", "2..2", "2..2", "2222"};
    Scene s(8, 6, 2);
    s.add(0, ring);
    Bytes out = s.compose(3, {place({.object = 0, .x = 2, .y = 1, .drawMode = 1})});
    EXPECT_EQ(s.show(out),
              lines({"33333333", "33222233", "332..233", "332..233", "33222233", "33333333"}));
}

} // namespace
