// Entry of the older emulator build: its variant, its applet table and a decoder chain
// without the handset formats, so that no codec is linked.
#include "graphics/bmp.h"
#include "graphics/gif.h"
#include "graphics/image.h"
#include "graphics/png.h"
#include "handset/startup.h"
#include "oldbuild/older_table.h"
#include "platform/platform_hooks.h"
#include "vm/variant.h"

namespace {
constexpr ImageDecoder kFirstFrame[] = {img_png_decode, img_gif_decode, img_bmp_decode, nullptr};
constexpr ImageDecoder kNextFrame[] = {img_gif_decode, img_bmp_decode, nullptr};
} // namespace

constinit const ImageDecoderChain imgDecoderChain = {kFirstFrame, kNextFrame};

int main(int argc, char** argv) {
    selectBuildVariant(kOlderBuild);
    // Clets of the older build get the older table with every call.
    platformUseAppletTable(olderAppletTable());
    return emulatorMain(argc, argv);
}
