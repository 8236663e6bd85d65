// Test-only builder of SAF files: chunks, header sub-records and frame commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace codec_test {

using Bytes = std::vector<uint8_t>;

Bytes cat(std::initializer_list<Bytes> parts);

// Header sub-records.
Bytes imageInfo(int width, int height, int bitsPerPixel, int loop);
Bytes frameInfo(int frames, int colourKind);
Bytes commonDelay(int milliseconds);
Bytes frameDelays(const std::vector<int>& milliseconds);
Bytes explicitPalette(int objects, const Bytes& rgb);
Bytes greyPalette(int objects);
Bytes noPalette(int objects);

// The place command.
struct Place {
    int object = 0;
    int x = 0, y = 0; // -255..255
    bool flipX = false, flipY = false;
    int scaleModeX = 0, scaleModeY = 0;
    int factorX = 0, factorY = 0;
    int drawMode = 0;
    int rotation = -1;          // angle, or -1 for none
    std::vector<int> clip = {}; // x0, y0, x1, y1 when given
    int blend = -1;             // level, or -1 for none
};
Bytes place(const Place& p);

// Any other command: type, then its parameter bytes (offsets 2 on).
Bytes command(int type, const Bytes& params);

struct SafBuilder {
    Bytes out;

    explicit SafBuilder(int version = 1, int endOffset = 0xFFFF);
    SafBuilder& chunk(int type, const Bytes& body);
    SafBuilder& header(const Bytes& subRecords, int extraBodyBytes = 0);
    SafBuilder& object(int index, int width, int height, int compression, int transparent,
                       const Bytes& data);
    SafBuilder& tree(const Bytes& codeLengthHeader);
    SafBuilder& frame(int background, const std::vector<Bytes>& commands);
    SafBuilder& end();
};

} // namespace codec_test
