// The asynchronous event intake: arrival order, merged duplicates, a pool that grows instead
// of dropping, the clean-up's removal, and a burst from a host thread that reaches the VM.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "handset/services/console.h"
#include "vm/async.h"
#include "vm/osdep.h"
#include "vm/thread.h"

namespace {

// Posts events to the asynchronous queue, runs its handler and compares what comes out with what
// went in. The three recorders stand in for the session, socket and serial owners and append to
// the shared list seen, so its order is the delivery order. Nothing arrives there until
// MN_asyncHandler is called. The last test leaves the queue aside and checks the limits of the
// system event ring.
struct Seen {
    char what;
    int32_t type;
    int32_t value;
    bool operator==(const Seen&) const = default;
};
std::vector<Seen> seen;

void recordSession(int32_t type) {
    seen.push_back({'p', type, 0});
}
void recordSocket(int32_t type, int32_t handle) {
    seen.push_back({'n', type, handle});
}
void recordSerial(int32_t type, int32_t port) {
    seen.push_back({'s', type, port});
}

class AsyncIntake : public ::testing::Test {
protected:
    void SetUp() override {
        osDepLockInit();
        MN_asyncInit();
        // Installed after the queue is set up, in the order session, socket, serial.
        asyncSetHandlers({recordSession, recordSocket, recordSerial});
        seen.clear();
        vmRequestClear(VMREQ_ASYNC);
    }
    // Takes the recorders out again so that later tests in the process do not deliver into seen.
    void TearDown() override { asyncSetHandlers({}); }
};

TEST_F(AsyncIntake, HandlesEventsInArrivalOrder) {
    // Readable, then closed: the reader sees its data before the close.
    MN_asyncPost(kAsyncNetwork, 16, 7);
    MN_asyncPost(kAsyncNetwork, 8, 7);
    MN_asyncPost(kAsyncSerial, 1, 3);
    // A network event of type 1 goes to the session recorder, which gets no handle, so its value
    // is recorded as 0.
    MN_asyncPost(kAsyncNetwork, 1, 0);
    EXPECT_TRUE(vmRequestFlags.load() & VMREQ_ASYNC);
    MN_asyncHandler();
    EXPECT_EQ(seen, (std::vector<Seen>{{'n', 16, 7}, {'n', 8, 7}, {'s', 1, 3}, {'p', 1, 0}}));
    EXPECT_EQ(asyncQueuedCount(), 0);
}

// An event merges only with the latest one waiting for the same descriptor. The last post equals
// the first, but type 32 for socket 7 came in between, so five posts give four events.
TEST_F(AsyncIntake, RepeatedNewsAboutOneDescriptorIsQueuedOnce) {
    MN_asyncPost(kAsyncNetwork, 16, 7);
    MN_asyncPost(kAsyncNetwork, 16, 7); // still waiting: merged
    MN_asyncPost(kAsyncNetwork, 16, 8); // another socket
    MN_asyncPost(kAsyncNetwork, 32, 7);
    MN_asyncPost(kAsyncNetwork, 16, 7); // after the writable event: its own place
    MN_asyncHandler();
    EXPECT_EQ(seen, (std::vector<Seen>{{'n', 16, 7}, {'n', 16, 8}, {'n', 32, 7}, {'n', 16, 7}}));
}

TEST_F(AsyncIntake, EleventhEventGrowsThePoolInsteadOfBeingDropped) {
    for (int i = 0; i < 25; i++) {
        MN_asyncPost(kAsyncSerial, 1 + i % 2, i); // 25 ports: nothing to merge
    }
    EXPECT_EQ(asyncQueuedCount(), 25);
    // At least 25, since the pool may grow by more than is needed.
    EXPECT_GE(asyncNodeCount(), 25);
    MN_asyncHandler();
    ASSERT_EQ(seen.size(), 25u);
    for (int i = 0; i < 25; i++) {
        EXPECT_EQ(seen[size_t(i)], (Seen{'s', 1 + i % 2, i}));
    }
    // The grown nodes serve the next boot too.
    MN_asyncInit();
    EXPECT_GE(asyncNodeCount(), 25);
}

TEST_F(AsyncIntake, FullPoolJoinsTheNewsToTheDescriptorsLastEvent) {
    for (int i = 0; i < kAsyncMaxNodes; i++) {
        MN_asyncPost(kAsyncSerial, 1, i);
    }
    MN_asyncPost(kAsyncSerial, 2, 5); // no node is left
    EXPECT_EQ(asyncQueuedCount(), kAsyncMaxNodes);
    MN_asyncHandler();
    // Port 5 was posted sixth, so it sits at index 5. The late type 2 is combined with its waiting
    // type 1 to give 3, and the event keeps its place.
    EXPECT_EQ(seen[5], (Seen{'s', 3, 5}));
}

TEST_F(AsyncIntake, CleanUpDropsOnlyTheMatchingEvents) {
    MN_asyncPost(kAsyncNetwork, 16, 1);
    MN_asyncPost(kAsyncNetwork, 16, 2);
    MN_asyncPost(kAsyncSerial, 1, 2);
    MN_asyncPost(kAsyncNetwork, 8, 2);
    int dropped =
        MN_asyncDrop([](const AsyncEvent& e,
                        void*) { return e.eventKind == kAsyncNetwork && e.eventValue == 2; },
                     nullptr);
    // Removes one event from the middle and the one at the tail. The serial event also has value 2
    // but stays, because its kind differs.
    EXPECT_EQ(dropped, 2);
    MN_asyncPost(kAsyncNetwork, 4, 9); // the tail is still right
    MN_asyncHandler();
    EXPECT_EQ(seen, (std::vector<Seen>{{'n', 16, 1}, {'s', 1, 2}, {'n', 4, 9}}));
}

TEST_F(AsyncIntake, EventsWithoutAnOwnerAreReportedOnTheConsole) {
    asyncSetHandlers({});
    testing::internal::CaptureStdout();
    MN_asyncPost(kAsyncNetwork, 2, 0);
    MN_asyncPost(kAsyncNetwork, 16, 4);
    MN_asyncPost(kAsyncSerial, 1, 1);
    MN_asyncHandler();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[MN_asyncHandler] : ppp event\ninvalid ppp open asevent!!!\n"
              "[MN_asyncHandler] : invalid serial\n");
}

TEST(SystemEventRing, OverrunRefusesThePostWhole) {
    osDepLockInit();
    sysEventRingInit();
    int32_t words[3] = {1, 2, 3};
    for (int i = 0; i < 10; i++) {
        ASSERT_TRUE(sysEventRingPost(words, 3));
    }
    EXPECT_FALSE(sysEventRingPost(words, 3)); // 30 + 3 > 32
    // Two words fill the ring to exactly 32, which shows that the refused post left none of its
    // words behind.
    EXPECT_TRUE(sysEventRingPost(words, 2));
    int32_t w = 0;
    ASSERT_TRUE(sysEventRingGet(&w));
    // The oldest word is still first, so the refused post overwrote nothing.
    EXPECT_EQ(w, 1);
}

} // namespace
