// Private to the raster engine: the pixel operations as small function objects, and the
// dispatch that instantiates a loop once per operation.
#pragma once

#include "graphics/pixops.h"

namespace gfxk {

struct OpStore {
    // True only here, where the result does not depend on d; a loop can test it at compile time
    // and leave out reading the destination.
    static constexpr bool plain = true;
    uint32_t operator()(uint32_t s, uint32_t) const { return s; }
};
struct OpAnd {
    static constexpr bool plain = false;
    uint32_t operator()(uint32_t s, uint32_t d) const { return s & d; }
};
struct OpOr {
    static constexpr bool plain = false;
    uint32_t operator()(uint32_t s, uint32_t d) const { return s | d; }
};
struct OpXor {
    static constexpr bool plain = false;
    uint32_t operator()(uint32_t s, uint32_t d) const { return s ^ d; }
};
// Averages all channels at once without carries between them, provided low holds each channel's
// lowest bit and half the others. Channel values 5 and 4 give 2 + 2 + 1 = 5, so halves round up.
struct OpHalf {
    static constexpr bool plain = false;
    uint32_t half, low;
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return ((s & half) >> 1) + ((d & half) >> 1) + ((s | d) & low);
    }
};
// a and na add up to 256, so equal channels come out unchanged. At level 128, blue 31 over 0 gives
// 128 * 31 >> 8 = 15.
struct OpLevel {
    static constexpr bool plain = false;
    uint32_t r, g, b, a, na;
    uint32_t operator()(uint32_t s, uint32_t d) const {
        return (r & ((a * (s & r) + na * (d & r)) >> 8)) |
               (g & ((a * (s & g) + na * (d & g)) >> 8)) |
               (b & ((a * (s & b) + na * (d & b)) >> 8));
    }
};
// Must be called once per pixel, in drawing order. From a counter of 0 the results run d, s, s, d,
// d, s, s; the count lives outside the object, so copies continue one pattern.
struct OpDotted {
    static constexpr bool plain = false;
    int32_t* counter;
    uint32_t operator()(uint32_t s, uint32_t d) const {
        uint32_t c = uint32_t(*counter) + 1;
        *counter = int32_t(c);
        return (c & 2) ? s : d;
    }
};

inline bool isHalfLevel(intptr_t level) {
    return level >= 88 && level <= 119;
}

inline OpLevel levelOp(intptr_t level) {
    const ChannelMasks& m = gfx_channel_masks();
    uint32_t a = uint32_t(level);
    return OpLevel{m.red, m.green, m.blue, a, 256 - a};
}

// Calls body(op) with the function object for `binding`.
template <class Body>
inline void withOp(const PixelOpBinding& binding, Body&& body) {
    // arg depends on the code: a level for blend, the address of the counter for dotted. Unlisted
    // codes store the source.
    switch (binding.code) {
    case kPixOpAnd: body(OpAnd{}); break;
    case kPixOpOr: body(OpOr{}); break;
    case kPixOpXor: body(OpXor{}); break;
    case kPixOpBlend:
        if (isHalfLevel(binding.arg)) {
            const ChannelMasks& m = gfx_channel_masks();
            body(OpHalf{m.half, m.low});
        } else {
            body(levelOp(binding.arg));
        }
        break;
    case kPixOpDotted: body(OpDotted{reinterpret_cast<int32_t*>(binding.arg)}); break;
    default: body(OpStore{}); break;
    }
}

} // namespace gfxk
