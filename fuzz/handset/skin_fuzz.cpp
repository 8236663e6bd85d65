// Skin files are user files: any bytes must parse to a result without a fault.
#include "handset/skin.h"

#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) return 0;
    SkinFile skin;
    std::string messages;
    if (skinParseStream(file, skin, messages) == 0) {
        // A valid skin has an LCD the loader can allocate.
        if (skin.lcdWidth() <= 0 || skin.lcdHeight() <= 0 || skin.lcdWidth() > kSkinMaxLcdSide ||
            skin.lcdHeight() > kSkinMaxLcdSide || skin.keys.empty())
            __builtin_trap();
    }
    std::fclose(file);
    return 0;
}
