// SAF frame composition: a frame chunk is a background colour and a list of commands
// that place decoded objects (flipped, scaled, rotated, clipped, keyed, blended or masked)
// and draw vector shapes.
#pragma once

#include <cstdint>

constexpr int kSafMaxObjects = 128;

// One decoded object (sprite); an entry of width 0 draws nothing.
struct SafObject {
    int32_t width = 0;
    int32_t height = 0;
    int32_t index = 0;
    uint8_t* pixels = nullptr; // in the work buffer
    int32_t size = 0;          // width * height * bitsPerPixel / 8
    int32_t transparent = 0;
    int32_t compression = 0;
    uint8_t flag = 0;
    int32_t dataOffset = 0;
};

// The place command, as read from the frame chunk.
struct SafPlacement {
    int object = 0;
    bool flipX = false, flipY = false;
    bool hasBlend = false, hasClip = false, hasRotation = false;
    int scaleModeX = 0, scaleModeY = 0;
    int drawMode = 0;
    int x = 0, y = 0;             // origin; the placement box moves it for rotations
    int factorX = 0, factorY = 0; // 0 counts as 256
    int angle = 0;
    int clip[4] = {}; // inclusive x0, y0, x1, y1
    int blend = 255;
};

struct SafBox {
    int x0, y0, x1, y1; // inclusive
};

// What a frame is composed into and from.
struct SafFrameTarget {
    uint8_t* out;      // W * H bytes
    int width, height; // W, H
    int bitsPerPixel;  // 1, 2, 4 or 8
    const SafObject* objects;
    uint8_t* plane1; // mask planes for 1- and 2-bit images
    uint8_t* plane2;
    uint8_t* aux; // scratch frame for blended placement
    uint32_t auxSize;
    const uint8_t* remap; // background remap, or null
};

// Selects the renderers for the chunk (type byte at chunk[0], `size` bytes including the
// 3-byte chunk header) and fills the background. The chunk length + 3, or -1.
int saf_begin_frame(const uint8_t* chunk, uint32_t size, const SafFrameTarget& target);

// Runs the next command: 0 when every command has run, -2 for a place command naming an
// object above 127, -1 for a command that does not fit its chunk, else W * H.
int saf_run_command();

// The box a placement covers, clipped to the frame and its clip rectangle; 1 when
// nothing is to be drawn. Moves the placement's origin for rotations.
int saf_place_box(int width, int height, SafPlacement& p, const SafObject& object, SafBox* clipped,
                  SafBox* unclipped);

// round(16384 * sin(2 pi a / 256)) and the same for the cosine.
int saf_sine(int angle);
int saf_cosine(int angle);
