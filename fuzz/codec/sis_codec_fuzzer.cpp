// Feeds arbitrary bytes to the codec as the image front end does: open, palette, buffers,
// then frames one by one and all at once, every buffer exactly as large as promised.
#include "codec/sis_codec.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    std::vector<uint8_t> image(data, data + size);
    static const std::vector<uint8_t> palette(768, 0x40);
    const uint8_t last = size ? data[size - 1] : 0;
    sis_set_palette_matching(last & 1, last & 2 ? palette.data() : nullptr);

    int frames, width, height, perFrame, colourKind, bits, loop;
    std::vector<int> delays(kSisMaxFrames);
    if (!sis_open(image.data(), static_cast<uint32_t>(image.size()), &frames, &width, &height,
                  &perFrame, delays.data(), &colourKind, &bits, &loop))
        return 0;
    int kind;
    sis_get_palette(&kind);
    auto side = [](int v) { return static_cast<uint32_t>(v == 0 ? 128 : v > 128 ? 128 : v); };
    std::unique_ptr<uint8_t[]> work(new uint8_t[kSisWorkSize]()), aux(new uint8_t[kSisAuxSize]());
    sis_set_buffers(work.get(), kSisWorkSize, aux.get(), kSisAuxSize, side(width), side(height));

    for (int i = 0; i < frames && i < 6; i++) {
        const uint32_t n = sis_output_size(i, 0);
        if (n == 0) break;
        std::unique_ptr<uint8_t[]> out(new uint8_t[n]);
        sis_decode_frames(image.data(), out.get(), n, i, 0);
    }
    const uint32_t all = sis_output_size(-1, 0);
    if (all > 0 && all < (8u << 20)) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[all]);
        sis_decode_frames(image.data(), out.get(), all, -1, 0);
    }
    return 0;
}
