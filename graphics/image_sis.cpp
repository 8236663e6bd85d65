#include "graphics/image_sis.h"

// Kept as the handset shows SIS and SAF: 1-bit pixels are black when set, 2-bit pixels go
// from white (0) to black (3), palette index 0 is never transparent, magenta 0xFF00FF is the
// transparent colour, and frames of grey-ramp palettes (and of 4 bits) are not converted.

#include <algorithm>
#include <cstring>

#include "codec/sis_codec.h"
#include "graphics/display_source.h"

namespace {

constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr std::uint32_t kFrameSetPixels = kSisFrameSetHeader + 4 + kSisFrameRecord;

std::uint32_t word_at(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// An RGB332 byte to 0xRRGGBB, each channel's bits repeated down to eight.
std::uint32_t rgb332(std::uint8_t b) {
    std::uint32_t r = b & 0xE0, g = (b & 0x1C) << 3, bl = (b & 0x03) * 0x55u;
    r |= r >> 3 | r >> 6;
    g |= g >> 3 | g >> 6;
    return r << 16 | g << 8 | bl;
}

std::uint32_t packed_colour(int bits, int value) {
    if (bits == 1) return value ? 0x000000 : 0xFFFFFF;
    static constexpr std::uint32_t kLevels[] = {0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000};
    return kLevels[value & 3];
}

} // namespace

int img_sis_decode(ImageStream* s, ImageSink* sink) {
    const std::int32_t index0 = s->tell();
    // Recognised before any memory is taken, so that other data is never refused for it.
    std::uint8_t magic[3];
    s->seek(0);
    if (s->read(magic, 3) < 3 ||
        (std::memcmp(magic, "SIS", 3) != 0 && std::memcmp(magic, "SAF", 3) != 0)) {
        return kImageNotThisFormat;
    }
    ScratchScope scratch;
    // The codec keeps a pointer to the image until the next open; a scratch copy does not
    // move when the heap collects, as the array's body would.
    const std::uint32_t length = static_cast<std::uint32_t>(s->length);
    auto* data = scratch.alloc_array<std::uint8_t>(length);
    auto* work = scratch.calloc_array<std::uint8_t>(kSisWorkSize);
    auto* aux = scratch.calloc_array<std::uint8_t>(kSisAuxSize);
    if (!data || !work || !aux) return kImageFailed;
    s->seek(0);
    s->read(data, static_cast<std::int32_t>(length));

    GfxDisplay lcd{};
    gfxDescribeDisplay(1, &lcd);
    sis_set_palette_matching(0, nullptr);
    int frames = 0, width = 0, height = 0, perFrame = 0, colourKind = 0, bits = 0, loop = 0;
    int delays[kSisMaxFrames] = {};
    if (!sis_open(data, length, &frames, &width, &height, &perFrame, delays, &colourKind, &bits,
                  &loop)) {
        return kImageNotThisFormat;
    }

    int paletteKind = 0;
    const std::uint8_t* palette = sis_get_palette(&paletteKind);
    std::int32_t transparent = -1;
    if (palette && paletteKind == 1) {
        std::uint32_t rgb[256];
        for (int i = 0; i < 256; ++i) {
            rgb[i] =
                std::uint32_t{palette[3 * i]} << 16 | palette[3 * i + 1] << 8 | palette[3 * i + 2];
            if (rgb[i] == kMagenta) transparent = i;
        }
        if (!img_sink_set_palette(sink, rgb, 256)) return kImageFailed;
    }

    width = std::min(width ? width : 256, lcd.width);
    height = std::min(height ? height : 256, lcd.height);
    if (width <= 0 || height <= 0) return kImageNotThisFormat;
    sink->loopCount = loop;
    sink->moreFrames = frames > 1;
    int index = index0 < frames ? index0 : 0;
    int delayAt = std::min(perFrame ? index - 1 : 0, kSisMaxFrames - 1);
    sink->delay = index == 0 ? 0 : 100 * delays[delayAt];

    sis_set_buffers(work, kSisWorkSize, aux, kSisAuxSize, static_cast<std::uint32_t>(width),
                    static_cast<std::uint32_t>(height));
    if (!img_sink_ensure_pixels(sink, width, height)) return kImageFailed;
    if (bits == 8 && paletteKind != 2) {
        std::int32_t key = paletteKind == 0 ? static_cast<std::int32_t>(kMagenta) : transparent;
        if (key > 0 && !img_sink_set_transparent(sink, key)) return kImageFailed;
    }

    // The codec says how much it writes; a frame it cannot decode is a broken image.
    const std::uint32_t size = sis_output_size(index, 0);
    auto* frame = size >= kFrameSetPixels ? scratch.calloc_array<std::uint8_t>(size) : nullptr;
    if (!frame) return kImageFailed;
    if (!sis_decode_frames(data, frame, size, index, 0)) return kImageFailed;

    const std::uint8_t* record = frame + kSisFrameSetHeader + 4;
    const std::int32_t x = static_cast<std::int32_t>(word_at(record));
    const std::int32_t y = static_cast<std::int32_t>(word_at(record + 4));
    const std::int64_t rowPixels = word_at(record + 8);
    const std::int64_t rows = std::min<std::int64_t>(word_at(record + 12), height);
    const std::uint8_t* pixels = frame + kFrameSetPixels;
    const std::uint32_t available = size - kFrameSetPixels;
    const std::int64_t rowBytes = bits == 8 ? rowPixels : rowPixels * bits / 8;
    if (rowBytes <= 0 || rowBytes * rows > available) return kImageFailed;

    const std::int32_t columns = static_cast<std::int32_t>(std::min<std::int64_t>(
        width - std::int64_t{x}, bits == 8 ? rowPixels : rowBytes * 8 / bits));
    if (bits == 8 && paletteKind == 1) {
        sink->putIndexedRows(x, y, static_cast<std::int32_t>(rowPixels),
                             static_cast<std::int32_t>(rows), pixels,
                             static_cast<std::int32_t>(rowPixels));
    } else if ((bits == 8 && paletteKind == 0) || bits == 1 || bits == 2) {
        auto* words = scratch.alloc_array<std::uint32_t>(static_cast<std::size_t>(width));
        if (!words) return kImageFailed;
        for (std::int64_t r = 0; r < rows && columns > 0; ++r) {
            const std::uint8_t* row = pixels + r * rowBytes;
            for (std::int32_t i = 0; i < columns; ++i) {
                if (bits == 8) {
                    words[i] = rgb332(row[i]);
                } else {
                    int shift = 8 - bits - (i * bits) % 8;
                    words[i] =
                        packed_colour(bits, (row[i * bits / 8] >> shift) & ((1 << bits) - 1));
                }
            }
            sink->putRgbRows(x, static_cast<std::int32_t>(y + r), columns, 1, words, 4 * width);
        }
    }
    s->seek(index + 1);
    return kImageFrame;
}
