// How late the system timer fires, and how long a wake takes to reach the idle VM thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "vm/osdep.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// Arms the system timer for range(0) ms and waits for the wake its expiry posts; reports how
// far past the asked delay the wake arrived.
void BM_SystemTimerLateness(benchmark::State& state) {
    const int64_t delayMs = state.range(0);
    osDepSetTimerRange(1, 1000000);
    double totalLate = 0, worstLate = 0;
    for (auto _ : state) {
        osDepWaitForWake(0);
        auto start = Clock::now();
        osDepSetTimer(delayMs);
        osDepWaitForWake(10000);
        double late = microsSince(start) - delayMs * 1000.0;
        totalLate += late;
        if (late > worstLate) worstLate = late;
        state.SetIterationTime(late / 1e6);
    }
    state.counters["late_us_mean"] = totalLate / static_cast<double>(state.iterations());
    state.counters["late_us_max"] = worstLate;
}
BENCHMARK(BM_SystemTimerLateness)->Arg(1)->Arg(5)->Arg(20)->UseManualTime()->Iterations(200);

// Another thread wakes the VM thread out of its idle wait; the time from the wake call to the
// waiter running again.
void BM_WakeLatency(benchmark::State& state) {
    std::atomic<bool> stop{false};
    std::atomic<int64_t> wokenAt{0};
    std::thread vm([&] {
        while (!stop) {
            if (osDepWaitForWake(1000)) wokenAt = Clock::now().time_since_epoch().count();
        }
    });
    double total = 0, worst = 0;
    for (auto _ : state) {
        wokenAt = 0;
        std::this_thread::sleep_for(std::chrono::microseconds(500)); // let it go idle
        auto start = Clock::now();
        osDepWakeVm();
        while (wokenAt == 0) {
        }
        double us = std::chrono::duration<double, std::micro>(
                        Clock::time_point(Clock::duration(wokenAt.load())) - start)
                        .count();
        total += us;
        if (us > worst) worst = us;
        state.SetIterationTime(us / 1e6);
    }
    stop = true;
    osDepWakeVm();
    vm.join();
    state.counters["wake_us_mean"] = total / static_cast<double>(state.iterations());
    state.counters["wake_us_max"] = worst;
}
BENCHMARK(BM_WakeLatency)->UseManualTime()->Iterations(2000);

} // namespace

BENCHMARK_MAIN();
