/*
 * Gives the VM a small fixed set of non-blocking sockets over the host's. A call that would block
 * sets a bit in the slot's mask, arms the host watcher and returns -19; watcherEvent later clears
 * the bit and posts a notification, after which the VM repeats the call. A mutex guards the slots
 * between the two threads, and events are posted only after it is released. Each handle carries
 * its slot's generation, so calls and watcher events for a closed socket find no slot. MH_netInit
 * installs the watcher callback and must run before notifications are expected. The data call is
 * just a flag whose changes are posted as events.
 */
#include "handset/services/net.h"

#include <arpa/inet.h>

#include <cstdio>
#include <mutex>
#include <vector>

#include "handset/services/config.h"
#include "handset/services/console.h"
#include "handset/services/service_hooks.h"
#include "port/hostsocket.h"

namespace {

// Host events kept in a slot's mask.
enum : uint32_t {
    kMaskRead = 1,
    kMaskWrite = 2,
    kMaskConnect = 16,
    kMaskClose = 32,
};

// A negative fd marks a free slot. The generation is the one field that outlives a close.
struct SocketSlot {
    int fd = -1;
    int32_t kind = -1;
    uint32_t mask = 0;
    uint32_t generation = 0;
    uint32_t address = 0; // the last bind, connect or send-to address
    uint32_t port = 0;
    bool connected = false;
    bool closeHeld = false; // the peer closed while bytes were unread
    bool closeReported = false;
};

// Shared by the VM thread and the watcher thread; nothing is posted while it is held.
std::mutex slotsMutex;
SocketSlot slots[kHandsetSockets];
int32_t dataCallFlag = 0;
int32_t connectAnswer = 0;

int32_t handleOf(int index) {
    // The low two bits are the slot index and the rest is the generation: generation 5 in slot 2
    // gives 22.
    return int32_t((slots[index].generation << 2) | uint32_t(index));
}

// Call with slotsMutex held; the pointer is good only that long. Comparing the whole handle
// rejects an old one: when slot 2 is reused after handle 22, its new handle is 26.
SocketSlot* slotOf(int32_t handle) {
    if (handle < 0) {
        return nullptr;
    }
    SocketSlot& s = slots[handle & 3];
    return s.fd >= 0 && handleOf(handle & 3) == handle ? &s : nullptr;
}

// Notifications taken under the lock and posted after it is released.
class Notes {
public:
    void add(int32_t socket, int32_t code) { notes_.push_back({socket, code}); }
    // Each record is passed by address and dies with the vector, so a receiver must copy what it
    // wants to keep.
    ~Notes() {
        for (HandsetSocketNotification& n : notes_) {
            handsetPostEvent(9, reinterpret_cast<intptr_t>(&n));
        }
    }

private:
    std::vector<HandsetSocketNotification> notes_;
};

uint32_t interestOf(const SocketSlot& s) {
    uint32_t interest = 0;
    if (s.mask & kMaskRead) interest |= kWatchReadable;
    // The host reports the end of a pending connect as writability, so both bits watch for the
    // same event.
    if (s.mask & (kMaskWrite | kMaskConnect)) interest |= kWatchWritable;
    // A close that is held or already reported is not watched for again.
    if (s.kind == 1 && s.connected && (s.mask & kMaskClose) && !s.closeHeld && !s.closeReported) {
        interest |= kWatchPeerClosed;
    }
    return interest;
}

bool rearm(SocketSlot& s) {
    // The index comes from the slot's position in the array, so s must be an element of `slots`
    // and not a copy.
    return hostWatchArm(s.fd, uint32_t(handleOf(int(&s - slots))), interestOf(s));
}

// A would-block arms the event that ends it; -19, or -1 when the watcher refuses.
int32_t armFor(SocketSlot& s, uint32_t bit) {
    // Set before rearm, which derives the watched events from the mask. If the watcher refuses,
    // the bit is taken back, since the caller gets -1 and is not waiting.
    s.mask |= bit;
    if (!rearm(s)) {
        s.mask &= ~bit;
        return -1;
    }
    return -19;
}

// After a receive: a close held back while bytes were unread is reported once none are.
void releaseHeldClose(SocketSlot& s, int32_t handle, Notes& notes) {
    if (s.closeHeld && hostSocketPending(s.fd) == 0) {
        s.closeHeld = false;
        s.closeReported = true;
        notes.add(handle, kNetClosed);
    }
}

void watcherEvent(uint64_t token, uint32_t events) {
    // Declared before the guard, so it is destroyed after it: the lock is already released when
    // the notifications are posted.
    Notes notes;
    std::lock_guard<std::mutex> guard(slotsMutex);
    const int32_t handle = int32_t(token);
    if ((handle & 3) >= kHandsetSockets) {
        osDepPrintf("Oopse! illeagal Value for socket Idx:%d\n", handle & 3);
        return;
    }
    SocketSlot* s = slotOf(handle);
    if (!s) {
        return; // closed since the watcher saw it
    }
    // While a connect is pending, writability means that the attempt has ended, not that there is
    // room to send, so this case is handled first and alone.
    if (s->mask & kMaskConnect) {
        if (events & (kWatchWritable | kWatchError | kWatchPeerClosed)) {
            s->mask &= ~kMaskConnect;
            if (hostSocketError(s->fd) == 0 && !(events & kWatchError)) {
                s->connected = true;
                notes.add(handle, kNetConnected);
            } else {
                // `connected` stays false, so later sends and receives answer -14, and the failure
                // is reported only once.
                s->closeReported = true;
                notes.add(handle, kNetClosed);
            }
        }
    } else if (events & kWatchError) {
        if (!s->closeReported) {
            s->closeReported = true;
            notes.add(handle, kNetClosed);
        }
    } else {
        if ((events & kWatchReadable) && (s->mask & kMaskRead)) {
            // One notification for each would-block: the bit stays clear until another receive
            // finds nothing to read.
            s->mask &= ~kMaskRead;
            notes.add(handle, kNetReadable);
        }
        if ((events & kWatchWritable) && (s->mask & kMaskWrite)) {
            s->mask &= ~kMaskWrite;
            notes.add(handle, kNetWritable);
        }
        if ((events & kWatchPeerClosed) && s->kind == 1 && s->connected && !s->closeReported &&
            !s->closeHeld) {
            // The VM still has data to read, so the close waits until MH_netRecv has emptied the
            // socket and releaseHeldClose reports it.
            if (hostSocketPending(s->fd) > 0) {
                s->closeHeld = true;
            } else {
                s->closeReported = true;
                notes.add(handle, kNetClosed);
            }
        }
    }
    rearm(*s);
}

void postDataCall() {
    // The words live on this stack frame and are valid only during the post.
    int32_t words[2] = {0, dataCallFlag};
    handsetPostEvent(8, reinterpret_cast<intptr_t>(words));
}

void closeSlot(SocketSlot& s) {
    // The watch goes before the descriptor, because the host may give the same number to the next
    // socket it opens.
    hostWatchForget(s.fd);
    hostSocketClose(s.fd);
    // Kept across the reset so that the next socket in this slot gets a different handle.
    const uint32_t generation = s.generation;
    s = SocketSlot{};
    s.generation = generation;
}

} // namespace

int32_t MH_netInit() {
    hostWatchSetCallback(watcherEvent);
    MH_sysSetDataCallSource(MH_netDataCallFlag);
    std::lock_guard<std::mutex> guard(slotsMutex);
    // Sockets left from an earlier run are closed without notifications.
    for (SocketSlot& s : slots) {
        if (s.fd >= 0) {
            closeSlot(s);
        }
    }
    dataCallFlag = 0;
    return 0;
}

int32_t MH_netSocket(int32_t, int32_t kind) {
    std::lock_guard<std::mutex> guard(slotsMutex);
    for (int i = 0; i < kHandsetSockets; i++) {
        SocketSlot& s = slots[i];
        if (s.fd >= 0) {
            continue;
        }
        const int fd = hostSocketOpen(kind);
        if (fd < 0) {
            return -1;
        }
        s.fd = fd;
        s.kind = kind;
        s.mask = kMaskClose;
        // Never 0, and within 29 bits so that the handle stays positive.
        s.generation = (s.generation % 0x1FFFFFFFu) + 1;
        return handleOf(i);
    }
    return -1;
}

int32_t MH_netBind(int32_t socket, int32_t portNet) {
    std::lock_guard<std::mutex> guard(slotsMutex);
    SocketSlot* s = slotOf(socket);
    if (!s) {
        return -1;
    }
    s->address = 0;
    s->port = uint16_t(portNet);
    return hostSocketBind(s->fd, uint16_t(portNet)) == 0 ? 0 : -1;
}

int32_t MH_netSocketConnect(int32_t socket, int32_t addressNet, int32_t portNet) {
    std::lock_guard<std::mutex> guard(slotsMutex);
    SocketSlot* s = slotOf(socket);
    if (!s || s->kind != 1) {
        return -1;
    }
    if (s->connected) {
        return -10;
    }
    s->address = uint32_t(addressNet);
    s->port = uint16_t(portNet);
    // An immediate connection returns 0 and posts nothing. One in progress returns -19, and its
    // outcome arrives later as kNetConnected or kNetClosed.
    switch (hostSocketConnect(s->fd, uint32_t(addressNet), uint16_t(portNet))) {
    case 0:
        s->connected = true;
        // The socket now counts as connected, so this starts the watch for the peer's close.
        rearm(*s);
        return 0;
    case kHostInProgress: return armFor(*s, kMaskConnect);
    case kHostConnected: return -10;
    default: return -1;
    }
}

int32_t MH_netRecv(int32_t socket, void* buffer, int32_t size) {
    Notes notes;
    std::lock_guard<std::mutex> guard(slotsMutex);
    SocketSlot* s = slotOf(socket);
    if (!s || s->kind != 1) {
        return -1;
    }
    if (!s->connected) {
        return -14; // also after a failed connect, which the host takes for an ended stream
    }
    const int32_t n = hostSocketRecv(s->fd, buffer, size);
    if (n >= 0) {
        releaseHeldClose(*s, socket, notes);
        // No bytes for a positive size means the peer ended the stream, answered as -23; a request
        // for no bytes just gets 0.
        return n > 0 || size <= 0 ? n : -23;
    }
    switch (n) {
    case kHostWouldBlock: return armFor(*s, kMaskRead);
    case kHostNotConnected: return -14;
    default: return -1;
    }
}

int32_t MH_netSend(int32_t socket, const void* data, int32_t length) {
    std::lock_guard<std::mutex> guard(slotsMutex);
    SocketSlot* s = slotOf(socket);
    if (!s || s->kind != 1) {
        return -1;
    }
    if (!s->connected) {
        return -14;
    }
    const int32_t n = hostSocketSend(s->fd, data, length);
    if (n >= 0) {
        return n;
    }
    switch (n) {
    // The caller gets -19 and sends again after kNetWritable; nothing is queued here.
    case kHostWouldBlock: return armFor(*s, kMaskWrite);
    case kHostNotConnected: return -14;
    default: return -1;
    }
}

int32_t MH_netRecvFrom(int32_t socket, void* buffer, int32_t size, int32_t* addressNet,
                       int32_t* portNet) {
    std::lock_guard<std::mutex> guard(slotsMutex);
    SocketSlot* s = slotOf(socket);
    if (!s || s->kind != 2) {
        return -1;
    }
    uint32_t address = 0, port = 0;
    const int32_t n = hostSocketRecvFrom(s->fd, buffer, size, &address, &port);
    // The sender's address and port are stored only on success, so on -19 or -1 the caller's
    // variables keep their old values.
    if (n >= 0) {
        *addressNet = int32_t(address);
        *portNet = int32_t(port);
        return n;
    }
    return n == kHostWouldBlock ? armFor(*s, kMaskRead) : -1;
}

int32_t MH_netSendTo(int32_t socket, const void* data, int32_t length, int32_t addressNet,
                     int32_t portNet) {
    std::lock_guard<std::mutex> guard(slotsMutex);
    SocketSlot* s = slotOf(socket);
    if (!s || s->kind != 2) {
        return -1;
    }
    s->address = uint32_t(addressNet);
    s->port = uint16_t(portNet);
    const int32_t n =
        hostSocketSendTo(s->fd, data, length, uint32_t(addressNet), uint16_t(portNet));
    if (n >= 0) {
        return n;
    }
    return n == kHostWouldBlock ? armFor(*s, kMaskWrite) : -1;
}

int32_t MH_netClose(int32_t socket) {
    HandsetSocketNotification closed{socket, kNetClosed};
    {
        std::lock_guard<std::mutex> guard(slotsMutex);
        SocketSlot* s = slotOf(socket);
        if (!s) {
            return -1;
        }
        // Done before the event is posted, so a receiver that uses the handle again gets -1.
        closeSlot(*s);
    }
    handsetPostEvent(9, reinterpret_cast<intptr_t>(&closed));
    return 0;
}

// Closes like MH_netClose but posts no event, and ignores a stale handle.
void MH_netFreeSlot(int32_t socket) {
    std::lock_guard<std::mutex> guard(slotsMutex);
    if (SocketSlot* s = slotOf(socket)) {
        closeSlot(*s);
    }
}

int32_t MH_netGetMaxPacketSize() {
    return 1400;
}

int32_t MH_netGetMaxSockets() {
    return kHandsetSockets;
}

int32_t MH_netNotSupported() {
    return -16;
}

int32_t MH_netDefaultServer(int32_t index) {
    if (index == 0) {
        return int32_t(ntohl(inet_addr("127.0.0.1")));
    }
    if (index == 1) {
        char dns[32];
        if (MH_sysGetProperty("DNS", dns, sizeof dns) == 0) {
            // Text that is no dotted address also gives -1, since inet_addr answers all ones for
            // it.
            return int32_t(ntohl(inet_addr(dns)));
        }
    }
    return -1;
}

int32_t MH_netConnect() {
    // Set before the post, because the event carries the flag. The prepared answer is returned
    // separately and does not affect it.
    dataCallFlag = 1;
    postDataCall();
    return connectAnswer;
}

int32_t MH_netDisconnect() {
    dataCallFlag = 0;
    postDataCall();
    return 0;
}

int32_t MH_netDataCallFlag() {
    return dataCallFlag;
}

void MH_netSetConnectAnswer(int32_t answer) {
    connectAnswer = answer;
}

int32_t MH_netOpenCount() {
    std::lock_guard<std::mutex> guard(slotsMutex);
    int32_t n = 0;
    for (const SocketSlot& s : slots) {
        n += s.fd >= 0;
    }
    return n;
}

bool MH_netCloseHeld(int32_t socket) {
    std::lock_guard<std::mutex> guard(slotsMutex);
    SocketSlot* s = slotOf(socket);
    return s && s->closeHeld;
}
