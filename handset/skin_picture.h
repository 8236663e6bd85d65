// The handset picture of a skin: a 24-bit Windows BMP, read into 0xFFRRGGBB words, top row
// first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SkinPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // width x height
};

inline constexpr int32_t kSkinPictureMaxSide = 8192;
// A file holding the largest picture, with room for its headers and a palette.
inline constexpr uint64_t kSkinPictureMaxBytes =
    uint64_t(kSkinPictureMaxSide) * (uint64_t(kSkinPictureMaxSide) * 3 + 3) + 65536;

// Reads a BMP held in memory: "BM", the file size, an info header with bit count 24 and no
// compression, and the pixels (bottom-up rows unless the height is negative, each padded to 4
// bytes) right after the info header or at the file's pixel offset beyond it. False for
// anything else.
bool bmpReadBytes(const uint8_t* bytes, size_t size, SkinPicture& picture);
// The same for a file, which must be a regular file of at most kSkinPictureMaxBytes (a FIFO,
// a device or a directory is refused, not read); *why (when given) says why it was refused.
bool bmpReadFile(const char* path, SkinPicture& picture, std::string* why = nullptr);

// Where a skin's picture is: the name as given (relative to the current directory), then in
// the skin file's folder, then in the program's folder. Answers the name as given when none
// exists.
std::string skinFindPicture(const std::string& skinPath, const std::string& pictureName);

// A relative skin path that is missing in the current directory is looked up in the program's
// folder, where the build puts the default skin.
std::string skinFindFile(const std::string& skinPath);

// Writes a 24-bit BMP of the picture (the default skin's generator uses it).
bool bmpWriteFile(const char* path, const SkinPicture& picture);
