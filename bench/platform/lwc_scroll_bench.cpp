// A form of 100 lightweight components on a 240 x 320 LCD scrolled by Down and Up keys,
// frames per second (a key press posted by the window's entry to the flush that shows it),
// against the same frames drawn by direct Graphics calls from one card, in the same run:
// form, card, form, card.
//
//   lwc_scroll_bench
#include <chrono>
#include <cstdio>

#include "bench/platform/key_flush.h"
#include "handset/services/keycodes.h"
#include "tests/vm/vm_run.h"

namespace {

using keyflush::Clock;

// Presses and releases key; false when no flush came within a second.
bool pressToFlush(int32_t key) {
    return keyflush::pressToFlushUs(key) >= 0;
}

constexpr int kRounds = 3;
double fps[2][kRounds]; // [0] the form, [1] the card
bool lost = false;

// Down to the last row and Up to the first, again and again for a second and a half.
double framesPerSecond() {
    int frames = 0, at = 0, step = 1;
    auto start = Clock::now();
    while (Clock::now() - start < std::chrono::milliseconds(1500)) {
        if (!pressToFlush(step > 0 ? MH_KEY_DOWN : MH_KEY_UP)) {
            lost = true;
            break;
        }
        frames++;
        at += step;
        if (at == 99 || at == 0) step = -step;
    }
    return frames / std::chrono::duration<double>(Clock::now() - start).count();
}

void drive() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the first paint
    for (int round = 0; round < kRounds && !lost; round++) {
        for (int side = 0; side < 2 && !lost; side++) {
            fps[side][round] = framesPerSecond();
            if (!pressToFlush('#')) lost = true; // the other side, focus at the top
        }
    }
    MV_postHandsetEvent(HANDSET_KEY_PRESS, MH_KEY_END);
}

} // namespace

int main() {
    if (!keyflush::setUp(DEFAULT_FONT_DIR)) return 1;
    VmRunOptions options;
    options.classPath = BENCH_CLASSES_DIR;
    options.mainClass = "org.kwis.msp.lcdui.Main";
    options.arguments = "bench.LwcScroll";
    options.heapBytes = 1u << 20;
    whenConsoleShows("lcdui.Main Start :", 1, drive);
    VmRunResult vm = runVm(options);
    if (!vm.booted || lost) {
        std::fprintf(stderr, "the Jlet did not answer every key:\n%s\n", vm.console.c_str());
        return 1;
    }
    std::printf("%-10s %18s %18s %8s\n", "round", "form (frames/s)", "card (frames/s)", "ratio");
    double sum[2] = {0, 0};
    for (int round = 0; round < kRounds; round++) {
        std::printf("%-10d %18.0f %18.0f %8.2f\n", round + 1, fps[0][round], fps[1][round],
                    fps[0][round] / fps[1][round]);
        sum[0] += fps[0][round];
        sum[1] += fps[1][round];
    }
    std::printf("%-10s %18.0f %18.0f %8.2f   (target: the form at 60 frames/s or more)\n", "mean",
                sum[0] / kRounds, sum[1] / kRounds, sum[0] / sum[1]);
    return 0;
}
