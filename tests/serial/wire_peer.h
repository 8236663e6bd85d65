// A peer of the serial stack for the tests: it reads the handset's frames on its end of the
// line and answers them as the far side of the sockets and datagrams would.
#pragma once

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/serial/pty.h"

namespace serial_test {

// The peer of the serial stack: runs a TCP connection to example.org:80 that answers a
// request with a text, refuses refused.example, and a UDP one that answers with "pong" from
// 10.0.0.1:5000; it records what it is asked.
class WirePeer {
public:
    // fd: the peer's end of the line.
    explicit WirePeer(int fd) : fd_(fd), thread_([this] { run(); }) {}
    ~WirePeer() {
        stop_ = true;
        thread_.join();
    }
    // What the peer was asked, once it has heard `entries` requests (the last ones may still
    // be on their way when the program has ended), and the bytes written to its stream.
    std::vector<std::string> log(size_t entries) {
        std::unique_lock lock(mutex_);
        heard_.wait_for(lock, 10s, [&] { return log_.size() >= entries; });
        return log_;
    }
    std::string written() {
        std::lock_guard lock(mutex_);
        return written_;
    }

private:
    void note(const std::string& entry) {
        std::lock_guard lock(mutex_);
        log_.push_back(entry);
        heard_.notify_all();
    }
    void answer(const std::string& payload) {
        const std::string bytes = frame(payload);
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            done += size_t(n);
        }
    }
    void handle(const std::string& p) {
        const uint32_t cmd = wordAt(p, 0), type = wordAt(p, 4), fd = wordAt(p, 8),
                       pcfd = wordAt(p, 12);
        switch (cmd) {
        case 11: {
            const std::string host = p.substr(24, wordAt(p, 20));
            note("connect " + std::string(type ? "tcp " : "udp ") + host + ":" +
                 std::to_string(wordAt(p, 16)));
            answer(words({11, type, fd, host == "refused.example" ? ~0u : (type ? 7u : 8u)}));
            break;
        }
        case 13: {
            // It takes at most 7 bytes at once: the stream sends the rest again.
            const uint32_t taken = std::min<uint32_t>(wordAt(p, 16), 7);
            {
                std::lock_guard lock(mutex_);
                written_ += p.substr(20, taken);
            }
            answer(words({13, type, fd, pcfd, taken}));
            break;
        }
        case 12: {
            const uint32_t n = std::min<size_t>(wordAt(p, 16), std::min<size_t>(10, reply_.size()));
            if (n == 0) {
                answer(words({12, type, fd, pcfd, 0x80000000u})); // the end of the stream
            } else {
                answer(words({12, type, fd, pcfd, n}, reply_.substr(0, n)));
                reply_.erase(0, n);
            }
            break;
        }
        case 18: {
            const std::string to = p.substr(20, 6);
            char address[32];
            std::snprintf(address, sizeof address, "%d.%d.%d.%d:%d", uint8_t(to[0]), uint8_t(to[1]),
                          uint8_t(to[2]), uint8_t(to[3]), uint8_t(to[4]) << 8 | uint8_t(to[5]));
            note("datagram \"" + p.substr(26) + "\" to " + address + " on " + std::to_string(pcfd));
            answer(words({18, type, fd, pcfd, wordAt(p, 16)}));
            break;
        }
        case 17:
            answer(words({17, type, fd, pcfd, 4},
                         std::string("\x0a\x00\x00\x01\x13\x88", 6) + "pong"));
            break;
        case 14: note("close " + std::to_string(pcfd)); break;
        default: note("unknown " + std::to_string(cmd)); break;
        }
    }
    void run() {
        std::string pending;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) {
                std::this_thread::sleep_for(5ms); // no handset on the line yet
                continue;
            }
            pending.append(buffer, size_t(n));
            for (const std::string& payload : unframe(pending)) handle(payload);
        }
    }
    const int fd_;
    std::mutex mutex_;
    std::condition_variable heard_;
    std::vector<std::string> log_;
    std::string written_;
    std::string reply_ = "HTTP/1.0 200 OK\r\n\r\nhello over the wire";
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace serial_test
