// Full-LCD blit (RGB565 to the window's 32-bit image) against pixman's r5g6b5 to x8r8g8b8
// conversion of the same pixels. The "vs_pixman" counter is our time over pixman's.
#include "handset/lcd_view.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 240, kHeight = 320;

std::vector<uint16_t> testPattern() {
    std::vector<uint16_t> px(kWidth * kHeight);
    // The fixed seed gives both converters the same pixels. The cast keeps the low 16 bits, so any
    // RGB565 value can occur.
    std::mt19937 rng(565);
    for (uint16_t& p : px) p = static_cast<uint16_t>(rng());
    return px;
}

// The images point into the two vectors, so the vectors must stay declared before them: members
// are built in that order. The destructor releases the images while the vectors still exist.
struct Pixman {
    std::vector<uint16_t> src = testPattern();
    std::vector<uint32_t> dst = std::vector<uint32_t>(kWidth * kHeight);
    pixman_image_t* s = pixman_image_create_bits(
        PIXMAN_r5g6b5, kWidth, kHeight, reinterpret_cast<uint32_t*>(src.data()), kWidth * 2);
    pixman_image_t* d =
        pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, dst.data(), kWidth * 4);
    ~Pixman() {
        pixman_image_unref(s);
        pixman_image_unref(d);
    }
    void run() {
        pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    }
};

// Best of several timed batches, in nanoseconds per frame.
template <typename F>
double bestNsPerFrame(F&& frame) {
    double best = 1e30;
    for (int batch = 0; batch < 20; ++batch) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 50; ++i) frame();
        auto t1 = std::chrono::steady_clock::now();
        // Other work on the machine can only add time, so the smallest batch is the closest to the
        // true cost. Timing 50 frames at once keeps the cost of reading the clock small.
        best = std::min(best, std::chrono::duration<double, std::nano>(t1 - t0).count() / 50);
    }
    return best;
}

// The view is given a repaint callback. An empty one keeps window drawing out of the measurement.
void noRepaint(void*) {}

void BM_PixmanSrc565To8888(benchmark::State& state) {
    Pixman p;
    for (auto _ : state) {
        p.run();
        benchmark::DoNotOptimize(p.dst.data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 2);
}
BENCHMARK(BM_PixmanSrc565To8888);

void BM_LcdBlit(benchmark::State& state) {
    // Argument 1 turns the backlight off, so both the normal and the dimmed conversion are
    // measured against the same pixman time.
    bool dim = state.range(0) != 0;
    std::vector<uint16_t> lcd = testPattern();
    lcdViewAttach(kWidth, kHeight, noRepaint, nullptr);
    lcdSetBacklightOn(!dim);
    auto blit = [&] { lcdBlit(lcd.data(), kWidth * 2, 0, 0, kWidth, kHeight); };
    Pixman p;
    // The ratio comes from these two measurements, made one after the other with the same method,
    // and not from the benchmark loop below.
    double pixmanNs = bestNsPerFrame([&] { p.run(); });
    double oursNs = bestNsPerFrame(blit);
    for (auto _ : state) {
        blit();
        benchmark::DoNotOptimize(lcdViewPixels());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 2);
    // For example, 30000 ns against 40000 ns gives 0.75.
    state.counters["vs_pixman"] = oursNs / pixmanNs;
    lcdViewDetach();
    // The backlight setting outlives this function, so it is switched on again for whatever runs
    // next.
    lcdSetBacklightOn(true);
}
BENCHMARK(BM_LcdBlit)->Arg(0)->Arg(1)->ArgName("dimmed");

} // namespace

BENCHMARK_MAIN();
