// Every decoder under hostile conditions: memory refused at each request, bodies moving at
// each allocation, and damaged input (every truncation, random bit flips).
#include <gtest/gtest.h>

#include <random>

#include "tests/codec/fixtures.h"
#include "tests/graphics/support/image_test_util.h"

namespace {

// Runs sample images of several formats, still and animated, through the decoder chain under bad
// conditions. decode_frames is the common path: it decodes a few frames in a row and collects
// their results. Two tests first take a clean run as reference, then repeat it with one allocation
// refused or with bodies moving; the third damages the data and checks only that the result codes
// stay in range. Scratch blocks are counted to catch memory that a failed decode did not give
// back.
struct Sample {
    std::string name;
    Bytes data;
};

Bytes giflib_animation() {
    GifSpec s{12, 10, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}, 0, {}};
    for (int i = 0; i < 3; ++i) {
        // The frames shrink as they move, so each stays inside the 12 x 10 canvas: the last is 8 x
        // 4 at 2, 4. Between them they cover interlacing, a transparent index and two disposal
        // methods.
        GifFrameSpec f;
        f.left = i;
        f.top = 2 * i;
        f.width = 12 - 2 * i;
        f.height = 10 - 3 * i;
        f.interlace = i == 1;
        f.delay = 10 * i;
        f.transparent = i == 2 ? 0 : -1;
        f.disposal = i == 1 ? 2 : 1;
        for (int k = 0; k < f.width * f.height; ++k)
            f.indices.push_back(static_cast<std::uint8_t>((k * 7 + i) % 4));
        s.frames.push_back(f);
    }
    return giflib_encode(s);
}

Bytes bmp_animation() {
    BmpSpec spec;
    spec.width = 6;
    spec.height = 5;
    spec.bitCount = 4;
    spec.compression = 2;
    spec.palette = {0x000000, 0xFFFFFF, 0xFF0000};
    spec.flags = 3;
    spec.loopByte = 2;
    spec.delay = 4;
    spec.transparentIndex = 2;
    // RLE4 data using each kind of code: a run of six pixels alternating 1 and 2, a run of three,
    // four literal pixels 1 2 1 0, then a delta of one right and one up. The delta goes from row 3
    // to row 4, the last one, where two pixels and the end code follow.
    spec.data = {6, 0x12, 0, 0, 3, 0x21, 0, 0, 0, 4, 0x12, 0x10, 0, 0, 0, 2, 1, 1, 2, 0x22, 0, 1};
    Bytes frame = bmp_frame_header(3, 1 | 4, 1, 2, 1, 3, 2, {0x00FF00});
    Bytes data = {3, 0x01, 0, 0, 2, 0x10, 0, 1, 0xFF, 0xFF};
    spec.data.insert(spec.data.end(), frame.begin(), frame.end());
    spec.data.insert(spec.data.end(), data.begin(), data.end());
    return bmp_build(spec);
}

std::vector<Sample> samples() {
    std::vector<Sample> s;
    for (const char* f :
         {"g/pal8.bmp", "g/pal4rle.bmp", "g/pal1.bmp", "g/rgb24.bmp", "g/pal8topdown.bmp"}) {
        s.push_back({f, read_file(testdata_path(std::string("bmpsuite/") + f))});
    }
    for (const char* f :
         {"basn2c08.png", "basi3p04.png", "tbbn3p08.png", "basn0g16.png", "basi6a16.png"}) {
        s.push_back({f, read_file(testdata_path(std::string("pngsuite/") + f))});
    }
    for (const char* f :
         {"saf_objects.saf", "saf_placement.saf", "saf_2bit.saf", "sis_layered.sis"}) {
        s.push_back({f, codec_test::readFile(codec_test::fixturePath(f))});
    }
    s.push_back({"animated BMP", bmp_animation()});
    s.push_back({"animated GIF", giflib_animation()});
    return s;
}

// Up to `calls` frames through the chain, as the Java natives decode them.
std::vector<Decoded> decode_frames(HostImageMemory& memory, const Bytes& data, int calls) {
    FrameDecoder frames(memory, data);
    std::vector<Decoded> out;
    for (int i = 0; i < calls; ++i) {
        out.push_back(frames.next());
        // A result that is no frame is kept as the last entry, so callers find a failure in
        // back(). The limit on calls matters for animations that loop and keep reporting more
        // frames.
        if (out.back().result != kImageFrame || !out.back().moreFrames) break;
    }
    return out;
}

class ImageRobustness : public ::testing::Test {
protected:
    void SetUp() override { memory.install(); }
    // A handset-sized heap, so that damaged sizes fail fast.
    HostImageMemory memory{std::size_t{4} << 20};
};

TEST_F(ImageRobustness, MemoryRefusedAtAnyRequestGivesMinusOne) {
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        long before = memory.requests();
        std::vector<Decoded> want = decode_frames(memory, s.data, 4);
        ASSERT_GE(want.front().result, 0);
        // The clean run gives the number of requests, and the loop then refuses each in turn. This
        // relies on a repeated decode making the same requests in the same order.
        long requests = memory.requests() - before;
        for (long k = 0; k < requests; ++k) {
            memory.fail_after(k);
            std::vector<Decoded> got = decode_frames(memory, s.data, 4);
            memory.fail_after(-1);
            EXPECT_EQ(memory.scratch_blocks(), 0u) << k;
            const Decoded& last = got.back();
            // The refused request ends that call with -1; the calls before it are intact.
            EXPECT_EQ(last.result, kImageFailed) << "request " << k;
            // Written as i + 1 < size so that the failed last entry is left out; with a single
            // entry nothing is compared.
            for (std::size_t i = 0; i + 1 < got.size(); ++i) {
                EXPECT_EQ(got[i].pixels, want[i].pixels) << k << " frame " << i;
            }
        }
    }
}

TEST_F(ImageRobustness, MovingBodiesChangeNothing) {
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        std::vector<Decoded> want = decode_frames(memory, s.data, 5);
        // The reference was taken with bodies at rest. A decoder that keeps a raw pointer across
        // an allocation would now use a stale address, and its output could differ.
        memory.set_moving(true);
        std::vector<Decoded> got = decode_frames(memory, s.data, 5);
        memory.set_moving(false);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].result, want[i].result) << i;
            EXPECT_EQ(got[i].pixels, want[i].pixels) << i;
            EXPECT_EQ(got[i].opaque, want[i].opaque) << i;
            EXPECT_EQ(got[i].delay, want[i].delay) << i;
        }
    }
}

TEST_F(ImageRobustness, DamagedInputIsRefusedOrDecoded) {
    std::mt19937 rng(7);
    for (const Sample& s : samples()) {
        SCOPED_TRACE(s.name);
        // Limits the cuts to roughly 300 per sample: 1000 bytes give step 3 and 334 prefixes,
        // starting with the empty one. Under 300 bytes the division yields 0, which would loop
        // forever without the minimum of 1.
        std::size_t step = std::max<std::size_t>(1, s.data.size() / 300);
        for (std::size_t n = 0; n < s.data.size(); n += step) {
            for (const Decoded& d :
                 decode_frames(memory, Bytes(s.data.begin(), s.data.begin() + n), 6)) {
                EXPECT_GE(d.result, kImageNotThisFormat) << n;
                EXPECT_LE(d.result, kImageFinished) << n;
            }
        }
        for (int flip = 0; flip < 300; ++flip) {
            Bytes damaged = s.data;
            // One to four single-bit flips per round; round 6 makes three. The fixed seed repeats
            // the same damage on every run.
            for (int k = 0; k < 1 + flip % 4; ++k) {
                damaged[rng() % damaged.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            }
            for (const Decoded& d : decode_frames(memory, damaged, 6)) {
                EXPECT_GE(d.result, kImageNotThisFormat);
                EXPECT_LE(d.result, kImageFinished);
            }
        }
        EXPECT_EQ(memory.scratch_blocks(), 0u);
    }
}

} // namespace
