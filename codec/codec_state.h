// The codec's one decoder state, shared by the interface, the SAF parser and the SIS
// readers. One image at a time, on one thread.
#pragma once

#include <cstdint>

struct SisDecoderState {
    uint8_t kind = 0; // 1 SIS bit-packed, 2 SIS layered, 8 SAF, 0 none
    bool paletteAvailable = false;
    bool ready = false;           // objects or layers decoded: frames can be composed
    bool auxReady = false;        // the auxiliary buffer is divided for the kind
    bool fullPassStarted = false; // the SAF full parse has been started
    bool fullPassFailed = false;
    uint8_t* work = nullptr;
    uint32_t workSize = 0;
    uint32_t workUsed = 0;
    uint8_t* aux = nullptr;
    uint32_t auxSize = 0;
    uint32_t outWidth = 0;
    uint32_t outHeight = 0;
    uint32_t outDepth = 8;
    bool matching = false;
    const uint8_t* targetPalette = nullptr;
    uint8_t palette[768] = {};
    uint32_t paletteKind = 0; // 0 none, 1 explicit, 2 grey ramp, 3 skipped in the file
    uint8_t remap[256] = {};
    uint32_t headerSize = 0;
    const uint8_t* data = nullptr; // the image given to sis_open
    uint32_t dataSize = 0;
};

SisDecoderState& sisState();
