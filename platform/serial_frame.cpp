/*
 * Turns a raw byte stream into frames, and frames into decoded commands. serialFrameFeed takes one
 * byte at a time and keeps its progress in the caller's state; on kFrame the caller passes the
 * buffer and state.count to serialDecodeFrame, and must zero count before feeding again. The
 * decoder copies no payload data: it returns offsets, to be used only when delivered is true.
 */
#include "platform/serial_frame.h"

#include <algorithm>

namespace {

int32_t word(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

FrameStep broken(SerialFrameState& state, bool resync) {
    state.count = 0;
    state.escape = false;
    state.resync = resync;
    return FrameStep::kMore;
}

} // namespace

FrameStep serialFrameFeed(SerialFrameState& state, uint8_t* buffer, uint8_t byte) {
    if (state.resync) {
        // The flag that ends the discarding also opens the next frame, so the byte after it is
        // payload.
        state.resync = byte != kFrameFlag;
        return FrameStep::kMore;
    }
    if (byte == kFrameFlag) {
        if (state.escape) {
            // An aborted frame: the flag that ends it already opens the next one.
            return broken(state, false);
        }
        return state.count == 0 ? FrameStep::kMore : FrameStep::kFrame;
    }
    if (byte == kFrameEscape) {
        if (state.escape) {
            return broken(state, true);
        }
        state.escape = true;
        return FrameStep::kMore;
    }
    if (state.escape) {
        // 0x7D 0x5E on the wire yields 0x5E ^ 0x20 = 0x7E, stored as data and not taken for a
        // flag.
        byte ^= 0x20;
        state.escape = false;
    }
    buffer[state.count++] = byte;
    // Checked after the store, so a full maximum of 1024 keeps payloads of at most 1023 bytes.
    if (state.count >= std::min(state.maximum, kSerialFrameBytes)) {
        return broken(state, true);
    }
    return FrameStep::kMore;
}

SerialFrame serialDecodeFrame(const uint8_t* p, int32_t length, uint32_t dataCapacity,
                              uint32_t data2Capacity) {
    SerialFrame f;
    if (length < 4) {
        return f;
    }
    f.cmd = word(p);
    switch (f.cmd) {
    case kCmdReset: f.delivered = true; return f;
    case kCmdConnect:
    case kCmdRead:
    case kCmdWrite:
    case kCmdGetIp:
    case kCmdReadUdp:
    case kCmdWriteUdp:
    case kCmdEvent:
    case kCmdListen:
    case kCmdAccept: break;
    default: return f; // CMD_CLOSE, CMD_DEBUG and unknown commands
    }
    if (length < 16) {
        return f;
    }
    f.hasIds = true;
    f.fd = word(p + 8);
    f.pcfd = word(p + 12);
    // The 64-bit sum keeps 20 + dlen from overflowing when dlen is near 0x7FFFFFFF.
    auto exactly = [&](int64_t expected) {
        f.delivered = length == expected;
        return f;
    };
    // Checks the target's capacity alone; the exact length check that follows proves the bytes lie
    // in the payload.
    auto span = [&](int32_t& offset, int32_t& n, int32_t at, int32_t count, uint32_t capacity) {
        offset = at;
        n = count;
        return uint32_t(count) <= capacity;
    };
    switch (f.cmd) {
    case kCmdConnect:
    case kCmdGetIp: return exactly(16);
    case kCmdListen:
        if (!span(f.dataOffset, f.dataLength, 16, 2, dataCapacity)) return f;
        return exactly(18);
    case kCmdAccept:
        if (!span(f.dataOffset, f.dataLength, 16, 14, dataCapacity)) return f;
        return exactly(30);
    default: break;
    }
    if (length < 20) {
        return f;
    }
    f.hasLength = true;
    f.dlen = word(p + 16);
    switch (f.cmd) {
    case kCmdRead:
        if (f.dlen < 0) {
            f.delivered = true; // the top bit: no data
            return f;
        }
        if (!span(f.dataOffset, f.dataLength, 20, f.dlen, dataCapacity)) return f;
        return exactly(20 + int64_t(f.dlen));
    case kCmdReadUdp:
        if (f.dlen < 0) {
            f.delivered = length > 25;
            return f;
        }
        // With dlen 100 the payload must be 126 bytes: 6 at offset 20 for data2, then 100 at
        // offset 26 for data.
        if (!span(f.data2Offset, f.data2Length, 20, 6, data2Capacity) ||
            !span(f.dataOffset, f.dataLength, 26, f.dlen, dataCapacity)) {
            return f;
        }
        return exactly(26 + int64_t(f.dlen));
    default: return exactly(20); // CMD_WRITE, CMD_WRITEUDP, CMD_EVENT
    }
}
