// PNG images (ISO/IEC 15948: chunks, CRC-32, filters, Adam7), decoded to display pixels;
// transparency channels are dropped, and a palette entry of alpha 0 becomes the
// transparent index.
#pragma once

#include "graphics/image.h"

// Decodes the image: 0 when IEND was reached, -1 out of memory, -2 not a PNG this decoder
// accepts or broken.
int img_png_decode(ImageStream* stream, ImageSink* sink);
