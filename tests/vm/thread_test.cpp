// Green threads and the scheduler, seen from Java programs: slices by priority, wake order,
// idling, wakes posted by host threads, program exit.
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/vm/vm_run.h"
#include "vm/class_records.h"
#include "vm/hashset.h"
#include "vm/java_string.h"
#include "vm/nativestack.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/thread.h"

namespace {

// Runs small Java programs in the VM and compares their console text with what the scheduler,
// program exit and the java.lang natives should give. Each test goes through run(), whose hook
// binds test natives or starts a second program. What the text cannot show travels through
// granted, marks and parked, which those natives fill in while the VM runs. These variables
// outlive a run, so a test that reads them resets them first.
VmRunResult run(const std::string& mainClass, const std::string& arguments = "",
                std::function<void()> beforeRun = nullptr) {
    VmRunOptions options;
    options.classPath = JAVA_CLASSES_DIR;
    options.mainClass = mainClass;
    options.arguments = arguments;
    options.heapBytes = 4u << 20;
    options.beforeRun = std::move(beforeRun);
    return runVm(options);
}

struct Granted {
    uint32_t slices = 0;
    int64_t ms = 0;
};
// One place for each worker, under the number that the Java program passes in.
Granted granted[3];
extern "C" void grantedNative() {
    const int n = nativePopInt();
    // The numbers belong to the thread that makes the call, so each worker has to report for
    // itself. A later call replaces the earlier reading, and a number outside 0 to 2 is dropped.
    if (n >= 0 && n < 3) granted[n] = {vmCurrentThread->slicesGranted, vmCurrentThread->msGranted};
}

TEST(Scheduler, BusyThreadsShareTheVmByPriority) {
    for (Granted& g : granted) g = {};
    // A failed ASSERT inside this lambda returns from the lambda alone, not from the test body.
    VmRunResult r = run("threads.Busy", "400", [] {
        ASSERT_TRUE(bindTestNative("threads/Busy", "(I)V+granted", grantedNative));
    });
    long long low = 0, normal = 0, high = 0;
    // sscanf answers how many values it converted, so anything but 3 means that the line is
    // missing or cut short and the counts below would mean nothing.
    ASSERT_EQ(std::sscanf(programOutput(r.console).c_str(), "counts %lld %lld %lld", &low, &normal,
                          &high),
              3)
        << r.console;
    EXPECT_GT(low, 0);
    EXPECT_GT(normal, 0);
    EXPECT_GT(high, 0);
    // Shares by what the scheduler granted, which a busy host does not change: the three take
    // turns (their counts apart by one at most), each turn its priority in ms, so the VM's
    // time goes 1 : 5 : 10. Counts of work done per turn would follow the host's load instead.
    const int32_t priorities[3] = {1, 5, 10};
    // Starting from the opposite extremes lets the first worker set both values.
    uint32_t fewest = UINT32_MAX, most = 0;
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(priorities[i]);
        EXPECT_GE(granted[i].slices, 2u) << "every worker is switched in again";
        // A worker of priority 5 with 4 slices must have been granted exactly 20 ms.
        EXPECT_EQ(granted[i].ms, int64_t(granted[i].slices) * priorities[i]);
        fewest = std::min(fewest, granted[i].slices);
        most = std::max(most, granted[i].slices);
    }
    // Slices of 7, 7 and 6 pass, while 8, 7 and 6 fail. The unsigned difference cannot wrap, since
    // most is never below fewest.
    EXPECT_LE(most - fewest, 1u) << granted[0].slices << " " << granted[1].slices << " "
                                 << granted[2].slices;
}

TEST(Scheduler, ThreadsSpinningInLoopsThatCallNothingGiveWayAtTheirSlices) {
    // Set up ahead of run(), which answers only when the VM has stopped: the request to leave has
    // to come from this hook while the program is still spinning.
    whenConsoleShows("spinning\n", 1, [] { vmRequestSet(VMREQ_LEAVE); });
    VmRunResult r = run("threads.Spin");
    EXPECT_EQ(programOutput(r.console), "main woke, both spun true\nspinning\n") << r.console;
    EXPECT_EQ(r.interpretResult, 0);
}

TEST(Scheduler, SleepsOfEqualLengthEndInTheOrderTheyBegan) {
    VmRunResult r = run("threads.SleepOrder");
    // The digits record the wake order, so two sleepers that change places change the text.
    EXPECT_EQ(programOutput(r.console), "woke 012345\n");
}

// This clock counts the CPU time of all the threads in the process and stands still while they
// sleep. 1 s and 500000000 ns give 1.5.
double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
// One reading for each call of the native; the test takes the difference of two.
std::vector<double> marks;
double wallAtMark;
extern "C" void markNative() {
    marks.push_back(cpuSeconds());
    wallAtMark =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

TEST(Scheduler, WithEveryThreadBlockedTheVmUsesAlmostNoCpu) {
    marks.clear();
    double wallStart = 0;
    VmRunResult r = run("threads.Idle", "", [&] {
        ASSERT_TRUE(bindTestNative("threads/Idle", "()V+mark", [] { markNative(); }));
    });
    (void)wallStart;
    EXPECT_EQ(programOutput(r.console), "idle done\n");
    // Both readings are indexed next, so a missing one has to end the test here.
    ASSERT_EQ(marks.size(), 2u);
    // 0.7 s of waiting: a busy loop would burn all of it.
    EXPECT_LT(marks[1] - marks[0], 0.1) << "CPU seconds while every thread waited";
}

// Atomic because a VM thread writes the pointers while the host's poster thread polls them.
std::atomic<ThreadRecord*> parked[2];
extern "C" void parkNative() {
    int n = nativePopInt();
    // Published before the block, because a blocked thread could no longer do it. The number from
    // Java must be 0 or 1, as it indexes parked directly.
    parked[n].store(vmCurrentThread);
    gthread_block(nullptr, 0);
}

TEST(Scheduler, TwoWakesPostedTogetherWakeBothThreads) {
    // Cleared before the poster starts, or it could take pointers left by an earlier run for
    // threads that have parked.
    parked[0] = parked[1] = nullptr;
    std::thread poster([] {
        // Bounds the polling, so that a thread that never parks cannot keep the loop going
        // forever.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((!parked[0] || !parked[1]) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Both before the VM can serve either: it takes the same lock to clear the bit.
        OsDepLockGuard lock;
        gthread_postWake(parked[0]);
        gthread_postWake(parked[1]);
    });
    VmRunResult r = run("threads.TwoWakes", "", [] {
        ASSERT_TRUE(bindTestNative("threads/TwoWakes", "(I)V+park", parkNative));
    });
    // A std::thread that is still joinable when destroyed ends the process, so the join comes
    // before the checks.
    poster.join();
    std::string out = programOutput(r.console);
    // Each line is searched for on its own, which leaves the order of the two wakes open.
    EXPECT_NE(out.find("woke 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("woke 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("both true\n"), std::string::npos) << out;
}

TEST(ProgramExit, SystemExitEndsThatProgramWithItsStatusAndTheOthersGoOn) {
    // Filled in by the hook; -1 remains if the hook never gets that far.
    int guestSlot = -1;
    VmRunResult r = run("threads.ExitHost", "", [&guestSlot] {
        ThreadRecord* guest = nullptr;
        guestSlot = MV_programStart(20, JAVA_CLASSES_DIR, nullptr, "threads.Exit",
                                    rvk_makeArgs("3"), &guest, PRGTYPE_JAVAAPP);
    });
    ASSERT_EQ(guestSlot, 1);
    EXPECT_EQ(programOutput(r.console),
              "host starts\nshort thread ran\njoined false\nexiting\nhost goes on\n");
    // Slot 1 is the guest's, and 3 is the argument it was started with. The host's last line above
    // shows that the exit did not take the host along.
    EXPECT_EQ(pendingStopIndex, 1);
    EXPECT_EQ(pendingExitValue, 3);
}

extern "C" void guestParked() {
    // Answers the Java boolean of a ()Z method: true once the guest's thread has stored its
    // record.
    nativePush(parked[0].load() != nullptr);
}
extern "C" void stopGuestAndWakeIt() {
    // The exit has to come before the wake, since the test is about waking a thread whose program
    // was already ended. Slot 1 is the one asserted when the guest starts.
    MV_programExit(1, 0);
    gthread_wake(parked[0]);
}

TEST(ProgramExit, AThreadKilledWhileBlockedIsNeverWokenAgain) {
    // A pointer left by another test would make guestParked answer true before this guest has
    // parked.
    parked[0] = nullptr;
    VmRunResult r = run("threads.KillHost", "", [] {
        ASSERT_TRUE(
            bindTestNatives("threads/KillHost", {{"()Z+guestParked", guestParked},
                                                 {"()V+stopGuestAndWakeIt", stopGuestAndWakeIt}})
                .empty());
        ThreadRecord* guest = nullptr;
        ASSERT_EQ(MV_programStart(5, JAVA_CLASSES_DIR, nullptr, "threads.KilledPark",
                                  rvk_makeArgs(""), &guest, PRGTYPE_JAVAAPP),
                  1);
        // The guest's own class record: it has loaded its main class.
        auto* cls =
            static_cast<ClassSlot*>(hashSetFind(vmPrograms[1].classTable, "threads/KilledPark"));
        ASSERT_NE(cls, nullptr);
        // Bound on the guest's own record, which can be found only after MV_programStart has
        // filled that program's class table.
        rvk_findMethod(cls, "(I)V+park")->native = parkNative;
    });
    // The comparison is exact, so a line printed by a guest that ran on would fail it.
    EXPECT_EQ(programOutput(r.console), "host goes on\n");
}

TEST(ProgramExit, SystemExitEndsTheProgramAndItsThreads) {
    VmRunResult r = run("threads.Exit", "3");
    EXPECT_EQ(programOutput(r.console), "short thread ran\njoined false\nexiting\n");
    // Here the same program runs as the main one, and its argument 3 does not appear in
    // interpretResult.
    EXPECT_EQ(r.interpretResult, 0) << "the system program's exit ends the VM";
}

// Compared as one text, so the order of the lines and the padding inside the brackets count too.
const char kNativeAnswers[] = "indexOf -1 1 0 -1\n"
                              "getChars java.lang.ArrayIndexOutOfBoundsException\n"
                              "expand 34 40\n"
                              "overlap 121234\n"
                              "store s null\n"
                              "rows 2\n"
                              "back 1\n"
                              "int to Object java.lang.ArrayStoreException\n"
                              "[1234567.00000000000000000000]\n"
                              "[1.234568E+007                           ]\n"
                              "[5.000000E-004                           ]\n"
                              "[1.50000000000000000000] [-0.25000000000000000000]\n"
                              "parse 12.50000000000000000000 2.50000000000000000000\n"
                              "refused java.lang.NumberFormatException\n"
                              "refused java.lang.NumberFormatException\n"
                              "refused java.lang.NumberFormatException\n"
                              "refused java.lang.NumberFormatException\n"
                              "refused java.lang.NumberFormatException\n"
                              "refused java.lang.NullPointerException\n"
                              "long 1.000000E+200                           \n"
                              "second start refused\n"
                              "ended start refused\n"
                              "priority 7 alive false\n"
                              "forName java.lang.String\n"
                              "missing java/lang/String\n"
                              "missing no.such.Clazz\n"
                              "null name\n"
                              "long name not found\n"
                              "255 found 255\n"
                              "256 not found\n"
                              "floor -2.00000000000000000000 1.00000000000000000000\n"
                              "properties CLDC-1.0 j2me [Aug  8 2003$Name:  $] null\n"
                              "memory true true true\n"
                              "equals false -1 1\n";

// Qt sets the C locale from the environment: the number texts must not follow it.
TEST(JavaLangNatives, AnswerAsTheHandsetDoesInAnyLocale) {
    // German number format has a decimal comma, so a native that followed the locale would print
    // 12,5 where 12.5 is expected.
    for (const char* locale : {"C", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        // setlocale answers null for a locale that is not installed and then leaves the current
        // one in place.
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << "scripts/install-deps.sh makes it";
        VmRunResult r = run("threads.Natives");
        // Put back before the comparison, so that later tests run in the C locale whatever the
        // outcome.
        std::setlocale(LC_ALL, "C");
        EXPECT_EQ(programOutput(r.console), kNativeAnswers);
    }
}

} // namespace
