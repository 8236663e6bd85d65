// The SIS/SAF entry of the chain: SAF images built with the codec's test kit and the codec's
// own SIS fixtures, through img_decode and img_decode_next as the image natives call them.
#include <gtest/gtest.h>
#include <zlib.h>

#include "codec/sis_codec.h"
#include "graphics/image_sis.h"
#include "handset/services/lcd.h"
#include "tests/codec/fixtures.h"
#include "tests/codec/saf_builder.h"
#include "tests/codec/zlib_objects.h"
#include "tests/graphics/support/image_test_util.h"

namespace {

using codec_test::place;
using codec_test::SafBuilder;

// Palette: 0 black, 1 red, 2 green, 3 blue, 4 white, 5 magenta (the transparent colour).
const Bytes kPalette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 255};

Bytes object_of(const Bytes& pixels) {
    return codec_test::zlibCompress(pixels, 9, Z_FIXED);
}

// An 8-bit SAF of w x h: object 0 (4 x 2 pixels `obj`) placed at 1, 1 over background 2 in
// every frame, the given header palette record and delays.
Bytes saf_image(int w, int h, int frames, const Bytes& paletteRecord, const Bytes& delayRecord,
                const Bytes& obj = {0, 1, 5, 3, 4, 5, 1, 0}) {
    SafBuilder s;
    s.header(codec_test::cat({codec_test::imageInfo(w, h, 8, 1), codec_test::frameInfo(frames, 0),
                              delayRecord, paletteRecord}));
    s.object(0, 4, 2, 1, 0, object_of(obj));
    for (int i = 0; i < frames; ++i) s.frame(2, {place({.object = 0, .x = 1 + i, .y = 1})});
    return s.end().out;
}

Bytes palette_record(bool magenta = true) {
    Bytes rgb = kPalette;
    if (!magenta) rgb[17] = 0; // entry 5 purple instead
    rgb.resize(768, 0);
    return codec_test::explicitPalette(1, rgb);
}

class SisFrontEnd : public ::testing::Test {
protected:
    void SetUp() override { memory.install(); }

    Decoded decode(const Bytes& file) { return decode_image(memory, file); }

    HostImageMemory memory;
};

TEST_F(SisFrontEnd, PaletteFramesGoThroughThePalette) {
    Decoded d = decode(saf_image(6, 4, 1, palette_record(), codec_test::commonDelay(500)));
    ASSERT_EQ(d.result, kImageFrame);
    EXPECT_EQ(d.width, 6);
    EXPECT_EQ(d.height, 4);
    EXPECT_EQ(d.moreFrames, 0);
    EXPECT_EQ(d.delay, 0);
    EXPECT_EQ(d.loopCount, 1);
    const std::uint16_t G = 0x07E0, K = 0x0000, R = 0xF800, B = 0x001F, W = 0xFFFF;
    // Magenta pixels are transparent: they keep the new array's black and have no mask bit.
    EXPECT_EQ(d.pixels, (std::vector<std::uint16_t>{G, G, G, G, G, G, //
                                                    G, K, R, K, B, G, //
                                                    G, W, K, R, K, G, //
                                                    G, G, G, G, G, G}));
    std::vector<std::uint8_t> opaque(24, 1);
    opaque[9] = opaque[14] = 0;
    EXPECT_EQ(d.opaque, opaque);
    EXPECT_EQ(memory.scratch_blocks(), 0u);
}

TEST_F(SisFrontEnd, FramesCarryTheDelaysOfTheFramesBefore) {
    Bytes file =
        saf_image(8, 4, 3, palette_record(false), codec_test::frameDelays({500, 700, 900}));
    FrameDecoder frames(memory, file);
    const int wantDelay[] = {0, 500, 700, 0};
    std::vector<Decoded> got;
    for (int i = 0; i < 4; ++i) {
        got.push_back(frames.next());
        ASSERT_EQ(got.back().result, kImageFrame) << i;
        EXPECT_EQ(got.back().moreFrames, 1);
        EXPECT_EQ(got.back().delay, wantDelay[i]) << i;
    }
    // The object moves one pixel right each frame; the fourth call is frame 0 again.
    EXPECT_EQ(got[1].pixels[8 + 2], 0x0000);
    EXPECT_EQ(got[0].pixels[8 + 2], 0xF800);
    EXPECT_EQ(got[3].pixels, got[0].pixels);
}

TEST_F(SisFrontEnd, SizesAreCutToTheScreen) {
    LcdInfo lcd{};
    MH_fbGetLcdInfo(1, &lcd);
    // Width and height 0 stand for 256.
    Decoded d = decode(saf_image(0, 0, 1, palette_record(), codec_test::commonDelay(0)));
    ASSERT_EQ(d.result, kImageFrame);
    EXPECT_EQ(d.width, std::min(256, lcd.width));
    EXPECT_EQ(d.height, std::min(256, lcd.height));
}

TEST_F(SisFrontEnd, FramesWithoutAPaletteAreRgb332) {
    // 0xE3 is magenta (transparent), 0x1C full green, 0xFF white, 0x49 a dark grey.
    Decoded d = decode(saf_image(6, 4, 1, codec_test::noPalette(1), codec_test::commonDelay(0),
                                 {0xE3, 0x1C, 0xFF, 0x49, 0xE0, 0x03, 0x00, 0xE3}));
    ASSERT_EQ(d.result, kImageFrame);
    // Colour pixels are all stored; the transparent ones only lack their mask bit.
    const std::uint16_t M = 0xF81F;
    EXPECT_EQ(std::vector<std::uint16_t>(d.pixels.begin() + 7, d.pixels.begin() + 11),
              (std::vector<std::uint16_t>{M, 0x07E0, 0xFFFF, MH_fbRgbToPixel(0x494955)}));
    EXPECT_EQ(std::vector<std::uint16_t>(d.pixels.begin() + 13, d.pixels.begin() + 17),
              (std::vector<std::uint16_t>{0xF800, 0x001F, 0x0000, M}));
    EXPECT_EQ(d.opaque[7], 0);
    EXPECT_EQ(d.opaque[8], 1);
    EXPECT_EQ(d.opaque[16], 0);
}

TEST_F(SisFrontEnd, GreyRampFramesAreNotConverted) {
    Decoded d = decode(saf_image(6, 4, 1, codec_test::greyPalette(1), codec_test::commonDelay(0)));
    ASSERT_EQ(d.result, kImageFrame);
    EXPECT_EQ(d.pixels, std::vector<std::uint16_t>(24, 0));
    EXPECT_TRUE(d.opaque.empty());
}

// The codec's own frame of a SIS fixture, as 1 or 2 bits per pixel.
TEST_F(SisFrontEnd, SisStillsAreBlackOnWhite) {
    for (const char* name : {"sis_bitpacked.sis", "sis_layered.sis"}) {
        SCOPED_TRACE(name);
        Bytes file = codec_test::readFile(codec_test::fixturePath(name));
        int frames, w, h, perFrame, kind, bits, loop, delays[kSisMaxFrames];
        ASSERT_EQ(sis_open(file.data(), static_cast<std::uint32_t>(file.size()), &frames, &w, &h,
                           &perFrame, delays, &kind, &bits, &loop),
                  1);
        std::vector<std::uint8_t> work(kSisWorkSize), aux(kSisAuxSize);
        sis_set_buffers(work.data(), kSisWorkSize, aux.data(), kSisAuxSize, 8, 8);
        Bytes block(sis_output_size(0, 0));
        ASSERT_EQ(sis_decode_frames(file.data(), block.data(),
                                    static_cast<std::uint32_t>(block.size()), 0, 0),
                  1);
        const std::uint8_t* px = block.data() + 40;

        FrameDecoder decoder(memory, file);
        Decoded d = decoder.next();
        ASSERT_EQ(d.result, kImageFrame);
        EXPECT_EQ(d.moreFrames, frames > 1);
        EXPECT_EQ(d.loopCount, loop);
        ASSERT_EQ(d.width, w);
        ASSERT_EQ(d.height, h);
        static const std::uint16_t kGrey[] = {0xFFFF, 0xAD55, 0x52AA, 0x0000};
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int bit = y * w * bits + x * bits;
                int v = (px[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
                std::uint16_t want = bits == 1 ? (v ? 0x0000 : 0xFFFF) : kGrey[v];
                ASSERT_EQ(d.pixels[y * w + x], want) << x << "," << y;
            }
        }
        if (frames > 1) {
            Decoded second = decoder.next();
            ASSERT_EQ(second.result, kImageFrame);
            EXPECT_EQ(second.delay, 100 * delays[0]);
        }
    }
}

TEST_F(SisFrontEnd, BrokenImagesAreRefused) {
    // Not the handset's formats at all, a header the codec refuses, and frames it cannot decode.
    Bytes badHeader = saf_image(6, 4, 1, palette_record(), codec_test::commonDelay(0));
    badHeader[4] = 9;
    Bytes missingTree = codec_test::readFile(codec_test::fixturePath("saf_tree_missing.saf"));
    EXPECT_EQ(decode({'S', 'A', 'X', 1, 2, 3}).result, kImageNotThisFormat);
    EXPECT_EQ(decode({'S', 'I'}).result, kImageNotThisFormat);
    EXPECT_EQ(decode(badHeader).result, kImageNotThisFormat);
    EXPECT_EQ(decode(missingTree).result, kImageFailed);
    EXPECT_EQ(memory.scratch_blocks(), 0u);
}

TEST_F(SisFrontEnd, CommittedFixturesDecodeThroughTheChain) {
    for (const auto& f : codec_test::fixtures()) {
        SCOPED_TRACE(f.name);
        FrameDecoder frames(memory, f.bytes);
        for (int i = 0; i < 4; ++i) {
            Decoded d = frames.next();
            EXPECT_EQ(d.result, f.decodes ? kImageFrame : kImageFailed);
            if (d.result != kImageFrame || !d.moreFrames) break;
        }
        EXPECT_EQ(memory.scratch_blocks(), 0u);
    }
}

} // namespace
