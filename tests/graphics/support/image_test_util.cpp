/*
 * Gives image tests their file access, decoding helpers, reference decoders and test file
 * builders. A test decodes bytes through HostImageMemory into a Decoded, gets a Reference for the
 * same bytes from libpng or giflib, and lets compare_pixels describe the differences. Both sides
 * hold tightly packed 565 pixels plus an optional opacity list, where an empty list means that
 * every pixel is opaque. The GIF and BMP builders make their input in memory from small
 * specifications.
 */
#include "tests/graphics/support/image_test_util.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#ifndef HANDEMU_TESTDATA
#error "HANDEMU_TESTDATA must name the outside test data directory"
#endif

std::string testdata_path(const std::string& relative) {
    return std::string(HANDEMU_TESTDATA) + "/" + relative;
}

Bytes read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    // An empty file gives empty Bytes; only a failed open throws.
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

// Returns bare names, not paths. An empty suffix matches every entry.
std::vector<std::string> list_dir(const std::string& dir, const std::string& suffix) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // The length test comes first because the subtraction would wrap around for a name shorter
        // than the suffix.
        if (name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            names.push_back(name);
        }
    }
    // Directory iteration has no defined order; sorting makes test runs repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

// Converts the sink's padded rows to tightly packed ones. Both lists are emptied first, so a sink
// without pixels leaves them empty, and a sink without a mask leaves only opaque empty.
void read_sink(HostImageMemory& memory, const ImageSink& sink, Decoded* out) {
    out->width = sink.width;
    out->height = sink.height;
    out->loopCount = sink.loopCount;
    out->delay = sink.delay;
    out->moreFrames = sink.moreFrames;
    out->pixels.clear();
    out->opaque.clear();
    if (!sink.pixels) return;
    Bytes px = memory.contents(sink.pixels);
    std::int64_t n = std::int64_t{sink.width} * sink.height;
    out->pixels.resize(static_cast<std::size_t>(n));
    for (std::int32_t y = 0; y < sink.height; ++y) {
        for (std::int32_t x = 0; x < sink.width; ++x) {
            // Rows are bytesPerLine apart and pixels are stored low byte first. With 8 bytes per
            // line, pixel (1,1) is read from bytes 10 and 11.
            std::size_t at = static_cast<std::size_t>(y) * sink.bytesPerLine + 2 * x;
            out->pixels[static_cast<std::size_t>(y) * sink.width + x] =
                static_cast<std::uint16_t>(px[at] | px[at + 1] << 8);
        }
    }
    if (!sink.mask) return;
    Bytes mask = memory.contents(sink.mask);
    out->opaque.resize(static_cast<std::size_t>(n));
    for (std::int32_t y = 0; y < sink.height; ++y) {
        for (std::int32_t x = 0; x < sink.width; ++x) {
            // The mask has one bit per pixel, lowest bit leftmost, and a set bit means opaque.
            // Pixel x = 10 is bit 2 of byte 1 in its row.
            std::size_t at = static_cast<std::size_t>(y) * sink.maskBytesPerLine + (x >> 3);
            out->opaque[static_cast<std::size_t>(y) * sink.width + x] = (mask[at] >> (x & 7)) & 1;
        }
    }
}

// A null decoder selects img_decode. The memory must already be installed, since this function
// does not do it. Failure is not thrown: the result code, the stream offset and whatever the sink
// holds are returned for the test to judge. The input array stays in the memory afterwards, so
// long loops need drop_arrays.
Decoded decode_image(HostImageMemory& memory, const Bytes& data, ImageDecoder decoder) {
    ImgRef array = memory.make_array(data);
    ImageStream stream;
    img_stream_init(&stream, array, 0, static_cast<std::int32_t>(data.size()));
    ImageSink sink;
    img_sink_init_java(&sink);
    Decoded d;
    d.result = decoder ? decoder(&stream, &sink) : img_decode(&stream, &sink);
    d.offset = stream.tell();
    read_sink(memory, sink, &d);
    return d;
}

// The stream and the sink are set up once and kept across calls to next(), so each later frame
// starts from the state the previous one left in them.
FrameDecoder::FrameDecoder(HostImageMemory& memory, const Bytes& data)
    : memory_(memory), array_(memory.make_array(data)) {
    img_stream_init(&stream_, array_, 0, static_cast<std::int32_t>(data.size()));
    img_sink_init_java(&sink_);
}

// Copies the pixels out of the sink, so a snapshot stays unchanged when a later frame is decoded.
Decoded FrameDecoder::snapshot(int result) {
    Decoded d;
    d.result = result;
    d.offset = stream_.tell();
    read_sink(memory_, sink_, &d);
    return d;
}

Decoded FrameDecoder::next() {
    if (first_) {
        // Cleared before decoding, so even after a failed first frame the next call goes to
        // img_decode_next, from wherever the stream then stands.
        first_ = false;
        return snapshot(img_decode(&stream_, &sink_));
    }
    return snapshot(img_decode_next(&stream_, &sink_, stream_.tell()));
}

// ---- libpng

namespace {

// Read position over bytes it does not own; the data must outlive the libpng read.
struct PngReader {
    const Bytes* data;
    std::size_t pos = 0;
};

void png_read_bytes(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    // png_error does not return, so a short file never reaches the copy below.
    if (r->pos + n > r->data->size()) png_error(png, "short file");
    std::memcpy(out, r->data->data() + r->pos, n);
    r->pos += n;
}

// Drops libpng's warnings, which would otherwise go to stderr.
void png_quiet(png_structp, png_const_charp) {}

// An error handler must not return to libpng. This jump lands at the setjmp in libpng_reference,
// which then yields no reference.
void png_fail(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Keeps the top 5, 6 and 5 bits without rounding, so inputs must be at most 255. For example,
// (255, 128, 8) becomes 31, 32 and 1, packed as 0xFC01.
std::uint16_t pack565(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

} // namespace

// Decodes with libpng's low-level interface, keeping palette indices visible so that transparency
// can follow one index. The opacity list is filled only for a palette image with a fully
// transparent entry.
std::optional<Reference> libpng_reference(const Bytes& data) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    png_infop info = png_create_info_struct(png);
    PngReader reader{&data};
    Reference ref;
    std::vector<png_bytep> rows;
    std::vector<std::uint8_t> buffer;
    // Any libpng error below comes back here with a nonzero value. Don't declare objects with
    // destructors between this point and the libpng calls, because the jump would skip their
    // destruction.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return std::nullopt;
    }
    png_set_read_fn(png, &reader, png_read_bytes);
    png_read_info(png, info);
    int depth = png_get_bit_depth(png, info);
    int type = png_get_color_type(png, info);
    // Read before the transformations, which drop the transparency chunk.
    png_colorp plte = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &plte, &entries);
    int transparent = -1;
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_bytep alpha = nullptr;
        int n = 0;
        if (png_get_tRNS(png, info, &alpha, &n, nullptr)) {
            for (int i = 0; i < n; ++i) {
                // Only the first entry with alpha 0 counts: alphas {255, 128, 0, 0} give index 2,
                // and the half-transparent entry 1 stays opaque.
                if (alpha[i] == 0) {
                    transparent = i;
                    break;
                }
            }
        }
    }
    // After these steps a pixel is three bytes for true colour and one byte for palette or grey.
    // Packing spreads 1, 2 and 4-bit samples over whole bytes without scaling them, so palette
    // indices stay intact.
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_packing(png);
    png_set_interlace_handling(png);
    // Must follow the transformations and precede png_get_rowbytes, which otherwise would report
    // the row size of the untransformed image.
    png_read_update_info(png, info);
    ref.width = static_cast<std::int32_t>(png_get_image_width(png, info));
    ref.height = static_cast<std::int32_t>(png_get_image_height(png, info));
    std::size_t rowBytes = png_get_rowbytes(png, info);
    buffer.resize(rowBytes * ref.height);
    rows.resize(ref.height);
    // libpng fills the image through row pointers, which lets it merge interlace passes into the
    // same rows.
    for (int y = 0; y < ref.height; ++y) rows[y] = buffer.data() + y * rowBytes;
    png_read_image(png, rows.data());

    // Stretches grey samples to 0..255: the factor is 255, 85 or 17 for 1, 2 or 4 bits, so a 2-bit
    // sample of 2 becomes 170. 16-bit samples were already cut to 8 bits and need no factor.
    int greyScale = depth >= 8 ? 1 : 255 / ((1 << depth) - 1);
    ref.pixels.resize(static_cast<std::size_t>(ref.width) * ref.height);
    if (transparent >= 0) ref.opaque.resize(ref.pixels.size());
    for (int y = 0; y < ref.height; ++y) {
        for (int x = 0; x < ref.width; ++x) {
            std::size_t at = static_cast<std::size_t>(y) * ref.width + x;
            std::uint32_t r, g, b;
            // `type` is the colour type from before the transformations; a palette type also has
            // the colour bit set, hence the second test.
            if (type & PNG_COLOR_MASK_COLOR && type != PNG_COLOR_TYPE_PALETTE) {
                const png_byte* p = rows[y] + 3 * x;
                r = p[0], g = p[1], b = p[2];
            } else if (type == PNG_COLOR_TYPE_PALETTE) {
                int i = rows[y][x];
                // An index beyond the palette is drawn black instead of reading past the table.
                if (i < entries) {
                    r = plte[i].red, g = plte[i].green, b = plte[i].blue;
                } else {
                    r = g = b = 0;
                }
                if (transparent >= 0) ref.opaque[at] = i != transparent;
            } else {
                r = g = b = rows[y][x] * greyScale;
            }
            ref.pixels[at] = pack565(r, g, b);
        }
    }
    // plte points into memory owned by info, so this has to wait until the pixel loop is done.
    png_destroy_read_struct(&png, &info, nullptr);
    return ref;
}

// Uses libpng's simplified interface, which reduces any PNG to 8-bit RGBA. Unlike libpng_reference
// it always fills the opacity list, here from each pixel's own alpha.
std::optional<Reference> libpng_rgba_reference(const std::string& path) {
    Bytes data = read_file(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return std::nullopt;
    // Has to be set before PNG_IMAGE_SIZE, which computes the buffer size from the format.
    image.format = PNG_FORMAT_RGBA;
    Bytes rgba(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return std::nullopt;
    Reference ref;
    ref.width = static_cast<std::int32_t>(image.width);
    ref.height = static_cast<std::int32_t>(image.height);
    ref.pixels.resize(static_cast<std::size_t>(ref.width) * ref.height);
    ref.opaque.resize(ref.pixels.size());
    for (std::size_t i = 0; i < ref.pixels.size(); ++i) {
        const std::uint8_t* p = rgba.data() + 4 * i;
        ref.pixels[i] = pack565(p[0], p[1], p[2]);
        // Alpha is cut to one bit in the middle: 127 is transparent, 128 opaque. Transparent
        // pixels still keep their colour.
        ref.opaque[i] = p[3] >= 128;
    }
    return ref;
}

// ---- giflib

namespace {

// State behind giflib's UserData pointer for both directions: reading uses `in` and `pos`, writing
// uses only `out`. It owns neither buffer.
struct GifBuffer {
    const Bytes* in = nullptr;
    std::size_t pos = 0;
    Bytes* out = nullptr;
};

int gif_read(GifFileType* gif, GifByteType* buf, int n) {
    auto* b = static_cast<GifBuffer*>(gif->UserData);
    // At the end of the data this returns fewer bytes than asked, down to 0, which giflib takes as
    // a read error.
    int count = static_cast<int>(std::min<std::size_t>(n, b->in->size() - b->pos));
    std::memcpy(buf, b->in->data() + b->pos, count);
    b->pos += count;
    return count;
}

int gif_write(GifFileType* gif, const GifByteType* buf, int n) {
    auto* b = static_cast<GifBuffer*>(gif->UserData);
    b->out->insert(b->out->end(), buf, buf + n);
    return n;
}

// Takes colours as 0xRRGGBB. giflib accepts only power-of-two counts and returns null for others;
// an empty list gives null too, meaning no colour map. The caller frees the result.
ColorMapObject* make_map(const std::vector<std::uint32_t>& rgb) {
    if (rgb.empty()) return nullptr;
    std::vector<GifColorType> colours(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        colours[i] = {static_cast<GifByteType>(rgb[i] >> 16), static_cast<GifByteType>(rgb[i] >> 8),
                      static_cast<GifByteType>(rgb[i])};
    }
    return GifMakeMapObject(static_cast<int>(rgb.size()), colours.data());
}

} // namespace

// Renders the first frame onto the full logical screen, so the reference has the screen's size
// even when the frame is smaller.
std::optional<Reference> giflib_first_frame(const Bytes& data) {
    GifBuffer buffer{&data};
    int error = 0;
    GifFileType* gif = DGifOpen(&buffer, gif_read, &error);
    if (!gif) return std::nullopt;
    // DGifSlurp reads the whole file, so an error in a later frame also means no reference.
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        DGifCloseFile(gif, &error);
        return std::nullopt;
    }
    const SavedImage& frame = gif->SavedImages[0];
    GraphicsControlBlock gcb{};
    // A zeroed block would name index 0 as transparent. The call below leaves this value alone
    // when the frame has no graphics control extension.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, 0, &gcb);
    // A frame's own palette takes precedence over the global one. If neither exists, map is null
    // and drawn pixels become black.
    const ColorMapObject* map =
        frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    Reference ref;
    ref.width = gif->SWidth;
    ref.height = gif->SHeight;
    // Colour for screen pixels the frame does not draw: white if the frame is disposed to
    // background, otherwise black.
    std::uint16_t background = gcb.DisposalMode == DISPOSE_BACKGROUND ? 0xFFFF : 0x0000;
    ref.pixels.assign(static_cast<std::size_t>(ref.width) * ref.height, background);
    bool masked = gcb.TransparentColor != NO_TRANSPARENT_COLOR;
    // Starts fully transparent, so with a transparent colour the area around the frame counts as
    // transparent too.
    if (masked) ref.opaque.assign(ref.pixels.size(), 0);
    const GifImageDesc& d = frame.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
            int sx = d.Left + x, sy = d.Top + y;
            // A frame may reach past the logical screen; those pixels are clipped.
            if (sx >= ref.width || sy >= ref.height) continue;
            // The raster is addressed in frame width and the target in screen width. In a frame 4
            // wide at Left 2, pixel (3,1) is raster entry 7 and lands in screen column 5.
            // DGifSlurp has already put interlaced rows in order.
            int index = frame.RasterBits[static_cast<std::size_t>(y) * d.Width + x];
            std::size_t at = static_cast<std::size_t>(sy) * ref.width + sx;
            if (masked && index == gcb.TransparentColor) continue;
            if (masked) ref.opaque[at] = 1;
            GifColorType c{0, 0, 0};
            if (map && index < map->ColorCount) c = map->Colors[index];
            ref.pixels[at] = pack565(c.Red, c.Green, c.Blue);
        }
    }
    // frame and map belong to gif, so they end here; ref holds its own copies.
    DGifCloseFile(gif, &error);
    return ref;
}

// Writes a GIF in stream order: screen descriptor, optional loop extension, then for each frame
// its optional control extension, descriptor and lines.
Bytes giflib_encode(const GifSpec& spec) {
    Bytes out;
    GifBuffer buffer;
    buffer.out = &out;
    int error = 0;
    GifFileType* gif = EGifOpen(&buffer, gif_write, &error);
    if (!gif) throw std::runtime_error("EGifOpen failed");
    // Selects GIF89a, which the extensions need. It must come before the screen descriptor, since
    // that call writes the version header.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = make_map(spec.globalPalette);
    if (EGifPutScreenDesc(gif, spec.width, spec.height, 8, 0, global) != GIF_OK) {
        throw std::runtime_error("EGifPutScreenDesc failed");
    }
    if (spec.loopCount >= 0) {
        // The sub-block holds the id 1 and the count, low byte first: 300 is written as 1, 0x2C,
        // 0x01. A negative count writes no extension at all.
        unsigned char loop[3] = {1, static_cast<unsigned char>(spec.loopCount),
                                 static_cast<unsigned char>(spec.loopCount >> 8)};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
    }
    for (const GifFrameSpec& f : spec.frames) {
        // The extension applies to the image after it, so it goes before the descriptor. A frame
        // with a transparent index but delay -1 still gets one, with delay 0.
        if (f.delay >= 0 || f.transparent >= 0 || f.disposal) {
            GraphicsControlBlock gcb{};
            gcb.DisposalMode = f.disposal;
            gcb.DelayTime = std::max(f.delay, 0);
            gcb.TransparentColor = f.transparent >= 0 ? f.transparent : NO_TRANSPARENT_COLOR;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        }
        ColorMapObject* local = make_map(f.localPalette);
        if (EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local) != GIF_OK) {
            throw std::runtime_error("EGifPutImageDesc failed");
        }
        std::vector<int> order;
        // EGifPutLine stores lines in the order it receives them, so interlacing has to be done
        // here. For height 10 the four passes give 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        if (f.interlace) {
            static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p) {
                for (int y = start[p]; y < f.height; y += step[p]) order.push_back(y);
            }
        } else {
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // Copied because EGifPutLine wants a pointer to mutable pixels. indices must hold
            // width * height entries in top-down order.
            std::vector<GifPixelType> row(f.indices.begin() + y * f.width,
                                          f.indices.begin() + (y + 1) * f.width);
            if (EGifPutLine(gif, row.data(), f.width) != GIF_OK) {
                throw std::runtime_error("EGifPutLine failed");
            }
        }
        // giflib made its own copy of the map with the descriptor, so ours can go.
        GifFreeMapObject(local);
    }
    // Closing writes the trailer byte; `out` is not a complete GIF before this.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(global);
    return out;
}

// Returns an empty string when the images match, otherwise text for a test's failure message.
// Different sizes end the comparison at once, since the pixel indices would not correspond. `got`
// must hold pixels for its stated size.
std::string compare_pixels(const Reference& want, const Decoded& got, bool checkMask) {
    std::ostringstream msg;
    if (want.width != got.width || want.height != got.height) {
        msg << "size " << got.width << "x" << got.height << ", want " << want.width << "x"
            << want.height;
        return msg.str();
    }
    int bad = 0;
    for (std::int32_t y = 0; y < want.height; ++y) {
        for (std::int32_t x = 0; x < want.width; ++x) {
            std::size_t at = static_cast<std::size_t>(y) * want.width + x;
            bool wantOpaque = want.opaque.empty() || want.opaque[at];
            bool gotOpaque = got.opaque.empty() || got.opaque[at];
            // Colour matters only where the reference is opaque. A differing opacity counts only
            // with checkMask set.
            bool wrong = (wantOpaque && got.pixels[at] != want.pixels[at]) ||
                         (checkMask && wantOpaque != gotOpaque);
            // Only the first three mismatches are spelled out, but bad goes on counting them all
            // for the total. "/t" marks a transparent pixel.
            if (wrong && bad++ < 3) {
                char line[120];
                std::snprintf(line, sizeof line, "(%d,%d) %04x%s want %04x%s; ", x, y,
                              got.pixels[at], gotOpaque ? "" : "/t", want.pixels[at],
                              wantOpaque ? "" : "/t");
                msg << line;
            }
        }
    }
    if (bad) msg << bad << " pixels differ";
    return msg.str();
}

// ---- BMP files

namespace {

// Stores the low byte first over existing bytes; the buffer must already be large enough.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v);
    put16(b, at + 2, v >> 16);
}

} // namespace

// Lays out file header, info header, palette and data without checking the values, so a test can
// describe odd files. An infoSize of 12 selects the short header with 16-bit sizes and 3-byte
// palette entries; any other must be at least 40, as fields are written up to offset 53.
Bytes bmp_build(const BmpSpec& spec) {
    const bool core = spec.infoSize == 12;
    const std::size_t entry = core ? 3 : 4;
    const std::size_t paletteAt = 14 + spec.infoSize;
    // With infoSize 40 and two colours the palette starts at 54 and the data at 62; with infoSize
    // 12 it is 26 and 32.
    const std::size_t dataAt = paletteAt + entry * spec.palette.size();
    Bytes b(dataAt, 0);
    b[0] = 'B';
    b[1] = 'M';
    put32(b, 2, static_cast<std::uint32_t>(dataAt + spec.data.size()));
    // Offsets 6 to 9 are reserved in a standard BMP header; here they carry the flags, loop byte
    // and delay.
    b[6] = static_cast<std::uint8_t>(spec.flags);
    b[7] = static_cast<std::uint8_t>(spec.loopByte);
    put16(b, 8, static_cast<std::uint32_t>(spec.delay));
    put32(b, 10, static_cast<std::uint32_t>(dataAt));
    put32(b, 14, spec.infoSize);
    if (core) {
        put16(b, 18, static_cast<std::uint32_t>(spec.width));
        put16(b, 20, static_cast<std::uint32_t>(spec.height));
        put16(b, 22, 1);
        put16(b, 24, static_cast<std::uint32_t>(spec.bitCount));
    } else {
        put32(b, 18, static_cast<std::uint32_t>(spec.width));
        put32(b, 22, static_cast<std::uint32_t>(spec.height));
        put16(b, 26, 1);
        put16(b, 28, static_cast<std::uint32_t>(spec.bitCount));
        put32(b, 30, static_cast<std::uint32_t>(spec.compression));
        put32(b, 46, spec.coloursUsed);
        // A standard header keeps its count of important colours at this offset; here it holds the
        // transparent index.
        put32(b, 50, static_cast<std::uint32_t>(spec.transparentIndex));
    }
    for (std::size_t i = 0; i < spec.palette.size(); ++i) {
        std::uint32_t c = spec.palette[i];
        // Colours are 0xRRGGBB and go out as blue, green, red. The fourth byte of a long entry
        // stays 0.
        b[paletteAt + entry * i] = static_cast<std::uint8_t>(c);
        b[paletteAt + entry * i + 1] = static_cast<std::uint8_t>(c >> 8);
        b[paletteAt + entry * i + 2] = static_cast<std::uint8_t>(c >> 16);
    }
    b.insert(b.end(), spec.data.begin(), spec.data.end());
    return b;
}

// Packs top-down pixels into bottom-up BMP rows. Pixels are palette indices for 1, 4 and 8 bits
// and 0xRRGGBB for any other bitCount, which is written as 24-bit.
Bytes bmp_rows(const std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t height,
               int bitCount) {
    // Rounds up to whole bytes, then to a multiple of 4: five 4-bit pixels need 20 bits, so 3
    // bytes, padded to 4.
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bitCount + 7) / 8 + 3) & ~3u;
    Bytes out(rowBytes * height, 0);
    for (std::int32_t r = 0; r < height; ++r) {
        std::uint8_t* row = out.data() + r * rowBytes;
        const std::uint32_t* src = pixels.data() + static_cast<std::size_t>(height - 1 - r) * width;
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint32_t v = src[x];
            switch (bitCount) {
            // The leftmost pixel takes the highest bits. At 1 bit, x = 9 goes to bit 6 of byte 1;
            // at 4 bits, even x takes the upper half. The |= relies on the zeroed buffer.
            case 1: row[x >> 3] |= static_cast<std::uint8_t>((v & 1) << (7 - (x & 7))); break;
            case 4: row[x >> 1] |= static_cast<std::uint8_t>((v & 15) << ((x & 1) ? 0 : 4)); break;
            case 8: row[x] = static_cast<std::uint8_t>(v); break;
            default:
                row[3 * x] = static_cast<std::uint8_t>(v);
                row[3 * x + 1] = static_cast<std::uint8_t>(v >> 8);
                row[3 * x + 2] = static_cast<std::uint8_t>(v >> 16);
            }
        }
    }
    return out;
}

// Builds an 18-byte frame header followed by 4-byte palette entries, without pixel data. Bytes 6
// to 9 stay 0, and transparent is cut to one byte, so -1 is stored as 0xFF.
Bytes bmp_frame_header(int delay, int flags, int transparent, int x, int y, int w, int h,
                       const std::vector<std::uint32_t>& palette) {
    Bytes b(18 + 4 * palette.size(), 0);
    put16(b, 0, static_cast<std::uint32_t>(delay));
    b[2] = static_cast<std::uint8_t>(flags);
    b[3] = static_cast<std::uint8_t>(transparent);
    put16(b, 4, static_cast<std::uint32_t>(palette.size()));
    put16(b, 10, static_cast<std::uint32_t>(x));
    put16(b, 12, static_cast<std::uint32_t>(y));
    put16(b, 14, static_cast<std::uint32_t>(w));
    put16(b, 16, static_cast<std::uint32_t>(h));
    for (std::size_t i = 0; i < palette.size(); ++i) {
        b[18 + 4 * i] = static_cast<std::uint8_t>(palette[i]);
        b[18 + 4 * i + 1] = static_cast<std::uint8_t>(palette[i] >> 8);
        b[18 + 4 * i + 2] = static_cast<std::uint8_t>(palette[i] >> 16);
    }
    return b;
}
