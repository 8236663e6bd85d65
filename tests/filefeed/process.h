// Small helpers for driving Filefeed (and other servers) as child processes over loopback.
#pragma once

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace filefeed_test {

using namespace std::chrono_literals;

// A child process whose standard output and error are collected while it runs. It and what it
// forks are stopped with SIGTERM when the object goes.
class ChildProcess {
public:
    // The pipe ends are close-on-exec, so the program keeps only descriptors 1 and 2 of them, and
    // programs started later do not hold this child's pipes open.
    ChildProcess(const std::vector<std::string>& argv, const std::string& directory) {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            // Its own group, so that what it forks goes with it.
            setpgid(0, 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            if (chdir(directory.c_str()) != 0) _exit(126);
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        // Set on both sides of the fork, so the group exists whichever process runs first.
        setpgid(pid_, pid_);
        // With a write end still open here, collect would never see the end of the output and the
        // join would hang.
        close(out[1]);
        close(err[1]);
        reader_ = std::thread([this, o = out[0], e = err[0]] { collect(o, e); });
    }

    ~ChildProcess() {
        // A child already reaped is not signalled, since its pid may belong to another process by
        // then.
        if (!exited_) {
            kill(-pid_, SIGTERM);
            int status;
            waitpid(pid_, &status, 0);
        }
        reader_.join();
    }

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool waitForStderr(const std::string& text, std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        // Looks through all the output so far, so text that came earlier counts at once. closed_
        // ends the wait early when no more can come, and the second search tells the two cases
        // apart.
        return changed_.wait_for(lock, timeout, [&] {
            return stderr_.find(text) != std::string::npos || closed_;
        }) && stderr_.find(text) != std::string::npos;
    }

    // Waits until text has appeared count times on standard error.
    bool waitForStderrCount(const std::string& text, int count,
                            std::chrono::milliseconds timeout = 10s) {
        std::unique_lock lock(mutex_);
        // Counts from the start of the output without overlaps, so a caller expecting one more
        // must add what it has already seen.
        auto enough = [&] {
            int seen = 0;
            for (size_t at = stderr_.find(text); at != std::string::npos;
                 at = stderr_.find(text, at + text.size()))
                ++seen;
            return seen >= count;
        };
        return changed_.wait_for(lock, timeout, [&] { return enough() || closed_; }) && enough();
    }

    std::string stdoutText() {
        std::lock_guard lock(mutex_);
        return stdout_;
    }
    std::string stderrText() {
        std::lock_guard lock(mutex_);
        return stderr_;
    }

    pid_t pid() const { return pid_; }

    bool running() {
        if (exited_) return false;
        int status;
        // waitpid reports an exit only once, so the status is kept here for waitExit.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            status_ = status;
        }
        return !exited_;
    }

    // The exit code, or -1 if the process is still running after the timeout or died by a
    // signal.
    int waitExit(std::chrono::milliseconds timeout = 10s) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
        if (!exited_) return -1;
        // The process may end before its last output is read; this lets the reader finish so that
        // the text is complete. The limit covers a forked process that still holds the pipes.
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 5s, [&] { return closed_; });
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    }

private:
    // Runs on reader_ and drains both pipes together, so that the child does not block on a full
    // one.
    void collect(int out, int err) {
        pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
        int open = 2;
        char buffer[4096];
        while (open > 0) {
            if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
            for (int i = 0; i < 2; ++i) {
                // A finished stream has fd -1, which poll skips. POLLHUP matters because a closed
                // pipe with nothing left reports only that, and read then returns 0.
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    close(fds[i].fd);
                    fds[i].fd = -1;
                    --open;
                    continue;
                }
                std::lock_guard lock(mutex_);
                (i == 0 ? stdout_ : stderr_).append(buffer, size_t(n));
                changed_.notify_all();
            }
        }
        std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::thread reader_;
    // Guards stdout_, stderr_ and closed_, which the reader writes; the reader does not touch
    // pid_, exited_ or status_.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string stdout_, stderr_;
    bool closed_ = false;
};

// A loopback port nobody listens on right now.
inline uint16_t freeLoopbackPort() {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose. The close below gives the port up again, so it is not
    // reserved for the caller.
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

inline int connectLoopback(uint16_t port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

inline bool sendBytes(int s, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part; MSG_NOSIGNAL makes a closed peer return false instead of
        // raising SIGPIPE.
        ssize_t n = send(s, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Everything the peer sends until it closes.
inline std::string receiveToEnd(int s) {
    std::string data;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        ssize_t n = recv(s, buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        // An error ends the data like a close does, so a reset gives whatever came before it.
        if (n <= 0) break;
        data.append(buffer.data(), size_t(n));
    }
    return data;
}

inline std::string request(const std::string& name) {
    // The length is a single byte, so a name may have at most 255 characters: "sub/inner.txt"
    // becomes the byte 13 and then its 13 characters.
    return std::string(1, char(name.size())) + name;
}

// One whole FileFetch exchange; the raw reply, empty when the server closed without one.
inline std::string fetchRaw(uint16_t port, const std::string& name) {
    int s = connectLoopback(port);
    if (s < 0) return "<connect failed>";
    sendBytes(s, request(name));
    std::string reply = receiveToEnd(s);
    close(s);
    return reply;
}

inline std::string lengthWord(uint32_t n) {
    // Big-endian: 1000 is 0x3E8 and gives the bytes 00 00 03 E8.
    return {char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}

} // namespace filefeed_test
