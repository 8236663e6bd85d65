// LZinflate against zlib on the same streams (counter vs_zlib: LZinflate's time over
// zlib's, lower is better), and the decoding of a 240 x 320 SAF frame made of 64 KB of
// objects.
#include "codec/lz_inflate.h"
#include "codec/sis_codec.h"
#include "tests/codec/arith_encoder.h"
#include "tests/codec/saf_builder.h"
#include "tests/codec/zlib_objects.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <random>

namespace {

using namespace codec_test;

// Sprite-like data: runs, repeated rows, a little noise.
Bytes spriteData(size_t n, size_t width, unsigned seed) {
    // The fixed seed yields the same bytes on each run, so timings of two builds rest on the same
    // input.
    std::mt19937 rng(seed);
    Bytes d(n);
    for (size_t i = 0; i < n; i++) {
        const unsigned r = rng() % 100;
        // One draw picks the branch: below 45 repeats the byte one row up, 45 to 84 repeats the
        // byte to the left, and 85 to 99 makes a new value from 0 to 23. In the first row there is
        // no byte above, so a draw of 10 falls through to the left neighbour. At i == 0 both
        // guards fail and the byte is noise.
        if (i >= width && r < 45)
            d[i] = d[i - width];
        else if (i > 0 && r < 85)
            d[i] = d[i - 1];
        else
            d[i] = static_cast<uint8_t>(rng() % 24);
    }
    return d;
}

// One way of compressing the test data: the label shown in the results, and the level and strategy
// handed to zlib.
struct Stream {
    const char* name;
    int level, strategy;
};
// The benchmark argument indexes this table, so a row added here also needs a wider DenseRange at
// the registration below.
const Stream kStreams[] = {{"level1", 1, Z_DEFAULT_STRATEGY}, {"level6", 6, Z_DEFAULT_STRATEGY},
                           {"level9", 9, Z_DEFAULT_STRATEGY}, {"rle", 6, Z_RLE},
                           {"huffman", 6, Z_HUFFMAN_ONLY},    {"fixed", 6, Z_FIXED}};

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Compresses the data once outside the loop, then runs both decoders back to back in each
// iteration, so a change in clock speed weighs on both sides alike.
void BM_LzInflate(benchmark::State& state) {
    const Stream& s = kStreams[state.range(0)];
    const Bytes src = spriteData(65000, 200, 7);
    const Bytes z = zlibCompress(src, s.level, s.strategy);
    Bytes out(src.size());
    auto zlibOnce = [&] {
        // uncompress reads n as the room in the buffer and overwrites it with the bytes written,
        // so it is set again on each call.
        uLongf n = static_cast<uLongf>(out.size());
        uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size()));
    };
    auto lzOnce = [&] {
        // A new piece for each call starts again at the head of the stream with the full output
        // room.
        LzPiece p;
        p.next = z.data();
        p.avail = static_cast<uint32_t>(z.size());
        p.outStart = out.data();
        p.outRoom = static_cast<uint32_t>(out.size());
        return lz_inflate_stream(&p);
    };
    // lzOnce has to run first, since it fills the buffer that is then compared. After an error the
    // loop below runs no iterations.
    if (lzOnce() != 0 || out != src) state.SkipWithError("LZinflate disagrees with zlib");
    double lz = 0, zl = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(lzOnce());
        auto t1 = std::chrono::steady_clock::now();
        zlibOnce();
        auto t2 = std::chrono::steady_clock::now();
        lz += seconds(t1 - t0);
        zl += seconds(t2 - t1);
        // Only the LZinflate part is reported as the iteration time, which is why the benchmark is
        // registered with UseManualTime. The zlib part goes into zl alone.
        state.SetIterationTime(seconds(t1 - t0));
    }
    state.SetLabel(s.name);
    // Throughput counts decompressed bytes, not the size of the stream.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * src.size()));
    state.counters["ratio"] = static_cast<double>(z.size()) / static_cast<double>(src.size());
    // Divides the summed times: 3 ms against 4 ms gives 0.75. The test covers a skipped run, where
    // zl is still 0.
    state.counters["vs_zlib"] = zl > 0 ? lz / zl : 0;
}
BENCHMARK(BM_LzInflate)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Six objects of 10 KB or more (64 KB in all), half zlib, half arithmetic-coded, placed
// over a 240 x 320 frame: plain, flipped, keyed, scaled, turned and blended.
Bytes safFrameImage() {
    SafBuilder s;
    s.header(cat({imageInfo(240, 320, 8, 1), frameInfo(1, 0), commonDelay(100)}));
    // The parity of i picks the coding and is also passed to the builder, so the two must change
    // together. Each object holds 120 * 90 = 10800 bytes, and six of them 64800.
    for (int i = 0; i < 6; i++) {
        const Bytes px = spriteData(120 * 90, 120, static_cast<unsigned>(i));
        s.object(i, 120, 90, i % 2, 3,
                 i % 2 ? zlibCompress(px, 9, Z_FIXED) : arithEncodeObject(px));
    }
    // Eight placements draw on six objects: 0 and 1 appear twice, the second time at y = 230,
    // where their 90 rows end exactly at the bottom edge, 320.
    s.frame(0x25, {place({.object = 0, .x = 0, .y = 0}),
                   place({.object = 1, .x = 120, .y = 0, .flipX = true}),
                   place({.object = 2, .x = 0, .y = 90, .drawMode = 2}),
                   place({.object = 3,
                          .x = 120,
                          .y = 90,
                          .scaleModeX = 2,
                          .scaleModeY = 2,
                          .factorX = 200,
                          .factorY = 200}),
                   place({.object = 4, .x = 10, .y = 180, .rotation = 40}),
                   place({.object = 5, .x = 100, .y = 200, .drawMode = 2, .blend = 128}),
                   place({.object = 0, .x = 0, .y = 230, .flipY = true}),
                   place({.object = 1, .x = 120, .y = 230, .drawMode = 2})});
    return s.end().out;
}

// Owns the image and the buffers lent to the decoder. The sis_ calls take no handle, so the open
// image and its buffers are state shared inside the codec. Call open before decode, because open
// gives out its size.
struct SafFixture {
    Bytes image = safFrameImage();
    Bytes work = Bytes(kSisWorkSize), aux = Bytes(kSisAuxSize), out;
    bool open() {
        // sis_open reports through these variables. The benchmark uses nothing but its success.
        int f, w, h, pf, d[kSisMaxFrames], ck, bits, loop;
        sis_set_palette_matching(0, nullptr);
        if (!sis_open(image.data(), static_cast<uint32_t>(image.size()), &f, &w, &h, &pf, d, &ck,
                      &bits, &loop))
            return false;
        sis_set_buffers(work.data(), kSisWorkSize, aux.data(), kSisAuxSize, 240, 320);
        // The output size is asked for after the image is open, as the call itself names no image.
        // On a repeated open the size stays the same and resize does not allocate.
        out.resize(sis_output_size(0, 0));
        return true;
    }
    int decode() {
        return sis_decode_frames(image.data(), out.data(), static_cast<uint32_t>(out.size()), 0, 0);
    }
};

// Opening, decoding every object once and composing the frame: a first frame.
void BM_SafFirstFrame240x320(benchmark::State& state) {
    SafFixture f;
    for (auto _ : state) {
        // Opening again inside the loop makes each iteration pay for the object decoding too. The
        // fixture, and with it the building of the image, stays outside the timing.
        if (!f.open() || f.decode() != 1) state.SkipWithError("decode failed");
    }
}
BENCHMARK(BM_SafFirstFrame240x320)->Unit(benchmark::kMillisecond);

// Composing the frame again from the decoded objects: every further frame.
void BM_SafComposeFrame240x320(benchmark::State& state) {
    SafFixture f;
    // This first decoding is left out of the timing, and the loop then calls decode without
    // another open.
    if (!f.open() || f.decode() != 1) state.SkipWithError("decode failed");
    for (auto _ : state) benchmark::DoNotOptimize(f.decode());
}
BENCHMARK(BM_SafComposeFrame240x320)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
