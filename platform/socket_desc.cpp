/*
 * Keeps a fixed table of socket descriptors and one packet-data session for Java threads and
 * Clets, and turns network notifications into woken threads or program events. MN_netInit has to
 * run first: it installs sessionEvent and socketEvent as the handlers of queued notifications. A
 * close moves the parked threads from the waiter fields into closing; the descriptor then stays in
 * use until the last of them reports through socketDescWakeDone, or is freed at once if there were
 * none. netAttachMask holds one bit per program, and a disconnect or clean-up that clears the last
 * bit ends the session.
 */
#include "platform/socket_desc.h"

#include <algorithm>
#include <cstring>

#include "handset/services/net.h"
#include "platform/event_queue.h"
#include "vm/async.h"
#include "vm/exception.h"
#include "vm/gc.h"
#include "vm/nativestack.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/thread.h"

SocketDesc socketDescs[kSocketDescs];
NetSession netSession;
uint32_t netAttachMask = 0;
int32_t netSerialMode = 0;

namespace {

// Descriptors handed out and not yet freed; read by the log lines alone.
int32_t allocatedCount = 0;
// MN_netInit leaves this alone, so ids handed out before a new start do not come back at once.
uint32_t nextGeneration = 0;
// The pointers are null until socketDescSetOwners runs, so each use tests its pointer first.
SocketDescOwners owners = {};

// Threads of a stopped program stay blocked but are no longer alive: they never run again.
void wakeIfAlive(ThreadRecord* t) {
    if (t && (t->flags & THREAD_ALIVE)) {
        gthread_wake(t);
    }
}

void clearDesc(SocketDesc* d) {
    // The slot comes from the address, because on the first call slotIndex is not set yet and the
    // next line wipes it.
    const int32_t slot = int32_t(d - socketDescs);
    *d = SocketDesc{};
    // Zero would pass the >= 0 tests as a real handle or table index, so none has to be -1.
    d->handsetSocket = -1;
    d->slotIndex = slot;
    d->httpConn = -1;
    d->dnsLookup = -1;
}

void markDescRoots() {
    for (const SocketDesc& d : socketDescs) {
        if (d.inUse) {
            // javaSocket is left out, so the table does not keep that object alive. Closing
            // descriptors are still in use and stay marked.
            for (Ref r : {d.writeArray, d.readArray, d.addressOut, d.portOut}) {
                if (r) {
                    rvk_gcMarkRoot(r);
                }
            }
        }
    }
}

// Puts a taken waiter among the threads a close woke.
void addClosing(SocketDesc* d, ThreadRecord* t) {
    // A thread that is no longer alive must not be counted: it would never report back, and the
    // descriptor would never be freed.
    if (t && (t->flags & THREAD_ALIVE) && d->pendingWakeups < 3) {
        d->closing[d->pendingWakeups++] = t;
    }
}

void wakeClosing(SocketDesc* d) {
    // The entries stay after the wake; each thread removes itself through socketDescWakeDone when
    // it runs.
    for (int i = 0; i < d->pendingWakeups; i++) {
        wakeIfAlive(d->closing[i]);
    }
}

// Takes all three waiters of a descriptor whose socket is going away.
void takeWaiters(SocketDesc* d) {
    // With a reader and a writer parked, closing becomes {reader, writer} and pendingWakeups 2.
    // With nobody parked it stays 0, which tells the caller to free the descriptor itself.
    addClosing(d, d->readWaiter);
    addClosing(d, d->writeWaiter);
    addClosing(d, d->connectWaiter);
    d->readWaiter = d->writeWaiter = d->connectWaiter = nullptr;
}

void closeHandsetSocket(SocketDesc* d) {
    if (d->handsetSocket >= 0) {
        MH_netClose(d->handsetSocket);
        // With -1 here a second close does nothing, and socketEvent no longer matches the old
        // handle to this descriptor.
        d->handsetSocket = -1;
    }
}

// Detach's treatment of a Java descriptor: its socket closed, its parked threads woken (they
// free it), else freed at once. Answers whether threads were woken.
bool dropJavaDesc(SocketDesc* d) {
    // A descriptor that is already closing is not closed again; its threads are just woken once
    // more and counted.
    if (!socketDescClosing(d)) {
        closeHandsetSocket(d);
        billSocketClosed(d);
        takeWaiters(d);
    }
    if (socketDescClosing(d)) {
        wakeClosing(d);
        return true;
    }
    freeSocketDesc(d);
    return false;
}

void sessionEvent(int32_t type) {
    // An odd type means opened and an even one failed or closed. The state is stored even when no
    // open is outstanding.
    netSession.state = (type & 1) ? 1 : 2;
    osDepPrintf("[MN_asyncHandler] : ppp event\n");
    if (!netSession.pending) {
        osDepPrintf("invalid ppp open asevent!!!\n");
        return;
    }
    if (netSession.cOpener) {
        MN_postProgramEvent(netSession.openerProgram, CLET_NET_EVENT, 0, type);
    }
    // Java threads may have joined an open that a Clet started, so both kinds are told. The
    // threads read the result from state in netConnectResume.
    for (ThreadRecord* t : netSession.javaWaiters) {
        wakeIfAlive(t);
    }
    netSession.javaWaiters.clear();
    netSession.pending = false;
    netSession.cOpener = false;
}

void socketEvent(int32_t type, int32_t handsetSocket) {
    SocketDesc* d = nullptr;
    // A late event for a closed socket finds no descriptor, since the close reset the handle, and
    // is dropped.
    for (SocketDesc& candidate : socketDescs) {
        if (candidate.inUse && candidate.handsetSocket == handsetSocket) {
            d = &candidate;
            break;
        }
    }
    if (!d) {
        return;
    }
    if (!d->javaOwned) {
        // A Clet's descriptor keeps the readiness MC_netHandleEvent remembered for it.
        MN_postProgramEvent(d->owner, CLET_NET_EVENT, d->id, type);
        return;
    }
    // Stored before any wake, because socketOpenResume reads it to tell a refused connection from
    // a made one.
    d->eventWord = type;
    // Empties the field before waking, so a second event cannot wake the same thread again. The
    // thread does not go into closing, so its continuation carries on with the operation instead
    // of throwing.
    auto wake = [](ThreadRecord*& waiter) {
        ThreadRecord* t = waiter;
        waiter = nullptr;
        wakeIfAlive(t);
    };
    switch (type) {
    case kNetConnected: wake(d->connectWaiter); break;
    case kNetClosed:
        wake(d->connectWaiter);
        wake(d->readWaiter);
        wake(d->writeWaiter);
        break;
    case kNetReadable: wake(d->readWaiter); break;
    case kNetWritable: wake(d->writeWaiter); break;
    default: break;
    }
}

void netConnectResume(uint32_t) {
    if (netSession.state == 2) {
        // Takes back the attachment made before the thread parked, since the open failed.
        netAttachMask &= ~(1u << netCallerIndex());
        osDepPrintf("[net] net closed\n");
        nativePush(uint32_t(-1));
        return;
    }
    osDepPrintf("[net] net opened\n");
    nativePush(1);
}

struct DropContext {
    bool sessionEvents;
    // Cannot overflow: the clean-up visits each slot once and adds at most one handle for it.
    uint32_t freedSockets[kSocketDescs];
    int freedCount;
};

// Picks the queued events to discard, by answering true. Session events go only when the clean-up
// ended the open and the type is odd; socket events go when their handle was just closed, as a
// later socket could be given the same number.
bool dropForCleanup(const AsyncEvent& e, void* context) {
    auto* c = static_cast<DropContext*>(context);
    if (e.eventKind != kAsyncNetwork) {
        return false;
    }
    if (e.eventType & kAsyncSessionBits) {
        if (c->sessionEvents && (e.eventType & 1)) {
            osDepPrintf("[auto net net event clear]\n");
            return true;
        }
        return false;
    }
    for (int i = 0; i < c->freedCount; i++) {
        if (uint32_t(e.eventValue) == c->freedSockets[i]) {
            osDepPrintf("[auto net socket event clear]\n");
            return true;
        }
    }
    return false;
}

} // namespace

void MN_netInit() {
    osDepPrintf("[net] init\n");
    for (SocketDesc& d : socketDescs) {
        clearDesc(&d);
    }
    allocatedCount = 0;
    netAttachMask = 0;
    netSerialMode = 0;
    netSession.pending = false;
    netSession.cOpener = false;
    netSession.state = 0;
    netSession.cb = nullptr;
    netSession.param = nullptr;
    netSession.cbRegistered = false;
    netSession.javaWaiters.clear();
    // Reads the present handlers and replaces two, so the others stay installed.
    AsyncHandlers h = asyncHandlers();
    h.session = sessionEvent;
    h.socket = socketEvent;
    asyncSetHandlers(h);
    gcAddRootMarker(markDescRoots);
}

SocketDesc* allocSocketDesc(int inUse) {
    for (SocketDesc& d : socketDescs) {
        if (d.inUse) {
            continue;
        }
        clearDesc(&d);
        d.inUse = inUse != 0;
        // Runs from 1 to 0x7FFFFFF and then back to 1. Shifted by 4 the largest is 0x7FFFFFF0, so
        // an id stays positive and is never 0.
        nextGeneration = (nextGeneration % 0x7FFFFFFu) + 1;
        // The first allocation, in slot 0, gets 1 << 4 | 1 = 17; the next, in slot 1, gets 2 << 4
        // | 2 = 34.
        d.id = int32_t((nextGeneration << 4) | uint32_t(d.slotIndex + 1));
        allocatedCount++;
        osDepPrintf("allocSocketDesc: %d\n", int(allocatedCount));
        return &d;
    }
    return nullptr;
}

// Does not close the handset socket; the caller must have done that, because the handle is lost
// here.
void freeSocketDesc(SocketDesc* d) {
    clearDesc(d);
    allocatedCount--;
    osDepPrintf("freeSocketDesc: %d\n", int(allocatedCount));
}

SocketDesc* socketDescOfId(int32_t id) {
    // Id 34 gives slot 1 and is accepted only while that slot still holds 34. Low bits of 0 or 11
    // to 15 give a slot outside the table.
    const int32_t slot = (id & 15) - 1;
    if (id <= 0 || slot < 0 || slot >= kSocketDescs) {
        return nullptr;
    }
    SocketDesc* d = &socketDescs[slot];
    return d->inUse && d->id == id ? d : nullptr;
}

int32_t netCallerIndex() {
    ProgramRecord* p = currentProgram();
    return p ? programIndex(p) : 0;
}

bool netCallerAttached() {
    return (netAttachMask >> netCallerIndex()) & 1;
}

void netAttach(int32_t programIndex) {
    netAttachMask |= 1u << programIndex;
}

void MN_socketClose(SocketDesc* d) {
    osDepPrintf("[net] close fd=%d\n", int(d->id));
    closeHandsetSocket(d);
    billSocketClosed(d);
    // Must come before the test below, since it is what raises pendingWakeups. After this function
    // the descriptor may be free, so callers read its fields beforehand.
    takeWaiters(d);
    if (socketDescClosing(d)) {
        wakeClosing(d);
    } else {
        freeSocketDesc(d);
    }
}

bool socketDescWakeDone(SocketDesc* d, ThreadRecord* thread) {
    ThreadRecord** end = d->closing + d->pendingWakeups;
    ThreadRecord** found = std::find(d->closing, end, thread);
    if (found == end) {
        return false;
    }
    // Closes the gap: removing b from {a, b, c} leaves {a, c} with a count of 2. The search stops
    // at the count, so leftover entries behind it never match.
    std::copy(found + 1, end, found);
    if (--d->pendingWakeups == 0) {
        freeSocketDesc(d);
    }
    return true;
}

void queueSocketNotification(intptr_t record) {
    const auto* n = reinterpret_cast<const HandsetSocketNotification*>(record);
    // Only posts to the queue and leaves the table alone, which belongs to the VM thread.
    MN_asyncPost(kAsyncNetwork, n->code, n->socket);
}

void netSessionBegin(int32_t program, bool cOpener) {
    netSession.pending = true;
    netSession.cOpener = cOpener;
    netSession.openerProgram = program;
    netSession.state = 0;
    netAttach(program);
}

void MN_netConnect() {
    const int32_t me = netCallerIndex();
    // Tested before the mask, because an outstanding open has already set its program's bit and
    // would look like a finished one.
    if (netSession.pending) {
        // Another open is outstanding: this caller attaches and waits for its end as well.
        netAttach(me);
        netSession.javaWaiters.push_back(vmCurrentThread);
        gthread_block(netConnectResume, 0);
        return;
    }
    if (netAttachMask) {
        netAttach(me);
        nativePush(0);
        return;
    }
    const int32_t result = MH_netConnect();
    // This answer means the open is still under way: the thread parks, and a session event ends
    // the wait.
    if (result == -19) {
        netSessionBegin(me, false);
        netSession.javaWaiters.push_back(vmCurrentThread);
        gthread_block(netConnectResume, 0);
    } else if (result < 0) {
        osDepPrintf("MH_netConnect error ret %d\n", int(result));
        nativePush(uint32_t(-1));
    } else {
        netAttach(me);
        nativePush(1);
    }
}

void MN_netDisconnect() {
    osDepPrintf("MN_netDisconnect enter!!\n");
    const int32_t me = netCallerIndex();
    int count = 0;
    for (SocketDesc& d : socketDescs) {
        if (d.inUse && d.javaOwned && d.owner == me) {
            count += dropJavaDesc(&d);
        }
    }
    osDepPrintf("[MN_netCloseAllNetwork] suspending java thread count %d\n", count);
    netAttachMask &= ~(1u << me);
    // With programs 0 and 2 attached the mask is 5; when 2 leaves it is 1 and the session stays
    // up.
    if (netAttachMask == 0) {
        MH_netDisconnect();
        netSession.pending = false;
    }
}

void MN_netCloseAllNetwork() {
    osDepPrintf("closeNetwork enter!!\n");
    int count = 0;
    for (SocketDesc& d : socketDescs) {
        if (!d.inUse) {
            continue;
        }
        if (d.javaOwned) {
            count += dropJavaDesc(&d);
        } else {
            // Posted before the free, which wipes the owner and id it carries.
            MN_postProgramEvent(d.owner, CLET_NET_EVENT, d.id, kNetClosed);
            closeHandsetSocket(&d);
            billSocketClosed(&d);
            freeSocketDesc(&d);
        }
    }
    MH_netDisconnect();
    osDepPrintf("[MN_netCloseAllNetwork] suspending java thread count %d\n", count);
    netAttachMask = 0;
}

void MN_netProgramResourceFree(int32_t n) {
    DropContext drop{};
    for (SocketDesc& d : socketDescs) {
        if (!d.inUse || d.owner < n) {
            continue;
        }
        if (socketDescClosing(&d) && d.handsetSocket < 0) {
            continue; // closed already; the threads it woke free it
        }
        // The owner's free takes the socket with it, so the socket is closed here only when no
        // such owner exists.
        if (d.httpConn >= 0 && owners.freeHttp) {
            owners.freeHttp(d.httpConn);
        } else if (d.dnsLookup >= 0 && owners.freeLookup) {
            owners.freeLookup(d.dnsLookup);
        } else if (d.handsetSocket >= 0) {
            osDepPrintf("[auto net res free] %d\n", int(d.slotIndex));
            // Noted before the handle is reset, so that dropForCleanup can recognise its queued
            // events.
            drop.freedSockets[drop.freedCount++] = uint32_t(d.handsetSocket);
            const int32_t result = MH_netClose(d.handsetSocket);
            if (result < 0) {
                osDepPrintf("[Res free] sock close error 0x%x\n", unsigned(result));
            }
            d.handsetSocket = -1;
            billSocketClosed(&d);
            // Threads of lower programs may have been parked on it (higher ones are gone):
            // they throw IOException and the last of them frees it.
            takeWaiters(&d);
            if (socketDescClosing(&d)) {
                wakeClosing(&d);
                continue;
            }
        }
        // The owner may have freed the descriptor already; a second free would lower
        // allocatedCount twice.
        if (d.inUse) {
            freeSocketDesc(&d);
        }
    }
    if (netSession.cbProgram >= n) {
        netSession.cbRegistered = false;
        netSession.cb = nullptr;
    }
    // An outstanding open whose opener goes: lower programs waiting for it keep it.
    auto& waiters = netSession.javaWaiters;
    waiters.erase(std::remove_if(waiters.begin(), waiters.end(),
                                 [n](ThreadRecord* t) { return programIndex(t->program) >= n; }),
                  waiters.end());
    if (netSession.pending && netSession.openerProgram >= n) {
        if (waiters.empty()) {
            netSession.pending = false;
            netSession.cOpener = false;
            drop.sessionEvents = true;
        } else {
            // The open goes on for the first remaining waiter. With n = 2, opener 3 and a waiter
            // of program 1, the opener becomes 1, and as that is a Java thread no Clet event is
            // due.
            netSession.cOpener = false;
            netSession.openerProgram = programIndex(waiters.front()->program);
        }
    }
    if (netAttachMask) {
        // Keeps the bits below n: for n = 2 the mask is 3, programs 0 and 1; for n = 0 nothing
        // remains.
        netAttachMask &= (1u << n) - 1;
        if (netAttachMask == 0) {
            MH_netDisconnect();
            netSession.pending = false;
            drop.sessionEvents = true;
        }
    }
    MN_asyncDrop(dropForCleanup, &drop);
}

void netFreeProgramResources(int32_t programIndex) {
    MN_netProgramResourceFree(programIndex);
}

int32_t netProgramHasBillSocket() {
    const int32_t me = netCallerIndex();
    if (!netCallerAttached()) {
        return 0;
    }
    for (const SocketDesc& d : socketDescs) {
        // A closing descriptor does not count, as its handset handle is already -1.
        if (d.inUse && d.owner == me && d.handsetSocket >= 0 && d.billingMark) {
            return 1;
        }
    }
    return 0;
}

void billSocketClosed(SocketDesc* d) {
    // The mark is cleared with the announcement, so closing twice reports the end once.
    if (d->billingMark == 1) {
        d->billingMark = 0;
        int32_t words[2] = {1, 0}; // the billing indication, now off
        MV_postHandsetEvent(8, reinterpret_cast<intptr_t>(words));
    }
}

void netForgetThread(ThreadRecord* thread) {
    for (SocketDesc& d : socketDescs) {
        if (!d.inUse) {
            continue;
        }
        for (ThreadRecord** w : {&d.connectWaiter, &d.readWaiter, &d.writeWaiter}) {
            if (*w == thread) {
                *w = nullptr;
            }
        }
        // If the thread had been woken by a close but never ran, this counts it off; otherwise the
        // descriptor would wait for it for good.
        socketDescWakeDone(&d, thread);
    }
    auto& waiters = netSession.javaWaiters;
    waiters.erase(std::remove(waiters.begin(), waiters.end(), thread), waiters.end());
}

void socketDescSetOwners(const SocketDescOwners& o) {
    // Copied, so the caller's structure need not outlive the call.
    owners = o;
}

void socketDescDetachOwner(SocketDesc* d) {
    if (d->httpConn >= 0 && owners.detachHttp) {
        owners.detachHttp(d->httpConn);
    } else if (d->dnsLookup >= 0 && owners.detachLookup) {
        owners.detachLookup(d->dnsLookup);
    }
    // Forgotten on both sides, so a later clean-up treats the descriptor as a plain socket.
    d->httpConn = d->dnsLookup = -1;
}
