// The handset's serial port ("comm:1", COM1 of the handset) on a Linux tty: the device is the
// setting HANDEMU_SERIAL (default /dev/ttyS0). An open parses the platform's option text into
// the line settings and starts the reader thread, which moves every byte that arrives into a
// ring of 2048 bytes under the global lock and posts handset event 10 (serial notification
// {port, code}). Reads take from the ring; writes move what the device takes at once and
// never wait: when nothing fits they answer -19, and {port, 1} follows once there is room.
#pragma once

#include <termios.h>

#include <cstdint>

#include "port/hostserial.h"

constexpr int32_t kSerialRingBytes = 2048;

// Notification codes of handset event 10.
enum HandsetSerialCode : int32_t {
    kSerialData = 0,     // bytes arrived
    kSerialWritable = 1, // there is room to write again after a -19
    kSerialOverflow = 2, // the ring was full and bytes were dropped (once per overflow)
};

// The record that handset event 10 points at.
struct HandsetSerialNotification {
    int32_t port; // the port index, 0
    int32_t code;
};

// Every boot: closes a port that an earlier run left open.
void MH_serInit();
// Opens port index `port` (below MAXSERIALNUM) with the options ("name=value" pieces split at
// ','; null: the defaults 115200 baud, 8 data bits, no parity, no flow control): 0; -16 for a
// port out of range; -10 when the port is open; -9 or -16 for a bad option; -1 when the device
// cannot be opened or set up.
int32_t MH_serOpen(int32_t port, const char* options);
// Bytes taken from the ring (up to n); -19 when it is empty; -1 when the port is closed, or
// when the device went away and the ring is empty.
int32_t MH_serRead(int32_t ignored, void* buffer, int32_t n);
// Bytes written (what the device takes now); -19 when nothing fits; -1 when the port is
// closed or the write fails.
int32_t MH_serWrite(int32_t ignored, const void* data, int32_t n);
// Closes the port when it is open: stops the reader, empties the ring. Never call it holding
// the global lock.
void MH_serClose(int32_t ignored);
// The byte at the ring's read position (-1 when the ring is empty).
int32_t MH_serPeekByte();
// The index of c in text from start on (length negative: up to the NUL), or -1.
int32_t MH_serFindChar(const char* text, int32_t start, int32_t length, int32_t c);
// One option "name=value" of length bytes: 0 with its setting stored (the others left as they
// are); -9 without '=' or with an empty name or value, or a bad parity or flow; -16 for an
// unknown name, rate or size. Names and words are matched by prefix.
int32_t MH_serParseOption(const char* text, int32_t length, int32_t* baud, int32_t* flow,
                          int32_t* size, int32_t* parity);

// The device path an open uses: HANDEMU_SERIAL, else /dev/ttyS0.
const char* serialDevicePath();
// Whether the port is open, and the settings its open applied (tests, diagnostics).
bool MH_serIsOpen();
bool MH_serAppliedTermios(termios* out);
// Bytes in the ring now, and bytes dropped since the open because it was full.
int32_t MH_serRingCount();
int64_t MH_serDroppedBytes();
