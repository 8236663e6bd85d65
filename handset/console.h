// The console: standard output, shown as UTF-8. Everything written here is KS C 5601 text.
#pragma once

#include <cstddef>

// Writes text; a line end flushes it. Safe to call from any thread.
void consoleWrite(const char* ksc, size_t count);
void consolePutChar(int c);
void consoleFlush();
