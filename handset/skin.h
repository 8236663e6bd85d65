// Skin files: the handset picture, where its LCD lies, the key rectangles and the heap default.
//
// A skin file is a text of lines "KEYWORD value" (CR LF or LF line ends):
//   MODEL name / VER text / MEMORY kb / BMP_UP picture.bmp / FONT_DLL library
//   SCREEN x1 y1 x2 y2 SCREEN_0 <any text>      (corners inclusive)
//   KEY x1 y1 x2 y2 MH_KEY_x [## MH_KEY_y]      (one rectangle, one or two codes)
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// One key of the handset picture; the rectangle covers x .. x + width - 1, y .. y + height - 1.
// Only the built-in table names its keys.
struct SkinKeyRect {
    int32_t code;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    const char* name;
};

struct SkinKeyTable {
    const SkinKeyRect* keys;
    int32_t count;
};

inline constexpr int32_t kSkinLineBytes = 1024; // a line holds at most 1023 bytes
inline constexpr int32_t kSkinUnknownKey = -999;
inline constexpr int32_t kSkinMaxLcdSide = 4096;
// The Java heap is one static array of this many bytes; a heap size above it cannot be used.
inline constexpr int32_t kHeapArrayBytes = 1258300;
inline constexpr int32_t kDefaultHeapBytes = 524288;

// Everything a skin file says, as read.
struct SkinFile {
    std::string model;
    std::string version;
    std::string bmpUp;
    std::string fontDll;
    bool hasModel = false;
    bool hasVersion = false;
    bool hasBmpUp = false;
    bool hasFontDll = false;
    int32_t memoryKb = 0;
    int32_t screenX1 = 0, screenY1 = 0, screenX2 = 0, screenY2 = 0;
    std::vector<SkinKeyRect> keys; // file order, names null

    int32_t lcdWidth() const { return screenX2 - screenX1 + 1; }
    int32_t lcdHeight() const { return screenY2 - screenY1 + 1; }
};

// Code of an MH_KEY_* name (exact, case-sensitive); kSkinUnknownKey for any other name.
int32_t skinKeyCode(std::string_view name);
bool skinIsBlank(char ch);

// Reads the next non-empty line of a skin file into `line` (CR LF reads as LF). Returns the
// line's length, -1 at end of file, or -2 when the line does not fit kSkinLineBytes.
int32_t skinReadLine(std::FILE* file, std::string& line);

// Parses a skin file. Returns 0 for a valid skin, -1 otherwise; `messages` collects the
// console texts the loading printed (warnings and the reason for a stop).
int32_t skinParse(const char* path, SkinFile& skin, std::string& messages);
int32_t skinParseStream(std::FILE* file, SkinFile& skin, std::string& messages);

// Loads the skin file: parses it (printing its messages), fixes the heap size when none was
// given elsewhere, makes the key table, sizes and allocates a zeroed LCD pixel buffer and
// binds the font library (FONT_DLL, or "defaultFont.dll"). Answers 0, or -1 for a skin that
// is missing or invalid. A font library that cannot be bound ends the process.
int32_t skinLoad(const char* path, int32_t* heapSize, bool heapSizeGiven);

// The skin a loaded skin file describes (valid after skinLoad answered 0).
const SkinFile& skinCurrent();

// The key table the window hit-tests: the built-in one of 26 named rectangles until a skin
// is loaded, then the skin's keys in file order.
SkinKeyTable skinKeyTable();

// Heap size the skin fixes: MEMORY x 1024 when the skin gives MEMORY, else the default.
int32_t skinHeapBytes(const SkinFile& skin);
