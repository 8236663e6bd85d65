#include "tools/filefeed/filefeed.h"

#include <arpa/inet.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace filefeed {

namespace {

std::string servedRoot; // real path, no trailing slash except for "/"

// The protocol's length word is a signed 32-bit count.
constexpr off_t kLargestFile = INT32_MAX;

bool hasDotDotComponent(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

bool isBelowRoot(const char* resolved) {
    if (servedRoot == "/") return true;
    size_t n = servedRoot.size();
    return std::strncmp(resolved, servedRoot.c_str(), n) == 0 && resolved[n] == '/';
}

// Receives exactly size bytes; the last recv result (size on success, 0 at an early end,
// negative on an error).
ssize_t receiveAll(int socket, char* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        ssize_t n = recv(socket, buffer + got, size - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

} // namespace

RequestThreadParam::~RequestThreadParam() {
    if (socket_ >= 0) close(socket_);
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
    char* resolved = realpath(directory.c_str(), nullptr);
    if (!resolved) return false;
    servedRoot = resolved;
    std::free(resolved);
    return true;
}

int openServedFile(const std::string& name) {
    if (name.empty()) {
        errno = ENOENT;
        return -1;
    }
    if (name.find('\0') != std::string::npos || name[0] == '/' || hasDotDotComponent(name)) {
        errno = EACCES;
        return -1;
    }
    std::string path = servedRoot == "/" ? "/" + name : servedRoot + "/" + name;
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved) return -1;
    if (!isBelowRoot(resolved)) {
        std::free(resolved);
        errno = EACCES;
        return -1;
    }
    // O_NONBLOCK keeps a FIFO from stalling the open; O_NOFOLLOW catches a link swapped in
    // since realpath.
    int fd = open(resolved, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    std::free(resolved);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0) {
        int error = errno;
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

FileImage::~FileImage() {
    if (mapped_)
        munmap(const_cast<char*>(data_), size_);
    else
        delete[] data_;
}

bool FileImage::load(int fd, size_t size) {
    size_ = size;
    if (size == 0) return true;
    // A mapping spares the copy; a file that shrinks later makes the send fail with EFAULT.
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (map != MAP_FAILED) {
        data_ = static_cast<const char*>(map);
        mapped_ = true;
        return true;
    }
    char* buffer = new (std::nothrow) char[size];
    if (!buffer) {
        errno = ENOMEM;
        size_ = 0;
        return false;
    }
    data_ = buffer;
    size_t count = 0;
    if (!readWholeFile(fd, buffer, size, &count)) {
        size_ = count;
        return false;
    }
    return true;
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
        std::perror("EOF");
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
        std::perror("EOF");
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
    FileImage image;
    bool whole = image.load(fd, static_cast<size_t>(st.st_size));
    std::fprintf(stderr, "read count %zu\n", image.size());
    close(fd);
    if (!whole) {
        // The length word promises the whole file; close rather than send less.
        std::perror("read");
        return;
    }

    uint32_t lengthWord = htonl(static_cast<uint32_t>(image.size()));
    size_t sent = 0;
    if (!sendAll(socket, reinterpret_cast<const char*>(&lengthWord), 4, &sent)) {
        std::perror("write length");
        return;
    }
    if (!sendAll(socket, image.data(), image.size(), &sent)) {
        std::perror("write data");
        return;
    }
    std::fprintf(stderr, "write complete...[%zu]\n", sent);
}

} // namespace filefeed
