/*
 * Describes images as plain structs, encodes them to bytes and checks what the codec makes of
 * those bytes. The round-trip tests take a sample through the encoder and decodeImage, then
 * compare each frame with a picture composed here by Grid, which applies the placement rules
 * independently of the decoder. Grid works on one value per byte, so its result is packed to the
 * codec's bit layout just before the comparison. The refusal tests run tables of altered files and
 * check two outcomes separately: whether the file opens, and that decoding yields 0. The
 * bit-packed and the layered variant each get both kinds of test.
 */
#include "tests/codec/codec_harness.h"
#include "tests/codec/fixtures.h"
#include "tests/codec/sis_encoder.h"

#include <gtest/gtest.h>

namespace {

using namespace codec_test;

// A canvas of values, and the placement rules written out plainly to check the decoder by.
struct Grid {
    int w, h;
    Bytes v;
    Grid(int width, int height, int fill = 0)
        : w(width), h(height), v(static_cast<size_t>(width * height), static_cast<uint8_t>(fill)) {}
    // There is no bounds check, so a coordinate outside w x h would read or write the wrong cell
    // or past the vector. put clips before it calls this.
    uint8_t& at(int x, int y) { return v[static_cast<size_t>(y * w + x)]; }
    uint8_t at(int x, int y) const { return v[static_cast<size_t>(y * w + x)]; }

    // Rotation turns a quarter counter-clockwise: (x, y) -> (y, w - 1 - x).
    static Grid transformed(const Grid& g, bool rotate, bool flipV, bool flipH) {
        // Rotation comes first and the flips act on the rotated picture, so flipH on a rotated
        // layer mirrors along what were its rows' y coordinates. Swapping the two steps would
        // change the result when rotate is combined with a single flip.
        Grid r = g;
        if (rotate) {
            // The sides swap: a 16 x 8 layer becomes 8 x 16, its pixel (0, 0) lands at (0, 15) and
            // (15, 0) lands at (0, 0).
            r = Grid(g.h, g.w);
            for (int y = 0; y < g.h; y++)
                for (int x = 0; x < g.w; x++) r.at(y, g.w - 1 - x) = g.at(x, y);
        }
        // The copy only supplies the right size, since the loop overwrites every cell. Flipping
        // within r itself would overwrite pixels still to be read.
        Grid f = r;
        for (int y = 0; y < r.h; y++)
            for (int x = 0; x < r.w; x++)
                f.at(flipH ? r.w - 1 - x : x, flipV ? r.h - 1 - y : y) = r.at(x, y);
        return f;
    }
    // Level 0 of the bit-packed variant ORs, that of the layered variant copies.
    void put(const Grid& layer, int x0, int y0, bool orPixels) {
        for (int y = 0; y < layer.h; y++)
            for (int x = 0; x < layer.w; x++) {
                // The position may be negative or run past the canvas; such pixels are dropped one
                // by one. With x0 = -3, layer columns 0 to 2 vanish and column 3 lands in canvas
                // column 0.
                const int cx = x0 + x, cy = y0 + y;
                if (cx < 0 || cy < 0 || cx >= w || cy >= h) continue;
                // Copying writes zeros too, so a layer can erase what lies below it. In OR mode a
                // zero leaves the canvas as it is.
                if (!orPixels)
                    at(cx, cy) = layer.at(x, y);
                else if (layer.at(x, y))
                    at(cx, cy) = 1;
            }
    }
    // Packed as the codec writes frames: `bpp` bits per pixel, most significant first.
    Bytes packed(int bpp) const {
        // Rows follow each other without padding, so w * h * bpp must be a multiple of 8. A 24 x
        // 16 frame at 1 bit takes 48 bytes, a 32 x 16 frame at 2 bits takes 128.
        Bytes out(static_cast<size_t>(w * h * bpp / 8), 0);
        // For bpp 2 and i = 5 the byte is 10 / 8 = 1 and the shift is 8 - 2 - 2 = 4, the second
        // pair of bits from the top. Values must be below 1 << bpp, or they would spill into the
        // neighbouring pixel.
        for (int i = 0; i < w * h; i++)
            out[static_cast<size_t>(i * bpp / 8)] |=
                static_cast<uint8_t>(v[static_cast<size_t>(i)] << (8 - bpp - i * bpp % 8));
        return out;
    }
};

Grid gridOf(const Bytes& px, int w, int h) {
    Grid g(w, h);
    // Replaces the zeroed vector outright, so px must hold exactly w * h values; a shorter one
    // would make at read out of range.
    g.v = px;
    return g;
}

// ---- the bit-packed variant ----

TEST(SisBitPacked, RoundTripDecodesEveryFrame) {
    const BitPackedImage im = bitPackedSample();
    const Bytes file = encodeBitPacked(im);
    Decoded d = decodeImage(file, 0, 0);
    // ASSERT rather than EXPECT: the checks below read fields and frames that mean something only
    // after a successful open.
    ASSERT_EQ(d.open.result, 1);
    EXPECT_EQ(d.open.frameCount, 7);
    EXPECT_EQ(d.open.width, 24);
    EXPECT_EQ(d.open.height, 16);
    EXPECT_EQ(d.open.perFrameDelays, 0);
    EXPECT_EQ(d.open.delays[0], 9);
    EXPECT_EQ(d.open.colourKind, 4);
    EXPECT_EQ(d.open.bits, 1);
    EXPECT_EQ(d.open.loop, 1);
    ASSERT_EQ(d.result, 7);
    EXPECT_EQ(d.block[6], 0);

    const Grid own = gridOf(im.layers[0].pixels, 16, 8);
    // The picture expected of the derived layer: the own layer with its right-hand tile, columns 8
    // to 15, set to ones.
    Grid patched = own;
    for (int y = 0; y < 8; y++)
        for (int x = 8; x < 16; x++) patched.at(x, y) = 1;
    // Each expected frame starts from zeros, as no bit-packed frame here builds on the one before.
    std::vector<Grid> want(7, Grid(24, 16));
    want[0].put(own, 2, 3, true);
    // The 16 x 8 layer at (-3, 10) covers columns -3 to 12 and rows 10 to 17, so this frame tests
    // clipping on the left and at the bottom of the 24 x 16 canvas.
    want[1].put(Grid::transformed(own, false, false, true), -3, 10, true);
    want[2].put(Grid::transformed(own, true, false, false), 1, 0, true);
    want[3].put(Grid::transformed(own, false, true, true), 4, 4, true);
    want[4].put(own, 2, 3, true);
    // Inversion comes after all placements and takes in the background, so pixels no layer touched
    // become 1.
    for (auto& p : want[4].v) p ^= 1;
    // The same derived layer is placed twice, which also shows that the first use leaves it
    // unchanged for the second.
    want[5].put(patched, 0, 0, true);
    want[5].put(patched, 8, 8, true);
    want[6].put(gridOf(im.layers[3].pixels, 24, 16), 0, 0, true);
    for (int i = 0; i < 7; i++) {
        Frame f = frameAt(d.block, i);
        EXPECT_EQ(f.width, 24u);
        EXPECT_EQ(f.delay, 4u) << "half the header's delay";
        EXPECT_EQ(f.pixels, want[static_cast<size_t>(i)].packed(1)) << "frame " << i << "\n"
                                                                    << picture(f.pixels, 24, 16, 1);
    }
    // One frame at a time decodes the same.
    Decoded five = decodeImage(file, 0, 0, 5, 0);
    // The result now counts the one frame asked for, and that frame sits at index 0 of the block,
    // not at 5.
    EXPECT_EQ(five.result, 1);
    EXPECT_EQ(frameAt(five.block, 0).pixels, want[5].packed(1));
}

TEST(SisBitPacked, LevelsMaskAndImageInversion) {
    BitPackedImage im;
    im.widthTiles = 1;
    im.heightTiles = 1;
    im.levelCount = 2;
    im.invert = 1;
    BitPackedLayer full;
    full.w = full.h = 1;
    full.pixels = Bytes(64, 1);
    BitPackedLayer top;
    top.w = top.h = 1;
    top.pixels = pixelsOf({"1.1.....", "........", "........", "........", "........", "........",
                           "........", "........"});
    im.layers = {full, top};
    // Placements read layer, level, x, y. Frame 0 puts the full layer at level 0 and the upper one
    // at level 1, two rows down; before inversion that leaves a single 0 at (1, 2), which becomes
    // the only 1. Frame 1 has the full layer alone and its own invert flag set.
    im.frames = {{false, {{0, 0, 0, 0}, {1, 1, 0, 2}}}, {true, {{0, 0, 0, 0}}}};
    Decoded d = decodeImage(encodeBitPacked(im), 0, 0);
    ASSERT_EQ(d.result, 2);
    // The upper layer's mask covers columns 0 to 2 of its row 0: the 0 in column 1 is
    // drawn, then the image's invert bit flips everything.
    EXPECT_EQ(picture(frameAt(d.block, 0).pixels, 8, 8, 1),
              "........\n........\n.1......\n........\n........\n........\n........\n........\n");
    EXPECT_EQ(frameAt(d.block, 1).pixels, Bytes(8, 0xFF)) << "frame and image inversion cancel";
}

TEST(SisBitPacked, RefusesWhatTheFormatForbids) {
    // Wraps one layer in a one-tile image whose single frame places it at the origin, so a case
    // needs to change only the part it is about.
    auto withLayer = [](BitPackedLayer l, int tileBits = 0) {
        BitPackedImage im;
        im.tileBits = tileBits;
        im.layers = {l};
        im.frames = {{false, {{0, 0, 0, 0}}}};
        return im;
    };
    BitPackedLayer ok;
    ok.w = ok.h = 1;
    ok.pixels = Bytes(64, 0);
    BitPackedLayer wide = ok;
    wide.w = 16;
    wide.h = 8;
    wide.pixels = Bytes(128 * 64, 0);
    // 16 * 8 = 128 tiles passes, while the layer of 16 * 9 = 144 tiles below must fail; the pair
    // pins the limit from both sides.
    EXPECT_EQ(decodeImage(encodeBitPacked(withLayer(wide)), 0, 0).result, 1)
        << "16 x 8 tiles is the most";

    auto file = [](const BitPackedImage& im) { return encodeBitPacked(im); };
    BitPackedImage noWidth = withLayer(ok);
    noWidth.widthTiles = 0;
    BitPackedImage noHeight = withLayer(ok);
    noHeight.heightTiles = 0;
    BitPackedImage layers21 = withLayer(ok);
    layers21.layers.assign(21, ok);
    BitPackedImage derivedFirst = withLayer(ok);
    // A derived layer builds on another one, and the first layer has none before it.
    derivedFirst.layers[0].own = false;
    BitPackedLayer narrow = ok, flat = ok;
    narrow.w = 0;
    narrow.h = 4; // its first eight bits are not all zero, so it is an own layer
    flat.h = 0;
    BitPackedLayer tall = ok;
    tall.h = 13;
    tall.pixels = Bytes(13 * 64, 0);
    BitPackedLayer big = ok;
    big.w = 16;
    big.h = 9;
    big.pixels = Bytes(144 * 64, 0);
    BitPackedImage badTile = withLayer(ok, 3);
    BitPackedLayer delta;
    delta.own = false;
    delta.delta = true;
    delta.tiles = {{1, false, Bytes(64, 0)}}; // the layer has one tile: 0
    badTile.layers.push_back(delta);

    // Hand-made tile bits: a run-coded tile whose runs pass the 64th pixel, one with the
    // refused colour-0 run of 0, and one with no colour-1 code.
    auto oneTile = [](const char* tileBits) {
        // The width takes five bits and the height four, followed by the tile's run-coding flag;
        // the caller's string supplies what comes after the flag.
        std::string bits = "00001"
                           "0001"
                           "1"; // width 1, height 1, run-coded
        bits += tileBits;
        Bytes f = encodeBitPacked([] {
            BitPackedImage im;
            BitPackedLayer l;
            l.w = l.h = 1;
            l.pixels = Bytes(64, 0);
            im.layers = {l};
            im.frames = {{false, {}}};
            return im;
        }());
        // Keeps the first eight bytes of a normally encoded file and drops its layer and frame
        // data, so the hand-made bits take the place of the layer data.
        f.resize(8);
        Bytes tail;
        // Packs the string most significant bit first and adds 20 zero bits, so a reader meets the
        // bad code before it runs out of data. The fixed prefix 00001 0001 1 gives 0x08 as the
        // first byte and 11 as the top bits of the second.
        for (size_t i = 0; i < bits.size() + 20; i++) {
            if (i % 8 == 0) tail.push_back(0);
            if (i < bits.size() && bits[i] == '1')
                tail.back() |= static_cast<uint8_t>(0x80 >> (i % 8));
        }
        f.insert(f.end(), tail.begin(), tail.end());
        return f;
    };
    // The codes are those of fax coding (ITU-T T.4), where colour 0 uses the white table and
    // colour 1 the black one.
    const std::string white60 = "01001011";
    // The leading 0 selects the starting colour. 60 + 12 = 72 pixels, eight more than a tile
    // holds.
    Bytes runPast = oneTile(("0" + white60 + "0000111" /* black 12 */).c_str());
    // After the starting colour, 00110101 is the white code for a run of 0.
    Bytes runZero = oneTile("000110101");
    // The white run leaves four pixels to fill, but no black run code begins with twelve zeros.
    Bytes noCode = oneTile(("0" + white60 + "000000000000").c_str());
    Bytes cut = file(bitPackedSample());
    // Half the file still contains the header, so it opens and fails only when the layers or
    // frames are decoded.
    cut.resize(cut.size() / 2);
    Bytes selector168 = file(withLayer(ok));
    // Byte 3 is overwritten after encoding. Shifted right by 3, as in the check at the end of this
    // test, 168 gives 21 where a one-frame file gives 1.
    selector168[3] = 168;
    struct Case {
        const char* name;
        Bytes file;
        // 1 where the fault lies in the layer or frame data, which opening does not reject; 0
        // where the header alone is enough to refuse the file.
        int opens;
    } cases[] = {
        {"byte 3 of 168", selector168, 0},
        {"no width", file(noWidth), 0},
        {"no height", file(noHeight), 0},
        {"21 layers", file(layers21), 0},
        {"a derived first layer", file(derivedFirst), 1},
        {"an own layer of width 0", file(withLayer(narrow)), 1},
        {"an own layer of height 0", file(withLayer(flat)), 1},
        {"13 rows of tiles", file(withLayer(tall)), 1},
        {"more than 128 tiles", file(withLayer(big)), 1},
        {"a delta tile beyond the layer", file(badTile), 1},
        {"runs past the 64th pixel", runPast, 1},
        {"a colour-0 run of 0", runZero, 1},
        {"bits that are no run code", noCode, 1},
        {"data cut short", cut, 1},
    };
    for (const Case& c : cases) {
        Decoded d = decodeImage(c.file, 0, 0);
        EXPECT_EQ(d.open.result, c.opens) << c.name;
        EXPECT_EQ(d.result, 0) << c.name;
    }
    // Byte 3 picks the variant: 7 the layered one, 8 the bit-packed one with one frame.
    Bytes eight = file(withLayer(ok));
    ASSERT_EQ(eight[3] >> 3, 1);
    EXPECT_EQ(openImage(eight).bits, 1);
}

// ---- the layered variant ----

TEST(SisLayered, RoundTripDecodesEveryFrame) {
    const LayeredImage im = layeredSample();
    const Bytes file = encodeLayered(im);
    Decoded d = decodeImage(file, 0, 0);
    ASSERT_EQ(d.open.result, 1);
    EXPECT_EQ(d.open.frameCount, 5);
    EXPECT_EQ(d.open.width, 32);
    EXPECT_EQ(d.open.height, 16);
    EXPECT_EQ(d.open.perFrameDelays, 1);
    // The sample gives each frame its own delay, so the whole list is compared, not just the first
    // entry.
    EXPECT_EQ(std::vector<int>(d.open.delays, d.open.delays + 5), im.frameDelays);
    EXPECT_EQ(d.open.colourKind, 3);
    EXPECT_EQ(d.open.bits, 2);
    EXPECT_EQ(d.open.loop, 1);
    ASSERT_EQ(d.result, 5);
    EXPECT_EQ(d.block[6], 2);

    const Grid opaque = gridOf(im.layers[0].pixels, 16, 8);
    // As in the bit-packed test the delta replaces the right-hand tile, here with the value 2.
    Grid patched = opaque;
    for (int y = 0; y < 8; y++)
        for (int x = 8; x < 16; x++) patched.at(x, y) = 2;
    std::vector<Grid> want(5, Grid(32, 16));
    want[0] = Grid(32, 16, 1);
    want[0].put(opaque, 2, 3, false);
    // Must be copied after want[0] is complete, since the kept picture includes the layer placed
    // there.
    want[1] = want[0]; // a background byte above 3 keeps the frame before
    want[1].put(Grid::transformed(gridOf(im.layers[4].pixels, 8, 8), true, false, false), 20, 5,
                false);
    want[2].put(patched, 0, 0, false);
    want[2].put(Grid::transformed(patched, false, false, true), 16, 8, false);
    // Background 2 with a shape-mask layer on top: only the first three pixels of row 0 change,
    // and the 0 at (1, 0) is drawn instead of letting the 2 show through.
    want[3] = Grid(32, 16, 2);
    want[3].at(0, 0) = 3;
    want[3].at(1, 0) = 0; // inside row 0's mark in a column of zeros
    want[3].at(2, 0) = 3;
    want[4].put(Grid::transformed(opaque, false, true, true), -4, -2, false);
    // Inverting a two-bit value is XOR 3: 0 and 3 change places, as do 1 and 2. The untouched
    // background therefore becomes 3.
    for (auto& p : want[4].v) p ^= 3;
    for (int i = 0; i < 5; i++) {
        Frame f = frameAt(d.block, i);
        EXPECT_EQ(f.delay, static_cast<uint32_t>(im.frameDelays[static_cast<size_t>(i)] / 2));
        EXPECT_EQ(f.pixels, want[static_cast<size_t>(i)].packed(2)) << "frame " << i << "\n"
                                                                    << picture(f.pixels, 32, 16, 2);
    }
    // Frames alone, in any order, and again from the kept copies: the same pixels.
    for (int i : {4, 1, 2, 1, 0}) {
        Decoded one = decodeImage(file, 0, 0, i, 0);
        ASSERT_EQ(one.result, 1) << i;
        // Frame 1 builds on frame 0, so asking for it straight after frame 4 must still bring up
        // frame 0's pixels beneath it.
        EXPECT_EQ(frameAt(one.block, 0).pixels, want[static_cast<size_t>(i)].packed(2)) << i;
    }
}

TEST(SisLayered, InvertModesWidthZeroAndUncodedLayers) {
    for (int mode : {0, 1, 2}) {
        LayeredImage im;
        im.invertMode = mode;
        // Both frames are plain background 1, so every byte is 0x55, or 0xAA (all 2s) once
        // inverted. Mode 0 follows the frame's flag, mode 1 inverts on top of it so that two
        // inversions cancel, and mode 2 ignores the flag. An 8 x 8 canvas at 2 bits gives the 16
        // bytes.
        im.frames = {{false, 1, {}}, {true, 1, {}}};
        Decoded d = decodeImage(encodeLayered(im), 0, 0);
        ASSERT_EQ(d.result, 2);
        EXPECT_EQ(frameAt(d.block, 0).pixels, Bytes(16, mode == 1 ? 0xAA : 0x55)) << mode;
        EXPECT_EQ(frameAt(d.block, 1).pixels, Bytes(16, mode == 0 ? 0xAA : 0x55)) << mode;
    }
    LayeredImage wide;
    // A width byte of 0 stands for 256, and 256 * 8 pixels at 2 bits make the 512 bytes expected
    // below.
    wide.width = 0;
    wide.height = 8;
    wide.frames = {{false, 3, {}}};
    Decoded w = decodeImage(encodeLayered(wide), 0, 0);
    EXPECT_EQ(w.open.width, 256);
    EXPECT_EQ(frameAt(w.block, 0).pixels, Bytes(512, 0xFF));

    LayeredImage uncoded = layeredSample();
    uncoded.coding = 0;
    // The list holds five delays and must have one per frame or be empty; this image has a single
    // frame.
    uncoded.frameDelays.clear();
    uncoded.frames = {{false, 2, {{1, 0, 0, 0}, {3, 0, 16, 0}}}};
    Decoded u = decodeImage(encodeLayered(uncoded), 0, 0);
    ASSERT_EQ(u.result, 1);
    // In rows 0 to 7 the blank opaque bitmaps put 0 over the background in columns 0 to 23, and
    // the delta tile puts 2 in columns 24 to 31.
    Grid want(32, 16, 2);
    want.put(Grid(16, 8, 0), 0, 0, false);
    Grid patch(16, 8, 0);
    for (int y = 0; y < 8; y++)
        for (int x = 8; x < 16; x++) patch.at(x, y) = 2;
    want.put(patch, 16, 0, false);
    EXPECT_EQ(frameAt(u.block, 0).pixels, want.packed(2)) << "blank bitmaps, the delta still drawn";
}

TEST(SisLayered, RefusesWhatTheFormatForbids) {
    LayeredImage base;
    base.frames = {{false, 0, {}}};
    // Changes a copy, so no case inherits the alterations of another. The base has one frame with
    // background 0 and no layers.
    auto with = [&](auto change) {
        LayeredImage im = base;
        change(im);
        return encodeLayered(im);
    };
    LayeredLayer small;
    small.mode = 1;
    small.w = small.h = 1;
    small.pixels = Bytes(64, 1);
    // 128 x 128 pixels at 2 bits take 4096 bytes. Sixteen of these need 65536, one byte over the
    // limit, and fifteen need 61440.
    LayeredLayer huge;
    huge.keep = true;
    huge.mode = 1;
    huge.w = huge.h = 16;
    huge.pixels = randomPixels(128, 128, 4, 9);
    Bytes cut = encodeLayered(layeredSample());
    cut.resize(cut.size() - 30);
    struct Case {
        const char* name;
        Bytes file;
        int opens;
    } cases[] = {
        {"no frames", with([](LayeredImage& im) { im.frames.clear(); }), 0},
        {"21 frames", with([](LayeredImage& im) {
             im.frames.assign(21, {false, 0, {}});
         }),
         0},
        {"depth 8", with([](LayeredImage& im) { im.depth = 8; }), 0},
        {"depth 1", with([](LayeredImage& im) { im.depth = 1; }), 0},
        {"51 layers", with([&](LayeredImage& im) { im.layers.assign(51, small); }), 0},
        {"canvas above 7292 bytes", with([](LayeredImage& im) {
             // 128 * 240 pixels at 2 bits are 7680 bytes.
             im.width = 128;
             im.height = 240;
         }),
         0},
        {"width under a tile", with([](LayeredImage& im) { im.width = 5; }), 0},
        {"a layer 17 tiles wide", with([&](LayeredImage& im) {
             LayeredLayer l = small;
             l.w = 17;
             l.pixels = Bytes(17 * 64, 1);
             im.layers = {l};
         }),
         1},
        {"51 placements", with([&](LayeredImage& im) {
             im.layers = {small};
             // A default placement is layer 1 at the origin, which exists here, so the number of
             // placements is the only thing wrong.
             im.frames = {{false, 0, std::vector<LayeredPlacement>(51)}};
         }),
         1},
        {"placement of layer 0", with([&](LayeredImage& im) {
             im.layers = {small};
             im.frames = {{false, 0, {{0, 0, 0, 0}}}};
         }),
         1},
        {"placement of a layer beyond the count", with([&](LayeredImage& im) {
             im.layers = {small};
             im.frames = {{false, 0, {{2, 0, 0, 0}}}};
         }),
         1},
        {"base 0", with([&](LayeredImage& im) {
             // No frame places this layer, yet the decode must fail: a bad base number counts even
             // when the layer goes unused.
             LayeredLayer d;
             d.derived = true;
             d.base = 0;
             im.layers = {small, d};
         }),
         1},
        {"base beyond the count", with([&](LayeredImage& im) {
             LayeredLayer d;
             d.derived = true;
             d.base = 3;
             im.layers = {small, d};
         }),
         1},
        {"a loop of base numbers", with([&](LayeredImage& im) {
             // Layer 1 is based on 2 and 2 on 1, so following the bases from the placed layer
             // never reaches one with its own pixels.
             LayeredLayer a, b;
             a.derived = b.derived = true;
             a.base = 2;
             b.base = 1;
             im.layers = {a, b};
             im.frames = {{false, 0, {{1, 0, 0, 0}}}};
         }),
         1},
        {"kept bitmaps past 65535 bytes", with([&](LayeredImage& im) {
             im.width = 128;
             im.height = 128;
             im.layers.assign(16, huge);
             im.frames = {{false, 0, {}}};
             // Every layer is placed, numbered from 1, so that all sixteen bitmaps are needed. The
             // canvas itself takes 4096 bytes, within its own limit.
             for (int i = 1; i <= 16; i++) im.frames[0].placements.push_back({i, 0, 0, 0});
         }),
         1},
        {"data cut short", cut, 1},
    };
    for (const Case& c : cases) {
        Decoded d = decodeImage(c.file, 0, 0);
        EXPECT_EQ(d.open.result, c.opens) << c.name;
        EXPECT_EQ(d.result, 0) << c.name;
    }
    // Fifteen such bitmaps still fit.
    LayeredImage fits;
    fits.width = fits.height = 128;
    fits.layers.assign(15, huge);
    fits.frames = {{false, 0, {}}};
    for (int i = 1; i <= 15; i++) fits.frames[0].placements.push_back({i, 0, 0, 0});
    EXPECT_EQ(decodeImage(encodeLayered(fits), 0, 0).result, 1);

    Bytes seven = encodeLayered(base);
    // Set by hand after encoding; 7 is the highest value before the bit-packed variant begins at
    // 8.
    seven[3] = 7;
    EXPECT_EQ(openImage(seven).bits, 2) << "byte 3 of 7 is the layered variant";
}

} // namespace
