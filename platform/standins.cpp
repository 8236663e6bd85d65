// Thin stand-ins, each replaced by its owner (see platform/standins.h).
#include "platform/standins.h"

#include "graphics/gfx.h"
#include "handset/startup.h"
#include "port/hostlib.h"
#include "vm/boot.h"
#include "vm/heap.h"
#include "vm/interp.h"
#include "vm/osdep.h"
#include "vm/thread.h"

int MV_postHandsetEvent(int32_t code, intptr_t) {
    // The request bits of the codes that ask the VM thread for something; the events that
    // become queue records come with the event queue.
    switch (code) {
    case 1: vmRequestSet(VMREQ_LEAVE); break;
    case 5: vmRequestSet(VMREQ_TIMERS); break;
    case 12: {
        OsDepLockGuard lock;
        vmRequestFlags.fetch_or(VMREQ_SUSPEND, std::memory_order_relaxed);
        vmRequestFlags.fetch_and(~uint32_t(VMREQ_TIMERS), std::memory_order_relaxed);
        gthread_clearSuspendAck();
        break;
    }
    case 13: {
        OsDepLockGuard lock;
        vmRequestFlags.fetch_and(~uint32_t(VMREQ_SUSPEND), std::memory_order_relaxed);
        vmRequestFlags.fetch_or(VMREQ_TIMERS, std::memory_order_relaxed);
        break;
    }
    case 14: {
        OsDepLockGuard lock;
        vmRequestFlags.store(VMREQ_REBOOT, std::memory_order_relaxed);
        break;
    }
    default: break;
    }
    if ((code >= 1 && code <= 14 && code != 11) || (code >= 30 && code <= 39)) osDepWakeVm();
    return 1;
}

void resetEventQueue() {}

int MV_startVM(int, const char* mainClass, const char* classPath, const char* argumentText) {
    gfx_init_screen_frame_buffer();
    setHeapSize(uint32_t(osDepHeapSize()));
    if (!rvk_start(classPath ? classPath : "", mainClass ? mainClass : "",
                   argumentText ? argumentText : "")) {
        return 0;
    }
    osDepPrintf(" >>> start total mem 0x%x, free 0x%x\n", unsigned(osDepHeapSize()),
                unsigned(heapFreeBytes()));
    return rvk_interpret();
}

int MH_netInit() {
    return 0;
}

void MH_smsInit() {}

int MN_postProgramEvent(int32_t, int32_t, int32_t, int32_t) {
    return 1;
}

void MN_netInit() {}

void mediaInitDevices() {}

void mediaProgramCleanup(int) {}

void netFreeProgramResources(int) {}

void serialProgramCleanup(int) {}
