/*
 * Gives the VM one pending host timer, an idle wait that remembers a wake, the heap size figures
 * and a fixed table of properties. Arming the timer replaces the pending one; when it fires, the
 * callback posts a handset event and clears the stored id if it is still its own. The id is used
 * under the global lock, the wake flag has its own mutex, and the timer range and memory mark are
 * atomics.
 */
#include "vm/osdep.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "handset/services/handset_events.h"
#include "handset/services/service_hooks.h"
#include "port/hosttimer.h"

namespace {

std::atomic<uint32_t> timerPeriod{1};
std::atomic<uint32_t> maxTimerPeriod{1000000};
uint32_t systemTimer; // guarded by the global lock

int32_t heapSize = kOsDepDefaultHeapBytes;
std::atomic<int32_t> maxMemoryUsed{0};

struct WakeState {
    std::mutex mutex;
    std::condition_variable changed;
    bool pending = false;
};
WakeState& wakeState() {
    // Never deleted, so a thread that still waits or wakes while static objects are destroyed at
    // exit finds a live mutex.
    static WakeState* state = new WakeState;
    return *state;
}

void timerFired(uint32_t id, void*) {
    osDepTimerCallback(id);
}

} // namespace

void osDepSetTimerRange(uint32_t periodMs, uint32_t maxPeriodMs) {
    maxTimerPeriod = maxPeriodMs;
    // The maximum is applied last and wins over the lower bound of 1: a period of 0 with a maximum
    // of 1000 becomes 1.
    timerPeriod = std::min(std::max<uint32_t>(periodMs, 1), maxPeriodMs);
}

void osDepSetTimer(int64_t ms) {
    OsDepLockGuard guard;
    const int64_t period = timerPeriod;
    const int64_t largest = maxTimerPeriod;
    // Clamping in 64 bits comes before the cast to uint32_t, so a negative or huge delay ends at a
    // bound instead of wrapping.
    if (ms > largest)
        ms = largest;
    else if (ms < period)
        ms = period;
    if (systemTimer != 0) hostTimerKillEvent(systemTimer);
    systemTimer = hostTimerSetEvent(static_cast<uint32_t>(ms), static_cast<uint32_t>(period),
                                    timerFired, nullptr);
}

void osDepCancelTimer() {
    OsDepLockGuard guard;
    if (systemTimer != 0) hostTimerKillEvent(systemTimer);
    systemTimer = 0;
}

void osDepTimerCallback(uint32_t id) {
    handsetPostEvent(HANDSET_TIMERS, 0);
    hostTimerKillEvent(id);
    OsDepLockGuard guard;
    // A timer replaced while this callback waited for the lock is not ours to clear.
    if (systemTimer == id) systemTimer = 0;
}

void osDepStopTimer() {
    osDepCancelTimer();
    // Pairs with hostTimeBeginPeriod in osDepStart and must pass the same period, so the range has
    // to stay unchanged between the two.
    hostTimeEndPeriod(timerPeriod);
}

uint32_t osDepSystemTimer() {
    OsDepLockGuard guard;
    return systemTimer;
}

void osDepStart() {
    hostTimeBeginPeriod(timerPeriod);
}

void osDepStarted() {}

void osDepShutdown() {
    osDepPrintf("Total Memory : %d\nMax memory Used : %d\n\n\n", osDepHeapUsableSize(),
                osDepGetMaxMemoryUsed());
    osDepResetMaxMemoryUsed();
    osDepStopTimer();
}

void osDepVmStopped() {}
void osDepDelayHook() {}

void osDepSetHeapSize(int32_t bytes) {
    heapSize = std::clamp<int32_t>(bytes, 0, kOsDepMaxHeapBytes);
}

int32_t osDepHeapSize() {
    return heapSize;
}

int32_t osDepHeapUsableSize() {
    // Subtracting 1 first keeps the result below the heap size: 524288 gives 524287 / 4 * 4 =
    // 524284.
    return heapSize <= 0 ? 0 : (heapSize - 1) / 4 * 4;
}

void osDepNoteMemoryUsed(int32_t bytes) {
    int32_t seen = maxMemoryUsed.load();
    // A failed exchange reloads seen, so the loop ends once this value is stored or another thread
    // has stored one at least as large.
    while (bytes > seen && !maxMemoryUsed.compare_exchange_weak(seen, bytes)) {
    }
}

int32_t osDepGetMaxMemoryUsed() {
    return maxMemoryUsed;
}
void osDepResetMaxMemoryUsed() {
    maxMemoryUsed = 0;
}

void osDepSleep() {
    osDepWaitForWake(50);
}

bool osDepWaitForWake(uint32_t timeoutMs) {
    WakeState& w = wakeState();
    std::unique_lock<std::mutex> lock(w.mutex);
    bool woken =
        w.changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&w] { return w.pending; });
    w.pending = false;
    return woken;
}

void osDepWakeVm() {
    WakeState& w = wakeState();
    {
        std::lock_guard<std::mutex> guard(w.mutex);
        w.pending = true;
    }
    w.changed.notify_one();
}

void osDepFatal(const char* text) {
    osDepPrintf("fatal %s\n", text);
}

void osDepCheckProcess() {
    osDepPrintf("osDepCheckProcess() : hahah i'm null\n");
}

const char* osDepGetProperty(const char* key) {
    static constexpr struct {
        const char* key;
        const char* value;
    } kDefaults[] = {
        {"microedition.phone.number", "0101234567"}, {"microedition.phone.model", "P520"},
        {"microedition.encoding", "EUC_KR"},         {"microedition.encodingClass", "KSC5601_UCS2"},
        {"microedition.locale", "EUC_KR"},           {"microedition.profiles", "MIDP-1.0"},
        {"ENABLE_CLDC_PROTOCOLS", "TRUE"},
    };
    if (!key) return nullptr;
    for (const auto& entry : kDefaults)
        if (std::strcmp(entry.key, key) == 0) return entry.value;
    return nullptr;
}
