// The serial stack's frames: 0x7E delimits them, 0x7D escapes the next byte (stored XOR
// 0x20). A payload is big-endian 32-bit words: the command at 0, a word the decoder does not
// read at 4, fd at 8, pcfd at 12, then the command's own fields from 16, each command with an
// exact length. The byte reader and the decoder are plain functions over host memory; the
// serial natives run them on a descriptor's frame state and fill a ReturnObj.
#pragma once

#include <cstdint>

// Commands (SerialStack's constants).
enum SerialCommand : int32_t {
    kCmdConnect = 11,
    kCmdRead = 12,
    kCmdWrite = 13,
    kCmdClose = 14,
    kCmdDebug = 15,
    kCmdGetIp = 16,
    kCmdReadUdp = 17,
    kCmdWriteUdp = 18,
    kCmdEvent = 112,
    kCmdReset = 113,
    kCmdListen = 121,
    kCmdAccept = 122,
};

constexpr uint8_t kFrameFlag = 0x7E;
constexpr uint8_t kFrameEscape = 0x7D;
// Payload bytes a descriptor's frame buffer holds: a UDP read of a full 512-byte packet and
// more. A larger maximum from Java is cut to it.
constexpr int32_t kSerialFrameBytes = 1024;

// The byte reader of one descriptor.
struct SerialFrameState {
    int32_t maximum; // a frame whose payload reaches it is broken
    int32_t count;   // payload bytes so far
    bool resync;     // bytes are discarded up to the next flag
    bool escape;     // the last byte was an escape
};

enum class FrameStep {
    kMore,  // the byte was taken; go on reading
    kFrame, // a flag ended a payload of state.count bytes in the buffer
};

// Takes one byte from the wire into buffer (kSerialFrameBytes). A broken frame (two escapes
// in a row, an escape before the flag, a payload that reaches the maximum) is dropped; after
// the first two kinds the reader discards up to the next flag.
FrameStep serialFrameFeed(SerialFrameState& state, uint8_t* buffer, uint8_t byte);

// What a payload decodes to. Fields are those the command carries; spans are offsets into the
// payload.
struct SerialFrame {
    bool delivered = false;
    int32_t cmd = 0;
    bool hasIds = false; // fd and pcfd
    int32_t fd = 0;
    int32_t pcfd = 0;
    bool hasLength = false;
    int32_t dlen = 0;
    int32_t dataOffset = 0; // into ReturnObj.data
    int32_t dataLength = 0;
    int32_t data2Offset = 0; // into ReturnObj.data2
    int32_t data2Length = 0;
};

// Decodes a payload for a target whose arrays hold dataCapacity and data2Capacity bytes:
// short, over-long and unknown frames, and data that would not fit the arrays, are dropped.
SerialFrame serialDecodeFrame(const uint8_t* payload, int32_t length, uint32_t dataCapacity,
                              uint32_t data2Capacity);
