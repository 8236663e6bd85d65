// Decodes every frame of the input with one decoder (FUZZ_DECODER), as the image natives
// call it: the first frame, then each further frame from the offset the last one left.
#include <cstddef>
#include <cstdint>

#include "graphics/bmp.h"
#include "graphics/gif.h"
#include "graphics/image_sis.h"
#include "graphics/png.h"
#include "tests/graphics/support/host_image_memory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > (1 << 20)) return 0;
    // A handset-sized heap: what the emulator would have.
    HostImageMemory memory(std::size_t{4} << 20);
    memory.install();
    ImageStream stream;
    img_stream_init(&stream, memory.make_array(data, size), 0, static_cast<std::int32_t>(size));
    ImageSink sink;
    img_sink_init_java(&sink);
    for (int call = 0; call < 8; ++call) {
        int result = FUZZ_DECODER(&stream, &sink);
        if (result != kImageFrame || !sink.moreFrames) break;
    }
    if (memory.scratch_blocks() != 0) __builtin_trap(); // a scratch block was kept
    return 0;
}
