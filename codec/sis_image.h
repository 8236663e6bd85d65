// SIS still images and short animations: layers of 8 x 8-pixel tiles placed on a canvas
// per frame. The bit-packed variant has 1-bit run-length-coded tiles; the layered variant
// has 2-bit layers coded plane by plane with an adaptive context coder.
#pragma once

#include <cstdint>

constexpr int kSisMaxImageFrames = 20;

struct SisOpenInfo {
    int kind; // 1 bit-packed, 2 layered
    int frameCount;
    int width, height; // pixels
    int perFrameDelays;
    int delays[kSisMaxImageFrames]; // tenths of a second
    int colourKind;
    int loop;
};

// Reads the header of the SIS image (the three bytes "SIS" already checked): the kind, or
// 0 when the header is refused.
int sis_read_header(const uint8_t* data, uint32_t size, SisOpenInfo* info);

// Draws frames first..last of the open image, frame i at out + recordAt(i); each gets its
// 20-byte record and pixels. Layered images parse their layout once per image (the
// decoder state's `ready`). False on failure; frames drawn before it stay.
bool sis_decode(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t firstRecord,
                uint32_t recordStride, int first, int last);

// Reading and drawing pieces shared by both variants.
namespace sis_detail {

// Bits most significant first; bits past the end read as 0 and mark the reader overrun.
struct BitReader {
    const uint8_t* data;
    uint64_t endBit;
    uint64_t pos;
    bool overrun = false;

    BitReader(const uint8_t* d, uint32_t size, uint64_t startBit = 0)
        : data(d), endBit(uint64_t{size} * 8), pos(startBit) {}
    uint32_t peek(int n) const {
        uint32_t v = 0;
        for (int i = 0; i < n; i++) {
            const uint64_t b = pos + i;
            v = v << 1 | (b < endBit ? (data[b >> 3] >> (7 - (b & 7))) & 1u : 0u);
        }
        return v;
    }
    uint32_t take(int n) {
        const uint32_t v = peek(n);
        pos += n;
        if (pos > endBit) overrun = true;
        return v;
    }
    void alignToByte() { pos = (pos + 7) & ~uint64_t{7}; }
};

// A layer area: 32 byte columns of 128 rows, so 256 x 128 pixels at 1 bit or 128 x 128
// at 2 bits.
struct LayerArea {
    static constexpr int kRows = 128;
    static constexpr int kColumns = 32;
    uint8_t bytes[kColumns * kRows];
    int bpp = 1;

    int maxWidth() const { return kColumns * 8 / bpp; }
    unsigned get(int x, int y) const {
        const unsigned bit = static_cast<unsigned>(x) * bpp;
        return (bytes[(bit >> 3) * kRows + y] >> (8 - bpp - (bit & 7))) & ((1u << bpp) - 1);
    }
    void set(int x, int y, unsigned v) {
        const unsigned bit = static_cast<unsigned>(x) * bpp;
        const unsigned shift = 8 - bpp - (bit & 7);
        uint8_t& b = bytes[(bit >> 3) * kRows + y];
        b = static_cast<uint8_t>((b & ~(((1u << bpp) - 1) << shift)) | (v << shift));
    }
    void clear();
};

// Turns or flips `src` (w x h) into `dst`. Rotation turns a quarter counter-clockwise,
// keeping what fits in limitW x limitH; w and h become the new size.
void transform(const LayerArea& src, LayerArea& dst, int& w, int& h, bool rotate, bool flipV,
               bool flipH, int limitW, int limitH);

// Marks in `mask` (1 per pixel) each row's span between its first and last non-zero pixel,
// then clears the marks of each column above its first and below its last non-zero pixel;
// a column of zeros keeps only its mark in row 0.
void shapeMask(const LayerArea& layer, LayerArea& mask, int w, int h);

int bitPackedOpen(const uint8_t* data, uint32_t size, SisOpenInfo* info);
bool bitPackedDecode(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t firstRecord,
                     uint32_t recordStride, int first, int last);
int layeredOpen(const uint8_t* data, uint32_t size, SisOpenInfo* info);
bool layeredDecode(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t firstRecord,
                   uint32_t recordStride, int first, int last);

// The 20-byte frame record: x 0, y 0, width, height, delay.
void writeFrameRecord(uint8_t* at, uint32_t width, uint32_t height, uint32_t delay);

} // namespace sis_detail
