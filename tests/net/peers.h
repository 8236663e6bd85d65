// Network peers of the tests: socat, dnsmasq, tinyproxy and the like run as children on
// loopback ports, ready once they say so, stopped with SIGTERM when the peer goes away.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "tests/filefeed/process.h"

namespace net_test {

using filefeed_test::ChildProcess;

struct Peer {
    std::unique_ptr<ChildProcess> process;
    uint16_t port = 0;
    bool ready = false;
};

// A loopback UDP port nobody holds right now (on every address of 127/8 that is asked).
inline uint16_t freeUdpPort(const std::vector<const char*>& addresses = {"127.0.0.1"}) {
    for (int attempt = 0; attempt < 50; attempt++) {
        int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, addresses[0], &a.sin_addr);
        bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        close(s);
        const uint16_t port = ntohs(a.sin_port);
        bool taken = false;
        for (const char* other : addresses) {
            int t = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in b{};
            b.sin_family = AF_INET;
            b.sin_port = htons(port);
            inet_pton(AF_INET, other, &b.sin_addr);
            taken |= bind(t, reinterpret_cast<sockaddr*>(&b), sizeof b) != 0;
            close(t);
        }
        if (!taken) return port;
    }
    return 0;
}

// socat listening on a port of its own choosing (TCP) that it names in its "listening on"
// line.
inline Peer socatTcp(const std::string& address, const std::string& options = "fork") {
    Peer p;
    p.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"socat", "-d", "-d",
                                 "TCP-LISTEN:0,bind=127.0.0.1,reuseaddr" +
                                     (options.empty() ? "" : "," + options),
                                 address},
        ".");
    p.ready = p.process->waitForStderr("listening on");
    std::smatch m;
    const std::string err = p.process->stderrText();
    if (std::regex_search(err, m, std::regex("listening on AF=2 127\\.0\\.0\\.1:(\\d+)"))) {
        p.port = uint16_t(std::stoi(m[1]));
    }
    p.ready = p.ready && p.port != 0;
    return p;
}

// The echo: every connection gets back what it sends.
inline Peer socatEcho() {
    return socatTcp("PIPE");
}

// One connection: the file's bytes, then the close.
inline Peer socatFile(const std::string& path) {
    return socatTcp("OPEN:" + path + ",rdonly", "");
}

// Every datagram comes back to its sender.
inline Peer socatUdpEcho() {
    Peer p;
    p.port = freeUdpPort();
    p.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"socat", "-d", "-d",
                                 "UDP4-RECVFROM:" + std::to_string(p.port) + ",bind=127.0.0.1,fork",
                                 "PIPE"},
        ".");
    p.ready = p.process->waitForStderr("receiving on");
    return p;
}

// Waits until text shows on the child's standard output or error.
inline bool waitForOutput(ChildProcess& p, const std::string& text,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (p.stdoutText().find(text) != std::string::npos ||
            p.stderrText().find(text) != std::string::npos) {
            return true;
        }
        if (!p.running()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// python3's http.server over a folder, on a port of its choosing.
inline Peer pythonHttpServer(const std::string& folder) {
    Peer p;
    p.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"python3", "-u", "-m", "http.server", "--bind", "127.0.0.1",
                                 "--directory", folder, "0"},
        folder);
    p.ready = waitForOutput(*p.process, "Serving HTTP on");
    std::smatch m;
    const std::string out = p.process->stdoutText();
    if (std::regex_search(out, m, std::regex("Serving HTTP on 127\\.0\\.0\\.1 port (\\d+)"))) {
        p.port = uint16_t(std::stoi(m[1]));
    }
    p.ready = p.ready && p.port != 0;
    return p;
}

// tinyproxy on a free loopback port, its configuration beside the given folder's files.
inline Peer tinyproxy(const std::string& folder) {
    Peer p;
    p.port = filefeed_test::freeLoopbackPort();
    const std::string conf = folder + "/tinyproxy.conf";
    if (FILE* f = std::fopen(conf.c_str(), "w")) {
        std::fprintf(f, "Port %u\nListen 127.0.0.1\nAllow 127.0.0.1\n", unsigned(p.port));
        std::fclose(f);
    }
    p.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"tinyproxy", "-d", "-c", conf}, folder);
    p.ready = waitForOutput(*p.process, "Starting main loop");
    return p;
}

// A listening loopback socket of the test's own, for peers that the test drives itself.
class Listener {
public:
    Listener() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 4);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { close(fd_); }
    uint16_t port() const { return port_; }
    int fd() const { return fd_; }
    int accept() { return ::accept(fd_, nullptr, nullptr); }

private:
    int fd_;
    uint16_t port_;
};

// Resets a connection (the peer sees ECONNRESET, not an orderly close).
inline void resetConnection(int fd) {
    linger hard{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    close(fd);
}

// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~RefusingPort() { close(fd_); }
    uint16_t port() const { return port_; }

private:
    int fd_;
    uint16_t port_;
};

} // namespace net_test
