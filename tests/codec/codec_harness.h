// Test helpers: run an image through the codec's five calls as the image front end does.
#pragma once

#include "codec/sis_codec.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace codec_test {

using Bytes = std::vector<uint8_t>;

struct Opened {
    int result = 0;
    int frameCount = 0, width = 0, height = 0, perFrameDelays = 0;
    int delays[kSisMaxFrames] = {};
    int colourKind = 0, bits = 0, loop = 0;
};

inline Opened openImage(const Bytes& file) {
    Opened o;
    o.result = sis_open(file.data(), static_cast<uint32_t>(file.size()), &o.frameCount, &o.width,
                        &o.height, &o.perFrameDelays, o.delays, &o.colourKind, &o.bits, &o.loop);
    return o;
}

struct Decoded {
    Opened open;
    int result = 0; // of sis_decode_frames
    Bytes block;    // the frame set
};

// Opens `file`, gives it fresh buffers and an output frame of w x h (SAF), and decodes
// (index, count) into a block of exactly the size the codec asks for.
inline Decoded decodeImage(const Bytes& file, int w, int h, int index = -1, int count = 0,
                           uint32_t auxSize = kSisAuxSize) {
    static uint8_t work[kSisWorkSize], aux[kSisAuxSize];
    Decoded d;
    sis_set_palette_matching(0, nullptr);
    d.open = openImage(file);
    if (!d.open.result) return d;
    std::memset(work, 0, sizeof work);
    std::memset(aux, 0, sizeof aux);
    sis_set_buffers(work, sizeof work, aux, auxSize, static_cast<uint32_t>(w),
                    static_cast<uint32_t>(h));
    d.block.assign(sis_output_size(index, count), 0xCD);
    d.result = sis_decode_frames(file.data(), d.block.data(), static_cast<uint32_t>(d.block.size()),
                                 index, count);
    return d;
}

inline uint32_t word(const Bytes& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

struct Frame {
    uint32_t x, y, width, height, delay;
    Bytes pixels;
};

// Frame i of a frame set, its pixels taken as the header's pixel code says.
inline Frame frameAt(const Bytes& block, int i) {
    const uint32_t at = word(block, 16 + 4 * static_cast<size_t>(i));
    Frame f{word(block, at),      word(block, at + 4),  word(block, at + 8),
            word(block, at + 12), word(block, at + 16), {}};
    const uint32_t code = block[6];
    const size_t bytes = code == 8   ? f.width * f.height
                         : code == 2 ? f.width * f.height / 4
                                     : f.width * f.height / 8;
    f.pixels.assign(block.begin() + at + 20, block.begin() + at + 20 + static_cast<long>(bytes));
    return f;
}

// A picture of packed or byte pixels, one character per pixel ('.' for 0), for readable
// expectations.
inline std::string picture(const Bytes& pixels, int width, int height, int bpp) {
    std::string s;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            unsigned v;
            if (bpp == 8) {
                v = pixels[static_cast<size_t>(y * width + x)];
            } else {
                const unsigned bit = static_cast<unsigned>(x * bpp);
                v = (pixels[static_cast<size_t>(y * (width * bpp / 8)) + bit / 8] >>
                     (8 - bpp - bit % 8)) &
                    ((1u << bpp) - 1);
            }
            s += v == 0 ? '.' : static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10);
        }
        s += '\n';
    }
    return s;
}

} // namespace codec_test
