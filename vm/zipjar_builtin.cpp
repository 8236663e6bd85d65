// The built-in resources: small BMP images the platform's components draw with when no
// archive supplies them. Black on white, drawn here:
//   "Annunciator.bmp"  24-bit 128 x 19: eight 16 x 19 icons left to right: signal strength
//                      with 0 to 4 bars, battery empty, battery full, a message.
//   "mode.bmp"         8-bit 36 x 9: four 9 x 9 input-mode icons: Hangul, upper case, lower
//                      case, digits.
//   "number.bmp"       1-bit 8 x 61: the digits 0 to 9, one 8 x 6 cell each from the top.
#include "vm/zipjar.h"

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A black-on-white picture, top row first.
struct Canvas {
    // Pixels are kept row by row, (x, y) at y * width + x, and all start white.
    int width, height;
    std::vector<bool> ink;
    Canvas(int w, int h) : width(w), height(h), ink(size_t(w * h)) {}
    // Points outside the picture are dropped; at() has no such check and needs valid coordinates.
    void set(int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height) ink[size_t(y * width + x)] = true;
    }
    bool at(int x, int y) const { return ink[size_t(y * width + x)]; }
    // Both corners are included: from (1, 5) to (13, 13) is 13 wide and 9 high. Without fill only
    // the border is inked and the inside stays as it was.
    void rect(int x0, int y0, int x1, int y1, bool fill) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (fill || y == y0 || y == y1 || x == x0 || x == x1) set(x, y);
    }
    // Rows of '#' and '.' placed at (x, y).
    void glyph(int x, int y, const char* const* rows, int count) {
        // A row ends at its NUL. A '.' leaves the pixel as it is rather than clearing it.
        for (int r = 0; r < count; ++r)
            for (int c = 0; rows[r][c]; ++c)
                if (rows[r][c] == '#') set(x + c, y + r);
    }
};

// BMP fields are little-endian, so the low byte goes first; bits above the sixteenth are dropped.
void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// A BMP file of 1, 8 or 24 bits per pixel, bottom row first; palette index 0 is white and 1
// black.
Bytes encodeBmp(const Canvas& c, int bits) {
    uint32_t colours = bits == 24 ? 0 : (1u << bits);
    // Rows are padded to a multiple of 4 bytes: 36 pixels at 8 bits give 319 / 32 = 9 words, or 36
    // bytes, and 8 pixels at 1 bit take 4 bytes rather than 1.
    uint32_t stride = (uint32_t(c.width * bits + 31) / 32) * 4;
    // The two headers and 4 bytes per palette entry precede the pixels, which start at 54 for 24
    // bits, 1078 for 8 and 62 for 1.
    uint32_t offset = 14 + 40 + colours * 4;
    uint32_t imageBytes = stride * uint32_t(c.height);
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + imageBytes);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, uint32_t(c.width));
    // A positive height declares the rows bottom-up, which the order of the pixel loop below must
    // match.
    put32(b, uint32_t(c.height));
    put16(b, 1);
    put16(b, uint32_t(bits));
    put32(b, 0);
    put32(b, imageBytes);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (uint32_t i = 0; i < colours; ++i) put32(b, i == 0 ? 0xFFFFFF : 0);
    for (int y = c.height - 1; y >= 0; --y) {
        // Padding stays 0. With a palette 0 is also white, so a 1-bit row needs only its black
        // pixels set; at 24 bits 0 is black, so both colours are written.
        Bytes row(stride, 0);
        for (int x = 0; x < c.width; ++x) {
            bool black = c.at(x, y);
            if (bits == 24) {
                memset(&row[size_t(x) * 3], black ? 0 : 0xFF, 3);
            } else if (bits == 8) {
                row[size_t(x)] = black ? 1 : 0;
            } else if (black) {
                // The leftmost pixel is the top bit: x = 2 sets 0x20 in byte 0.
                row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
            }
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

Bytes annunciator() {
    Canvas c(128, 19);
    for (int icon = 0; icon < 8; ++icon) {
        int x = icon * 16;
        if (icon <= 4) {
            // An antenna, then as many rising bars as the level.
            for (int y = 2; y <= 16; ++y) c.set(x + 3, y);
            // The two strokes start at x + 1 and x + 5 in row 2 and meet on the mast in row 4.
            for (int i = 0; i < 3; ++i) {
                c.set(x + 1 + i, 2 + i);
                c.set(x + 5 - i, 2 + i);
            }
            // Bars stand on row 16, two columns apart: the first covers rows 14 to 16, the fourth,
            // at x + 12, rows 5 to 16.
            for (int bar = 0; bar < icon; ++bar)
                c.rect(x + 6 + bar * 2, 14 - bar * 3, x + 6 + bar * 2, 16, true);
        } else if (icon <= 6) {
            c.rect(x + 1, 5, x + 13, 13, false);
            c.rect(x + 14, 7, x + 14, 11, true);
            // The filling leaves a ring of white one pixel wide inside the outline.
            if (icon == 6) c.rect(x + 3, 7, x + 11, 11, true);
        } else {
            c.rect(x + 1, 4, x + 14, 14, false);
            // The flap's diagonals run down from the top corners and end side by side at x + 7 and
            // x + 8 in row 10.
            for (int i = 0; i <= 6; ++i) {
                c.set(x + 1 + i, 4 + i);
                c.set(x + 14 - i, 4 + i);
            }
        }
    }
    return encodeBmp(c, 24);
}

Bytes modeIcons() {
    static const char* const hangul[] = {"#####..", "....#.#", "....#.#", "...#..#",
                                         "..#...#", ".#....#", "......#"};
    static const char* const upper[] = {"..#....", ".#.#...", "#...#..", "#...#..",
                                        "#####..", "#...#..", "#...#.."};
    static const char* const lower[] = {".......", ".......", ".###...", "....#..",
                                        ".####..", "#...#..", ".####.."};
    static const char* const digits[] = {"..#....", ".##....", "..#....", "..#....",
                                         "..#....", "..#....", ".###..."};
    const char* const* icons[] = {hangul, upper, lower, digits};
    Canvas c(36, 9);
    // Placing a 7 x 7 glyph one pixel in leaves a white border around it in its 9 x 9 cell; the
    // last one starts at x = 28.
    for (int i = 0; i < 4; ++i) c.glyph(i * 9 + 1, 1, icons[i], 7);
    return encodeBmp(c, 8);
}

Bytes numbers() {
    static const char* const digits[10][5] = {
        {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
        {"###", "..#", "###", "#..", "###"}, {"###", "..#", "###", "..#", "###"},
        {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
        {"###", "#..", "###", "#.#", "###"}, {"###", "..#", ".#.", ".#.", ".#."},
        {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"},
    };
    Canvas c(8, 61);
    // Five rows of glyph leave the sixth row of each cell white. Digit 9 starts at row 54, and row
    // 60 stays blank below the last cell.
    for (int d = 0; d < 10; ++d) c.glyph(2, d * 6, digits[d], 5);
    return encodeBmp(c, 1);
}

struct BuiltinResource {
    const char* name;
    Bytes bytes;
};

// The images are drawn and encoded on the first call and not changed afterwards, so pointers into
// them stay valid for later callers.
const std::vector<BuiltinResource>& builtinResources() {
    static const std::vector<BuiltinResource> resources = {
        {"Annunciator.bmp", annunciator()},
        {"mode.bmp", modeIcons()},
        {"number.bmp", numbers()},
    };
    return resources;
}

} // namespace

// The match is exact, case included. *bytes points into the shared images, so the caller must not
// free it; when the answer is false both outputs are left untouched.
bool JarFile_builtinResource(const char* name, const uint8_t** bytes, uint32_t* size) {
    for (const BuiltinResource& r : builtinResources()) {
        if (std::strcmp(r.name, name) == 0) {
            *bytes = r.bytes.data();
            *size = uint32_t(r.bytes.size());
            return true;
        }
    }
    return false;
}
