// Test-only SIS encoders, the exact inverses of the two variants' readers, written from
// the format description. Pixels are given one value per byte, rows top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codec_test {

using Bytes = std::vector<uint8_t>;

// ---- the bit-packed variant ----

struct BitPackedLayer {
    bool own = true;
    int w = 0, h = 0;           // tiles (own layer)
    Bytes pixels;               // w * 8 x h * 8, 0 or 1 (own layer)
    std::vector<bool> runCoded; // per tile (own layer); empty: every tile raw
    bool delta = false;         // derived layer with a delta list
    struct Tile {
        int number;
        bool runCoded;
        Bytes pixels; // 8 x 8
    };
    std::vector<Tile> tiles; // the delta list
};

struct BitPackedPlacement {
    int layer = 0; // 0-based
    int level = 0, x = 0, y = 0;
    bool flipV = false, flipH = false, rotate = false;
};

struct BitPackedFrame {
    bool invert = false;
    std::vector<BitPackedPlacement> placements; // in layer order
};

struct BitPackedImage {
    int colourKind = 0, widthTiles = 1, heightTiles = 1, invert = 0, tileBits = 0, delay = 0;
    int levelCount = 1, loop = 0;
    std::vector<BitPackedLayer> layers;
    std::vector<BitPackedFrame> frames;
};

Bytes encodeBitPacked(const BitPackedImage& image);

// ---- the layered variant ----

struct LayeredLayer {
    bool keep = false;
    bool derived = false;
    int mode = 0; // own layer: 0 shape mask, 1 opaque, 2 opaque with `keptByte`
    int keptByte = 0;
    int w = 0, h = 0; // tiles
    Bytes pixels;     // w * 8 x h * 8 values 0..3
    int base = 0;     // derived: 1-based
    bool delta = false;
    struct Rect {
        int first, last; // tile numbers
        Bytes pixels;    // the rectangle's pixels
    };
    std::vector<Rect> rects;
};

struct LayeredPlacement {
    int layer = 1; // 1-based
    int level = 0, x = 0, y = 0;
    bool flipH = false, flipV = false, rotate = false;
    int extra = 0; // 0, 1 or 2 read-past bytes
};

struct LayeredFrame {
    bool invert = false;
    int background = -1; // -1: no background byte
    std::vector<LayeredPlacement> placements;
};

struct LayeredImage {
    int selector = 0;          // byte 3
    int width = 8, height = 8; // header bytes
    int invertMode = 0, colourKind = 0, delay = 0;
    std::vector<int> frameDelays; // one per frame, or empty for the common delay
    int levelCount = 1, loop = 0, depth = 2, coding = 1;
    std::vector<LayeredLayer> layers;
    std::vector<LayeredFrame> frames;
};

Bytes encodeLayered(const LayeredImage& image);

// One bitmap: the two Gray-coded planes, padded to a byte.
Bytes encodeLayeredBitmap(const Bytes& pixels, int w, int h);

} // namespace codec_test
