/*
 * Opens and configures a tty, writes to it without waiting, and runs a thread that polls it for
 * input. The reader's thread sleeps in poll on the tty and a pipe; other threads set an atomic
 * flag and then write a byte to the pipe, so the flag is seen at once. Received bytes, room to
 * write and the end of the device reach the sink from that thread. The descriptor stays the
 * caller's: it must remain open until stop() has returned.
 */
#include "port/hostserial.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// B0 marks a rate that is not listed, such as 14400; callers must test for it, since as a real
// speed it means hang up.
speed_t speedOf(int32_t baud) {
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

} // namespace

bool hostSerialTermios(const HostSerialLine& line, termios* t) {
    const speed_t speed = speedOf(line.baud);
    if (speed == B0) {
        return false;
    }
    // Goes first because it resets the character size and parity that the lines below choose.
    cfmakeraw(t);
    t->c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | CRTSCTS);
    t->c_cflag |= CREAD | CLOCAL | (line.size == 7 ? CS7 : CS8);
    t->c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
    if (line.parity == 1 || line.parity == 2) {
        t->c_cflag |= PARENB | (line.parity == 1 ? PARODD : 0);
        t->c_iflag |= INPCK;
    }
    if (line.flow == 1) {
        t->c_cflag |= CRTSCTS;
    } else if (line.flow == 2) {
        t->c_iflag |= IXON | IXOFF;
    }
    // A read is satisfied by a single byte, with no timer between bytes.
    t->c_cc[VMIN] = 1;
    t->c_cc[VTIME] = 0;
    cfsetispeed(t, speed);
    cfsetospeed(t, speed);
    return true;
}

int hostSerialOpen(const char* path) {
    int fd;
    do {
        // O_NONBLOCK also keeps the open from waiting for a carrier signal.
        fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool hostSerialIsTty(int fd) {
    struct stat s;
    return fstat(fd, &s) == 0 && S_ISCHR(s.st_mode) && isatty(fd);
}

int hostSerialApply(int fd, const HostSerialLine& line, termios* applied) {
    termios t;
    if (tcgetattr(fd, &t) != 0) {
        return -1;
    }
    // An unlisted rate ends here with the device's settings untouched.
    if (!hostSerialTermios(line, &t)) {
        return -2;
    }
    if (applied) {
        *applied = t;
    }
    return tcsetattr(fd, TCSANOW, &t) == 0 ? 0 : -2;
}

void hostSerialRaiseModemLines(int fd) {
    // A pseudo-terminal has no modem lines and answers ENOTTY or EINVAL: nothing to raise.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &lines);
}

int32_t hostSerialWrite(int fd, const void* data, int32_t length) {
    if (length <= 0) {
        return 0;
    }
    ssize_t n;
    // Only an interrupted call is repeated. A short count is returned as it is, so the caller
    // keeps the rest: 100 bytes with room for 60 give 60.
    do {
        n = write(fd, data, size_t(length));
    } while (n < 0 && errno == EINTR);
    if (n >= 0) {
        return int32_t(n);
    }
    return errno == EAGAIN || errno == EWOULDBLOCK ? kSerialWouldBlock : kSerialFailed;
}

void hostSerialClose(int fd) {
    if (fd >= 0) {
        close(fd);
    }
}

bool HostSerialReader::start(int fd, Sink* sink) {
    if (started_) {
        return false;
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    // All fields are set before the thread is created, as it reads them from its first step.
    fd_ = fd;
    sink_ = sink;
    wakeRead_ = pipeEnds[0];
    wakeWrite_ = pipeEnds[1];
    stopping_ = false;
    wantWrite_ = false;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, run, this) != 0) {
        close(wakeRead_);
        close(wakeWrite_);
        wakeRead_ = wakeWrite_ = -1;
        return false;
    }
    thread_ = thread;
    started_ = true;
    return true;
}

void HostSerialReader::wake() {
    const char one = 1;
    // A full pipe wakes the thread as well.
    ssize_t ignored = write(wakeWrite_, &one, 1);
    (void)ignored;
}

void HostSerialReader::wantWritable() {
    if (!started_) {
        return;
    }
    // The flag is set before the wake, so the thread finds it when it builds its next poll set.
    wantWrite_ = true;
    wake();
}

void HostSerialReader::stop() {
    if (!started_) {
        return;
    }
    stopping_ = true;
    wake();
    // Joining means no sink call can follow, and the pipe can be closed. A sink callback must not
    // call this, as the thread would be joining itself.
    pthread_join(pthread_t(thread_), nullptr);
    close(wakeRead_);
    close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
    started_ = false;
}

void* HostSerialReader::run(void* self) {
    prctl(PR_SET_NAME, "hm-serial");
    static_cast<HostSerialReader*>(self)->loop();
    return nullptr;
}

void HostSerialReader::loop() {
    uint8_t buffer[2048];
    bool deviceOpen = true;
    while (!stopping_) {
        const bool writeWanted = wantWrite_;
        // poll skips a negative descriptor and gives it no events, so a device that has ended
        // stays quiet while the pipe still works.
        pollfd fds[2] = {{deviceOpen ? fd_ : -1, short(POLLIN | (writeWanted ? POLLOUT : 0)), 0},
                         {wakeRead_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            continue; // EINTR
        }
        if (fds[1].revents) {
            char drain[64];
            // Empties the non-blocking pipe, so several wakes cost one turn and poll does not
            // return again for old bytes.
            while (read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        const short events = fds[0].revents;
        bool ends = false;
        // Input is tested before hang-up, so bytes still buffered when the device goes away are
        // delivered before ended().
        if (events & POLLIN) {
            const ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                sink_->received(buffer, int(n));
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                ends = true;
            }
        } else if (events & (POLLHUP | POLLERR | POLLNVAL)) {
            ends = true;
        }
        if (ends) {
            // Only the wake pipe is watched from now on: the port waits for its close.
            deviceOpen = false;
            sink_->ended();
            continue;
        }
        // The request is cleared before the callback, so a wantWritable() made inside writable()
        // counts as a new one.
        if ((events & POLLOUT) && wantWrite_.exchange(false)) {
            sink_->writable();
        }
    }
}
