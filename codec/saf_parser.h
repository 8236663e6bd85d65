// The SAF container parser. It never reads the file itself: it asks its host for every
// piece through a callback and returns, and the host resumes it through a continuation,
// so images need not lie in memory.
#pragma once

#include "codec/saf_compose.h"

#include <cstdint>

constexpr int kSafMaxFrames = 128;
constexpr uint32_t kSafReadBuffer = 2052;

enum SafEvent {
    kSafCancelled = 0,   // no record
    kSafRead = 2,        // SafReadRequest
    kSafEnded = 3,       // no record: failed, or an unknown chunk at or after endOffset
    kSafHeader = 4,      // SafImageInfo
    kSafFramesReady = 5, // SafFrameDecoderRecord
    kSafYield = 6,       // SafYieldRecord
    kSafFrameDone = 7,   // SafFrameDoneRecord
};

using SafContinuation = void (*)(uint32_t token);
using SafHostCallback = void (*)(int event, void* context, const void* record);
using SafFrameDecoder = void (*)(int frame, uint8_t* out, uint32_t token);

// Copy `length` bytes of the file at `offset` to `destination`, then call
// continuation(token).
struct SafReadRequest {
    uint8_t* destination;
    uint32_t offset;
    uint32_t length;
    SafContinuation continuation;
    uint32_t token;
};

struct SafYieldRecord {
    SafContinuation continuation;
    uint32_t token;
};

struct SafFrameDecoderRecord {
    SafFrameDecoder entry;
    uint32_t token;
};

struct SafFrameDoneRecord {
    uint32_t byteCount; // outDepth * W * H / 8
    uint8_t* out;
    int32_t delay; // milliseconds
    int last;      // 1 for the image's last frame
};

struct SafImageInfo {
    int width, height, bitsPerPixel;
    int colourTableCount;
    const uint8_t* colourTable;
    int loop;
    int frameCount;
    int32_t delays[kSafMaxFrames]; // milliseconds
    int paletteEntries;
    const uint8_t* palette; // 768 bytes when the file gives the palette
};

// What the parse found.
struct SafImage {
    SafImageInfo info;
    int colourKind;
    bool perFrameDelays;
    int paletteObjects; // objects whose keys palette matching remaps
    uint8_t colourTable[40];
    SafObject objects[kSafMaxObjects];
    struct {
        uint32_t offset, length;
    } frames[kSafMaxFrames];
    int frameTableCount;
};

const SafImage& saf_image();

// Palette matching: the keys of the first objects (as many as the palette record names)
// go through `remap`.
void saf_remap_object_keys(const uint8_t* remap);

// Start a parse that decodes every object (full) or stops after the header chunk; a parse
// that is still active is cancelled first.
void saf_start_full(void* context, SafHostCallback callback);
void saf_start_header(void* context, SafHostCallback callback);

// Goes on with the parse; a token that is not the current one is ignored.
void saf_parse(uint32_t token);

// After event 5: composes `frame` into `out` (W * H bytes), reporting event 7 or 3.
void saf_frame_decoder(int frame, uint8_t* out, uint32_t token);

void saf_request_abort();

// Drops the parse silently, for a host that cannot serve a request.
void saf_reset();
