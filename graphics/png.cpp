#include "graphics/png.h"

// Kept as the handset shows PNGs: transparency channels are dropped; only the first palette
// entry whose alpha is 0 becomes transparent, and every other alpha, like the tRNS chunk of
// the other colour types, is ignored.

#include <algorithm>
#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/display_source.h"
#include "vm/inflate.h"
#include "vm/osdep.h"
#include "vm/zip.h"

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::int64_t kMaxChunkLength = 0x7FFFFFFF;

constexpr std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
}
constexpr std::uint32_t chunk_type(const char (&name)[5]) {
    return std::uint32_t(std::uint8_t(name[0])) << 24 | std::uint8_t(name[1]) << 16 |
           std::uint8_t(name[2]) << 8 | std::uint8_t(name[3]);
}

// ---- header and layout of the filtered image

struct Header {
    std::int64_t width = 0, height = 0;
    int depth = 0, colourType = 0;
    bool interlaced = false;
};

struct Pass {
    std::int64_t xStart, xStep, yStart, yStep;
    std::int64_t columns, rows, rowBytes; // rowBytes with the filter byte; 0 when empty
    std::int64_t offset;                  // of the pass's first row in the filtered image
};

int samples_per_pixel(int colourType) {
    if (colourType == 3) return 1;
    return ((colourType & 2) ? 3 : 1) + ((colourType & 4) ? 1 : 0);
}

// Bytes per complete pixel for the filters (at least 1).
int filter_stride(const Header& h) {
    return std::max(1, (h.depth * samples_per_pixel(h.colourType)) >> 3);
}

// Adam7 passes 1 to 7, or the one pass of a plain image; returns the filtered size.
std::int64_t layout_passes(const Header& h, std::array<Pass, 7>* passes, int* count) {
    static constexpr int xs[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
    static constexpr int ys[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
    const int bits = h.depth * samples_per_pixel(h.colourType);
    *count = h.interlaced ? 7 : 1;
    std::int64_t total = 0;
    for (int i = 0; i < *count; ++i) {
        Pass& p = (*passes)[i];
        if (h.interlaced) {
            p = {xs[i], dx[i], ys[i], dy[i], 0, 0, 0, 0};
        } else {
            p = {0, 1, 0, 1, 0, 0, 0, 0};
        }
        p.columns = h.width > p.xStart ? (h.width - p.xStart + p.xStep - 1) / p.xStep : 0;
        p.rows = h.height > p.yStart ? (h.height - p.yStart + p.yStep - 1) / p.yStep : 0;
        p.rowBytes = p.columns ? ((p.columns * bits + 7) >> 3) + 1 : 0;
        if (!p.rowBytes) p.rows = 0;
        p.offset = total;
        total += p.rows * p.rowBytes;
    }
    return total;
}

// ---- filters

inline std::uint8_t paeth(int a, int b, int c) {
    int p = b - c, q = a - c;
    int pa = p < 0 ? -p : p, pb = q < 0 ? -q : q, pc = p + q < 0 ? -(p + q) : p + q;
    return static_cast<std::uint8_t>((pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c));
}

// The byte loops, for any pixel size; prior is null on a pass's first row.
void unfilter_bytes(int type, std::uint8_t* __restrict row, const std::uint8_t* __restrict prior,
                    std::int64_t n, int bpp) {
    switch (type) {
    case 1:
        for (std::int64_t i = bpp; i < n; ++i)
            row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
        break;
    case 2:
        if (prior) {
            for (std::int64_t i = 0; i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
        }
        break;
    case 3:
        if (prior) {
            std::int64_t i = 0;
            for (; i < bpp && i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + (prior[i] >> 1));
            for (; i < n; ++i) {
                row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - bpp] + prior[i]) >> 1));
            }
        } else {
            for (std::int64_t i = bpp; i < n; ++i) {
                row[i] = static_cast<std::uint8_t>(row[i] + (row[i - bpp] >> 1));
            }
        }
        break;
    case 4:
        if (prior) {
            std::int64_t i = 0;
            for (; i < bpp && i < n; ++i) row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
            for (; i < n; ++i) {
                row[i] = static_cast<std::uint8_t>(row[i] +
                                                   paeth(row[i - bpp], prior[i], prior[i - bpp]));
            }
        } else {
            for (std::int64_t i = bpp; i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
        }
        break;
    default: break; // None, and unknown types, leave the row as it is
    }
}

#if defined(__SSE2__)
// Sub, Average and Paeth of 3- and 4-byte pixels carry each pixel into the next, so a row
// goes pixel by pixel, the last pixel kept in a register instead of being read back from
// the bytes just stored. A pixel is loaded as four bytes; with 3-byte pixels the fourth is
// the next pixel's first, whose lane is computed and dropped, and the row's last pixel goes
// through the byte loop so that nothing past the row is read.
inline __m128i load_pixel(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}

// Paeth of one pixel in 16-bit lanes: the raw bytes plus the one of a (left), b (above) and
// c (upper left) nearest to a + b - c, ties to a, then b; the result in 16-bit lanes.
inline __m128i paeth_pixel(__m128i a, __m128i b, __m128i c, __m128i raw) {
    const __m128i zero = _mm_setzero_si128();
    __m128i pa = _mm_sub_epi16(b, c), pb = _mm_sub_epi16(a, c);
    __m128i pc = _mm_add_epi16(pa, pb);
    pa = _mm_max_epi16(pa, _mm_sub_epi16(zero, pa));
    pb = _mm_max_epi16(pb, _mm_sub_epi16(zero, pb));
    pc = _mm_max_epi16(pc, _mm_sub_epi16(zero, pc));
    __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    __m128i notB = _mm_cmpgt_epi16(pb, pc);
    __m128i bc = _mm_or_si128(_mm_and_si128(notB, c), _mm_andnot_si128(notB, b));
    __m128i pred = _mm_or_si128(_mm_and_si128(notA, bc), _mm_andnot_si128(notA, a));
    return _mm_and_si128(_mm_add_epi16(raw, pred), _mm_set1_epi16(0xFF));
}

// Average of one pixel in 16-bit lanes: the raw bytes plus the mean of a and b, rounded down.
inline __m128i average_pixel(__m128i a, __m128i b, __m128i raw) {
    __m128i mean = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
    return _mm_and_si128(_mm_add_epi16(raw, mean), _mm_set1_epi16(0xFF));
}

// Stores a pixel from the low bytes. A 3-byte pixel is stored as three bytes: a wider store
// would overlap the next pixel's load, which then waits for the store to finish.
template <int kBpp>
inline void store_bytes(std::uint8_t* p, __m128i bytes) {
    std::uint32_t v = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
    if (kBpp == 4) {
        std::memcpy(p, &v, 4);
    } else {
        std::uint16_t low = static_cast<std::uint16_t>(v);
        std::memcpy(p, &low, 2);
        p[2] = static_cast<std::uint8_t>(v >> 16);
    }
}
// The same from 16-bit lanes.
template <int kBpp>
inline void store_lanes(std::uint8_t* p, __m128i x) {
    store_bytes<kBpp>(p, _mm_packus_epi16(x, _mm_setzero_si128()));
}

// The bytes from `from` to the row's end, one at a time.
template <int kBpp>
void unfilter_tail(int type, std::uint8_t* row, const std::uint8_t* prior, std::int64_t from,
                   std::int64_t n) {
    for (std::int64_t i = from; i < n; ++i) {
        int left = i >= kBpp ? row[i - kBpp] : 0;
        if (type == 1) {
            row[i] = static_cast<std::uint8_t>(row[i] + left);
            continue;
        }
        int up = prior[i], upLeft = i >= kBpp ? prior[i - kBpp] : 0;
        int add = type == 3 ? (left + up) >> 1 : paeth(left, up, upLeft);
        row[i] = static_cast<std::uint8_t>(row[i] + add);
    }
}

template <int kBpp>
void unfilter_pixels(int type, std::uint8_t* row, const std::uint8_t* prior, std::int64_t n) {
    // Whole pixels that can move as four bytes without passing the row's end.
    const std::int64_t pixels = (n - 4) / kBpp + 1;
    const std::int64_t done = n >= 4 ? pixels * kBpp : 0;
    const __m128i zero = _mm_setzero_si128();
    if (done > 0) {
        __m128i a = zero; // left pixel, as bytes (Sub) or 16-bit lanes (Average, Paeth)
        __m128i c = zero; // upper left pixel, 16-bit lanes
        if (type == 1) {
            for (std::int64_t i = 0; i < done; i += kBpp) {
                a = _mm_add_epi8(load_pixel(row + i), a);
                store_bytes<kBpp>(row + i, a);
            }
        } else if (type == 3) {
            for (std::int64_t i = 0; i < done; i += kBpp) {
                __m128i b = _mm_unpacklo_epi8(load_pixel(prior + i), zero);
                __m128i raw = load_pixel(row + i);
                a = average_pixel(a, b, _mm_unpacklo_epi8(raw, zero));
                store_lanes<kBpp>(row + i, a);
            }
        } else if (type == 4) {
            for (std::int64_t i = 0; i < done; i += kBpp) {
                __m128i b = _mm_unpacklo_epi8(load_pixel(prior + i), zero);
                __m128i raw = load_pixel(row + i);
                a = paeth_pixel(a, b, c, _mm_unpacklo_epi8(raw, zero));
                store_lanes<kBpp>(row + i, a);
                c = b;
            }
        }
    }
    unfilter_tail<kBpp>(type, row, prior, done, n);
}

// Average or Paeth (kType 3 or 4) on two rows at once, the second (row2) filtered against the
// first (row): pixel i of the first row and pixel i - 1 of the second depend on each other only
// through pixels already done, so the two chains of left pixels run side by side.
template <int kBpp, int kType>
void unfilter_pair(std::uint8_t* row, const std::uint8_t* prior, std::uint8_t* row2,
                   std::int64_t n) {
    const std::int64_t pixels = n >= 4 ? (n - 4) / kBpp + 1 : 0;
    const std::int64_t done = pixels * kBpp;
    const __m128i zero = _mm_setzero_si128();
    auto step = [](__m128i a, __m128i b, __m128i c, __m128i raw) {
        return kType == 3 ? average_pixel(a, b, raw) : paeth_pixel(a, b, c, raw);
    };
    __m128i a = zero, c = zero;   // first row: left, upper left
    __m128i a2 = zero, c2 = zero; // second row: left, upper left (a pixel of the first row)
    __m128i above = zero;         // the first row's last pixel done, above the second's next
    for (std::int64_t k = 0; k < pixels; ++k) {
        const std::int64_t i = k * kBpp;
        __m128i b = _mm_unpacklo_epi8(load_pixel(prior + i), zero);
        __m128i raw = load_pixel(row + i);
        __m128i x = step(a, b, c, _mm_unpacklo_epi8(raw, zero));
        if (k > 0) {
            __m128i raw2 = load_pixel(row2 + i - kBpp);
            a2 = step(a2, above, c2, _mm_unpacklo_epi8(raw2, zero));
            store_lanes<kBpp>(row2 + i - kBpp, a2);
            c2 = above;
        }
        store_lanes<kBpp>(row + i, x);
        above = x;
        a = x;
        c = b;
    }
    unfilter_tail<kBpp>(kType, row, prior, done, n);
    if (pixels > 0) {
        const std::int64_t i = done - kBpp;
        __m128i raw2 = load_pixel(row2 + i);
        a2 = step(a2, above, c2, _mm_unpacklo_epi8(raw2, zero));
        store_lanes<kBpp>(row2 + i, a2);
    }
    unfilter_tail<kBpp>(kType, row2, row, done, n);
}
#endif

// Undoes the filter of one row in place; prior is the unfiltered row above or null.
void unfilter_row(std::uint8_t* row, const std::uint8_t* prior, std::int64_t n, int bpp) {
    const int type = row[-1];
#if defined(__SSE2__)
    // Sub has no use for the row above; Average and Paeth without one are Sub-like and rare.
    if ((type == 1 || (prior && (type == 3 || type == 4))) && (bpp == 3 || bpp == 4)) {
        if (bpp == 3) {
            unfilter_pixels<3>(type, row, type == 1 ? nullptr : prior, n);
        } else {
            unfilter_pixels<4>(type, row, type == 1 ? nullptr : prior, n);
        }
        return;
    }
#endif
    unfilter_bytes(type, row, prior, n, bpp);
}

// Undoes the filters of row and, when both are Average or both Paeth rows of 3- or 4-byte
// pixels, of next (the row below it, or null) at once; answers how many rows it did.
int unfilter_rows(std::uint8_t* row, const std::uint8_t* prior, std::uint8_t* next, std::int64_t n,
                  int bpp) {
#if defined(__SSE2__)
    const int type = row[-1];
    if (next && prior && (type == 3 || type == 4) && next[-1] == type && (bpp == 3 || bpp == 4)) {
        if (bpp == 3) {
            type == 3 ? unfilter_pair<3, 3>(row, prior, next, n)
                      : unfilter_pair<3, 4>(row, prior, next, n);
        } else {
            type == 3 ? unfilter_pair<4, 3>(row, prior, next, n)
                      : unfilter_pair<4, 4>(row, prior, next, n);
        }
        return 2;
    }
#endif
    (void)next;
    unfilter_row(row, prior, n, bpp);
    return 1;
}

// ---- rows to pixels

// Unpacks `columns` pixels of an unfiltered row: palette and grey types to one index per
// pixel (small depths most significant first, 16-bit samples by their high byte), colour
// types to 0xRRGGBB words. Transparency samples are dropped.
void unpack_indices(const Header& h, const std::uint8_t* src, std::int64_t columns,
                    std::uint8_t* out) {
    const int depth = h.depth;
    if (h.colourType == 4) {
        const int step = depth == 16 ? 4 : 2;
        for (std::int64_t i = 0; i < columns; ++i) out[i] = src[i * step];
    } else if (depth == 16) {
        for (std::int64_t i = 0; i < columns; ++i) out[i] = src[2 * i];
    } else if (depth == 8) {
        std::memcpy(out, src, static_cast<std::size_t>(columns));
    } else {
        const int perByte = 8 / depth;
        const int mask = (1 << depth) - 1;
        for (std::int64_t i = 0; i < columns; ++i) {
            int shift = 8 - depth * (1 + static_cast<int>(i % perByte));
            out[i] = static_cast<std::uint8_t>((src[i / perByte] >> shift) & mask);
        }
    }
}

void unpack_rgb(const Header& h, const std::uint8_t* src, std::int64_t columns,
                std::uint32_t* out) {
    const int sample = h.depth == 16 ? 2 : 1;
    const int step = sample * (h.colourType == 6 ? 4 : 3);
    for (std::int64_t i = 0; i < columns; ++i) {
        const std::uint8_t* p = src + i * step;
        out[i] = std::uint32_t{p[0]} << 16 | p[sample] << 8 | p[2 * sample];
    }
}

struct Rows {
    std::uint8_t* indices = nullptr; // width bytes
    std::uint32_t* words = nullptr;  // width words
    std::uint8_t* passIndices = nullptr;
    std::uint32_t* passWords = nullptr;
};

bool is_rgb(const Header& h) {
    return h.colourType == 2 || h.colourType == 6;
}

// Display pixels of `columns` truecolour pixels (8- or 16-bit samples, the high byte of each
// kept), written to every xStep-th pixel of out.
void rgb_to_pixels(const Header& h, const std::uint8_t* src, std::int64_t columns,
                   std::uint16_t* out, std::int64_t xStep) {
    if (h.depth == 8 && h.colourType == 2) {
        for (std::int64_t i = 0; i < columns; ++i, src += 3)
            out[i * xStep] = gfxPackRgb565(src[0], src[1], src[2]);
        return;
    }
    const int sample = h.depth == 16 ? 2 : 1;
    const int step = sample * (h.colourType == 6 ? 4 : 3);
    for (std::int64_t i = 0; i < columns; ++i, src += step)
        out[i * xStep] = gfxPackRgb565(src[0], src[sample], src[2 * sample]);
}

// Display pixels of `columns` indices through the palette, to every xStep-th pixel of out.
void indices_to_pixels(const std::uint8_t* indices, std::int64_t columns,
                       const std::uint16_t* palette, std::uint16_t* out, std::int64_t xStep) {
    for (std::int64_t i = 0; i < columns; ++i) out[i * xStep] = palette[indices[i]];
}

// Undoes the filters and stores every row, the scratch rows taken beforehand so that no
// allocation moves the filtered image while it is read. Without a transparent colour or
// index the pixels are written straight into the sink's rows; with one, the rows go
// through the sink's row calls, which also build the mask.
int convert_rows(const Header& h, const std::array<Pass, 7>& passes, int passCount, ImgRef filtered,
                 ImageSink* sink, ScratchScope& scratch) {
    const std::size_t w = static_cast<std::size_t>(h.width);
    const bool rgb = is_rgb(h);
    const bool direct = sink->transparent == -1;
    Rows r;
    if (!direct && rgb) {
        r.words = scratch.alloc_array<std::uint32_t>(w);
        if (h.interlaced) r.passWords = scratch.alloc_array<std::uint32_t>(w);
        if (!r.words || (h.interlaced && !r.passWords)) return kImageFailed;
    } else if (!rgb) {
        r.indices = scratch.alloc_array<std::uint8_t>(w);
        if (h.interlaced) r.passIndices = scratch.alloc_array<std::uint8_t>(w);
        if (!r.indices || (h.interlaced && !r.passIndices)) return kImageFailed;
    }
    std::uint8_t* data = img_memory().bytes(filtered);
    const int bpp = filter_stride(h);
    const std::int32_t width = static_cast<std::int32_t>(h.width);
    // Rows of 8-bit indices are the filtered bytes themselves.
    const bool indexBytes = h.depth == 8 && (h.colourType == 0 || h.colourType == 3);
    static const std::uint16_t kBlack[256] = {};
    const std::uint16_t* palette = sink->palette ? sink->palette : kBlack;

    if (!h.interlaced) {
        const Pass& p = passes[0];
        const std::uint8_t* prior = nullptr;
        std::int64_t unfiltered = 0;
        for (std::int64_t y = 0; y < p.rows; ++y) {
            std::uint8_t* row = data + p.offset + y * p.rowBytes + 1;
            if (y == unfiltered) {
                unfiltered += unfilter_rows(row, prior, y + 1 < p.rows ? row + p.rowBytes : nullptr,
                                            p.rowBytes - 1, bpp);
            }
            prior = row;
            auto yy = static_cast<std::int32_t>(y);
            const std::uint8_t* indices = row;
            if (!rgb && !indexBytes) {
                unpack_indices(h, row, h.width, r.indices);
                indices = r.indices;
            }
            if (direct) {
                std::int32_t count;
                if (std::uint16_t* px = sink->pixelRow(yy, &count)) {
                    std::int64_t n = std::min<std::int64_t>(count, h.width);
                    if (rgb) {
                        rgb_to_pixels(h, row, n, px, 1);
                    } else {
                        indices_to_pixels(indices, n, palette, px, 1);
                    }
                }
            } else if (rgb) {
                unpack_rgb(h, row, h.width, r.words);
                sink->putRgbRows(0, yy, width, 1, r.words, 4 * width);
            } else {
                sink->putIndexedRows(0, yy, width, 1, indices, width);
            }
        }
        return kImageFrame;
    }

    for (int i = 0; i < passCount; ++i) {
        const Pass& p = passes[i];
        const std::uint8_t* prior = nullptr;
        for (std::int64_t y = 0; y < p.rows;) {
            std::uint8_t* row = data + p.offset + y * p.rowBytes + 1;
            int done = unfilter_rows(row, prior, y + 1 < p.rows ? row + p.rowBytes : nullptr,
                                     p.rowBytes - 1, bpp);
            prior = row + (done - 1) * p.rowBytes;
            y += done;
        }
    }
    // Each output row gathers the columns of the passes that cover it; every pass row is
    // used by exactly one output row.
    for (std::int64_t y = 0; y < h.height; ++y) {
        auto yy = static_cast<std::int32_t>(y);
        std::int32_t count = 0;
        std::uint16_t* px = direct ? sink->pixelRow(yy, &count) : nullptr;
        if (direct && !px) continue;
        for (int i = 0; i < passCount; ++i) {
            const Pass& p = passes[i];
            if (!p.rows || y < p.yStart || (y - p.yStart) % p.yStep) continue;
            const std::uint8_t* row = data + p.offset + ((y - p.yStart) / p.yStep) * p.rowBytes + 1;
            if (direct) {
                // The pass's columns that fall inside the row the sink holds.
                std::int64_t n = count > p.xStart ? (count - p.xStart + p.xStep - 1) / p.xStep : 0;
                n = std::min(n, p.columns);
                if (rgb) {
                    rgb_to_pixels(h, row, n, px + p.xStart, p.xStep);
                } else {
                    const std::uint8_t* indices = row;
                    if (!indexBytes) {
                        unpack_indices(h, row, p.columns, r.passIndices);
                        indices = r.passIndices;
                    }
                    indices_to_pixels(indices, n, palette, px + p.xStart, p.xStep);
                }
            } else if (rgb) {
                unpack_rgb(h, row, p.columns, r.passWords);
                for (std::int64_t k = 0; k < p.columns; ++k) {
                    r.words[p.xStart + k * p.xStep] = r.passWords[k];
                }
            } else {
                unpack_indices(h, row, p.columns, r.passIndices);
                for (std::int64_t k = 0; k < p.columns; ++k) {
                    r.indices[p.xStart + k * p.xStep] = r.passIndices[k];
                }
            }
        }
        if (direct) continue;
        if (rgb) {
            sink->putRgbRows(0, yy, width, 1, r.words, 4 * width);
        } else {
            sink->putIndexedRows(0, yy, width, 1, r.indices, width);
        }
    }
    return kImageFrame;
}

// ---- compressed data

// The data of consecutive IDAT chunks as one input, handed to the inflater in pieces.
struct IdatInput {
    ImageStream* s;
    std::int64_t chunkLeft; // data bytes left in the current IDAT chunk

    // Copies up to n bytes of data into out; fewer when the IDAT chunks end.
    std::size_t read(std::uint8_t* out, std::size_t n) {
        std::size_t done = 0;
        while (done < n) {
            if (chunkLeft == 0) {
                // The CRC of the chunk used up (checked before), then the next header.
                std::uint8_t head[12];
                if (s->read(head, 12) < 12 || be32(head + 8) != chunk_type("IDAT")) break;
                chunkLeft = be32(head + 4);
                continue;
            }
            auto k = static_cast<std::int32_t>(std::min<std::int64_t>(
                {chunkLeft, static_cast<std::int64_t>(n - done), INT32_MAX}));
            std::int32_t got = s->read(out + done, k);
            done += static_cast<std::size_t>(got);
            chunkLeft -= got;
            if (got < k) break;
        }
        return done;
    }

    static std::size_t reader(void* context, std::uint8_t* buffer, std::size_t capacity) {
        return static_cast<IdatInput*>(context)->read(buffer, capacity);
    }
};

// ---- chunks

struct Decoder {
    Decoder(ImageStream* stream, ImageSink* imageSink, ScratchScope& blocks)
        : s(stream), sink(imageSink), scratch(blocks) {}

    ImageStream* s;
    ImageSink* sink;
    ScratchScope& scratch;
    Header h;
    bool haveHeader = false, havePalette = false, haveData = false;
    std::int32_t transparent = -1;

    // Reads n bytes of chunk data into out (or only for the CRC when out is null).
    bool read_data(std::int64_t n, std::uint8_t* out, std::uint32_t* crc) {
        while (n > 0) {
            std::int32_t k = static_cast<std::int32_t>(std::min<std::int64_t>(n, 1 << 16));
            if (s->remaining() < k) return false;
            const std::uint8_t* p = s->here();
            *crc = zipCrc32(*crc, p, static_cast<std::size_t>(k));
            if (out) {
                std::memcpy(out, p, static_cast<std::size_t>(k));
                out += k;
            }
            s->skip(k);
            n -= k;
        }
        return true;
    }

    bool check_crc(std::uint32_t crc) {
        std::uint8_t b[4];
        if (s->read(b, 4) < 4) return false;
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
        (void)crc;
        return true;
#else
        return be32(b) == crc;
#endif
    }

    int header(const std::uint8_t* b) {
        Header nh;
        nh.width = be32(b);
        nh.height = be32(b + 4);
        nh.depth = b[8];
        nh.colourType = b[9];
        int compression = b[10], filter = b[11], interlace = b[12];
        bool depthOk;
        switch (nh.colourType) {
        case 0:
            depthOk =
                nh.depth == 1 || nh.depth == 2 || nh.depth == 4 || nh.depth == 8 || nh.depth == 16;
            break;
        case 3: depthOk = nh.depth == 1 || nh.depth == 2 || nh.depth == 4 || nh.depth == 8; break;
        case 2:
        case 4:
        case 6: depthOk = nh.depth == 8 || nh.depth == 16; break;
        default: depthOk = false;
        }
        if (nh.width <= 0 || nh.height <= 0 || nh.width > kMaxChunkLength ||
            nh.height > kMaxChunkLength || compression != 0 || filter != 0 || interlace > 1 ||
            !depthOk) {
            return kImageNotThisFormat;
        }
        nh.interlaced = interlace == 1;
        h = nh;
        haveHeader = true;
        if (!img_sink_ensure_pixels(sink, static_cast<std::int32_t>(h.width),
                                    static_cast<std::int32_t>(h.height))) {
            return kImageFailed;
        }
        if (h.colourType == 0 || h.colourType == 4) {
            std::uint32_t grey[256];
            int n = h.depth >= 8 ? 256 : 1 << h.depth;
            std::uint32_t step = 0xFFFFFF / static_cast<std::uint32_t>(n - 1);
            for (int i = 0; i < n; ++i) grey[i] = step * static_cast<std::uint32_t>(i);
            if (!img_sink_set_palette(sink, grey, n)) return kImageFailed;
        }
        return kImageFrame;
    }

    int image_data(std::int64_t firstLength) {
        // No heap holds an image this large; the check also keeps the sizes below exact.
        if (h.width * h.height > std::int64_t{1} << 32) return kImageFailed;
        std::array<Pass, 7> passes;
        int passCount;
        std::int64_t size = layout_passes(h, &passes, &passCount);
        if (h.colourType == 3 && !havePalette) return kImageNotThisFormat;
        if (!img_sink_set_transparent(sink, transparent)) return kImageFailed;

        // Check every IDAT chunk before inflating any.
        const std::int32_t dataStart = s->tell();
        std::int64_t total = 0;
        std::int64_t length = firstLength;
        for (;;) {
            std::uint32_t crc = zipCrc32(0, reinterpret_cast<const std::uint8_t*>("IDAT"), 4);
            if (!read_data(length, nullptr, &crc) || !check_crc(crc)) return kImageNotThisFormat;
            total += length;
            std::uint8_t head[8];
            std::int32_t at = s->tell();
            if (s->read(head, 8) < 8 || be32(head + 4) != chunk_type("IDAT")) {
                s->seek(at);
                break;
            }
            length = be32(head);
            if (length > kMaxChunkLength) return kImageNotThisFormat;
        }
        const std::int32_t after = s->tell();
        // The zlib header (2 bytes) and the Adler-32 (4) wrap the DEFLATE data.
        if (total < 6) return kImageNotThisFormat;

        ImgRef filtered = img_memory().new_byte_array(static_cast<std::size_t>(size));
        if (!filtered) return kImageFailed;
        s->seek(dataStart);
        IdatInput in{s, firstLength};
        std::uint8_t zlibHeader[2];
        if (in.read(zlibHeader, 2) < 2) return kImageNotThisFormat;
        // The inflater allocates nothing, so the array's body stays where it is meanwhile.
        InflateError error =
            inflateRawFrom(IdatInput::reader, &in, static_cast<std::size_t>(total - 6),
                           img_memory().bytes(filtered), static_cast<std::size_t>(size));
        if (error != InflateError::None) {
            if (const char* text = inflateErrorText(error)) osDepPrintf("%s", text);
            return kImageNotThisFormat;
        }

        ImageMemory& m = img_memory();
        if (m.free_gap() < static_cast<std::size_t>((is_rgb(h) ? 7 : 5) * h.width)) m.collect();
        int r = convert_rows(h, passes, passCount, filtered, sink, scratch);
        s->seek(after);
        return r;
    }

    int run() {
        for (;;) {
            std::uint8_t head[8];
            if (s->read(head, 8) < 8) return kImageNotThisFormat;
            const std::int64_t length = be32(head);
            const std::uint32_t type = be32(head + 4);
            if (length > kMaxChunkLength) return kImageNotThisFormat;
            if (type == chunk_type("IEND")) {
                // An image needs its header and at least one IDAT.
                return haveHeader && haveData ? kImageFrame : kImageNotThisFormat;
            }
            if (!haveHeader && type != chunk_type("IHDR")) return kImageNotThisFormat;
            std::uint32_t crc = zipCrc32(0, head + 4, 4);

            if (type == chunk_type("IHDR")) {
                std::uint8_t b[13];
                if (length < 13 || haveHeader) return kImageNotThisFormat;
                if (!read_data(13, b, &crc) || !read_data(length - 13, nullptr, &crc)) {
                    return kImageNotThisFormat;
                }
                if (int r = header(b); r != kImageFrame) return r;
            } else if (type == chunk_type("PLTE")) {
                if (length > 768 || length % 3 || havePalette || haveData)
                    return kImageNotThisFormat;
                std::uint8_t b[768];
                if (!read_data(length, b, &crc)) return kImageNotThisFormat;
                havePalette = true;
                if (h.colourType == 3) {
                    std::uint32_t rgb[256];
                    int n = static_cast<int>(length / 3);
                    for (int i = 0; i < n; ++i) {
                        rgb[i] = std::uint32_t{b[3 * i]} << 16 | b[3 * i + 1] << 8 | b[3 * i + 2];
                    }
                    if (!img_sink_set_palette(sink, rgb, n)) return kImageFailed;
                }
            } else if (type == chunk_type("tRNS")) {
                if (length > 256) return kImageNotThisFormat;
                std::uint8_t b[256];
                if (!read_data(length, b, &crc)) return kImageNotThisFormat;
                if (h.colourType == 3) {
                    // Only a fully transparent entry counts, and only the first one.
                    const std::uint8_t* zero = std::find(b, b + length, 0);
                    transparent = zero == b + length ? -1 : static_cast<std::int32_t>(zero - b);
                }
            } else if (type == chunk_type("IDAT") && !haveData) {
                haveData = true;
                if (int r = image_data(length); r != kImageFrame) return r;
                continue; // image_data checked the CRCs
            } else if (!read_data(length, nullptr, &crc)) {
                return kImageNotThisFormat;
            }
            if (!check_crc(crc)) return kImageNotThisFormat;
        }
    }
};

} // namespace

int img_png_decode(ImageStream* s, ImageSink* sink) {
    std::uint8_t sig[8];
    if (s->read(sig, 8) < 8 || std::memcmp(sig, kSignature, 8) != 0) return kImageNotThisFormat;
    ScratchScope scratch;
    Decoder d{s, sink, scratch};
    return d.run();
}
