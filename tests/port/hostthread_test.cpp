/*
 * Runs a probe on a host thread to compare the stack bounds it reports with the size asked for,
 * and checks that a second start is refused.
 */
#include "port/hostthread.h"

#include <gtest/gtest.h>

namespace {

struct Probe {
    HostStackBounds bounds;
    uintptr_t local = 0;
};

void probe(void* raw) {
    auto* p = static_cast<Probe*>(raw);
    int here = 0;
    // A local's address lies on the running thread's stack, so it must fall between the bounds.
    p->local = reinterpret_cast<uintptr_t>(&here);
    p->bounds = hostCurrentStackBounds();
}

TEST(HostThread, LargeStackHasKnownBounds) {
    constexpr size_t kStack = 32u << 20;
    Probe p;
    HostThread thread;
    ASSERT_TRUE(thread.start(probe, &p, kStack));
    thread.join();
    EXPECT_GE(p.bounds.high - p.bounds.low, kStack);
    EXPECT_GT(p.local, p.bounds.low);
    EXPECT_LT(p.local, p.bounds.high);
}

TEST(HostThread, CannotStartTwice) {
    Probe p;
    HostThread thread;
    ASSERT_TRUE(thread.start(probe, &p, 0));
    EXPECT_FALSE(thread.start(probe, &p, 0));
    thread.join();
    EXPECT_FALSE(thread.running());
}

} // namespace
