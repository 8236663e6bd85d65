// A font library whose glyphs are solid boxes, so that a test can see where text lands: one-byte
// characters are 3 x 5 boxes with an advance of 4, two-byte characters 5 x 5 with an advance of
// 6; height 5, ascent 4, descent 1.
#include <cstdint>
#include <vector>

#include "handset/services/fontlib.h"

namespace {
std::vector<uint16_t> image;
}

extern "C" {

__attribute__((visibility("default"))) int32_t _fnGetFont(int32_t face, int32_t style,
                                                          int32_t size) {
    return 1 + face * 100 + style * 10 + size;
}
__attribute__((visibility("default"))) int32_t _fnGetFontHeight(int32_t) {
    return 5;
}
__attribute__((visibility("default"))) int32_t _fnGetFontAscent(int32_t) {
    return 4;
}
__attribute__((visibility("default"))) int32_t _fnGetFontDescent(int32_t) {
    return 1;
}
__attribute__((visibility("default"))) int32_t _fnGetCharInfo(int32_t, uint16_t code,
                                                              FontCharInfo* info) {
    *info = code > 0xFF ? FontCharInfo{0, 5, 6, 5} : FontCharInfo{0, 3, 4, 5};
    return 0;
}
__attribute__((visibility("default"))) const uint16_t*
_fnGetCharGlyph(int32_t, uint16_t code, int32_t colour, int32_t, int32_t* bytesPerRow) {
    const int32_t w = code > 0xFF ? 5 : 3;
    image.assign(size_t(w) * 5, uint16_t(colour));
    *bytesPerRow = w * 2;
    return image.data();
}

} // extern "C"
