// What the handset services need of the layers above them, filled by the platform at start:
// the services report timers, sockets, serial ports, media and phone events as handset events
// and never call upward otherwise. Services whose work must run on the VM thread (the
// backlight and the vibrator, which own timers of the VM's queue) ask for it here too.
#pragma once

#include <cstdint>

// The services' timers in the VM's timer queue: like every VM timer they stop while the VM is
// suspended.
enum ServiceTimer : int32_t {
    kBacklightTimer = 0,
    kVibratorTimer = 1,
    kServiceTimerCount = 2,
};

struct ServiceHooks {
    // The handset's entry into the VM (MV_postHandsetEvent): a handset event code and its
    // argument. Any thread.
    int (*postHandsetEvent)(int32_t code, intptr_t arg) = nullptr;
    // Any thread: the VM thread calls handsetServeRequests() soon, between two instructions.
    void (*requestVmService)() = nullptr;
    // VM thread only: (re)arms a service timer to call `expired` on the VM thread after ms
    // milliseconds, or cancels it.
    void (*armTimer)(ServiceTimer timer, int64_t ms, void (*expired)()) = nullptr;
    void (*cancelTimer)(ServiceTimer timer) = nullptr;
};
extern ServiceHooks serviceHooks;

// Posts a handset event; -1 and nothing else while no platform has filled the hook.
inline int handsetPostEvent(int32_t code, intptr_t arg) {
    auto post = serviceHooks.postHandsetEvent;
    return post ? post(code, arg) : -1;
}

// Any thread: fn runs once on the VM thread, soon (a request made again before it runs is
// served once). Without a VM the requests wait until one serves them.
void handsetRequestOnVm(void (*fn)());
// VM thread: runs every request waiting, in the order they were made.
void handsetServeRequests();

// VM thread: the service timers through the hooks; nothing while no platform filled them.
inline void handsetArmTimer(ServiceTimer timer, int64_t ms, void (*expired)()) {
    if (auto arm = serviceHooks.armTimer) arm(timer, ms, expired);
}
inline void handsetCancelTimer(ServiceTimer timer) {
    if (auto cancel = serviceHooks.cancelTimer) cancel(timer);
}
