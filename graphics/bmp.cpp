#include "graphics/bmp.h"

// Kept as the handset shows BMPs: frame flags 2 clear the image to white before the frame
// is drawn, and the loop byte is read with every frame, so that only a count of 1 ever ends
// an animation.

#include <algorithm>
#include <cstring>

#include "graphics/gfx.h"

namespace {

constexpr std::uint32_t le16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}
constexpr std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t{p[3]} << 24;
}
void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

constexpr std::uint32_t kCoreHeaderSize = 12; // OS/2 BITMAPCOREHEADER
constexpr std::uint32_t kInfoHeaderSize = 40; // BITMAPINFOHEADER (V4 and V5 extend it)

// The handset's animation extension, in the file header's reserved bytes 6 to 9.
constexpr int kFlagTransparent = 1;
constexpr int kFlagAnimated = 2;
constexpr int kFrameHeaderSize = 18;

struct FileHeader {
    std::int64_t dataOffset;
    std::int64_t paletteOffset;
    int paletteEntrySize; // 3 for the OS/2 core header, else 4
    std::int32_t width, height;
    bool topDown;
    int bitCount;
    int compression; // 0 none, 1 RLE8, 2 RLE4
    std::uint32_t coloursUsed;
    int flags, loopByte, delay;
    int transparentIndex; // -1 none
};

// The area one frame covers and how its rows are stored.
struct Frame {
    std::int32_t x, y, w, h;
    bool topDown;
};

int read_file_header(ImageStream* s, FileHeader* h) {
    std::uint8_t b[54] = {};
    if (s->read(b, 18) < 18 || b[0] != 'B' || b[1] != 'M') return kImageNotThisFormat;
    std::uint32_t infoSize = le32(b + 14);
    h->dataOffset = le32(b + 10);
    h->flags = b[6];
    h->loopByte = b[7];
    h->delay = static_cast<int>(le16(b + 8));
    h->transparentIndex = -1;
    std::int64_t height;
    if (infoSize == kCoreHeaderSize) {
        if (s->read(b + 18, 8) < 8) return kImageNotThisFormat;
        h->width = static_cast<std::int32_t>(le16(b + 18));
        height = le16(b + 20);
        h->bitCount = static_cast<int>(le16(b + 24));
        h->compression = 0;
        h->coloursUsed = 0;
        h->paletteEntrySize = 3;
    } else if (infoSize >= kInfoHeaderSize) {
        if (s->read(b + 18, 36) < 36) return kImageNotThisFormat;
        h->width = static_cast<std::int32_t>(le32(b + 18));
        height = static_cast<std::int32_t>(le32(b + 22));
        h->bitCount = static_cast<int>(le16(b + 28));
        std::uint32_t compression = le32(b + 30);
        h->compression = compression > 2 ? 3 : static_cast<int>(compression);
        h->coloursUsed = le32(b + 46);
        h->paletteEntrySize = 4;
        if (h->flags & kFlagTransparent) h->transparentIndex = b[50];
    } else {
        return kImageNotThisFormat; // too short to hold the fields read below
    }
    h->paletteOffset = 14 + std::int64_t{infoSize};
    // A negative height means rows stored top-down.
    h->topDown = height < 0;
    height = height < 0 ? -height : height;
    if (h->width <= 0 || height == 0 || height > INT32_MAX) return kImageNotThisFormat;
    h->height = static_cast<std::int32_t>(height);
    switch (h->bitCount) {
    case 1:
    case 4:
    case 8:
    case 24: break;
    default: return kImageNotThisFormat;
    }
    bool ok = h->compression == 0 || (h->compression == 1 && h->bitCount == 8) ||
              (h->compression == 2 && h->bitCount == 4);
    // Run-length rows are always bottom-up.
    if (!ok || (h->topDown && h->compression != 0)) return kImageNotThisFormat;
    return kImageFrame;
}

// Reads n palette entries (blue, green, red[, reserved]) over rgb[0..n).
bool read_palette(ImageStream* s, int entrySize, std::int64_t n, std::uint32_t* rgb) {
    std::uint8_t e[4];
    for (std::int64_t i = 0; i < n; ++i) {
        if (s->read(e, entrySize) < entrySize) return false;
        rgb[i] = std::uint32_t{e[2]} << 16 | e[1] << 8 | e[0];
    }
    return true;
}

// Unpacks n indices of bitCount 1 or 4, most significant first.
void unpack_indices(const std::uint8_t* src, int bitCount, std::int32_t n, std::uint8_t* out) {
    if (bitCount == 4) {
        for (std::int32_t i = 0; i < n; ++i) {
            out[i] = (i & 1) ? src[i >> 1] & 0x0F : src[i >> 1] >> 4;
        }
    } else {
        for (std::int32_t i = 0; i < n; ++i) out[i] = (src[i >> 3] >> (7 - (i & 7))) & 1;
    }
}

// Bytes of one stored row: whole bytes of pixels, padded to a multiple of 4.
std::int64_t row_bytes(std::int32_t width, int bitCount) {
    return (((std::int64_t{width} * bitCount + 7) >> 3) + 3) & ~std::int64_t{3};
}

int decode_uncompressed(ImageStream* s, ImageSink* sink, const Frame& f, int bitCount,
                        ScratchScope& scratch) {
    std::int64_t rowBytes = row_bytes(f.w, bitCount);
    // A file too short for its rows is refused before any row buffer is taken.
    if (rowBytes * f.h > s->remaining()) return kImageNotThisFormat;
    auto* row = scratch.alloc_array<std::uint8_t>(static_cast<std::size_t>(rowBytes) + 1);
    if (!row) return kImageFailed;
    std::uint8_t* indices = nullptr;
    std::uint32_t* words = nullptr;
    if (bitCount == 1 || bitCount == 4) {
        indices = scratch.alloc_array<std::uint8_t>(static_cast<std::size_t>(f.w));
        if (!indices) return kImageFailed;
    } else if (bitCount == 24) {
        words = scratch.alloc_array<std::uint32_t>(static_cast<std::size_t>(f.w));
        if (!words) return kImageFailed;
    }
    for (std::int32_t i = 0; i < f.h; ++i) {
        s->read(row, static_cast<std::int32_t>(rowBytes));
        std::int32_t y = f.topDown ? f.y + i : f.y + f.h - 1 - i;
        if (bitCount == 8) {
            sink->putIndexedRows(f.x, y, f.w, 1, row, static_cast<std::int32_t>(rowBytes));
        } else if (indices) {
            unpack_indices(row, bitCount, f.w, indices);
            sink->putIndexedRows(f.x, y, f.w, 1, indices, f.w);
        } else {
            for (std::int32_t k = 0; k < f.w; ++k) {
                const std::uint8_t* p = row + 3 * std::int64_t{k};
                words[k] = std::uint32_t{p[2]} << 16 | p[1] << 8 | p[0];
            }
            sink->putRgbRows(f.x, y, f.w, 1, words, 4 * f.w);
        }
    }
    return kImageFrame;
}

// BI_RLE8 and BI_RLE4: runs and literal groups, with end-of-line, end-of-bitmap and delta
// escapes. Pixels are cut at the frame's right edge; running out of data is an error.
int decode_rle(ImageStream* s, ImageSink* sink, const Frame& f, int bitCount) {
    const bool rle4 = bitCount == 4;
    std::uint8_t run[256];
    std::uint8_t packed[256];
    std::int32_t x = 0;
    std::int64_t row = std::int64_t{f.h} - 1;
    bool endOfBitmap = false;
    auto emit = [&](std::int32_t count) {
        std::int32_t n = std::clamp(f.w - x, 0, count);
        if (n > 0) {
            sink->putIndexedRows(f.x + x, static_cast<std::int32_t>(f.y + row), n, 1, run, n);
        }
        x = std::min(f.w, x + count);
    };
    while (row >= 0) {
        int count = s->getc();
        int value = s->getc();
        if (value < 0) return kImageNotThisFormat;
        if (count > 0) {
            // Only the part that fits in the row is ever stored.
            std::int32_t n = std::clamp(f.w - x, 0, count);
            if (!rle4) {
                std::memset(run, value, static_cast<std::size_t>(n));
            } else {
                for (std::int32_t i = 0; i < n; ++i) run[i] = (i & 1) ? value & 0x0F : value >> 4;
            }
            emit(count);
        } else if (value == 0) {
            x = 0;
            --row;
        } else if (value == 1) {
            endOfBitmap = true;
            break;
        } else if (value == 2) {
            int dx = s->getc();
            int dy = s->getc();
            if (dy < 0) return kImageNotThisFormat;
            x = std::min(f.w, x + dx);
            row -= dy;
        } else {
            std::int32_t bytes = rle4 ? ((value + 3) >> 2) << 1 : value + (value & 1);
            if (s->read(packed, bytes) < bytes) return kImageNotThisFormat;
            if (rle4) {
                unpack_indices(packed, 4, value, run);
            } else {
                std::memcpy(run, packed, static_cast<std::size_t>(value));
            }
            emit(value);
        }
    }
    // Encoders end the last row with an end-of-line and then write an end-of-bitmap;
    // take it, so that a following frame header is found where it starts.
    if (!endOfBitmap && s->remaining() >= 2) {
        std::int32_t at = s->tell();
        if (s->getc() != 0 || s->getc() != 1) s->seek(at);
    }
    return kImageFrame;
}

} // namespace

int img_bmp_decode(ImageStream* s, ImageSink* sink) {
    ScratchScope scratch;
    std::int32_t noted = -1;
    if (sink->moreFrames) {
        noted = s->tell();
        s->seek(0);
    }
    FileHeader h;
    if (int r = read_file_header(s, &h); r != kImageFrame) return r;
    if (h.flags & kFlagAnimated) {
        sink->moreFrames = 1;
        sink->delay = 10 * h.delay;
        sink->loopCount = h.loopByte ? h.loopByte : -1;
    }
    // Uncompressed rows that the file cannot hold are refused before any memory is taken.
    if (h.compression == 0 && noted <= 0 &&
        (h.dataOffset > s->length ||
         row_bytes(h.width, h.bitCount) > (s->length - h.dataOffset) / h.height)) {
        return kImageNotThisFormat;
    }
    if (!img_sink_ensure_pixels(sink, h.width, h.height)) return kImageFailed;

    // The file's palette; a later frame overlays its own entries on it.
    std::uint32_t rgb[256] = {};
    const std::int64_t entries = h.bitCount <= 8 ? std::int64_t{1} << h.bitCount : 0;
    if (entries) {
        std::int64_t n = h.coloursUsed ? std::min<std::int64_t>(h.coloursUsed, entries) : entries;
        // A palette never runs into the pixel data.
        if (h.dataOffset > h.paletteOffset) {
            n = std::min(n, (h.dataOffset - h.paletteOffset) / h.paletteEntrySize);
        }
        s->seek(h.paletteOffset);
        if (!read_palette(s, h.paletteEntrySize, n, rgb)) return kImageNotThisFormat;
    }

    Frame f{0, 0, h.width, h.height, h.topDown};
    std::int32_t transparent = h.transparentIndex;
    // Offset 0 is the start of a pass: the first frame again.
    if (noted > 0) {
        s->seek(noted);
        std::uint8_t fh[kFrameHeaderSize];
        if (s->read(fh, kFrameHeaderSize) < kFrameHeaderSize) return kImageNotThisFormat;
        sink->delay = 10 * static_cast<std::int32_t>(le16(fh));
        int flags = fh[2];
        transparent = (flags & 1) ? fh[3] : -1;
        std::int64_t n = le16(fh + 4);
        f = {static_cast<std::int32_t>(le16(fh + 10)), static_cast<std::int32_t>(le16(fh + 12)),
             static_cast<std::int32_t>(le16(fh + 14)), static_cast<std::int32_t>(le16(fh + 16)),
             false};
        if (!read_palette(s, 4, std::min<std::int64_t>(n, 256), rgb)) return kImageNotThisFormat;
        if (n > 256) s->skip((n - 256) * 4);
        // Disposal "restore to background": the handset clears to white.
        if (((flags >> 1) & 7) == 2) sink->fill(0xFFFFFF);
    } else {
        s->seek(h.dataOffset);
    }
    if (entries && !img_sink_set_palette(sink, rgb, static_cast<std::int32_t>(entries))) {
        return kImageFailed;
    }
    if (!img_sink_set_transparent(sink, transparent)) return kImageFailed;

    int r = h.compression == 0 ? decode_uncompressed(s, sink, f, h.bitCount, scratch)
                               : decode_rle(s, sink, f, h.bitCount);
    if (r != kImageFrame || !sink->moreFrames) return r;

    // Animation tail: 0xFF 0xFF ends a pass; anything else starts the next frame header.
    std::int32_t at = s->tell();
    std::uint8_t tail[2];
    if (s->read(tail, 2) == 2 && !(tail[0] == 0xFF && tail[1] == 0xFF)) {
        s->seek(at);
        return kImageFrame;
    }
    s->seek(0);
    if (sink->loopCount > 0 && sink->loopCount-- == 1) return kImageFinished;
    return kImageFrame;
}

int img_bmp_write(const std::uint8_t* pixels, std::int32_t bytesPerLine, std::int32_t x,
                  std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t* words,
                  std::uint8_t* out, std::int32_t length, std::int32_t rowBytes) {
    gfx_read_rgb_pixels(reinterpret_cast<const std::uint16_t*>(pixels), bytesPerLine, x, y, w, h,
                        words, 4 * w);
    std::memset(out, 0, 54);
    out[0] = 'B';
    out[1] = 'M';
    put32(out + 2, static_cast<std::uint32_t>(length));
    put32(out + 10, 54);
    put32(out + 14, kInfoHeaderSize);
    put32(out + 18, static_cast<std::uint32_t>(w));
    put32(out + 22, static_cast<std::uint32_t>(h));
    put16(out + 26, 1);
    put16(out + 28, 24);
    put32(out + 38, 2835); // 72 dpi
    put32(out + 42, 2835);
    for (std::int32_t r = 0; r < h; ++r) {
        const std::uint32_t* src = words + std::int64_t{h - 1 - r} * w;
        std::uint8_t* dst = out + 54 + std::int64_t{r} * rowBytes;
        for (std::int32_t i = 0; i < w; ++i) {
            dst[3 * i] = static_cast<std::uint8_t>(src[i]);
            dst[3 * i + 1] = static_cast<std::uint8_t>(src[i] >> 8);
            dst[3 * i + 2] = static_cast<std::uint8_t>(src[i] >> 16);
        }
    }
    return 0;
}

ImgRef img_encode_bmp(ImgRef pixels, std::int32_t bytesPerLine, std::int32_t x, std::int32_t y,
                      std::int32_t w, std::int32_t h, std::int32_t* length) {
    std::int64_t rowBytes = (3 * std::int64_t{w} + 3) & ~std::int64_t{3};
    std::int64_t total = 54 + std::int64_t{h} * rowBytes;
    *length = static_cast<std::int32_t>(std::clamp<std::int64_t>(total, 0, INT32_MAX));
    if (w <= 0 || h <= 0 || total > INT32_MAX || 4 * std::int64_t{w} > INT32_MAX) return 0;
    ImageMemory& m = img_memory();
    // Reads stay inside the pixel array whatever the caller passes.
    std::int64_t lastByte =
        std::int64_t{y + std::int64_t{h} - 1} * bytesPerLine + 2 * (std::int64_t{x} + w);
    if (!pixels || x < 0 || y < 0 || bytesPerLine < 0 || 2 * (std::int64_t{x} + w) > bytesPerLine ||
        lastByte > m.length(pixels)) {
        return 0;
    }
    ScratchScope scratch;
    auto* words = scratch.alloc_array<std::uint32_t>(static_cast<std::size_t>(w) * h);
    if (!words) return 0;
    ImgRef out = m.alloc_sys_bytes(static_cast<std::size_t>(total));
    if (!out) return 0;
    // Bodies may have moved while memory was taken: resolve both arrays only now.
    img_bmp_write(m.bytes(pixels), bytesPerLine, x, y, w, h, words, m.bytes(out), *length,
                  static_cast<std::int32_t>(rowBytes));
    return out;
}
