/*
 * Turns requests from other threads into backlight changes on the VM thread. A request overwrites
 * its slot in waiting under the global lock and then schedules serveRequests, which empties both
 * slots and passes them to MH_backlightControl. That function cancels or arms the timer, whose
 * expiry dims the LCD again. autoLight decides whether key requests still count.
 */
#include "handset/services/backlight.h"

#include <atomic>

#include "handset/services/lcd.h"
#include "handset/services/service_hooks.h"
#include "port/global_lock.h"

namespace {

std::atomic<bool> autoLight{true};

// What other threads asked for (global lock).
struct Request {
    bool waiting = false;
    int32_t mode = 0;
    int32_t ms = 0;
};
struct Waiting {
    Request control;
    Request key; // served only while auto-light is set
};
Waiting waiting;

void flushWholeLcd() {
    LcdInfo lcd{};
    MH_fbGetLcdInfo(1, &lcd);
    MH_fbFlush(1, 0, 0, lcd.width, lcd.height);
}

// Takes both slots and clears them under the lock, but acts after releasing it. Two quick requests
// schedule two runs; the first may serve both and leave nothing for the second.
void serveRequests() {
    Waiting taken;
    {
        OsDepLockGuard lock;
        taken = waiting;
        waiting = Waiting{};
    }
    // Control goes first because it can change autoLight: a waiting mode 2 makes the key request
    // below lapse, a mode 3 lets it through.
    if (taken.control.waiting) MH_backlightControl(0, taken.control.mode, 0, taken.control.ms);
    if (taken.key.waiting && autoLight.load(std::memory_order_relaxed))
        MH_backlightControl(0, taken.key.mode, 0, taken.key.ms);
}

} // namespace

void MH_backlightLit() {
    lcdSetBacklightOn(true);
    flushWholeLcd();
}

void MH_backlightDim() {
    lcdSetBacklightOn(false);
    flushWholeLcd();
}

void MH_backlightTimeout() {
    handsetCancelTimer(kBacklightTimer);
    MH_backlightDim();
}

int32_t MH_backlightControl(int32_t, int32_t mode, int32_t, int32_t ms) {
    // Checked before the cancel, so an unknown mode leaves a running timer alone.
    if (mode < kBacklightTimed || mode > kBacklightDefault) return 0;
    handsetCancelTimer(kBacklightTimer);
    switch (mode) {
    case kBacklightTimed:
        MH_backlightLit();
        handsetArmTimer(kBacklightTimer, ms, MH_backlightTimeout);
        break;
    case kBacklightDim: MH_backlightDim(); break;
    case kBacklightAlways:
        autoLight.store(false, std::memory_order_relaxed);
        MH_backlightLit();
        break;
    case kBacklightDefault:
        autoLight.store(true, std::memory_order_relaxed);
        MH_backlightLit();
        handsetArmTimer(kBacklightTimer, kBacklightKeyMs, MH_backlightTimeout);
        break;
    }
    return 0;
}

bool MH_backlightAutoLight() {
    return autoLight.load(std::memory_order_relaxed);
}

void backlightRequest(int32_t mode, int32_t ms) {
    {
        OsDepLockGuard lock;
        waiting.control = Request{true, mode, ms};
    }
    handsetRequestOnVm(serveRequests);
}

int32_t backlightKeyRequest(int32_t mode, int32_t ms) {
    {
        OsDepLockGuard lock;
        waiting.key = Request{true, mode, ms};
    }
    handsetRequestOnVm(serveRequests);
    return 0;
}

void MH_ledControl(int32_t, int32_t) {}

int32_t MH_ledGetState() {
    return 0;
}

void backlightReset() {
    OsDepLockGuard lock;
    waiting = Waiting{};
    autoLight.store(true, std::memory_order_relaxed);
    lcdSetBacklightOn(false);
}
