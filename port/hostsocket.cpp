/*
 * Wraps non-blocking IPv4 sockets, turning errno into the host's result codes, and watches them
 * through one epoll set. Arming a socket starts the watcher thread on first use and registers the
 * socket with a token; the thread translates what epoll reports and passes it with the token to
 * the callback. Registrations are one-shot, so the callback's owner must arm again after each
 * report. A socket should be forgotten before it is closed.
 */
#include "port/hostsocket.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace {

// Both values are already in network byte order; the port is only narrowed to 16 bits, never
// swapped.
sockaddr_in ipv4(uint32_t addressNet, uint32_t portNet) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = addressNet;
    a.sin_port = uint16_t(portNet);
    return a;
}

int32_t ioError(int error) {
    switch (error) {
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
        return kHostWouldBlock;
    case ENOTCONN: return kHostNotConnected;
    default: return kHostFailed;
    }
}

// Repeats a call that a signal interrupted; errno from the last try is left for the caller to
// translate.
template <typename Call>
ssize_t retrying(Call call) {
    ssize_t n;
    do {
        n = call();
    } while (n < 0 && errno == EINTR);
    return n;
}

// Byte counts of the callers are 32-bit; a negative one moves nothing.
size_t byteCount(int32_t n) {
    return n > 0 ? size_t(n) : 0;
}

// The watcher: one epoll set and its thread, which lives until the process ends (callbacks
// may still come while the process is torn down, so nothing of it is destroyed).
std::atomic<HostWatchCallback> watchCallback{nullptr};
int epollFd = -1;
std::once_flag watcherStarted;

void watcherRun() {
    prctl(PR_SET_NAME, "hm-net-watch");
    epoll_event events[16];
    for (;;) {
        const int n = epoll_wait(epollFd, events, 16, -1);
        if (n < 0) {
            continue; // EINTR
        }
        for (int i = 0; i < n; i++) {
            const uint32_t e = events[i].events;
            // One report can carry several bits: data followed by the peer's close gives 0x01 |
            // 0x04 = 0x05.
            uint32_t report = 0;
            if (e & EPOLLIN) report |= kWatchReadable;
            if (e & EPOLLOUT) report |= kWatchWritable;
            if (e & (EPOLLRDHUP | EPOLLHUP)) report |= kWatchPeerClosed;
            if (e & EPOLLERR) report |= kWatchError;
            // With no callback installed the event is dropped, yet the socket has been disarmed
            // all the same.
            if (HostWatchCallback callback = watchCallback.load()) {
                callback(events[i].data.u64, report);
            }
        }
    }
}

bool startWatcher() {
    // The set is created before the thread that waits on it. This runs once, so if epoll cannot be
    // created, every later arm fails too.
    std::call_once(watcherStarted, [] {
        epollFd = epoll_create1(EPOLL_CLOEXEC);
        if (epollFd >= 0) {
            std::thread(watcherRun).detach();
        }
    });
    return epollFd >= 0;
}

} // namespace

int hostSocketOpen(int32_t kind) {
    const int type = kind == kHostStream ? SOCK_STREAM : kind == kHostDatagram ? SOCK_DGRAM : -1;
    if (type < 0) {
        return -1;
    }
    return socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
}

void hostSocketClose(int fd) {
    if (fd >= 0) {
        close(fd);
    }
}

int32_t hostSocketBind(int fd, uint32_t portNet) {
    const int on = 1;
    // Lets the port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = ipv4(htonl(INADDR_ANY), portNet);
    return bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : kHostFailed;
}

int32_t hostSocketConnect(int fd, uint32_t addressNet, uint32_t portNet) {
    sockaddr_in a = ipv4(addressNet, portNet);
    if (retrying([&] { return connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a); }) == 0) {
        return 0;
    }
    // After kHostInProgress, arm the socket for writing; once it reports, hostSocketError tells
    // whether the connection succeeded.
    switch (errno) {
    case EINPROGRESS: return kHostInProgress;
    case EISCONN: return kHostConnected;
    default: return kHostFailed;
    }
}

int32_t hostSocketSend(int fd, const void* data, int32_t length) {
    const ssize_t n = retrying([&] { return send(fd, data, byteCount(length), MSG_NOSIGNAL); });
    return n >= 0 ? int32_t(n) : ioError(errno);
}

int32_t hostSocketRecv(int fd, void* buffer, int32_t size) {
    const ssize_t n = retrying([&] { return recv(fd, buffer, byteCount(size), 0); });
    return n >= 0 ? int32_t(n) : ioError(errno);
}

int32_t hostSocketSendTo(int fd, const void* data, int32_t length, uint32_t addressNet,
                         uint32_t portNet) {
    sockaddr_in a = ipv4(addressNet, portNet);
    const ssize_t n = retrying([&] {
        return sendto(fd, data, byteCount(length), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a),
                      sizeof a);
    });
    return n >= 0 ? int32_t(n) : ioError(errno);
}

// The sender's address and port are written only on success. A datagram longer than the buffer is
// cut to fit and its remainder lost.
int32_t hostSocketRecvFrom(int fd, void* buffer, int32_t size, uint32_t* addressNet,
                           uint32_t* portNet) {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    const ssize_t n = retrying([&] {
        return recvfrom(fd, buffer, byteCount(size), 0, reinterpret_cast<sockaddr*>(&a), &length);
    });
    if (n < 0) {
        return ioError(errno);
    }
    *addressNet = a.sin_addr.s_addr;
    *portNet = a.sin_port;
    return int32_t(n);
}

int32_t hostSocketPending(int fd) {
    int n = 0;
    return ioctl(fd, FIONREAD, &n) == 0 && n > 0 ? n : 0;
}

// Reading SO_ERROR also clears it, so a second call normally gives 0. If the query itself fails,
// its own errno is returned.
int hostSocketError(int fd) {
    int error = 0;
    socklen_t length = sizeof error;
    return getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : errno;
}

void hostWatchSetCallback(HostWatchCallback callback) {
    watchCallback.store(callback);
}

bool hostWatchArm(int fd, uint64_t token, uint32_t interest) {
    if (!startWatcher()) {
        return false;
    }
    if (interest == 0) {
        hostWatchForget(fd);
        return true;
    }
    epoll_event e{};
    // One-shot: after a report epoll keeps the socket registered but silent until it is modified
    // again.
    e.events = EPOLLONESHOT;
    if (interest & kWatchReadable) e.events |= EPOLLIN;
    if (interest & kWatchWritable) e.events |= EPOLLOUT;
    if (interest & kWatchPeerClosed) e.events |= EPOLLRDHUP;
    e.data.u64 = token;
    // Modifying is tried first, since a socket armed before is still registered. ENOENT means it
    // is not in the set yet, so it is added; other errors are refusals.
    if (epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &e) == 0) {
        return true;
    }
    return errno == ENOENT && epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &e) == 0;
}

// Removes the registration, but an event the watcher has already fetched can still reach the
// callback afterwards, so the token's owner must cope with a late report.
void hostWatchForget(int fd) {
    if (epollFd >= 0 && fd >= 0) {
        epoll_ctl(epollFd, EPOLL_CTL_DEL, fd, nullptr);
    }
}
