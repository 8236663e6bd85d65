// The console: standard output, shown as UTF-8. Everything written here is KS C 5601 text.
#pragma once

#include <cstdarg>
#include <cstddef>

// Writes text; a line end flushes it. Safe to call from any thread.
void consoleWrite(const char* ksc, size_t count);
void consolePutChar(int c);
void consoleFlush();

// Formatted console output (KS C 5601 texts), the VM's and the services' own printing.
int osDepPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int osDepVprintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
// The same behind the tag "/\/\".
int osDepPrintfTagged(const char* format, ...) __attribute__((format(printf, 1, 2)));
void osDepPutchar(int c);

// Writes the console out and ends the process at once with status, whatever the other
// threads are doing: every end of the emulator goes through here.
[[noreturn]] void emulatorExit(int status);
// A step emulatorExit runs first (closing the sound output, whose disk file is complete only
// then); at most four, each kept once.
void emulatorAtExit(void (*step)());
