// Filefeed: a console TCP server that answers a one-byte-length file name with the file's
// four-byte big-endian length and its bytes, one request per connection.
//
// Names are opened below the served directory one component at a time, following no link,
// so nothing swapped in between a check and the open can lead outside it. Files are streamed
// in pieces, a client that sends no name or takes no data for the timeout is given up, and
// the connections served at once are bounded: a new one pushes out the one that has waited
// longest without progress, or waits for a place.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

namespace filefeed {

inline constexpr uint16_t kDefaultPort = 7777;
inline constexpr int kListenBacklog = 5;
inline constexpr int kDefaultTimeoutSeconds = 30;
// At most this many connections unless the command line says otherwise, and never more than
// the descriptor limit leaves room for (two descriptors each).
inline constexpr int kDefaultMaxClients = 128;
// Bytes read from the file and sent at a time.
inline constexpr size_t kSendChunk = 64 * 1024;
// A connection that has made no progress for this long may be pushed out by a new one.
inline constexpr std::chrono::milliseconds kIdleBeforeDrop{1000};

// The argument of a request thread: owns the accepted socket and its place among the served
// connections, and gives both up when destroyed.
class RequestThreadParam {
public:
    explicit RequestThreadParam(int socket) : socket_(socket) {}
    virtual ~RequestThreadParam();
    RequestThreadParam(const RequestThreadParam&) = delete;
    RequestThreadParam& operator=(const RequestThreadParam&) = delete;

    int socket() const { return socket_; }

private:
    int socket_;
};

// The port as the command line gives it: leading decimal digits (after blanks and a sign),
// cut to 16 bits.
uint16_t parsePort(const char* text);

// Host network start-up; 0 or -1. A peer that leaves mid-send must not kill the process.
int startNetwork();

// The directory files are served from (the working directory at start-up), held open. Must be
// set before the first request.
bool setServedRoot(const std::string& directory);

// Opens a served name: a regular file below the served root, given relative, without "..",
// reached without following a symbolic link. Returns the descriptor, or -1 with errno set
// (EACCES for a refused name).
int openServedFile(const std::string& name);

// How long a client may keep a request waiting (for its name, or for room to send) and how
// many connections are served at once (0: kDefaultMaxClients within the descriptor limit).
struct Limits {
    int timeoutSeconds = kDefaultTimeoutSeconds;
    int maxClients = 0;
};
void setLimits(const Limits& limits);
// The number of connections served at once that the limits give.
int maxClients();

// Takes a place for an accepted socket before its request thread starts: when every place is
// held, the connection idle longest (at least kIdleBeforeDrop) is shut down to make room, or,
// with none idle, this waits until one ends. Also sets the socket's timeouts.
void admitConnection(int socket);
// A request made progress (bytes came or went): it is not idle.
void noteProgress(int socket);
// Connections holding a place now.
int servedConnections();

// Reads exactly size bytes from fd into buffer; false on an error or an early end of file.
bool readWholeFile(int fd, char* buffer, size_t size, size_t* count);

// Sends all of data, retrying partial sends; the count sent so far in *sent. A send that
// times out fails with EAGAIN.
bool sendAll(int socket, const char* data, size_t size, size_t* sent);

// Starts serveFileRequest for the socket on a detached thread; closes the socket itself if
// no thread can be started.
void startRequestThread(int socket);

// Serves one connection to its end and closes it.
void serveFileRequest(std::unique_ptr<RequestThreadParam> param);

} // namespace filefeed
