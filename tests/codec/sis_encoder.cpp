/*
 * Turns image descriptions into SIS bytes, the reverse of what a decoder does, in two forms.
 * encodeBitPacked() sends header, layers and frames through one BitWriter as a continuous run of
 * bits, with tiles stored raw or as T.4 runs. encodeLayered() writes whole bytes and calls
 * encodeLayeredBitmap() for pixels, which splits them into two planes and codes each through
 * encodePlane() and PlaneEncoder. Field values aren't range checked: bits that don't fit are
 * dropped, so callers must keep to the field widths.
 */
#include "tests/codec/sis_encoder.h"

#include <cstring>
#include <stdexcept>

namespace codec_test {
namespace {

// Collects bits with the highest first. The field bits is the write position, so code that fills
// out directly must set it to match, as encodeBitPacked() does with 24 for its three bytes.
struct BitWriter {
    Bytes out;
    size_t bits = 0;
    // Writes the low n bits of value and drops the rest. From an empty writer, put(5, 3) leaves
    // the single byte 0xA0; the unused low bits of the last byte stay 0.
    void put(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; i--) {
            if (bits % 8 == 0) out.push_back(0);
            if ((value >> i) & 1) out.back() |= static_cast<uint8_t>(0x80 >> (bits % 8));
            bits++;
        }
    }
    void code(const char* c) {
        for (; *c; c++) put(static_cast<uint32_t>(*c - '0'), 1);
    }
    void align() { bits = out.size() * 8; }
};

// Maps a place in the scan to a row-major pixel number: place 2 is pixel 8, which is row 1, column
// 0.
const uint8_t kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// T.4 white runs 1 to 63 and the make-up code for 64 (run 0 is never written).
const char* const kWhite[65] = {
    "",         "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",
    "11011"};

// T.4 black runs, indexed by run length like kWhite. writeTile() starts its runs at 1 and a tile
// has 64 pixels, so it uses entries 1 to 64.
const char* const kBlack[65] = {"",
                                "010",
                                "11",
                                "10",
                                "011",
                                "0011",
                                "0010",
                                "00011",
                                "000101",
                                "000100",
                                "0000100",
                                "0000101",
                                "0000111",
                                "00000100",
                                "00000001",
                                "000011000",
                                "0000010111",
                                "0000001000",
                                "00001100111",
                                "00001101000",
                                "00001101100",
                                "00001101110",
                                "00000110111",
                                "00000101000",
                                "00000010111",
                                "00000011000",
                                "000011001010",
                                "000011001011",
                                "000011001100",
                                "000011001101",
                                "000001101000",
                                "000001101001",
                                "000001101010",
                                "000001101011",
                                "000011010010",
                                "000011010011",
                                "000011010100",
                                "000011010101",
                                "000011010110",
                                "000011010111",
                                "000001101100",
                                "000001101101",
                                "000011011010",
                                "000011011011",
                                "000001010100",
                                "000001010101",
                                "000001010110",
                                "000001010111",
                                "000001100100",
                                "000001100101",
                                "000001010010",
                                "000001010011",
                                "000000100100",
                                "000000110111",
                                "000000111000",
                                "000000100111",
                                "000000101000",
                                "000001011000",
                                "000001011001",
                                "000000101011",
                                "000000101100",
                                "000001011010",
                                "000001100110",
                                "000001100111",
                                "000001111"};

// A tile's 64 pixels in zig-zag order, from the layer pixels at tile (tx, ty).
void zigzag(const Bytes& pixels, int stride, int tx, int ty, uint8_t out[64]) {
    for (int n = 0; n < 64; n++) {
        const int p = kZigZag[n];
        // The stride counts pixels, not tiles. With stride 16, tile (1, 0) and n = 2, p is 8 and
        // the index is 1 * 16 + 8 = 24. Only the lowest bit of a pixel is kept.
        out[n] = pixels[static_cast<size_t>((ty * 8 + p / 8) * stride + tx * 8 + p % 8)] & 1;
    }
}

void writeTile(BitWriter& w, bool runCoded, const uint8_t z[64]) {
    if (!runCoded) {
        for (int n = 0; n < 64; n++) w.put(z[n], 1);
        return;
    }
    // The first pixel gives the colour of the first run. Later colours need no bit, because every
    // run is taken as long as possible and so the colours alternate.
    w.put(z[0], 1);
    for (int n = 0; n < 64;) {
        int run = 1;
        while (n + run < 64 && z[n + run] == z[n]) run++;
        // A run of 64 fills the tile and is written as the make-up code alone, without the
        // terminating code that T.4 puts after one. An all-white tile thus takes 1 + 5 bits.
        w.code(z[n] ? kBlack[run] : kWhite[run]);
        n += run;
    }
}

// The lazy inverse of the plane coder: a run's code word is placed where the decoder
// reads it and filled in once its hits and its miss are known.
struct PlaneEncoder {
    struct Word {
        uint32_t value = 0;
        int length = 0;
    };
    // Code words in the order in which their runs were opened, which is the order the decoder
    // needs them, not the order in which they are completed.
    std::vector<Word> words;
    // The expected bit for each of the eight contexts; pixel() flips it after a miss at k = 0.
    uint8_t predicted[8] = {};
    // Run exponent for each context, kept within 0 to 15: a full run is 2^k hits. It also selects
    // the stream, so contexts with equal k share one run.
    uint8_t k[8] = {};
    struct Open {
        bool open = false;
        // An index and not a pointer, because words may move its storage as it grows.
        size_t word = 0;
        uint32_t hits = 0;
    } stream[16];
    int runsRead = 0;

    // A full run is the single bit 0. With kk = 2 it stands for four hits.
    void fullRun(int kk) {
        words[stream[kk].word] = {0, 1};
        stream[kk].open = false;
    }
    // Writes runs that are still short as full ones. No pixel uses the surplus hits, and the k
    // values are left alone, since no context completed the run.
    void closeAll() {
        for (int kk = 0; kk < 16; kk++)
            if (stream[kk].open) fullRun(kk);
    }
    void pixel(int c, unsigned bit) {
        const int kk = k[c];
        if (!stream[kk].open) {
            // The limit is tested only when a new word is needed, so the 33rd word is the one that
            // first closes all pending runs. Dropping this step would put encoder and decoder out
            // of step from there on.
            if (runsRead == 32) {
                closeAll(); // the decoder drops what is pending here
                runsRead = 0;
            }
            stream[kk] = {true, words.size(), 0};
            words.push_back({});
            runsRead++;
        }
        if (bit == predicted[c]) {
            if (++stream[kk].hits == (1u << kk)) {
                fullRun(kk);
                // Only the context whose pixel completed the run grows; others that shared the
                // stream keep their k.
                if (k[c] < 15) k[c]++;
            }
        } else {
            // A miss is a 1 followed by the hits before it in kk bits. With kk = 2 and three hits
            // this is 111. The hits always fit, as a run that reaches 2^kk has already been
            // closed.
            words[stream[kk].word] = {(1u << kk) | stream[kk].hits, kk + 1};
            stream[kk].open = false;
            if (k[c] > 0)
                k[c]--;
            else
                predicted[c] ^= 1;
        }
    }
};

void encodePlane(BitWriter& w, const Bytes& p, int width, int height) {
    PlaneEncoder e;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            // The context is made of the pixels above left, above and to the left, worth 4, 2 and
            // 1: with 1, 0 and 1 it is 5. Neighbours outside the plane count as 0. Plane values
            // must be 0 or 1, or the context would leave the range 0 to 7.
            int c;
            if (y == 0)
                c = x == 0 ? 0 : p[x - 1];
            else if (x == 0)
                c = 2 * p[(y - 1) * width];
            else
                c = 4 * p[(y - 1) * width + x - 1] + 2 * p[(y - 1) * width + x] +
                    p[y * width + x - 1];
            e.pixel(c, p[y * width + x]);
        }
    // Must come before the words are written: a run still open has length 0 and would vanish from
    // the stream.
    e.closeAll();
    for (const auto& word : e.words) w.put(word.value, word.length);
}

void be16(Bytes& b, size_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

} // namespace

Bytes encodeBitPacked(const BitPackedImage& im) {
    BitWriter w;
    w.out = {'S', 'I', 'S'};
    w.bits = 24;
    w.put(static_cast<uint32_t>(im.frames.size()), 5);
    w.put(static_cast<uint32_t>(im.colourKind), 5);
    w.put(static_cast<uint32_t>(im.widthTiles), 5);
    w.put(static_cast<uint32_t>(im.heightTiles), 4);
    w.put(static_cast<uint32_t>(im.invert), 1);
    // Stored as count less one, so five bits cover 1 to 32 layers and an image without layers
    // can't be expressed.
    w.put(static_cast<uint32_t>(im.layers.size() - 1), 5);
    w.put(static_cast<uint32_t>(im.tileBits), 3);
    w.put(0, 1);
    w.put(static_cast<uint32_t>(im.delay), 4);
    w.put(static_cast<uint32_t>(im.levelCount), 3);
    w.put(static_cast<uint32_t>(im.loop << 3), 4);
    for (const BitPackedLayer& l : im.layers) {
        uint8_t z[64];
        if (l.own) {
            w.put(static_cast<uint32_t>(l.w), 5);
            w.put(static_cast<uint32_t>(l.h), 4);
            const int tiles = l.w * l.h;
            // The coding flags of all tiles come before the first tile's data. An empty runCoded
            // list means that every tile is raw.
            for (int t = 0; t < tiles; t++) w.put(!l.runCoded.empty() && l.runCoded[t], 1);
            for (int t = 0; t < tiles; t++) {
                zigzag(l.pixels, l.w * 8, t % l.w, t / l.w, z);
                writeTile(w, !l.runCoded.empty() && l.runCoded[t], z);
            }
        } else {
            // Nine zero bits take the place of the 5-bit width and 4-bit height of a layer with
            // its own tiles, so a size of zero marks the other kind.
            w.put(0, 9);
            w.put(l.delta, 1);
            if (!l.delta) continue;
            for (const auto& t : l.tiles) {
                w.put(static_cast<uint32_t>(t.number), im.tileBits);
                w.put(t.runCoded, 1);
                zigzag(t.pixels, 8, 0, 0, z);
                writeTile(w, t.runCoded, z);
            }
            // A number of all ones ends the list, 7 for tileBits = 3, so no tile in it may carry
            // that number.
            w.put((1u << im.tileBits) - 1, im.tileBits);
        }
    }
    for (const BitPackedFrame& f : im.frames) {
        w.put(f.invert, 1);
        std::vector<const BitPackedPlacement*> by(im.layers.size(), nullptr);
        // Sorts the placements by layer. Each layer has room for one, so a later placement of the
        // same layer replaces the earlier one, and the layer number must be below the layer count.
        for (const auto& p : f.placements) by[static_cast<size_t>(p.layer)] = &p;
        // Presence bits for all layers come first; the details then follow in layer order for
        // those that are present.
        for (const auto* p : by) w.put(p != nullptr, 1);
        for (const auto* p : by) {
            if (!p) continue;
            if (im.levelCount != 1) w.put(static_cast<uint32_t>(p->level), 3);
            // Sign and magnitude, not two's complement: -5 is 0x85. The magnitude may reach 127
            // for x and 63 for y, beyond which it would run into the sign bit.
            w.put(p->x < 0 ? 0x80u | static_cast<uint32_t>(-p->x) : static_cast<uint32_t>(p->x), 8);
            w.put(p->y < 0 ? 0x40u | static_cast<uint32_t>(-p->y) : static_cast<uint32_t>(p->y), 7);
            w.put(p->flipV, 1);
            w.put(p->flipH, 1);
            w.put(p->rotate, 1);
            w.put(0, 1);
        }
    }
    return w.out;
}

Bytes encodeLayeredBitmap(const Bytes& pixels, int width, int height) {
    Bytes hi(pixels.size()), lo(pixels.size());
    for (size_t i = 0; i < pixels.size(); i++) {
        hi[i] = (pixels[i] >> 1) & 1;
        // Gray code: values 0, 1, 2, 3 become the plane pairs 00, 01, 11, 10, so neighbouring
        // values differ in one plane only.
        lo[i] = (pixels[i] & 1) ^ hi[i];
    }
    BitWriter w;
    encodePlane(w, hi, width, height);
    // The second plane starts at the very next bit, without alignment, but with fresh predictions
    // and run lengths.
    encodePlane(w, lo, width, height);
    return w.out;
}

Bytes encodeLayered(const LayeredImage& im) {
    Bytes b = {'S',
               'I',
               'S',
               static_cast<uint8_t>(im.selector),
               0,
               0,
               static_cast<uint8_t>(im.width),
               static_cast<uint8_t>(im.height),
               static_cast<uint8_t>(im.invertMode),
               static_cast<uint8_t>(im.frames.size()),
               static_cast<uint8_t>(im.colourKind),
               0};
    if (im.frameDelays.empty()) {
        b.push_back(static_cast<uint8_t>(im.delay));
    } else {
        // 0x80 announces one byte per frame, so the list must be as long as the frame list. A
        // common delay of 128 would write this same byte.
        b.push_back(0x80);
        for (int d : im.frameDelays) b.push_back(static_cast<uint8_t>(d));
    }
    b.push_back(static_cast<uint8_t>(im.levelCount));
    b.push_back(static_cast<uint8_t>(im.loop << 7));
    b.push_back(static_cast<uint8_t>(im.depth));
    b.push_back(static_cast<uint8_t>(im.coding));
    b.push_back(static_cast<uint8_t>(im.layers.size()));
    for (const LayeredLayer& l : im.layers) {
        b.push_back(static_cast<uint8_t>(l.keep << 7));
        if (!l.derived) {
            b.push_back(static_cast<uint8_t>(l.mode << 4));
            if (l.mode >= 2) b.push_back(static_cast<uint8_t>(l.keptByte));
            b.push_back(static_cast<uint8_t>(l.w));
            b.push_back(static_cast<uint8_t>(l.h));
            Bytes data = encodeLayeredBitmap(l.pixels, l.w * 8, l.h * 8);
            // The length has two bytes, so a coded bitmap may take at most 65535.
            be16(b, data.size());
            b.insert(b.end(), data.begin(), data.end());
        } else {
            b.push_back(static_cast<uint8_t>(0x80 | l.base));
            b.push_back(static_cast<uint8_t>(l.delta << 7));
            if (!l.delta) continue;
            Bytes data;
            for (const auto& r : l.rects) {
                data.push_back(static_cast<uint8_t>(r.first));
                data.push_back(static_cast<uint8_t>(r.last));
                // Tile numbers run over the grid of the base layer, whose number counts from 1 and
                // whose width must not be 0. With gw = 4, tiles 5 to 11 span 3 columns and 2 rows,
                // so 24 x 16 pixels.
                const int gw = im.layers[static_cast<size_t>(l.base - 1)].w;
                const int cols = r.last % gw - r.first % gw + 1,
                          rows = r.last / gw - r.first / gw + 1;
                Bytes bits = encodeLayeredBitmap(r.pixels, cols * 8, rows * 8);
                data.insert(data.end(), bits.begin(), bits.end());
            }
            // The rectangles are gathered first because their count and total size stand before
            // the data.
            be16(b, l.rects.size());
            be16(b, data.size());
            b.insert(b.end(), data.begin(), data.end());
        }
    }
    for (const LayeredFrame& f : im.frames) {
        // A negative background means none: its flag stays clear and its byte is left out.
        b.push_back(static_cast<uint8_t>((f.invert ? 0x80 : 0) | (f.background >= 0 ? 0x20 : 0)));
        if (f.background >= 0) b.push_back(static_cast<uint8_t>(f.background));
        b.push_back(static_cast<uint8_t>(f.placements.size()));
        for (const auto& p : f.placements) {
            uint8_t flags = static_cast<uint8_t>((p.x < 0 ? 0x80 : 0) | (p.y < 0 ? 0x40 : 0) |
                                                 (p.flipH ? 0x20 : 0) | (p.flipV ? 0x10 : 0) |
                                                 (p.rotate ? 0x08 : 0) | (p.extra >= 1 ? 0x04 : 0) |
                                                 (p.extra >= 2 ? 0x02 : 0));
            // The signs of x and y went into the flags, so each magnitude has a whole byte: x = -5
            // gives flag 0x80 and byte 5.
            b.insert(b.end(), {static_cast<uint8_t>(p.layer), static_cast<uint8_t>(p.level), flags,
                               static_cast<uint8_t>(p.x < 0 ? -p.x : p.x),
                               static_cast<uint8_t>(p.y < 0 ? -p.y : p.y)});
            // The flags can announce two extra bytes at most, so extra must stay within 0 to 2.
            for (int e = 0; e < p.extra; e++) b.push_back(0xE0);
        }
    }
    return b;
}

} // namespace codec_test
