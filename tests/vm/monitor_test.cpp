// Object monitors between green threads.
#include <gtest/gtest.h>

#include <string>

#include "tests/vm/vm_run.h"
#include "vm/monitor.h"
#include "vm/nativestack.h"

namespace {

// Boots a VM on the test class directory with an 8 MB heap and hands back its result, console text
// included. Tests that need host functions bind them in beforeRun; the others leave it empty.
VmRunResult run(const std::string& mainClass, std::function<void()> beforeRun = nullptr) {
    VmRunOptions options;
    options.classPath = JAVA_CLASSES_DIR;
    options.mainClass = mainClass;
    options.heapBytes = 8u << 20;
    options.beforeRun = std::move(beforeRun);
    return runVm(options);
}

// Calls the monitor exit directly on the object popped from the stack, so a thread can try to
// release a monitor it never entered. The Java method is void, so nothing is pushed back.
extern "C" void exitMonitorNative() {
    rvk_monitorExit(nativePop());
}
extern "C" void lockRecordsNative() {
    nativePush(lockRecordsInUse());
}
// The Java method returns a long, so the count goes back as a two-word value; nativePush would
// leave the caller one word short.
extern "C" void recordsTakenNative() {
    nativePushLong(int64_t(lockRecordsTaken()));
}

TEST(Monitors, TheExitHandsTheLockToTheWaitingThreadFirst) {
    VmRunResult r = run("interp.Contend");
    EXPECT_EQ(programOutput(r.console), "A in, B wants, A leaving, B in, B out, A after, \n");
}

TEST(Monitors, TimedWaitReturnsWithItsRecursionCount) {
    VmRunResult r = run("interp.TimedWait");
    EXPECT_EQ(programOutput(r.console),
              "waited enough\nnot too long\nstill held once, other thread locks it, \n");
}

// The expected text fixes the order: W1 wakes after the notifier has left the monitor, not at the
// notify itself.
TEST(Monitors, NotifyMovesOneWaiterAndNotifyAllTheRest) {
    VmRunResult r = run("interp.Notify");
    EXPECT_EQ(programOutput(r.console),
              "W1 waits, W2 waits, W3 waits, notified, notifier leaves, W1 woke, notified all, "
              "W2 woke, W3 woke, \n");
}

TEST(Monitors, AThreadThatDoesNotOwnTheMonitorCannotReleaseIt) {
    VmRunResult r = run("interp.NonOwner", [] {
        ASSERT_TRUE(bindTestNative("interp/NonOwner", "(Ljava/lang/Object;)V+exitMonitor",
                                   exitMonitorNative));
    });
    EXPECT_EQ(programOutput(r.console),
              "IllegalMonitorStateException, A still owns it, main got it, \n");
}

TEST(Monitors, AHundredObjectsLockedAtOnce) {
    VmRunResult r = run("interp.ManyLocks", [] {
        ASSERT_TRUE(bindTestNative("interp/ManyLocks", "()I+lockRecords", lockRecordsNative));
    });
    EXPECT_EQ(programOutput(r.console),
              "all locked with 100 records, unlocking, other got 50, records left 0, \n");
    EXPECT_EQ(r.console.find("allocLock Error"), std::string::npos);
}

TEST(Monitors, AMillionSynchronizedCallsOfOneThreadTakeNoLockRecord) {
    VmRunResult r = run("interp.SyncCalls", [] {
        ASSERT_TRUE(bindTestNative("interp/SyncCalls", "()J+recordsTaken", recordsTakenNative));
    });
    // Records in use would be back at 0 after balanced calls, so this program asks for the records
    // taken instead.
    EXPECT_EQ(programOutput(r.console), "count 2000000 total 1000000 records 0\n") << r.console;
}

} // namespace
