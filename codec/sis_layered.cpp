// The layered SIS variant: a byte header, 2-bit layers whose bitmaps are coded one bit
// plane at a time by an adaptive run-length context coder (and stored Gray-coded), derived
// layers that patch rectangles of tiles, and 2-bit frames. The layout is read once per
// image; bitmaps marked for keeping are decoded once and copied from the work buffer.
#include "codec/codec_state.h"
#include "codec/sis_image.h"

#include <cstring>

namespace sis_detail {
namespace {

// Decodes one image at a time through shared statics. layeredOpen reads just the header into a
// local copy; layeredDecode runs parseLayout while the shared state is not marked ready, then has
// drawFrame paint into lay.canvas and copies that canvas into the caller's records. For a
// placement, bringLayer builds the bitmap in area1, transform puts the placed form in area2, and
// setCanvas merges its pixels. The layout holds offsets into the input, and kept layers hold
// offsets into the work buffer, so both must stay unchanged between calls while the layout is in
// use.
constexpr int kMaxLayers = 50;
constexpr int kMaxPlacements = 50;
// A layer side of 16 tiles is 128 pixels, so this limit is what keeps a bitmap within plane0 and
// plane1, which hold kMaxPixels bytes each.
constexpr int kMaxLayerTiles = 16;
constexpr uint32_t kCanvasBytes = 7292;
constexpr uint32_t kKeptLimit = 65535;
constexpr int kMaxPixels = 128 * 128;

struct Header {
    int widthTiles, heightTiles, invertMode, frameCount, colourKind, perFrame, delay;
    int delays[kSisMaxImageFrames];
    int levelCount, loop, depth, coding, layerCount;
    uint32_t layersStart;
};

struct Layer {
    bool keep = false, derived = false, delta = false;
    int base = 0; // 1-based
    int mode = 0; // -1 shape mask, -2 opaque, 0..255 opaque with a kept byte
    int w = 0, h = 0;
    uint32_t dataPos = 0, dataLength = 0;
    int rectangles = 0;
    bool kept = false; // decoded and stored in the work buffer
    uint32_t keptOffset = 0;
};

struct Placement {
    int layer, level, x, y;
    bool flipH, flipV, rotate;
};

struct Layout {
    Header h;
    Layer layers[kMaxLayers];
    uint32_t frameStart[kSisMaxImageFrames];
    uint32_t keptUsed;
    uint8_t canvas[kCanvasBytes];
};

Layout lay;
LayerArea area1, area2;
uint8_t plane0[kMaxPixels], plane1[kMaxPixels];

inline uint32_t be16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] << 8 | p[1]);
}

// Fills h and returns false when the header is cut short or its values do not fit the fixed
// tables. Both layeredOpen and parseLayout rely on these checks, so later code indexes by frame
// and layer count without repeating them.
bool readHeader(const uint8_t* d, uint32_t size, Header& h) {
    if (size < 13) return false;
    // A size byte is in pixels and is rounded down to whole tiles: 100 gives 12 tiles, or 96
    // pixels. Zero means 256 pixels, while 1 to 7 round down to no tiles and are refused below.
    h.widthTiles = d[6] == 0 ? 32 : d[6] >> 3;
    h.heightTiles = d[7] == 0 ? 32 : d[7] >> 3;
    h.invertMode = d[8];
    h.frameCount = d[9];
    h.colourKind = d[10];
    if (h.widthTiles == 0 || h.heightTiles == 0) return false;
    if (h.frameCount == 0 || h.frameCount > kSisMaxImageFrames) return false;
    uint32_t p = 12;
    const int delay = d[p++];
    // The top bit says that one delay byte per frame follows; otherwise the low seven bits are the
    // delay for all frames.
    h.perFrame = delay >> 7;
    h.delay = delay & 0x7F;
    std::memset(h.delays, 0, sizeof h.delays);
    if (h.perFrame) {
        if (size < p + static_cast<uint32_t>(h.frameCount)) return false;
        for (int i = 0; i < h.frameCount; i++) h.delays[i] = d[p++];
    } else {
        h.delays[0] = h.delay;
    }
    if (size < p + 5) return false;
    h.levelCount = d[p];
    h.loop = d[p + 1] >> 7;
    h.depth = d[p + 2];
    h.coding = d[p + 3];
    h.layerCount = d[p + 4];
    h.layersStart = p + 5;
    const uint32_t canvas =
        static_cast<uint32_t>(h.widthTiles * 8) * static_cast<uint32_t>(h.heightTiles * 8) / 4;
    // Only 2-bit frames are drawn; other depths are refused rather than drawn blank.
    return h.depth == 2 && h.layerCount <= kMaxLayers && canvas <= kCanvasBytes;
}

// Walks layers and frames once, checking that their bytes lie inside the input, and records where
// they start. drawFrame and setsBackground read the same bytes again without bounds checks, so a
// change to the record format must be made in all three.
bool parseLayout(const uint8_t* d, uint32_t size) {
    Header& h = lay.h;
    if (!readHeader(d, size, h)) return false;
    uint32_t p = h.layersStart;
    // Comparing p with size first keeps the unsigned subtraction from wrapping when p has already
    // moved past the end.
    auto have = [&](uint32_t n) { return p <= size && size - p >= n; };
    for (int i = 0; i < h.layerCount; i++) {
        Layer& l = lay.layers[i];
        // The table is reused from image to image. A kept flag left over from an earlier one would
        // make bringOwn or applyDeltas load old work buffer bytes instead of decoding.
        l = Layer{};
        if (!have(2)) return false;
        l.keep = d[p] >> 7;
        l.derived = d[p + 1] >> 7;
        const int bits = d[p + 1] & 0x7F;
        p += 2;
        if (!l.derived) {
            // For a layer with its own bitmap the low seven bits hold the mode in their top three;
            // for a derived layer all seven are the number of its base.
            const int mode = bits >> 4;
            if (mode == 0) {
                l.mode = -1;
            } else if (mode == 1) {
                l.mode = -2;
            } else {
                // Opaque with a byte the record keeps; modes 3 to 7 read like mode 2.
                if (!have(1)) return false;
                l.mode = d[p++];
            }
            if (!have(4)) return false;
            l.w = d[p];
            l.h = d[p + 1];
            l.dataLength = be16(d + p + 2);
            p += 4;
            if (l.w > kMaxLayerTiles || l.h > kMaxLayerTiles) return false;
        } else {
            l.base = bits;
            if (!have(1)) return false;
            l.delta = d[p++] >> 7;
            if (l.base < 1 || l.base > h.layerCount) return false;
            if (l.delta) {
                if (!have(4)) return false;
                l.rectangles = static_cast<int>(be16(d + p));
                l.dataLength = be16(d + p + 2);
                p += 4;
            }
        }
        l.dataPos = p;
        if (!have(l.dataLength)) return false;
        p += l.dataLength;
    }
    for (int f = 0; f < h.frameCount; f++) {
        lay.frameStart[f] = p;
        if (!have(1)) return false;
        const uint8_t flags = d[p++];
        if (flags & 0x20) {
            if (!have(1)) return false;
            p++;
        }
        if (!have(1)) return false;
        const int count = d[p++];
        // drawFrame copies the placements into an array of this size.
        if (count > kMaxPlacements) return false;
        for (int k = 0; k < count; k++) {
            if (!have(5)) return false;
            const uint8_t pf = d[p + 2];
            // Two flag bits add one byte each to a placement, so it takes 5 to 7 bytes. These
            // extra bytes are stepped over, and for the last placement the check after the loop
            // covers them.
            p += 5 + ((pf & 4) ? 1 : 0) + ((pf & 2) ? 1 : 0);
        }
        if (p > size) return false;
    }
    lay.keptUsed = 0;
    std::memset(lay.canvas, 0, sizeof lay.canvas);
    return true;
}

// The context coder of one bit plane: per context a predicted bit and a run parameter k;
// runs of predicted bits are read per k, of length 2^k or shorter and then ended by a
// mismatch.
struct PlaneCoder {
    BitReader& r;
    uint8_t predicted[8] = {};
    uint8_t k[8] = {};
    // Runs are filed by k, not by context, so contexts with the same k draw from the same run.
    // With k capped at 15, the 16 entries are enough.
    uint32_t run[16] = {};
    bool mismatch[16] = {};
    int runsRead = 0;

    void adaptUp(int c) {
        if (k[c] < 15) k[c]++;
    }
    // At k = 0 the prediction can get no weaker, so a further miss flips the predicted bit
    // instead.
    void adaptDown(int c) {
        if (k[c] > 0)
            k[c]--;
        else
            predicted[c] ^= 1;
    }
    // Returns one pixel bit for context c. With k = 2, a 0 bit starts a run of 4 predicted bits
    // and the last one raises k to 3; a 1 bit followed by the length 2 gives two predicted bits,
    // then an inverted one that lowers k to 1.
    unsigned next(int c) {
        const int kk = k[c];
        if (run[kk] == 0 && !mismatch[kk]) {
            // After 32 runs have been read, the next one to start discards whatever is left of the
            // others, so contexts with another k also begin afresh.
            if (runsRead == 32) {
                std::memset(run, 0, sizeof run);
                std::memset(mismatch, 0, sizeof mismatch);
                runsRead = 0;
            }
            if (r.take(1) == 0) {
                run[kk] = 1u << kk;
            } else {
                run[kk] = r.take(kk);
                mismatch[kk] = true;
            }
            runsRead++;
        }
        if (run[kk] > 0) {
            const unsigned bit = predicted[c];
            // The context that uses up the run is the one that adapts, even if another context
            // started it. A run that ends in a mismatch does not raise k.
            if (--run[kk] == 0 && !mismatch[kk]) adaptUp(c);
            return bit;
        }
        mismatch[kk] = false;
        // Taken before adaptDown, which may flip predicted[c] and would then turn the result
        // around.
        const unsigned bit = predicted[c] ^ 1u;
        adaptDown(c);
        return bit;
    }
};

// Picks the context from pixels already decoded: above-left counts 4, above 2 and left 1, so 1, 0,
// 1 gives context 5. On the top row and in the left column the missing neighbours count as 0. The
// coder is new for each plane, so nothing learned carries over.
void decodePlane(BitReader& r, uint8_t* p, int w, int h) {
    PlaneCoder coder{r};
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            int c;
            if (y == 0)
                c = x == 0 ? 0 : p[x - 1];
            else if (x == 0)
                c = 2 * p[(y - 1) * w];
            else
                c = 4 * p[(y - 1) * w + x - 1] + 2 * p[(y - 1) * w + x] + p[y * w + x - 1];
            p[y * w + x] = static_cast<uint8_t>(coder.next(c));
        }
    }
}

// One bitmap of w x h pixels at (x0, y0) of the area: two planes, then the Gray step.
bool decodeBitmap(BitReader& r, int w, int h, LayerArea& area, int x0, int y0) {
    decodePlane(r, plane0, w, h);
    decodePlane(r, plane1, w, h);
    r.alignToByte();
    if (r.overrun) return false;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The Gray step turns the plane bits 00, 01, 11, 10 into the values 0, 1, 2, 3; for
            // example 1 and 1 give hi 1 and lo 0, which is 2.
            const unsigned hi = plane0[y * w + x], lo = plane1[y * w + x] ^ hi;
            area.set(x0 + x, y0 + y, hi << 1 | lo);
        }
    return true;
}

// Kept bitmaps: rows of w / 4 bytes, in order.
void storeRows(const LayerArea& area, int x0, int y0, int w, int h, uint8_t* to) {
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x += 4) {
            uint8_t b = 0;
            for (int k = 0; k < 4; k++)
                b = static_cast<uint8_t>(b << 2 | area.get(x0 + x + k, y0 + y));
            *to++ = b;
        }
}

void loadRows(LayerArea& area, int x0, int y0, int w, int h, const uint8_t* from) {
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x += 4) {
            const uint8_t b = *from++;
            for (int k = 0; k < 4; k++) area.set(x0 + x + k, y0 + y, (b >> (6 - 2 * k)) & 3u);
        }
}

// Room for a kept copy of `bytes` in the work buffer, or null.
uint8_t* keepRoom(uint32_t bytes) {
    SisDecoderState& st = sisState();
    const uint32_t limit = st.workSize < kKeptLimit ? st.workSize : kKeptLimit;
    if (!st.work || lay.keptUsed > limit || bytes > limit - lay.keptUsed) return nullptr;
    return st.work + lay.keptUsed;
}

// Puts the root bitmap at the top left of area1, from the kept copy if there is one. An uncoded
// layer writes nothing, so area1 must be cleared beforehand, as drawFrame does. If a layer marked
// for keeping finds no room, decoding fails.
bool bringOwn(const uint8_t* d, Layer& l) {
    const int w = l.w * 8, h = l.h * 8;
    if (l.kept) {
        loadRows(area1, 0, 0, w, h, sisState().work + l.keptOffset);
        return true;
    }
    if (lay.h.coding != 1) return true; // not coded: the layer stays blank, and nothing is kept
    BitReader r(d + l.dataPos, l.dataLength);
    if (!decodeBitmap(r, w, h, area1, 0, 0)) return false;
    if (l.keep) {
        const uint32_t bytes = static_cast<uint32_t>(w / 4 * h);
        uint8_t* to = keepRoom(bytes);
        if (!to) return false;
        storeRows(area1, 0, 0, w, h, to);
        l.kept = true;
        l.keptOffset = lay.keptUsed;
        lay.keptUsed += bytes;
    }
    return true;
}

// Overwrites rectangles of the root bitmap in area1. first and last are tile numbers counted row
// by row across the root: with a root 4 tiles wide, 5 and 10 give column 1, row 1 and a size of 2
// x 2 tiles. A kept record is read back without checks because the values were checked before it
// was stored.
bool applyDeltas(const uint8_t* d, Layer& l, const Layer& root) {
    const int tiles = root.w * root.h;
    if (l.kept) {
        const uint8_t* from = sisState().work + l.keptOffset;
        for (int k = 0; k < l.rectangles; k++) {
            const int first = from[0], last = from[1];
            const int fc = first % root.w, fr = first / root.w;
            const int cols = last % root.w - fc + 1, rows = last / root.w - fr + 1;
            loadRows(area1, fc * 8, fr * 8, cols * 8, rows * 8, from + 2);
            from += 2 + 16 * (last - first + 1);
        }
        return true;
    }
    BitReader r(d + l.dataPos, l.dataLength);
    const uint32_t start = lay.keptUsed;
    uint32_t used = 0;
    for (int k = 0; k < l.rectangles; k++) {
        r.alignToByte();
        const int first = static_cast<int>(r.take(8)), last = static_cast<int>(r.take(8));
        // An empty root must be refused here, before root.w is used as a divisor.
        if (r.overrun || tiles == 0 || first >= tiles || last >= tiles) return false;
        const int fc = first % root.w, fr = first / root.w;
        const int cols = last % root.w - fc + 1, rows = last / root.w - fr + 1;
        if (cols < 1 || rows < 1) return false;
        if (!decodeBitmap(r, cols * 8, rows * 8, area1, fc * 8, fr * 8)) return false;
        if (l.keep) {
            // The kept record reserves 16 bytes per tile number between first and last.
            const uint32_t bytes = 2 + 16 * static_cast<uint32_t>(last - first + 1);
            lay.keptUsed = start + used;
            uint8_t* to = keepRoom(bytes);
            if (!to) return false;
            to[0] = static_cast<uint8_t>(first);
            to[1] = static_cast<uint8_t>(last);
            storeRows(area1, fc * 8, fr * 8, cols * 8, rows * 8, to + 2);
            used += bytes;
        }
    }
    if (l.keep) {
        l.kept = true;
        l.keptOffset = start;
        lay.keptUsed = start + used;
    }
    return true;
}

// Brings layer `number`'s bitmap into area1: its own layer at the root, then the delta
// rectangles of each derived layer of the chain. The root gives size and mode.
bool bringLayer(const uint8_t* d, int number, const Layer*& root) {
    int chain[kMaxLayers + 1];
    int links = 0;
    int cur = number;
    while (lay.layers[cur - 1].derived) {
        if (links == kMaxLayers) return false; // only a loop of base numbers gets here
        chain[links++] = cur;
        cur = lay.layers[cur - 1].base;
        if (cur < 1 || cur > lay.h.layerCount) return false;
    }
    Layer& own = lay.layers[cur - 1];
    root = &own;
    if (!bringOwn(d, own)) return false;
    // The chain was gathered from the requested layer down, so it is applied backwards: if 5
    // builds on 3 and 3 on 1, the bitmap of 1 is patched by 3 and then by 5.
    for (int k = links - 1; k >= 0; k--) {
        Layer& l = lay.layers[chain[k] - 1];
        if (l.delta && !applyDeltas(d, l, own)) return false;
    }
    return true;
}

inline void setCanvas(int x, int y, unsigned v, int stride) {
    uint8_t& b = lay.canvas[y * stride + (x >> 2)];
    const unsigned shift = 6 - 2 * (x & 3);
    b = static_cast<uint8_t>((b & ~(3u << shift)) | (v << shift));
}

// True when the frame starts from a filled canvas: without flag 0x20 it is cleared to 0, and with
// it a value of 0 to 3 fills it. Higher values leave the previous picture in place.
bool setsBackground(const uint8_t* d, int f) {
    const uint32_t p = lay.frameStart[f];
    return !(d[p] & 0x20) || d[p + 1] <= 3;
}

bool drawFrame(const uint8_t* d, int f) {
    const Header& h = lay.h;
    const int cw = h.widthTiles * 8, ch = h.heightTiles * 8, stride = cw / 4;
    const uint32_t canvasBytes = static_cast<uint32_t>(stride * ch);
    uint32_t p = lay.frameStart[f];
    const uint8_t flags = d[p++];
    if (flags & 0x20) {
        const int background = d[p++];
        static const uint8_t fill[4] = {0x00, 0x55, 0xAA, 0xFF};
        if (background <= 3) std::memset(lay.canvas, fill[background], canvasBytes);
    } else {
        std::memset(lay.canvas, 0, canvasBytes);
    }
    const int count = d[p++];
    Placement places[kMaxPlacements];
    for (int k = 0; k < count; k++) {
        const uint8_t pf = d[p + 2];
        places[k] = {d[p],
                     d[p + 1],
                     pf & 0x80 ? -d[p + 3] : d[p + 3],
                     pf & 0x40 ? -d[p + 4] : d[p + 4],
                     (pf & 0x20) != 0,
                     (pf & 0x10) != 0,
                     (pf & 0x08) != 0};
        p += 5 + ((pf & 4) ? 1 : 0) + ((pf & 2) ? 1 : 0);
    }
    // Lower levels are painted first and, within a level, placements go in stored order, so later
    // ones cover earlier ones. A placement whose level is not below levelCount is not drawn.
    for (int level = 0; level < h.levelCount; level++) {
        for (int k = 0; k < count; k++) {
            const Placement& pl = places[k];
            if (pl.level != level) continue;
            if (pl.layer < 1 || pl.layer > h.layerCount) return false;
            area1.bpp = area2.bpp = 2;
            area1.clear();
            area2.clear();
            const Layer* root = nullptr;
            if (!bringLayer(d, pl.layer, root)) return false;
            int w = root->w * 8, lh = root->h * 8;
            transform(area1, area2, w, lh, pl.rotate, pl.flipV, pl.flipH, area2.maxWidth(),
                      LayerArea::kRows);
            // On level 0 even a shape-mask layer is drawn opaque. Otherwise area1, no longer
            // needed for the bitmap, takes the mask, and a zero there leaves the canvas pixel
            // alone.
            const bool shaped = level > 0 && root->mode == -1;
            if (shaped) shapeMask(area2, area1, w, lh);
            for (int y = 0; y < lh; y++) {
                const int cy = pl.y + y;
                if (cy < 0 || cy >= ch) continue;
                for (int x = 0; x < w; x++) {
                    const int cx = pl.x + x;
                    if (cx < 0 || cx >= cw) continue;
                    if (shaped && !area1.get(x, y)) continue;
                    setCanvas(cx, cy, area2.get(x, y), stride);
                }
            }
        }
    }
    const bool invert = flags >> 7;
    // Mode 0 inverts frames that carry the flag, mode 1 those that lack it, and other modes none.
    // Inverting swaps 0 with 3 and 1 with 2. It changes the canvas itself, so a next frame without
    // a background draws over the inverted picture.
    if ((invert && h.invertMode == 0) || (!invert && h.invertMode == 1))
        for (uint32_t k = 0; k < canvasBytes; k++)
            lay.canvas[k] = static_cast<uint8_t>(~lay.canvas[k]);
    return true;
}

} // namespace

// Returns 1 when the header is usable and leaves info untouched otherwise. Layers and frames are
// not examined, so an image that opens can still fail in layeredDecode.
int layeredOpen(const uint8_t* data, uint32_t size, SisOpenInfo* info) {
    Header h;
    if (!readHeader(data, size, h)) return 0;
    info->kind = 2;
    info->frameCount = h.frameCount;
    info->width = h.widthTiles * 8;
    info->height = h.heightTiles * 8;
    info->perFrameDelays = h.perFrame;
    std::memcpy(info->delays, h.delays, sizeof info->delays);
    info->colourKind = h.colourKind;
    info->loop = h.loop;
    return 1;
}

bool layeredDecode(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t firstRecord,
                   uint32_t recordStride, int first, int last) {
    SisDecoderState& st = sisState();
    if (!st.ready) {
        if (!parseLayout(data, size)) return false;
        st.ready = true;
    }
    const Header& h = lay.h;
    if (first < 0 || last >= h.frameCount) return false;
    // A frame without a background of its own draws over the frame before it, so drawing
    // starts at the last frame that sets one.
    int from = first;
    while (from > 0 && !setsBackground(data, from)) from--;
    // No frame back to the first sets a background, so the canvas is cleared to keep pixels of an
    // earlier call out of the result.
    if (from == 0 && !setsBackground(data, 0)) std::memset(lay.canvas, 0, sizeof lay.canvas);
    const int cw = h.widthTiles * 8, ch = h.heightTiles * 8;
    const uint32_t canvasBytes = static_cast<uint32_t>(cw / 4 * ch);
    for (int f = from; f <= last; f++) {
        if (!drawFrame(data, f)) return false;
        // Frames before first are drawn just to build up the canvas and get no record.
        if (f < first) continue;
        uint8_t* record = out + firstRecord + static_cast<uint32_t>(f - first) * recordStride;
        const int delay = h.perFrame ? h.delays[f] : h.delay;
        writeFrameRecord(record, static_cast<uint32_t>(cw), static_cast<uint32_t>(ch),
                         static_cast<uint32_t>(delay / 2));
        // The pixels follow 20 bytes into the record, so recordStride must be at least 20 +
        // canvasBytes for records not to overlap.
        std::memcpy(record + 20, lay.canvas, canvasBytes);
    }
    return true;
}

} // namespace sis_detail
