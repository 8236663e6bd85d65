/*
 * Tracks the open serial ports and turns port notifications into thread wake-ups or program
 * events. queueSerialNotification posts a code and port to the async queue; serialEvent later
 * finds the descriptor, records its event bits, then wakes a parked Java thread or posts an event
 * to the owning Clet. serialDescInit must run first, since it installs that handler and the root
 * marker. Closing a descriptor or ending a program also wakes the threads parked on it, and the
 * exit record is accessed under the lock.
 */
#include "platform/serial_desc.h"

#include "handset/services/serial.h"
#include "platform/event_queue.h"
#include "vm/async.h"
#include "vm/gc.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/thread.h"

SerialDesc serialDescs[kSerialDescs];
SerialExitRecord serialExitRecord = {-1, nullptr};

namespace {

uint32_t nextGeneration = 0;

// Threads of a stopped program stay blocked but are no longer alive: they never run again.
void wakeIfAlive(ThreadRecord* t) {
    if (t && (t->flags & THREAD_ALIVE)) {
        gthread_wake(t);
    }
}

ThreadRecord* take(ThreadRecord*& waiter) {
    ThreadRecord* t = waiter;
    waiter = nullptr;
    return t;
}

void clearDesc(SerialDesc* d) {
    const int32_t slot = int32_t(d - serialDescs);
    *d = SerialDesc{};
    // Port 0 counts as open, so a free descriptor needs -1: serialCloseDesc closes any port that
    // is not negative.
    d->port = -1;
    d->slotIndex = slot;
}

void markDescRoots() {
    for (const SerialDesc& d : serialDescs) {
        if (d.inUse) {
            for (Ref r : {d.readArray, d.writeArray, d.frameTarget}) {
                if (r) {
                    rvk_gcMarkRoot(r);
                }
            }
        }
    }
}

// A notification of the port: bits by the code's meaning, then the parked Java thread it is
// for, or program event 4099 for a Clet. Codes that bursts merged carry both meanings.
void serialEvent(int32_t code, int32_t port) {
    SerialDesc* d = nullptr;
    for (SerialDesc& candidate : serialDescs) {
        if (candidate.inUse && candidate.port == port) {
            d = &candidate;
            break;
        }
    }
    if (!d) {
        osDepPrintf("[MN_asyncHandler] : invalid serial\n");
        return;
    }
    const bool readable = code == kSerialData || (code & kSerialOverflow);
    const bool writable = (code & kSerialWritable) != 0;
    if (readable) d->eventBits |= kSerialReadableBit;
    if (writable) d->eventBits |= kSerialWritableBit;
    if (code & kSerialOverflow) d->eventBits |= kSerialErrorBit;
    if (!d->javaOwned) {
        MN_postProgramEvent(d->owner, CLET_SERIAL_EVENT, d->id, code);
        return;
    }
    // take empties the field before the wake, so later notifications find no waiter until the
    // thread parks again.
    if (writable) {
        wakeIfAlive(take(d->writeWaiter));
    }
    if (readable) {
        wakeIfAlive(take(d->readWaiter));
    }
}

bool notificationOfPort(const AsyncEvent& e, void* port) {
    return e.eventKind == kAsyncSerial && e.eventValue == *static_cast<int32_t*>(port);
}

} // namespace

void serialDescInit() {
    for (SerialDesc& d : serialDescs) {
        clearDesc(&d);
    }
    {
        OsDepLockGuard lock;
        serialExitRecord = {-1, nullptr};
    }
    // The current set is read back and only its serial entry replaced, so other handlers stay
    // installed.
    AsyncHandlers h = asyncHandlers();
    h.serial = serialEvent;
    asyncSetHandlers(h);
    gcAddRootMarker(markDescRoots);
}

SerialDesc* allocSerialDesc() {
    for (SerialDesc& d : serialDescs) {
        if (d.inUse) {
            continue;
        }
        clearDesc(&d);
        d.inUse = true;
        // Generations run from 1 to 0x1FFFFFFF and then restart at 1, so the shifted identity
        // stays positive and is never 0, the value openJava returns for failure. The first
        // allocation, in slot 0, gives 1 << 2 | 1 = 5.
        nextGeneration = (nextGeneration % 0x1FFFFFFFu) + 1;
        d.id = int32_t((nextGeneration << 2) | uint32_t(d.slotIndex + 1));
        return &d;
    }
    return nullptr;
}

void freeSerialDesc(SerialDesc* d) {
    clearDesc(d);
}

SerialDesc* serialDescOfId(int32_t id) {
    // Identity 5 gives slot 0; low bits of 0 or 3 give -1 or 2, which are refused before the table
    // is indexed.
    const int32_t slot = (id & 3) - 1;
    if (id <= 0 || slot < 0 || slot >= kSerialDescs) {
        return nullptr;
    }
    SerialDesc* d = &serialDescs[slot];
    return d->inUse && d->id == id ? d : nullptr;
}

void serialCloseDesc(SerialDesc* d) {
    // Freeing the descriptor wipes these fields, so they are copied out first.
    int32_t port = d->port;
    ThreadRecord* reader = d->readWaiter;
    ThreadRecord* writer = d->writeWaiter;
    if (port >= 0) {
        MH_serClose(port);
        // The reader thread has ended: what it queued is about a port that is gone.
        MN_asyncDrop(notificationOfPort, &port);
    }
    freeSerialDesc(d);
    // Their continuations find the handle gone and throw IOException.
    wakeIfAlive(reader);
    wakeIfAlive(writer);
}

int32_t serialCallerIndex() {
    ProgramRecord* p = currentProgram();
    return p ? programIndex(p) : 0;
}

void queueSerialNotification(intptr_t record) {
    const auto* n = reinterpret_cast<const HandsetSerialNotification*>(record);
    MN_asyncPost(kAsyncSerial, n->code, n->port);
}

void serialProgramCleanup(int programIndex) {
    for (SerialDesc& d : serialDescs) {
        if (d.inUse && d.owner >= programIndex) {
            serialCloseDesc(&d);
        }
    }
    ThreadRecord* waiter;
    {
        OsDepLockGuard lock;
        serialExitRecord.exitedProgram = programIndex;
        // The waiter is taken under the lock but woken after its release. A newer exit overwrites
        // an index not yet collected.
        waiter = take(serialExitRecord.waiter);
    }
    wakeIfAlive(waiter);
}

void serialForgetThread(ThreadRecord* thread) {
    for (SerialDesc& d : serialDescs) {
        for (ThreadRecord** w : {&d.readWaiter, &d.writeWaiter}) {
            if (*w == thread) {
                *w = nullptr;
            }
        }
    }
    OsDepLockGuard lock;
    if (serialExitRecord.waiter == thread) {
        serialExitRecord.waiter = nullptr;
    }
}
