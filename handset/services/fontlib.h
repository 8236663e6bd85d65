// The font library: a shared library of ours named by the skin's FONT_DLL key, and the
// handset layer's wrappers around its six entry points.
//
// A font library exports these plain C functions. Font handles are 32-bit ids chosen by the
// library; (0, 0, 0) names the default font. Character codes are KS C 5601: a one-byte
// character as its byte, a two-byte one as lead << 8 | trail. A glyph image is height rows of
// 16-bit pixels: the ink in `colour`, every other pixel `key`; it stays valid at least until
// the next call into the library.
#pragma once

#include <cstdint>
#include <string>

struct FontCharInfo {
    int32_t left;    // x offset of the glyph image from the pen
    int32_t right;   // image width = right - left
    int32_t advance; // pen advance
    int32_t height;  // image rows
};

extern "C" {
using FnGetFont = int32_t (*)(int32_t face, int32_t style, int32_t size);
using FnGetFontMetric = int32_t (*)(int32_t font);
using FnGetCharGlyph = const uint16_t* (*)(int32_t font, uint16_t code, int32_t colour, int32_t key,
                                           int32_t* bytesPerRow);
using FnGetCharInfo = int32_t (*)(int32_t font, uint16_t code, FontCharInfo* info);
}

// Loads the font library `name` from the program's own library folder and binds its six
// entry points. A name ending in ".dll" (any case) stands for the ".so" of the same stem, so
// "defaultFont.dll" is our FreeType library "defaultFont.so". Names holding a path separator
// or ".." are refused: a skin cannot make us load code from elsewhere. Returns 0, or -1 with
// nothing bound (a library already bound stays bound).
int32_t fontLibraryBind(const char* name);
// The same from an explicit folder (tests, tools).
int32_t fontLibraryBindIn(const std::string& folder, const char* name);
// The folder the running program's executable lives in.
std::string programLibraryFolder();
// The file name that `name` maps to, or "" when the name is refused.
std::string fontLibraryFileName(const char* name);

int32_t MH_fntGetFont(int32_t face, int32_t style, int32_t size);
int32_t MH_fntGetFontHeight(int32_t font);
int32_t MH_fntGetFontAscent(int32_t font);
int32_t MH_fntGetFontDescent(int32_t font);
const uint16_t* MH_fntGetCharGlyph(int32_t font, uint16_t code, int32_t colour, int32_t key,
                                   int32_t* bytesPerRow);
int32_t MH_fntGetCharInfo(int32_t font, uint16_t code, FontCharInfo* info);
