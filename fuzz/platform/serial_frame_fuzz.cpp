// Feeds arbitrary bytes from a serial peer through the frame reader and decodes every frame it
// ends: the first bytes choose the maximum and the sizes of the target's arrays. What the
// decoder hands over must lie inside the payload and fit the arrays.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/serial_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) {
        return 0;
    }
    SerialFrameState state{};
    // Maxima beyond the buffer and below 1 included.
    state.maximum = int32_t(int16_t(data[0] << 8 | data[1])) * 4;
    const uint32_t dataCapacity = uint32_t(data[2]) * 4;
    const uint32_t data2Capacity = data[3] & 7;
    uint8_t buffer[kSerialFrameBytes];
    for (size_t i = 4; i < size; i++) {
        if (serialFrameFeed(state, buffer, data[i]) != FrameStep::kFrame) {
            continue;
        }
        const int32_t length = state.count;
        state.count = 0;
        if (length <= 0 || length > kSerialFrameBytes) {
            std::abort();
        }
        const SerialFrame f = serialDecodeFrame(buffer, length, dataCapacity, data2Capacity);
        if (!f.delivered) {
            continue;
        }
        auto inside = [&](int32_t offset, int32_t n, uint32_t capacity) {
            return n <= 0 ||
                   (offset >= 0 && int64_t(offset) + n <= length && uint32_t(n) <= capacity);
        };
        if (!inside(f.dataOffset, f.dataLength, dataCapacity) ||
            !inside(f.data2Offset, f.data2Length, data2Capacity)) {
            std::abort();
        }
        uint8_t out[1024], out2[8];
        if (f.dataLength > 0) std::memcpy(out, buffer + f.dataOffset, size_t(f.dataLength));
        if (f.data2Length > 0) std::memcpy(out2, buffer + f.data2Offset, size_t(f.data2Length));
    }
    return 0;
}
