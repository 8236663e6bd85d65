// Filefeed: a console TCP server that answers a one-byte-length file name with the file's
// four-byte big-endian length and its bytes, one request per connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

namespace filefeed {

inline constexpr uint16_t kDefaultPort = 7777;
inline constexpr int kListenBacklog = 5;

// The argument of a request thread: owns the accepted socket and closes it when destroyed.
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

// The directory files are served from: the real path of the working directory at start-up.
// Must be set before the first request.
bool setServedRoot(const std::string& directory);

// Opens a served name: a regular file whose real path lies below the served root, given
// relative, without "..". Returns the descriptor, or -1 with errno set (EACCES for a refused
// name).
int openServedFile(const std::string& name);

// The whole of a file held in memory while it is sent: mapped where the file system allows,
// else read into a buffer of its own.
class FileImage {
public:
    FileImage() = default;
    ~FileImage();
    FileImage(const FileImage&) = delete;
    FileImage& operator=(const FileImage&) = delete;

    // Holds the first size bytes of fd; false (errno set) when the file has fewer.
    bool load(int fd, size_t size);
    const char* data() const { return data_; }
    size_t size() const { return size_; }

private:
    const char* data_ = nullptr;
    size_t size_ = 0;
    bool mapped_ = false;
};

// Reads exactly size bytes from fd into buffer; false on an error or an early end of file.
bool readWholeFile(int fd, char* buffer, size_t size, size_t* count);

// Sends all of data, retrying partial sends; the count sent so far in *sent.
bool sendAll(int socket, const char* data, size_t size, size_t* sent);

// Starts serveFileRequest for the socket on a detached thread; closes the socket itself if
// no thread can be started.
void startRequestThread(int socket);

// Serves one connection to its end and closes it.
void serveFileRequest(std::unique_ptr<RequestThreadParam> param);

} // namespace filefeed
