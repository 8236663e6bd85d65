// The handset's sockets: a table of 4 non-blocking host sockets with the handset's result
// codes, whose readiness a watcher thread turns into handset event 9 (socket notification
// {socket, code}: 16 readable, 32 writable, 4 connected, 8 closed or failed), and the
// packet-data connection (the data-call flag, handset event 8). The platform's socket
// descriptors sit on top; addresses and ports pass through in network byte order.
//
// A socket is named by a handle: its slot (0..3) in the low 2 bits and a generation above,
// so that a notification or a call about a socket already closed never reaches one that
// reuses the slot. Handles are never negative.
#pragma once

#include <cstdint>

constexpr int32_t kHandsetSockets = 4;

// Notification codes of handset event 9.
enum HandsetSocketCode : int32_t {
    kNetConnected = 4,
    kNetClosed = 8,
    kNetReadable = 16,
    kNetWritable = 32,
};

// The record that handset event 9 points at.
struct HandsetSocketNotification {
    int32_t socket; // its handle
    int32_t code;
};

// Every boot: closes what an earlier run left open and empties the table.
int32_t MH_netInit();

// A new socket of the kind (1 stream, 2 datagram): its handle; -1 when all 4 are taken, the
// kind is unknown or the host refuses.
int32_t MH_netSocket(int32_t ignored, int32_t kind);
// 0; -1 for a handle that is no open socket, or a host failure.
int32_t MH_netBind(int32_t socket, int32_t portNet);
// Streams only: 0 connected; -19 in progress (4 or 8 follows); -10 already connected; -1.
int32_t MH_netSocketConnect(int32_t socket, int32_t addressNet, int32_t portNet);
// Streams only: bytes; -23 the peer closed; -14 not connected; -19 would block (16 follows
// once); -1.
int32_t MH_netRecv(int32_t socket, void* buffer, int32_t size);
// Streams only: bytes sent; -14; -19 (32 follows once); -1.
int32_t MH_netSend(int32_t socket, const void* data, int32_t length);
// Datagrams only: bytes with the sender's address and port; -19; -1.
int32_t MH_netRecvFrom(int32_t socket, void* buffer, int32_t size, int32_t* addressNet,
                       int32_t* portNet);
// Datagrams only: bytes sent (a datagram the host cannot take whole is -1); -19; -1.
int32_t MH_netSendTo(int32_t socket, const void* data, int32_t length, int32_t addressNet,
                     int32_t portNet);
// Closes the socket and posts {socket, 8}; 0, or -1 for a handle that is no open socket.
int32_t MH_netClose(int32_t socket);
// Closes the socket without a notification.
void MH_netFreeSlot(int32_t socket);
int32_t MH_netGetMaxPacketSize(); // 1400
int32_t MH_netGetMaxSockets();    // 4
int32_t MH_netNotSupported();     // -16
// 0: a fixed server, 1: the default DNS server, as host-order addresses; others -1.
int32_t MH_netDefaultServer(int32_t index);

// The packet-data connection: set and clear the data-call flag, each posting handset event 8
// with the words {0, flag}. MH_netConnect answers 0 (the open is done at once).
int32_t MH_netConnect();
int32_t MH_netDisconnect();
int32_t MH_netDataCallFlag();

// Tests: what MH_netConnect answers from now on (-19 leaves the open pending; the test then
// posts the session event itself). 0 restores the handset's answer.
void MH_netSetConnectAnswer(int32_t answer);
// Tests: sockets open now; whether a peer's close is held back while bytes are unread.
int32_t MH_netOpenCount();
bool MH_netCloseHeld(int32_t socket);
