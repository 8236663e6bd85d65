// Wake-up latencies of the green-thread scheduler: how late Thread.sleep(100) returns, and how
// long a wake posted by a host thread takes to run the woken Java thread on an idle VM.
//
//   vm_wake_latency [sleeps] [wakes]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/vm/vm_run.h"
#include "vm/nativestack.h"
#include "vm/thread.h"

namespace {

int64_t nowNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Hand-over slot between the two threads: parkNative fills it, and the poster empties it with
// exchange, so one park is answered by one post.
std::atomic<ThreadRecord*> parkedThread{nullptr};
// Written by the poster thread and read by main after the join, so it needs no lock. Entry i
// belongs to the i-th wake.
std::vector<int64_t> postTimes;

extern "C" void nanosNative() {
    nativePushLong(nowNanos());
}

extern "C" void parkNative() {
    // Published before blocking, because this thread can do nothing more once it is blocked.
    parkedThread.store(vmCurrentThread);
    gthread_block(nullptr, 0);
}

void report(const char* what, std::vector<double> values, const char* unit) {
    if (values.empty()) {
        std::printf("%s: no samples\n", what);
        return;
    }
    std::sort(values.begin(), values.end());
    double sum = 0;
    for (double v : values) sum += v;
    // Takes the sample at the rank rounded down: with 200 values, q = 0.95 gives 0.95 * 199 =
    // 189.05, so values[189].
    auto at = [&](double q) { return values[size_t(q * double(values.size() - 1))]; };
    std::printf("%-40s n=%zu mean %.3f median %.3f p95 %.3f max %.3f %s\n", what, values.size(),
                sum / double(values.size()), at(0.5), at(0.95), values.back(), unit);
}

} // namespace

int main(int argc, char** argv) {
    int sleeps = argc > 1 ? std::atoi(argv[1]) : 30;
    int wakes = argc > 2 ? std::atoi(argv[2]) : 200;
    // The host thread: each time the Java thread parks, let the VM fall idle, then post.
    std::thread poster([wakes] {
        for (int i = 0; i < wakes; i++) {
            ThreadRecord* t;
            while (!(t = parkedThread.exchange(nullptr))) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            // The thread is published before it has blocked, so this pause also gives it time to
            // get there.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The time is taken before the post, so the cost of gthread_postWake counts as
            // latency.
            postTimes.push_back(nowNanos());
            gthread_postWake(t);
        }
    });
    VmRunOptions options;
    options.classPath = BENCH_CLASSES_DIR;
    options.mainClass = "bench.Latency";
    options.arguments = std::to_string(sleeps) + " " + std::to_string(wakes);
    options.beforeRun = [] {
        bindTestNative("bench/Latency", "()J+nanos", nanosNative);
        bindTestNative("bench/Latency", "()V+park", parkNative);
    };
    VmRunResult run = runVm(options);
    poster.join();
    std::vector<double> late, woken;
    std::istringstream in(programOutput(run.console));
    std::string word;
    long long value;
    size_t wake = 0;
    while (in >> word >> value) {
        if (word == "sleep") {
            // The value is in nanoseconds: 100250000 becomes 100.25 ms, which is 0.25 ms late.
            late.push_back(double(value) / 1e6 - 100.0);
        } else if (word == "woken" && wake < postTimes.size()) {
            // The n-th "woken" line is paired with the n-th post. nanosNative reads the same
            // steady clock as the poster, so the two times can be subtracted.
            woken.push_back(double(value - postTimes[wake++]) / 1e6);
        }
    }
    report("Thread.sleep(100) returns late by", late, "ms");
    report("host wake to running Java thread", woken, "ms");
    return late.empty() || woken.empty() ? 1 : 0;
}
