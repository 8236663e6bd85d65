// The graphics slots of the applet table: the test Clet (built against include/ alone) plays
// the scene of scene_ops.h into off-screen frame buffers and the screen, and the pixels equal
// the scene drawn by the engine's own calls; the table's edge cases; reads, copies, encodes and
// fills that reach past a frame buffer touch nothing outside it; animated images; and
// handles of another program (a Clet program the first one starts), stale or forged ones,
// which change nothing.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "graphics/capi/capi.h"
#include "graphics/gfx.h"
#include "handset/services/fs.h"
#include "handset/services/lcd.h"
#include "platform/nenv.h"
#include "scene_ops.h"
#include "tests/clet/capi_support.h"
#include "tests/graphics/support/image_test_util.h"
#include "tests/handset/scratch_dir.h"
#include "tests/vm/vm_run.h"
#include "vm/class_table.h"
#include "vm/gc.h"
#include "vm/heap.h"
#include "vm/program.h"
#include "vm/thread.h"

namespace {

// Draws the same list of steps twice, by the Clet's cletPlayScene through the applet table and by
// Reference with gfx calls on a plain vector, and compares the 16-bit pixels. Three further tests
// call the table directly inside onCletVm, on buffers and pictures made by the helpers here. The
// last test runs a whole VM: ownerMakes and ownerChecks are the bodies of two natives, before and
// after a second program that is handed the first one's handles. W and H have to be the screen's
// size, since screenPixels reads W * H pixels.
constexpr int W = 160, H = 48;

// The scene through the engine: every call with the context clip narrowed to the target,
// copies pixel by pixel.
struct Reference {
    int w, h;
    // Rows of w pixels without padding. It begins as a copy of what the real target held, so
    // pixels the scene leaves alone compare equal too.
    std::vector<uint16_t> px;
    std::vector<uint16_t> source;
    // start has to hold width * height pixels, because copy and play address px by w and h without
    // looking at its size. The source picture is drawn under a fresh context and so takes no
    // origin or clip from the scene.
    Reference(int width, int height, const std::vector<uint16_t>& start)
        : w(width), h(height), px(start), source(SOURCE_W * SOURCE_H) {
        GraphicsContext c;
        gfx_init_context(&c);
        std::vector<uint32_t> rgb(SOURCE_W * SOURCE_H);
        for (int y = 0; y < SOURCE_H; y++)
            for (int x = 0; x < SOURCE_W; x++) rgb[y * SOURCE_W + x] = SCENE_SOURCE_RGB(x, y);
        gfx_draw_rgb_pixels(source.data(), SOURCE_W * 2, 0, 0, SOURCE_W, SOURCE_H, rgb.data(),
                            SOURCE_W * 4, &c);
    }
    // Copies s.c by s.d pixels from s.e, s.f in from, which is fw by fh, to s.a, s.b moved by the
    // origin. Each pixel is tested alone against target, source and clip, so the expected picture
    // does not rest on any cutting of blocks. With a = -2, e = 0 and no origin, i = 0 and 1 fall
    // outside and target column 0 gets source column 2.
    void copy(GraphicsContext& c, const std::vector<uint16_t>& from, int fw, int fh,
              const SceneStep& s) {
        for (int j = 0; j < s.d; j++)
            for (int i = 0; i < s.c; i++) {
                // Widened before the additions, so a large coordinate plus the origin cannot
                // overflow an int.
                int64_t dx = int64_t(s.a) + i + c.originX, dy = int64_t(s.b) + j + c.originY;
                int64_t sx = int64_t(s.e) + i, sy = int64_t(s.f) + j;
                // The right and bottom edges are exclusive: a clip from 2 to 30 lets columns 2 to
                // 29 through. With the clip flag off the edges are not looked at.
                bool inClip = !(c.flags & kGfxClipOn) ||
                              (dx >= c.clipX0 && dx < c.clipX1 && dy >= c.clipY0 && dy < c.clipY1);
                if (dx >= 0 && dx < w && dy >= 0 && dy < h && sx >= 0 && sx < fw && sy >= 0 &&
                    sy < fh && inClip)
                    px[dy * w + dx] = from[sy * fw + sx];
            }
    }
    // Follows cletPlayScene step for step, with the same origin and starting clip. Neither switch
    // has a default, so a new kind of step needs a case in both; left out of one, it draws nothing
    // there and the pictures part.
    void play(int ox, int oy, bool clipOn) {
        GraphicsContext c;
        gfx_init_context(&c);
        Point origin{ox, oy};
        Rect all{-100000, -100000, 100000, 100000};
        gfx_set_context(&c, kGfxItemOrigin, reinterpret_cast<intptr_t>(&origin));
        if (clipOn) gfx_set_context(&c, kGfxItemClip, reinterpret_cast<intptr_t>(&all));
        uint32_t rgb[RGB_W * RGB_H];
        for (int y = 0; y < RGB_H; y++)
            for (int x = 0; x < RGB_W; x++) rgb[y * RGB_W + x] = SCENE_RGB(x, y);
        uint16_t* p = px.data();
        const int bpl = w * 2;
        // Runs draw with the clip cut to the target and then puts the context back. The gfx calls
        // get an address and a stride but no size, so the clip is what tells them where px ends. A
        // clip from x 100 to 200 on a target 160 wide becomes 100 to 160.
        auto narrowed = [&](auto draw) {
            GraphicsContext saved = c;
            // r begins as the whole target, which serves when the clip is off. When it is on, r
            // becomes the part shared with the current clip; if there is none, the draw is skipped
            // and c stays as it was.
            Rect b{0, 0, w, h}, r = b, cur = gfx_context_clip(c);
            if ((c.flags & kGfxClipOn) && !rect_intersect(&cur, &b, &r)) return;
            c.flags |= kGfxClipOn;
            c.clipX0 = r.x0, c.clipY0 = r.y0, c.clipX1 = r.x1, c.clipY1 = r.y1;
            draw();
            // The stroke counter has to outlive the restore, so that a draw which moves it on
            // hands the new value to the next one. Restoring the whole context would set it back
            // after each call.
            saved.strokeCounter = c.strokeCounter;
            c = saved;
        };
        for (const SceneStep* s = sceneSteps; s->op != OP_END; s++) {
            switch (s->op) {
            // Set straight in the field; the Clet converts its colour with MC_grpGetPixelFromRGB
            // and sets it through the table.
            case OP_COLOUR: c.foreground = MH_fbRgbToPixel(uint32_t(s->a)); break;
            case OP_CLIP: {
                Rect r{s->a, s->b, s->c, s->d};
                gfx_set_context(&c, kGfxItemClip, reinterpret_cast<intptr_t>(&r));
                break;
            }
            case OP_NOCLIP:
                // 0 in place of an address switches the clip off, as NULL does in the Clet.
                gfx_set_context(&c, kGfxItemClip, clipOn ? reinterpret_cast<intptr_t>(&all) : 0);
                break;
            case OP_BLEND: gfx_set_context(&c, kGfxItemBlendLevel, s->a); break;
            case OP_XOR: gfx_set_context(&c, kGfxItemXorMode, s->a); break;
            case OP_DOTTED: gfx_set_context(&c, kGfxItemStrokeStyle, s->a); break;
            case OP_PIXEL: narrowed([&] { gfx_put_pixel(p, bpl, s->a, s->b, &c); }); break;
            case OP_LINE:
                narrowed([&] { gfx_draw_line(p, bpl, s->a, s->b, s->c, s->d, &c); });
                break;
            case OP_RECT:
                narrowed([&] { gfx_draw_rect(p, bpl, s->a, s->b, s->c, s->d, &c); });
                break;
            case OP_FILL:
                narrowed([&] { gfx_fill_rect(p, bpl, s->a, s->b, s->c, s->d, &c); });
                break;
            case OP_ARC:
                narrowed([&] { gfx_draw_arc(p, bpl, s->a, s->b, s->c, s->d, s->e, s->f, &c); });
                break;
            case OP_FILLARC:
                narrowed([&] { gfx_fill_arc(p, bpl, s->a, s->b, s->c, s->d, s->e, s->f, &c); });
                break;
            case OP_STRING:
                narrowed([&] {
                    gfx_draw_string(p, bpl, s->a, s->b, reinterpret_cast<const uint8_t*>(sceneText),
                                    -1, &c);
                });
                break;
            case OP_USTRING:
                narrowed(
                    [&] { gfx_draw_unicode_string(p, bpl, s->a, s->b, sceneUnicode, -1, &c); });
                break;
            // The Clet's image is encoded from its source frame buffer, so both steps are expected
            // to give the same pixels and one copy stands for the two.
            case OP_COPYFB:
            case OP_IMAGE: copy(c, source, SOURCE_W, SOURCE_H, *s); break;
            case OP_COPYAREA: {
                // Source and target lie in the same picture and may overlap. Reading from a
                // snapshot keeps pixels already written from being copied a second time.
                std::vector<uint16_t> before = px;
                // The source block is absolute: no origin.
                SceneStep moved = *s;
                moved.e = s->e;
                moved.f = s->f;
                copy(c, before, w, h, moved);
                break;
            }
            case OP_SETRGB:
                narrowed([&] {
                    gfx_draw_rgb_pixels(p, bpl, s->a, s->b, s->c, s->d, rgb, RGB_W * 4, &c);
                });
                break;
            }
        }
    }
};

// Answers an empty string when the pictures are equal, so a failed expectation prints how many
// pixels differ and where the first one is. With w = 160, index 325 is reported as 5,2.
std::string firstDifference(const std::vector<uint16_t>& want, const std::vector<uint16_t>& got,
                            int w) {
    if (want.size() != got.size()) return "sizes differ";
    int n = 0;
    std::string where;
    // n++ runs just for pixels that differ, so it counts them all while where is set at the first.
    for (size_t i = 0; i < want.size(); i++)
        if (want[i] != got[i] && n++ == 0)
            where = "at " + std::to_string(i % w) + "," + std::to_string(i / w);
    return n ? std::to_string(n) + " pixels differ, first " + where : "";
}

// Copies the pixels out, so that a picture taken before a draw is not changed by it. The rows have
// to lie W pixels apart.
std::vector<uint16_t> screenPixels() {
    const uint16_t* lcd = MH_fbGetBuffer();
    return std::vector<uint16_t>(lcd, lcd + W * H);
}

TEST(CletGraphics, SceneThroughTheTableEqualsTheEngine) {
    // The symbol is looked up by name, so the compiler cannot check this cast: it has to match the
    // definition of cletPlayScene in the Clet.
    auto play = reinterpret_cast<int (*)(MCFrameBuffer, int32_t, int32_t, int)>(
        cletSymbol("cletPlayScene"));
    ASSERT_NE(play, nullptr);
    onCletVm([&](NEnv* env) {
        // An origin of 100 pushes the scene to the right, so that steps which fit at origin 0 can
        // run over the edge at column 160. Each origin off-screen is played with the clip off and
        // on, which must not change the result.
        struct Case {
            bool screen;
            int ox, oy;
            bool clipOn;
        } cases[] = {{false, 0, 0, false},  {false, 0, 0, true}, {false, 100, 0, false},
                     {false, 100, 0, true}, {true, 0, 0, false}, {true, 100, 0, true}};
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.screen ? "screen" : "off-screen") + " origin " +
                         std::to_string(k.ox) + (k.clipOn ? " clip on" : " clip off"));
            MCFrameBuffer fb = k.screen ? env->api.MC_grpGetScreenFrameBuffer(0)
                                        : env->api.MC_grpCreateOffScreenFrameBuffer(W, H);
            ASSERT_NE(fb, 0u);
            // The screen lives on from case to case. Left uncleared, the pixels of an earlier case
            // would count as drawn below.
            if (k.screen) std::memset(MH_fbGetBuffer(), 0, W * H * 2);
            std::vector<uint16_t> start = k.screen ? screenPixels() : framePixels(env, fb);
            ASSERT_EQ(play(fb, k.ox, k.oy, k.clipOn), 1);
            std::vector<uint16_t> got = k.screen ? screenPixels() : framePixels(env, fb);
            Reference ref(W, H, start);
            ref.play(k.ox, k.oy, k.clipOn);
            EXPECT_EQ(firstDifference(ref.px, got, W), "");
            // Two empty pictures would be equal as well, so the scene must also leave enough
            // pixels that are not 0: more than 7680 / 3 = 2560 at origin 0, and more than 7680 / 8
            // = 960 at origin 100, where columns from 0 on keep 60 of the 160.
            int drawn = 0;
            for (uint16_t v : got) drawn += v != 0;
            EXPECT_GT(drawn, W * H / (k.ox ? 8 : 3)) << "the scene shows";
            env->api.MC_grpDestroyOffScreenFrameBuffer(fb);
        }
    });
}

// Little PNG and GIF files.
Bytes pngOf(int w, int h) {
    // A chunk is the length of its data in big-endian order, the type, the data and a CRC. The CRC
    // covers type and data but not the length, which is why the two are first joined in body.
    auto chunk = [](Bytes& out, const char* type, const Bytes& data) {
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(data.size() >> s));
        Bytes body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        uint32_t crc = uint32_t(crc32(0, body.data(), uInt(body.size())));
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(crc >> s));
    };
    Bytes out = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    // Width and height go into the lowest byte of their fields, so both have to be from 1 to 255.
    // The 8 and 2 mean 8 bits a channel and RGB without alpha, which fits the w * 3 bytes of a row
    // below.
    Bytes ihdr = {0, 0, 0, uint8_t(w), 0, 0, 0, uint8_t(h), 8, 2, 0, 0, 0};
    chunk(out, "IHDR", ihdr);
    Bytes raw;
    for (int y = 0; y < h; y++) {
        // A PNG row starts with its filter byte, and 0 means that the bytes follow unfiltered. A
        // picture of 5 by 4 gives 4 * (1 + 15) = 64 raw bytes.
        raw.push_back(0);
        for (int x = 0; x < w * 3; x++) raw.push_back(uint8_t(x * 20 + y));
    }
    // Made for the worst case, then cut to the size compress reports, because the chunk's length
    // is taken from the vector.
    Bytes z(compressBound(uLong(raw.size())));
    uLongf zn = uLongf(z.size());
    compress(z.data(), &zn, raw.data(), uLong(raw.size()));
    z.resize(zn);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

// Frame f is filled with palette entry 1 + f, so the frames are red, green and blue. Pixel f of
// the top row has the transparent index 0 instead. The delays 10, 20 and 30 are hundredths of a
// second, which the animation test reads back as 100, 200 and 300 ms.
Bytes threeFrameGif() {
    GifSpec spec;
    spec.width = 8;
    spec.height = 6;
    spec.globalPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    spec.loopCount = 1; // one pass: the handset ends only a count of 1
    for (int f = 0; f < 3; f++) {
        GifFrameSpec fr;
        fr.width = 8;
        fr.height = 6;
        fr.delay = 10 * (f + 1);
        fr.transparent = 0;
        fr.indices.assign(48, uint8_t(1 + f));
        fr.indices[f] = 0;
        spec.frames.push_back(fr);
    }
    return giflib_encode(spec);
}

// Puts host bytes into a new system array, the kind MC_grpCreateImage accepts. A failed allocation
// comes back as 0 with nothing copied.
MCRef sysBytes(NEnv* env, const Bytes& b) {
    MCRef a = env->api.rvk_allocSysBytes(int32_t(b.size()));
    if (a) std::memcpy(nEnvData(env, a), b.data(), b.size());
    return a;
}

TEST(CletGraphics, EdgeCasesOfTheTable) {
    onCletVm([&](NEnv* env) {
        auto& api = env->api;
        EXPECT_EQ(api.MC_grpCreateOffScreenFrameBuffer(0, 10), 0u);
        EXPECT_EQ(api.MC_grpCreateOffScreenFrameBuffer(10, -1), 0u);
        MCFrameBuffer small = api.MC_grpCreateOffScreenFrameBuffer(3, 1);
        ASSERT_NE(small, 0u);
        // 3 pixels of 2 bytes make 6: rows are not padded to a multiple of 4, and the tests' pixel
        // vectors count on that.
        EXPECT_EQ(nEnvFrameBuffer(env, small)->bytesPerLine, 6);
        EXPECT_EQ(nEnvFrameBuffer(env, small)->bitsPerPixel, 16);
        EXPECT_EQ(api.MC_grpGetScreenFrameBuffer(1), 0u);

        MCGraphicsContext ctx;
        api.MC_grpInitContext(&ctx);
        api.MC_grpSetContext(&ctx, MC_GRP_FOREGROUND,
                             reinterpret_cast<const void*>(intptr_t(0x1234)));
        MCFrameBuffer fb = api.MC_grpCreateOffScreenFrameBuffer(10, 10);
        // The fill covers -5 to 4 both ways, so 5 by 5 pixels in the top left corner remain of it.
        api.MC_grpFillRect(fb, -5, -5, 10, 10, &ctx);
        std::vector<uint16_t> px = framePixels(env, fb);
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++)
                EXPECT_EQ(px[y * 10 + x], (x < 5 && y < 5) ? 0x1234 : 0) << x << "," << y;

        // A clip wholly outside the frame buffer: no text.
        MCFrameBuffer blank = api.MC_grpCreateOffScreenFrameBuffer(40, 20);
        // The clip starts at column 50 of a frame buffer 40 wide, so the two share nothing. The
        // string and the rectangle would show if the clip were replaced by the frame buffer's
        // edges instead of cut with them.
        MCRect outside{50, 0, 90, 20};
        api.MC_grpSetContext(&ctx, MC_GRP_CLIP, &outside);
        api.MC_grpDrawString(blank, 0, 15, "Hello", -1, &ctx);
        api.MC_grpDrawRect(blank, 0, 0, 30, 10, &ctx);
        for (uint16_t v : framePixels(env, blank)) ASSERT_EQ(v, 0);
        // The narrowed clip is the caller's again afterwards, as is a clip that was off.
        MCRect inside{2, 3, 30, 17}, back{};
        api.MC_grpSetContext(&ctx, MC_GRP_CLIP, &inside);
        api.MC_grpDrawArc(blank, -10, -10, 80, 80, 0, 360, &ctx);
        api.MC_grpGetContext(&ctx, MC_GRP_CLIP, &back);
        EXPECT_EQ(std::memcmp(&back, &inside, sizeof back), 0);
        api.MC_grpSetContext(&ctx, MC_GRP_CLIP, nullptr);
        api.MC_grpFillArc(blank, -10, -10, 80, 80, 0, 360, &ctx);
        // Bit 0 of the first word is the clip switch. A narrowed clip left behind by the arc would
        // show here as a set bit.
        EXPECT_EQ(ctx.word[0] & 1, 0) << "clipping is off again";

        // Images: properties, a still PNG's next frame.
        Bytes png = pngOf(5, 4);
        MCImage image = 0;
        ASSERT_EQ(api.MC_grpCreateImage(&image, sysBytes(env, png), 0, int32_t(png.size())), 1);
        // Properties 4 and 5 answer width and height. Property 6 answers 16, the depth of the
        // decoded pixels, not the 24 bits of the PNG.
        EXPECT_EQ(api.MC_grpGetImageProperty(image, 4), 5);
        EXPECT_EQ(api.MC_grpGetImageProperty(image, 5), 4);
        EXPECT_EQ(api.MC_grpGetImageProperty(image, 6), 16);
        EXPECT_EQ(api.MC_grpGetImageProperty(image, 7), 0);
        EXPECT_EQ(api.MC_grpGetImageProperty(0, 1), -9);
        // A still picture has no next frame and answers 1, as an animation does at its end; -9 is
        // the answer to a bad handle.
        EXPECT_EQ(api.MC_grpDecodeNextImage(image), 1);
        EXPECT_EQ(api.MC_grpDecodeNextImage(0), -9);
        api.MC_grpDestroyImage(image);

        // Display 1 of MC_grpFlushLcd is display 2 of the handset: refused. Display 0 flushes.
        static int flushes;
        // A static keeps its value when the test is repeated in one process, so it is set back by
        // hand.
        flushes = 0;
        // The hook captures nothing, so the counter it raises has to be static.
        LcdBlitHook old = lcdSetBlitHook(
            [](const uint16_t*, int32_t, int32_t, int32_t, int32_t, int32_t) { flushes++; });
        MCFrameBuffer screen = api.MC_grpGetScreenFrameBuffer(0);
        api.MC_grpFlushLcd(1, screen, 0, 0, 10, 10);
        EXPECT_EQ(flushes, 0);
        // 5 by 5 pixels of the area are on the screen, which is enough for one flush.
        api.MC_grpFlushLcd(0, screen, -5, -5, 10, 10);
        EXPECT_EQ(flushes, 1);
        api.MC_grpFlushLcd(0, screen, 200, 0, 10, 10); // nothing left of it
        EXPECT_EQ(flushes, 1);
        // Puts the earlier hook back, so that later tests do not flush into this counter.
        lcdSetBlitHook(old);

        // Colours and the display.
        int32_t r = -1, g = -1, b = -1;
        // White survives the trip through 16 bits. A colour that loses low bits on the way may
        // come back changed, so it would not do for this comparison.
        int32_t pixel = api.MC_grpGetPixelFromRGB(255, 255, 255);
        EXPECT_EQ(env->ext.MC_grpGetRGBFromPixel(pixel, &r, &g, &b), pixel);
        EXPECT_EQ(r << 16 | g << 8 | b, 0xFFFFFF);
        MCLcdInfo info{};
        EXPECT_EQ(api.MC_grpGetDisplayInfo(0, &info), 1);
        EXPECT_EQ(info.width, W);
        EXPECT_EQ(info.height, H);
        MCLcdInfo untouched{};
        EXPECT_EQ(api.MC_grpGetDisplayInfo(2, &untouched), -9) << "no display 2: nothing copied";
        EXPECT_EQ(untouched.width, 0);
        EXPECT_EQ(api.MC_grpGetFontHeight(api.MC_grpGetFont(0, 0, 0)) > 0, true);
        EXPECT_GT(api.MC_grpGetStringWidth(api.MC_grpGetFont(0, 0, 0), "ab", -1), 0);
    });
}

// Guards around a frame buffer: system blocks allocated right before and after it.
struct Guarded {
    MCRef before, after;
    MCFrameBuffer fb;
    // The order of the three allocations is what puts the guards on either side of the frame
    // buffer. Moving one of them would let a stray write miss the guards unseen.
    explicit Guarded(NEnv* env, int w, int h) {
        before = env->api.rvk_allocSysBytes(64);
        fb = env->api.MC_grpCreateOffScreenFrameBuffer(w, h);
        after = env->api.rvk_allocSysBytes(64);
        std::memset(nEnvData(env, before), 0x5A, 64);
        std::memset(nEnvData(env, after), 0x5A, 64);
    }
    // Checks the 128 guard bytes for the fill value 0x5A. The colour 0x7777 has no such byte, so a
    // stray pixel of it shows.
    bool intact(NEnv* env) const {
        for (MCRef g : {before, after})
            for (int i = 0; i < 64; i++)
                if (static_cast<uint8_t*>(nEnvData(env, g))[i] != 0x5A) return false;
        return true;
    }
};

TEST(CletGraphics, NothingOutsideTheFrameBufferIsReadOrWritten) {
    onCletVm([&](NEnv* env) {
        auto& api = env->api;
        MCGraphicsContext ctx;
        api.MC_grpInitContext(&ctx);
        api.MC_grpSetContext(&ctx, MC_GRP_FOREGROUND,
                             reinterpret_cast<const void*>(intptr_t(0x7777)));
        Guarded g(env, 20, 10);
        // Fills, lines and copies with the origin far off to either side.
        for (MCPoint origin : {MCPoint{100, 0}, MCPoint{-100, 0}, MCPoint{15, 8},
                               MCPoint{INT32_MAX, INT32_MIN}, MCPoint{0, 5}}) {
            // With the origin INT32_MAX, INT32_MIN the corners leave 32 bits: the fill's right
            // edge would be INT32_MAX + 200 and its top INT32_MIN - 200. The sums have to be cut
            // without wrapping round into the frame buffer.
            api.MC_grpSetContext(&ctx, MC_GRP_ORIGIN, &origin);
            api.MC_grpFillRect(g.fb, -200, -200, 400, 400, &ctx);
            api.MC_grpDrawLine(g.fb, -500, -3, 500, 30, &ctx);
            // 19, 9 is the last pixel of the 20 by 10 frame buffer, so each origin of the list
            // moves it outside: 0, 5 puts it on row 14.
            api.MC_grpPutPixel(g.fb, 19, 9, &ctx);
            api.MC_grpCopyArea(g.fb, -5, -5, 40, 40, 10, 5, &ctx);
            std::vector<uint32_t> rgb(100 * 100, 0x00FF00);
            api.MC_grpSetRGBPixels(g.fb, -30, -30, 100, 100, rgb.data(), 400, &ctx);
            ASSERT_TRUE(g.intact(env)) << origin.x << "," << origin.y;
        }
        api.MC_grpSetContext(&ctx, MC_GRP_ORIGIN, nullptr);
        // The screen's pixels sit in host memory: ASan sees a write past them.
        MCFrameBuffer screen = api.MC_grpGetScreenFrameBuffer(0);
        // From 150, 40 the screen has 10 columns and 8 rows left, so most of the blocks drawn
        // below lie past its end.
        MCPoint far{150, 40};
        api.MC_grpSetContext(&ctx, MC_GRP_ORIGIN, &far);
        api.MC_grpFillRect(screen, 0, 0, 100, 100, &ctx);
        api.MC_grpCopyFrameBuffer(screen, 0, 0, 50, 50, g.fb, 0, 0, &ctx);
        // Back to origin 0, 0. Without this the fill of src below would start at 150, 40, outside
        // its 8 by 4 pixels, and the copy would find nothing to show.
        api.MC_grpSetContext(&ctx, MC_GRP_ORIGIN, nullptr);

        // Copy sources are cut to their own frame buffer.
        Guarded src(env, 8, 4);
        api.MC_grpFillRect(src.fb, 0, 0, 8, 4, &ctx);
        MCFrameBuffer dst = api.MC_grpCreateOffScreenFrameBuffer(30, 30);
        // The source corner lies 3 columns and 2 rows before the frame buffer, and the target
        // shifts along with the cut. Source pixel 0, 0 lands at 3, 2, so the block fills columns 3
        // to 10 and rows 2 to 5, and the rest of dst stays 0.
        api.MC_grpCopyFrameBuffer(dst, 0, 0, 30, 30, src.fb, -3, -2, &ctx);
        std::vector<uint16_t> px = framePixels(env, dst);
        for (int y = 0; y < 30; y++)
            for (int x = 0; x < 30; x++)
                ASSERT_EQ(px[y * 30 + x], (x >= 3 && x < 11 && y >= 2 && y < 6) ? 0x7777 : 0)
                    << x << "," << y;
        api.MC_grpCopyArea(dst, 0, 0, 30, 30, 25, 25, &ctx); // source mostly past the end
        api.MC_grpCopyArea(screen, 0, 0, W, H, 150, 40, &ctx);

        // Reads: only the part inside; the rest of the output stays as it was.
        std::vector<uint32_t> out(40 * 20, 0xDEADBEEF);
        // Source pixel 0, 0 lands in column 4, row 2 of the output. The 8 by 4 pixels therefore
        // replace the marker in columns 4 to 11 and rows 2 to 5.
        api.MC_grpGetRGBPixels(src.fb, -4, -2, 40, 20, out.data(), 40 * 4);
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 40; x++) {
                bool inside = x >= 4 && x < 12 && y >= 2 && y < 6;
                ASSERT_EQ(out[y * 40 + x] == 0xDEADBEEF, !inside) << x << "," << y;
            }
        std::vector<uint32_t> all(size_t(W) * H);
        // The output holds W * H values, but the area asked for is 50 larger both ways. Writing
        // the extra rows would run past the end of the vector.
        api.MC_grpGetRGBPixels(screen, 0, 0, W + 50, H + 50, all.data(), W * 4);

        // Encoding: the area inside the frame buffer.
        int32_t length = -1;
        MCRef bmp = api.MC_grpEncodeImage(src.fb, -5, -5, 1000, 1000, &length);
        ASSERT_NE(bmp, 0u);
        // The area is cut to the 8 by 4 frame buffer. A BMP has 54 bytes of headers and rows of 3
        // bytes a pixel rounded up to a multiple of 4, here 24, so the length is 54 + 4 * 24 =
        // 150.
        EXPECT_EQ(length, 54 + 4 * ((3 * 8 + 3) & ~3));
        const uint8_t* head = static_cast<const uint8_t*>(nEnvData(env, bmp));
        // The BMP header keeps the width at byte 18 and the height at byte 22, lowest byte first.
        EXPECT_EQ(head[18] | head[19] << 8, 8);
        EXPECT_EQ(head[22] | head[23] << 8, 4);
        // Column 8 is the first one past the frame buffer, so nothing is left to encode: the
        // handle is 0 and the length is set to 0 as well.
        EXPECT_EQ(api.MC_grpEncodeImage(src.fb, 8, 0, 5, 5, &length), 0u);
        EXPECT_EQ(length, 0);
        EXPECT_NE(api.MC_grpEncodeImage(screen, 100, 30, 500, 500, &length), 0u);
        // From 100, 30 the screen has 60 by 18 pixels left. A row is 180 bytes and needs no
        // padding, which makes 54 + 18 * 180 = 3294.
        EXPECT_EQ(length, 54 + 18 * ((3 * 60 + 3) & ~3));
        EXPECT_TRUE(src.intact(env));
        EXPECT_TRUE(g.intact(env));
    });
}

TEST(CletGraphics, AnimatedGifStepsThroughItsFramesAndLetsItsArrayGo) {
    onCletVm([&](NEnv* env) {
        auto& api = env->api;
        Bytes gif = threeFrameGif();
        MCRef bytes = sysBytes(env, gif);
        MCImage image = 0;
        ASSERT_EQ(api.MC_grpCreateImage(&image, bytes, 0, int32_t(gif.size())), 1);
        EXPECT_EQ(api.MC_grpGetImageProperty(image, 1), 1) << "more frames";
        // Property 2 is the current frame's delay in milliseconds: the 10 hundredths stored in the
        // file give 100.
        EXPECT_EQ(api.MC_grpGetImageProperty(image, 2), 100);
        MCFrameBuffer frame = api.MC_grpGetImageFrameBuffer(image);
        // Reads pixel 5, because pixels 0, 1 and 2 are the transparent ones of the three frames.
        // Pixel 5 has the frame's own colour in each of them.
        auto firstPixel = [&] { return framePixels(env, frame)[5]; };
        EXPECT_EQ(firstPixel(), MH_fbRgbToPixel(0xFF0000));
        // The transparent index drew through the mask: the first frame's first pixel keeps what was
        // there.
        MCGraphicsContext ctx;
        api.MC_grpInitContext(&ctx);
        api.MC_grpSetContext(&ctx, MC_GRP_FOREGROUND,
                             reinterpret_cast<const void*>(intptr_t(0x0841)));
        MCFrameBuffer fb = api.MC_grpCreateOffScreenFrameBuffer(8, 6);
        api.MC_grpFillRect(fb, 0, 0, 8, 6, &ctx);
        api.MC_grpDrawImage(fb, 0, 0, 8, 6, image, 0, 0, &ctx);
        std::vector<uint16_t> px = framePixels(env, fb);
        EXPECT_EQ(px[0], 0x0841);
        EXPECT_EQ(px[1], MH_fbRgbToPixel(0xFF0000));
        // 0 says that a frame was decoded and more follow, 1 that the pass is over. A caller
        // looping over the frames stops at 1, but still has to show the frame decoded by that
        // call.
        EXPECT_EQ(api.MC_grpDecodeNextImage(image), 0);
        EXPECT_EQ(api.MC_grpGetImageProperty(image, 2), 200);
        EXPECT_EQ(firstPixel(), MH_fbRgbToPixel(0x00FF00));
        // The third frame is drawn with its own delay and, the trailer following it, the pass
        // ends with it: the answer is 1.
        EXPECT_EQ(api.MC_grpDecodeNextImage(image), 1);
        EXPECT_EQ(firstPixel(), MH_fbRgbToPixel(0x0000FF));
        EXPECT_EQ(api.MC_grpGetImageProperty(image, 2), 300);
        EXPECT_EQ(api.MC_grpGetImageProperty(image, 1), 0);
        // Further calls after the end keep answering 1 and leave the last frame in place.
        EXPECT_EQ(api.MC_grpDecodeNextImage(image), 1);
        EXPECT_EQ(api.MC_grpDecodeNextImage(image), 1);
        EXPECT_EQ(firstPixel(), MH_fbRgbToPixel(0x0000FF));
        // The kept array was released at the end: no longer a system block, the collector
        // takes it once nothing refers to it.
        ASSERT_NE(liveBody(bytes), nullptr);
        // bytes is still a live block here, but without the system mark, so the image has given up
        // its hold on the array.
        EXPECT_EQ(liveBody(bytes)[0] & kHeaderSystem, 0u);
        api.MC_grpDestroyImage(image);
        // Only the caller's own system arrays become images.
        MCRef plain = rvk_newArray(primitiveArrayClasses[8], int32_t(gif.size()));
        // The length is right but the array is an ordinary one, not a system block, so the answer
        // is -9 before its contents matter.
        EXPECT_EQ(api.MC_grpCreateImage(&image, plain, 0, int32_t(gif.size())), -9);
        EXPECT_EQ(api.MC_grpCreateImage(nullptr, sysBytes(env, gif), 0, int32_t(gif.size())), -9);
        // Forty equal bytes are no picture. That answers -2, apart from the -9 for arguments that
        // are refused.
        Bytes junk(40, 7);
        EXPECT_EQ(api.MC_grpCreateImage(&image, sysBytes(env, junk), 0, 40), -2);
    });
}

// The handle test's two programs: the system program cletapp.Owner runs these as its natives,
// and the Clet program cletapp.Meddler gets its handles.
std::function<void()> ownerMakes, ownerChecks;

// Both closures share the handles and snapshots below by reference: ownerMakes fills them and
// ownerChecks compares against them. These locals therefore have to live until runVm returns, and
// make has to run before check.
TEST(CletGraphics, AnotherProgramsHandlesStaleAndForgedOnesChangeNothing) {
    ScratchDir root;
    MH_fsSetRoot((root / "W").string());
    std::filesystem::create_directories(root / "W/apps/clet");
    std::filesystem::copy_file(std::string(CLET_ARCHIVES) + "/cletapp.jar",
                               root / "W/apps/clet/cletapp.jar");
    char programEnv[64] = {}; // no rights, a private folder of its own
    // The folder's path starts at byte 16 of the 64-byte record; the zeros around it end the
    // string.
    std::strcpy(programEnv + 16, "/W/pri/clet/");
    std::ofstream(root / "W/apps/clet/__env__", std::ios::binary).write(programEnv, 64);
    bindStubFont();
    NEnv* env = nEnvTable();
    auto& api = env->api;
    MCGraphicsContext ctx;
    MCFrameBuffer fb = 0;
    MCImage image = 0;
    MCCanvas canvas = 0;
    MCComponent list = 0;
    std::vector<uint16_t> before, imageBefore;
    int32_t started = 0;
    // Runs as a native of the first program, so what it creates belongs to that program. It draws
    // first, then takes its snapshots, and starts the other program last; a snapshot taken after
    // that could already hold the changes it is meant to reveal.
    ownerMakes = [&] {
        api.MC_grpInitContext(&ctx);
        api.MC_grpSetContext(&ctx, MC_GRP_FOREGROUND,
                             reinterpret_cast<const void*>(intptr_t(0x4321)));
        fb = api.MC_grpCreateOffScreenFrameBuffer(8, 8);
        api.MC_grpFillRect(fb, 0, 0, 4, 4, &ctx); // two colours: a copy would show
        Bytes png = pngOf(4, 4);
        ASSERT_EQ(api.MC_grpCreateImage(&image, sysBytes(env, png), 0, int32_t(png.size())), 1);
        canvas = api.MC_uiCreateCanvas();
        list = api.MC_uiCreateComponent(&canvas, api.MC_uiLookupClass("ListComponent"));
        ASSERT_NE(list, 0u);
        ASSERT_EQ(api.MC_uiListAddItem(list, "one", 0), 0);
        before = framePixels(env, fb);
        imageBefore = framePixels(env, api.MC_grpGetImageFrameBuffer(image));
        // Handles travel as decimal text, since program arguments are strings. The array keeps
        // them alive while MC_kernelExecute reads their c_str pointers; the 4 before them is their
        // number.
        const std::string handles[] = {std::to_string(fb), std::to_string(image),
                                       std::to_string(list), std::to_string(canvas)};
        started = api.MC_kernelExecute("104cletapp.Meddler:/W/apps/clet/cletapp.jar", 4,
                                       handles[0].c_str(), handles[1].c_str(),
                                       handles[2].c_str(), handles[3].c_str());
    };
    ownerChecks = [&] {
        // The meddler has ended: what it drew, destroyed or added left no trace.
        EXPECT_EQ(framePixels(env, fb), before);
        EXPECT_EQ(framePixels(env, api.MC_grpGetImageFrameBuffer(image)), imageBefore);
        EXPECT_EQ(api.MC_grpGetImageProperty(image, 4), 4);
        char text[8] = {};
        EXPECT_EQ(api.MC_uiListGetItem(list, 0, text, 8, nullptr), 1);
        EXPECT_STREQ(text, "one");
        EXPECT_EQ(api.MC_uiListGetItem(list, 1, text, 8, nullptr), 0) << "nothing added";

        // The screen and an image's frame buffer are not destroyed; forged handles do nothing.
        MCFrameBuffer imageFb = api.MC_grpGetImageFrameBuffer(image);
        api.MC_grpDestroyOffScreenFrameBuffer(api.MC_grpGetScreenFrameBuffer(0));
        api.MC_grpDestroyOffScreenFrameBuffer(imageFb);
        EXPECT_EQ(framePixels(env, imageFb), imageBefore);
        for (MCRef forged : {MCRef(1), MCRef(12345), MCRef(0xFFFFFFF1u), list, canvas}) {
            // Besides invented numbers the list holds two real handles of the wrong kind, a
            // component and a canvas. A live handle is thus not enough: the call has to check what
            // it names.
            api.MC_grpFillRect(forged, 0, 0, 4, 4, &ctx);
            api.MC_grpDestroyImage(forged);
            EXPECT_EQ(api.MC_grpGetImageProperty(forged, 4), -9);
        }
        // A genuine system block that was never a frame buffer; drawing must not take its bytes
        // for a frame buffer's description.
        MCRef plain = api.rvk_allocSysBytes(20);
        api.MC_grpFillRect(plain, 0, 0, 4, 4, &ctx);
        EXPECT_EQ(api.MC_uiListAddItem(fb, "x", 0), 0);

        // Destroying twice: the second does nothing, also once the handle is reused.
        api.MC_grpDestroyOffScreenFrameBuffer(fb);
        api.MC_grpDestroyOffScreenFrameBuffer(fb);
        // fb is stale by now, and the fill has to notice that instead of writing to the freed
        // block.
        api.MC_grpFillRect(fb, 0, 0, 8, 8, &ctx);
        api.MC_grpDestroyImage(image);
        api.MC_grpDestroyImage(image);
        EXPECT_EQ(api.MC_grpGetImageProperty(image, 1), -9);
        // 1 says that the component was destroyed, 0 that there was nothing to destroy, so the
        // second call tells the stale handle apart.
        EXPECT_EQ(api.MC_uiDestroyComponent(list), 1);
        EXPECT_EQ(api.MC_uiDestroyComponent(list), 0);
        // The address is readable memory but no component class, so the call has to look it up
        // among the registered classes rather than follow it.
        MCComponentClass* forgedClass = reinterpret_cast<MCComponentClass*>(&ctx);
        EXPECT_EQ(api.MC_uiCreateComponent(&canvas, forgedClass), 0u)
            << "a class outside the registry";
    };
    VmRunOptions o;
    o.classPath = std::string(CLET_ARCHIVES) + "/launcher.jar";
    o.mainClass = "org.kwis.msp.lcdui.Main";
    o.arguments = "cletapp.Owner";
    o.heapBytes = 1u << 20;
    // Binds the two natives before any Java code runs. bindTestNatives answers an empty string on
    // success, otherwise the expectation prints what it returned. The small lambdas look up
    // ownerMakes and ownerChecks when they are called.
    o.beforeRun = [] {
        EXPECT_EQ(bindTestNatives("cletapp/Owner", {{"()V+make", [] { ownerMakes(); }},
                                                    {"()V+check", [] { ownerChecks(); }}}),
                  "");
    };
    const VmRunResult r = runVm(o);
    // The root is global to the process, so it is set to W again for whatever runs after this
    // test.
    MH_fsSetRoot("W");
    // Without this check a program that failed to start would pass the comparisons above, having
    // touched nothing.
    EXPECT_EQ(started, 1);
    // Every call of the Clet program on the first one's handles was refused or did nothing.
    EXPECT_NE(programOutput(r.console)
                  .find("meddler: untouched 1 encoded 0 property -9 frame 0 added 0 removed 0 "
                        "got 0 name none component 0 destroyed 0\n"),
              std::string::npos)
        << r.console;
}

} // namespace
