/*
 * Checks each socket call of a Clet, then hands it to the handset's MH_net functions. A handle is
 * a slot index in socketDescs, while events name a descriptor by its id, so the two are looked up
 * by different routes. MC_netConnect has to bring the calling program into the session before
 * MC_netSocket gives it a handle. After that, MC_netHandleEvent turns event bits into callbacks,
 * and a readiness nobody waits for stays in eventWord until setCallback uses it up or the next
 * transfer clears it. Session callbacks live apart from this, in the shared netSession.
 */
#include "platform/net_api.h"

#include <cstring>

#include "handset/services/net.h"
#include "platform/socket_desc.h"
#include "vm/osdep.h"

namespace {

// Both values serve twice: as bits of an event in MC_netHandleEvent and as the remembered
// readiness in eventWord.
constexpr int32_t kReadableBit = 0x10;
constexpr int32_t kWritableBit = 0x20;

// The checks of the socket calls, in their order: 1 session, 2 handle range, 3 in use with a
// socket, 4 ownership, 5 kind (0: any), 6 length and buffer (when a length is given).
struct Checked {
    // Null exactly when error is negative, so callers test d and return error unchanged.
    SocketDesc* d = nullptr;
    int32_t error = 0;
};

Checked check(int32_t handle, int32_t kind = 0) {
    // A session still being set up counts as none, even for a program already attached.
    if (!netCallerAttached() || netSession.pending) {
        return {nullptr, -14};
    }
    if (handle < 0 || handle >= kSocketDescs) {
        return {nullptr, -2};
    }
    SocketDesc* d = &socketDescs[handle];
    // The slot is in use before its handset socket exists, so both are tested.
    if (!d->inUse || d->handsetSocket < 0 || socketDescClosing(d)) {
        return {nullptr, -2};
    }
    // A program reaches its own sockets and those of higher program indexes: caller 2 may use a
    // socket of owner 3, but gets -2 for one of owner 1.
    if (d->owner < netCallerIndex()) {
        return {nullptr, -2};
    }
    if (kind && d->kind != kind) {
        return {nullptr, -16};
    }
    return {d, 0};
}

// Check 6: 0 when there is nothing to do, -9 for a bad buffer or length, 1 to go on.
int32_t checkLength(const void* buffer, int32_t length) {
    // Zero length comes first, so a null buffer with length 0 succeeds with 0 instead of giving
    // -9.
    if (length == 0) {
        return 0;
    }
    return !buffer || length < 0 ? -9 : 1;
}

// Registers a one-shot callback, or calls it at once when its readiness came already.
int32_t setCallback(int32_t handle, MC_NetCB cb, void* param, int32_t bit,
                    MC_NetCB SocketDesc::*slot, void* SocketDesc::*slotParam) {
    Checked c = check(handle);
    if (!c.d) {
        return c.error;
    }
    SocketDesc* d = c.d;
    // Unregistering leaves eventWord alone, so a readiness remembered earlier still answers the
    // next registration.
    if (!cb) {
        d->*slot = nullptr;
        d->*slotParam = nullptr;
        return 0;
    }
    if (d->eventWord & bit) {
        // The bit and the old registration go before the call: the callback may register again,
        // and clearing afterwards would erase that new registration.
        d->eventWord &= ~bit;
        d->*slot = nullptr;
        d->*slotParam = nullptr;
        cb(handle, 0, param);
        return 0;
    }
    d->*slot = cb;
    d->*slotParam = param;
    return 0;
}

// Takes a one-shot callback off the descriptor.
struct Taken {
    MC_NetCB cb;
    void* param;
};
Taken take(SocketDesc* d, MC_NetCB SocketDesc::*slot, void* SocketDesc::*slotParam) {
    Taken t{d->*slot, d->*slotParam};
    d->*slot = nullptr;
    d->*slotParam = nullptr;
    return t;
}

// The Clet descriptor that an event names, if it is still the calling program's.
SocketDesc* eventDesc(int32_t id) {
    SocketDesc* d = socketDescOfId(id);
    return d && !d->javaOwned && !socketDescClosing(d) && d->owner == netCallerIndex() ? d
                                                                                       : nullptr;
}

// A readiness event for a callback of the descriptor: called when registered, else
// remembered for the next registration.
void ready(int32_t id, int32_t bit, MC_NetCB SocketDesc::*slot, void* SocketDesc::*slotParam) {
    SocketDesc* d = eventDesc(id);
    if (!d) {
        return;
    }
    Taken t = take(d, slot, slotParam);
    if (t.cb) {
        d->eventWord &= ~bit;
        t.cb(d->slotIndex, 0, t.param);
    } else {
        d->eventWord |= bit;
    }
}

} // namespace

int32_t MC_netConnect(MC_NetSessionCB cb, void* param) {
    const int32_t me = netCallerIndex();
    if (netSession.pending) {
        return -7;
    }
    // A session with any program attached is joined without asking the handset. The answer is then
    // -10 and cb is not called.
    if (netAttachMask) {
        netAttach(me);
        return -10;
    }
    const int32_t result = MH_netConnect();
    // The outcome comes later: MC_netHandleEvent finds the callback in netSession and calls it
    // only in the program recorded here.
    if (result == -19) {
        netSessionBegin(me, true);
        netSession.cb = cb;
        netSession.param = param;
        netSession.cbProgram = me;
        netSession.cbRegistered = true;
        return 0;
    }
    if (result < 0) {
        return -1;
    }
    // Connected at once: the caller is attached before the callback runs, so the callback can
    // already open sockets.
    netAttach(me);
    if (cb) {
        cb(0, param);
    }
    return 0;
}

void MC_netClose() {
    // The same release that runs when a program ends, here for the caller while it goes on
    // running.
    netFreeProgramResources(netCallerIndex());
}

int32_t MC_netSocket(int32_t domain, int32_t type) {
    // Type 1 gives the kind that connect, read and write ask for, type 2 the one for SendTo and
    // RcvFrom. Bad arguments answer -16 even without a session.
    if (domain != 2 || (type != 1 && type != 2)) {
        return -16;
    }
    if (!netCallerAttached() || netSession.pending) {
        return -14;
    }
    // The slot is reserved first, so a full table never leaves a handset socket without a
    // descriptor. If the handset refuses, the slot is given back.
    SocketDesc* d = allocSocketDesc(1);
    if (!d) {
        osDepPrintf("socket Full\n");
        return -13;
    }
    d->kind = type;
    d->javaOwned = false;
    d->owner = netCallerIndex();
    const int32_t socket = MH_netSocket(domain, type);
    if (socket < 0) {
        freeSocketDesc(d);
        return socket;
    }
    d->handsetSocket = socket;
    return d->slotIndex;
}

int32_t MC_netSocketBind(int32_t handle, int32_t, int32_t port) {
    Checked c = check(handle);
    if (!c.d) {
        return c.error;
    }
    return MH_netBind(c.d->handsetSocket, port) == 0 ? 0 : -1;
}

int32_t MC_netSocketConnect(int32_t handle, int32_t address, int32_t port, MC_NetCB cb,
                            void* param) {
    Checked c = check(handle, 1);
    if (!c.d) {
        return c.error;
    }
    if (!cb) {
        return -9;
    }
    // The mask undoes sign extension: port 40000 held in a signed 16-bit value arrives as -25536
    // and becomes 40000 again.
    const int32_t result = MH_netSocketConnect(c.d->handsetSocket, address, port & 0xFFFF);
    if (result == 0) {
        cb(handle, 0, param);
        return 0;
    }
    // The caller sees -19 while the callback waits for a connected or closed event. With any other
    // failure the callback is neither kept nor called.
    if (result == -19) {
        c.d->connectCb = cb;
        c.d->connectParam = param;
    }
    return result;
}

int32_t MC_netSocketWrite(int32_t handle, const void* data, int32_t length) {
    Checked c = check(handle, 1);
    if (!c.d) {
        return c.error;
    }
    if (int32_t go = checkLength(data, length); go <= 0) {
        return go;
    }
    // Forgets the readiness noted before this write. Otherwise, after a -19, MC_netSetWriteCB
    // would call back at once on old news instead of waiting for the next event.
    c.d->eventWord &= ~kWritableBit;
    return MH_netSend(c.d->handsetSocket, data, length);
}

int32_t MC_netSocketRead(int32_t handle, void* buffer, int32_t size) {
    Checked c = check(handle, 1);
    if (!c.d) {
        return c.error;
    }
    if (int32_t go = checkLength(buffer, size); go <= 0) {
        return go;
    }
    // Cleared before the read, not after, so that the bit can only stand for an event handled
    // later.
    c.d->eventWord &= ~kReadableBit;
    return MH_netRecv(c.d->handsetSocket, buffer, size);
}

int32_t MC_netSocketSendTo(int32_t handle, const void* data, int32_t length, int32_t address,
                           int32_t port) {
    Checked c = check(handle, 2);
    if (!c.d) {
        return c.error;
    }
    if (int32_t go = checkLength(data, length); go <= 0) {
        return go;
    }
    c.d->eventWord &= ~kWritableBit;
    return MH_netSendTo(c.d->handsetSocket, data, length, address, port & 0xFFFF);
}

int32_t MC_netSocketRcvFrom(int32_t handle, void* buffer, int32_t size, int32_t* address,
                            int16_t* port) {
    Checked c = check(handle, 2);
    if (!c.d) {
        return c.error;
    }
    if (int32_t go = checkLength(buffer, size); go <= 0) {
        return go;
    }
    c.d->eventWord &= ~kReadableBit;
    int32_t from = 0, fromPort = 0;
    const int32_t n = MH_netRecvFrom(c.d->handsetSocket, buffer, size, &from, &fromPort);
    // The sender is stored only on success, and either pointer may be null. A port above 32767
    // comes out negative, which MC_netSocketSendTo's mask reverses.
    if (n >= 0) {
        if (address) *address = from;
        if (port) *port = int16_t(fromPort);
    }
    return n;
}

int32_t MC_netSetWriteCB(int32_t handle, MC_NetCB cb, void* param) {
    return setCallback(handle, cb, param, kWritableBit, &SocketDesc::writeCb,
                       &SocketDesc::writeParam);
}

int32_t MC_netSetReadCB(int32_t handle, MC_NetCB cb, void* param) {
    return setCallback(handle, cb, param, kReadableBit, &SocketDesc::readCb,
                       &SocketDesc::readParam);
}

// Does not go through check, so a socket can be closed even when the session is gone or pending.
int32_t MC_netSocketClose(int32_t handle) {
    if (handle < 0 || handle >= kSocketDescs) {
        return -2;
    }
    SocketDesc* d = &socketDescs[handle];
    if (!d->inUse || d->handsetSocket < 0 || socketDescClosing(d) || d->owner < netCallerIndex()) {
        return -2;
    }
    // An HTTP connection or a lookup that still holds the socket lets go of it first; its
    // failure report may have closed the socket already.
    const int32_t id = d->id;
    socketDescDetachOwner(d);
    // The id shows that the slot still holds the same socket; the pointer alone would also match a
    // new socket opened in that slot meanwhile.
    if (socketDescOfId(id) == d && d->handsetSocket >= 0 && !socketDescClosing(d)) {
        MN_socketClose(d);
    }
    return 0;
}

int32_t MC_netGetMaxPacketLength() {
    return MH_netGetMaxPacketSize();
}

int32_t MC_netNotSupported(int32_t, int32_t flag) {
    // No path succeeds: -14 without a session, then -16 for a nonzero flag and -9 for zero.
    if (!netCallerAttached() || netSession.pending) {
        return -14;
    }
    return flag ? -16 : -9;
}

void MC_netHandleEvent(int32_t descriptor, int32_t bits) {
    const int32_t me = netCallerIndex();
    if (bits & 3) {
        // Only the Clet that asked for the session hears how it went.
        if (netSession.cbProgram != me || !netSession.cbRegistered) {
            return;
        }
        // Copied and cleared before the call, so that a callback which starts a new session keeps
        // the registration it makes.
        MC_NetSessionCB cb = netSession.cb;
        void* param = netSession.param;
        netSession.cb = nullptr;
        netSession.param = nullptr;
        netSession.cbRegistered = false;
        int32_t status = 0;
        // Bit 1 means success and wins if both are set. On failure the program's resources are
        // released before its callback hears -1.
        if (!(bits & 1)) {
            netFreeProgramResources(me);
            status = -1;
        }
        if (cb) {
            cb(status, param);
        }
        return;
    }
    if (bits & kNetClosed) {
        SocketDesc* d = eventDesc(descriptor);
        if (!d) {
            return;
        }
        // The handle and all three callbacks are copied out before the first call, since a
        // callback may close the socket or reuse its slot. The descriptor itself stays open here.
        const int32_t handle = d->slotIndex;
        Taken r = take(d, &SocketDesc::readCb, &SocketDesc::readParam);
        Taken w = take(d, &SocketDesc::writeCb, &SocketDesc::writeParam);
        Taken c = take(d, &SocketDesc::connectCb, &SocketDesc::connectParam);
        for (const Taken& t : {r, w, c}) {
            if (t.cb) {
                t.cb(handle, -1, t.param);
            }
        }
        return;
    }
    // A callback may close the socket or open another in its slot: each step looks the
    // descriptor up again by its identity.
    if (bits & kWritableBit) {
        ready(descriptor, kWritableBit, &SocketDesc::writeCb, &SocketDesc::writeParam);
    }
    if (bits & kReadableBit) {
        ready(descriptor, kReadableBit, &SocketDesc::readCb, &SocketDesc::readParam);
    }
    if (bits & kNetConnected) {
        // Unlike readiness, a connected event without a waiting callback is not remembered.
        if (SocketDesc* d = eventDesc(descriptor)) {
            Taken t = take(d, &SocketDesc::connectCb, &SocketDesc::connectParam);
            if (t.cb) {
                t.cb(d->slotIndex, 0, t.param);
            }
        }
    }
}

uint32_t MC_netHostToNetLong(uint32_t value) {
    // Swapping is its own inverse, so both directions share it: 0x01020304 becomes 0x04030201 and
    // back.
    return __builtin_bswap32(value);
}

uint32_t MC_netNetToHostLong(uint32_t value) {
    return __builtin_bswap32(value);
}

uint32_t MC_netHostToNetShort(uint32_t value) {
    // The upper half is dropped and the result zero-extended: 0x12341F90 gives 0x901F.
    return __builtin_bswap16(uint16_t(value));
}

uint32_t MC_netNetToHostShort(uint32_t value) {
    return __builtin_bswap16(uint16_t(value));
}

int32_t MC_netAddrFromText(const char* text) {
    if (!text) {
        return -1;
    }
    uint8_t numbers[4];
    int stored = 0, digits = 0, value = 0;
    for (const char* p = text;; p++) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            value = value * 10 + (c - '0');
            // Refuses 256 and also a fourth digit, so "0001" fails although its value is small.
            if (++digits > 3 || value >= 256) {
                return -1;
            }
        } else if (c == '.' && digits > 0 && stored < 3) {
            numbers[stored++] = uint8_t(value);
            // Resetting digits makes an empty part fail: in "1..2" the second dot finds no digits.
            value = digits = 0;
        } else if (c == 0 && digits > 0 && stored == 3) {
            numbers[3] = uint8_t(value);
            break;
        } else {
            return -1;
        }
    }
    uint32_t address;
    std::memcpy(&address, numbers, 4);
    return int32_t(address);
}

char* MC_netAddrToText(int32_t address, char* buffer) {
    uint8_t bytes[4];
    std::memcpy(bytes, &address, 4);
    char* out = buffer;
    for (int i = 0; i < 4; i++) {
        const int v = bytes[i];
        if (v >= 100) *out++ = char('0' + v / 100);
        // Tested on the whole value, so an inner zero is kept: 105 writes 1, 0, 5.
        if (v >= 10) *out++ = char('0' + v / 10 % 10);
        *out++ = char('0' + v % 10);
        if (i < 3) *out++ = '.';
    }
    *out = 0;
    return out;
}
