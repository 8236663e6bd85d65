// Jlets run by the launcher org.kwis.msp.lcdui.Main on the VM: the programs of
// tests/platform/java/jlet print what their cards, listeners and life-cycle callbacks saw.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"
#include "platform/event_queue.h"
#include "tests/vm/vm_run.h"
#include "vm/nativestack.h"

namespace {

// Runs a Jlet through the launcher until the program ends. The first word of the arguments is its
// class name and the rest goes to the Jlet. The font library is bound first, so that it is there
// when the program starts.
VmRunResult runJlet(const std::string& arguments) {
    EXPECT_EQ(fontLibraryBindIn(BOX_FONT_DIR, "boxFont.so"), 0);
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "org.kwis.msp.lcdui.Main";
    o.arguments = arguments;
    VmRunResult r = runVm(o);
    EXPECT_TRUE(r.booted);
    return r;
}

std::string output(const std::string& arguments) {
    return programOutput(runJlet(arguments).console);
}

// One start of the launcher. The exit status is 1 for a name that cannot be made a Jlet, but 0
// when no name is given at all.
struct Launch {
    const char* arguments;
    const char* expected; // the program's whole output
    int exitStatus;
};

// What the launcher prints for names it cannot make a Jlet of, and how the program ends.
const Launch kNoJlet[] = {
    {"jlet.Missing",
     "lcdui.Main Start :jlet.Missing\ncannot instantiate class jlet.Missing\n"
     "jlet.Missing is not in the class path\n",
     1},
    {"jlet.NotAJlet",
     "lcdui.Main Start :jlet.NotAJlet\ncannot instantiate class jlet.NotAJlet\n"
     "jlet.NotAJlet is not a Jlet\n",
     1},
    {"jlet.NotAJlet$Throwing",
     "lcdui.Main Start :jlet.NotAJlet$Throwing\ncannot instantiate class "
     "jlet.NotAJlet$Throwing\njava.lang.IllegalStateException: no\n",
     1},
    {"", "specify main Jlet class!!\n", 0},
};

TEST(JletLauncher, NamesThatAreNoJletEndTheProgramWithOne) {
    for (const Launch& c : kNoJlet) {
        VmRunResult r = runJlet(c.arguments);
        EXPECT_EQ(programOutput(r.console), c.expected) << c.arguments;
        // The interpreter's own result stays 0 for each row, so the failure shows in the exit
        // status and the printed lines alone.
        EXPECT_EQ(r.interpretResult, 0) << c.arguments;
        EXPECT_EQ(r.exitStatus, c.exitStatus) << c.arguments;
    }
}

TEST(JletEventQueue, HoldsThirtyTwoEventsAndOnlyItsOwnerReads) {
    // With 32 events in the queue the next is refused, and reading them back makes room again. The
    // last three refusals concern the reader: a null array, one that is too short, and a thread
    // that does not own the queue.
    EXPECT_EQ(output("jlet.Queue"), "lcdui.Main Start :jlet.Queue\n"
                                    "refused 32\n"
                                    "read back, wrong 0\n"
                                    "posted again true\n"
                                    "null: event is null\n"
                                    "short: event array length must be larger than 3\n"
                                    "other: cannot get next event in other thread\n"
                                    "Jlet notifyDestoryed\n");
}

TEST(JletLifeCycle, RepeatedRequestsQueueOneEventEach) {
    // Requests of one kind collapse into a single event 100, whose second number tells them apart:
    // 1 pauses, 2 resumes and 3 destroys. The two notifyDestoryed lines come before any event, so
    // notifying does not itself end the program.
    EXPECT_EQ(output("jlet.Lifecycle"), "lcdui.Main Start :jlet.Lifecycle\n"
                                        "Jlet notifyDestoryed\n"
                                        "Jlet notifyDestoryed\n"
                                        "event 100 1\n"
                                        "pause app \n"
                                        "paused\n"
                                        "event 100 2\n"
                                        "resume app \n"
                                        "resumeApp!!\n"
                                        "event 100 3\n"
                                        "destroy app \n"
                                        "destroyApp false\n");
}

TEST(JletLifeCycle, RefusedDestroyKeepsTheLoopGoing) {
    // The exception from destroyApp is reported and the loop goes on, which is why a second
    // destroy request can still arrive. This time destroyApp returns and the program ends.
    EXPECT_EQ(output("jlet.Lifecycle refuse"),
              "lcdui.Main Start :jlet.Lifecycle\n"
              "destroy app \n"
              "destroyApp false\n"
              "destroyApp throws org.kwis.msp.lcdui.JletStateChangeException: not yet\n"
              "destroy app \n"
              "destroyApp false\n");
}

TEST(JletDisplay, KeysGoDownTheCardStackFromTheCardThatGotThePress) {
    // After the name come the kind of event and the key: 1 is a press, 3 a repeat, 2 a release. B
    // keeps 6 to itself, so A has no line for it, while 7 shows up in B and then in A.
    EXPECT_EQ(output("jlet.Keys"),
              "lcdui.Main Start :jlet.Keys\n"
              "A 1 5\n" // A pushes B; the release of 5 is dropped
              "B 1 6\n"
              "B 3 6\n"
              "B 2 6\n"
              "B 1 7\n" // B lets 7 through
              "A 1 7\n"
              "grab 1 1 9\n" // the grabbing listener, before any card
              "grab 1 2 9\n"
              "Jlet notifyDestoryed\n");
}

TEST(JletDisplay, RepaintRequestsPaintOnceOverTheirUnion) {
    // The LCD without a skin is 120 x 160.
    EXPECT_EQ(output("jlet.Repaints"),
              "lcdui.Main Start :jlet.Repaints\n"
              "paint 0 0 120 160\n" // the card pushed
              "step 0 timers 1\n"
              "paint 10 20 110 140\n"
              "step 1 timers 1\n"
              "off screen timers 0\n"
              "paint 0 150 20 10\n"
              "step 2 timers 1\n"
              "Jlet notifyDestoryed\n");
}

TEST(JletDisplay, CallSeriallyRunsOnTheMainThreadInOrder) {
    EXPECT_EQ(output("jlet.Serial"), "lcdui.Main Start :jlet.Serial\n"
                                     "run 1 on the main thread true\n"
                                     "run 2 on the main thread true\n"
                                     "run 3 on the main thread true\n"
                                     "Jlet notifyDestoryed\n");
}

TEST(JletDispatcher, ExtendedEventsFollowTheirRoutes) {
    // Static because the events carry the arrays' addresses and are read after the posting lambda
    // has returned. It also lets the lambda use them without a capture.
    static const int32_t call[2] = {1, 0}, sms[3] = {11, 22, 33}, user[3] = {7, 8, 9};
    whenConsoleShows("ready", 1, [] {
        MV_postHandsetEvent(7, intptr_t(call));  // nobody routes calls: dropped
        MV_postHandsetEvent(34, intptr_t(user)); // nor application event 34
        // Handset event 6 reaches its route as system event 4, while 33 keeps its number. Both are
        // posted after the two events without a route, so these arriving shows that a dropped
        // event does not stop the queue.
        MV_postHandsetEvent(6, intptr_t(sms));
        MV_postHandsetEvent(33, intptr_t(user));
    });
    EXPECT_EQ(output("jlet.Routes"),
              "lcdui.Main Start :jlet.Routes\n"
              "exception occured when dispatch event : java.lang.NullPointerException\n"
              "sms true\n"
              "user 33 true\n"
              "annunciator false\n"
              "drop call false\n"
              "ready\n"
              "system event 4 11 22 33\n"
              "system event 33 7 8 9\n"
              "Jlet notifyDestoryed\n");
}

TEST(JletDispatcher, KeysBeforeAnyJletAreDroppedAndLaterOnesArrive) {
    // Posted while no Jlet exists yet. Of the two keys just the 6 may show in the output, so this
    // 5 must be gone and not kept for the later Jlet.
    whenConsoleShows("dispatcher up", 1, [] { MV_postHandsetEvent(2, '5'); });
    whenConsoleShows("jlet made", 1, [] { MV_postHandsetEvent(2, '6'); });
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    // Started directly and not through the launcher, so that the program can bring up the
    // dispatcher well before it makes a Jlet.
    o.mainClass = "jlet.LateJlet";
    VmRunResult r = runVm(o);
    EXPECT_EQ(programOutput(r.console), "dispatcher up 3\n"
                                        "jlet made\n"
                                        "key 1 1 6\n");
}

// The rectangles that reach the window.
std::mutex flushedLock;
// Written by the blit hook while the program runs and read by the suspend test's callback, so both
// take flushedLock.
std::vector<std::string> flushed;
void recordFlush(const uint16_t*, int32_t, int32_t x, int32_t y, int32_t w, int32_t h) {
    std::lock_guard<std::mutex> hold(flushedLock);
    flushed.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                      std::to_string(h));
}

// jlet.Ticker's steps (Thread.sleep(10) each), told by its native; it goes on while it has
// taken fewer than tickerLimit.
std::atomic<int> tickerSteps, tickerLimit;
// The native (I)Z tick: it takes the step count off the stack and leaves a boolean in its place. A
// limit of 50 answers 1 for steps 1 to 49 and 0 for step 50, so the count ends at exactly 50.
void tickNative() {
    const int steps = nativePopInt();
    tickerSteps = steps;
    nativePush(steps < tickerLimit ? 1 : 0);
}

std::string runTicker() {
    // A count left from an earlier run would satisfy tickerReached before this Ticker has taken a
    // step.
    tickerSteps = 0;
    EXPECT_EQ(fontLibraryBindIn(BOX_FONT_DIR, "boxFont.so"), 0);
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "org.kwis.msp.lcdui.Main";
    o.arguments = "jlet.Ticker";
    o.beforeRun = [] { EXPECT_TRUE(bindTestNative("jlet/Ticker", "(I)Z+tick", tickNative)); };
    return programOutput(runVm(o).console);
}

// Waits (60 s at most) until the Ticker has taken at least n steps.
bool tickerReached(int n) {
    // The deadline turns a Ticker that has stopped into a failed expectation instead of a test
    // that hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (tickerSteps < n) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

const char kTickerOutput[] = "lcdui.Main Start :jlet.Ticker\n"
                             "ticking\n"
                             "ticked\n"
                             "Jlet notifyDestoryed\n"
                             "destroy app \n";

TEST(JletHandset, SuspendStopsTheTimersAndResumeFlushesTheWholeLcd) {
    LcdBlitHook saved = lcdSetBlitHook(recordFlush);
    flushed.clear();
    // Keeps the Ticker going until the callback says otherwise, however slow the machine is.
    tickerLimit = INT32_MAX;
    std::vector<std::string> atResume;
    int atSuspend = -1, beforeResume = -1;
    bool ranAgain = false;
    // Capturing locals by reference works because the program cannot end early: the Ticker stops
    // once the limit drops to 0, and that is the callback's last statement.
    whenConsoleShows("ticking", 1, [&] {
        EXPECT_TRUE(tickerReached(3));
        MV_postVmSuspend();
        atSuspend = tickerSteps;
        // However long the suspension lasts, no timer runs: at most the one step already
        // being told goes through.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // At 10 ms a step, 300 ms would leave room for about 30 steps, so running timers would
        // clearly exceed the one step allowed below.
        beforeResume = tickerSteps;
        {
            std::lock_guard<std::mutex> hold(flushedLock);
            // Drops the rectangles of the time before, so that what is copied next comes from the
            // resume.
            flushed.clear();
        }
        MV_postVmResume();
        {
            std::lock_guard<std::mutex> hold(flushedLock);
            // Copied straight after MV_postVmResume returns, so the flush of the whole LCD must
            // have happened by then and not at some later paint.
            atResume = flushed;
        }
        // The timers run again.
        ranAgain = tickerReached(beforeResume + 3);
        // The next step sees that it is not below 0 and ends the Ticker, which lets runTicker
        // return.
        tickerLimit = 0;
    });
    std::string out = runTicker();
    // The hook is global, so the former one goes back before the results are judged.
    lcdSetBlitHook(saved);
    EXPECT_EQ(out, kTickerOutput);
    // One step may already have been on its way to the native when the suspension took hold; a
    // second would mean that a timer ran.
    EXPECT_LE(beforeResume - atSuspend, 1) << atSuspend << " " << beforeResume;
    EXPECT_TRUE(ranAgain);
    EXPECT_EQ(atResume, std::vector<std::string>{"0 0 120 160"});
}

TEST(JletHandset, TimersRunWhileNotSuspended) {
    tickerLimit = 50;
    EXPECT_EQ(runTicker(), kTickerOutput);
    EXPECT_EQ(tickerSteps, 50);
}

} // namespace
