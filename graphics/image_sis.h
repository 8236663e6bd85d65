// The decoder-chain entry for the handset's own formats, SIS stills and SAF animations:
// a front end to the codec (codec/sis_codec.h) that converts its frames to display pixels.
#pragma once

#include "graphics/image.h"

// Decodes one frame, the frame index being the stream offset: 0 a frame was decoded (the
// offset now names the next), -1 out of memory or a frame the codec could not decode, -2 not
// SIS or SAF.
int img_sis_decode(ImageStream* stream, ImageSink* sink);
