/*
 * Runs a list of decoders over a byte stream and stores the pixels they produce in a 16-bit pixel
 * array and an optional 1-bit mask. Arrays, scratch blocks and byte addresses come from the one
 * installed ImageMemory. The sink's size has to be recorded before a transparent value is set,
 * because the mask is made from that size. Each store of rows looks up the array's address afresh
 * and clips the block to what the array holds, since bodies move at collections and a later frame
 * may give another size than the array was made for.
 */
#include "graphics/image.h"

#include <algorithm>
#include <cstring>

#include "graphics/bmp.h"
#include "graphics/display_source.h"
#include "graphics/gif.h"
#include "graphics/pixops.h"
#include "graphics/png.h"

namespace {

// Until the virtual machine installs its heap every request fails, so a decoder called
// too early answers -1 instead of touching memory that is not there.
class NoImageMemory final : public ImageMemory {
public:
    std::uintptr_t scratch_mark() override { return 0; }
    void scratch_release(std::uintptr_t) override {}
    void* scratch_alloc(std::size_t) override { return nullptr; }
    ImgRef new_byte_array(std::size_t) override { return 0; }
    ImgRef alloc_sys_bytes(std::size_t) override { return 0; }
    std::uint8_t* bytes(ImgRef) override { return nullptr; }
    // With length 0, img_stream_init builds an empty range, so read and getc return before they
    // use the null address from bytes.
    std::uint32_t length(ImgRef) override { return 0; }
    std::size_t free_gap() override { return 0; }
    void collect() override {}
};

NoImageMemory no_memory;
ImageMemory* current_memory = &no_memory;

// Largest array the heap hands out (the limit of rvk_newArray).
constexpr std::int64_t kMaxArrayBytes = 0x10000000;

ImgRef alloc_array(ImageSink* sink, std::int32_t w, std::int32_t h, int isMask, bool rooted) {
    (void)sink;
    if (w < 0 || h < 0) return 0;
    // Rows are rounded up to whole bytes: 10 pixels take (10 + 7) >> 3 = 2 mask bytes, or 20 pixel
    // bytes. The product needs 64 bits, as 40000 x 40000 pixels come to 3200000000 bytes, which
    // the limit below then refuses.
    std::int64_t bpl =
        isMask ? (std::int64_t{w} + 7) >> 3 : (std::int64_t{w} * kScreenBitsPerPixel + 7) >> 3;
    std::int64_t n = bpl * h;
    if (n > kMaxArrayBytes) return 0;
    // An empty image still gets an array, as a zero-length Java array would be.
    ImageMemory& m = img_memory();
    return rooted ? m.alloc_sys_bytes(static_cast<std::size_t>(n))
                  : m.new_byte_array(static_cast<std::size_t>(n));
}

ImgRef alloc_java(ImageSink* sink, std::int32_t w, std::int32_t h, int isMask) {
    return alloc_array(sink, w, h, isMask, false);
}

ImgRef alloc_rooted(ImageSink* sink, std::int32_t w, std::int32_t h, int isMask) {
    return alloc_array(sink, w, h, isMask, true);
}

// Forgets the old array references without releasing them, so it belongs before the first frame
// and not between frames, which share the arrays.
void reset_sink(ImageSink* sink, ImageAllocFn alloc) {
    *sink = ImageSink{};
    sink->alloc = alloc;
}

// The part of a w x h block at x, y that lies inside a cols x rows area; false when
// nothing does. sx and sy say how far into the source the kept part starts.
struct Clip {
    std::int32_t x, y, w, h, sx, sy;
};

// The sums are 64-bit so that x + w cannot wrap. With x = -3, w = 10 and cols = 5, the kept
// columns run from 0 to min(7, 5) = 5, giving w = 5 and sx = 3. When false is returned, out is
// left as it was.
bool clip_block(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, std::int64_t cols,
                std::int64_t rows, Clip* out) {
    std::int64_t x0 = std::max<std::int64_t>(x, 0), y0 = std::max<std::int64_t>(y, 0);
    std::int64_t x1 = std::min(x + w, cols), y1 = std::min(y + h, rows);
    if (x0 >= x1 || y0 >= y1) return false;
    *out = {static_cast<std::int32_t>(x0),      static_cast<std::int32_t>(y0),
            static_cast<std::int32_t>(x1 - x0), static_cast<std::int32_t>(y1 - y0),
            static_cast<std::int32_t>(x0 - x),  static_cast<std::int32_t>(y0 - y)};
    return true;
}

// The area an array of the sink really holds: the sink's size cut to the array, whose rows
// are bytesPerLine apart and hold pixelsPerLine pixels.
struct Area {
    std::uint8_t* bytes;
    std::int64_t cols, rows;
};

// Sizes come from the array as well as the sink, because img_sink_ensure_pixels records a new size
// but keeps an existing array. An array made for 100 x 50 pixels has 200-byte rows and 10000
// bytes, so a later size of 120 x 60 is still cut to 100 columns and 10000 / 200 = 50 rows.
bool array_area(const ImageSink* sink, ImgRef array, std::int32_t bytesPerLine,
                std::int64_t pixelsPerLine, Area* out) {
    if (!array || bytesPerLine <= 0) return false;
    ImageMemory& m = img_memory();
    out->bytes = m.bytes(array);
    out->cols = std::min<std::int64_t>(sink->width, pixelsPerLine);
    out->rows = std::min<std::int64_t>(sink->height, m.length(array) / bytesPerLine);
    return out->bytes && out->cols > 0 && out->rows > 0;
}

bool pixel_area(const ImageSink* sink, Area* out) {
    return array_area(sink, sink->pixels, sink->bytesPerLine, sink->bytesPerLine / 2, out);
}

// A mask row has room for whole bytes of pixels, 16 for a width of 10; the cut to the sink's width
// then leaves 10.
bool mask_area(const ImageSink* sink, Area* out) {
    return array_area(sink, sink->mask, sink->maskBytesPerLine,
                      std::int64_t{sink->maskBytesPerLine} * 8, out);
}

// The rows of a block that the sink's mask holds, cut to it; null when none.
std::uint8_t* mask_block(const ImageSink* sink, std::int32_t x, std::int32_t y, std::int32_t w,
                         std::int32_t h, Clip* c) {
    Area a;
    if (!mask_area(sink, &a) || !clip_block(x, y, w, h, a.cols, a.rows, c)) return nullptr;
    // This is the address of the array's first byte, not of the block: the drawing routines are
    // given c->x and c->y and find the place themselves.
    return a.bytes;
}

std::uint16_t* pixel_block(const ImageSink* sink, std::int32_t x, std::int32_t y, std::int32_t w,
                           std::int32_t h, Clip* c) {
    Area a;
    if (!pixel_area(sink, &a) || !clip_block(x, y, w, h, a.cols, a.rows, c)) return nullptr;
    return reinterpret_cast<std::uint16_t*>(a.bytes);
}

} // namespace

ImageMemory& img_memory() {
    return *current_memory;
}

// Null puts back no_memory, so current_memory always points at an object and img_memory can
// dereference it unchecked.
void img_set_memory(ImageMemory* memory) {
    current_memory = memory ? memory : &no_memory;
}

void* ScratchScope::alloc(std::size_t n) {
    // scratch_alloc requires n > 0, so a request for nothing is answered here; callers see the
    // same null as for a lack of room.
    return n ? memory_.scratch_alloc(n) : nullptr;
}

void* ScratchScope::calloc(std::size_t n) {
    void* p = alloc(n);
    if (p) std::memset(p, 0, n);
    return p;
}

// ---- stream

void img_stream_init(ImageStream* stream, ImgRef array, std::int32_t start, std::int32_t length) {
    // A null reference counts as size 0. The start is clamped first and the length to what is
    // left: in a 10-byte array, start 8 and length 5 become 8 and 2.
    std::int64_t size = array ? img_memory().length(array) : 0;
    std::int64_t s = std::clamp<std::int64_t>(start, 0, size);
    std::int64_t n = std::clamp<std::int64_t>(length, 0, size - s);
    stream->array = array;
    stream->start = static_cast<std::int32_t>(s);
    stream->length = static_cast<std::int32_t>(n);
    stream->position = stream->start;
}

std::int32_t ImageStream::read(void* buf, std::int32_t n) {
    std::int32_t count = std::clamp(n, 0, remaining());
    // Without this test an empty stream with no array would still ask for an address. The address
    // is fetched on every call because the body may have moved since the last one.
    if (count > 0) {
        std::memcpy(buf, img_memory().bytes(array) + position, static_cast<std::size_t>(count));
        position += count;
    }
    return count;
}

const std::uint8_t* ImageStream::here() const {
    return img_memory().bytes(array) + position;
}

int ImageStream::getc() {
    if (remaining() <= 0) return -1;
    return img_memory().bytes(array)[position++];
}

// A negative n is clamped to 0, so this never moves backwards; use seek for that.
std::int32_t ImageStream::skip(std::int64_t n) {
    std::int32_t count = static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, remaining()));
    position += count;
    return count;
}

std::int32_t ImageStream::seek(std::int64_t offset) {
    std::int32_t off = static_cast<std::int32_t>(std::clamp<std::int64_t>(offset, 0, length));
    position = start + off;
    return off;
}

// ---- sink

void img_sink_init_java(ImageSink* sink) {
    reset_sink(sink, alloc_java);
}

void img_sink_init_rooted(ImageSink* sink) {
    reset_sink(sink, alloc_rooted);
}

// The value is stored even when the mask cannot be made; mask stays 0 then, and later stores leave
// the mask out. An existing mask is kept as it is, neither cleared nor resized.
int img_sink_set_transparent(ImageSink* sink, std::int32_t value) {
    sink->transparent = value;
    if (value != -1 && !sink->mask) {
        sink->mask = sink->alloc(sink, sink->width, sink->height, 1);
        if (!sink->mask) return 0;
        sink->maskBytesPerLine = static_cast<std::int32_t>((std::int64_t{sink->width} + 7) >> 3);
    }
    return 1;
}

// The block belongs to whichever scratch mark the caller holds, so sink->palette dangles once that
// is released. A decoder has to install its palette again in each call, and in a scope that lasts
// until its rows are stored.
int img_sink_set_palette(ImageSink* sink, const std::uint32_t* rgb, std::int32_t n) {
    // Room for every byte index; entries the image does not give stay black.
    constexpr std::int32_t kEntries = 256;
    auto* block =
        static_cast<std::uint16_t*>(img_memory().scratch_alloc(kEntries * sizeof(std::uint16_t)));
    if (!block) return 0;
    n = std::clamp(n, 0, kEntries);
    for (std::int32_t i = 0; i < n; ++i) block[i] = gfxRgbToPixel(rgb[i]);
    std::fill(block + n, block + kEntries, gfxRgbToPixel(0));
    sink->palette = block;
    return 1;
}

int img_sink_ensure_pixels(ImageSink* sink, std::int32_t width, std::int32_t height) {
    sink->width = width;
    sink->height = height;
    // An array from an earlier frame keeps its own bytesPerLine; recomputing it from the new width
    // would misplace every row after the first.
    if (sink->pixels) return 1;
    sink->pixels = sink->alloc(sink, width, height, 0);
    if (!sink->pixels) return 0;
    sink->bytesPerLine =
        static_cast<std::int32_t>((std::int64_t{width} * kScreenBitsPerPixel + 7) >> 3);
    return 1;
}

void ImageSink::putIndexedRows(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                               const std::uint8_t* indices, std::int32_t indexBytesPerLine) {
    Clip c;
    // The mask is clipped apart from the pixels because the two arrays can differ in size, and c
    // is then filled again for the pixels. A missing mask does not stop the pixels from being
    // stored.
    if (transparent >= 0) {
        if (std::uint8_t* m = mask_block(this, x, y, w, h, &c)) {
            mask_from_indices(m, maskBytesPerLine, c.x, c.y, c.w, c.h,
                              indices + std::int64_t{c.sy} * indexBytesPerLine + c.sx,
                              indexBytesPerLine, transparent);
        }
    }
    std::uint16_t* dst = pixel_block(this, x, y, w, h, &c);
    if (!dst) return;
    // Gives every byte index an entry when no palette has been installed, so the lookup needs no
    // null test and draws black.
    static const std::uint16_t kBlack[256] = {};
    fb_indexed_rows(dst, bytesPerLine, c.x, c.y, c.w, c.h,
                    indices + std::int64_t{c.sy} * indexBytesPerLine + c.sx, indexBytesPerLine,
                    palette ? palette : kBlack, transparent);
}

void ImageSink::putRgbRows(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                           const std::uint32_t* words, std::int32_t stride) {
    // The stride arrives in bytes but the pointer steps in words: a stride of 400 moves 100 words
    // per row.
    const std::int32_t wordsPerLine = stride / 4;
    Clip c;
    if (transparent != -1) {
        if (std::uint8_t* m = mask_block(this, x, y, w, h, &c)) {
            mask_from_rgb(m, maskBytesPerLine, c.x, c.y, c.w, c.h,
                          words + std::int64_t{c.sy} * wordsPerLine + c.sx, wordsPerLine,
                          static_cast<std::uint32_t>(transparent));
        }
    }
    std::uint16_t* dst = pixel_block(this, x, y, w, h, &c);
    if (!dst) return;
    // No transparent colour is passed on, so pixels of that colour are stored too and only the
    // mask tells them apart.
    fb_rgb_rows(dst, bytesPerLine, c.x, c.y, c.w, c.h,
                words + std::int64_t{c.sy} * wordsPerLine + c.sx, 4 * wordsPerLine);
}

std::uint16_t* ImageSink::pixelRow(std::int32_t y, std::int32_t* count) {
    Area a;
    // A caller writing through the returned pointer bypasses the mask, hence the refusal while a
    // transparent value is set. count is written only on success.
    if (transparent != -1 || !pixel_area(this, &a) || y < 0 || y >= a.rows) return nullptr;
    *count = static_cast<std::int32_t>(a.cols);
    return gfx_row(reinterpret_cast<std::uint16_t*>(a.bytes), bytesPerLine, y);
}

// Leaves the mask untouched, and does nothing while there is no pixel array.
void ImageSink::fill(std::uint32_t rgb) {
    Area a;
    if (!pixel_area(this, &a)) return;
    fb_fill_block(reinterpret_cast<std::uint16_t*>(a.bytes), bytesPerLine, 0, 0,
                  static_cast<std::int32_t>(a.cols), static_cast<std::int32_t>(a.rows),
                  gfxRgbToPixel(rgb));
}

// ---- chain

int img_decode(ImageStream* stream, ImageSink* sink) {
    int result = kImageNotThisFormat;
    for (const ImageDecoder* d = imgDecoderChain.firstFrame; *d; d++) {
        ImageDecoder decode = *d;
        // A decoder that declined may already have read some bytes, so each one starts again from
        // the beginning. A broken image ends the loop as a decoded one does.
        stream->seek(0);
        result = decode(stream, sink);
        if (result != kImageNotThisFormat) break;
    }
    return result;
}

int img_decode_next(ImageStream* stream, ImageSink* sink, std::int32_t frameOffset) {
    int result = kImageNotThisFormat;
    for (const ImageDecoder* d = imgDecoderChain.nextFrame; *d; d++) {
        ImageDecoder decode = *d;
        // The offset is what the previous call left in the stream, and its meaning is the
        // decoder's own: img_sis_decode takes it as a frame index and leaves 1 after frame 0.
        stream->seek(frameOffset);
        result = decode(stream, sink);
        if (result != kImageNotThisFormat) break;
    }
    return result;
}
