// The handset's small controls on their own: backlight modes with their timer and flushes,
// requests from other threads served by the VM thread's entry, the vibrator's running state,
// the call state, and the content slots' bounded copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "handset/services/backlight.h"
#include "handset/services/call_state.h"
#include "handset/services/content_slots.h"
#include "handset/services/lcd.h"
#include "handset/services/service_hooks.h"
#include "handset/services/sound/vibrator.h"

namespace {

// What the services asked of the VM (its timers and the requests) and what reached the window.
struct Recorded {
    // The log in call order, written as "arm <timer> <ms>", "cancel <timer>" or the flush's lit or
    // dim line, so a test can compare order as well as content.
    std::vector<std::string> calls;
    // The callback last armed for each timer, kept so a test can fire it by hand without waiting.
    void (*expired[kServiceTimerCount])() = {};
    int requests = 0;
};
// The hooks are plain functions and cannot capture the fixture, so they reach the running test's
// record through this pointer. It is set only between SetUp and TearDown.
Recorded* rec = nullptr;

void arm(ServiceTimer t, int64_t ms, void (*expired)()) {
    rec->calls.push_back("arm " + std::to_string(t) + " " + std::to_string(ms));
    rec->expired[t] = expired;
}
void cancel(ServiceTimer t) {
    rec->calls.push_back("cancel " + std::to_string(t));
}
// Reads the backlight state at the moment of the flush, so "lit" or "dim" proves the state had
// changed before the screen was redrawn.
void flush(const uint16_t*, int32_t, int32_t x, int32_t y, int32_t w, int32_t h) {
    rec->calls.push_back(std::string(lcdBacklightOn() ? "lit " : "dim ") + std::to_string(x) + "," +
                         std::to_string(y) + "," + std::to_string(w) + "x" + std::to_string(h));
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        rec = &rec_;
        saved_ = serviceHooks;
        serviceHooks.armTimer = arm;
        serviceHooks.cancelTimer = cancel;
        serviceHooks.requestVmService = [] { rec->requests++; };
        savedBlit_ = lcdSetBlitHook(flush);
        backlightReset();
        vibratorReset();
    }
    void TearDown() override {
        // Requests still pending run here, while the recording hooks and rec are in place, so that
        // they don't spill into the next test.
        handsetServeRequests();
        lcdSetBlitHook(savedBlit_);
        serviceHooks = saved_;
        backlightReset();
        vibratorReset();
        rec = nullptr;
    }
    // Swapping empties the log, so each expectation covers only the calls since the last take. The
    // stored callbacks and the request count stay.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(rec_.calls);
        return out;
    }
    Recorded rec_;
    ServiceHooks saved_;
    LcdBlitHook savedBlit_ = nullptr;
};

using Calls = std::vector<std::string>;

TEST_F(Controls, BacklightModes) {
    const std::string lit = "lit 0,0,120x160", dim = "dim 0,0,120x160";
    struct Step {
        int32_t mode, ms;
        Calls calls;
        bool autoLight;
    } steps[] = {
        {0, 200, {"cancel 0", lit, "arm 0 200"}, true},
        {7, 200, {}, true}, // no such mode: not even the timer is touched
        {-1, 200, {}, true},
        {1, 0, {"cancel 0", dim}, true},
        {2, 0, {"cancel 0", lit}, false},
        {1, 0, {"cancel 0", dim}, false}, // dimming leaves auto-light as it was
        {3, 0, {"cancel 0", lit, "arm 0 7000"}, true},
    };
    // The steps share one state, so their order matters: dimming reports auto-light true after
    // mode 0 but false after mode 2.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mode);
        // The answer is 0 even for modes 7 and -1, so only the empty log shows that they were
        // refused.
        EXPECT_EQ(MH_backlightControl(99, s.mode, 99, s.ms), 0);
        EXPECT_EQ(take(), s.calls);
        EXPECT_EQ(MH_backlightAutoLight(), s.autoLight);
    }
    // Fires the callback the last step armed with 7000 ms, which cancels the timer and dims the
    // screen.
    rec_.expired[kBacklightTimer]();
    EXPECT_EQ(take(), (Calls{"cancel 0", dim}));
    EXPECT_FALSE(lcdBacklightOn());
}

TEST_F(Controls, RequestsFromOtherThreadsRunWhenTheVmServesThem) {
    std::thread window([] {
        backlightRequest(kBacklightTimed, kBacklightKeyMs);
        backlightKeyRequest(kBacklightTimed, 500);
        vibratorRequest(1, 300);
    });
    // Joining first means the request count and the log are read only after the other thread has
    // finished with them.
    window.join();
    EXPECT_EQ(take(), Calls{}); // nothing before the VM thread serves
    EXPECT_EQ(rec_.requests, 3);
    handsetServeRequests();
    // Both backlight requests are carried out in turn, 7000 ms and then 500; the later one does
    // not replace the earlier.
    EXPECT_EQ(take(), (Calls{"cancel 0", "lit 0,0,120x160", "arm 0 7000", "cancel 0",
                             "lit 0,0,120x160", "arm 0 500", "arm 1 300"}));
    handsetServeRequests(); // each request is served once
    EXPECT_EQ(take(), Calls{});

    // A key's light is served only while auto-light is still set when the VM gets to it.
    backlightKeyRequest(kBacklightTimed, kBacklightKeyMs);
    MH_backlightControl(0, kBacklightAlways, 0, 0);
    // Drops what the direct control call logged, so the next expectation sees only what serving
    // does.
    take();
    handsetServeRequests();
    EXPECT_EQ(take(), Calls{});
}

TEST_F(Controls, VibratorRunsUntilItsTimerEnds) {
    MH_vibControl(1, 300);
    MH_vibControl(1, 300); // running already: nothing
    EXPECT_EQ(take(), (Calls{"arm 1 300"}));
    MH_vibControl(0, 0); // the sound stops, the timer runs on
    EXPECT_TRUE(MH_vibRunning());
    MH_vibControl(1, 100);
    EXPECT_EQ(take(), Calls{});
    rec_.expired[kVibratorTimer]();
    EXPECT_FALSE(MH_vibRunning());
    MH_vibControl(1, 100);
    // This log covers both the expiry and the new start, as nothing was taken in between.
    EXPECT_EQ(take(), (Calls{"cancel 1", "arm 1 100"}));
}

TEST(CallState, TheTelephonyCallsSetIt) {
    MH_callAccept();
    EXPECT_EQ(MH_callGetState(), kCallConnected);
    MH_callReject();
    EXPECT_EQ(MH_callGetState(), kCallIdle);
    // The state is already idle after the reject, so it is set to connected again to give
    // MH_callEnd something to change.
    MH_callSetState(kCallConnected);
    MH_callEnd();
    EXPECT_EQ(MH_callGetState(), kCallIdle);
    EXPECT_EQ(MH_callPlace("0101234"), -1);
}

TEST(ContentSlots, CopiesStayInsideTheSlotTheNameAndTheCallersBuffer) {
    contentSlotsReset();
    std::vector<uint8_t> data(40000);
    // The pattern repeats only every 256 bytes, so a copy shifted by a few bytes would not match.
    for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i * 7);
    struct Store {
        int32_t slot, length, answer;
    } stores[] = {
        {1, 20000, -1}, {1, 19999, 0}, {0, 40000, -1}, {0, 39999, 0},
        {2, 10, -1},    {-1, 10, -1},  {0, -1, -1},
    };
    // For slots 0 and 1 the length one too large is tried before the largest that fits: 20000
    // fails, 19999 is stored. The final store of length -1 must leave slot 0's 39999 bytes alone.
    for (const Store& s : stores) {
        EXPECT_EQ(MH_cntStore(s.slot, 7, "name", data.data(), s.length), s.answer)
            << s.slot << " " << s.length;
    }
    EXPECT_EQ(MH_cntGetSize(0, 7), 39999);
    EXPECT_EQ(MH_cntGetSize(1, 7), 19999);
    EXPECT_EQ(MH_cntGetSize(2, 7), 0);
    // The buffer is two bytes longer than slot 1's content, so a write past byte 19998 would
    // replace the 0xEE.
    std::vector<uint8_t> out(20001, 0xEE);
    EXPECT_EQ(MH_cntRead(1, 7, 20001, out.data()), 19999);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 19999, data.begin()));
    EXPECT_EQ(out[19999], 0xEE);
    EXPECT_EQ(MH_cntRead(0, 7, 10, out.data()), 10); // no more than the caller has room for
    EXPECT_EQ(out[10], data[10]);                    // left from the read before
    EXPECT_EQ(MH_cntRead(5, 7, 10, out.data()), 0);

    const std::string longName(40, 'n');
    ASSERT_EQ(MH_cntStore(0, 7, longName.c_str(), data.data(), 5), 0);
    char name[64];
    // Filled with a visible character so that a missing end zero would show in the comparison. The
    // 40-letter name comes back as 29 letters.
    std::memset(name, '#', sizeof name);
    ASSERT_TRUE(MH_cntGetSlotName(0, 7, name, sizeof name));
    EXPECT_EQ(std::string(name), std::string(29, 'n'));
    // Room for 4 gives three letters and the end zero, which must overwrite a letter left by the
    // read before.
    ASSERT_TRUE(MH_cntGetSlotName(0, 7, name, 4));
    EXPECT_STREQ(name, "nnn");
    EXPECT_FALSE(MH_cntGetSlotName(0, 7, name, 0));
    EXPECT_TRUE(MH_cntClear(0, 7));
    EXPECT_FALSE(MH_cntGetSlotName(0, 7, name, sizeof name)); // empty now
    EXPECT_FALSE(MH_cntClear(3, 7));

    // Starts at 9 so that the 0 expected below must have been written by a call.
    int32_t flag = 9;
    EXPECT_EQ(MH_cntGetFlag(1, 7, &flag), -1);
    EXPECT_EQ(MH_cntSetFlag(1, 7, 0, 1), -4);
    EXPECT_EQ(MH_cntSetFlag(1, 7, 1, 1), 1);
    EXPECT_EQ(MH_cntGetFlag(1, 7, &flag), 0);
    EXPECT_EQ(flag, 0);

    char text[8];
    ASSERT_TRUE(MH_cntGetServiceName(1, text, sizeof text));
    EXPECT_STREQ(text, "LOMA MO");
    EXPECT_EQ(MH_cntGetKindCode(2), 5);
    EXPECT_EQ(MH_cntMapKind(2), -1);
    // The slots outlive the test, so they are emptied for whichever test runs next.
    contentSlotsReset();
}

} // namespace
