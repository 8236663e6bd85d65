// The handset's display as the drawing code sees it: the LCD description, the LCD pixel
// buffer that all screen drawing writes, the flush to the window and the colour conversions.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clet.h"

// Nine words describing display 1, in this order.
struct LcdInfo {
    int32_t bitsPerPixel;
    int32_t depth;
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
    int32_t flags;
    int32_t redMask;
    int32_t blueMask;
    int32_t greenMask;
};
// Clets read the same nine words (MC_grpGetDisplayInfo).
static_assert(sizeof(LcdInfo) == sizeof(MCLcdInfo));
static_assert(offsetof(LcdInfo, bitsPerPixel) == offsetof(MCLcdInfo, bitsPerPixel));
static_assert(offsetof(LcdInfo, depth) == offsetof(MCLcdInfo, depth));
static_assert(offsetof(LcdInfo, width) == offsetof(MCLcdInfo, width));
static_assert(offsetof(LcdInfo, height) == offsetof(MCLcdInfo, height));
static_assert(offsetof(LcdInfo, bytesPerLine) == offsetof(MCLcdInfo, bytesPerLine));
static_assert(offsetof(LcdInfo, flags) == offsetof(MCLcdInfo, flags));
static_assert(offsetof(LcdInfo, redMask) == offsetof(MCLcdInfo, redMask));
static_assert(offsetof(LcdInfo, blueMask) == offsetof(MCLcdInfo, blueMask));
static_assert(offsetof(LcdInfo, greenMask) == offsetof(MCLcdInfo, greenMask));

// Copies the description of display 1; any other display number copies nothing.
void MH_fbGetLcdInfo(int32_t display, LcdInfo* out);
// The current LCD pixel buffer: height rows of bytesPerLine bytes of RGB565 pixels.
uint16_t* MH_fbGetBuffer();
// Shows a rectangle of the LCD pixel buffer in the handset window. Display 2, a negative width
// or height: nothing. The rectangle is cut to the LCD; an empty one still refreshes the window.
void MH_fbFlush(int32_t display, int32_t x, int32_t y, int32_t width, int32_t height);

// One channel expansion for MH_fbPixelToRgb and the window: white stays 0xFFFFFF.
inline constexpr uint32_t lcdExpand5(uint32_t v) {
    return v << 3 | v >> 2;
}
inline constexpr uint32_t lcdExpand6(uint32_t v) {
    return v << 2 | v >> 4;
}

uint16_t MH_fbRgbToPixel(uint32_t rgb);
uint16_t MH_fbPackRgb565(int32_t r, int32_t g, int32_t b);
void MH_fbPixelToRgb(int32_t pixel, int32_t* r, int32_t* g, int32_t* b);
void MH_fbSetLcdSize(int32_t width, int32_t height);

void* MH_fbSetOEMDisplayArea(int32_t ignored, int32_t a, int32_t b, int32_t c, int32_t d);
void MH_fbClearOEMDisplayAreaN(int32_t ignored);

// Skin loading: makes `pixels` (width x height of the size set with MH_fbSetLcdSize, owned by
// the caller and kept until the process ends) the LCD pixel buffer.
void MH_fbSetLcdBuffer(uint16_t* pixels);
// Or: replaces the LCD pixel buffer by a zeroed one of width x height pixels and
// sets the LCD size. Returns 0, or -1 (nothing changed) for a size that is not positive or
// too large to allocate.
int32_t lcdBufferCreate(int32_t width, int32_t height);

// The window's side of the flush: one function that shows the rectangle x, y, width, height
// of `pixels` (rows bytesPerLine bytes apart, RGB565). It is called on the thread that flushes
// (normally the VM thread) and must not block on that thread's work. The window installs its
// lcdBlit (handset/lcd_view.h) when it attaches; null shows nothing. Returns the hook it
// replaces.
using LcdBlitHook = void (*)(const uint16_t* pixels, int32_t bytesPerLine, int32_t x, int32_t y,
                             int32_t width, int32_t height);
LcdBlitHook lcdSetBlitHook(LcdBlitHook hook);

// The backlight-on flag (starts clear): the window shows the LCD dimmed while it is clear. The
// backlight service sets it and then flushes the whole LCD; the blit reads it on any thread.
void lcdSetBacklightOn(bool on);
bool lcdBacklightOn();
