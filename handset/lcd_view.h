// The LCD as the handset window shows it: a 32-bit copy (0xFFRRGGBB) of the RGB565 LCD pixel
// buffer, written on the VM thread by lcdBlit and painted by the window on the Qt thread, both
// under the global lock. The window attaches a repaint hook; the VM thread never touches Qt.
#pragma once

#include <cstdint>

#include "handset/services/lcd.h"

// Dimmed channel while the backlight is off: 80 percent, truncated.
inline constexpr uint32_t lcdDim(uint32_t c) {
    return c * 4 / 5;
}

inline constexpr uint32_t lcdPixelToRgb32(uint16_t p, bool dim) {
    uint32_t r = lcdExpand5(p >> 11u), g = lcdExpand6((p >> 5u) & 63u), b = lcdExpand5(p & 31u);
    if (dim) r = lcdDim(r), g = lcdDim(g), b = lcdDim(b);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// Converts n RGB565 pixels into 0xFFRRGGBB words (SSE2 on x86-64).
void lcdConvertRow(const uint16_t* src, uint32_t* dst, int32_t n, bool dim);

// Shows a rectangle of the RGB565 LCD pixel buffer in the window: converts it into the
// window's LCD image (dimmed while lcdBacklightOn() is false) and asks for a repaint of the LCD
// area. Does nothing when bytesPerLine is
// not twice the LCD width or no window is attached; clips the rectangle to the LCD.
void lcdBlit(const void* pixels, int32_t bytesPerLine, int32_t x, int32_t y, int32_t width,
             int32_t height);

// The window side. The hook runs on the calling thread (the VM thread) under the global lock
// and must only queue a repaint. Attach sizes the image to the LCD and fills it white.
using LcdRepaintHook = void (*)(void* context);
void lcdViewAttach(int32_t width, int32_t height, LcdRepaintHook hook, void* context);
void lcdViewDetach();
// The image, width x height words, row after row; valid while attached. Read it under the lock.
const uint32_t* lcdViewPixels();
int32_t lcdViewWidth();
int32_t lcdViewHeight();
