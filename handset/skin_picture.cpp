/*
 * Converts between 24-bit BMP files and rows of 0xFFRRGGBB words, and finds skin files and their
 * pictures on disk. Reading goes from bmpReadFile, which vets the file and loads it whole, to
 * bmpReadBytes, which checks the headers before it changes the caller's picture, so refused input
 * leaves that picture as it was. The writer builds the complete file in memory with the same row
 * stride the reader computes. Both lookups fall back to the name they were given, leaving it to
 * the later open to report a missing file.
 */
#include "handset/skin_picture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// Reads byte by byte, so neither alignment nor the host's byte order matters. The top byte is
// widened to unsigned first, since shifting a value of 0x80 or more by 24 would overflow an int.
uint32_t le32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}
uint16_t le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The counterpart of le32, lowest byte first: 54 becomes 36 00 00 00 in hex.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// The error_code overload makes a missing or unreachable path answer false instead of throwing.
bool isFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// The folder of the running executable, independent of the current directory. It is empty when the
// link cannot be read, and callers must skip it then.
fs::path programFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

} // namespace

bool bmpReadBytes(const uint8_t* bytes, size_t size, SkinPicture& picture) {
    constexpr size_t kFileHeader = 14;
    // These 30 bytes cover the file header and the info header up to its bit count at offset 14,
    // so the fixed reads below stay inside the buffer.
    if (size < kFileHeader + 16 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    // The file size field says how much follows the file header.
    size_t declared = le32(bytes + 2);
    // An implausible size field is replaced by the real size; a smaller plausible one cuts off
    // trailing bytes.
    if (declared < kFileHeader || declared > size) declared = size;
    const uint8_t* info = bytes + kFileHeader;
    size_t rest = declared - kFileHeader;
    uint32_t infoSize = le32(info);
    if (infoSize < 12 || infoSize > rest) return false;
    int64_t width, height;
    uint16_t bitCount;
    if (infoSize == 12) { // the old core header has 16-bit sizes
        width = le16(info + 4);
        height = static_cast<int16_t>(le16(info + 6));
        bitCount = le16(info + 10);
    } else {
        // The compression field occupies bytes 16 to 19, so a header that ends sooner is refused
        // before it is read.
        if (infoSize < 16 + 4) return false;
        width = static_cast<int32_t>(le32(info + 4));
        height = static_cast<int32_t>(le32(info + 8));
        bitCount = le16(info + 14);
        if (infoSize >= 20 && le32(info + 16) != 0) return false; // compressed
    }
    bool topDown = height < 0;
    // The 64-bit height lets even -2147483648 be negated without overflow; the side limit then
    // refuses it.
    if (topDown) height = -height;
    if (bitCount != 24 || width <= 0 || height <= 0 || width > kSkinPictureMaxSide ||
        height > kSkinPictureMaxSide)
        return false;
    // Rounds the row up to a multiple of 4: a width of 5 gives 15 bytes, stored as 16.
    size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
    // Pixels normally follow the info header; a file that puts a palette or a gap first says
    // where they are in its pixel offset.
    size_t offset = kFileHeader + infoSize;
    size_t declaredOffset = le32(bytes + 10);
    if (declaredOffset > offset && declaredOffset < declared) offset = declaredOffset;
    const uint8_t* data = bytes + offset;
    // offset never exceeds declared here, so the subtraction cannot wrap. The last row must have
    // its padding too.
    if (stride * static_cast<size_t>(height) > declared - offset) return false;

    picture.width = static_cast<int32_t>(width);
    picture.height = static_cast<int32_t>(height);
    picture.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int64_t row = 0; row < height; ++row) {
        // In a bottom-up file of 3 rows, picture row 0 comes from file row 2. Starting each row
        // from the stride also skips the padding.
        const uint8_t* src = data + stride * static_cast<size_t>(topDown ? row : height - 1 - row);
        uint32_t* dst = picture.pixels.data() + row * width;
        for (int64_t x = 0; x < width; ++x, src += 3)
            dst[x] = 0xFF000000u | uint32_t{src[2]} << 16 | uint32_t{src[1]} << 8 | src[0];
    }
    return true;
}

bool bmpReadFile(const char* path, SkinPicture& picture, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    // Without blocking: a FIFO must not hold the window thread at its open.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A missing file needs no more words than the caller's own.
    if (fd < 0) return fail(errno == ENOENT ? "" : std::strerror(errno));
    struct stat st;
    const char* problem = nullptr;
    // The checks use the open descriptor, not the path, so they apply to the very file that is
    // read even if the path is replaced meanwhile. They also bound the size before memory is
    // allocated for it.
    if (fstat(fd, &st) != 0)
        problem = "it cannot be read";
    else if (S_ISDIR(st.st_mode))
        problem = "it is a directory";
    else if (!S_ISREG(st.st_mode))
        problem = "it is no regular file";
    else if (uint64_t(st.st_size) > kSkinPictureMaxBytes)
        problem = "it is larger than a picture of 8192 x 8192 pixels";
    std::vector<uint8_t> bytes;
    if (!problem) {
        bytes.resize(size_t(st.st_size));
        size_t got = 0;
        // One call may deliver less than asked, so reading goes on from `got`. An interrupted call
        // is repeated; an early end or an error stops the loop.
        while (got < bytes.size()) {
            ssize_t n = pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += size_t(n);
        }
        bytes.resize(got); // a file cut meanwhile is judged by what it still holds
    }
    close(fd);
    if (problem) return fail(problem);
    if (!bmpReadBytes(bytes.data(), bytes.size(), picture)) return fail("it is no 24-bit BMP");
    return true;
}

// `pixels` must hold width x height words. The headers take 14 + 40 = 54 bytes, so a 300 x 720
// picture gives 54 + 900 x 720 = 648054 bytes.
bool bmpWriteFile(const char* path, const SkinPicture& picture) {
    size_t stride = (static_cast<size_t>(picture.width) * 3 + 3) & ~size_t{3};
    size_t pixelBytes = stride * static_cast<size_t>(picture.height);
    std::vector<uint8_t> out;
    out.reserve(54 + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<uint32_t>(54 + pixelBytes));
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(picture.width));
    // A positive height declares bottom-up rows, which is why the loop below starts with the last
    // one.
    put32(out, static_cast<uint32_t>(picture.height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, static_cast<uint32_t>(pixelBytes));
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int32_t row = picture.height - 1; row >= 0; --row) {
        const uint32_t* src = picture.pixels.data() + static_cast<size_t>(row) * picture.width;
        for (int32_t x = 0; x < picture.width; ++x) {
            // BMP stores blue, green, red, so the low byte goes first; the top byte of the word is
            // dropped.
            out.push_back(static_cast<uint8_t>(src[x]));
            out.push_back(static_cast<uint8_t>(src[x] >> 8));
            out.push_back(static_cast<uint8_t>(src[x] >> 16));
        }
        for (size_t pad = static_cast<size_t>(picture.width) * 3; pad < stride; ++pad)
            out.push_back(0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

std::string skinFindPicture(const std::string& skinPath, const std::string& pictureName) {
    fs::path name(pictureName);
    // An absolute name is not searched for elsewhere, because joining it to a folder would only
    // give the same path again.
    if (isFile(name) || name.is_absolute()) return pictureName;
    for (const fs::path& folder : {fs::path(skinPath).parent_path(), programFolder()}) {
        // The folder is empty for a skin path without a directory part; the current directory has
        // been tried by then.
        if (folder.empty()) continue;
        fs::path candidate = folder / name;
        if (isFile(candidate)) return candidate.string();
    }
    return pictureName;
}

std::string skinFindFile(const std::string& skinPath) {
    fs::path path(skinPath);
    if (isFile(path) || path.is_absolute()) return skinPath;
    fs::path folder = programFolder();
    // The path found includes the program's folder, so passing it on to skinFindPicture makes that
    // search look beside the skin actually used.
    if (!folder.empty() && isFile(folder / path))
        return (folder / path).lexically_normal().string();
    return skinPath;
}
