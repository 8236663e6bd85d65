// The fields of org.kwis.msp.lcdui Graphics, Font and Image that their natives read and write,
// as byte offsets from the word after the header. The classes declare them in this order
// (tests/platform/lcdui_layout_test.cpp holds the class image to it).
#pragma once

#include <algorithm>
#include <cstdint>

#include "vm/class_table.h"
#include "vm/heap.h"
#include "vm/java_string.h"
#include "vm/nativestack.h"
#include "vm/object.h"

namespace lcdui {

enum GraphicsField : uint32_t {
    kGraphicsTransX = 0,
    kGraphicsTransY = 4,
    kGraphicsClipX1 = 8,
    kGraphicsClipX2 = 12,
    kGraphicsClipY1 = 16,
    kGraphicsClipY2 = 20,
    kGraphicsRgb = 24,
    kGraphicsGray = 28,
    kGraphicsStyle = 32,
    kGraphicsAlpha = 36, // the blend level
    kGraphicsMode = 40,
    kGraphicsFont = 44,
    kGraphicsImage = 48,
    kGraphicsWidth = 52,
    kGraphicsHeight = 56,
};

enum FontField : uint32_t {
    kFontStyle = 0,
    kFontSize = 4,
    kFontFace = 8,
};

enum ImageField : uint32_t {
    kImageWidth = 0,
    kImageHeight = 4,
    kImageMask = 8,
    kImageData = 12,
    kImageBpl = 16,
    kImageMaskData = 20,
    kImageMaskBpl = 24,
    kImageDelay = 28,
    kImageLoopCount = 32,
    kImageSource = 36,
    kImageScratch = 40,
};

constexpr int32_t kImageMutable = 1;
constexpr int32_t kImageAnimated = 2;

constexpr uint32_t kGraphicsBytes = kGraphicsHeight + 4;
constexpr uint32_t kFontBytes = kFontFace + 4;
constexpr uint32_t kImageBytes = kImageScratch + 4;
constexpr uint32_t kStringBytes = kStringCountOffset + 4;

// Whether ref names an object with at least fieldBytes of fields: references that fields and
// arguments hold are checked before their fields are read, so that no word of bytecode can
// make a native read outside the arena.
inline bool objectHolds(Ref ref, uint32_t fieldBytes) {
    return arenaRefValid(ref, 4 + fieldBytes);
}

inline int32_t intField(Ref object, uint32_t offset) {
    return int32_t(fieldWord(object, offset));
}
inline Ref refField(Ref object, uint32_t offset) {
    return fieldWord(object, offset);
}
inline void setField(Ref object, uint32_t offset, uint32_t value) {
    fieldWord(object, offset) = value;
}

// The elements of a primitive array of the class at primitiveArrayClasses[typeCode] (8 byte,
// 10 int, 5 char) and its length; null when ref is not such an array. Java code of the class
// image writes these fields, but a field is checked before its body is touched all the same.
inline uint8_t* primitiveArray(Ref ref, int typeCode, uint32_t* length) {
    if (!arenaRefValid(ref, kArrayHeaderBytes)) return nullptr;
    uint32_t header = headerOf(ref);
    if (headerKind(header) != KIND_PRIMITIVE_ARRAY ||
        headerClassIndex(header) != primitiveArrayClasses[typeCode]->index) {
        return nullptr;
    }
    uint32_t n = arrayLength(ref);
    uint64_t bytes = uint64_t(n) * primitiveArrayClasses[typeCode]->info->instanceSize;
    if (!arenaRefValid(ref, uint32_t(std::min<uint64_t>(bytes + kArrayHeaderBytes, UINT32_MAX))))
        return nullptr;
    *length = n;
    return arrayElements<uint8_t>(ref);
}

constexpr int kByteArray = 8;
constexpr int kCharArray = 5;
constexpr int kIntArray = 10;

} // namespace lcdui
