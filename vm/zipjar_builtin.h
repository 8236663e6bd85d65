// The three built-in BMPs that every program sees beside its archive members.
#pragma once

#include <cstdint>

// The built-in resources, the last resort of JarFile_readEntry for names that are not class
// files: "Annunciator.bmp" (7350 bytes), "mode.bmp" (1402) and "number.bmp" (306).
bool JarFile_builtinResource(const char* name, const uint8_t** bytes, uint32_t* size);
