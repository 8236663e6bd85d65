// The handset image codec: still images "SIS" (1-bit and 2-bit variants) and animations
// "SAF" (1, 2, 4 or 8 bits per pixel). Five calls around one decoder state, so one image
// is decoded at a time, on one thread. Call sis_set_palette_matching, sis_open,
// sis_get_palette, sis_set_buffers, then sis_decode_frames once per frame.
//
// sis_decode_frames writes a frame set: uint32 totalSize; uint8 frameCount n, 0, pixel code
// (0: 1 bit per pixel, 2: 2 bits, 8: one byte), 0; uint32 width, height; n uint32 offsets of
// the frame records from the block's start; then per frame five uint32 (x 0, y 0, width,
// height, delay in units of 200 ms) followed by the pixels, rows without padding, the first
// pixel in the most significant bits. All words in the host's byte order.
#pragma once

#include <cstdint>

constexpr int kSisMaxFrames = 128;          // room the delays array of sis_open needs
constexpr uint32_t kSisWorkSize = 0x10000;  // the work buffer callers give
constexpr uint32_t kSisAuxSize = 34000;     // the auxiliary buffer callers give
constexpr uint32_t kSisFrameSetHeader = 16; // before the offsets
constexpr uint32_t kSisFrameRecord = 20;    // before each frame's pixels

// Matching maps SAF palette indices to the nearest entries of `targetPalette` (768 bytes of
// R, G, B), or to RGB332 values when it is null. Returns on != 0.
int sis_set_palette_matching(int on, const uint8_t* targetPalette);

// Opens the `length` bytes at `data` (kept, not copied, until the next sis_open) and
// reads the header: 1, or 0 when they are neither SIS nor SAF or the header is bad.
// `delays` needs room for kSisMaxFrames entries, in tenths of a second; SAF widths and
// heights of 0 stand for 256.
int sis_open(const uint8_t* data, uint32_t length, int* frameCount, int* width, int* height,
             int* perFrameDelays, int* delays, int* colourKind, int* bitsPerFrame, int* loop);

// The image's 768-byte palette and its kind (0 none: SAF pixels are RGB332; 1 from the
// file; 2 grey ramp; 3 skipped), or null before an image is open.
const uint8_t* sis_get_palette(int* kind);

// Gives the codec its buffers (kept until the next sis_open or sis_set_buffers) and the
// size of SAF output frames. 1, or 0 for a frame too large.
int sis_set_buffers(uint8_t* work, uint32_t workSize, uint8_t* aux, uint32_t auxSize,
                    uint32_t outWidth, uint32_t outHeight);

// Bytes sis_decode_frames(…, index, count) writes, or 0 when it would fail at once.
uint32_t sis_output_size(int index, int count);

// Decodes frames 0 to count - 1 (count > 0), every frame (count 0, index -1) or frame
// `index` into `out`, which holds `outSize` bytes. Reads the image given to sis_open;
// `data` must be that image. The frames written, or 0 on failure.
int sis_decode_frames(const uint8_t* data, uint8_t* out, uint32_t outSize, int index, int count);
