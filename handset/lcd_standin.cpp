// STAND-IN until the LCD frame buffer and font services land. See lcd_standin.h.
#include "handset/lcd_standin.h"

#include "handset/lcd_view.h"

namespace {
// The size and the buffer are set separately, and a flush uses both, so a new size needs a buffer
// of matching width.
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
    // RGB565 takes two bytes a pixel, so the default width of 120 gives lines of 240 bytes.
    lcdBlit(g_lcd, g_lcdWidth * 2, x, y, width, height);
}
bool fontLibraryBind(const char*) {
    return true;
}
