// The bit-packed SIS variant: a 40-bit header, 1-bit layers whose 8 x 8 tiles are raw or
// run-length coded (pixels in JPEG zig-zag order), and 1-bit frames. Nothing survives a
// call: every decode reads the header and layers again.
#include "codec/sis_image.h"

#include <cstring>

namespace sis_detail {
namespace {

// The header can ask for up to 32 layers; readHeader refuses more than this, which also sizes the
// per-frame arrays.
constexpr int kMaxLayers = 20;
constexpr int kMaxTiles = 128;

// Maps the n-th coded pixel to 8 * row + column: n = 2 gives 8, the first pixel of the second row.
const uint8_t kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                             12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                             35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                             58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// Colour 0: the white codes of ITU-T T.4 for runs 0 to 63 and the make-up code for 64.
const char* const kWhiteCodes[65] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",
    "11011"};

// Colour 1: the format's own table for runs 1 to 64 (it is not the T.4 black table).
const char* const kColour1Codes[64] = {
    "010",          "11",           "10",           "011",          "0011",         "0010",
    "00011",        "000101",       "000100",       "0000100",      "0000101",      "0000111",
    "00000100",     "00000001",     "000011000",    "0000010111",   "0000001000",   "00001100111",
    "00001101000",  "00001101100",  "00001101110",  "00000110111",  "00000101000",  "00000010111",
    "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101", "000001101000",
    "000001101001", "000001101010", "000001101011", "000011010010", "000011010011", "000011010100",
    "000011010101", "000011010110", "000011010111", "000001101100", "000001101101", "000011011010",
    "000011011011", "000001010100", "000001010101", "000001010110", "000001010111", "000001100100",
    "000001100101", "000001010010", "000001010011", "000000100100", "000000110111", "000000111000",
    "000000100111", "000000101000", "000001011000", "000001011001", "000000101011", "000000101100",
    "000001011010", "000001100110", "000001100111", "000001111"};

struct RunEntry {
    uint8_t length; // 0: no code
    uint8_t run;    // 0: a code that is refused
};

// For each colour, what the 12 look-ahead bits decode to; longer codes are filled last,
// so the longest match wins.
struct RunTables {
    RunEntry colour[2][4096] = {};
    RunTables() {
        // add() ignores codes of any other length, so each pass places one length and the order
        // runs from short to long.
        for (int len = 1; len <= 12; len++) {
            for (int run = 0; run <= 64; run++) {
                add(0, kWhiteCodes[run], run, len);
                if (run >= 1) add(1, kColour1Codes[run - 1], run, len);
            }
        }
    }
    void add(int c, const char* code, int run, int len) {
        if (static_cast<int>(std::strlen(code)) != len) return;
        unsigned v = 0;
        for (const char* p = code; *p; p++) v = v << 1 | static_cast<unsigned>(*p - '0');
        // A code owns every entry that begins with it: colour 1's code 11 has shift 10 and fills
        // entries 3072 to 4095 with length 2, run 2.
        const unsigned shift = 12 - static_cast<unsigned>(len);
        for (unsigned low = 0; low < (1u << shift); low++)
            colour[c][(v << shift) | low] = {static_cast<uint8_t>(len), static_cast<uint8_t>(run)};
    }
};

const RunTables& runTables() {
    static const RunTables t;
    return t;
}

// Values as stored, except that layerCount has its 1 added and loop is one bit. tileBits is the
// width of a tile number in delta lists.
struct Header {
    int frameCount, colourKind, widthTiles, heightTiles, invert, layerCount, tileBits, delay,
        levelCount, loop;
};

// Keeps bit positions instead of pixels; drawLayer decodes the tiles again each time. w and h
// count tiles.
struct Layer {
    bool derived = false; // this or an earlier derived layer of its chain has a delta list
    uint64_t dataPos = 0; // its tiles (own layer) or its delta list
    bool derivedMarker = false;
    uint8_t modeMap[kMaxTiles / 8] = {};
    int w = 0, h = 0, tiles = 0;
    int base = 0; // the own layer it is made from
    bool runCoded(int tile) const { return (modeMap[tile >> 3] >> (7 - (tile & 7))) & 1; }
};

struct Placement {
    int level, x, y;
    bool flipV, flipH, rotate;
};

// Reads 40 bits from bit 24 and leaves the reader at bit 64, where the layers begin, so readLayers
// must follow directly. The field widths allow at most 31 x 15 tiles, which is what Canvas holds.
bool readHeader(BitReader& r, Header& h) {
    r.pos = 24;
    h.frameCount = static_cast<int>(r.take(5));
    h.colourKind = static_cast<int>(r.take(5));
    h.widthTiles = static_cast<int>(r.take(5));
    h.heightTiles = static_cast<int>(r.take(4));
    h.invert = static_cast<int>(r.take(1));
    h.layerCount = static_cast<int>(r.take(5)) + 1;
    h.tileBits = static_cast<int>(r.take(3));
    r.take(1);
    h.delay = static_cast<int>(r.take(4));
    h.levelCount = static_cast<int>(r.take(3));
    h.loop = static_cast<int>(r.take(4) >> 3);
    return !r.overrun && h.frameCount != 0 && h.widthTiles != 0 && h.heightTiles != 0 &&
           h.layerCount <= kMaxLayers;
}

// One tile into `rows` (8 bytes, leftmost pixel in the top bit).
bool readTile(BitReader& r, bool runCoded, uint8_t rows[8]) {
    // put() only sets bits, so the rows must start at zero.
    std::memset(rows, 0, 8);
    auto put = [&](int n, unsigned bit) {
        if (bit) rows[kZigZag[n] >> 3] |= static_cast<uint8_t>(0x80 >> (kZigZag[n] & 7));
    };
    if (!runCoded) {
        for (int n = 0; n < 64; n++) put(n, r.take(1));
        return !r.overrun;
    }
    // One bit gives the first colour, then runs alternate until 64 pixels are covered. The bits 1
    // 11 00110011 mean 2 pixels of colour 1 and 62 of colour 0: rows[0] becomes 0xC0 and the rest
    // stays 0.
    unsigned colour = r.take(1);
    for (int n = 0; n < 64;) {
        const RunEntry& e = runTables().colour[colour][r.peek(12)];
        // Refuses bits that match no code, a run of 0, and a run past pixel 64, which would index
        // beyond kZigZag.
        if (e.length == 0 || e.run == 0 || n + e.run > 64) return false;
        r.take(e.length);
        for (int k = 0; k < e.run; k++) put(n++, colour);
        colour ^= 1;
    }
    return !r.overrun;
}

// The area stores tile columns one after another, kRows bytes each, with one byte for every
// 8-pixel row of a tile.
void placeTile(LayerArea& area, int tx, int ty, const uint8_t rows[8]) {
    for (int y = 0; y < 8; y++) area.bytes[tx * LayerArea::kRows + ty * 8 + y] = rows[y];
}

// A delta list: tiles that replace tiles of the layer below, until the end value.
bool readDeltas(BitReader& r, int tileBits, const Layer& layer, LayerArea* area) {
    // All ones ends the list: with 5 bits that is 31, so such a list can name tiles 0 to 30.
    const uint32_t end = (1u << tileBits) - 1;
    uint8_t rows[8];
    for (;;) {
        const uint32_t tile = r.take(tileBits);
        if (r.overrun) return false;
        // Must come before the range check, because the end value may itself lie beyond the
        // layer's tiles.
        if (tile == end) return true;
        if (tile >= static_cast<uint32_t>(layer.tiles)) return false;
        const bool runCoded = r.take(1);
        if (!readTile(r, runCoded, rows)) return false;
        // Without an area the list is only checked and passed over, which is how readLayers finds
        // the start of the next layer.
        if (area)
            placeTile(*area, static_cast<int>(tile) % layer.w, static_cast<int>(tile) / layer.w,
                      rows);
    }
}

// Layers do not state their size in bits, so each is read through to find the next one. The tiles
// go to a scratch buffer and are dropped.
bool readLayers(BitReader& r, const Header& h, Layer* layers) {
    uint8_t rows[8];
    for (int i = 0; i < h.layerCount; i++) {
        Layer& l = layers[i];
        // Eight zero bits mark a derived layer. An own layer begins with its 5-bit width, which
        // may not be 0, so the two cannot be confused.
        if (r.peek(8) != 0) {
            // The array outlives the call, and old mode bits must go before new ones are ORed in.
            l = Layer{};
            l.w = static_cast<int>(r.take(5));
            l.h = static_cast<int>(r.take(4));
            l.tiles = l.w * l.h;
            // The tile limit keeps modeMap in bounds: 16 x 8 = 128 passes, 31 x 5 = 155 does not.
            if (l.w == 0 || l.h == 0 || l.h > 12 || l.tiles > kMaxTiles) return false;
            for (int t = 0; t < l.tiles; t++)
                if (r.take(1)) l.modeMap[t >> 3] |= static_cast<uint8_t>(0x80 >> (t & 7));
            l.dataPos = r.pos;
            l.base = i;
            for (int t = 0; t < l.tiles; t++)
                if (!readTile(r, l.runCoded(t), rows)) return false;
        } else {
            if (i == 0) return false; // the first layer must have tiles of its own
            // The marker is as long as an own layer's width and height together: 5 + 4 bits.
            r.take(9);
            const bool delta = r.take(1);
            // The copy takes over size, mode map, base and dataPos. Without a delta list dataPos
            // stays equal to the previous layer's, and drawLayer recognises the layer by that.
            l = layers[i - 1];
            l.derivedMarker = true;
            if (delta) {
                l.derived = true;
                l.dataPos = r.pos;
                if (!readDeltas(r, h.tileBits, l, nullptr)) return false;
            }
        }
        if (r.overrun) return false;
    }
    return true;
}

// Draws the own layer's tiles, then replays the delta lists up to layer i in order, so later tiles
// replace earlier ones.
bool drawLayer(const uint8_t* data, uint32_t size, const Header& h, const Layer* layers, int i,
               LayerArea& area) {
    const Layer& base = layers[layers[i].base];
    BitReader r(data, size, base.dataPos);
    uint8_t rows[8];
    for (int t = 0; t < base.tiles; t++) {
        if (!readTile(r, base.runCoded(t), rows)) return false;
        placeTile(area, t % base.w, t / base.w, rows);
    }
    if (!layers[i].derived) return true;
    for (int j = layers[i].base + 1; j <= i; j++) {
        // Equal positions mean that this layer added no list. With lists on layers 1 and 3 above
        // own layer 0, drawing layer 3 applies those two and passes over 2.
        if (layers[j].dataPos == layers[j - 1].dataPos) continue;
        BitReader d(data, size, layers[j].dataPos);
        if (!readDeltas(d, h.tileBits, layers[j], &area)) return false;
    }
    return true;
}

struct Canvas {
    uint8_t bytes[31 * 120]; // 248 x 120 pixels at most
    int w, h, stride;
    // Has no bounds check; drawFrame clips before it calls.
    void set(int x, int y, unsigned v) {
        uint8_t& b = bytes[y * stride + (x >> 3)];
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        b = static_cast<uint8_t>(v ? b | bit : b & ~bit);
    }
};

// Scratch shared by all decodes, like the layer array in bitPackedDecode, so two decodes must not
// run at once.
LayerArea area1, area2;
Canvas canvas;

// Paints levels from 0 up and layers by index within a level, so later ones lie on top. A
// placement whose level is not below levelCount is not drawn.
bool drawFrame(const uint8_t* data, uint32_t size, const Header& h, const Layer* layers,
               const bool* present, const Placement* places, bool invert) {
    std::memset(canvas.bytes, 0, static_cast<size_t>(canvas.stride) * canvas.h);
    for (int level = 0; level < h.levelCount; level++) {
        for (int i = 0; i < h.layerCount; i++) {
            if (!present[i] || places[i].level != level) continue;
            const Placement& p = places[i];
            area1.bpp = area2.bpp = 1;
            area1.clear();
            area2.clear();
            if (!drawLayer(data, size, h, layers, i, area1)) return false;
            int w = layers[i].w * 8, lh = layers[i].h * 8;
            transform(area1, area2, w, lh, p.rotate, p.flipV, p.flipH, canvas.w, canvas.h);
            // area1 has served its purpose as the transform's source and is reused for the mask.
            if (level > 0) shapeMask(area2, area1, w, lh);
            for (int y = 0; y < lh; y++) {
                const int cy = p.y + y;
                if (cy < 0 || cy >= canvas.h) continue;
                for (int x = 0; x < w; x++) {
                    const int cx = p.x + x;
                    if (cx < 0 || cx >= canvas.w) continue;
                    const unsigned v = area2.get(x, y);
                    // Above level 0 a pixel inside the mask is written even when it is 0, so the
                    // layer hides what lies below; otherwise only ones are added.
                    if (level > 0 && area1.get(x, y))
                        canvas.set(cx, cy, v);
                    else if (v)
                        canvas.set(cx, cy, 1);
                }
            }
        }
    }
    const int bytes = canvas.stride * canvas.h;
    // The frame's flag and the header's cancel out when both are set. Whole bytes can be flipped
    // because the width is a multiple of 8.
    if (invert != (h.invert != 0))
        for (int k = 0; k < bytes; k++) canvas.bytes[k] = static_cast<uint8_t>(~canvas.bytes[k]);
    return true;
}

} // namespace

// Checks the header alone, so data with bad layers can open here and still fail in
// bitPackedDecode. On failure info is left untouched.
int bitPackedOpen(const uint8_t* data, uint32_t size, SisOpenInfo* info) {
    BitReader r(data, size);
    Header h;
    if (!readHeader(r, h)) return 0;
    info->kind = 1;
    info->frameCount = h.frameCount;
    info->width = h.widthTiles * 8;
    info->height = h.heightTiles * 8;
    info->perFrameDelays = 0;
    info->delays[0] = h.delay;
    info->colourKind = h.colourKind;
    info->loop = h.loop;
    return 1;
}

// Frames vary in length and have no index, so those before first are parsed but not drawn.
bool bitPackedDecode(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t firstRecord,
                     uint32_t recordStride, int first, int last) {
    BitReader r(data, size);
    Header h;
    if (!readHeader(r, h)) return false;
    static Layer layers[kMaxLayers];
    if (!readLayers(r, h, layers)) return false;
    canvas.w = h.widthTiles * 8;
    canvas.h = h.heightTiles * 8;
    canvas.stride = h.widthTiles;
    for (int f = 0; f <= last && f < h.frameCount; f++) {
        const bool invert = r.take(1);
        bool present[kMaxLayers];
        Placement places[kMaxLayers];
        for (int i = 0; i < h.layerCount; i++) present[i] = r.take(1);
        for (int i = 0; i < h.layerCount; i++) {
            if (!present[i]) continue;
            Placement& p = places[i];
            // With a single level the 3 bits are absent from the data.
            p.level = h.levelCount != 1 ? static_cast<int>(r.take(3)) : 0;
            const uint32_t x = r.take(8), y = r.take(7);
            // Sign and magnitude, not two's complement: x = 0x85 is -5 and y = 0x43 is -3.
            p.x = x & 0x80 ? -static_cast<int>(x & 0x7F) : static_cast<int>(x);
            p.y = y & 0x40 ? -static_cast<int>(y & 0x3F) : static_cast<int>(y);
            p.flipV = r.take(1);
            p.flipH = r.take(1);
            p.rotate = r.take(1);
            // The value is dropped, but its two bits must be consumed to reach the next field.
            if (r.take(1)) r.take(2);
        }
        if (r.overrun) return false;
        if (f < first) continue;
        if (!drawFrame(data, size, h, layers, present, places, invert)) return false;
        uint8_t* record = out + firstRecord + static_cast<uint32_t>(f - first) * recordStride;
        writeFrameRecord(record, static_cast<uint32_t>(canvas.w), static_cast<uint32_t>(canvas.h),
                         static_cast<uint32_t>(h.delay / 2));
        // Pixels begin at byte 20, so recordStride must be at least 20 + stride * h to keep
        // records apart.
        std::memcpy(record + 20, canvas.bytes, static_cast<size_t>(canvas.stride) * canvas.h);
    }
    // A range past the last frame answers false, although the frames that exist have been written.
    return last < h.frameCount;
}

} // namespace sis_detail
