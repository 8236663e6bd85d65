// A full-screen frame of fills, copies, image draws and strings through the graphics slots of
// the applet table, against the same frame drawn with the engine's calls from C on pointers
// resolved once. Rounds alternate, the slots and then the engine, eleven of each, timed with
// the monotonic clock; the best of each side and their ratio are reported.
//
//   clet_graphics_bench
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include <time.h>

#include "graphics/gfx.h"
#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"
#include "platform/nenv.h"
#include "tests/vm/vm_run.h"

namespace {

// One scene is drawn two ways, and the best mean frame time of each way is kept. Run prepares a
// sprite, an image encoded from it and a fixed list of spots; two lambdas then walk that list, one
// through the table's slots and one with engine calls on raw pointers. The pixels of both are
// compared before any timing starts. Main loads the fonts and creates the screen buffer before the
// VM runs, because the drawing inside its beforeRun hook uses both.
constexpr int W = 240, H = 320, kItems = 48, kFrames = 40, kRounds = 11;

int64_t nowNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Spot {
    int32_t x, y, w, h;
    uint32_t rgb;
};

std::vector<Spot> spots() {
    std::vector<Spot> s;
    // The fixed seed gives the same spots in every run, so results can be compared between runs.
    // The low eight bits of each step are dropped, as they repeat quickly in a generator of this
    // kind.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    // Spots start from -10 to 249 across and -10 to 329 down, and measure 8 to 47 pixels a side,
    // so some cross the screen's edges and clipping is part of the work.
    for (int i = 0; i < kItems; i++)
        s.push_back({int32_t(next() % (W + 20)) - 10, int32_t(next() % (H + 20)) - 10,
                     int32_t(8 + next() % 40), int32_t(8 + next() % 40), next() << 8 | next()});
    return s;
}

const char kText[] = "Handemu \xB0\xA1\xB3\xAA 123";

struct Result {
    // The huge start values lose to the first measured round in the std::min calls.
    double slotsMs = 1e30, engineMs = 1e30;
};

void run(Result& r) {
    NEnvApi& api = nEnvTable()->api;
    const std::vector<Spot> at = spots();
    MCFrameBuffer screen = api.MC_grpGetScreenFrameBuffer(0);
    MCFrameBuffer sprite = api.MC_grpCreateOffScreenFrameBuffer(32, 32);
    MCGraphicsContext ctx;
    api.MC_grpInitContext(&ctx);
    // Each row of the sprite gets its own colour, from 0 in row 0 to 0xFFDF in row 31, which still
    // fits a 16-bit pixel. The colour travels as the pointer argument's own value, not as an
    // address.
    for (int i = 0; i < 32; i++) {
        api.MC_grpSetContext(&ctx, MC_GRP_FOREGROUND,
                             reinterpret_cast<const void*>(intptr_t(i * 0x0841)));
        api.MC_grpFillRect(sprite, 0, i, 32, 1, &ctx);
    }
    int32_t length = 0;
    MCRef bmp = api.MC_grpEncodeImage(sprite, 0, 0, 32, 32, &length);
    MCImage image = 0;
    api.MC_grpCreateImage(&image, bmp, 0, length);
    const MCFont font = api.MC_grpGetFont(0, 0, 1);

    auto slotsFrame = [&] {
        api.MC_grpSetContext(&ctx, MC_GRP_FONT, reinterpret_cast<const void*>(intptr_t(font)));
        // The last spot of the previous frame left its colour in the context, so the background
        // colour is set again before the full-screen fill.
        api.MC_grpSetContext(&ctx, MC_GRP_FOREGROUND,
                             reinterpret_cast<const void*>(intptr_t(0x1082)));
        api.MC_grpFillRect(screen, 0, 0, W, H, &ctx);
        for (const Spot& s : at) {
            api.MC_grpSetContext(&ctx, MC_GRP_FOREGROUND,
                                 reinterpret_cast<const void*>(intptr_t(MH_fbRgbToPixel(s.rgb))));
            api.MC_grpFillRect(screen, s.x, s.y, s.w, s.h, &ctx);
            api.MC_grpCopyFrameBuffer(screen, s.y % W, s.x % H, 32, 32, sprite, 0, 0, &ctx);
            api.MC_grpDrawImage(screen, s.x + 20, s.y + 10, 32, 32, image, 0, 0, &ctx);
            api.MC_grpDrawString(screen, s.x, s.y + 20, kText, -1, &ctx);
        }
    };

    // The engine's side: what a caller that keeps the frame buffers as pointers does.
    uint16_t* lcd = MH_fbGetBuffer();
    // Bytes per line, not pixels: 240 pixels of 2 bytes are 480.
    const int32_t bpl = W * 2;
    const auto* spriteRec = static_cast<const MCFrameBufferRecord*>(nEnvData(nEnvTable(), sprite));
    const MCFrameBuffer imageFb = api.MC_grpGetImageFrameBuffer(image);
    const auto* imageRec = static_cast<const MCFrameBufferRecord*>(nEnvData(nEnvTable(), imageFb));
    GraphicsContext g;
    gfx_init_context(&g);
    // The engine calls get the screen's bounds as their clip, since the spots reach past the
    // edges.
    g.flags |= kGfxClipOn;
    g.clipX0 = g.clipY0 = 0;
    g.clipX1 = W;
    g.clipY1 = H;
    g.font = font;
    auto engineFrame = [&] {
        // Pixel addresses are looked up once a frame, and the draws for all 48 spots then share
        // them. The records that hold them were resolved outside the frame.
        const auto* spritePx =
            static_cast<const uint16_t*>(nEnvData(nEnvTable(), spriteRec->pixels));
        const auto* imagePx = static_cast<const uint16_t*>(nEnvData(nEnvTable(), imageRec->pixels));
        g.foreground = 0x1082;
        gfx_fill_rect(lcd, bpl, 0, 0, W, H, &g);
        for (const Spot& s : at) {
            g.foreground = MH_fbRgbToPixel(s.rgb);
            gfx_fill_rect(lcd, bpl, s.x, s.y, s.w, s.h, &g);
            gfx_copy_rect(lcd, bpl, s.y % W, s.x % H, 32, 32, spritePx, spriteRec->bytesPerLine, 0,
                          0, &g);
            gfx_copy_rect(lcd, bpl, s.x + 20, s.y + 10, 32, 32, imagePx, imageRec->bytesPerLine, 0,
                          0, &g);
            gfx_draw_string(lcd, bpl, s.x, s.y + 20, reinterpret_cast<const uint8_t*>(kText), -1,
                            &g);
        }
    };

    // Both sides must draw the same frame.
    slotsFrame();
    // The copy must be taken before the engine draws, because that frame goes into the same
    // buffer. Each frame begins with a full-screen fill, so nothing of the earlier one can hide a
    // difference.
    std::vector<uint16_t> viaSlots(lcd, lcd + W * H);
    engineFrame();
    // A mismatch prints a message but does not stop the timing.
    if (!std::equal(viaSlots.begin(), viaSlots.end(), lcd)) std::printf("the frames differ!\n");

    for (int round = 0; round < kRounds; round++) {
        int64_t t0 = nowNs();
        for (int f = 0; f < kFrames; f++) slotsFrame();
        int64_t t1 = nowNs();
        for (int f = 0; f < kFrames; f++) engineFrame();
        int64_t t2 = nowNs();
        // Nanoseconds for 40 frames become milliseconds for one: 80000000 ns gives 2.0 ms. Taking
        // the minimum over the rounds drops those slowed by other work on the machine.
        r.slotsMs = std::min(r.slotsMs, (t1 - t0) / 1e6 / kFrames);
        r.engineMs = std::min(r.engineMs, (t2 - t1) / 1e6 / kFrames);
    }
}

} // namespace

int main() {
    if (fontLibraryBindIn(DEFAULT_FONT_DIR, "defaultFont.dll") != 0) {
        std::fprintf(stderr, "no font library in %s\n", DEFAULT_FONT_DIR);
        return 1;
    }
    if (lcdBufferCreate(W, H) != 0) return 1;
    Result r;
    VmRunOptions o;
    o.classPath = CLET_ARCHIVES "/launcher.jar";
    o.mainClass = "cletapp.Idle";
    o.beforeRun = [&] {
        gfx_init();
        run(r);
    };
    runVm(o);
    std::printf("%-52s %10s %10s %8s\n", "full-screen frame (48 fills, copies, images, strings)",
                "slots ms", "engine ms", "ratio");
    // A ratio above 1 means the slots are slower than the direct engine calls.
    std::printf("%-52s %10.3f %10.3f %8.3f\n", "", r.slotsMs, r.engineMs, r.slotsMs / r.engineMs);
    return 0;
}
