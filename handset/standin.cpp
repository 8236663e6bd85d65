// STAND-IN until the host layer (vm/osdep.cpp) lands. See standin.h.
#include "handset/standin.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
// Recursive, so a thread that holds the lock may take it again; it must then call osDepUnlock once
// per osDepLock before another thread gets in.
std::recursive_mutex g_lock;
}

void osDepPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

void osDepLock() {
    g_lock.lock();
}
void osDepUnlock() {
    g_lock.unlock();
}
void osDepWakeVm() {}

#include <iconv.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace {
std::string convert(const char* to, const char* from, const char* in, size_t n) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out(n * 4 + 4, '\0');
    char* src = const_cast<char*>(in);
    char* dst = out.data();
    size_t left = n, room = out.size();
    size_t r = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return {};
    // iconv lowers room by what it writes, so the difference is the output length: for n = 2 the
    // buffer has 12 bytes, and room 10 leaves 2.
    out.resize(out.size() - room);
    return out;
}
} // namespace

uint16_t ucs2ToKsc5601Char(uint16_t value) {
    if (value < 0x80) return value;
    char in[2] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    // U+AC00 goes in as 00 AC, comes out as B0 A1 and is returned as 0xB0A1, lead byte high. A
    // result of another length becomes a blank.
    std::string out = convert("EUC-KR", "UCS-2LE", in, 2);
    if (out.size() != 2) return 0x20;
    return static_cast<uint16_t>(static_cast<uint8_t>(out[0]) << 8 | static_cast<uint8_t>(out[1]));
}

uint16_t ksc5601DecodeChar(const uint8_t* p, int32_t, int32_t* byteCount) {
    if (p[0] < 0x80) {
        *byteCount = 1;
        return p[0];
    }
    *byteCount = 2;
    std::string out = convert("UCS-2LE", "EUC-KR", reinterpret_cast<const char*>(p), 2);
    if (out.size() != 2) return 0x20;
    return static_cast<uint16_t>(static_cast<uint8_t>(out[0]) | static_cast<uint8_t>(out[1]) << 8);
}

const char* ksc(const char* utf8) {
    static std::unordered_map<std::string, std::string> done;
    std::string& k = done[utf8];
    // The map owns the converted text, and its elements stay put when it grows, so earlier
    // pointers remain valid. An empty result is converted again on the next call.
    if (k.empty()) k = convert("EUC-KR", "UTF-8", utf8, std::strlen(utf8));
    return k.c_str();
}

#include "handset/lcd_view.h"

#include <unistd.h>

namespace {
int32_t g_lcdWidth = 120, g_lcdHeight = 160;
uint16_t g_builtinLcd[120 * 160];
uint16_t* g_lcd = g_builtinLcd;
} // namespace

void MH_fbSetLcdSize(int32_t width, int32_t height) {
    g_lcdWidth = width;
    g_lcdHeight = height;
}
void MH_fbSetLcdBuffer(uint16_t* pixels) {
    g_lcd = pixels;
}
uint16_t* MH_fbGetBuffer() {
    return g_lcd;
}
void MH_fbFlush(int32_t display, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (display == 2 || width < 0 || height < 0) return;
    // The second argument is the row length in bytes: 120 pixels of 16 bits make 240.
    lcdBlit(g_lcd, g_lcdWidth * 2, x, y, width, height);
}
bool fontLibraryBind(const char*) {
    return true;
}

void emulatorExit(int status) {
    // _exit runs no exit handlers or static destructors and flushes no stdio buffers, so buffered
    // output must be written first.
    std::fflush(nullptr);
    _exit(status);
}
