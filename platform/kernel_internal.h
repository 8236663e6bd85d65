// What the kernel's C functions and its Java natives share (platform/kernel_*.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel.h"

namespace kernel {

// A stop waits for the Java side to confirm it: no program starts meanwhile.
bool stopPending();
// An id of a slot in use, and whether that program is a library (types 3 to 5), which no
// program may stop.
bool programRunning(int32_t id);
bool isLibrary(int32_t id);
// A new String[n] (null when the heap is full), and storing into it.
Ref newStringArray(int32_t n);
void setElement(Ref array, int32_t i, Ref value);
// The registry's bytes: 0, -12 no file, -6 larger than limit bytes.
int32_t readExeInfo(int64_t limit, std::vector<uint8_t>* bytes);
// Texts 2, 3 and 4 of the entry equal the keys; a null key matches any text.
bool entryMatches(const ExeInfoEntry& e, const char* key2, const char* key3, const char* key4);

} // namespace kernel
