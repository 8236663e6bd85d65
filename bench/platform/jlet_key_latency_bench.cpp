// The sample Jlet on a 240 x 320 LCD: time from a key press posted by the window's entry
// (MV_postHandsetEvent) to the flush that shows its effect, for direction keys (a small area
// repainted) and digits (the whole card repainted), and the full-screen repaints per second
// that back-to-back digit presses give.
//
//   jlet_key_latency_bench
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/platform/key_flush.h"
#include "handset/services/keycodes.h"
#include "tests/vm/vm_run.h"

namespace {

using keyflush::Clock;
using keyflush::pressToFlushUs;

struct Figures {
    double median, p95, worst;
};
Figures figures(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2] / 1000, us[us.size() * 95 / 100] / 1000, us.back() / 1000};
}

constexpr int kPresses = 300;
std::vector<double> moves, digits;
double repaintsPerSecond = 0;
bool lost = false;

void drive() {
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the first paint
    for (int i = 0; i < kPresses; i++) {
        double us = pressToFlushUs(i % 2 ? MH_KEY_LEFT : MH_KEY_RIGHT);
        if (us < 0)
            lost = true;
        else
            moves.push_back(us);
    }
    for (int i = 0; i < kPresses; i++) {
        double us = pressToFlushUs('0' + i % 10);
        if (us < 0)
            lost = true;
        else
            digits.push_back(us);
    }
    int frames = 0;
    auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(2)) {
        if (pressToFlushUs('0' + frames % 10) >= 0) frames++;
    }
    repaintsPerSecond = frames / std::chrono::duration<double>(Clock::now() - start).count();
    MV_postHandsetEvent(HANDSET_KEY_PRESS, MH_KEY_END);
}

} // namespace

int main() {
    if (!keyflush::setUp(DEFAULT_FONT_DIR)) return 1;
    VmRunOptions options;
    options.classPath = SAMPLE_CLASSES;
    options.mainClass = "org.kwis.msp.lcdui.Main";
    options.arguments = "SampleJlet";
    whenConsoleShows("lcdui.Main Start :", 1, drive);
    VmRunResult vm = runVm(options);
    if (!vm.booted || moves.empty() || digits.empty() || lost) {
        std::fprintf(stderr, "the sample did not answer every key:\n%s\n", vm.console.c_str());
        return 1;
    }
    Figures m = figures(moves), d = figures(digits);
    std::printf("%-40s %10s %10s %10s\n", "key press to flush (ms)", "median", "95%", "worst");
    std::printf("%-40s %10.3f %10.3f %10.3f\n", "direction key (the square's area)", m.median,
                m.p95, m.worst);
    std::printf("%-40s %10.3f %10.3f %10.3f\n", "digit (the whole card)", d.median, d.p95, d.worst);
    std::printf("one 60 Hz frame: 16.7 ms; full-screen repaints: %.0f per second\n",
                repaintsPerSecond);
    return 0;
}
