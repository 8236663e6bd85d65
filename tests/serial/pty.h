// Peers of the serial tests, no root needed: a pseudo-terminal whose master the test holds
// (the handset opens its slave as its serial device), socat's pair of linked pseudo-terminals
// for whole runs of Handemu, and the frames of the serial stack as a peer writes them.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/filefeed/process.h"

namespace serial_test {

using namespace std::chrono_literals;
using filefeed_test::ChildProcess;

// A pseudo-terminal: the test keeps the master, slavePath() is the device to open.
class Pty {
public:
    Pty() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) {
            char name[128];
            if (ptsname_r(master_, name, sizeof name) == 0) slave_ = name;
        }
    }
    ~Pty() { closeMaster(); }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0 && !slave_.empty(); }
    int master() const { return master_; }
    const std::string& slavePath() const { return slave_; }
    void closeMaster() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

    bool send(const std::string& bytes) const {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }

    // Reads until count bytes have come or the time is out.
    std::string receive(size_t count, std::chrono::milliseconds timeout = 10s) const {
        return readFd(master_, count, timeout);
    }

    static std::string readFd(int fd, size_t count, std::chrono::milliseconds timeout) {
        std::string got;
        auto until = std::chrono::steady_clock::now() + timeout;
        char buffer[4096];
        while (got.size() < count) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, int(left.count())) <= 0) continue;
            ssize_t n = read(fd, buffer, std::min(sizeof buffer, count - got.size()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got.append(buffer, size_t(n));
        }
        return got;
    }

private:
    int master_ = -1;
    std::string slave_;
};

// socat's two linked pseudo-terminals, <dir>/emu for the handset and <dir>/peer for the test,
// ready once socat has named both. Stopped with SIGTERM when it goes.
class SocatPair {
public:
    explicit SocatPair(const std::string& dir) : dir_(dir) {
        process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"socat", "-d", "-d", "PTY,raw,echo=0,link=" + emuPath(),
                                     "PTY,raw,echo=0,link=" + peerPath()},
            dir);
        ready_ = process_->waitForStderrCount("PTY is", 2);
        // socat names a terminal just before it makes its link.
        for (int i = 0; ready_ && i < 2000 && !(exists(emuPath()) && exists(peerPath())); i++) {
            std::this_thread::sleep_for(1ms);
        }
        ready_ = ready_ && exists(emuPath()) && exists(peerPath());
    }
    bool ready() const { return ready_; }
    std::string emuPath() const { return dir_ + "/emu"; }
    std::string peerPath() const { return dir_ + "/peer"; }
    std::string log() { return process_->stderrText(); }

private:
    static bool exists(const std::string& path) {
        struct stat s;
        return stat(path.c_str(), &s) == 0;
    }
    std::string dir_;
    std::unique_ptr<ChildProcess> process_;
    bool ready_ = false;
};

// A payload of big-endian words followed by bytes.
inline std::string words(std::initializer_list<uint32_t> values, const std::string& tail = "") {
    std::string s;
    for (uint32_t v : values) {
        s += char(v >> 24);
        s += char(v >> 16);
        s += char(v >> 8);
        s += char(v);
    }
    return s + tail;
}

// A frame around the payload: flag, escaped bytes, flag.
inline std::string frame(const std::string& payload) {
    std::string s(1, '\x7e');
    for (char c : payload) {
        if (c == '\x7e' || c == '\x7d') {
            s += '\x7d';
            c = char(c ^ 0x20);
        }
        s += c;
    }
    return s + '\x7e';
}

// Takes the payloads of whole frames out of what a peer received; what follows the last flag
// stays in `pending`.
inline std::vector<std::string> unframe(std::string& pending) {
    std::vector<std::string> payloads;
    std::string current;
    bool escape = false, inside = false;
    size_t consumed = 0;
    for (size_t i = 0; i < pending.size(); i++) {
        const char c = pending[i];
        if (c == '\x7e') {
            if (inside && !current.empty()) payloads.push_back(current);
            current.clear();
            inside = true;
            escape = false;
            consumed = i + 1;
        } else if (c == '\x7d') {
            escape = true;
        } else {
            current += escape ? char(c ^ 0x20) : c;
            escape = false;
        }
    }
    pending.erase(0, consumed);
    return payloads;
}

inline uint32_t wordAt(const std::string& s, size_t at) {
    return uint32_t(uint8_t(s[at])) << 24 | uint32_t(uint8_t(s[at + 1])) << 16 |
           uint32_t(uint8_t(s[at + 2])) << 8 | uint8_t(s[at + 3]);
}

inline std::string makeTempDir(const char* stem) {
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

} // namespace serial_test
