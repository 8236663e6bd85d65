/*
 * Loops the vibrator sound until a timer ends it, and passes requests from other threads to the VM
 * thread. One waiting request is kept under the global lock; serveRequest takes it and applies it
 * there.
 */
#include "handset/services/sound/vibrator.h"

#include <atomic>

#include "handset/services/service_hooks.h"
#include "port/audio/audio_output.h"
#include "port/global_lock.h"

namespace {

std::atomic<bool> running{false};

struct Waiting {
    bool pending = false;
    int32_t on = 0;
    int32_t ms = 0;
};
Waiting waiting; // global lock

// A missing or unreadable file leaves the vibrator silent, as the handset does.
void soundStart() {
    audioWaveLoop(kVibratorSound);
}
void soundStop() {
    audioWaveStop();
}

void serveRequest() {
    Waiting taken;
    {
        OsDepLockGuard lock;
        // Taken and cleared together, so a second queued call finds nothing pending; the control
        // call then runs outside this lock scope.
        taken = waiting;
        waiting = Waiting{};
    }
    if (taken.pending) MH_vibControl(taken.on, taken.ms);
}

} // namespace

void MH_vibControl(int32_t on, int32_t ms) {
    if (!on) {
        soundStop();
        return;
    }
    // A repeated request neither restarts the sound nor extends the timer.
    if (running.load(std::memory_order_relaxed)) return;
    soundStart();
    running.store(true, std::memory_order_relaxed);
    handsetArmTimer(kVibratorTimer, ms, MH_vibStopTimeout);
}

void MH_vibStopTimeout() {
    soundStop();
    handsetCancelTimer(kVibratorTimer);
    running.store(false, std::memory_order_relaxed);
}

bool MH_vibRunning() {
    return running.load(std::memory_order_relaxed);
}

void vibratorRequest(int32_t on, int32_t ms) {
    {
        OsDepLockGuard lock;
        waiting = Waiting{true, on, ms};
    }
    handsetRequestOnVm(serveRequest);
}

void vibratorReset() {
    {
        OsDepLockGuard lock;
        // Drops an unserved request, so a serveRequest already queued does nothing.
        waiting = Waiting{};
    }
    soundStop();
    running.store(false, std::memory_order_relaxed);
}
