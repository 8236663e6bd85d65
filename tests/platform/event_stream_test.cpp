// The event stream natives on a running VM: host threads writing while a Java thread reads,
// the reader parked on an empty queue, the one open stream, a program's refused posts, the
// display's event timers under suspend, and the kernel's answers for the calling program.
#include "handset/services/keycodes.h"
#include "platform/event_queue.h"
#include "platform/lcdui_natives.h"
#include "tests/platform/queue_records.h"
#include "tests/vm/vm_run.h"
#include "vm/program.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>
#include <regex>
#include <thread>
#include <vector>

namespace {

using Record = std::vector<int32_t>;

std::mutex takenMutex;
std::vector<Record> taken;

void nativeTake() {
    lcdui::NativeArgs a(1, false);
    uint32_t n = 0;
    const auto* w =
        reinterpret_cast<const int32_t*>(lcdui::primitiveArray(a.ref(0), lcdui::kIntArray, &n));
    ASSERT_TRUE(w && n == 5);
    std::lock_guard<std::mutex> lock(takenMutex);
    taken.emplace_back(w, w + recordWordsOfCode(w[1]));
}

void nativeArm() {
    lcdui::NativeArgs a(2, false);
    armEventTimer(a.i(0), a.i(1));
}

void nativePend() {
    pendingStopIndex = nativePopInt();
}

void nativePending() {
    nativePush(uint32_t(pendingStopIndex));
}

VmRunResult runStream(const char* mode) {
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "eventq.Stream";
    o.arguments = mode;
    o.beforeRun = [] {
        EXPECT_EQ(bindTestNatives("eventq/Stream", {{"([I)V+take", nativeTake},
                                                    {"(II)V+arm", nativeArm},
                                                    {"(I)V+pend", nativePend},
                                                    {"()I+pending", nativePending}}),
                  "");
    };
    return runVm(o);
}

// Posts until the queue takes the record; answers how many times it was refused.
template <typename Post>
int postUntilTaken(Post post) {
    int refused = 0;
    while ((post() & 0xFF) == 0) {
        refused++;
        std::this_thread::yield();
    }
    return refused;
}

// Two writers, each with its own interleaving of record kinds and a sequence number in every
// record that can carry one; timers carry the writer's timer number.
constexpr int kPerWriter = 5000;

Record keyWriterRecord(int i) {
    if (i % 3 == 0) return {-1, 42, 1};
    return {-1, 1, i % 3 == 1 ? 1 : 2, i};
}
Record programWriterRecord(int i) {
    if (i % 3 == 0) return {-1, 42, 2};
    return {i % 4, 4097, i, ~i};
}

TEST(EventStream, TwoHostWritersReachTheReaderIntactAndInOrder) {
    taken.clear();
    std::atomic<int> refusals{0};
    whenConsoleShows("reading\n", 1, [&] {
        std::thread keys([&] {
            for (int i = 0; i < kPerWriter; i++) {
                const Record r = keyWriterRecord(i);
                refusals += postUntilTaken([&] {
                    if (r[1] == 42) {
                        MNEvent e{MN_EVENT_TIMER, r[2], 0, 0, 0, 0};
                        return MN_putEvent(&e);
                    }
                    return MV_postHandsetEvent(r[2] == 1 ? 2 : 3, r[3]);
                });
            }
        });
        std::thread programs([&] {
            for (int i = 0; i < kPerWriter; i++) {
                const Record r = programWriterRecord(i);
                refusals += postUntilTaken([&] {
                    if (r[1] == 42) {
                        MNEvent e{MN_EVENT_TIMER, r[2], 0, 0, 0, 0};
                        return MN_putEvent(&e);
                    }
                    return MN_postProgramEvent(r[0], r[1], r[2], r[3]);
                });
            }
        });
        keys.join();
        programs.join();
        postUntilTaken([] { return MN_postProgramEvent(0, 999, 0, 0); });
    });
    VmRunResult r = runStream("stream");
    ASSERT_NE(programOutput(r.console).find("done\n"), std::string::npos) << r.console;

    // Each writer's records, picked out of the one stream, are its own sequence exactly.
    std::vector<Record> fromKeys, fromPrograms, strangers;
    for (const Record& rec : taken) {
        const bool keyWriter = (rec[0] == -1 && rec[1] == 1) || rec == Record{-1, 42, 1};
        const bool programWriter = (rec[0] >= 0 && rec[1] == 4097) || rec == Record{-1, 42, 2};
        (keyWriter ? fromKeys : programWriter ? fromPrograms : strangers).push_back(rec);
    }
    EXPECT_EQ(taken.size(), size_t(2 * kPerWriter));
    EXPECT_TRUE(strangers.empty()) << strangers.size() << " records of no writer";
    ASSERT_EQ(fromKeys.size(), size_t(kPerWriter));
    ASSERT_EQ(fromPrograms.size(), size_t(kPerWriter));
    for (int i = 0; i < kPerWriter; i++) {
        ASSERT_EQ(fromKeys[i], keyWriterRecord(i)) << "key writer's record " << i;
        ASSERT_EQ(fromPrograms[i], programWriterRecord(i)) << "program writer's record " << i;
    }
    std::printf("writers were refused %d times while the ring was full\n", refusals.load());
}

// Waits until readers have found the ring empty n times since the boot (each then waits).
bool readerWaited(int n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (eventQueueEmptyReads() < n) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(EventStream, TheReaderWaitsOnAnEmptyQueueUntilTheWindowPostsAKey) {
    whenConsoleShows("reading\n", 1, [] {
        // Each post finds the reader parked on the empty ring: the record, then the words.
        EXPECT_TRUE(readerWaited(1));
        MV_postHandsetEvent(2, MH_KEY_SELECT);
        EXPECT_TRUE(readerWaited(2));
        MV_postHandsetEvent(3, MH_KEY_SELECT);
    });
    VmRunResult r = runStream("blocked");
    EXPECT_EQ(programOutput(r.console), "reading\nrecord -1 1 1 -5\nwords -1 1 2\n") << r.console;
}

TEST(EventStream, OneStreamIsOpenAtATime) {
    VmRunResult r = runStream("open");
    EXPECT_EQ(programOutput(r.console), "second open: java.lang.IllegalAccessException\n"
                                        "second close: java.lang.IllegalAccessException\n"
                                        "open again; bytes null\n")
        << r.console;
}

TEST(EventStream, AProgramCannotForgeHandsetRecordsOrStopAnotherProgram) {
    VmRunResult r = runStream("posts");
    EXPECT_EQ(programOutput(r.console), "first 0 4097 7 8\nsecond 3 1 1 53\n") << r.console;
}

TEST(EventStream, EventTimersFireOnceEachAndWaitWhileTheVmIsSuspended) {
    std::atomic<int64_t> suspendedMs{0};
    whenConsoleShows("waiting for a key\n", 1, [] {
        // Long enough for the first arming of timer 2 to have fired had it stayed queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        MV_postHandsetEvent(2, '7');
    });
    whenConsoleShows("armed\n", 1, [&] {
        MV_postVmSuspend();
        const auto from = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        suspendedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - from)
                          .count();
        MV_postVmResume();
    });
    VmRunResult r = runStream("timers");
    const std::string out = programOutput(r.console);
    EXPECT_EQ(out.substr(0, out.find("after suspend")),
              "timer -1 42 2\ntimer -1 42 1\ntimer -1 42 3\nwaiting for a key\n"
              "then -1 1 1 55\narmed\n")
        << r.console;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("after suspend -1 42 1 in (\\d+)\n")))
        << r.console;
    // Armed for 300 ms, it fires only after the 800 ms suspension ends.
    EXPECT_GE(std::stoll(m[1]), suspendedMs.load() - 20);
}

TEST(EventStream, KernelAnswersForTheCallingProgram) {
    VmRunResult r = runStream("kernel");
    // The system program: index 0 with no boot library, no parent, every right.
    EXPECT_EQ(programOutput(r.console), "id 0 parent -1 rights ffffffff\n") << r.console;
}

TEST(EventStream, NotifyFinalStopEndsThePendingStopFromAnyIdOfIt) {
    VmRunResult r = runStream("stop");
    EXPECT_EQ(programOutput(r.console), "pending 9999\nnothing pending 9999\n") << r.console;
    EXPECT_NE(r.console.find("WIPI E> stop end 2\n"), std::string::npos) << r.console;
}

} // namespace
