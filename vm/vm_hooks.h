// What the VM needs of the layers above it, filled by the platform at start (the shape of
// vmLoaderHooks): where program events go, the applet function table, and the services' boot
// and program-end notices. The VM calls nothing above its floor except through here; an entry
// left null does nothing (the image tool and the VM's own tests run without a platform).
#pragma once

#include <cstdint>

struct NEnv;
struct ThreadRecord;

struct VmHooks {
    // A program event (target, code, p1, p2) into the system event queue: 1 queued, 0 refused.
    int (*postProgramEvent)(int32_t target, int32_t code, int32_t p1, int32_t p2) = nullptr;
    // The applet function table that Clet libraries and their natives receive.
    NEnv* appletTable = nullptr;
    // Every boot, before the heap is made: the screen read again, the services' own state.
    void (*bootBegin)() = nullptr;
    // Every boot, once the heap and the threads are ready: what works over the heap and the
    // tables that notifications reach.
    void (*bootReady)() = nullptr;
    // A program has ended: what the services hold for it goes.
    void (*programEnded)(int programIndex) = nullptr;
    // A thread record goes back to its program's pool.
    void (*threadFreed)(ThreadRecord* thread) = nullptr;
    // Request bit VMREQ_SERVICES: what the handset services asked the VM thread to do.
    void (*serveRequests)() = nullptr;
};
extern VmHooks vmHooks;

// The default of the VM's event posting seams: through the hook, 0 (refused) without one.
int vmPostProgramEvent(int32_t target, int32_t code, int32_t p1, int32_t p2);
