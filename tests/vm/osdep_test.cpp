/*
 * Exercises the layer between the VM and the host: its lock, timer, idle wait, heap limit,
 * properties and console. The timer, the wake and the heap settings are process-wide, so tests put
 * them into a known state first and several restore them afterwards. A wake stays pending until a
 * wait takes it, which is why tests call osDepWaitForWake(0) before they count on an empty state.
 * Console tests run their output inside capture() and compare the exact bytes.
 */
#include "vm/osdep.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "handset/services/ksc5601.h"
#include "port/hosttimer.h"
#include "vm/vmlog.h"

namespace {

using namespace std::chrono_literals;

// The flush comes while the capture is still on, so text left in the stdio buffer belongs to this
// result. The body is a plain function pointer, so a lambda passed here cannot capture locals.
std::string capture(void (*body)()) {
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(OsDepLock, IsReentrantAndExcludesOtherThreads) {
    osDepLockInit();
    osDepLock();
    osDepLock(); // the holder enters again
    std::atomic<bool> entered{false};
    std::thread other([&] {
        osDepLock();
        entered = true;
        osDepUnlock();
    });
    osDepUnlock();
    // The pause gives the other thread time to get in if the lock were free. A slow start can hide
    // a failure here but cannot cause one.
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(entered) << "one leave of two let another thread in";
    osDepUnlock();
    other.join();
    EXPECT_TRUE(entered);
}

class SystemTimer : public testing::Test {
protected:
    void SetUp() override {
        osDepSetTimerRange(5, 60000);
        // Cancel before draining: a timer still armed could expire after the drain and leave a new
        // wake behind.
        osDepCancelTimer();
        osDepWaitForWake(0); // drop a wake left by an earlier test
    }
    void TearDown() override {
        osDepCancelTimer();
        osDepSetTimerRange(1, 1000000);
    }
};

TEST_F(SystemTimer, ClampsTheDelayToTheTimerRange) {
    struct Case {
        int64_t delay;
        int64_t minLeft, maxLeft;
    } cases[] = {
        {-7, 0, 5},                       // negative: the timer period
        {0, 0, 5},                        //
        {3, 0, 5},                        // below the period
        {30000, 20000, 30000},            // in range: as asked
        {int64_t{1} << 40, 50000, 60000}, // above the largest period
    };
    // The short cases are judged by the wake and not by the id, because a 5 ms timer may be gone
    // before its id is read. For the long ones the time left is checked: a delay of 2^40 is cut to
    // 60000, so between 50000 and 60000 ms must remain.
    for (const Case& c : cases) {
        osDepSetTimer(c.delay);
        uint32_t id = osDepSystemTimer();
        if (c.maxLeft <= 5) {
            // Armed for the 5 ms period: it fires at once and wakes the VM.
            EXPECT_TRUE(osDepWaitForWake(30000)) << c.delay;
        } else {
            ASSERT_NE(id, 0u) << c.delay;
            int64_t left = hostTimerRemainingMs(id);
            EXPECT_GE(left, c.minLeft) << c.delay;
            EXPECT_LE(left, c.maxLeft) << c.delay;
        }
        osDepCancelTimer();
    }
}

TEST_F(SystemTimer, ReArmingReplacesThePendingTimer) {
    int before = hostTimerPendingCount();
    osDepSetTimer(3600000);
    uint32_t first = osDepSystemTimer();
    osDepSetTimer(3600000);
    uint32_t second = osDepSystemTimer();
    EXPECT_NE(first, second);
    // A replaced timer is unknown to the host, which answers -1 for its remaining time.
    EXPECT_EQ(hostTimerRemainingMs(first), -1);
    EXPECT_EQ(hostTimerPendingCount(), before + 1);
    osDepCancelTimer();
    EXPECT_EQ(osDepSystemTimer(), 0u);
    EXPECT_EQ(hostTimerPendingCount(), before);
}

TEST_F(SystemTimer, ExpiryWakesTheVmAndClearsTheTimer) {
    osDepSetTimer(3600000);
    osDepSetTimer(1); // replaces the long one
    EXPECT_TRUE(osDepWaitForWake(30000));
    auto deadline = std::chrono::steady_clock::now() + 30s;
    // The wake can be seen before the timer id is cleared, so the id is polled with a time limit.
    while (osDepSystemTimer() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(osDepSystemTimer(), 0u);
}

TEST(OsDepWake, WakeFromAnotherThreadEndsTheIdleWait) {
    osDepWaitForWake(0);
    std::atomic<bool> woken{false};
    std::thread vm([&] { woken = osDepWaitForWake(60000); });
    std::this_thread::sleep_for(20ms);
    osDepWakeVm();
    vm.join(); // without the wake this would take a minute and answer false
    EXPECT_TRUE(woken);
}

// Two wakes before a wait count as one: the first wait returns true at once, the second runs out
// after 10 ms.
TEST(OsDepWake, WakeBeforeTheWaitIsKeptOnce) {
    osDepWaitForWake(0);
    osDepWakeVm();
    osDepWakeVm();
    EXPECT_TRUE(osDepWaitForWake(60000));
    EXPECT_FALSE(osDepWaitForWake(10));
}

TEST(OsDepShutdown, PrintsTheStatisticsAndResetsTheCounter) {
    osDepSetHeapSize(kOsDepDefaultHeapBytes);
    osDepNoteMemoryUsed(1234);
    osDepNoteMemoryUsed(99); // a high-water mark only rises
    std::string out = capture([] {
        // The first call prints the mark of 1234 and resets it, so the second prints 0.
        osDepShutdown();
        osDepShutdown();
    });
    EXPECT_EQ(out, "Total Memory : 524284\nMax memory Used : 1234\n\n\n"
                   "Total Memory : 524284\nMax memory Used : 0\n\n\n");
}

TEST(OsDepHeap, SizeIsKeptWithinItsLimit) {
    osDepSetHeapSize(92160);
    EXPECT_EQ(osDepHeapSize(), 92160);
    // Four bytes of the size set are not usable: 92160 leaves 92156.
    EXPECT_EQ(osDepHeapUsableSize(), 92156);
    osDepSetHeapSize(kOsDepMaxHeapBytes + 1); // never more than the array
    EXPECT_EQ(osDepHeapSize(), kOsDepMaxHeapBytes);
    osDepSetHeapSize(kOsDepDefaultHeapBytes);
}

TEST(OsDepProperty, AnswersTheDefaults) {
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
        {"microedition.phone.number", "0101234567"},
        {"microedition.phone.model", "P520"},
        {"microedition.encoding", "EUC_KR"},
        {"microedition.locale", "EUC_KR"},
        {"microedition.profiles", "MIDP-1.0"},
        {"ENABLE_CLDC_PROTOCOLS", "TRUE"},
        {"microedition.configuration", nullptr}, // System.getProperty0 answers it
        {"microedition.Locale", nullptr},
        {"", nullptr},
    };
    // Keys are compared with their case: microedition.locale has a value, microedition.Locale has
    // none. Unknown and empty keys give null.
    for (const Case& c : cases) {
        const char* got = osDepGetProperty(c.key);
        if (c.value) {
            ASSERT_NE(got, nullptr) << c.key;
            EXPECT_STREQ(got, c.value) << c.key;
        } else {
            EXPECT_EQ(got, nullptr) << c.key;
        }
    }
    EXPECT_EQ(std::strlen(osDepGetProperty("microedition.encodingClass")), 12u);
}

// The byte-wise part sends the two halves of a Korean character in separate calls, so the first
// half has to be held until the second arrives. osDepFatal returns here, as the log line after it
// still shows.
TEST(OsDepConsole, ShowsKsc5601TextAsUtf8) {
    std::string out = capture([] {
        osDepPrintf(ksc("오류: Heap크기는 최소 %dKB이상이어야 합니다."), 90);
        osDepPrintf("\n");
        // Java console output arrives one byte at a time.
        for (char c : std::string(ksc("RVK을 종료합니다.\n"))) osDepPutchar(c);
        osDepPrintfTagged("%s\n", "tag");
        osDepFatal("x");
        vmLog(ksc("힙 %dK\n"), 512); // the class and heap code's log is console text too
    });
    EXPECT_EQ(out, "오류: Heap크기는 최소 90KB이상이어야 합니다.\n"
                   "RVK을 종료합니다.\n"
                   "/\\/\\tag\n"
                   "fatal x\n"
                   "힙 512K\n");
}

TEST(OsDepConsole, PrintsLongTextsWhole) {
    // Static, so that the lambda can use it without a capture.
    static std::string text(5000, 'x');
    std::string out = capture([] { osDepPrintf("%s|", text.c_str()); });
    EXPECT_EQ(out, text + "|");
}

} // namespace
