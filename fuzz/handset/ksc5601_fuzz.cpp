// Random bytes through every KS C 5601 conversion: no overrun, and the counts agree.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "handset/services/ksc5601.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto count = static_cast<int32_t>(size);
    std::vector<uint16_t> values(size);
    int32_t n = ksc5601StringToUcs2(data, count, values.data(), count);
    if (n < 0) std::abort();
    std::vector<uint8_t> bytes(2 * size);
    int32_t written = ucs2StringToKsc5601(values.data(), n, bytes.data(), 2 * count);
    if (written != ucs2Ksc5601Length(values.data(), n)) std::abort();
    // Short buffers are refused, never overrun.
    if (n > 0 && ksc5601StringToUcs2(data, count, values.data(), n - 1) != kKscShortBuffer)
        std::abort();
    std::string text(reinterpret_cast<const char*>(data), size);
    KscToUtf8Stream console;
    std::string shown;
    console.feed(text.data(), text.size(), shown);
    utf8ToKsc(text);
    return 0;
}
