#include "tools/filefeed/filefeed.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace filefeed {

namespace {

int servedRootFd = -1; // the served directory, opened once
std::atomic<int> timeoutSeconds{kDefaultTimeoutSeconds};
std::atomic<int> configuredMaxClients{0};

// The protocol's length word is a signed 32-bit count.
constexpr off_t kLargestFile = INT32_MAX;

// The connections holding a place, each with the time of its last progress.
struct Places {
    std::mutex mutex;
    std::condition_variable freed;
    std::map<int, std::chrono::steady_clock::time_point> lastProgress;
};
Places& places() {
    static Places* p = new Places; // request threads may outlive main's objects
    return *p;
}

void releasePlace(int socket) {
    Places& p = places();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.lastProgress.erase(socket)) p.freed.notify_all();
}

// The components of a served name; false when it is refused (empty, absolute, "..", a NUL).
bool splitName(const std::string& name, std::vector<std::string>& parts) {
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part == "..") return false;
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return !parts.empty();
}

// Receives exactly size bytes; the last recv result (size on success, 0 at an early end,
// negative on an error, with EAGAIN when the timeout passed with nothing).
ssize_t receiveAll(int socket, char* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = recv(socket, buffer + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n;
        got += static_cast<size_t>(n);
        noteProgress(socket);
    }
    return static_cast<ssize_t>(got);
}

bool timedOut() {
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

// "report" of the Part for a failed step, or the timeout when that is what ended it.
void reportFailure(const char* what, const char* waitedFor) {
    if (timedOut())
        std::fprintf(stderr, "%s: %s within %d s\n", what, waitedFor, timeoutSeconds.load());
    else
        std::perror(what);
}

} // namespace

RequestThreadParam::~RequestThreadParam() {
    if (socket_ >= 0) {
        releasePlace(socket_);
        close(socket_);
    }
}

uint16_t parsePort(const char* text) {
    while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    uint32_t value = 0; // wraps like the 16-bit cut, so long digit runs cannot overflow
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + uint32_t(*text - '0');
    if (negative) value = 0u - value;
    return static_cast<uint16_t>(value);
}

int startNetwork() {
    // Writes to a closed connection fail with EPIPE instead of raising SIGPIPE.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    return sigaction(SIGPIPE, &ignore, nullptr) == 0 ? 0 : -1;
}

bool setServedRoot(const std::string& directory) {
    int fd = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    if (servedRootFd >= 0) close(servedRootFd);
    servedRootFd = fd;
    return true;
}

int openServedFile(const std::string& name) {
    std::vector<std::string> parts;
    if (!splitName(name, parts)) {
        errno = name.empty() ? ENOENT : EACCES;
        return -1;
    }
    // Every directory on the way is opened below the one before, none through a link: what
    // is checked is what is used.
    int dir = servedRootFd;
    int held = -1;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        int next = openat(dir, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        int error = errno;
        if (held >= 0) close(held);
        if (next < 0) {
            errno = error == ELOOP || error == ENOTDIR ? EACCES : error;
            return -1;
        }
        dir = held = next;
    }
    // O_NONBLOCK keeps a FIFO from stalling the open.
    int fd = openat(dir, parts.back().c_str(),
                    O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    int error = errno;
    if (held >= 0) close(held);
    if (fd < 0) {
        errno = error == ELOOP ? EACCES : error;
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EACCES;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

void setLimits(const Limits& limits) {
    timeoutSeconds = limits.timeoutSeconds > 0 ? limits.timeoutSeconds : kDefaultTimeoutSeconds;
    configuredMaxClients = limits.maxClients > 0 ? limits.maxClients : 0;
}

int maxClients() {
    if (int n = configuredMaxClients) return n;
    rlimit limit{};
    long room = kDefaultMaxClients;
    // Two descriptors a connection, and a few for the server itself.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        room = (long(limit.rlim_cur) - 16) / 2;
    return int(std::max(1L, std::min<long>(kDefaultMaxClients, room)));
}

void admitConnection(int socket) {
    timeval timeout{timeoutSeconds.load(), 0};
    setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    Places& p = places();
    std::unique_lock<std::mutex> lock(p.mutex);
    const size_t limit = size_t(maxClients());
    while (p.lastProgress.size() >= limit) {
        auto now = std::chrono::steady_clock::now();
        auto oldest =
            std::min_element(p.lastProgress.begin(), p.lastProgress.end(),
                             [](const auto& a, const auto& b) { return a.second < b.second; });
        if (now - oldest->second >= kIdleBeforeDrop) {
            // Its thread sees the end at once and gives its place up.
            shutdown(oldest->first, SHUT_RDWR);
            oldest->second = now;
            std::fprintf(stderr, "dropping an idle connection for a new one\n");
        }
        p.freed.wait_for(lock, std::chrono::milliseconds(100));
    }
    p.lastProgress[socket] = std::chrono::steady_clock::now();
}

void noteProgress(int socket) {
    Places& p = places();
    std::lock_guard<std::mutex> lock(p.mutex);
    auto it = p.lastProgress.find(socket);
    if (it != p.lastProgress.end()) it->second = std::chrono::steady_clock::now();
}

int servedConnections() {
    Places& p = places();
    std::lock_guard<std::mutex> lock(p.mutex);
    return int(p.lastProgress.size());
}

bool readWholeFile(int fd, char* buffer, size_t size, size_t* count) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO; // the file shrank after its size was taken
            *count = got;
            return false;
        }
        got += static_cast<size_t>(n);
    }
    *count = got;
    return true;
}

bool sendAll(int socket, const char* data, size_t size, size_t* sent) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = send(socket, data + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *sent = done;
            return false;
        }
        done += static_cast<size_t>(n);
        noteProgress(socket);
    }
    *sent = done;
    return true;
}

void startRequestThread(int socket) {
    auto param = std::make_unique<RequestThreadParam>(socket);
    try {
        std::thread(serveFileRequest, std::move(param)).detach();
    } catch (const std::system_error& e) {
        // param still owns the socket and closes it here.
        std::fprintf(stderr, "thread: %s\n", e.what());
    }
}

void serveFileRequest(std::unique_ptr<RequestThreadParam> param) {
    int socket = param->socket();

    unsigned char length = 0;
    ssize_t n = receiveAll(socket, reinterpret_cast<char*>(&length), 1);
    if (n < 0) {
        reportFailure("EOF", "no name came");
        return;
    }
    if (n == 0) {
        std::perror("read length error ");
        std::printf("length = %d\n", static_cast<int>(n));
        std::fflush(stdout);
        return;
    }
    std::fprintf(stderr, "length %d\n", length);

    char name[1024];
    if (length > 0 && receiveAll(socket, name, length) != length) {
        reportFailure("EOF", "the name did not come whole");
        return;
    }
    name[length] = '\0';
    std::fprintf(stderr, "filename %s\n", name);

    int fd = openServedFile(std::string(name, length));
    if (fd < 0) {
        std::perror("fopen");
        return;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        std::perror("fstat");
        close(fd);
        return;
    }
    std::fprintf(stderr, "file size %lld\n", static_cast<long long>(st.st_size));
    if (st.st_size > kLargestFile) {
        errno = EFBIG;
        std::perror("read");
        close(fd);
        return;
    }

    // The file goes out a piece at a time: a connection never holds more than one piece.
    size_t size = static_cast<size_t>(st.st_size);
    std::unique_ptr<char[]> piece(new (std::nothrow) char[kSendChunk]);
    if (!piece) {
        errno = ENOMEM;
        std::perror("read");
        close(fd);
        return;
    }
    // The length word goes out with the first piece: a small file is one segment.
    uint32_t lengthWord = htonl(static_cast<uint32_t>(size));
    std::memcpy(piece.get(), &lengthWord, 4);
    size_t sent = 0, total = 0, head = 4;
    do {
        size_t want = std::min(kSendChunk - head, size - total);
        size_t count = 0;
        if (!readWholeFile(fd, piece.get() + head, want, &count)) {
            // The length word promised the whole file; close rather than send less.
            std::perror("read");
            close(fd);
            return;
        }
        if (!sendAll(socket, piece.get(), head + want, &sent)) {
            if (total == 0 && sent < 4)
                reportFailure("write length", "the client took nothing");
            else
                reportFailure("write data", "the client took nothing");
            close(fd);
            return;
        }
        total += want;
        head = 0;
    } while (total < size);
    close(fd);
    std::fprintf(stderr, "read count %zu\n", total);
    std::fprintf(stderr, "write complete...[%zu]\n", total);
}

} // namespace filefeed
