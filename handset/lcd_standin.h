// STAND-IN until the LCD frame buffer and font services land (graphics issue): the calls the
// skin loader and start-up make to size the LCD, hand over its pixel buffer and bind the font
// library. Delete this file and its .cpp when the real services are on main.
#pragma once

#include <cstdint>

void MH_fbSetLcdSize(int32_t width, int32_t height);
void MH_fbSetLcdBuffer(uint16_t* pixels);
uint16_t* MH_fbGetBuffer();
void MH_fbFlush(int32_t display, int32_t x, int32_t y, int32_t width, int32_t height);
bool fontLibraryBind(const char* name);
