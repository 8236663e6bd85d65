// Natives of org.kwis.msp.lcdui.Image: decoding through the image decoder chain into Java
// byte arrays, blank and copied images, and the frames of animations.
//
// Between two frames an animated image keeps the decoder's state in its 336-byte scratch
// array, written field by field: the stream's position, length and start (bytes 0..11), then
// the sink's pixel and mask arrays (as references, which never move), their bytes per row, the
// loop count, the delay and the more-frames flag (bytes 12..39). Body addresses are never
// kept: they change at every collection.
#include <cstring>

#include "graphics/image.h"
#include "platform/heap_graphics.h"
#include "platform/lcdui_natives.h"

using namespace lcdui;

namespace {

constexpr int32_t kScratchBytes = 336;
constexpr uint32_t kStateBytes = 40;

ClassSlot* byteArrayClass() {
    return primitiveArrayClasses[kByteArray];
}

void putWord(uint8_t* at, uint32_t v) {
    std::memcpy(at, &v, 4);
}
int32_t getWord(const uint8_t* at) {
    int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

void storeDecodeState(uint8_t* s, const ImageStream& stream, const ImageSink& sink) {
    const int32_t words[10] = {stream.position,       stream.length,      stream.start,
                               int32_t(sink.pixels),  int32_t(sink.mask), sink.bytesPerLine,
                               sink.maskBytesPerLine, sink.loopCount,     sink.delay,
                               sink.moreFrames};
    for (int i = 0; i < 10; i++) putWord(s + 4 * i, uint32_t(words[i]));
}

// A new zero-filled pixel array of w x h for img; false when it cannot be had.
bool newImageBuffer(Ref img, int32_t w, int32_t h) {
    const int64_t bpl = displayRowBytes(w), n = bpl * h;
    if (w < 0 || h < 0 || n > INT32_MAX) return false;
    Ref pixels = rvk_newArray(byteArrayClass(), int32_t(n));
    if (!pixels) return false;
    setField(img, kImageData, pixels);
    setField(img, kImageWidth, uint32_t(w));
    setField(img, kImageHeight, uint32_t(h));
    setField(img, kImageBpl, uint32_t(bpl));
    return true;
}

// The image has no frames left.
void endAnimation(Ref img) {
    setField(img, kImageSource, 0);
    setField(img, kImageScratch, 0);
    setField(img, kImageMask, uint32_t(intField(img, kImageMask) & ~kImageAnimated));
}

} // namespace

HM_NATIVE(Java_org_kwis_msp_lcdui_Image_createImageBasic) {
    NativeArgs a(4, false);
    Ref data = a.ref(0), img = a.ref(3);
    const int64_t offset = a.i(1), length = a.i(2);
    if (length == 0) {
        throwPreallocated(PRE_ILLEGAL_ARGUMENT);
        return;
    }
    uint32_t n;
    if (!objectHolds(img, kImageBytes) || !primitiveArray(data, kByteArray, &n)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    if (offset < 0 || offset >= n || length < 0 || offset + length > n) {
        throwPreallocated(PRE_ARRAY_INDEX);
        return;
    }
    const uint32_t refused = imageHeapRefusals();
    ImageStream stream;
    ImageSink sink;
    img_stream_init_java(&stream, data, int32_t(offset), int32_t(length));
    img_sink_init_java(&sink);
    const int result = img_decode(&stream, &sink);
    if (result == kImageFailed) {
        // The decoders say -1 both for broken data and for memory that ran out.
        if (imageHeapRefusals() != refused) {
            throwPreallocated(PRE_OUT_OF_MEMORY);
        } else {
            throwNew("java/lang/IllegalArgumentException");
        }
        return;
    }
    if (result == kImageNotThisFormat) {
        throwNew("java/lang/IllegalArgumentException");
        return;
    }
    if (result < 0) return;
    setField(img, kImageWidth, uint32_t(sink.width));
    setField(img, kImageHeight, uint32_t(sink.height));
    setField(img, kImageData, sink.pixels);
    setField(img, kImageBpl, uint32_t(sink.bytesPerLine));
    setField(img, kImageMaskData, sink.mask);
    setField(img, kImageMaskBpl, uint32_t(sink.maskBytesPerLine));
    setField(img, kImageDelay, uint32_t(sink.delay));
    setField(img, kImageLoopCount, uint32_t(sink.loopCount));
    if (!sink.moreFrames) return;
    // Without room for the state the image stays a still one.
    Ref scratch = rvk_newArray(byteArrayClass(), kScratchBytes);
    if (!scratch) return;
    setField(img, kImageScratch, scratch);
    setField(img, kImageSource, data);
    setField(img, kImageMask, uint32_t(intField(img, kImageMask) | kImageAnimated));
    storeDecodeState(arrayElements<uint8_t>(scratch), stream, sink);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Image_createImageExt) {
    NativeArgs a(4, false);
    nativePush(0);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Image_createImage1) {
    NativeArgs a(4, false);
    Ref pixels = a.ref(0), img = a.ref(3);
    const int32_t w = a.i(1), h = a.i(2);
    uint32_t n;
    if (!objectHolds(img, kImageBytes) || !primitiveArray(pixels, kByteArray, &n)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    if (!newImageBuffer(img, w, h)) {
        throwPreallocated(PRE_OUT_OF_MEMORY);
        return;
    }
    // The new array may have moved the source; a short source fills only what it holds.
    Ref copy = refField(img, kImageData);
    const uint32_t bytes = std::min(arrayLength(copy), arrayLength(pixels));
    std::memcpy(arrayElements<uint8_t>(copy), arrayElements<uint8_t>(pixels), bytes);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Image_createImage2) {
    NativeArgs a(3, false);
    Ref img = a.ref(2);
    if (!objectHolds(img, kImageBytes)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    if (!newImageBuffer(img, a.i(0), a.i(1))) throwPreallocated(PRE_OUT_OF_MEMORY);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Image_decodeNextImageBasic) {
    NativeArgs a(0, true);
    Ref img = a.self();
    if (!(intField(img, kImageMask) & kImageAnimated)) {
        nativePush(kImageFinished);
        return;
    }
    Ref source = refField(img, kImageSource), scratch = refField(img, kImageScratch);
    uint32_t sourceLength = 0, scratchLength = 0;
    const uint8_t* state = primitiveArray(scratch, kByteArray, &scratchLength);
    if (!primitiveArray(source, kByteArray, &sourceLength) || !state ||
        scratchLength < kStateBytes) {
        endAnimation(img);
        nativePush(uint32_t(kImageFailed));
        return;
    }
    ImageStream stream;
    img_stream_init_java(&stream, source, getWord(state + 8), getWord(state + 4));
    stream.seek(int64_t(getWord(state)) - stream.start);
    // The arrays are the image's own (its fields keep them alive), whatever the state says.
    ImageSink sink;
    img_sink_init_java(&sink);
    sink.pixels = refField(img, kImageData);
    sink.mask = refField(img, kImageMaskData);
    sink.bytesPerLine = intField(img, kImageBpl);
    sink.maskBytesPerLine = intField(img, kImageMaskBpl);
    sink.loopCount = getWord(state + 28);
    sink.delay = getWord(state + 32);
    sink.moreFrames = getWord(state + 36);
    const int result = img_decode_next(&stream, &sink, stream.tell());
    // A frame may bring the first transparent pixels, and with them a new mask array.
    setField(img, kImageMaskData, sink.mask);
    setField(img, kImageMaskBpl, uint32_t(sink.maskBytesPerLine));
    setField(img, kImageDelay, uint32_t(sink.delay));
    storeDecodeState(arrayElements<uint8_t>(scratch), stream, sink);
    if (result < 0 || result == kImageFinished) endAnimation(img);
    nativePush(uint32_t(result));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Image_decodeNextImageExt) {
    NativeArgs a(0, true);
    nativePush(uint32_t(kImageNotThisFormat));
}
