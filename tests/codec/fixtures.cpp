#include "tests/codec/fixtures.h"

#include "tests/codec/arith_encoder.h"
#include "tests/codec/saf_builder.h"
#include "tests/codec/sis_encoder.h"
#include "tests/codec/zlib_objects.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

namespace codec_test {

// Pixels (one value per byte) of a picture given as rows of '.' and digits.
Bytes pixelsOf(const std::vector<std::string>& rows) {
    Bytes p;
    for (const auto& r : rows)
        for (char c : r) p.push_back(c == '.' ? 0 : static_cast<uint8_t>(c - '0'));
    return p;
}

Bytes randomPixels(int w, int h, int levels, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes p(static_cast<size_t>(w * h));
    for (size_t i = 0; i < p.size(); i++)
        p[i] = i > 0 && rng() % 3 ? p[i - 1] : static_cast<uint8_t>(rng() % levels);
    return p;
}

BitPackedImage bitPackedSample() {
    BitPackedImage im;
    im.widthTiles = 3;
    im.heightTiles = 2;
    im.delay = 9;
    im.tileBits = 3;
    im.colourKind = 4;
    im.loop = 1;
    BitPackedLayer own;
    own.w = 2;
    own.h = 1;
    own.pixels =
        pixelsOf({"1111111111111111", "1..............1", "1.11.......11..1", "1..............1",
                  "1....1111......1", "1..............1", "1.1.1.1.1.1.1.1.", "1111111111111111"});
    own.runCoded = {true, false};
    BitPackedLayer delta;
    delta.own = false;
    delta.delta = true;
    delta.tiles = {{1, true, Bytes(64, 1)}};
    BitPackedLayer same;
    same.own = false;
    BitPackedLayer noisy;
    noisy.w = 3;
    noisy.h = 2;
    noisy.pixels = randomPixels(24, 16, 2, 7);
    noisy.runCoded = {true, true, false, true, false, true};
    im.layers = {own, delta, same, noisy};
    im.frames = {
        {false, {{0, 0, 2, 3}}},
        {false, {{0, 0, -3, 10, false, true}}},
        {false, {{0, 0, 1, 0, false, false, true}}},
        {false, {{0, 0, 4, 4, true, true}}},
        {true, {{0, 0, 2, 3}}},
        {false, {{1, 0, 0, 0}, {2, 0, 8, 8}}},
        {false, {{3, 0, 0, 0}}},
    };
    return im;
}

LayeredImage layeredSample() {
    LayeredImage im;
    im.width = 32;
    im.height = 16;
    im.levelCount = 2;
    im.colourKind = 3;
    im.loop = 1;
    im.frameDelays = {3, 5, 7, 9, 11};
    LayeredLayer opaque;
    opaque.keep = true;
    opaque.mode = 1;
    opaque.w = 2;
    opaque.h = 1;
    opaque.pixels = randomPixels(16, 8, 4, 3);
    LayeredLayer shaped;
    shaped.mode = 0;
    shaped.w = shaped.h = 1;
    shaped.pixels = pixelsOf({"3.3.....", "........", "........", "........", "........",
                              "........", "........", "........"});
    LayeredLayer delta;
    delta.derived = true;
    delta.keep = true;
    delta.base = 1;
    delta.delta = true;
    delta.rects = {{1, 1, Bytes(64, 2)}};
    LayeredLayer same;
    same.derived = true;
    same.base = 3;
    LayeredLayer withByte;
    withByte.mode = 2;
    withByte.keptByte = 0x77;
    withByte.w = withByte.h = 1;
    withByte.pixels = randomPixels(8, 8, 4, 4);
    im.layers = {opaque, shaped, delta, same, withByte};
    im.frames = {
        {false, 1, {{1, 0, 2, 3}}},
        {false, 4, {{5, 0, 20, 5, false, false, true, 2}}},
        {false, -1, {{3, 0, 0, 0}, {4, 0, 16, 8, true, false, false, 1}}},
        {false, 2, {{2, 1, 0, 0}}},
        {true, 0, {{1, 0, -4, -2, true, true}}},
    };
    return im;
}

Bytes pattern(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes p(static_cast<size_t>(w * h));
    for (size_t i = 0; i < p.size(); i++)
        p[i] = static_cast<uint8_t>(i % static_cast<size_t>(w) < 3 ? 10 + i / static_cast<size_t>(w)
                                                                   : 40 + rng() % 8);
    return p;
}

Bytes zlibObjectFile(const Bytes& object) {
    return SafBuilder()
        .header(cat({imageInfo(12, 10, 8, 1), frameInfo(3, 5), frameDelays({250, 700, 1000})}))
        .object(0, 6, 4, 1, 0, zlibCompress(object, 9, Z_FIXED))
        .frame(1, {place({.object = 0, .x = 1, .y = 1})})
        .frame(2, {place({.object = 0, .x = 3, .y = 2, .flipX = true})})
        .frame(3, {place({.object = 0, .x = -2, .y = 7})})
        .end()
        .out;
}

Bytes treeFile(bool withTree) {
    const Bytes a = pattern(16, 16, 2);
    Bytes b = a;
    std::reverse(b.begin(), b.end());
    const SharedTree shared = headerlessObjects({a, b});
    SafBuilder s;
    s.header(cat({imageInfo(16, 16, 8, 0), frameInfo(2, 0)}));
    if (withTree) s.tree(shared.tree);
    return s.object(0, 16, 16, 1, 0, shared.objects[0])
        .object(1, 16, 16, 1, 0, shared.objects[1])
        .frame(0, {place({.object = 0})})
        .frame(0, {place({.object = 1})})
        .end()
        .out;
}

Bytes objectsFile() {
    const Bytes a = pattern(20, 20, 3), b = pattern(30, 10, 4), c = pattern(12, 12, 5);
    Bytes c2 = c;
    std::shuffle(c2.begin(), c2.end(), std::mt19937(1));
    const SharedTree shared = headerlessObjects({c, c2});
    return SafBuilder()
        .header(cat({imageInfo(40, 30, 8, 1), frameInfo(2, 0), commonDelay(400)}))
        .tree(shared.tree)
        .object(1, 30, 10, 0, 0, arithEncodeObject(b))
        .object(2, 12, 12, 1, 0, shared.objects[0])
        .object(0, 20, 20, 1, 0, zlibStoredThenFixed(a))
        .object(3, 12, 12, 0, 0, arithEncodeObject(c2))
        .frame(7, {place({.object = 0}), place({.object = 1, .y = 20})})
        .frame(8, {place({.object = 2}), place({.object = 3, .x = 20})})
        .end()
        .out;
}

namespace {

// A picture object: rings of colours, so turns, flips and scales are plain to see.
Bytes rings(int w, int h) {
    Bytes p(static_cast<size_t>(w * h));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const int d = std::min(std::min(x, y), std::min(w - 1 - x, h - 1 - y));
            p[static_cast<size_t>(y * w + x)] =
                static_cast<uint8_t>(x == 0 && y == 0 ? 0xE0 : 0x25 + 0x24 * (d % 5));
        }
    return p;
}

Bytes placementFile() {
    std::vector<Bytes> frames;
    SafBuilder s;
    s.header(cat({imageInfo(64, 48, 8, 0), frameInfo(8, 0), commonDelay(200)}))
        .object(0, 20, 12, 0, 0x25, arithEncodeObject(rings(20, 12)))
        .object(1, 9, 9, 1, 0xFF, zlibCompress(rings(9, 9), 9, Z_FIXED));
    for (int angle : {20, 64, 100, 150, 200, 240})
        s.frame(0x03, {place({.object = 0, .x = 8, .y = 6, .rotation = angle}),
                       place({.object = 1,
                              .x = 40,
                              .y = 20,
                              .scaleModeX = 1,
                              .scaleModeY = 2,
                              .factorX = 200,
                              .factorY = 150,
                              .rotation = angle})});
    s.frame(0x49,
            {place({.object = 0, .x = -5, .y = -3, .flipX = true, .scaleModeX = 2, .factorX = 100}),
             place({.object = 0,
                    .x = 30,
                    .y = 10,
                    .flipY = true,
                    .drawMode = 2,
                    .clip = {32, 12, 50, 18}}),
             place({.object = 1,
                    .x = 50,
                    .y = 36,
                    .scaleModeX = 1,
                    .scaleModeY = 1,
                    .factorX = 64,
                    .factorY = 160})});
    s.frame(0x92, {place({.object = 0, .x = 2, .y = 2, .drawMode = 2, .blend = 64}),
                   place({.object = 0, .x = 24, .y = 2, .drawMode = 2, .blend = 192}),
                   place({.object = 1,
                          .x = 10,
                          .y = 30,
                          .flipX = true,
                          .flipY = true,
                          .rotation = 30,
                          .blend = 100})});
    return s.end().out;
}

Bytes vectorFile() {
    SafBuilder s;
    s.header(cat({imageInfo(96, 64, 8, 1), frameInfo(4, 0), frameDelays({100, 300, 500, 900})}));
    s.frame(0x00,
            {command(1, {2, 3, 90, 10, 0xE0, 1, 0, 0}), command(1, {5, 60, 40, 20, 0x1C, 4, 1, 0}),
             command(1, {60, 60, 80, 30, 0x03, 7, 1, 0}),
             command(1, {50, 5, 50, 40, 0xFF, 2, 0, 0}),
             command(5, {4, 0xFC, 3, 10, 30, 50, 90, 50, 20, 55, 40})});
    s.frame(0x24, {command(2, {30, 30, 25, 18, 0, 0, 0xFF, 0xE3, 3, 0}),
                   command(2, {75, 20, 15, 15, 10, 100, 0x1F, 0, 2, 1}),
                   command(2, {75, 50, 18, 10, 0, 0, 0xE0, 0x00, 1, 1}),
                   command(2, {48, 32, 255, 255, 0, 0, 0x03, 0, 4, 1})});
    s.frame(0x6D, {command(3, {5, 5, 40, 30, 0xFF, 0x49, 3, 0}),
                   command(3, {90, 60, 50, 40, 0xE0, 0, 1, 1}),
                   command(4, {5, 0x1C, 2, 60, 90, 80, 50, 70, 10, 15, 50, 60, 30, 0xE3, 0})});
    s.frame(0x00, {command(17, {0, 10, 95, 50, 0x92}), command(18, {48, 32, 30, 20, 0x4C}),
                   command(19, {10, 5, 85, 58, 0x13}), command(20, {})});
    return s.end().out;
}

Bytes packedObject(int w, int h, int bpp, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes o(static_cast<size_t>(w * h * bpp / 8));
    for (size_t i = 0; i < o.size(); i++) o[i] = static_cast<uint8_t>(rng());
    return o;
}

// A packed ring: the frame of a box, `bpp` bits per pixel.
Bytes packedRing(int w, int h, int bpp) {
    Bytes o(static_cast<size_t>(w * h * bpp / 8));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1) {
                const size_t bit = static_cast<size_t>((y * w + x) * bpp);
                o[bit / 8] |= static_cast<uint8_t>(((1 << bpp) - 1) << (8 - bpp - bit % 8));
            }
    return o;
}

Bytes packedFile(int bpp) {
    SafBuilder s;
    s.header(cat({imageInfo(64, 32, bpp, 0), frameInfo(3, 0)}))
        .object(0, 24, 16, 1, 0, zlibCompress(packedRing(24, 16, bpp), 9, Z_FIXED))
        .object(1, 16, 12, 0, 5,
                arithEncodeObject(packedObject(16, 12, bpp, static_cast<unsigned>(bpp))));
    s.frame(bpp == 1 ? 1 : 3,
            {place({.object = 0, .x = 4, .y = 4, .drawMode = 1}),
             place({.object = 0, .x = -6, .y = 10, .drawMode = 1}),
             place({.object = 0, .x = 40, .y = 2, .drawMode = 1, .clip = {36, 0, 60, 12}}),
             place({.object = 1, .x = 30, .y = 20, .drawMode = 3})});
    s.frame(
        0,
        {place({.object = 1, .x = 2, .y = 2, .flipX = true}),
         place({.object = 1, .x = 20, .y = 2, .flipY = true, .drawMode = 2}),
         place({.object = 0, .x = 36, .y = 4, .drawMode = 1, .rotation = 64}),
         place({.object = 1, .x = 4, .y = 18, .scaleModeX = 2, .factorX = 128, .rotation = 10})});
    s.frame(2, {command(19, {8, 4, 50, 28, 1}), command(20, {}),
                place({.object = 0, .x = 20, .y = 8, .flipX = true, .flipY = true})});
    return s.end().out;
}

} // namespace

std::vector<Fixture> fixtures() {
    return {
        {"saf_zlib.saf", zlibObjectFile(pattern(6, 4, 1)), 12, 10, true},
        {"saf_tree.saf", treeFile(true), 16, 16, true},
        {"saf_tree_missing.saf", treeFile(false), 16, 16, false},
        {"saf_objects.saf", objectsFile(), 40, 30, true},
        {"saf_placement.saf", placementFile(), 64, 48, true},
        {"saf_vector.saf", vectorFile(), 96, 64, true},
        {"saf_1bit.saf", packedFile(1), 64, 32, true},
        {"saf_2bit.saf", packedFile(2), 64, 32, true},
        {"saf_4bit.saf", packedFile(4), 64, 32, true},
        {"sis_bitpacked.sis", encodeBitPacked(bitPackedSample()), 0, 0, true},
        {"sis_layered.sis", encodeLayered(layeredSample()), 0, 0, true},
    };
}

std::string fixturePath(const std::string& name) {
    return std::string(HM_CODEC_FIXTURE_DIR) + "/fixtures/" + name;
}

std::string goldenPath(const std::string& name) {
    return std::string(HM_CODEC_FIXTURE_DIR) + "/golden/" + name + ".frames";
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace codec_test
