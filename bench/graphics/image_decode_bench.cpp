// Decodes large PNG and GIF images to RGB565 with our decoders and with libpng and giflib
// doing the same work (decode, then reduce to RGB565), the two sides in turn round after
// round, and prints the median times and the median of the rounds' ratios.
//   image_decode_bench [--rounds=N] [--size=WIDTHxHEIGHT]... [--case=NAME]
// (default 1024x768 and 2048x1536, every case; NAME as printed, e.g. "GIF interlaced").
// For instruction counts run one round under callgrind and read the inclusive cost of
// decodeOurs, decodeLibpng and decodeGiflib:
//   valgrind --tool=callgrind --callgrind-out-file=cg.out image_decode_bench --rounds=1
//   callgrind_annotate --inclusive=yes cg.out | grep decode
#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/support/interleaved.h"
#include "graphics/gif.h"
#include "graphics/png.h"
#include "tests/graphics/support/host_image_memory.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The size of the pictures being made. main sets both before it encodes a file, and picture and
// the encoders read them. The decoders take the size from the file instead.
int kWidth = 1024, kHeight = 768;

// A photograph-like picture: smooth shapes with a little noise, so it compresses the way
// real pictures do.
std::vector<std::uint32_t> picture() {
    std::vector<std::uint32_t> rgb(std::size_t(kWidth) * kHeight);
    // A new generator with a fixed seed on each call gives the same picture every time for one
    // size, so the PNG and GIF files of that size show the same content.
    std::mt19937 rng(1);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Coordinates are fractions of the size, so a larger picture shows the same shapes
            // stretched, not more of them.
            double fx = x / double(kWidth), fy = y / double(kHeight);
            // The wave spans 28 to 228 and the noise adds -4 to 4, so the values stay within 24 to
            // 232 and the clamp below is merely a guard.
            int r = int(128 + 100 * std::sin(6 * fx + 2 * fy)) + int(rng() % 9) - 4;
            int g = int(128 + 100 * std::sin(5 * fy - 3 * fx * fy)) + int(rng() % 9) - 4;
            int b = int(128 + 100 * std::cos(7 * fx * fy + fx)) + int(rng() % 9) - 4;
            auto c = [](int v) { return std::uint32_t(std::clamp(v, 0, 255)); };
            rgb[std::size_t(y) * kWidth + x] = c(r) << 16 | c(g) << 8 | c(b);
        }
    }
    return rgb;
}

// 3-3-2 colour indices of the picture.
std::vector<std::uint8_t> indices(const std::vector<std::uint32_t>& rgb) {
    std::vector<std::uint8_t> out(rgb.size());
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        std::uint32_t c = rgb[i];
        // Each shift brings a channel's top bits to their place: red to bits 7-5, green to 4-2,
        // blue to 1-0. For 0xFF8040 that is 0xE0 | 0x10 | 0x01 = 0xF1.
        out[i] = std::uint8_t((c >> 16 & 0xE0) | (c >> 11 & 0x1C) | (c >> 6 & 0x03));
    }
    return out;
}

// The colours that the 3-3-2 indices stand for, so its bit layout must match the one in indices.
std::vector<std::uint32_t> palette332() {
    std::vector<std::uint32_t> p(256);
    for (int i = 0; i < 256; ++i) {
        // Dividing by the channel's largest value makes the top step reach 255. Index 0xF1 holds
        // red 7, green 4 and blue 1, which gives 255, 145 and 85.
        std::uint32_t r = (i >> 5) * 255 / 7, g = (i >> 2 & 7) * 255 / 7, b = (i & 3) * 255 / 3;
        p[i] = r << 16 | g << 8 | b;
    }
    return p;
}

// ---- encoding the inputs

void png_write_bytes(png_structp png, png_bytep data, png_size_t n) {
    // The pointer is the one given to png_set_write_fn, here the vector that collects the file.
    // libpng calls this many times with pieces of it.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// Memory needs no flushing, but the function must be supplied: given a null pointer, libpng would
// use its default, which treats the output as a C file stream.
void png_flush_nothing(png_structp) {}

// Builds a complete PNG file in memory from the picture, as palette indices or as 8-bit RGB, with
// or without Adam7 interlacing.
Bytes encode_png(bool palette, bool interlace) {
    std::vector<std::uint32_t> rgb = picture();
    std::vector<std::uint8_t> idx = indices(rgb);
    std::vector<std::uint32_t> pal = palette332();
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, png_write_bytes, png_flush_nothing);
    png_set_IHDR(png, info, kWidth, kHeight, 8,
                 palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> plte(256);
    // The palette has to be set before png_write_info, which writes the chunks that precede the
    // image data.
    if (palette) {
        for (int i = 0; i < 256; ++i) {
            plte[i] = {png_byte(pal[i] >> 16), png_byte(pal[i] >> 8), png_byte(pal[i])};
        }
        png_set_PLTE(png, info, plte.data(), 256);
    }
    png_write_info(png, info);
    // Sized for three bytes per pixel in both modes. A palette row fills just the first kWidth
    // bytes of its slot, and libpng reads no further because the header gives one byte per pixel.
    std::vector<png_byte> rows(std::size_t(kWidth) * kHeight * 3);
    std::vector<png_bytep> rowPointers(kHeight);
    for (int y = 0; y < kHeight; ++y) {
        png_bytep row = rows.data() + std::size_t(y) * kWidth * 3;
        rowPointers[y] = row;
        for (int x = 0; x < kWidth; ++x) {
            if (palette) {
                row[x] = idx[std::size_t(y) * kWidth + x];
            } else {
                std::uint32_t c = rgb[std::size_t(y) * kWidth + x];
                row[3 * x] = png_byte(c >> 16), row[3 * x + 1] = png_byte(c >> 8),
                        row[3 * x + 2] = png_byte(c);
            }
        }
    }
    // Needs all the rows at once, because for an interlaced file it goes over them several times
    // and picks the pixels of each pass itself.
    png_write_image(png, rowPointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// giflib compares the returned count with the one it asked for and takes a difference as a write
// error, so n is returned after everything is appended.
int gif_write_bytes(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

Bytes encode_gif(bool interlace) {
    std::vector<std::uint8_t> idx = indices(picture());
    std::vector<std::uint32_t> pal = palette332();
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i) {
        colours[i] = {GifByteType(pal[i] >> 16), GifByteType(pal[i] >> 8), GifByteType(pal[i])};
    }
    Bytes out;
    int error = 0;
    // giflib keeps the first argument as UserData, which is where the write callback finds the
    // vector.
    GifFileType* gif = EGifOpen(&out, gif_write_bytes, &error);
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
    // The null colour map means that the image has none of its own and uses the one of the screen
    // descriptor.
    EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, interlace, nullptr);
    std::vector<int> order;
    // giflib writes lines in the order it is given them, so the interlaced order is made here. For
    // 10 rows the four passes are 0 8, then 4, then 2 6, then 1 3 5 7 9. Without interlacing a
    // single pass takes every row.
    static const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
    for (int p = 0; p < (interlace ? 4 : 1); ++p) {
        for (int y = interlace ? start[p] : 0; y < kHeight; y += interlace ? step[p] : 1)
            order.push_back(y);
    }
    for (int y : order) EGifPutLine(gif, idx.data() + std::size_t(y) * kWidth, kWidth);
    EGifCloseFile(gif, &error);
    // The screen descriptor made its own copy of the map, so this one is still ours to free.
    GifFreeMapObject(map);
    return out;
}

// ---- the references: decode, then reduce to RGB565

inline std::uint16_t pack565(unsigned r, unsigned g, unsigned b) {
    // Drops the low bits without rounding. The comparison in main is exact, so both sides must
    // reduce this way. Red 255, green 145 and blue 85 become 31, 36 and 10, packed as 0xFC8A.
    return std::uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

// A read position over a file held in memory. It points to the bytes without owning them, so the
// vector must outlive the decoding.
struct PngInput {
    const Bytes* data;
    std::size_t pos;
};

void png_read_bytes(png_structp png, png_bytep out, png_size_t n) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    // png_error does not return, so a read past the end never gets to the copy below.
    if (in->pos + n > in->data->size()) png_error(png, "short");
    std::memcpy(out, in->data->data() + in->pos, n);
    in->pos += n;
}

// Kept out of line so that it stays a function of its own in a profile and its inclusive cost can
// be read by name.
__attribute__((noinline)) std::vector<std::uint16_t> decodeLibpng(const Bytes& file) {
    PngInput in{&file, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &in, png_read_bytes);
    png_read_info(png, info);
    // These settings bring the rows to one byte per index or three bytes per RGB pixel. They must
    // come before png_read_update_info, which works out the row size and colour type that are read
    // back afterwards.
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_packing(png);
    // Gives 7 for an Adam7 file and 1 otherwise, which decides below between reading the whole
    // image and reading row by row.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    int w = int(png_get_image_width(png, info)), h = int(png_get_image_height(png, info));
    int type = png_get_color_type(png, info);
    std::vector<std::uint16_t> out(std::size_t(w) * h);
    png_colorp plte = nullptr;
    int n = 0;
    // A file without a palette leaves n at 0 and the table unused. With one, each palette colour
    // is reduced once here and not again for each pixel.
    png_get_PLTE(png, info, &plte, &n);
    std::uint16_t lut[256] = {};
    for (int i = 0; i < n; ++i) lut[i] = pack565(plte[i].red, plte[i].green, plte[i].blue);
    auto reduce = [&](const png_byte* r, int y) {
        std::uint16_t* o = out.data() + std::size_t(y) * w;
        if (type == PNG_COLOR_TYPE_PALETTE) {
            for (int x = 0; x < w; ++x) o[x] = lut[r[x]];
        } else {
            for (int x = 0; x < w; ++x) o[x] = pack565(r[3 * x], r[3 * x + 1], r[3 * x + 2]);
        }
    };
    std::size_t rowBytes = png_get_rowbytes(png, info);
    if (passes > 1) {
        // The interlaced image is gathered whole, then reduced.
        std::vector<png_byte> image(rowBytes * h);
        std::vector<png_bytep> rows(h);
        for (int y = 0; y < h; ++y) rows[y] = image.data() + y * rowBytes;
        // The pixels of one row arrive spread over several passes, so no row is complete until the
        // last pass that touches it. Hence the buffer for the full image.
        png_read_image(png, rows.data());
        for (int y = 0; y < h; ++y) reduce(rows[y], y);
    } else {
        // One buffer serves all rows, since each is reduced before the next one is read.
        std::vector<png_byte> row(rowBytes);
        for (int y = 0; y < h; ++y) {
            png_read_row(png, row.data(), nullptr);
            reduce(row.data(), y);
        }
    }
    // Reads the chunks after the image data up to the end of the file, so the reference handles
    // the complete file.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return out;
}

struct GifInput {
    const Bytes* data;
    std::size_t pos;
};

int gif_read_bytes(GifFileType* gif, GifByteType* out, int n) {
    auto* in = static_cast<GifInput*>(gif->UserData);
    // Near the end fewer bytes are handed out than were asked for, down to 0, and giflib sees the
    // shortage from the returned count. The PNG reader raises an error at this point instead.
    int k = int(std::min<std::size_t>(std::size_t(n), in->data->size() - in->pos));
    std::memcpy(out, in->data->data() + in->pos, std::size_t(k));
    in->pos += std::size_t(k);
    return k;
}

__attribute__((noinline)) std::vector<std::uint16_t> decodeGiflib(const Bytes& file) {
    GifInput in{&file, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&in, gif_read_bytes, &error);
    // Reads the whole file and stores the rows of an interlaced image from top to bottom, so the
    // loop below needs no pass table.
    DGifSlurp(gif);
    const SavedImage& frame = gif->SavedImages[0];
    // A colour map belonging to the image takes precedence over the one shared by the whole file.
    const ColorMapObject* map =
        frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    std::uint16_t lut[256] = {};
    for (int i = 0; i < map->ColorCount; ++i) {
        lut[i] = pack565(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    }
    std::vector<std::uint16_t> out(std::size_t(gif->SWidth) * gif->SHeight);
    const GifImageDesc& d = frame.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
        const GifByteType* r = frame.RasterBits + std::size_t(y) * d.Width;
        // The image is placed at its offset on the screen area, and anything outside it stays 0.
        // In the files made here the offset is 0 and the image fills the screen.
        std::uint16_t* o = out.data() + std::size_t(d.Top + y) * gif->SWidth + d.Left;
        for (int x = 0; x < d.Width; ++x) o[x] = lut[r[x]];
    }
    DGifCloseFile(gif, &error);
    return out;
}

// ---- ours

// Decodes the file held in `array`; the sink's pixel array is made anew each time, as it is
// for every image a program decodes.
__attribute__((noinline)) ImgRef decodeOurs(HostImageMemory& memory, ImgRef array,
                                      ImageDecoder decoder) {
    ImageStream stream;
    img_stream_init(&stream, array, 0, std::int32_t(memory.length(array)));
    ImageSink sink;
    img_sink_init_java(&sink);
    // A negative result becomes 0, which the callers take as no image. Otherwise the reference to
    // the pixel array is passed on, and the array stays in the memory object.
    return decoder(&stream, &sink) < 0 ? 0 : sink.pixels;
}

// Takes the array's bytes two at a time as pixels in the machine's own byte order. Copying with
// memcpy avoids reading bytes through a pointer of another type.
std::vector<std::uint16_t> pixels_of(HostImageMemory& memory, ImgRef pixels) {
    Bytes px = memory.contents(pixels);
    std::vector<std::uint16_t> out(px.size() / 2);
    std::memcpy(out.data(), px.data(), px.size());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    std::vector<std::pair<int, int>> sizes;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        int w, h;
        if (std::strncmp(argv[i], "--case=", 7) == 0) {
            only = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else if (std::sscanf(argv[i], "--size=%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            sizes.push_back({w, h});
        } else {
            std::fprintf(stderr,
                         "usage: image_decode_bench [--rounds=N] [--size=WxH]... [--case=NAME]\n");
            return 2;
        }
    }
    if (sizes.empty()) sizes = {{1024, 768}, {2048, 1536}};
    struct Case {
        const char* name;
        Bytes file;
        // Picks our decoder and the reference together, so a file always meets the two decoders
        // for its own format.
        bool png;
    };
    int status = 0;
    for (auto [w, h] : sizes) {
        // Must be set before the list of cases is built, since the encoders called there take
        // their size from these variables.
        kWidth = w;
        kHeight = h;
        std::printf("%dx%d, %d rounds, ours and the reference in turn\n", kWidth, kHeight, rounds);
        std::vector<Case> cases = {
            {"PNG truecolour", encode_png(false, false), true},
            {"PNG palette", encode_png(true, false), true},
            {"PNG interlaced truecolour", encode_png(false, true), true},
            {"GIF", encode_gif(false), false},
            {"GIF interlaced", encode_gif(true), false},
        };
        std::printf("  %-28s %10s %10s %13s %7s\n", "image", "bytes", "ours ms", "reference ms",
                    "ratio");
        for (const Case& c : cases) {
            // The files have all been encoded by this point, so --case shortens the measuring but
            // not the preparation.
            if (!only.empty() && only != c.name) continue;
            ImageDecoder decoder = c.png ? img_png_decode : img_gif_decode;
            auto reference = [&] { return c.png ? decodeLibpng(c.file) : decodeGiflib(c.file); };
            // Each case has a memory of its own, so arrays left from one case do not carry over to
            // the next.
            HostImageMemory memory(std::size_t{1} << 30);
            memory.install();
            ImgRef array = memory.make_array(c.file);
            ImgRef pixels = decodeOurs(memory, array, decoder);
            if (!pixels) {
                std::printf("  %-28s not decoded\n", c.name);
                status = 1;
                continue;
            }
            // Checked before any timing: the sizes and all pixels must be equal, so no ratio is
            // printed for a decoder that is fast but wrong. The other cases still run, and the
            // exit status becomes 1.
            if (pixels_of(memory, pixels) != reference()) {
                std::printf("  %-28s pixels differ from the reference\n", c.name);
                status = 1;
                continue;
            }
            // The arrays of a decoded image are dropped after each round, as the heap takes
            // them back once a program lets go of them, so that each round allocates from
            // memory already in use, like the reference's.
            const std::size_t kept = memory.array_count();
            bench::Rounds r = bench::interleave(
                rounds, {[&] {
                             bool ok = decodeOurs(memory, array, decoder) != 0;
                             // The count was taken after the first decoding, so the file's array
                             // stays and just the arrays added by this round go. The result is
                             // tested before they are dropped.
                             memory.drop_arrays(kept);
                             return ok;
                         },
                         [&] { return !reference().empty(); }});
            // Fewer times than rounds is taken to mean that one of the two sides returned false,
            // so no medians are shown for the case.
            if (r.ns[0].size() != std::size_t(rounds)) {
                std::printf("  %-28s a decoding failed\n", c.name);
                status = 1;
                continue;
            }
            // The ratio is the median over the rounds and need not equal the quotient of the two
            // times beside it. Rounds of 1, 2 and 9 ms against 4, 1 and 3 ms have ratios 0.25, 2
            // and 3, so 2 is printed next to medians of 2 and 3 ms.
            std::printf("  %-28s %10zu %10.2f %13.2f %7.3f\n", c.name, c.file.size(),
                        r.medianMs(0), r.medianMs(1), r.ratio(0, 1));
        }
    }
    return status;
}
