// Handset pictures come with skins: any bytes must be read or refused without a fault.
#include "handset/skin_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SkinPicture picture;
    if (bmpReadBytes(data, size, picture) &&
        picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height)
        __builtin_trap();
    return 0;
}
