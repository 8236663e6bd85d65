/*
 * Holds what both SIS variants share: picking the variant from the header, turning and masking
 * layers, and writing frame records. sis_read_header chooses by the fourth byte, and sis_decode
 * later follows the kind that sis_open stored in the decoder state, so a successful open must come
 * first.
 */
#include "codec/sis_image.h"

#include "codec/codec_state.h"

#include <cstring>

namespace sis_detail {

void LayerArea::clear() {
    std::memset(bytes, 0, sizeof bytes);
}

// `dst` must be a separate area with its bpp already set. Turning a 3 x 2 layer gives 2 x 3, and
// target (0, 0) reads source (2, 0), the top right pixel.
void transform(const LayerArea& src, LayerArea& dst, int& w, int& h, bool rotate, bool flipV,
               bool flipH, int limitW, int limitH) {
    // Each target pixel is fetched from its source through the inverse of flip after turn.
    int tw = w, th = h;
    if (rotate) {
        tw = h < limitW ? h : limitW;
        th = w < limitH ? w : limitH;
    }
    for (int y = 0; y < th; y++) {
        for (int x = 0; x < tw; x++) {
            int rx = flipH ? tw - 1 - x : x;
            int ry = flipV ? th - 1 - y : y;
            int sx = rotate ? th - 1 - ry : rx;
            int sy = rotate ? rx : ry;
            dst.set(x, y, src.get(sx, sy));
        }
    }
    w = tw;
    h = th;
}

void shapeMask(const LayerArea& layer, LayerArea& mask, int w, int h) {
    mask.bpp = 1;
    mask.clear();
    for (int y = 0; y < h; y++) {
        int first = -1, last = -1;
        for (int x = 0; x < w; x++) {
            if (layer.get(x, y) == 0) continue;
            if (first < 0) first = x;
            last = x;
        }
        // An empty row has first = -1 and marks nothing.
        for (int x = first; first >= 0 && x <= last; x++) mask.set(x, y, 1);
    }
    for (int x = 0; x < w; x++) {
        int first = -1, last = -1;
        for (int y = 0; y < h; y++) {
            if (layer.get(x, y) == 0) continue;
            if (first < 0) first = y;
            last = y;
        }
        for (int y = 0; y < h; y++) {
            // This pass only removes marks, so a pixel survives when it lies within both its row's
            // and its column's span.
            const bool keep = first < 0 ? y == 0 : y >= first && y <= last;
            if (!keep) mask.set(x, y, 0);
        }
    }
}

// Copying bytes lets `at` be unaligned, as records follow pixel data of any length.
void writeFrameRecord(uint8_t* at, uint32_t width, uint32_t height, uint32_t delay) {
    const uint32_t words[5] = {0, 0, width, height, delay};
    std::memcpy(at, words, sizeof words);
}

} // namespace sis_detail

int sis_read_header(const uint8_t* data, uint32_t size, SisOpenInfo* info) {
    if (size < 4) return 0;
    // The top five bits select the variant: 0xE8 gives 29, layered; 0x08 gives 1, bit-packed.
    const int selector = data[3] >> 3;
    *info = SisOpenInfo{};
    if (selector == 0 || selector == 29 || selector == 30)
        return sis_detail::layeredOpen(data, size, info);
    if (selector >= 1 && selector <= 20) return sis_detail::bitPackedOpen(data, size, info);
    return 0;
}

bool sis_decode(const uint8_t* data, uint32_t size, uint8_t* out, uint32_t firstRecord,
                uint32_t recordStride, int first, int last) {
    if (sisState().kind == 2)
        return sis_detail::layeredDecode(data, size, out, firstRecord, recordStride, first, last);
    return sis_detail::bitPackedDecode(data, size, out, firstRecord, recordStride, first, last);
}
