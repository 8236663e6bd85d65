// A Jlet's frame of sprites and short strings drawn through the Graphics natives, against the
// same engine calls made directly from C, and the frame rate of a full-screen sprite scene.
// Both sides report the best of eleven rounds of the VM thread's processor time, so that other
// processes on the machine do not count, and the rounds alternate, a Jlet round and then the
// same frames from C, so that both meet the machine in the same state.
//
//   graphics_natives_bench
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <time.h>

#include "graphics/gfx.h"
#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"
#include "tests/graphics/support/image_test_util.h"
#include "tests/vm/vm_run.h"
#include "vm/class_table.h"
#include "vm/heap.h"
#include "vm/nativestack.h"

namespace {

constexpr int W = 240, H = 320, kSprites = 64, kStrings = 8;

// 16 x 16: a disc of colours 1..3 on transparent index 0.
GifSpec spriteSpec() {
    GifSpec spec;
    spec.width = spec.height = 16;
    spec.globalPalette = {0x000000, 0xFFCC00, 0xCC3300, 0x3366FF};
    GifFrameSpec f;
    f.width = f.height = 16;
    f.transparent = 0;
    for (int y = 0; y < 16; y++) {
        for (int x = 0; x < 16; x++) {
            int dx = 2 * x - 15, dy = 2 * y - 15;
            f.indices.push_back(dx * dx + dy * dy < 225 ? std::uint8_t(1 + (x + y) % 3) : 0);
        }
    }
    spec.frames.push_back(f);
    return spec;
}

Bytes spriteGif;

void nativeSprite() {
    Ref a = rvk_newArray(primitiveArrayClasses[8], int32_t(spriteGif.size()));
    std::copy(spriteGif.begin(), spriteGif.end(), arrayElements<uint8_t>(a));
    nativePush(a);
}

// The positions the Java side draws its sprites at (the same generator).
void positions(int32_t* xs, int32_t* ys) {
    int32_t seed = 12345;
    auto next = [&] {
        seed = int32_t(uint32_t(seed) * 1103515245u + 12345u);
        return int32_t((uint32_t(seed) >> 8) & 0xFFFF);
    };
    for (int i = 0; i < kSprites; i++) {
        xs[i] = next() % (W - 24);
        ys[i] = next() % (H - 16);
    }
}

int64_t cpuMicros() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The scene from C: the context set up once per colour, as a Clet would.
struct CScene {
    std::vector<uint16_t> target = std::vector<uint16_t>(size_t(W) * H);
    std::vector<uint16_t> pixels;
    std::vector<uint8_t> mask;
    GraphicsContext ctx;
    int32_t xs[kSprites], ys[kSprites];
    int32_t ascent;
    const uint16_t text[11] = {'S', 'c', 'o', 'r', 'e', ' ', '1', '2', '3', '4', '5'};

    CScene() {
        HostImageMemory memory;
        memory.install();
        Decoded d = decode_image(memory, spriteGif);
        pixels = d.pixels;
        mask.assign(2 * 16, 0);
        for (int i = 0; i < 256; i++)
            if (d.opaque[i]) mask[(i / 16) * 2 + (i % 16) / 8] |= uint8_t(1 << (i % 8));
        gfx_init_context(&ctx);
        Rect clip{0, 0, W, H};
        gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&clip));
        gfx_set_context(&ctx, kGfxItemBackground, -1);
        int32_t font = MH_fntGetFont(0, 0, 0);
        gfx_set_context(&ctx, kGfxItemFont, font);
        ascent = MH_fntGetFontAscent(font);
        positions(xs, ys);
    }
    void sprite(int32_t x, int32_t y) {
        gfx_copy_rect_masked(target.data(), 2 * W, x, y, 16, 16, pixels.data(), 32, 0, 0,
                             mask.data(), 2, 0, 0, &ctx);
    }
    void scene(int frame, bool clear) {
        if (clear) {
            gfx_set_context(&ctx, kGfxItemForeground, MH_fbRgbToPixel(0x204060));
            gfx_fill_rect(target.data(), 2 * W, 0, 0, W, H, &ctx);
        }
        for (int i = 0; i < kSprites; i++) sprite(xs[i] + (frame & 7), ys[i]);
        gfx_set_context(&ctx, kGfxItemForeground, MH_fbRgbToPixel(0xFFFFFF));
        for (int j = 0; j < kStrings; j++)
            gfx_draw_unicode_string(target.data(), 2 * W, 4, 4 + j * 38 + ascent + 1, text, 11,
                                    &ctx);
    }
    void tiles() {
        for (int y = 0; y < H; y += 16)
            for (int x = 0; x < W; x += 16) sprite(x, y);
    }
};

CScene* cScene;

// One round of the C side, timed.
void nativeCRound() {
    const int32_t frames = nativePopInt(), kind = nativePopInt();
    const int64_t t0 = cpuMicros();
    for (int f = 0; f < frames; f++) {
        if (kind < 2) {
            cScene->scene(f, kind == 0);
        } else {
            cScene->tiles();
        }
    }
    nativePushLong(cpuMicros() - t0);
}

struct Reported {
    int frames = 0;
    double jletMs = -1, cMs = -1;
};

Reported reported(const std::string& output, const std::string& what) {
    std::istringstream in(output);
    std::string word;
    Reported r;
    long jlet = -1, c = -1;
    while (in >> word)
        if (word == what) in >> r.frames >> jlet >> c;
    r.jletMs = jlet / 1000.0;
    r.cMs = c / 1000.0;
    return r;
}

} // namespace

int main() {
    if (fontLibraryBindIn(DEFAULT_FONT_DIR, "defaultFont.dll") != 0) {
        std::fprintf(stderr, "no font library in %s\n", DEFAULT_FONT_DIR);
        return 1;
    }
    spriteGif = giflib_encode(spriteSpec());
    // Made before the VM boots: the sprite is decoded with the host's image memory.
    gfx_init();
    CScene c;
    cScene = &c;
    VmRunOptions options;
    options.classPath = BENCH_CLASSES_DIR;
    options.mainClass = "bench.Sprites";
    options.heapBytes = 2u << 20;
    options.beforeRun = [] {
        bindTestNative("bench/Sprites", "()[B+sprite", nativeSprite);
        bindTestNative("bench/Sprites", "()J+cpuMicros", [] { nativePushLong(cpuMicros()); });
        bindTestNative("bench/Sprites", "(II)J+cRound", nativeCRound);
    };
    VmRunResult vm = runVm(options);
    std::string out = programOutput(vm.console);
    const Reported scene = reported(out, "scene"), sprites = reported(out, "sprites"),
                   tiles = reported(out, "tiles");
    if (scene.cMs <= 0 || sprites.cMs <= 0 || tiles.cMs <= 0) {
        std::fprintf(stderr, "the Java side did not run:\n%s\n", vm.console.c_str());
        return 1;
    }
    std::printf("%-44s %10s %10s %8s\n", "frame", "Jlet ms", "C ms", "ratio");
    const std::pair<const char*, const Reported*> rows[] = {
        {"64 sprites and 8 strings over a clear (x2000)", &scene},
        {"the same without the clear (x2000)", &sprites},
        {"300 tiles, the full 240 x 320 screen (x2000)", &tiles}};
    for (const auto& [what, r] : rows)
        std::printf("%-44s %10.1f %10.1f %8.2f\n", what, r->jletMs, r->cMs, r->jletMs / r->cMs);
    std::printf("full-screen sprite scene: %.0f frames per second (Jlet), %.0f (C)\n",
                1000.0 * tiles.frames / tiles.jletMs, 1000.0 * tiles.frames / tiles.cMs);
    return 0;
}
