// Java strings and byte strings. Conversions are byte for byte: a byte becomes a char by sign
// extension, a char becomes its low 8 bits; only the argument line is decoded as KS C 5601.
#pragma once

#include <cstdint>

#include "vm/object.h"

// String instance fields (byte offsets from the word after the header).
constexpr uint32_t kStringValueOffset = 0;
constexpr uint32_t kStringOffsetOffset = 4;
constexpr uint32_t kStringCountOffset = 8;

// Copies at most size - 1 characters of str into buffer as bytes and ends them with 0.
char* rvk_stringToCString(Ref str, char* buffer, uint32_t size);
// A new String of count bytes; null when the heap is full.
Ref rvk_newString(const char* bytes, int32_t count);
// A new String of count chars; null when the heap is full.
Ref rvk_newStringFromChars(const uint16_t* chars, int32_t count);
// The argument line (KS C 5601 text) split at blanks into a String array; more than 20 words
// is fatal (-2), after a line that says so.
Ref rvk_makeArgs(const char* line);
// A permanent String (outside the heap) of a class-file Utf8 constant: u2 length, bytes.
Ref newPermanentString(const uint8_t* constant);
// Decodes modified UTF-8 as the VM does for string constants; answers the char count and,
// when out is not null, writes the chars.
uint32_t decodeStringConstant(const uint8_t* bytes, uint32_t length, uint16_t* out);
