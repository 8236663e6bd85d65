// STAND-IN until the host layer (vm/osdep.h) lands: console output and the global lock.
// Delete this file and include "vm/osdep.h" instead once it is on main.
#pragma once

#include <cstdint>

void osDepPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void osDepLock();
void osDepUnlock();
void osDepWakeVm();

// STAND-IN until the KS C 5601 converter (handset/ksc5601.h) lands; Hangul through iconv.
uint16_t ucs2ToKsc5601Char(uint16_t value);
uint16_t ksc5601DecodeChar(const uint8_t* p, int32_t ignored, int32_t* byteCount);
const char* ksc(const char* utf8);

// STAND-IN until the LCD frame buffer and font services land (graphics issue).
void MH_fbSetLcdSize(int32_t width, int32_t height);
void MH_fbSetLcdBuffer(uint16_t* pixels);
uint16_t* MH_fbGetBuffer();
void MH_fbFlush(int32_t display, int32_t x, int32_t y, int32_t width, int32_t height);
bool fontLibraryBind(const char* name);

// STAND-IN until start-up lands: ends the process with its console output written.
[[noreturn]] void emulatorExit(int status);
