// Helpers shared by the image tests: files, decoding through the framework, and the
// outside references (libpng, giflib) reduced to RGB565 the same way the decoders reduce.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/image.h"
#include "tests/graphics/support/host_image_memory.h"

using Bytes = std::vector<std::uint8_t>;

// A file of the outside test data (../shared/testdata/...).
std::string testdata_path(const std::string& relative);
Bytes read_file(const std::string& path);
void write_file(const std::string& path, const Bytes& data);
std::vector<std::string> list_dir(const std::string& dir, const std::string& suffix);

// One decoded frame as the sink holds it.
struct Decoded {
    int result = kImageNotThisFormat;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint16_t> pixels; // width * height
    std::vector<std::uint8_t> opaque;  // one per pixel from the mask; empty without a mask
    std::int32_t loopCount = -1, delay = 0, moreFrames = 0;
    std::int32_t offset = 0; // the stream's offset after the call
};

// Runs one decoder (or the chain when decoder is null) over data with a fresh Java sink.
Decoded decode_image(HostImageMemory& memory, const Bytes& data, ImageDecoder decoder = nullptr);

// Decodes frames one call after another, as the Java natives do: the first with the
// chain, the next ones with the next-frame order from the saved offset.
class FrameDecoder {
public:
    FrameDecoder(HostImageMemory& memory, const Bytes& data);
    Decoded next();
    ImageSink& sink() { return sink_; }

private:
    Decoded snapshot(int result);
    HostImageMemory& memory_;
    ImgRef array_;
    ImageStream stream_;
    ImageSink sink_;
    bool first_ = true;
};

// The pixels and mask of a sink (mask empty when the sink has none).
void read_sink(HostImageMemory& memory, const ImageSink& sink, Decoded* out);

// A reference image in RGB565 with an optional opacity per pixel.
struct Reference {
    std::int32_t width = 0, height = 0;
    std::vector<std::uint16_t> pixels;
    std::vector<std::uint8_t> opaque; // empty: every pixel opaque
};

// libpng with strip-16, strip-alpha and packing, samples scaled to 8 bits and palettes
// applied; with a tRNS palette the first index of alpha 0 is the transparent one.
std::optional<Reference> libpng_reference(const Bytes& png);
// libpng expanded to 8-bit RGBA (for the BMP suite's reference renderings); pixels with
// alpha below 128 count as transparent.
std::optional<Reference> libpng_rgba_reference(const std::string& path);
// giflib's DGifSlurp: the first frame over a black logical screen (white when its
// disposal is 2), colours mapped through the local or global colour table.
std::optional<Reference> giflib_first_frame(const Bytes& gif);

// A GIF written by giflib's encoder.
struct GifFrameSpec {
    int left = 0, top = 0, width = 0, height = 0;
    bool interlace = false;
    std::vector<std::uint32_t> localPalette; // power-of-two size, or empty
    std::vector<std::uint8_t> indices;       // width * height, top to bottom
    int delay = -1;                          // hundredths; -1: no graphic control extension
    int disposal = 0;
    int transparent = -1;
};
struct GifSpec {
    int width = 0, height = 0;
    std::vector<std::uint32_t> globalPalette; // power-of-two size, or empty
    int loopCount = -1;                       // -1: no NETSCAPE2.0 extension
    std::vector<GifFrameSpec> frames;
};
Bytes giflib_encode(const GifSpec& spec);

// Where two RGB565 images differ, for messages: "" when they match on every pixel that
// the reference marks opaque (and, when checkMask, in opacity too).
std::string compare_pixels(const Reference& want, const Decoded& got, bool checkMask);

// A BMP file with the handset's extension fields: headers, palette, then `data` as given.
struct BmpSpec {
    std::int32_t width = 0, height = 0; // height < 0: top-down rows
    int bitCount = 8;
    int compression = 0;
    std::uint32_t infoSize = 40;
    std::vector<std::uint32_t> palette; // 0xRRGGBB
    std::uint32_t coloursUsed = 0;
    int flags = 0, loopByte = 0, delay = 0, transparentIndex = 0;
    Bytes data; // pixel data, then any animation frames and the end marker
};
Bytes bmp_build(const BmpSpec& spec);
// Uncompressed rows of width indices (or 0xRRGGBB words for 24 bits), bottom-up, padded.
Bytes bmp_rows(const std::vector<std::uint32_t>& pixels, std::int32_t width, std::int32_t height,
               int bitCount);
// The header of an animation frame of the extension, followed by its palette.
Bytes bmp_frame_header(int delay, int flags, int transparent, int x, int y, int w, int h,
                       const std::vector<std::uint32_t>& palette);
