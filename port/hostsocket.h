// Host sockets: non-blocking IPv4 stream and datagram sockets on POSIX (the stand-in for
// Windows sockets 2), and one watcher thread on epoll that tells a callback when a watched
// socket can be read, written, has connected or was closed, so that nothing ever blocks on
// the network. Addresses and ports are in network byte order, as the handset passes them.
#pragma once

#include <cstdint>

enum HostSocketKind : int32_t { kHostStream = 1, kHostDatagram = 2 };

// Results besides byte counts and 0.
enum HostSocketError : int32_t {
    kHostFailed = -1,
    kHostWouldBlock = -2,   // nothing to read, or no room to write, right now
    kHostInProgress = -3,   // a connect goes on; the watcher reports its end
    kHostConnected = -4,    // a connect on a socket that is connected already
    kHostNotConnected = -5, // a stream call before the connection
};

// A new non-blocking socket of the kind, closed on exec; -1 when the host refuses.
int hostSocketOpen(int32_t kind);
void hostSocketClose(int fd);
// Binds to the port on every local address, with address reuse; 0 or kHostFailed.
int32_t hostSocketBind(int fd, uint32_t portNet);
// 0 connected at once, kHostInProgress, kHostConnected or kHostFailed.
int32_t hostSocketConnect(int fd, uint32_t addressNet, uint32_t portNet);
// Bytes moved (0 from a receive: the peer closed), or a HostSocketError. Sends never raise
// SIGPIPE; a datagram larger than the host takes is refused whole, never cut.
int32_t hostSocketSend(int fd, const void* data, int32_t length);
int32_t hostSocketRecv(int fd, void* buffer, int32_t size);
int32_t hostSocketSendTo(int fd, const void* data, int32_t length, uint32_t addressNet,
                         uint32_t portNet);
int32_t hostSocketRecvFrom(int fd, void* buffer, int32_t size, uint32_t* addressNet,
                           uint32_t* portNet);
// Bytes that a receive would read now (0 also when unknown).
int32_t hostSocketPending(int fd);
// The pending error of a socket (that of a finished connect); 0 none.
int hostSocketError(int fd);

// What the watcher reports and what may be asked of it.
enum HostWatchEvent : uint32_t {
    kWatchReadable = 0x01,
    kWatchWritable = 0x02,
    kWatchPeerClosed = 0x04, // the peer closed or reset its side
    kWatchError = 0x08,      // reported whether asked or not
};

// Called on the watcher thread with the token the socket was armed with. An armed socket
// reports once and is then disarmed until it is armed again, so a callback that arms it anew
// for what it still wants never sees the same state twice in a loop.
using HostWatchCallback = void (*)(uint64_t token, uint32_t events);

// Installs the one callback (before the first arm; the watcher thread starts with it).
void hostWatchSetCallback(HostWatchCallback callback);
// Arms fd for the events of interest (kWatch* bits; errors are always reported); an empty
// interest leaves it disarmed. False when the host refuses.
bool hostWatchArm(int fd, uint64_t token, uint32_t interest);
// Forgets fd (before it is closed).
void hostWatchForget(int fd);
