// The timer queue and the Clet timers, driven directly on the test thread.
#include "vm/timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "include/clet.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/thread.h"

namespace {

std::string fired;

// Kind 10 gives A and kind 13 gives D.
void note(TimerRecord* r) {
    fired += char('A' + r->kind - 10);
}

class TimerQueue : public ::testing::Test {
protected:
    void SetUp() override {
        // The static's initializer runs once per process, so the lock and the timer range are set
        // up for the first test alone, while the queue is reset for each.
        static bool once = [] {
            osDepLockInit();
            osDepSetTimerRange(1, 1000000);
            return true;
        }();
        (void)once;
        gtimer_reset();
        fired.clear();
        for (int i = 0; i < 4; i++) {
            gtimer_init(&timers[i]);
            timers[i].kind = 10 + i; // A, B, C, D in what `note` writes
        }
    }
    void TearDown() override {
        // The records die with the fixture, and one still queued would leave the queue pointing at
        // freed memory.
        for (TimerRecord& t : timers) {
            gtimer_cancel(&t);
        }
        osDepCancelTimer();
    }
    // Runs the due timers once the given time has passed.
    static void runAfter(int ms) {
        // sleep_for waits at least this long, so a timer with a shorter delay set before the call
        // is due by now.
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        gtimer_runDue();
    }
    TimerRecord timers[4];
};

TEST_F(TimerQueue, EqualDelaysExpireInTheOrderTheyWereSet) {
    // This order is neither ascending nor descending, so a queue that sorted equal delays by
    // address or ran the newest first would not give CADB.
    for (int i : {2, 0, 3, 1}) {
        ASSERT_EQ(gtimer_set(&timers[i], 5, note), 0);
    }
    runAfter(20);
    EXPECT_EQ(fired, "CADB");
}

TEST_F(TimerQueue, EarlierDueTimesGoFirst) {
    // Set with the latest first, so the order of setting cannot pass for the order of due times.
    gtimer_set(&timers[0], 5000, note);
    gtimer_set(&timers[1], 15, note);
    gtimer_set(&timers[2], 5, note);
    runAfter(30);
    EXPECT_EQ(fired, "CB");
    EXPECT_TRUE(gtimer_queued(&timers[0]));
}

TEST_F(TimerQueue, DelaysOfZeroOrLessBecomeOneMillisecond) {
    for (int64_t ms : {int64_t(0), int64_t(-5)}) {
        int64_t before = osDepMonotonicMillis();
        gtimer_set(&timers[0], ms, note);
        // The clock may advance during the call, so the due time is held between two readings. If
        // before is 100 and the timer is set at 101, it is due at 102, and the second reading is
        // at least 101.
        EXPECT_GE(timers[0].due, before + 1);
        EXPECT_LE(timers[0].due, osDepMonotonicMillis() + 1);
        gtimer_cancel(&timers[0]);
    }
}

TEST_F(TimerQueue, SettingAQueuedTimerAnswersMinusOneAndKeepsItsTime) {
    gtimer_set(&timers[0], 5, note);
    int64_t due = timers[0].due;
    EXPECT_EQ(gtimer_set(&timers[0], 500, note), -1);
    EXPECT_EQ(timers[0].due, due);
    // With the refused 500 ms in force nothing would have fired after 20 ms.
    runAfter(20);
    EXPECT_EQ(fired, "A");
}

TEST_F(TimerQueue, ACallbackThatSetsItsOwnTimerRunsAgainOnlyInALaterRun) {
    // Static, so that the lambdas below need no capture and still convert to plain function
    // pointers.
    static int runs;
    runs = 0;
    gtimer_set(&timers[0], 1, [](TimerRecord* r) {
        runs++;
        // The record is already off the queue when its callback runs; otherwise this set would
        // answer -1 and no second run would follow. The delay of 0 becomes 1 ms, which leaves it
        // for a later run.
        gtimer_set(r, 0, [](TimerRecord*) { runs++; });
    });
    runAfter(10);
    EXPECT_EQ(runs, 1);
    runAfter(10);
    EXPECT_EQ(runs, 2);
}

TEST_F(TimerQueue, ACancelledTimerNeverRuns) {
    gtimer_set(&timers[0], 5, note);
    gtimer_set(&timers[1], 5, note);
    gtimer_cancel(&timers[0]);
    gtimer_cancel(&timers[0]); // not queued: nothing
    EXPECT_FALSE(gtimer_queued(&timers[0]));
    runAfter(20);
    EXPECT_EQ(fired, "B");
}

TEST_F(TimerQueue, HugeDelaysSaturateInsteadOfWrapping) {
    gtimer_set(&timers[0], INT64_MAX, note);
    // Adding the current time passes the maximum here as well once the clock reads more than 1, so
    // one less than the largest delay is no way around the limit.
    gtimer_set(&timers[1], INT64_MAX - 1, note);
    gtimer_set(&timers[2], 5, note);
    EXPECT_EQ(timers[0].due, INT64_MAX);
    EXPECT_GT(timers[1].due, 0);
    runAfter(20);
    EXPECT_EQ(fired, "C") << "a wrapped due time would lie in the past";
}

// Clet timers. The record is the one Clets compile against.
static_assert(sizeof(AppletTimer) == sizeof(MCTimer));
// AppletTimer nests a TimerRecord where MCTimer has flat fields, so a nested field's place is the
// sum of two offsets. A field moved on one side alone stops the build here.
static_assert(offsetof(AppletTimer, record) + offsetof(TimerRecord, kind) ==
              offsetof(MCTimer, kind));
static_assert(offsetof(AppletTimer, record) + offsetof(TimerRecord, next) ==
              offsetof(MCTimer, next));
static_assert(offsetof(AppletTimer, record) + offsetof(TimerRecord, callback) ==
              offsetof(MCTimer, callback));
static_assert(offsetof(AppletTimer, record) + offsetof(TimerRecord, due) == offsetof(MCTimer, due));
static_assert(offsetof(AppletTimer, param) == offsetof(MCTimer, param));
static_assert(offsetof(AppletTimer, owner) == offsetof(MCTimer, program));
static_assert(offsetof(AppletTimer, cletCallback) == offsetof(MCTimer, cb));

struct Posted {
    int32_t target, code, a, b;
};
std::vector<Posted> posted;
// Tests lower this to 0 to refuse posts and raise it again to let them through.
int roomLeft; // events the fake ring takes before it is full

int fakePost(int32_t target, int32_t code, int32_t a, int32_t b) {
    // 0 tells the caller that the event was not taken; nothing is recorded for it.
    if (roomLeft == 0) {
        return 0;
    }
    roomLeft--;
    posted.push_back({target, code, a, b});
    return 1;
}

class AppletTimers : public TimerQueue {
protected:
    void SetUp() override {
        // The base goes first, so that the queue is empty before any applet timer is defined.
        TimerQueue::SetUp();
        posted.clear();
        roomLeft = 100;
        appletTimerEventPoster = fakePost;
        // rvk_defTimer takes the owner from the running thread.
        thread = ThreadRecord{};
        thread.program = &vmPrograms[2];
        saved = vmCurrentThread;
        vmCurrentThread = &thread;
    }
    void TearDown() override {
        vmCurrentThread = saved;
        // Taken off before the base class finishes, as these records too end with the fixture.
        for (AppletTimer& t : clet) {
            rvk_unsetTimer(&t);
        }
        TimerQueue::TearDown();
    }
    ThreadRecord thread;
    ThreadRecord* saved = nullptr;
    AppletTimer clet[3];
};

TEST_F(AppletTimers, ExpiryPostsAnIdThatLeadsBackToTheRecord) {
    int callbackValue = 0;
    // The address of a local serves as the callback because the test only compares the pointer and
    // never calls it.
    rvk_defTimer(&clet[0], &callbackValue);
    EXPECT_EQ(clet[0].record.kind, kTimerKindApplet);
    EXPECT_EQ(clet[0].owner, &vmPrograms[2]);
    int parameter = 7;
    ASSERT_EQ(rvk_setTimer(&clet[0], 5, &parameter), 0);
    EXPECT_EQ(rvk_setTimer(&clet[0], 5, &parameter), -1);
    runAfter(20);
    ASSERT_EQ(posted.size(), 1u);
    // The target is the owner's index in vmPrograms, 2 from SetUp.
    EXPECT_EQ(posted[0].target, 2);
    EXPECT_EQ(posted[0].code, 4097);
    AppletTimer* back = rvk_timerOfEvent(posted[0].a);
    ASSERT_EQ(back, &clet[0]);
    EXPECT_EQ(back->param, &parameter);
    EXPECT_EQ(back->cletCallback, &callbackValue);
    EXPECT_EQ(rvk_timerOfEvent(0), nullptr);
    // An id that was not handed out has to answer null and not some neighbouring record.
    EXPECT_EQ(rvk_timerOfEvent(posted[0].a + 100), nullptr);
}

TEST_F(AppletTimers, AnEventThatFindsTheRingFullIsPostedLater) {
    rvk_defTimer(&clet[0], nullptr);
    rvk_setTimer(&clet[0], 1, nullptr);
    // Closed before the expiry is run, so the first attempt to post is refused.
    roomLeft = 0;
    runAfter(10);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(gtimer_queued(&clet[0].record)) << "the expiry waits for room";
    roomLeft = 100;
    runAfter(30);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(rvk_timerOfEvent(posted[0].a), &clet[0]);
    // Setting it again while it waits for room gives it its new time.
    roomLeft = 0;
    rvk_setTimer(&clet[0], 1, nullptr);
    runAfter(10);
    // Answers 0, where a timer still counting down answers -1: one that only waits for room may be
    // set anew.
    EXPECT_EQ(rvk_setTimer(&clet[0], 5000, nullptr), 0);
    roomLeft = 100;
    runAfter(20);
    // Still the one event from before. The refused expiry was replaced by the 5000 ms delay, so
    // the room that opened up brings no late post.
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(AppletTimers, AProgramsTimersGoWithItAndTheOthersStillExpire) {
    rvk_defTimer(&clet[0], nullptr);
    rvk_defTimer(&clet[1], nullptr);
    // Changed before the third timer is defined, which makes program 3 its owner while the first
    // two belong to program 2.
    thread.program = &vmPrograms[3];
    rvk_defTimer(&clet[2], nullptr);
    // Read while the timer is still defined, to show below that the id stops leading to the record
    // once its program's timers are freed.
    int32_t id0 = rvk_timerEventId(&clet[0]);
    for (AppletTimer& t : clet) {
        rvk_setTimer(&t, 10, nullptr);
    }
    gtimer_set(&timers[0], 10, note);
    rvk_freeProgramTimers(&vmPrograms[2]);
    EXPECT_FALSE(gtimer_queued(&clet[0].record));
    EXPECT_EQ(rvk_timerOfEvent(id0), nullptr);
    runAfter(30);
    // The plain timer has no owning program and is untouched by the freeing, as is the timer of
    // program 3.
    EXPECT_EQ(fired, "A");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].target, 3);
    EXPECT_EQ(rvk_timerOfEvent(posted[0].a), &clet[2]);
}

} // namespace
