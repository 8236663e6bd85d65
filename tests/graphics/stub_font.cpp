// A font library with fixed metrics for tests. It draws a pattern derived from the character
// code, so a test can tell which glyph landed where, and it logs every code it was asked for.
#include <cstdint>
#include <vector>

#include "handset/services/fontlib.h"

namespace {
std::vector<uint16_t> glyphLog;
std::vector<uint16_t> image;
} // namespace

extern "C" {

__attribute__((visibility("default"))) int32_t _fnGetFont(int32_t face, int32_t style,
                                                          int32_t size) {
    return 1000 + face * 100 + style * 10 + size;
}
__attribute__((visibility("default"))) int32_t _fnGetFontHeight(int32_t) {
    return 12;
}
__attribute__((visibility("default"))) int32_t _fnGetFontAscent(int32_t) {
    return 9;
}
__attribute__((visibility("default"))) int32_t _fnGetFontDescent(int32_t) {
    return 3;
}

// One-byte characters: 4 x 12 images at pen + 1, advance 6. Two-byte: 10 x 12 at the pen,
// advance 11.
__attribute__((visibility("default"))) int32_t _fnGetCharInfo(int32_t, uint16_t code,
                                                              FontCharInfo* info) {
    if (code > 0xFF)
        *info = FontCharInfo{0, 10, 11, 12};
    else
        *info = FontCharInfo{1, 5, 6, 12};
    return 0;
}

__attribute__((visibility("default"))) const uint16_t*
_fnGetCharGlyph(int32_t, uint16_t code, int32_t colour, int32_t key, int32_t* bytesPerRow) {
    glyphLog.push_back(code);
    const int32_t w = code > 0xFF ? 10 : 4;
    image.assign(size_t(w) * 12, uint16_t(key));
    for (int32_t r = 0; r < 12; ++r)
        for (int32_t c = 0; c < w; ++c)
            if ((c * 7 + r * 3 + code) % 5 < 2) image[size_t(r) * w + c] = uint16_t(colour);
    *bytesPerRow = w * 2;
    return image.data();
}

__attribute__((visibility("default"))) int32_t stubFontTakeLog(uint16_t* out, int32_t max) {
    int32_t n = 0;
    for (uint16_t c : glyphLog)
        if (n < max) out[n++] = c;
    glyphLog.clear();
    return n;
}

} // extern "C"
