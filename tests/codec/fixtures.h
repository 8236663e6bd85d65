// The committed test images: how each is made. make_fixtures writes them (and the frames
// they decode to) into the source tree; the tests make them again and compare.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace codec_test {

using Bytes = std::vector<uint8_t>;

struct Fixture {
    std::string name;
    Bytes bytes;
    int width, height; // SAF output frame size
    bool decodes;      // false for images that must fail
};

std::vector<Fixture> fixtures();

struct BitPackedImage;
struct LayeredImage;

// Pieces the tests use too.
Bytes pixelsOf(const std::vector<std::string>& rows);
Bytes randomPixels(int w, int h, int levels, unsigned seed);
BitPackedImage bitPackedSample();
LayeredImage layeredSample();
Bytes pattern(int w, int h, unsigned seed);
Bytes zlibObjectFile(const Bytes& object);
// Two headerless objects (pattern 2 and its reverse) with or without their tree chunk.
Bytes treeFile(bool withTree);
// Objects 1 and 3 arithmetic-coded, 2 headerless, 0 stored then fixed (patterns 4, a shuffle
// of 5, 5 and 3); frame 0 shows 0 at (0, 0) and 1 at (0, 20), frame 1 shows 2 and 3 at
// (0, 0) and (20, 0).
Bytes objectsFile();

std::string fixturePath(const std::string& name);
std::string goldenPath(const std::string& name);
Bytes readFile(const std::string& path);

} // namespace codec_test
