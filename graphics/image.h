// Image framework: the stream a decoder reads, the sink that receives its pixels, the
// palette conversion and the decoder chain. Decoders write 16-bit display pixels.
#pragma once

#include <cstdint>

#include "graphics/image_memory.h"

// Results of a decoder and of the chain.
enum ImageResult : int {
    kImageFrame = 0,          // a frame was decoded; more may follow
    kImageFinished = 1,       // decoded, and the animation has played out
    kImageFailed = -1,        // of this format but broken, or out of memory
    kImageNotThisFormat = -2, // the chain tries the next decoder
};

// A reader over a byte range of a Java byte array. The first three words are what the
// Java natives keep between the frames of an animation.
struct ImageStream {
    std::int32_t position = 0; // absolute index of the next byte
    std::int32_t length = 0;   // bytes in the range
    std::int32_t start = 0;    // index of the range's first byte
    ImgRef array = 0;

    // Copies min(n, bytes left) bytes, advances, returns the count.
    std::int32_t read(void* buf, std::int32_t n);
    // The next byte (0..255), or -1 at the end.
    int getc();
    // Advances by min(n, bytes left), returns that count.
    std::int32_t skip(std::int64_t n);
    // Moves to offset (from start, clamped to 0..length); returns the offset.
    std::int32_t seek(std::int64_t offset);
    std::int32_t tell() const { return position - start; }
    std::int32_t remaining() const { return start + length - position; }
    // The address of the next byte, for reading remaining() bytes in place. Bodies move,
    // so it is good only until the next allocation or collection.
    const std::uint8_t* here() const;
};

// Starts a stream over array[start, start + length); the range is cut to the array.
void img_stream_init(ImageStream* stream, ImgRef array, std::int32_t start, std::int32_t length);
inline void img_stream_init_java(ImageStream* stream, ImgRef array, std::int32_t start,
                                 std::int32_t length) {
    img_stream_init(stream, array, start, length);
}

struct ImageSink;
// Makes a pixel (isMask 0) or 1-bit mask (isMask 1) array of h rows; 0 on failure.
using ImageAllocFn = ImgRef (*)(ImageSink* sink, std::int32_t w, std::int32_t h, int isMask);

// The receiver of one image, kept by the caller across the frames of an animation. The
// words from pixels to moreFrames are what the Java natives keep between frames.
struct ImageSink {
    ImgRef pixels = 0; // display pixels, rows bytesPerLine apart
    ImgRef mask = 0;   // 1-bit mask, rows maskBytesPerLine apart, or 0
    std::int32_t bytesPerLine = 0;
    std::int32_t maskBytesPerLine = 0;
    std::int32_t loopCount = -1; // as the format gives it; -1 none
    std::int32_t delay = 0;      // display time of the decoded frame, in ms
    std::int32_t moreFrames = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t transparent = -1; // palette index or 0xRRGGBB colour; -1 none
    // The current palette as display pixels: a scratch block of the decoding call with
    // room for every byte index, so no index can pass it.
    const std::uint16_t* palette = nullptr;
    ImageAllocFn alloc = nullptr;

    // Stores a block of palette indices at x, y. Pixels whose index is the transparent
    // one keep their previous content; with a transparent index the mask bit of every
    // other pixel is set. Whatever falls outside the pixel array is dropped.
    void putIndexedRows(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                        const std::uint8_t* indices, std::int32_t indexBytesPerLine);
    // Stores a block of 0xRRGGBB words (rows stride bytes apart). With a transparent
    // colour the mask bit of every other pixel is set.
    void putRgbRows(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h,
                    const std::uint32_t* words, std::int32_t stride);
    // Fills the whole pixel array with one 0xRRGGBB colour.
    void fill(std::uint32_t rgb);
    // The display pixels of row y from column 0, for a decoder that writes them itself, and
    // how many the row holds (the width cut to the array); null when the row is not there.
    // Good only until the next allocation, and only while no transparent colour or index is
    // set (the mask is not kept).
    std::uint16_t* pixelRow(std::int32_t y, std::int32_t* count);
};

// Resets a sink whose arrays are collectable Java byte arrays.
void img_sink_init_java(ImageSink* sink);
// Resets a sink whose arrays are system byte arrays owned by the current program.
void img_sink_init_rooted(ImageSink* sink);

// Stores the transparent index or colour; when it is not -1 and the sink has no mask
// yet, makes one. Returns 0 when that fails, else 1. Call after width and height are set.
int img_sink_set_transparent(ImageSink* sink, std::int32_t value);
// Converts n 0xRRGGBB entries to display pixels in a scratch block of the current
// decoding call and installs them. Returns 0 when the block cannot be had.
int img_sink_set_palette(ImageSink* sink, const std::uint32_t* rgb, std::int32_t n);
// Makes the sink's pixel array for width x height when it has none yet and records the
// size. Returns 0 when the array cannot be had.
int img_sink_ensure_pixels(ImageSink* sink, std::int32_t width, std::int32_t height);

// Display pixels are RGB565, two bytes each.
constexpr int kScreenBitsPerPixel = 16;

using ImageDecoder = int (*)(ImageStream* stream, ImageSink* sink);

// The decoders tried, in order, for a first frame and for a further one; each list ends with a
// null. A program that defines imgDecoderChain itself replaces the one of decoder_chain.cpp
// (PNG, GIF, BMP, SIS/SAF), and then links no codec.
struct ImageDecoderChain {
    const ImageDecoder* firstFrame;
    const ImageDecoder* nextFrame;
};
extern const ImageDecoderChain imgDecoderChain;

// The chain for a first frame: PNG, GIF, BMP, SIS/SAF, the stream rewound before every
// try. Returns the first result other than -2.
int img_decode(ImageStream* stream, ImageSink* sink);
// The chain for a further frame of an animation: GIF, BMP, SIS/SAF, each tried from the
// saved stream offset of the previous frame.
int img_decode_next(ImageStream* stream, ImageSink* sink, std::int32_t frameOffset);
