/*
 * Checks the codec's handling of SAF images from opening to the finished frame block, on files
 * built in memory. A test takes a fixture or chains SafBuilder calls, then hands the bytes to
 * decodeImage(), or to openImage(), sis_set_buffers() and sis_decode_frames() where it has to
 * control the single steps. Results are compared with whole blocks from expectedBlock() or with
 * single frames read through frameAt(). The codec keeps the open image, its buffers and the
 * matching mode between calls, so the order of calls matters, and several tests check that nothing
 * of one image shows up in the next.
 */
#include "codec/saf_arith.h"
#include "tests/codec/arith_encoder.h"
#include "tests/codec/codec_harness.h"
#include "tests/codec/fixtures.h"
#include "tests/codec/saf_builder.h"
#include "tests/codec/zlib_objects.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

namespace {

using namespace codec_test;

// Appends the word in the byte order of the machine running the test, so the block's words are
// expected in native order, not in a fixed file order.
void put32(Bytes& b, uint32_t v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
}

// The frame set a frame list should give, built by hand: background, then the object copied
// at (x, y), flipped horizontally or not, clipped to the frame.
struct Expected {
    // Top left corner of the object in the frame; it may be negative or run past an edge, and
    // expectedBlock() then drops the pixels outside.
    int x, y;
    bool flip;
    int background;
    // The value stored in the frame's record, which is half of what sis_open reports, rounded
    // down: 7 there is 3 here.
    uint32_t delay;
};

// Builds the block as a 16-byte head, one offset word per frame, then the records one after
// another. A record is five words (20 bytes) and W * H pixels of one byte each. The block is
// written without calling the codec, so an error in the decoder's layout can't hide in the
// expected value.
Bytes expectedBlock(int W, int H, int ow, int oh, const Bytes& obj,
                    const std::vector<Expected>& frames) {
    const uint32_t n = static_cast<uint32_t>(frames.size()), P = static_cast<uint32_t>(W * H);
    Bytes b;
    // Total size: 4 offset bytes and 20 record bytes per frame make the 24. Three frames of 12 x
    // 10 give 16 + 3 * (120 + 24) = 448.
    put32(b, 16 + n * (P + 24));
    b.insert(b.end(), {static_cast<uint8_t>(n), 0, 8, 0});
    put32(b, static_cast<uint32_t>(W));
    put32(b, static_cast<uint32_t>(H));
    // Offsets count from the start of the block. For three 12 x 10 frames they are 28, 168 and
    // 308.
    for (uint32_t i = 0; i < n; i++) put32(b, 16 + 4 * n + i * (P + 20));
    for (const Expected& f : frames) {
        for (uint32_t v : {0u, 0u, static_cast<uint32_t>(W), static_cast<uint32_t>(H), f.delay})
            put32(b, v);
        // Each frame starts again from its own background, so nothing drawn in one frame carries
        // over to the next.
        Bytes px(P, static_cast<uint8_t>(f.background));
        for (int y = 0; y < oh; y++)
            for (int x = 0; x < ow; x++) {
                const int fx = f.x + x, fy = f.y + y;
                // A 6 x 4 object at (-2, 7) in a 12 x 10 frame loses its first two columns and its
                // last row here. The test has to come before the index is formed, or a pixel left
                // of the frame would land at the end of the row above.
                if (fx < 0 || fy < 0 || fx >= W || fy >= H) continue;
                // Flipping mirrors the column read from the object, not the place written: with ow
                // = 6, x = 0 reads column 5. The object still covers the same rectangle.
                px[static_cast<size_t>(fy * W + fx)] =
                    obj[static_cast<size_t>(y * ow + (f.flip ? ow - 1 - x : x))];
            }
        b.insert(b.end(), px.begin(), px.end());
    }
    return b;
}

TEST(SafFile, ZlibObjectOpensAndDecodesToTheExactBlock) {
    const Bytes obj = pattern(6, 4, 1);
    const Bytes file = zlibObjectFile(obj);
    Decoded d = decodeImage(file, 12, 10);
    ASSERT_EQ(d.open.result, 1);
    EXPECT_EQ(d.open.frameCount, 3);
    EXPECT_EQ(d.open.width, 12);
    EXPECT_EQ(d.open.height, 10);
    EXPECT_EQ(d.open.perFrameDelays, 1);
    // Delays as sis_open reports them; the records below carry 1, 3 and 5 for these 2, 7 and 10.
    EXPECT_EQ(std::vector<int>(d.open.delays, d.open.delays + 3), (std::vector<int>{2, 7, 10}));
    EXPECT_EQ(d.open.colourKind, 5);
    EXPECT_EQ(d.open.bits, 8);
    EXPECT_EQ(d.open.loop, 1);
    EXPECT_EQ(d.result, 3);
    EXPECT_EQ(d.block,
              expectedBlock(12, 10, 6, 4, obj,
                            {{1, 1, false, 1, 1}, {3, 2, true, 2, 3}, {-2, 7, false, 3, 5}}));

    // One frame alone: its record right after a single offset word.
    Decoded one = decodeImage(file, 12, 10, 2, 0);
    EXPECT_EQ(one.result, 1);
    EXPECT_EQ(one.block, expectedBlock(12, 10, 6, 4, obj, {{-2, 7, false, 3, 5}}));
    EXPECT_EQ(word(one.block, 16), 20u);

    // A count equal to the number of frames is the largest accepted. One more fails the whole call
    // instead of giving the three frames there are.
    EXPECT_EQ(decodeImage(file, 12, 10, 0, 3).result, 3);
    EXPECT_EQ(decodeImage(file, 12, 10, 0, 4).result, 0) << "count above the frame count";
    EXPECT_EQ(decodeImage(file, 12, 10, 3, 0).result, 0) << "index at the frame count";
}

TEST(SafFile, SharedTreeDecodesHeaderlessObjectsAndNothingElseDoes) {
    const Bytes a = pattern(16, 16, 2);
    // The second object is the first one reversed, so both hold the same byte values equally
    // often, yet swapped frames would still be noticed.
    const Bytes b(a.rbegin(), a.rend());
    Decoded d = decodeImage(treeFile(true), 16, 16);
    ASSERT_EQ(d.result, 2);
    EXPECT_EQ(frameAt(d.block, 0).pixels, a);
    EXPECT_EQ(frameAt(d.block, 1).pixels, b);

    // A missing tree isn't noticed by sis_open, which succeeds; the failure comes when the objects
    // are decoded.
    Decoded without = decodeImage(treeFile(false), 16, 16);
    EXPECT_EQ(without.open.result, 1);
    EXPECT_EQ(without.result, 0);
    // Nor may the tree of the image before serve it.
    ASSERT_EQ(decodeImage(treeFile(true), 16, 16).result, 2);
    EXPECT_EQ(decodeImage(treeFile(false), 16, 16).result, 0);
}

TEST(SafFile, StoredFixedAndArithmeticObjectsInOneImage) {
    // The arithmetic decoder's context tables and the inflater's tables once shared the
    // start of the auxiliary buffer; objects of both kinds must decode side by side, an
    // arithmetic one between the tree chunk and the headerless object that needs it.
    const Bytes a = pattern(20, 20, 3), b = pattern(30, 10, 4), c = pattern(12, 12, 5);
    Bytes c2 = c;
    // The fixed seed has to reproduce the order of the bytes inside objectsFile(). The order
    // std::shuffle gives depends on the standard library, so the fixture and this test must be
    // built with the same one.
    std::shuffle(c2.begin(), c2.end(), std::mt19937(1));
    const Bytes file = objectsFile();
    Decoded d = decodeImage(file, 40, 30);
    ASSERT_EQ(d.result, 2);
    // Cuts a rectangle out of a frame that is 40 pixels wide. The caller must keep it inside the
    // 40 x 30 frame, since the iterators aren't checked; the region of b, rows 20 to 29, ends
    // exactly at the last row.
    auto region = [&](int frame, int x, int y, int w, int h) {
        const Bytes px = frameAt(d.block, frame).pixels;
        Bytes r;
        for (int row = y; row < y + h; row++)
            r.insert(r.end(), px.begin() + row * 40 + x, px.begin() + row * 40 + x + w);
        return r;
    };
    EXPECT_EQ(region(0, 0, 0, 20, 20), a);
    EXPECT_EQ(region(0, 0, 20, 30, 10), b);
    EXPECT_EQ(region(1, 0, 0, 12, 12), c);
    EXPECT_EQ(region(1, 20, 0, 12, 12), c2);
    // One byte less of auxiliary buffer than the context tables take must fail the call, although
    // the image also holds objects that aren't arithmetic coded.
    EXPECT_EQ(decodeImage(file, 40, 30, -1, 0, kArithContextBytes - 1).result, 0)
        << "no room for the context tables";
}

TEST(SafFile, HeaderRecordsAndChunkSkipping) {
    const Bytes obj = pattern(4, 4, 6);
    const Bytes zobj = zlibCompress(obj, 9, Z_FIXED);
    // Builds the same three-frame image each time, with raw chunks put between the header and the
    // object. The decoder must get past those chunks to find anything to draw.
    auto image = [&](const Bytes& subRecords, int extra, const std::vector<Bytes>& between) {
        SafBuilder s;
        s.header(subRecords, extra);
        for (const Bytes& chunk : between) s.out.insert(s.out.end(), chunk.begin(), chunk.end());
        return s.object(0, 4, 4, 1, 0, zobj)
            .frame(0, {place({.object = 0})})
            .frame(0, {})
            .frame(0, {})
            .end()
            .out;
    };
    const Bytes records = cat({imageInfo(4, 4, 8, 0), frameInfo(3, 0), commonDelay(500)});
    Decoded plain = decodeImage(image(records, 0, {}), 4, 4);
    ASSERT_EQ(plain.result, 3);
    EXPECT_EQ(plain.open.perFrameDelays, 0);
    // The 500 ms of the common delay are reported as 5 by sis_open and come out as 2 in every
    // record, 5 halved and rounded down.
    EXPECT_EQ(plain.open.delays[0], 5);
    for (int i = 0; i < 3; i++) EXPECT_EQ(frameAt(plain.block, i).delay, 2u);
    EXPECT_EQ(frameAt(plain.block, 0).pixels, obj);

    // A longer header body is passed over; unknown chunks before endOffset are skipped in
    // pieces, and so is an object of a compression this decoder does not know.
    Bytes unknown(3 + 5000);
    // A chunk head written by hand: the type, then the body length with the high byte first. 5000
    // becomes 19 and 136, as 19 * 256 + 136 = 5000, and doesn't count the three head bytes.
    unknown[0] = 9;
    unknown[1] = 5000 >> 8;
    unknown[2] = 5000 & 255;
    Bytes skipped = SafBuilder().object(0, 255, 255, 5, 0, Bytes(3000, 7)).out;
    // Removes the 7 bytes of file header that the builder puts first, leaving the bare object
    // chunk to be inserted into another file.
    skipped.erase(skipped.begin(), skipped.begin() + 7);
    Decoded extra = decodeImage(image(records, 2, {unknown, skipped}), 4, 4);
    EXPECT_EQ(extra.block, plain.block);

    // At or after endOffset an unknown chunk ends the parse.
    Bytes late = image(records, 0, {unknown});
    // Bytes 5 and 6 hold endOffset, high byte first. Set to 7, it points just behind the file
    // header, so the unknown chunk lies after it. The header chunk is of a known type and still
    // opens the image, but the object and the frames behind the unknown chunk are not reached.
    late[5] = 0;
    late[6] = 7;
    EXPECT_EQ(decodeImage(late, 4, 4).open.result, 1);
    EXPECT_EQ(decodeImage(late, 4, 4).result, 0);
}

TEST(SafFile, LaterObjectOfAnIndexWinsAndBothTakeRoom) {
    // Two 180 x 180 objects fill 64800 bytes of the 65536: a third would not fit.
    const Bytes big1(180 * 180, 1), big2(180 * 180, 2);
    // Objects 4 and 4 again leave 65536 - 64800 = 736 bytes, too few for the 900 of a 30 x 30
    // object. Object 5 is never placed, so with three objects it is the loading that fails, not
    // the drawing.
    auto file = [&](int objects) {
        SafBuilder s;
        s.header(cat({imageInfo(8, 8, 8, 0), frameInfo(1, 0)}));
        s.object(4, 180, 180, 1, 0, zlibCompress(big1, 9, Z_FIXED));
        s.object(4, 180, 180, 1, 0, zlibCompress(big2, 9, Z_FIXED));
        if (objects == 3) s.object(5, 30, 30, 1, 0, zlibCompress(Bytes(900, 3), 9, Z_FIXED));
        return s.frame(0, {place({.object = 4})}).end().out;
    };
    Decoded d = decodeImage(file(2), 8, 8);
    ASSERT_EQ(d.result, 1);
    // The frame shows the top left 8 x 8 of the object, and only the second of the two is filled
    // with 2.
    EXPECT_EQ(frameAt(d.block, 0).pixels, Bytes(64, 2));
    EXPECT_EQ(decodeImage(file(3), 8, 8).result, 0);
}

TEST(SafFile, BadFilesFailCleanly) {
    const Bytes obj = pattern(6, 4, 7);
    const Bytes good = zlibObjectFile(obj);
    const Bytes records = cat({imageInfo(12, 10, 8, 1), frameInfo(3, 5)});
    auto withObject = [&](int w, int h, int compression, const Bytes& data) {
        return SafBuilder()
            .header(records)
            .object(0, w, h, compression, 0, data)
            .frame(0, {})
            .end()
            .out;
    };
    Bytes noEnd = good;
    // The end chunk is a bare head of three bytes, a type and a length of zero.
    noEnd.resize(noEnd.size() - 3);
    Bytes badMagic = good;
    badMagic[2] = 'G';
    Bytes badVersion = good;
    badVersion[4] = 3;
    // The intact stream yields the 24 bytes of a 6 x 4 object. It is also used with a 5 x 4
    // object, which has room for 20.
    Bytes arith = arithEncodeObject(obj);
    Bytes shortArith(arith.begin(), arith.end() - 3);
    struct Case {
        const char* name;
        Bytes file;
        // Damage to the file header or the header records is found by sis_open; damage further on
        // is left for the decoding to find.
        int opens; // 1 when sis_open should still succeed
    } cases[] = {
        {"bad magic", badMagic, 0},
        {"bad version", badVersion, 0},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 12), 0},
        {"no end chunk", noEnd, 1},
        {"cut inside an object",
         Bytes(good.begin(), good.begin() + static_cast<long>(good.size()) - 40), 1},
        {"object of width 0", withObject(0, 4, 1, {}), 1},
        {"compression 16", withObject(6, 4, 16, zlibCompress(obj, 9, Z_FIXED)), 1},
        {"object larger than the work buffer",
         withObject(255, 255, 1, zlibCompress(Bytes(65025, 1), 9, Z_FIXED)), 1},
        {"inflate error", withObject(6, 4, 1, Bytes{0x78, 0x9C, 0xFF, 0xFF}), 1},
        {"zlib data that ends early", withObject(6, 4, 1, Bytes{0x78, 0x9C}), 1},
        {"arithmetic data that ends early", withObject(6, 4, 0, shortArith), 1},
        {"more arithmetic output than the object", withObject(5, 4, 0, arith), 1},
        {"nine bits per pixel",
         SafBuilder().header(cat({imageInfo(4, 4, 9, 0), frameInfo(1, 0)})).end().out, 0},
        {"129 frames",
         SafBuilder().header(cat({imageInfo(4, 4, 8, 0), frameInfo(129, 0)})).end().out, 0},
        {"palette above 768 bytes",
         SafBuilder()
             .header(cat({imageInfo(4, 4, 8, 0), explicitPalette(0, Bytes(771, 1))}))
             .end()
             .out,
         0},
        {"colour table above 40 bytes",
         SafBuilder()
             .header(cat({imageInfo(4, 4, 8, 0), Bytes{9, 43, 21}, Bytes(42, 0)}))
             .end()
             .out,
         0},
        {"delays past the record area",
         SafBuilder().header(cat({frameInfo(3, 0), Bytes{10, 4, 0, 0, 0, 1}})).end().out, 0},
        {"record cut in the area",
         SafBuilder().header(cat({imageInfo(4, 4, 8, 0), Bytes{1, 6, 4}})).end().out, 0},
        {"header chunk above the read buffer", SafBuilder().chunk(7, Bytes(2100, 0)).end().out, 0},
        {"frame count above the frame chunks", SafBuilder().header(records).frame(0, {}).end().out,
         1},
    };
    for (const Case& c : cases) {
        Decoded d = decodeImage(c.file, 12, 10);
        EXPECT_EQ(d.open.result, c.opens) << c.name;
        // A file that didn't open has no decode result worth checking, so only opened ones are
        // held to 0.
        if (c.opens) {
            EXPECT_EQ(d.result, 0) << c.name;
        }
    }
    // The frames that exist still decode.
    EXPECT_EQ(decodeImage(cases[19].file, 12, 10, 0, 0).result, 1);
}

TEST(SafFile, OneOpenServesManyCallsAndSurvivesBadOnes) {
    const Bytes obj = pattern(6, 4, 8);
    const Bytes file = zlibObjectFile(obj);
    static uint8_t work[kSisWorkSize], aux[kSisAuxSize];
    ASSERT_EQ(openImage(file).result, 1);
    Bytes out(4096);
    // Without buffers nothing can be decoded, and nothing breaks.
    EXPECT_EQ(sis_decode_frames(file.data(), out.data(), static_cast<uint32_t>(out.size()), 0, 0),
              0);
    sis_set_buffers(work, sizeof work, aux, sizeof aux, 12, 10);
    // Index -1 stands for all frames, so this is 16 + 3 * 144 = 448 bytes, and one byte less must
    // be refused below.
    const uint32_t need = sis_output_size(-1, 0);
    EXPECT_EQ(need, 16 + 3 * (120 + 24));
    EXPECT_EQ(sis_decode_frames(file.data(), out.data(), need - 1, -1, 0), 0)
        << "a block too small";
    EXPECT_EQ(sis_decode_frames(file.data(), out.data(), 4096, 5, 0), 0) << "no frame 5";
    EXPECT_EQ(sis_decode_frames(file.data(), out.data(), 4096, -2, 0), 0);
    // Follows the refused calls on purpose: they must leave the open image and its buffers usable,
    // without another openImage().
    EXPECT_EQ(sis_decode_frames(file.data(), out.data(), 4096, 1, 0), 1);
    // The buffer is larger than the block, so it is cut to the size of a one-frame block, 16 + 4 +
    // 20 + 120 = 160 bytes, before comparing.
    Bytes block(out.begin(), out.begin() + sis_output_size(1, 0));
    EXPECT_EQ(block, expectedBlock(12, 10, 6, 4, obj, {{3, 2, true, 2, 3}}));
    EXPECT_EQ(sis_set_buffers(work, sizeof work, aux, sizeof aux, 70000, 10), 0)
        << "a frame too large";
}

TEST(SafFile, PalettesAndMatching) {
    Bytes rgb(768);
    // Green equals the index, so no two entries are alike and a search for an exact colour has a
    // single answer.
    for (int i = 0; i < 256; i++) {
        rgb[3 * i] = static_cast<uint8_t>(255 - i);
        rgb[3 * i + 1] = static_cast<uint8_t>(i);
        rgb[3 * i + 2] = static_cast<uint8_t>(i * 7);
    }
    const Bytes obj = {0, 1, 2, 3, 100, 200, 254, 255};
    // The object has 200 as its transparent value and is drawn over background 2, so the one pixel
    // of 200 must come out as 2.
    auto file = [&](const Bytes& palette) {
        return SafBuilder()
            .header(cat({imageInfo(4, 2, 8, 0), frameInfo(1, 0), palette}))
            .object(0, 4, 2, 1, 200, zlibCompress(obj, 9, Z_FIXED))
            .frame(2, {place({.object = 0, .drawMode = 2})})
            .end()
            .out;
    };
    const Bytes explicitFile = file(explicitPalette(1, rgb));
    Decoded plain = decodeImage(explicitFile, 4, 2);
    // Starts at a value that none of the checks expects, so a call that leaves it unwritten is
    // noticed.
    int kind = -1;
    const uint8_t* pal = sis_get_palette(&kind);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(Bytes(pal, pal + 768), rgb);
    EXPECT_EQ(frameAt(plain.block, 0).pixels, (Bytes{0, 1, 2, 3, 100, 2, 254, 255}))
        << "200 is the key";

    static uint8_t work[kSisWorkSize], aux[kSisAuxSize];
    // Turns matching on before the image is opened and off again after decoding. The mode is
    // global to the codec, so leaving it on would change the pixels of whatever is decoded next.
    auto matched = [&](const Bytes& f, const uint8_t* target) {
        sis_set_palette_matching(1, target);
        openImage(f);
        sis_set_buffers(work, sizeof work, aux, sizeof aux, 4, 2);
        Bytes out(sis_output_size(0, 0));
        EXPECT_EQ(sis_decode_frames(f.data(), out.data(), static_cast<uint32_t>(out.size()), 0, 0),
                  1);
        sis_set_palette_matching(0, nullptr);
        return frameAt(out, 0).pixels;
    };
    // Packs three bits of red, three of green and two of blue into a byte. Entry 100 is (155, 100,
    // 188), which gives 0x80 | 3 << 2 | 2 = 0x8E. This is the mapping expected when no target
    // palette is given.
    auto rgb332 = [&](int i) {
        return static_cast<uint8_t>((rgb[3 * i] & 0xE0) | ((rgb[3 * i + 1] >> 5) << 2) |
                                    (rgb[3 * i + 2] >> 6));
    };
    Bytes want;
    for (uint8_t v : Bytes{0, 1, 2, 3, 100, 2, 254, 255}) want.push_back(rgb332(v));
    EXPECT_EQ(matched(explicitFile, nullptr), want)
        << "the key and the background are remapped too";
    EXPECT_EQ(matched(explicitFile, rgb.data()), frameAt(plain.block, 0).pixels) << "same palette";
    Bytes reversed(768);
    // Entry i moves to 255 - i. Every colour therefore has an exact match in the reversed palette,
    // and pixel 2 must become 253.
    for (int i = 0; i < 256; i++)
        std::copy(rgb.begin() + 3 * i, rgb.begin() + 3 * i + 3, reversed.begin() + 3 * (255 - i));
    Bytes mapped;
    for (uint8_t v : frameAt(plain.block, 0).pixels)
        mapped.push_back(static_cast<uint8_t>(255 - v));
    EXPECT_EQ(matched(explicitFile, reversed.data()), mapped) << "nearest entry of another palette";

    decodeImage(file(greyPalette(0)), 4, 2);
    pal = sis_get_palette(&kind);
    EXPECT_EQ(kind, 2);
    // Byte 600 is where entry 200 begins, at three bytes an entry.
    EXPECT_EQ(Bytes(pal + 600, pal + 603), (Bytes{200, 200, 200}));
    // A palette does not outlive its image.
    decodeImage(file({}), 4, 2);
    pal = sis_get_palette(&kind);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(Bytes(pal, pal + 768), Bytes(768, 0));
}

TEST(SafFile, OpeningReachesNoBuffersOfTheImageBefore) {
    // sis_open reads every chunk up to the header, here an object chunk; the buffers given
    // for the image before are no longer the codec's to use.
    Bytes work(kSisWorkSize, 0x5C), aux(kSisAuxSize, 0x5C);
    ASSERT_EQ(openImage(zlibObjectFile(pattern(6, 4, 1))).result, 1);
    sis_set_buffers(work.data(), kSisWorkSize, aux.data(), kSisAuxSize, 12, 10);
    Bytes early = SafBuilder()
                      .object(0, 8, 8, 0, 0, arithEncodeObject(Bytes(64, 1)))
                      .header(cat({imageInfo(8, 8, 8, 0), frameInfo(1, 0)}))
                      .end()
                      .out;
    EXPECT_EQ(openImage(early).result, 0);
    // Both buffers were filled with 0x5C, so a write by the second open would show as a changed
    // byte unless it stored that same value.
    EXPECT_EQ(work, Bytes(kSisWorkSize, 0x5C));
    EXPECT_EQ(aux, Bytes(kSisAuxSize, 0x5C));
}

TEST(SafFile, ObjectWithoutPixelsOfItsOwnIsDrawnFromTheFreeWorkBuffer) {
    // An object of an unknown compression keeps its size but takes no room, so its pixels are
    // the free part of the work buffer, where a 1-bit frame carves its mask planes.
    Bytes file =
        SafBuilder()
            .header(cat({imageInfo(32, 16, 1, 0), frameInfo(1, 0)}))
            .object(0, 32, 16, 5, 0, Bytes(10, 0))
            .frame(1, {place({.object = 0, .drawMode = 0}), place({.object = 0, .drawMode = 1})})
            .end()
            .out;
    Decoded d = decodeImage(file, 32, 16);
    // Only the result is checked, since the pixels depend on whatever the free part of the buffer
    // holds.
    EXPECT_EQ(d.result, 1);
}

TEST(SafFile, ObjectsDoNotOutliveTheirImage) {
    Bytes first = SafBuilder()
                      .header(cat({imageInfo(4, 4, 8, 0), frameInfo(1, 0)}))
                      .object(5, 4, 4, 1, 0, zlibCompress(Bytes(16, 9), 9, Z_FIXED))
                      .frame(0, {place({.object = 5})})
                      .end()
                      .out;
    Bytes second = SafBuilder()
                       .header(cat({imageInfo(4, 4, 8, 0), frameInfo(1, 0)}))
                       .frame(3, {place({.object = 5})})
                       .end()
                       .out;
    EXPECT_EQ(frameAt(decodeImage(first, 4, 4).block, 0).pixels, Bytes(16, 9));
    // The second file places index 5 without defining it. The frame must stay at its background 3;
    // a 9 would mean that the object of the first file was still there.
    EXPECT_EQ(frameAt(decodeImage(second, 4, 4).block, 0).pixels, Bytes(16, 3));
}

TEST(SafFile, PackedDepthsRunTheFullPassAndPlaceEveryFrame) {
    for (int bpp : {1, 2, 4}) {
        const int w = 16, h = 4;
        // Rows are packed: 16 x 4 pixels take 8, 16 or 32 bytes at 1, 2 or 4 bits.
        Bytes obj(static_cast<size_t>(w * h * bpp / 8));
        for (size_t i = 0; i < obj.size(); i++) obj[i] = static_cast<uint8_t>(0x5A + i);
        Bytes file = SafBuilder()
                         .header(cat({imageInfo(16, 8, bpp, 0), frameInfo(3, 0)}))
                         .object(0, w, h, 1, 0, zlibCompress(obj, 9, Z_FIXED))
                         .frame(0, {place({.object = 0})})
                         .frame(0, {place({.object = 0, .y = 4})})
                         .frame(0, {command(20, {})})
                         .end()
                         .out;
        Decoded d = decodeImage(file, 16, 8);
        ASSERT_EQ(d.result, 3) << bpp;
        // A record keeps room for one byte per pixel, P = 128, even though the packed rows fill
        // only 8 * stride of it, 16 bytes at 1 bit. The offsets checked below depend on P, not on
        // the depth.
        const uint32_t P = 16 * 8, stride = static_cast<uint32_t>(16 * bpp / 8);
        for (uint32_t i = 0; i < 3; i++)
            EXPECT_EQ(word(d.block, 16 + 4 * i), 16 + 4 * 3 + i * (P + 20)) << bpp;
        Frame f0 = frameAt(d.block, 0), f1 = frameAt(d.block, 1), f2 = frameAt(d.block, 2);
        // The object is as wide as the frame, so its rows lie end to end there and can be compared
        // as one run of bytes.
        EXPECT_EQ(Bytes(f0.pixels.begin(), f0.pixels.begin() + static_cast<long>(obj.size())), obj)
            << bpp;
        // Placed at y = 4, the object begins four packed rows in, at byte 8 for 1 bit and byte 32
        // for 4 bits.
        EXPECT_EQ(Bytes(f1.pixels.begin() + 4 * stride,
                        f1.pixels.begin() + 4 * stride + static_cast<long>(obj.size())),
                  obj)
            << bpp;
        // The third frame has command 20 alone, and all 128 bytes must read 0xFF, those beyond the
        // packed rows included.
        EXPECT_EQ(f2.pixels, Bytes(P, 0xFF)) << bpp;
    }
}

} // namespace
