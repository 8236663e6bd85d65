// The one table of socket descriptors that Java sockets and Clet sockets share, the attachment
// of programs to the packet-data session, the close, detach, close-all and per-program clean-up
// of network resources, the billing mark, and the hand-over of socket notifications to the VM
// thread. Everything here runs on the VM thread except queueSocketNotification.
//
// A descriptor's identity (a Java socket's fd, the first word of program event 4098) is a
// non-zero 32-bit id: its slot plus one in the low 4 bits and a generation above, so that an
// id kept after a close names nothing. Clets name descriptors by slot index (0..9).
#pragma once

#include <cstdint>
#include <vector>

#include "clet.h"
#include "vm/object.h"

struct ThreadRecord;

constexpr int kSocketDescs = 10;

struct SocketDesc {
    int32_t kind;          // 1 stream, 2 datagram
    int32_t handsetSocket; // the handset socket's handle; -1 none
    // Threads parked in a connect, a read or receive, a write or send (Java).
    ThreadRecord* connectWaiter;
    ThreadRecord* readWaiter;
    ThreadRecord* writeWaiter;
    // The parked write or send (collector roots while the descriptor is in use).
    Ref writeArray;
    int32_t writeOffset;
    int32_t sendAddress; // network order
    int32_t sendPort;    // network order
    int32_t writeLength;
    // The parked read or receive.
    Ref readArray;
    Ref addressOut;
    Ref portOut;
    int32_t readOffset;
    int32_t readLength;
    Ref javaSocket; // the object whose open made the descriptor; never read
    int32_t owner;  // the owning program's index
    bool inUse;
    bool javaOwned;
    // Threads that a close woke and that have not yet run their continuation: while there are
    // any the handle is refused, and the last one frees the descriptor.
    ThreadRecord* closing[3];
    int32_t pendingWakeups;
    int32_t billingMark;
    int32_t slotIndex;
    int32_t eventWord; // the last event code; the C API keeps its bits 0x10 and 0x20
    int32_t timeout;   // ms for parked operations of Java sockets; 0 none
    MC_NetCB connectCb;
    void* connectParam;
    MC_NetCB readCb;
    void* readParam;
    MC_NetCB writeCb;
    void* writeParam;
    // An HTTP connection or host lookup (their table index) that owns the socket; -1 none.
    int32_t httpConn;
    int32_t dnsLookup;
    int32_t id;
};

extern SocketDesc socketDescs[kSocketDescs];

// The session-open record, shared by Java and C: an open is outstanding while pending is set.
struct NetSession {
    bool pending;
    bool cOpener;          // the outstanding open is a Clet's
    int32_t openerProgram; // its program
    int32_t state;         // 0 pending, 1 opened, 2 failed or closed
    // The Clet's callback and the program that registered it, taken by MC_netHandleEvent.
    MC_NetSessionCB cb;
    void* param;
    int32_t cbProgram;
    bool cbRegistered;
    std::vector<ThreadRecord*> javaWaiters; // Java threads parked on the open
};
extern NetSession netSession;
extern uint32_t netAttachMask;
// Set by ConnectionFactory.toSerial0: Network.connect and disconnect then leave the session.
extern int32_t netSerialMode;

// Boot: every descriptor free, no program attached, no open outstanding; the asynchronous
// handlers and the collector's roots installed.
void MN_netInit();

SocketDesc* allocSocketDesc(int inUse);
void freeSocketDesc(SocketDesc* d);
// The descriptor an identity names while it is in use (closing included), or null.
SocketDesc* socketDescOfId(int32_t id);
// Whether the descriptor is waiting for threads a close woke.
inline bool socketDescClosing(const SocketDesc* d) {
    return d->pendingWakeups > 0;
}

// The calling program's index (0 while no program runs) and whether it is attached.
int32_t netCallerIndex();
bool netCallerAttached();
void netAttach(int32_t programIndex);

// Closes the handset socket, clears a billing mark and wakes every parked thread (each then
// throws IOException); frees the descriptor unless woken threads are still to run.
void MN_socketClose(SocketDesc* d);
// A woken thread's continuation is done with a closing descriptor: the last one frees it.
// Answers whether the thread was one a close woke.
bool socketDescWakeDone(SocketDesc* d, ThreadRecord* thread);
// Handset event 9: the record is a HandsetSocketNotification.
void queueSocketNotification(intptr_t record);

// An open of the session is outstanding for the program (a Clet's or a Java thread's); the
// program is attached already.
void netSessionBegin(int32_t program, bool cOpener);
// Network.connect (pushes 1, 0 or -1, or parks the thread) and Network.disconnect.
void MN_netConnect();
void MN_netDisconnect();
// Every socket closed and the session ended (Clets' sockets report 8 to their program).
void MN_netCloseAllNetwork();
// The clean-up of program n and every program above it: sockets, HTTP connections, lookups,
// attachment, queued events.
void MN_netProgramResourceFree(int32_t n);
void netFreeProgramResources(int32_t programIndex);
// 1 when the calling program is attached and owns a billing-marked socket.
int32_t netProgramHasBillSocket();
// The billing mark of a socket (the object itself, or the socket in the first field of a
// billing socket), announced as handset event 8 {1, 1}; its end as {1, 0}. The data call's
// own events are {0, flag}.
void MN_markBillSocket(Ref object);
void billSocketClosed(SocketDesc* d);
// A thread record that is freed is no waiter any more.
void netForgetThread(ThreadRecord* thread);

// Owners of descriptors above the socket layer (HTTP connections, host lookups) free their
// record, socket included, through these; installed by their layers.
struct SocketDescOwners {
    void (*freeHttp)(int32_t index);
    void (*freeLookup)(int32_t index);
    // The socket is closed under the owner: it forgets it and fails what waited on it.
    void (*detachHttp)(int32_t index);
    void (*detachLookup)(int32_t index);
};
void socketDescSetOwners(const SocketDescOwners& owners);
// Tells an HTTP connection or lookup that holds the descriptor that it goes away.
void socketDescDetachOwner(SocketDesc* d);
