// Serial ports on Linux ttys (the stand-in for a Windows COM port with overlapped reads and
// writes): a non-blocking open, raw line settings, and a reader thread that waits on the tty
// and a wake pipe, hands over what arrives and reports once when there is room to write again.
// Nothing here ever blocks the caller.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstdint>

// The line as the handset asks for it.
struct HostSerialLine {
    int32_t baud = 115200; // 9600, 19200, 38400, 57600 or 115200
    int32_t size = 8;      // data bits: 7 or 8
    int32_t parity = 0;    // 0 none, 1 odd, 2 even
    int32_t flow = 0;      // 0 none, 1 hardware (RTS/CTS), 2 software (XON/XOFF)
};

// Results besides byte counts.
enum HostSerialError : int32_t {
    kSerialFailed = -1,
    kSerialWouldBlock = -2, // no room to write right now
};

// Raw settings for the line over what the device had: no echo, no line editing, no
// translation, the receiver on, one stop bit. False for a rate the host has no constant for.
bool hostSerialTermios(const HostSerialLine& line, termios* inOut);

// Opens the device for reading and writing, non-blocking, never as the controlling terminal,
// closed on exec; -1 with errno set.
int hostSerialOpen(const char* path);
bool hostSerialIsTty(int fd);
// 0 applied; -1 the current settings cannot be read; -2 they cannot be applied. What was
// applied goes to *applied when given.
int hostSerialApply(int fd, const HostSerialLine& line, termios* applied = nullptr);
// Raises DTR and RTS; a device without modem lines (a pseudo-terminal) is left as it is.
void hostSerialRaiseModemLines(int fd);
// Bytes written (what fits), kSerialWouldBlock when nothing fits, kSerialFailed.
int32_t hostSerialWrite(int fd, const void* data, int32_t length);
void hostSerialClose(int fd);

// The reader thread of one open port.
class HostSerialReader {
public:
    // Called on the reader thread.
    struct Sink {
        virtual void received(const uint8_t* bytes, int count) = 0;
        // There is room to write again (once per wantWritable).
        virtual void writable() = 0;
        // The device went away or a read failed: the thread ends.
        virtual void ended() = 0;

    protected:
        ~Sink() = default;
    };

    HostSerialReader() = default;
    HostSerialReader(const HostSerialReader&) = delete;
    HostSerialReader& operator=(const HostSerialReader&) = delete;
    ~HostSerialReader() { stop(); }

    // Starts the thread on fd; false when the wake pipe or the thread cannot be made.
    bool start(int fd, Sink* sink);
    // The next time the device takes bytes, writable() is called once.
    void wantWritable();
    // Wakes the thread and waits until it has ended. Never call it holding a lock that the
    // sink takes.
    void stop();
    bool running() const { return started_; }

private:
    static void* run(void* self);
    void loop();
    void wake();

    int fd_ = -1;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    Sink* sink_ = nullptr;
    unsigned long thread_ = 0;
    bool started_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> wantWrite_{false};
};
