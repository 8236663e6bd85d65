// Writes the test images and the frames they decode to into the source tree:
//   codec_make_fixtures
// Run it after changing how a fixture is made, and check the new golden frames by eye
// (codec_make_fixtures --show prints them) before committing them.
#include "tests/codec/codec_harness.h"
#include "tests/codec/fixtures.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

using namespace codec_test;

int main(int argc, char** argv) {
    const bool show = argc > 1 && std::strcmp(argv[1], "--show") == 0;
    for (const Fixture& f : fixtures()) {
        std::ofstream(fixturePath(f.name), std::ios::binary)
            .write(reinterpret_cast<const char*>(f.bytes.data()),
                   static_cast<std::streamsize>(f.bytes.size()));
        Decoded d = decodeImage(f.bytes, f.width, f.height);
        if ((d.result > 0) != f.decodes) {
            std::fprintf(stderr, "%s: decode gave %d\n", f.name.c_str(), d.result);
            return 1;
        }
        if (!f.decodes) continue;
        std::ofstream(goldenPath(f.name), std::ios::binary)
            .write(reinterpret_cast<const char*>(d.block.data()),
                   static_cast<std::streamsize>(d.block.size()));
        std::printf("%-22s %6zu bytes, %d frames\n", f.name.c_str(), f.bytes.size(), d.result);
        if (!show) continue;
        const int bpp = d.block[6] == 8 ? 8 : d.block[6] == 2 ? 2 : 1;
        for (int i = 0; i < d.result; i++) {
            Frame fr = frameAt(d.block, i);
            std::cout << picture(fr.pixels, static_cast<int>(fr.width), static_cast<int>(fr.height),
                                 bpp)
                      << "\n";
        }
    }
    return 0;
}
