// The image decoders and frame buffers over the VM heap: decoding with the heap nearly full of
// garbage, so that the decoders' requests collect and move the arrays they are filling.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics/gfx.h"
#include "graphics/image.h"
#include "platform/heap_graphics.h"
#include "tests/graphics/support/image_test_util.h"
#include "tests/vm/classes_test_util.h"
#include "vm/gc.h"
#include "vm/thread.h"

namespace {

// The collector scans the native stack up to the calling frame, below which the test's locals
// lie (a macro, so that the frame is the test's own).
#define scanUpToHere() (vmCStackTop = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)))

class HeapImage : public ::testing::Test {
protected:
    void SetUp() override { boot(512 * 1024); }
    void TearDown() override {
        vmCStackTop = 0;
        threadRingReset();
    }
    void boot(uint32_t bytes) {
        vmCStackTop = 0;
        threadRingReset();
        bootClasses(bytes);
        graphicsUseHeap();
    }

    static Ref byteArray(const Bytes& data) {
        Ref a = rvk_newArray(primitiveArrayClasses[8], int32_t(data.size()));
        if (a) std::memcpy(arrayElements<uint8_t>(a), data.data(), data.size());
        return a;
    }

    // Allocates unreachable arrays until less than `room` bytes are free above the reserve.
    static void fillWithGarbage(uint32_t room) {
        while (heapFreeBytes() > vmHeap.reserve + room + 1100) {
            rvk_newArray(primitiveArrayClasses[8], 1024);
        }
    }
};

// The pixels of a Java sink, read through the heap.
Decoded sinkContents(const ImageSink& sink, int result) {
    Decoded d;
    d.result = result;
    d.width = sink.width;
    d.height = sink.height;
    d.delay = sink.delay;
    for (int32_t y = 0; y < sink.height; y++) {
        for (int32_t x = 0; x < sink.width; x++) {
            uint8_t* row = arrayElements<uint8_t>(sink.pixels) + y * sink.bytesPerLine;
            d.pixels.push_back(uint16_t(row[2 * x] | row[2 * x + 1] << 8));
            if (sink.mask) {
                uint8_t m = arrayElements<uint8_t>(sink.mask)[y * sink.maskBytesPerLine + x / 8];
                d.opaque.push_back((m >> (x & 7)) & 1);
            }
        }
    }
    return d;
}

TEST_F(HeapImage, DecodesWhileItsRequestsCollectAndMoveTheArrays) {
    scanUpToHere();
    for (const char* name : {"basn2c08.png", "basn3p04.png", "tbbn3p08.png", "basi6a16.png"}) {
        SCOPED_TRACE(name);
        Bytes file = read_file(testdata_path(std::string("pngsuite/") + name));
        // Garbage below the source too, so that compaction moves it.
        for (int i = 0; i < 8; i++) rvk_newArray(primitiveArrayClasses[8], 1024);
        Ref data = byteArray(file);
        ASSERT_NE(data, 0u);
        fillWithGarbage(256);
        const uint32_t collections = gcCount, mark = scratchMark();
        const uint32_t dataBody = handleOf(data)->body;
        ImageStream stream;
        ImageSink sink;
        img_stream_init_java(&stream, data, 0, int32_t(file.size()));
        img_sink_init_java(&sink);
        int result = img_decode(&stream, &sink);
        ASSERT_EQ(result, kImageFrame);
        EXPECT_GT(gcCount, collections);
        EXPECT_NE(handleOf(data)->body, dataBody) << "the collection moved the source";
        EXPECT_EQ(scratchMark(), mark);
        auto want = libpng_reference(file);
        ASSERT_TRUE(want);
        EXPECT_EQ(compare_pixels(*want, sinkContents(sink, result), true), "");
    }
}

TEST_F(HeapImage, AnimationFramesSurviveCollectionsBetweenThem) {
    scanUpToHere();
    GifSpec spec;
    spec.width = 5;
    spec.height = 3;
    spec.globalPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    spec.loopCount = 1;
    for (int i = 0; i < 3; i++) {
        GifFrameSpec f;
        f.left = i;
        f.width = 2;
        f.height = 3;
        f.indices.assign(6, uint8_t(i + 1));
        f.delay = 5 * (i + 1);
        f.transparent = i == 1 ? 0 : -1;
        spec.frames.push_back(f);
    }
    const Bytes gif = giflib_encode(spec);
    // The same frames decoded with host memory.
    std::vector<Decoded> want;
    {
        HostImageMemory host;
        host.install();
        FrameDecoder frames(host, gif);
        for (int i = 0; i < 3; i++) want.push_back(frames.next());
    }
    graphicsUseHeap();
    Ref data = byteArray(gif);
    ImageStream stream;
    ImageSink sink;
    img_stream_init_java(&stream, data, 0, int32_t(gif.size()));
    img_sink_init_java(&sink);
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        fillWithGarbage(128);
        const uint32_t collections = gcCount;
        int result =
            i == 0 ? img_decode(&stream, &sink) : img_decode_next(&stream, &sink, stream.tell());
        EXPECT_GT(gcCount, collections);
        Decoded got = sinkContents(sink, result);
        EXPECT_EQ(result, want[i].result);
        EXPECT_EQ(got.delay, want[i].delay);
        EXPECT_EQ(got.pixels, want[i].pixels);
        EXPECT_EQ(got.opaque, want[i].opaque);
    }
}

TEST_F(HeapImage, RequestsTheHeapRefusesAreCounted) {
    boot(96 * 1024);
    Bytes file = read_file(testdata_path("pngsuite/basn2c08.png"));
    Ref data = byteArray(file);
    scanUpToHere();
    // Room for nothing: live arrays fill the heap, so even a collection frees no space.
    Ref holder = rvk_newArray(mustLoad("[Ljava/lang/Object;"), 1024);
    ASSERT_NE(holder, 0u);
    for (uint32_t i = 0; i < 1024; i++) {
        Ref r = rvk_newArray(primitiveArrayClasses[8], 256);
        if (!r) break;
        arrayElements<Ref>(holder)[i] = r;
    }
    const uint32_t refused = imageHeapRefusals(), mark = scratchMark();
    ImageStream stream;
    ImageSink sink;
    img_stream_init_java(&stream, data, 0, int32_t(file.size()));
    img_sink_init_java(&sink);
    EXPECT_EQ(img_decode(&stream, &sink), kImageFailed);
    EXPECT_GT(imageHeapRefusals(), refused);
    EXPECT_EQ(scratchMark(), mark);
}

TEST_F(HeapImage, FrameBufferReferencesResolveToArrayData) {
    Ref pixels = rvk_newArray(primitiveArrayClasses[8], 4 * 2 * 3);
    Ref record = rvk_allocSysBytes(sizeof(FrameBuffer), -1);
    ASSERT_TRUE(pixels && record);
    FrameBuffer fb{4, 3, 8, 16, pixels};
    std::memcpy(arrayElements<uint8_t>(record), &fb, sizeof fb);
    FrameBuffer* resolved = gfx_frame_buffer(record);
    ASSERT_EQ(reinterpret_cast<uint8_t*>(resolved), arrayElements<uint8_t>(record));
    EXPECT_EQ(reinterpret_cast<uint8_t*>(gfx_frame_buffer_pixels(resolved)),
              arrayElements<uint8_t>(pixels));
    // What a Clet might hand in: no reference, a misaligned one, one past the arena.
    for (uint32_t bad : {0u, record + 2, 0xFFFFFF00u}) EXPECT_EQ(gfxArenaData(bad), nullptr) << bad;
}

} // namespace
