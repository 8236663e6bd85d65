// The stream, the sinks, palette conversion and the decoder chain.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/bmp.h"
#include "graphics/image.h"
#include "handset/services/lcd.h"
#include "tests/graphics/support/image_test_util.h"

namespace {

// Tests the layer under the image decoders: a byte stream limited to a range of an array, a sink
// that stores rows as RGB565 with an optional mask of one bit per pixel, and the decoder chain
// that fills a sink from a stream. Arrays live in the fixture's memory, which SetUp installs first
// because sinks and decoders allocate through it. The sink tests put rows into a small sink, then
// read pixels and mask back through contents and compare them with values worked out by hand.
class ImageFramework : public ::testing::Test {
protected:
    void SetUp() override { memory.install(); }

    ImageStream stream_over(const Bytes& data, std::int32_t start, std::int32_t length) {
        ImageStream s;
        img_stream_init(&s, memory.make_array(data), start, length);
        return s;
    }

    // A sink of w x h with a fresh pixel array and the given palette.
    ImageSink sink_of(std::int32_t w, std::int32_t h, std::vector<std::uint32_t> palette = {}) {
        ImageSink sink;
        img_sink_init_java(&sink);
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // compiles only in void functions.
        EXPECT_EQ(img_sink_ensure_pixels(&sink, w, h), 1);
        if (!palette.empty()) {
            EXPECT_EQ(img_sink_set_palette(&sink, palette.data(),
                                           static_cast<std::int32_t>(palette.size())),
                      1);
        }
        return sink;
    }

    Decoded contents(const ImageSink& sink) {
        Decoded d;
        read_sink(memory, sink, &d);
        return d;
    }

    HostImageMemory memory;
};

TEST_F(ImageFramework, StreamReadsOnlyItsRange) {
    ImageStream s = stream_over({9, 1, 2, 3, 9}, 1, 3);
    EXPECT_EQ(s.getc(), 1);
    EXPECT_EQ(s.getc(), 2);
    EXPECT_EQ(s.getc(), 3);
    EXPECT_EQ(s.getc(), -1);
    // Seeking clamps to 0..3 and returns the new position, relative to the range and not the
    // array. Skip returns the distance moved instead: 2 from the start, but 0 for the skip(5)
    // below, which begins at the end.
    EXPECT_EQ(s.seek(10), 3);
    EXPECT_EQ(s.tell(), 3);
    EXPECT_EQ(s.seek(-4), 0);
    EXPECT_EQ(s.skip(2), 2);
    std::uint8_t buf[8] = {};
    EXPECT_EQ(s.read(buf, 8), 1);
    EXPECT_EQ(buf[0], 3);
    EXPECT_EQ(s.skip(5), 0);
    EXPECT_EQ(s.read(buf, -1), 0);
}

TEST_F(ImageFramework, StreamRangeIsCutToTheArray) {
    ImageStream s = stream_over({1, 2, 3}, 2, 100);
    EXPECT_EQ(s.length, 1);
    EXPECT_EQ(s.getc(), 3);
    EXPECT_EQ(s.getc(), -1);
    // A start past the end of the array gives an empty stream, so the first getc already returns
    // -1.
    ImageStream t = stream_over({1, 2, 3}, 7, 1);
    EXPECT_EQ(t.length, 0);
    EXPECT_EQ(t.getc(), -1);
}

TEST_F(ImageFramework, TransparentIndexKeepsOldPixelsAndMasksTheOthers) {
    ImageSink sink = sink_of(4, 2, {0xFF0000, 0x00FF00, 0x0000FF});
    // The fill runs before img_sink_set_transparent makes the mask, so the opaque bits checked
    // below come from putIndexedRows alone, while 0xFFFF marks the pixels it left untouched.
    sink.fill(0xFFFFFF);
    ASSERT_EQ(img_sink_set_transparent(&sink, 1), 1);
    EXPECT_EQ(sink.maskBytesPerLine, 1);
    const std::uint8_t indices[] = {0, 1, 2, 1, 1, 1, 0, 2};
    sink.putIndexedRows(0, 0, 4, 2, indices, 4);
    Decoded d = contents(sink);
    const std::vector<std::uint16_t> want = {0xF800, 0xFFFF, 0x001F, 0xFFFF,
                                             0xFFFF, 0xFFFF, 0xF800, 0x001F};
    EXPECT_EQ(d.pixels, want);
    EXPECT_EQ(d.opaque, (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 0, 1, 1}));
}

TEST_F(ImageFramework, IndexPastTheGivenPaletteIsBlack) {
    ImageSink sink = sink_of(2, 1, {0xFFFFFF});
    // Green first, so that index 200 must really write black: a skipped pixel would read back as
    // 0x07E0.
    sink.fill(0x00FF00);
    const std::uint8_t indices[] = {0, 200};
    sink.putIndexedRows(0, 0, 2, 1, indices, 2);
    EXPECT_EQ(contents(sink).pixels, (std::vector<std::uint16_t>{0xFFFF, 0x0000}));
}

TEST_F(ImageFramework, BlackTransparentColourMasksExactlyTheOtherPixels) {
    ImageSink sink = sink_of(3, 1);
    ASSERT_EQ(img_sink_set_transparent(&sink, 0), 1);
    // Transparency is compared on the full 24-bit colour, before the loss to RGB565. 0x010000
    // differs from 0 and gets its mask bit, although its red value 1 shrinks to 0 in five bits.
    const std::uint32_t words[] = {0x000000, 0x010000, 0xFFFFFF};
    sink.putRgbRows(0, 0, 3, 1, words, 12);
    Decoded d = contents(sink);
    EXPECT_EQ(d.opaque, (std::vector<std::uint8_t>{0, 1, 1}));
    // The colour is stored either way; 0x010000 is black in RGB565.
    EXPECT_EQ(d.pixels, (std::vector<std::uint16_t>{0x0000, 0x0000, 0xFFFF}));
}

TEST_F(ImageFramework, BlocksAreCutToThePixelArray) {
    ImageSink sink = sink_of(4, 3, {0, 0xFFFFFF});
    ASSERT_EQ(img_sink_set_transparent(&sink, 0), 1);
    std::vector<std::uint8_t> ones(64, 1);
    std::vector<std::uint32_t> white(64, 0xFFFFFF);
    // The block spans columns -2..1 and rows -1..0, so only columns 0 and 1 of row 0 are written.
    // The RGB block after it reaches just pixel 2 * 4 + 3 = 11, the last entry of want.
    sink.putIndexedRows(-2, -1, 4, 2, ones.data(), 4); // top-left corner: 2 x 1 inside
    sink.putRgbRows(3, 2, 8, 8, white.data(), 32);     // bottom-right: 1 x 1
    sink.putIndexedRows(4, 0, 1, 1, ones.data(), 1);   // wholly outside
    sink.putIndexedRows(0, 3, 1, 1, ones.data(), 1);
    // Here x + w does not fit in 32 bits, so clipping must not depend on that sum.
    sink.putIndexedRows(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, ones.data(), 1);
    Decoded d = contents(sink);
    const std::vector<std::uint8_t> want = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(d.opaque, want);
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(d.pixels[i], want[i] ? 0xFFFF : 0);
}

TEST_F(ImageFramework, PresetArraysSmallerThanTheSizeAreNotOverrun) {
    // A caller may hand a sink arrays that do not match the image; writes stay inside.
    ImageSink sink;
    img_sink_init_rooted(&sink);
    sink.pixels = memory.alloc_sys_bytes(2 * 3); // one row of 3 pixels
    sink.bytesPerLine = 6;
    sink.mask = memory.alloc_sys_bytes(1);
    sink.maskBytesPerLine = 1;
    sink.width = 100;
    sink.height = 100;
    // Set directly, since img_sink_set_transparent would deal with the mask itself and this test
    // needs its own one-byte mask. All indices are 1, so no pixel counts as transparent.
    sink.transparent = 5;
    std::vector<std::uint8_t> indices(100 * 100, 1);
    std::uint32_t pal[2] = {0, 0xFFFFFF};
    ASSERT_EQ(img_sink_set_palette(&sink, pal, 2), 1);
    sink.putIndexedRows(0, 0, 100, 100, indices.data(), 100);
    sink.fill(0xFFFFFF);
    EXPECT_EQ(memory.contents(sink.mask)[0], 0xFF);
    EXPECT_EQ(memory.contents(sink.pixels), Bytes(6, 0xFF));
}

TEST_F(ImageFramework, SinkKindsDifferInTheirArrays) {
    for (bool rooted : {false, true}) {
        ImageSink sink;
        rooted ? img_sink_init_rooted(&sink) : img_sink_init_java(&sink);
        EXPECT_EQ(sink.loopCount, -1);
        EXPECT_EQ(sink.transparent, -1);
        ASSERT_EQ(img_sink_ensure_pixels(&sink, 5, 2), 1);
        EXPECT_EQ(sink.bytesPerLine, 10);
        EXPECT_EQ(memory.length(sink.pixels), 20u);
        // Five pixels need one mask byte per row, hence 2 bytes for two rows, beside 5 * 2 * 2 =
        // 20 bytes of pixels.
        ASSERT_EQ(img_sink_set_transparent(&sink, 0x123456), 1);
        EXPECT_EQ(memory.length(sink.mask), 2u);
        EXPECT_EQ(memory.is_system(sink.pixels), rooted);
        EXPECT_EQ(memory.is_system(sink.mask), rooted);
    }
}

TEST_F(ImageFramework, FailuresOfTheSinkAreReported) {
    ImageSink sink;
    img_sink_init_java(&sink);
    memory.fail_after(0);
    EXPECT_EQ(img_sink_ensure_pixels(&sink, 4, 4), 0);
    // fail_after(0) refuses just the next request, so the same call now succeeds without a reset.
    // Each later failure has to be armed again.
    ASSERT_EQ(img_sink_ensure_pixels(&sink, 4, 4), 1);
    // -1 means no transparent colour: the call succeeds and makes no mask.
    EXPECT_EQ(img_sink_set_transparent(&sink, -1), 1);
    EXPECT_EQ(sink.mask, 0u);
    memory.fail_after(0);
    EXPECT_EQ(img_sink_set_transparent(&sink, 3), 0);
    memory.fail_after(0);
    std::uint32_t pal[1] = {0};
    EXPECT_EQ(img_sink_set_palette(&sink, pal, 1), 0);
    // Sizes beyond what the heap hands out fail rather than wrap.
    ImageSink huge;
    img_sink_init_java(&huge);
    // At two bytes per pixel this asks for 8,589,672,450 bytes, more than 32 bits can hold.
    EXPECT_EQ(img_sink_ensure_pixels(&huge, 65535, 65535), 0);
    EXPECT_EQ(img_sink_ensure_pixels(&huge, -1, 5), 0);
}

TEST_F(ImageFramework, NothingIsDecodedWithoutMemory) {
    img_set_memory(nullptr);
    ImageSink sink;
    img_sink_init_java(&sink);
    ImageStream s{};
    EXPECT_EQ(img_decode(&s, &sink), kImageNotThisFormat);
    memory.install();
}

TEST_F(ImageFramework, ChainAnswersNotThisFormatForUnknownData) {
    // The inputs are empty or resemble the start of a known signature: B and BB against BM, and
    // GIF8 cut short.
    for (const Bytes& data : {Bytes{}, Bytes{'B'}, Bytes(100, 0x42), Bytes{'G', 'I', 'F', '8'}}) {
        Decoded d = decode_image(memory, data);
        EXPECT_EQ(d.result, kImageNotThisFormat);
        EXPECT_EQ(memory.scratch_blocks(), 0u);
    }
}

TEST_F(ImageFramework, ChainStopsAtOutOfMemory) {
    BmpSpec spec;
    spec.width = 2;
    spec.height = 2;
    spec.palette = {0, 0xFFFFFF};
    spec.data = bmp_rows({0, 1, 1, 0}, 2, 2, 8);
    Bytes file = bmp_build(spec);
    memory.fail_after(0);
    Decoded d = decode_image(memory, file);
    // Running out of memory must end the chain with its own result; going on to the other decoders
    // would turn it into kImageNotThisFormat.
    EXPECT_EQ(d.result, kImageFailed);
    d = decode_image(memory, file);
    EXPECT_EQ(d.result, kImageFrame);
    EXPECT_EQ(d.pixels, (std::vector<std::uint16_t>{0, 0xFFFF, 0xFFFF, 0}));
}

TEST_F(ImageFramework, ChainRewindsToTheRangeStart) {
    BmpSpec spec;
    spec.width = 1;
    spec.height = 1;
    spec.bitCount = 24;
    spec.data = {0x00, 0x00, 0xFF, 0};
    Bytes file = bmp_build(spec);
    Bytes padded(7 + file.size(), 0xEE);
    std::copy(file.begin(), file.end(), padded.begin() + 7);
    ImageStream s = stream_over(padded, 7, static_cast<std::int32_t>(file.size()));
    // Leaves the position inside the file, at array byte 27. img_decode has to go back to the
    // start of the range, byte 7, and not to byte 0, where the 0xEE padding lies.
    s.seek(20);
    ImageSink sink;
    img_sink_init_java(&sink);
    ASSERT_EQ(img_decode(&s, &sink), kImageFrame);
    EXPECT_EQ(contents(sink).pixels, (std::vector<std::uint16_t>{0xF800}));
}

} // namespace
