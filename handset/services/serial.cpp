/*
 * Moves bytes between one tty and the VM through one static port. Incoming chunks pass from the
 * reader thread through RingSink into the ring, and MH_serRead takes them out, both under the
 * global lock. Outgoing bytes go straight to the descriptor; the reader takes part only after a
 * refused write, through wantWritable. MH_serOpen starts the reader once index, options and line
 * settings are settled, and stores the descriptor last, since read, write and close take port.fd
 * as the sign of an open port.
 */
#include "handset/services/serial.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "handset/services/config.h"
#include "handset/services/console.h"
#include "handset/services/handset_events.h"
#include "handset/services/service_hooks.h"
#include "port/global_lock.h"

namespace {

constexpr int32_t kRingMask = kSerialRingBytes - 1;
static_assert((kSerialRingBytes & kRingMask) == 0, "the ring wraps with a mask");

// The record lives in this frame, so the pointer is good only until handsetPostEvent returns.
void post(int32_t code) {
    HandsetSerialNotification n{0, code};
    handsetPostEvent(HANDSET_SERIAL, reinterpret_cast<intptr_t>(&n));
}

// The reader thread's side of the port.
class RingSink final : public HostSerialReader::Sink {
public:
    void received(const uint8_t* bytes, int count) override;
    void writable() override { post(kSerialWritable); }
    void ended() override;
};

// The port. The ring and the flags the reader sets are guarded by the global lock; the rest is
// the VM thread's.
struct SerialPort {
    int fd = -1; // -1 closed
    HostSerialReader reader;
    RingSink sink;
    termios applied{};
    uint8_t ring[kSerialRingBytes];
    // The write position is not stored: it is readIndex + count, wrapped. The count also tells a
    // full ring from an empty one, where both positions would be equal.
    int32_t readIndex = 0;
    int32_t count = 0;
    bool overflowing = false; // bytes were dropped and none stored since
    bool ended = false;       // the device went away
    int64_t dropped = 0;
};
SerialPort port;

// The caller holds the global lock. The old bytes stay in the array, but a count of 0 puts them
// out of reach.
void resetRingLocked() {
    port.readIndex = 0;
    port.count = 0;
    port.overflowing = false;
    port.ended = false;
    port.dropped = 0;
}

// Keeps the older bytes: what does not fit is cut from the end of the new chunk. With 10 bytes
// free and 15 arriving, 10 are stored, dropped grows by 5 and an overflow is posted in place of
// the data notification.
void RingSink::received(const uint8_t* bytes, int n) {
    OsDepLockGuard lock;
    const int32_t stored = std::min<int32_t>(n, kSerialRingBytes - port.count);
    for (int32_t i = 0; i < stored; i++) {
        // With readIndex 2000 and count 100 the first byte lands at 2100 & 2047 = 52.
        port.ring[(port.readIndex + port.count + i) & kRingMask] = bytes[i];
    }
    port.count += stored;
    if (stored > 0) {
        port.overflowing = false;
    }
    if (stored < n) {
        port.dropped += n - stored;
        // Reported once per overflow: the next report needs a byte stored in between.
        if (!port.overflowing) {
            port.overflowing = true;
            post(kSerialOverflow);
        }
    } else if (stored > 0) {
        post(kSerialData);
    }
}

void RingSink::ended() {
    OsDepLockGuard lock;
    port.ended = true;
    // Whoever waits for bytes hears of it and finds the end.
    post(kSerialData);
}

// The decimal value of the text: an optional sign, then digits only; anything else, an empty
// text or a value beyond 32 bits is 0.
int32_t decimalValue(const char* text, int32_t length) {
    int32_t i = 0;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        i++;
    }
    int64_t value = 0;
    for (; i < length; i++) {
        if (text[i] < '0' || text[i] > '9') {
            return 0;
        }
        value = value * 10 + (text[i] - '0');
        // Tested at each digit, so the 64-bit value cannot overflow however long the text is. The
        // limit is on the magnitude, so -2147483648 gives 0 too.
        if (value > INT32_MAX) {
            return 0;
        }
    }
    return int32_t(negative ? -value : value);
}

// Whether the first n bytes of text are the start of word.
bool prefixOf(const char* text, int32_t n, const char* word) {
    // A text longer than the word is no prefix, so "sizes" does not match "size". An n of 0 would
    // match every word; MH_serParseOption turns away empty names and values before it gets here.
    return int32_t(std::strlen(word)) >= n && std::strncmp(text, word, size_t(n)) == 0;
}

// The index of the first word of which the text is a prefix, or -1.
int32_t wordIndex(const char* text, int32_t n, std::initializer_list<const char*> words) {
    int32_t i = 0;
    for (const char* w : words) {
        if (prefixOf(text, n, w)) {
            return i;
        }
        i++;
    }
    return -1;
}

} // namespace

const char* serialDevicePath() {
    const char* path = std::getenv("HANDEMU_SERIAL");
    return path && *path ? path : "/dev/ttyS0";
}

int32_t MH_serFindChar(const char* text, int32_t start, int32_t length, int32_t c) {
    if (!text || start < 0) {
        return -1;
    }
    for (int32_t i = start; length < 0 ? text[i] != 0 : i < length; i++) {
        if (text[i] == char(c)) {
            return i;
        }
    }
    return -1;
}

int32_t MH_serParseOption(const char* text, int32_t length, int32_t* baud, int32_t* flow,
                          int32_t* size, int32_t* parity) {
    const int32_t equals = MH_serFindChar(text, 0, length, '=');
    // Without '=' the index is -1, with an empty name it is 0, and "size=" has equals + 1 = 5 =
    // length; all three end here.
    if (equals <= 0 || equals + 1 >= length) {
        return -9;
    }
    const char* value = text + equals + 1;
    const int32_t valueLength = length - equals - 1;
    if (prefixOf(text, equals, "baudrate")) {
        const int32_t rate = decimalValue(value, valueLength);
        if (rate != 9600 && rate != 19200 && rate != 38400 && rate != 57600 && rate != 115200) {
            return -16;
        }
        *baud = rate;
    } else if (prefixOf(text, equals, "parity")) {
        // The index is the setting itself: 0 none, 1 odd, 2 even, so the order of the words
        // matters. "o" is enough for odd.
        const int32_t p = wordIndex(value, valueLength, {"no", "odd", "even"});
        if (p < 0) {
            return -9;
        }
        *parity = p;
    } else if (prefixOf(text, equals, "size")) {
        const int32_t bits = decimalValue(value, valueLength);
        if (bits != 7 && bits != 8) {
            return -16;
        }
        *size = bits;
    } else if (prefixOf(text, equals, "flow")) {
        const int32_t f = wordIndex(value, valueLength, {"no", "hardware", "software"});
        if (f < 0) {
            return -9;
        }
        *flow = f;
    } else {
        return -16;
    }
    return 0;
}

namespace {

// Every option of the text into line; 0 or the first failing option's code.
int32_t parseOptions(const char* options, HostSerialLine* line) {
    if (!options) {
        return 0;
    }
    const int32_t length = int32_t(strnlen(options, 4096));
    int32_t start = 0;
    // An empty piece between two commas fails with -9, but one comma at the very end is accepted:
    // for "size=8," start becomes 7, the length, and the loop ends. A repeated name keeps the last
    // value.
    while (start < length) {
        int32_t end = MH_serFindChar(options, start, length, ',');
        if (end < 0) {
            end = length;
        }
        const int32_t code = MH_serParseOption(options + start, end - start, &line->baud,
                                               &line->flow, &line->size, &line->parity);
        if (code != 0) {
            return code;
        }
        start = end + 1;
    }
    return 0;
}

} // namespace

void MH_serInit() {
    MH_serClose(0);
}

int32_t MH_serOpen(int32_t index, const char* options) {
    char value[8];
    if (MH_sysGetProperty("MAXSERIALNUM", value, sizeof value) != 0 || index < 0 ||
        index >= decimalValue(value, int32_t(strnlen(value, sizeof value)))) {
        return -16;
    }
    if (port.fd >= 0) {
        return -10;
    }
    HostSerialLine line;
    if (int32_t code = parseOptions(options, &line); code != 0) {
        return code;
    }
    const char* path = serialDevicePath();
    const int fd = hostSerialOpen(path);
    if (fd < 0) {
        osDepPrintf("unable to open the port %s(%d)\n", path, errno);
        return -1;
    }
    if (!hostSerialIsTty(fd)) {
        osDepPrintf("File handle is not a comm handle.\n");
        hostSerialClose(fd);
        return -1;
    }
    termios applied{};
    const int set = hostSerialApply(fd, line, &applied);
    if (set == -1) {
        osDepPrintf("Handle the error!\n");
        hostSerialClose(fd);
        return -1;
    }
    // Only -1 makes the open fail; another nonzero result is logged and the open goes on.
    if (set != 0) {
        osDepPrintf("Comport Set Error\n");
    }
    hostSerialRaiseModemLines(fd);
    osDepPrintf("serial Open success\n");
    {
        // Has to come before the reader starts, or bytes it had already stored would be thrown
        // away.
        OsDepLockGuard lock;
        resetRingLocked();
    }
    if (!port.reader.start(fd, &port.sink)) {
        osDepPrintf("Error(0x%x)", unsigned(errno));
        osDepPrintf("Unable to create Read thread\n");
        hostSerialClose(fd);
        return -1;
    }
    port.fd = fd;
    port.applied = applied;
    return 0;
}

int32_t MH_serRead(int32_t, void* buffer, int32_t n) {
    if (port.fd < 0 || (!buffer && n > 0)) {
        return -1;
    }
    OsDepLockGuard lock;
    if (port.count == 0) {
        return port.ended ? -1 : -19;
    }
    const int32_t taken = std::min(std::max(n, 0), port.count);
    auto* out = static_cast<uint8_t*>(buffer);
    // Two copies take the data across the end of the array: with readIndex 2040 and 20 bytes
    // taken, 8 come from the end and 12 from the start, and readIndex becomes 2060 & 2047 = 12.
    const int32_t first = std::min(taken, kSerialRingBytes - port.readIndex);
    std::memcpy(out, port.ring + port.readIndex, size_t(first));
    std::memcpy(out + first, port.ring, size_t(taken - first));
    port.readIndex = (port.readIndex + taken) & kRingMask;
    port.count -= taken;
    return taken;
}

int32_t MH_serWrite(int32_t, const void* data, int32_t n) {
    if (port.fd < 0 || (!data && n > 0)) {
        return -1;
    }
    const int32_t written = hostSerialWrite(port.fd, data, n);
    if (written == kSerialWouldBlock) {
        // The reader reports the room once it comes.
        port.reader.wantWritable();
        return -19;
    }
    if (written < 0) {
        osDepPrintf("Write Error = 0x%x\n", unsigned(errno));
        return -1;
    }
    return written;
}

void MH_serClose(int32_t) {
    if (port.fd < 0) {
        return;
    }
    // The reader must be done with the descriptor before it is closed, as the system may give the
    // same number to another file. This runs outside the lock, which the reader's callbacks take
    // as well.
    port.reader.stop();
    hostSerialClose(port.fd);
    port.fd = -1;
    OsDepLockGuard lock;
    resetRingLocked();
}

// Leaves the byte in the ring. It need not ask whether the port is open: closing empties the ring,
// so a closed port answers -1.
int32_t MH_serPeekByte() {
    OsDepLockGuard lock;
    return port.count > 0 ? port.ring[port.readIndex] : -1;
}

bool MH_serIsOpen() {
    return port.fd >= 0;
}

bool MH_serAppliedTermios(termios* out) {
    if (port.fd < 0) {
        return false;
    }
    *out = port.applied;
    return true;
}

int32_t MH_serRingCount() {
    OsDepLockGuard lock;
    return port.count;
}

int64_t MH_serDroppedBytes() {
    OsDepLockGuard lock;
    return port.dropped;
}
