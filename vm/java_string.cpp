/*
 * Builds Java strings from bytes, chars, an argument line or class-file constants, and copies them
 * back into C buffers. A string is an instance that refers to a separate char array and gives the
 * offset and count of its chars there. Heap strings go through newStringFilled, which has both
 * objects allocated before any char is written; permanent ones take two blocks from permAlloc. A
 * reference that must outlive a later heap allocation is kept in a volatile local.
 */
#include "vm/java_string.h"

#include <cstring>
#include <vector>

#include "handset/services/ksc5601.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/fatal.h"
#include "vm/heap.h"
#include "vm/osdep.h"

namespace {
// Body word 0 is the header, hence the 1: offset 8 is read from word 3.
uint32_t stringField(Ref str, uint32_t offset) {
    return bodyOf(str)[1 + offset / 4];
}
} // namespace

char* rvk_stringToCString(Ref str, char* buffer, uint32_t size) {
    uint32_t count = stringField(str, kStringCountOffset);
    uint32_t offset = stringField(str, kStringOffsetOffset);
    Ref value = stringField(str, kStringValueOffset);
    // size must be at least 1, since size - 1 is unsigned and would wrap at 0. With size 4, a
    // string of 10 chars gives 3 bytes and the terminator.
    if (count > size - 1) {
        count = size - 1;
    }
    const uint16_t* chars = arrayElements<uint16_t>(value) + offset;
    for (uint32_t i = 0; i < count; i++) {
        buffer[i] = char(chars[i] & 0xFF);
    }
    buffer[count] = 0;
    return buffer;
}

namespace {
// A new String with count chars of room, which fill writes; null when the heap is full.
template <typename Fill>
Ref newStringFilled(int32_t count, Fill fill) {
    Ref str = rvk_newObject(vmClassString);
    if (!str) {
        return 0;
    }
    // The string must survive the array's allocation: keep its reference in a local the
    // collector scans.
    volatile Ref keep = str;
    Ref chars = rvk_newArray(primitiveArrayClasses[5], count);
    str = keep;
    if (!chars) {
        return 0;
    }
    // Nothing allocates between here and the stores into body, so chars needs no scanned local of
    // its own.
    fill(arrayElements<uint16_t>(chars));
    uint32_t* body = bodyOf(str);
    body[1 + kStringValueOffset / 4] = chars;
    body[1 + kStringOffsetOffset / 4] = 0;
    body[1 + kStringCountOffset / 4] = uint32_t(count);
    return str;
}
} // namespace

Ref rvk_newString(const char* bytes, int32_t count) {
    return newStringFilled(count, [&](uint16_t* out) {
        for (int32_t i = 0; i < count; i++) {
            // The cast through int8_t extends the sign: byte 0xB0 becomes 0xFFB0, and
            // rvk_stringToCString gets 0xB0 back from the low 8 bits.
            out[i] = uint16_t(int16_t(int8_t(bytes[i])));
        }
    });
}

Ref rvk_newStringFromChars(const uint16_t* chars, int32_t count) {
    return newStringFilled(count,
                           [&](uint16_t* out) { std::memcpy(out, chars, size_t(count) * 2); });
}

Ref rvk_makeArgs(const char* line) {
    char buffer[256] = {};
    if (line) {
        // At most 255 bytes are copied, so the last zero of buffer ends a longer line, which is
        // cut. A null line gives an empty array.
        std::strncpy(buffer, line, sizeof buffer - 1);
    }
    std::vector<std::pair<const char*, int32_t>> words;
    for (const char* p = buffer; *p;) {
        while (*p == ' ' || *p == '\t') {
            p++;
        }
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t') {
            p++;
        }
        // Trailing blanks leave p equal to start, so they add no empty word.
        if (p > start) {
            words.emplace_back(start, int32_t(p - start));
        }
    }
    if (words.size() > 20) {
        osDepPrintf("%zu arguments: a program takes at most 20\n", words.size());
        rvk_fatal(FATAL_TOO_MANY_ARGS);
    }
    Ref array = rvk_newArray(vmClassStringArray, int32_t(words.size()));
    if (!array) {
        return 0;
    }
    volatile Ref keep = array;
    for (size_t i = 0; i < words.size(); i++) {
        // The line is handset text: a Korean word arrives as its characters.
        uint16_t chars[256];
        int32_t count = ksc5601StringToUcs2(reinterpret_cast<const uint8_t*>(words[i].first),
                                            words[i].second, chars, 256);
        // A negative count from the decoder gives an empty string, so the array still has one
        // entry per word.
        Ref s = rvk_newStringFromChars(chars, count < 0 ? 0 : count);
        if (!s) {
            return 0;
        }
        arrayElements<Ref>(keep)[i] = s;
    }
    return keep;
}

uint32_t decodeStringConstant(const uint8_t* b, uint32_t length, uint16_t* out) {
    uint32_t count = 0;
    for (uint32_t i = 0; i < length;) {
        uint32_t c;
        // A raw zero byte ends the text, as does a malformed or cut sequence below; the chars
        // decoded so far stand. A zero char can still come in as C0 80.
        if (b[i] == 0) {
            break;
        }
        if (b[i] < 0x80) {
            c = b[i];
            i += 1;
        } else if ((b[i] & 0xE0) == 0xC0 && i + 1 < length && (b[i + 1] & 0xC0) == 0x80) {
            c = uint32_t(b[i] & 0x1F) << 6 | (b[i + 1] & 0x3F);
            i += 2;
        } else if ((b[i] & 0xF0) == 0xE0 && i + 2 < length && (b[i + 1] & 0xC0) == 0x80 &&
                   (b[i + 2] & 0xC0) == 0x80) {
            // EA B0 80 gives A000 | 0C00 | 00 = AC00.
            c = uint32_t(b[i] & 0x0F) << 12 | uint32_t(b[i + 1] & 0x3F) << 6 | (b[i + 2] & 0x3F);
            i += 3;
        } else {
            break;
        }
        if (out) {
            out[count] = uint16_t(c);
        }
        count++;
    }
    return count;
}

Ref newPermanentString(const uint8_t* constant) {
    uint32_t length = uint32_t(constant[0]) << 8 | constant[1];
    const uint8_t* bytes = constant + 2;
    // The first pass only counts, because the array's size must be known before the second pass
    // writes the same chars.
    uint32_t count = decodeStringConstant(bytes, length, nullptr);
    Ref chars = permAlloc(kArrayHeaderBytes + count * 2);
    uint32_t* charBody = bodyOf(chars);
    charBody[0] = makeHeader(primitiveArrayClasses[5] ? primitiveArrayClasses[5]->index : 0,
                             KIND_PRIMITIVE_ARRAY);
    charBody[1] = count;
    decodeStringConstant(bytes, length, arrayElements<uint16_t>(chars));
    // Four words: the header, then value, offset and count.
    Ref str = permAlloc(16);
    uint32_t* body = bodyOf(str);
    body[0] = makeHeader(vmClassString ? vmClassString->index : 0, KIND_INSTANCE);
    body[1] = chars;
    body[2] = 0;
    body[3] = count;
    return str;
}
