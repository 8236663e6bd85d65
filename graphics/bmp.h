// Windows bitmap files (BITMAPFILEHEADER, BITMAPINFOHEADER and its V4/V5 forms, the
// OS/2 core header; BI_RGB, BI_RLE8, BI_RLE4), with the handset's animation extension in
// the file header's reserved fields, and the 24-bit BMP writer.
#pragma once

#include <cstdint>

#include "graphics/image.h"

// Decodes one frame: 0 a frame was decoded, 1 the animation finished its last pass,
// -1 out of memory, -2 not a BMP this decoder reads.
int img_bmp_decode(ImageStream* stream, ImageSink* sink);

// The BMP file of a w x h area of RGB565 pixels: a new system byte array, or 0 when memory
// ran out or the area does not lie inside the pixel array. *length gets the file size
// (54 + h * ((3 * w + 3) & ~3)) in either case.
ImgRef img_encode_bmp(ImgRef pixels, std::int32_t bytesPerLine, std::int32_t x, std::int32_t y,
                      std::int32_t w, std::int32_t h, std::int32_t* length);

// Writes the BMP of the area into out (length bytes, zeroed, rows rowBytes apart); words is
// room for w * h 0xRRGGBB words. Returns 0.
int img_bmp_write(const std::uint8_t* pixels, std::int32_t bytesPerLine, std::int32_t x,
                  std::int32_t y, std::int32_t w, std::int32_t h, std::uint32_t* words,
                  std::uint8_t* out, std::int32_t length, std::int32_t rowBytes);
