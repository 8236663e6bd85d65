// Natives of the Java network classes (com.tolven.javax.microedition.io socket, datagram and
// serversocket, org.kwis.msf.io.Network) and the operations of Java threads that park until a
// socket notification or their timeout, with their continuations; the billing mark.
#include <arpa/inet.h>

#include <algorithm>

#include "handset/services/net.h"
#include "platform/event_queue.h"
#include "platform/lcdui_natives.h"
#include "platform/nenv.h"
#include "platform/socket_desc.h"
#include "vm/heap.h"
#include "vm/loader.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/thread.h"

using namespace lcdui;

namespace {

// Both length getters answer this; socksend does not hold a datagram to it.
constexpr int32_t kDatagramLength = 1472;
// A write moves at most this much at once; the streams loop over what it answers.
constexpr int32_t kMaxWrite = 65535;

void throwIo() {
    throwNew("java/io/IOException");
}

// A handle of a Java socket that the caller may use: in use, not closing, and owned by the
// caller's program or one above it.
SocketDesc* javaHandle(int32_t handle) {
    SocketDesc* d = socketDescOfId(handle);
    // Program 1 may use descriptors of programs 1 and 2 but not of 0. A closing descriptor still
    // has a valid id, so it has to be refused separately. Nothing is thrown here; the callers do
    // that.
    if (!d || socketDescClosing(d) || !d->javaOwned || d->owner < netCallerIndex()) {
        return nullptr;
    }
    return d;
}

// The same for the saved arguments of a parked operation (the array may have been changed
// or the reference reused since): null without a throw.
uint8_t* savedRange(Ref array, int32_t offset, int32_t length, uint32_t atLeast = 0) {
    uint32_t n = 0;
    uint8_t* elements = primitiveArray(array, kByteArray, &n);
    // Added in 64 bits, since a large offset plus a length could overflow 32. For a 10-byte array,
    // offset 8 with length 2 fits and length 3 does not.
    if (!elements || offset < 0 || length < 0 || int64_t(offset) + length > n || n < atLeast) {
        return nullptr;
    }
    return elements + offset;
}

void clearSavedRead(SocketDesc* d) {
    // Once zero, the references are no longer marked as roots, so a finished read does not hold
    // its arrays.
    d->readArray = d->addressOut = d->portOut = 0;
}

void clearSavedWrite(SocketDesc* d) {
    d->writeArray = 0;
}

void park(SocketDesc* d, ThreadRecord** waiter, ResumeFn resume) {
    *waiter = vmCurrentThread;
    // The id is passed rather than the pointer, so a continuation can tell when its slot was freed
    // and given to another socket. The arguments must be saved before this, and the native pushes
    // nothing afterwards: the continuation delivers the result.
    gthread_blockTimeout(resume, uint32_t(d->id), d->timeout > 0 ? d->timeout : 0);
}

// The descriptor a continuation resumes on, with the thread taken off its waiter field; null
// (with IOException thrown) when it went away or a close woke the thread.
SocketDesc* resumed(uint32_t id, ThreadRecord* SocketDesc::*waiter) {
    SocketDesc* d = socketDescOfId(int32_t(id));
    // When this thread was the last one a close woke, the call has just freed the descriptor, so
    // it must not be touched any more.
    if (!d || socketDescWakeDone(d, vmCurrentThread)) {
        throwIo();
        return nullptr;
    }
    // An event has emptied the field already, but a timeout leaves it set. The comparison keeps a
    // different thread's wait in place.
    if (d->*waiter == vmCurrentThread) {
        d->*waiter = nullptr;
    }
    return d;
}

// A parked operation whose time ran out: logged with the timeout, IOException.
bool timedOut(const char* format, const SocketDesc* d) {
    // The descriptor stays open after a read or write timeout, so Java may try again or close it;
    // a connect that times out closes it instead.
    if (!gthread_timedOut()) {
        return false;
    }
    osDepPrintf(format, int(d->timeout));
    throwIo();
    return true;
}

// --- connect ---------------------------------------------------------------------------------

void socketOpenResume(uint32_t id) {
    SocketDesc* d = resumed(id, &SocketDesc::connectWaiter);
    if (!d) {
        return;
    }
    // Looked at before the timeout, so a connection the network closed is reported as that.
    if (d->eventWord == kNetClosed) {
        MN_socketClose(d);
        throwIo();
    } else if (gthread_timedOut()) {
        osDepPrintf("[net]sockopen timeout %d,fd=%d\n", int(d->timeout), int(d->id));
        // The handle was never given to Java and this thread is off its waiter field, so nobody is
        // parked here and the close frees the descriptor at once. The log line comes first because
        // the close wipes the timeout and id.
        MN_socketClose(d);
        throwIo();
    } else {
        osDepPrintf("[net]socket opened fd=%d\n", int(d->id));
        nativePush(uint32_t(d->id));
    }
}

// Creates the handset socket and, for a stream, connects it. False (with the exception
// thrown) when that failed; a stream pushes its handle or parks.
bool netSocketOpen(SocketDesc* d, int32_t address, int32_t portNet) {
    // Each failure gives the descriptor back: freeSocketDesc while there is no handset socket yet,
    // MN_socketClose once there is one.
    if (!netCallerAttached()) {
        freeSocketDesc(d);
        throwIo();
        return false;
    }
    const int32_t socket = MH_netSocket(2, d->kind);
    if (socket < 0) {
        freeSocketDesc(d);
        throwIo();
        return false;
    }
    d->handsetSocket = socket;
    // Nothing is pushed for a datagram; its caller still has to bind the socket and then pushes
    // the id itself.
    if (d->kind == 2) {
        return true;
    }
    const int32_t result = MH_netSocketConnect(socket, address, portNet);
    if (result >= 0) {
        nativePush(uint32_t(d->id));
    } else if (result == -19) {
        osDepPrintf("[net]socket conn suspend = 0x%x\n", unsigned(d->id));
        // True is returned for a parked connect too: the caller has nothing left to do, and
        // socketOpenResume pushes the id or throws.
        park(d, &d->connectWaiter, socketOpenResume);
    } else {
        osDepPrintf("[net] conn error %d\n", int(result));
        MN_socketClose(d);
        throwIo();
        return false;
    }
    return true;
}

// A Java descriptor of the kind for the calling program; null (with IOException) when the
// port is no port, the caller is not attached or every descriptor is taken.
SocketDesc* openDesc(int32_t kind, Ref self, int32_t port, int32_t timeout) {
    if (MV_programCheckRight(NETWORK_ACCESS_REQ_MASK) != 0) {
        throwNew("java/lang/SecurityException");
        return nullptr;
    }
    // Checked before the allocation, so a refused open takes no descriptor. The range also makes
    // the later cuts to 16 bits lossless.
    if (port < 0 || port > 65535 || !netCallerAttached()) {
        throwIo();
        return nullptr;
    }
    SocketDesc* d = allocSocketDesc(1);
    if (!d) {
        osDepPrintf("socket Full\n");
        throwIo();
        return nullptr;
    }
    d->kind = kind;
    d->javaOwned = true;
    // The owner decides who may use the handle and which clean-up frees it.
    d->owner = netCallerIndex();
    d->javaSocket = self;
    d->timeout = timeout;
    return d;
}

// --- streams ---------------------------------------------------------------------------------

void tcpReadResume(uint32_t id) {
    SocketDesc* d = resumed(id, &SocketDesc::readWaiter);
    if (!d) {
        return;
    }
    // The element address is looked up again from the saved reference; no raw pointer is kept
    // while the thread is parked.
    uint8_t* into = savedRange(d->readArray, d->readOffset, d->readLength);
    // Done before the timeout test, so the saved reference is dropped on either way out.
    clearSavedRead(d);
    if (timedOut("[net]tcpread timeout %d\n", d)) {
        return;
    }
    // A range that no longer fits counts as -1, which matches neither special answer below and so
    // ends in IOException.
    const int32_t n = into ? MH_netRecv(d->handsetSocket, into, d->readLength) : -1;
    if (n >= 0) {
        osDepPrintf("[net]resume rcv =%d\n", int(n));
        nativePush(uint32_t(n));
    } else if (n == -23) {
        osDepPrintf("[net]READ - EOF\n");
        // The end of the stream is pushed as -1, the usual answer of a Java read.
        nativePush(uint32_t(-1));
    } else if (n == -19) {
        osDepPrintf("[net]READ - WOULD\n");
        // Woken, yet there is still nothing to read: the thread does not park again but answers 0.
        nativePush(0);
    } else {
        osDepPrintf("[net] read error ret=%d fd=%d\n", int(n), int(d->id));
        throwIo();
    }
}

// Tries the read at once and parks only if it would have to wait. The pointer serves this first
// try; the array, offset and length are what tcpReadResume works from.
void netSocketRead(SocketDesc* d, Ref array, uint8_t* into, int32_t offset, int32_t length) {
    d->readWaiter = nullptr;
    const int32_t n = MH_netRecv(d->handsetSocket, into, length);
    if (n > 0) {
        nativePush(uint32_t(n));
    } else if (n == 0 || n == -23) {
        nativePush(uint32_t(-1));
    } else if (n == -19) {
        // Saved before parking: from here the descriptor keeps the array alive for the collector.
        d->readArray = array;
        d->readOffset = offset;
        d->readLength = length;
        osDepPrintf("[net] read suspend=%x\n", unsigned(d->id));
        park(d, &d->readWaiter, tcpReadResume);
    } else {
        osDepPrintf("MN_netSocketRead : read error fd=%d\n", int(d->id));
        throwIo();
    }
}

void tcpWriteResume(uint32_t id) {
    SocketDesc* d = resumed(id, &SocketDesc::writeWaiter);
    if (!d) {
        return;
    }
    const uint8_t* from = savedRange(d->writeArray, d->writeOffset, d->writeLength);
    clearSavedWrite(d);
    if (timedOut("[net]tcpwrite timeout %d\n", d)) {
        return;
    }
    const int32_t n = from ? MH_netSend(d->handsetSocket, from, d->writeLength) : -1;
    // A send of nothing means the connection is closed, so 0 is an error here and not a count.
    if (n == 0) {
        osDepPrintf("MN_netSocketWrite : closed\n");
        throwIo();
    } else if (n == -19) {
        // The socket is still full; 0 tells the stream that nothing moved, and its loop may call
        // again.
        nativePush(0);
    } else if (n < 0) {
        osDepPrintf("[net] write error ret=%d fd=%d\n", int(n), int(d->id));
        throwIo();
    } else {
        osDepPrintf("[net]resume sent =%d\n", int(n));
        nativePush(uint32_t(n));
    }
}

void netSocketWrite(SocketDesc* d, Ref array, const uint8_t* from, int32_t offset, int32_t length) {
    // Has to be answered here, because a 0 from MH_netSend would be taken for a closed connection.
    if (length == 0) {
        nativePush(0);
        return;
    }
    const int32_t n = MH_netSend(d->handsetSocket, from, length);
    if (n == 0) {
        osDepPrintf("MN_netSocketWrite : closed\n");
        throwIo();
    } else if (n > 0) {
        // May be less than was asked for; the rest is left to the stream's loop.
        nativePush(uint32_t(n));
    } else if (n == -19) {
        d->writeArray = array;
        d->writeOffset = offset;
        d->writeLength = length;
        park(d, &d->writeWaiter, tcpWriteResume);
    } else {
        osDepPrintf("MN_netSocketWrite : write error=%d\n", int(n));
        throwIo();
    }
}

// --- datagrams -------------------------------------------------------------------------------

void udpWriteResume(uint32_t id) {
    SocketDesc* d = resumed(id, &SocketDesc::writeWaiter);
    if (!d) {
        return;
    }
    const uint8_t* from = savedRange(d->writeArray, d->writeOffset, d->writeLength);
    clearSavedWrite(d);
    if (timedOut("[net]udpwrite timeout %d\n", d)) {
        return;
    }
    const int32_t n =
        from ? MH_netSendTo(d->handsetSocket, from, d->writeLength, d->sendAddress, d->sendPort)
             : -1;
    // Unlike on a stream, 0 counts as success here, since an empty datagram can be sent. Any
    // negative answer throws, also the one that made the first try park.
    if (n >= 0) {
        osDepPrintf("resume sent =%d\n", int(n));
        nativePush(uint32_t(n));
    } else {
        osDepPrintf("[net] sendto error %d\n", int(n));
        throwIo();
    }
}

// The sender's address (memory order) and port (big-endian) at the start of the out arrays.
void storeSender(Ref addressOut, Ref portOut, int32_t address, int32_t portNet) {
    uint8_t* a = savedRange(addressOut, 0, 4);
    uint8_t* p = savedRange(portOut, 0, 2);
    // Both arrays are checked before either is written, so the caller never gets an address
    // without its port.
    if (a && p) {
        std::memcpy(a, &address, 4);
        // Copies the first two bytes in memory. On a little-endian machine port 80 in network
        // order is 0x5000, stored as 00 50, which is the big-endian form.
        std::memcpy(p, &portNet, 2);
    }
}

void udpReadResume(uint32_t id) {
    SocketDesc* d = resumed(id, &SocketDesc::readWaiter);
    if (!d) {
        return;
    }
    uint8_t* into = savedRange(d->readArray, d->readOffset, d->readLength);
    // Copied out because clearSavedRead zeroes both fields before they are used.
    const Ref addressOut = d->addressOut, portOut = d->portOut;
    clearSavedRead(d);
    if (timedOut("[net]udpread timeout %d\n", d)) {
        return;
    }
    int32_t address = 0, port = 0;
    // All three arrays are checked before the receive, so no datagram is taken when its data or
    // sender could not be stored.
    const int32_t n = into && savedRange(addressOut, 0, 4) && savedRange(portOut, 0, 2)
                          ? MH_netRecvFrom(d->handsetSocket, into, d->readLength, &address, &port)
                          : -1;
    if (n >= 0) {
        storeSender(addressOut, portOut, address, port);
        osDepPrintf("resume rcv =%d\n", int(n));
        nativePush(uint32_t(n));
    } else {
        osDepPrintf("[net] read error ret=%d fd=%d\n", int(n), int(d->id));
        throwIo();
    }
}

// The socket whose descriptor a billing-marked object stands for: the object itself, or the
// first field of a billing socket.
Ref billedSocket(Ref object) {
    if (!liveBody(object)) {
        return 0;
    }
    ClassSlot* socketClass = nullptr;
    if (rvk_loadClass(&socketClass, "com/tolven/javax/microedition/io/socket")) {
        return 0;
    }
    ClassSlot* cls = rvk_getClass(object);
    // A plain socket, or an object of a subclass, stands for itself; other objects are tried as
    // billing sockets below.
    if (cls && rvk_isAssignable(socketClass, cls)) {
        return object;
    }
    for (const char* name : {"com/tolven/javax/microedition/io/BillSocket",
                             "com/tolven/javax/microedition/io/TestBillSocket"}) {
        ClassSlot* billing = nullptr;
        // rvk_loadClass answers non-zero on failure, so a billing class that cannot be loaded is
        // passed over and the next one tried.
        if (cls && !rvk_loadClass(&billing, name) && rvk_isAssignable(billing, cls) &&
            objectHolds(object, 4)) {
            const Ref inner = refField(object, 0);
            ClassSlot* innerClass = liveBody(inner) ? rvk_getClass(inner) : nullptr;
            // The first billing class that fits decides: if its field holds no live socket, the
            // answer is 0 and the search ends.
            return innerClass && rvk_isAssignable(socketClass, innerClass) ? inner : 0;
        }
    }
    return 0;
}

} // namespace

void MN_markBillSocket(Ref object) {
    const Ref socket = billedSocket(object);
    if (!socket || !objectHolds(socket, 4)) {
        return;
    }
    // The socket's first field is its descriptor id. After a close that id names nothing, so a
    // closed socket is neither marked nor announced.
    if (SocketDesc* d = socketDescOfId(intField(socket, 0))) {
        d->billingMark = 1;
        int32_t words[2] = {1, 1}; // the billing indication, now on
        MV_postHandsetEvent(8, reinterpret_cast<intptr_t>(words));
    }
}

// --- com.tolven.javax.microedition.io.socket -------------------------------------------------

HM_NATIVE(Java_com_tolven_javax_microedition_io_socket_sockopen) {
    NativeArgs a(3, true);
    const int32_t port = a.i(1);
    if (SocketDesc* d = openDesc(1, a.self(), port, a.i(2))) {
        // The result is not needed: by now the id has been pushed, the thread parked or an
        // exception thrown. The address goes through unchanged and just the port is put into
        // network order.
        netSocketOpen(d, a.i(0), int32_t(htons(uint16_t(port))));
    }
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_socket_sockread) {
    NativeArgs a(4, true);
    const Ref array = a.ref(1);
    // The attachment is tested on each call, so a handle opened earlier is refused once the
    // program has left the session.
    SocketDesc* d = netCallerAttached() ? javaHandle(a.i(0)) : nullptr;
    if (!d) {
        throwIo();
        return;
    }
    // A range that does not fit yields null, and the native ends without a result of its own.
    if (uint8_t* into = byteRange(array, a.i(2), a.i(3))) {
        netSocketRead(d, array, into, a.i(2), a.i(3));
    }
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_socket_sockwrite) {
    NativeArgs a(4, true);
    const Ref array = a.ref(1);
    SocketDesc* d = netCallerAttached() ? javaHandle(a.i(0)) : nullptr;
    if (!d) {
        throwIo();
        return;
    }
    if (const uint8_t* from = byteRange(array, a.i(2), a.i(3))) {
        // The range is checked for the full length, then cut: a write of 100000 bytes offers 65535
        // and reports at most that many.
        netSocketWrite(d, array, from, a.i(2), std::min(a.i(3), kMaxWrite));
    }
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_socket_sockavail) {
    NativeArgs a(1, true);
    if (!netCallerAttached()) {
        throwIo();
        return;
    }
    // Answers 0 for any handle, without looking at the descriptor or the socket.
    nativePush(0);
}

namespace {
void closeNative(int32_t handle) {
    // Serves streams and datagrams alike, as the kind is not looked at. Closing the same handle
    // twice throws IOException, because after the first close it is either closing or names
    // nothing.
    SocketDesc* d = netCallerAttached() ? javaHandle(handle) : nullptr;
    if (!d) {
        throwIo();
        return;
    }
    MN_socketClose(d);
}
} // namespace

HM_NATIVE(Java_com_tolven_javax_microedition_io_socket_sockclose) {
    NativeArgs a(1, true);
    closeNative(a.i(0));
}

// --- com.tolven.javax.microedition.io.serversocket -------------------------------------------

namespace {
// Shared by the three server-socket natives, none of which takes a descriptor.
void notYetSupported() {
    MN_throwNew("java/io/IOException", "not yet support");
}
} // namespace

HM_NATIVE(Java_com_tolven_javax_microedition_io_serversocket_sockopen) {
    NativeArgs a(2, true);
    notYetSupported();
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_serversocket_sockaccept) {
    NativeArgs a(1, true);
    notYetSupported();
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_serversocket_sockclose) {
    NativeArgs a(1, true);
    notYetSupported();
}

// --- com.tolven.javax.microedition.io.datagram -----------------------------------------------

HM_NATIVE(Java_com_tolven_javax_microedition_io_datagram_sockopen) {
    NativeArgs a(2, true);
    const int32_t port = a.i(0);
    SocketDesc* d = openDesc(2, a.self(), port, a.i(1));
    // A datagram socket is not connected, so the zero address and port are never used. On false
    // the exception is thrown and the descriptor already gone.
    if (!d || !netSocketOpen(d, 0, 0)) {
        return;
    }
    if (MH_netBind(d->handsetSocket, int32_t(htons(uint16_t(port)))) != 0) {
        // The handset socket exists by now, so it takes a full close and not just freeing the
        // descriptor.
        MN_socketClose(d);
        throwIo();
        return;
    }
    nativePush(uint32_t(d->id));
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_datagram_sockclose) {
    NativeArgs a(1, true);
    closeNative(a.i(0));
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_datagram_getMaximumLengthx) {
    NativeArgs a(1, true);
    if (!netCallerAttached()) {
        throwIo();
        return;
    }
    nativePush(kDatagramLength);
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_datagram_getNominalLengthx) {
    NativeArgs a(1, true);
    if (!netCallerAttached()) {
        throwIo();
        return;
    }
    nativePush(kDatagramLength);
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_datagram_socksend) {
    NativeArgs a(6, true);
    const Ref array = a.ref(3);
    const int32_t offset = a.i(4), length = a.i(5);
    if (!netCallerAttached()) {
        throwIo();
        return;
    }
    // The array is checked before the handle, so with both bad it is the array that decides the
    // outcome.
    const uint8_t* from = byteRange(array, offset, length);
    if (!from) {
        return;
    }
    SocketDesc* d = javaHandle(a.i(0));
    // A stream's handle passes javaHandle as well, so the kind has to be tested here.
    if (!d || d->kind != 2) {
        throwIo();
        return;
    }
    const int32_t address = a.i(1), portNet = int32_t(htons(uint16_t(a.i(2))));
    d->writeWaiter = nullptr;
    const int32_t n = MH_netSendTo(d->handsetSocket, from, length, address, portNet);
    if (n >= 0) {
        nativePush(uint32_t(n));
    } else if (n == -19) {
        // udpWriteResume repeats the same send, so it needs the destination as well as the data;
        // the port is saved already in network order.
        d->writeArray = array;
        d->writeOffset = offset;
        d->writeLength = length;
        d->sendAddress = address;
        d->sendPort = portNet;
        park(d, &d->writeWaiter, udpWriteResume);
    } else {
        osDepPrintf("MN_netSocketSendTo: udp write error fd=%d\n", int(d->id));
        throwIo();
    }
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_datagram_sockrecv) {
    NativeArgs a(6, true);
    const Ref array = a.ref(1), addressOut = a.ref(4), portOut = a.ref(5);
    const int32_t offset = a.i(2), length = a.i(3);
    if (!netCallerAttached()) {
        throwIo();
        return;
    }
    uint8_t* into = byteRange(array, offset, length);
    // The out arrays need room for a 4-byte address and a 2-byte port, checked before anything is
    // received.
    if (!into || !byteRange(addressOut, 0, 4) || !byteRange(portOut, 0, 2)) {
        return;
    }
    SocketDesc* d = javaHandle(a.i(0));
    if (!d || d->kind != 2) {
        throwIo();
        return;
    }
    d->readWaiter = nullptr;
    int32_t address = 0, port = 0;
    const int32_t n = MH_netRecvFrom(d->handsetSocket, into, length, &address, &port);
    if (n >= 0) {
        // Writes the sender before the length is pushed, so Java finds the address and port filled
        // in when the call returns.
        storeSender(addressOut, portOut, address, port);
        nativePush(uint32_t(n));
    } else if (n == -19) {
        d->readArray = array;
        d->readOffset = offset;
        d->readLength = length;
        // Kept along with the data array, so the collector leaves them alone until udpReadResume
        // fills them in.
        d->addressOut = addressOut;
        d->portOut = portOut;
        park(d, &d->readWaiter, udpReadResume);
    } else {
        osDepPrintf("MN_netSocketRcvFrom: read error fd=%d\n", int(d->id));
        throwIo();
    }
}

// --- org.kwis.msf.io.Network -----------------------------------------------------------------

HM_NATIVE(Java_org_kwis_msf_io_Network_connect) {
    // Answers 1, as for a fresh open, but neither opens the session nor attaches the caller.
    if (netSerialMode) {
        nativePush(1);
        return;
    }
    MN_netConnect();
}

HM_NATIVE(Java_org_kwis_msf_io_Network_disconnect) {
    if (!netSerialMode) {
        MN_netDisconnect();
    }
}

// --- com.tolven.javax.microedition.io.ConnectionFactory, BillSocket ---------------------------

HM_NATIVE(Java_com_tolven_javax_microedition_io_ConnectionFactory_toSerial0) {
    NativeArgs a(1, false);
    // Any non-zero argument is stored as 1; the mode is shared by all programs.
    netSerialMode = a.i(0) != 0;
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_BillSocket_mark) {
    NativeArgs a(0, true);
    // Self is the billing object; billedSocket finds the real socket in its first field.
    MN_markBillSocket(a.self());
}
