// GIF87a and GIF89a files (the GIF89a specification), one frame per call, with the
// graphic control extension and the "NETSCAPE2.0" loop extension.
#pragma once

#include "graphics/image.h"

// Decodes one frame as palette indices over the logical screen: 0 a frame was decoded
// (moreFrames says whether another follows), 1 the animation has played its loop count,
// -1 out of memory, -2 not a GIF or broken.
int img_gif_decode(ImageStream* stream, ImageSink* sink);
