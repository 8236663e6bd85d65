// The main build's decoder chain; a program that defines imgDecoderChain does without it.
#include "graphics/bmp.h"
#include "graphics/gif.h"
#include "graphics/image.h"
#include "graphics/image_sis.h"
#include "graphics/png.h"

namespace {
constexpr ImageDecoder kFirstFrame[] = {img_png_decode, img_gif_decode, img_bmp_decode,
                                        img_sis_decode, nullptr};
// PNG has no further frames.
constexpr ImageDecoder kNextFrame[] = {img_gif_decode, img_bmp_decode, img_sis_decode, nullptr};
} // namespace

constinit const ImageDecoderChain imgDecoderChain = {kFirstFrame, kNextFrame};
