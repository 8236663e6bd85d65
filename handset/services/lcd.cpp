/*
 * Holds the one LCD description and the pointer to the pixels that drawing code writes, and passes
 * flushed rectangles to the window's hook. The pixels come from the built-in array, a buffer
 * allocated here or one supplied by the caller. Size and buffer are separate state:
 * lcdBufferCreate changes both, while MH_fbSetLcdSize and MH_fbSetLcdBuffer each change one and
 * must be used together.
 */
#include "handset/services/lcd.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "handset/services/console.h"

namespace {

constexpr int32_t kDefaultWidth = 120;
constexpr int32_t kDefaultHeight = 160;
// Larger than any skin's LCD; keeps width * 2 and the pixel count far from overflow.
constexpr int32_t kMaxLcdSide = 8192;

LcdInfo lcd = {16, 16, kDefaultWidth, kDefaultHeight, kDefaultWidth * 2, 1, 0xF800, 0x001F, 0x07E0};
uint16_t defaultBuffer[kDefaultWidth * kDefaultHeight];
// Owns only a buffer made by lcdBufferCreate; it is empty while `buffer` points at the built-in
// array or at the caller's pixels.
std::unique_ptr<uint16_t[]> skinBuffer;
uint16_t* buffer = defaultBuffer;
// The window installs its own when it shows the LCD (handset/lcd_view.h).
LcdBlitHook blitHook = nullptr;
std::atomic<bool> backlightOn{false};

} // namespace

void MH_fbGetLcdInfo(int32_t display, LcdInfo* out) {
    if (display == 1 && out) *out = lcd;
}

uint16_t* MH_fbGetBuffer() {
    return buffer;
}

void MH_fbFlush(int32_t display, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (display == 2 || width < 0 || height < 0) return;
    // Cut to the LCD so a caller's stray rectangle can never make the window read past it.
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    int64_t x1 = std::min<int64_t>(int64_t(x) + width, lcd.width);
    int64_t y1 = std::min<int64_t>(int64_t(y) + height, lcd.height);
    // A rectangle wholly outside becomes empty at the edge: on a 120-wide LCD, x 130 and width 10
    // end as x 120 and width 0.
    if (x1 < x0) x1 = x0;
    if (y1 < y0) y1 = y0;
    if (x0 > lcd.width) x0 = x1 = lcd.width;
    if (y0 > lcd.height) y0 = y1 = lcd.height;
    if (LcdBlitHook hook = blitHook)
        hook(buffer, lcd.bytesPerLine, int32_t(x0), int32_t(y0), int32_t(x1 - x0),
             int32_t(y1 - y0));
}

uint16_t MH_fbPackRgb565(int32_t r, int32_t g, int32_t b) {
    // Low bits are dropped and each channel is masked: (255, 128, 0) gives 0xFC00, which
    // MH_fbPixelToRgb reads back as (255, 130, 0).
    return uint16_t(((r >> 3) & 0x1F) << 11 | ((g >> 2) & 0x3F) << 5 | ((b >> 3) & 0x1F));
}

uint16_t MH_fbRgbToPixel(uint32_t rgb) {
    return MH_fbPackRgb565((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void MH_fbPixelToRgb(int32_t pixel, int32_t* r, int32_t* g, int32_t* b) {
    uint32_t p = uint32_t(pixel);
    if (r) *r = int32_t(lcdExpand5((p >> 11) & 0x1F));
    if (g) *g = int32_t(lcdExpand6((p >> 5) & 0x3F));
    if (b) *b = int32_t(lcdExpand5(p & 0x1F));
}

void MH_fbSetLcdSize(int32_t width, int32_t height) {
    lcd.width = width;
    lcd.height = height;
    lcd.bytesPerLine = width * 2;
}

void* MH_fbSetOEMDisplayArea(int32_t, int32_t a, int32_t b, int32_t c, int32_t d) {
    osDepPrintf("MH_fbSetOEMDisplayArea %d %d %d %d\n", a, b, c, d);
    return nullptr;
}

void MH_fbClearOEMDisplayAreaN(int32_t) {
    osDepPrintf("MH_fbClearOEMDisplayAreaN");
}

int32_t lcdBufferCreate(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0 || width > kMaxLcdSide || height > kMaxLcdSide) return -1;
    std::unique_ptr<uint16_t[]> fresh(new (std::nothrow) uint16_t[size_t(width) * height]());
    if (!fresh) return -1;
    // Repointed before the move below frees the old buffer. Pointers taken earlier from
    // MH_fbGetBuffer are dead after this.
    buffer = fresh.get();
    skinBuffer = std::move(fresh);
    MH_fbSetLcdSize(width, height);
    return 0;
}

LcdBlitHook lcdSetBlitHook(LcdBlitHook hook) {
    LcdBlitHook previous = blitHook;
    blitHook = hook;
    return previous;
}

void lcdSetBacklightOn(bool on) {
    // Relaxed order is enough for a lone flag; it does not order the pixel data for another
    // thread.
    backlightOn.store(on, std::memory_order_relaxed);
}
bool lcdBacklightOn() {
    return backlightOn.load(std::memory_order_relaxed);
}

void MH_fbSetLcdBuffer(uint16_t* pixels) {
    if (!pixels) return;
    buffer = pixels;
    skinBuffer.reset();
}
