// What the graphics, font and image natives share: their arguments, the exceptions they
// throw, the font of a Font object and the pixels an Image holds.
#pragma once

#include <algorithm>
#include <cstdint>

#include "graphics/gfx.h"
#include "graphics/image.h"
#include "handset/services/fontlib.h"
#include "platform/lcdui_objects.h"
#include "vm/exception.h"
#include "vm/java_string.h"
#include "vm/native.h"

namespace lcdui {

// The arguments of a native in call order, popped at once; the receiver of an instance method
// lies below them. References taken from here are copied into locals before anything that
// may collect, since the popped slots are no longer roots.
class NativeArgs {
public:
    NativeArgs(int count, bool instance) : base_(vmSp), count_(count) {
        vmSp += count + (instance ? 1 : 0);
    }
    int32_t i(int n) const { return int32_t(base_[count_ - 1 - n]); }
    Ref ref(int n) const { return base_[count_ - 1 - n]; }
    Ref self() const { return base_[count_]; }

private:
    const Slot* base_;
    int count_;
};

inline void throwPreallocated(PreallocatedException which) {
    rvk_throw(preallocatedExceptions[which]);
}
inline void throwNew(const char* className) {
    rvk_throw(rvk_newThrowable(className));
}

// The elements of a byte array for offset and length, checked in 64 bits; null (with the
// exception thrown) when the array is null or they do not lie inside it.
inline uint8_t* byteRange(Ref array, int32_t offset, int32_t length) {
    uint32_t n = 0;
    uint8_t* elements = primitiveArray(array, kByteArray, &n);
    if (!elements) {
        throwPreallocated(PRE_NULL_POINTER);
        return nullptr;
    }
    if (offset < 0 || length < 0 || int64_t(offset) + length > n) {
        throwNew("java/lang/IndexOutOfBoundsException");
        return nullptr;
    }
    return elements + offset;
}

// The font library's font for a Font object; null means the default font (0, 0, 0).
inline int32_t fontOf(Ref font) {
    if (!objectHolds(font, kFontBytes)) return MH_fntGetFont(0, 0, 0);
    return MH_fntGetFont(intField(font, kFontFace), intField(font, kFontStyle),
                         intField(font, kFontSize));
}

// The characters of a String; false when its fields do not describe a part of its array.
inline bool stringChars(Ref s, const uint16_t** chars, int32_t* count) {
    if (!objectHolds(s, kStringBytes)) return false;
    uint32_t length;
    auto* value = reinterpret_cast<const uint16_t*>(
        primitiveArray(fieldWord(s, kStringValueOffset), kCharArray, &length));
    int64_t offset = int32_t(fieldWord(s, kStringOffsetOffset));
    int64_t n = int32_t(fieldWord(s, kStringCountOffset));
    if (!value || offset < 0 || n < 0 || offset + n > length) return false;
    *chars = value + offset;
    *count = int32_t(n);
    return true;
}

// Bytes per row of display pixels.
inline int64_t displayRowBytes(int64_t width) {
    return (width * kScreenBitsPerPixel + 7) >> 3;
}

// The pixels and mask of an Image as its arrays really hold them: rows beyond the end of an
// array are left out, and a mask that cannot cover the rows is dropped.
struct ImagePixels {
    uint16_t* pixels = nullptr;
    int32_t bpl = 0;
    const uint8_t* mask = nullptr;
    int32_t maskBpl = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// False when the image holds no pixels.
inline bool imagePixels(Ref img, ImagePixels* out) {
    if (!objectHolds(img, kImageBytes)) return false;
    const int32_t w = intField(img, kImageWidth), h = intField(img, kImageHeight);
    const int64_t bpl = intField(img, kImageBpl);
    uint32_t length;
    uint8_t* data = primitiveArray(refField(img, kImageData), kByteArray, &length);
    if (!data || w <= 0 || h <= 0 || bpl < displayRowBytes(w) || bpl > INT32_MAX || (bpl & 1)) {
        return false;
    }
    const int64_t rows = std::min<int64_t>(h, (length - displayRowBytes(w)) / bpl + 1);
    if (length < displayRowBytes(w) || rows <= 0) return false;
    *out =
        ImagePixels{reinterpret_cast<uint16_t*>(data), int32_t(bpl), nullptr, 0, w, int32_t(rows)};
    const int64_t mbpl = intField(img, kImageMaskBpl);
    if (uint8_t* mask = primitiveArray(refField(img, kImageMaskData), kByteArray, &length)) {
        const int64_t need = (int64_t(w) + 7) >> 3;
        if (mbpl >= need && (rows - 1) * mbpl + need <= length) {
            out->mask = mask;
            out->maskBpl = int32_t(mbpl);
        }
    }
    return true;
}

} // namespace lcdui
