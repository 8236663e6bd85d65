/*
 * Exercises one-shot host timers: firing order, killing, the accepted delays, starting a timer
 * from a callback and the number of threads used. Callbacks append their timer's id to a
 * mutex-guarded list, and the test thread polls the length of that list until enough have fired or
 * 30 seconds have passed.
 */
#include "port/hosttimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Shared by the test thread and the timer callbacks, so ids is touched only with the mutex held.
struct Fired {
    std::mutex mutex;
    std::vector<uint32_t> ids;
    size_t count() {
        std::lock_guard<std::mutex> guard(mutex);
        return ids.size();
    }
};

void record(uint32_t id, void* user) {
    auto* fired = static_cast<Fired*>(user);
    std::lock_guard<std::mutex> guard(fired->mutex);
    fired->ids.push_back(id);
}

bool waitFor(Fired& fired, size_t n) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (fired.count() < n) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(HostTimer, FiresOnceInDueOrder) {
    Fired fired;
    uint32_t late = hostTimerSetEvent(500, 1, record, &fired);
    uint32_t early = hostTimerSetEvent(1, 1, record, &fired);
    ASSERT_NE(late, 0u);
    ASSERT_NE(early, 0u);
    ASSERT_TRUE(waitFor(fired, 2));
    // Leaves time for an extra firing to be recorded, which would make the list longer than two.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::lock_guard<std::mutex> guard(fired.mutex);
    EXPECT_EQ(fired.ids, (std::vector<uint32_t>{early, late}));
    EXPECT_FALSE(hostTimerKillEvent(early)); // one-shot: nothing left to kill
}

TEST(HostTimer, KilledTimerNeverFires) {
    Fired fired;
    uint32_t killed = hostTimerSetEvent(500, 1, record, &fired);
    ASSERT_TRUE(hostTimerKillEvent(killed));
    EXPECT_EQ(hostTimerRemainingMs(killed), -1);
    uint32_t marker = hostTimerSetEvent(600, 1, record, &fired); // due after the killed one
    ASSERT_TRUE(waitFor(fired, 1));
    std::lock_guard<std::mutex> guard(fired.mutex);
    EXPECT_EQ(fired.ids, std::vector<uint32_t>{marker});
}

TEST(HostTimer, RefusesDelaysOutsideItsRange) {
    uint32_t lo = 0, hi = 0;
    ASSERT_TRUE(hostTimerGetDevCaps(&lo, &hi));
    EXPECT_GE(lo, 1u);
    Fired fired;
    // The minimum is at least 1, so the subtraction does not wrap; a minimum of 1 makes this a
    // delay of 0.
    EXPECT_EQ(hostTimerSetEvent(lo - 1, 1, record, &fired), 0u);
    EXPECT_EQ(hostTimerSetEvent(hi + 1, 1, record, &fired), 0u);
    EXPECT_EQ(hostTimerSetEvent(5, 1, nullptr, &fired), 0u);
    uint32_t longest = hostTimerSetEvent(hi, 1, record, &fired);
    EXPECT_NE(longest, 0u);
    EXPECT_TRUE(hostTimerKillEvent(longest));
}

struct Chain {
    // Five firings in all: the test starts the first, the steps that leave 4, 3, 2 and 1 each
    // start another, and the one that reaches 0 stops.
    std::atomic<int> left{5};
    Fired fired;
};

void chainStep(uint32_t id, void* user) {
    auto* chain = static_cast<Chain*>(user);
    record(id, &chain->fired);
    if (--chain->left > 0) hostTimerSetEvent(1, 1, chainStep, chain);
}

// The timer queue re-arms from inside the callback on every expiry.
TEST(HostTimer, CallbackCanStartTheNextTimer) {
    Chain chain;
    ASSERT_NE(hostTimerSetEvent(1, 1, chainStep, &chain), 0u);
    ASSERT_TRUE(waitFor(chain.fired, 5));
}

int threadCount() {
    int n = 0;
    // Linux keeps one entry here for each thread of the process.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++n;
    }
    return n;
}

TEST(HostTimer, OneThreadServesEveryTimer) {
    Fired fired;
    hostTimerSetEvent(1, 1, record, &fired);
    ASSERT_TRUE(waitFor(fired, 1));
    // Counted after the first firing, so a thread made on first use is already included.
    int before = threadCount();
    for (size_t i = 2; i <= 20; ++i) {
        hostTimerSetEvent(1, 1, record, &fired);
        ASSERT_TRUE(waitFor(fired, i));
    }
    EXPECT_EQ(threadCount(), before);
}

} // namespace
