// Runs a byte string as drawing commands on a small frame buffer with the clip narrowed to it,
// as every caller does: no primitive may write outside, whatever the coordinates.
#include <cstdint>
#include <cstring>
#include <vector>

#include "graphics/gfx.h"

namespace {

// Turns the input into at most 64 drawing steps on a 37 x 23 frame buffer of 16-bit pixels. A step
// reads an operation, a clip rectangle, an origin, a drawing mode and coordinates from Reader,
// then calls one primitive, or two for polygons. The context is set up once per input, so settings
// can carry over between steps. Guard rows are compared after the last step.
constexpr int32_t kW = 37, kH = 23, kGuard = 64;

struct Reader {
    const uint8_t* p;
    size_t n;
    // Takes up to four bytes and leaves the rest of the value zero, so a step that runs out of
    // input still finishes, with zeros for what is missing.
    int32_t word() {
        int32_t v = 0;
        size_t k = n < 4 ? n : 4;
        std::memcpy(&v, p, k);
        p += k;
        n -= k;
        return v;
    }
    // Mostly small values, sometimes extreme ones.
    int32_t coord() {
        int32_t v = word();
        // Values with bit 30 set pass unchanged, which covers huge numbers and also -1. Others are
        // folded near the frame: 250 becomes 50 - 80 = -30.
        return (v & 0x40000000) ? v : (v % 200) - 80;
    }
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (gfx_init(), true);
    (void)ready;
    // Guard rows above and below catch any write outside the frame buffer.
    std::vector<uint16_t> memory(size_t(kW) * (kH + 2 * kGuard), 0xBEEF);
    uint16_t* pixels = memory.data() + size_t(kW) * kGuard;
    Reader in{data, size};
    GraphicsContext ctx{};
    gfx_init_context(&ctx);
    for (int step = 0; step < 64 && in.n; ++step) {
        uint8_t op = in.byte();
        Rect clip{in.byte() % kW, in.byte() % kH, 0, 0};
        // The divisor is at least 1 because x0 is at most 36, and x1 falls between x0 + 1 and 37,
        // so the clip has at least one column and stays inside the frame. The next line does the
        // same for rows.
        clip.x1 = clip.x0 + 1 + in.byte() % (kW - clip.x0);
        clip.y1 = clip.y0 + 1 + in.byte() % (kH - clip.y0);
        Point origin{in.coord(), in.coord()};
        gfx_set_context(&ctx, kGfxItemOrigin, reinterpret_cast<intptr_t>(&origin));
        gfx_set_context(&ctx, kGfxItemClip, 0);
        ctx.flags |= kGfxClipOn;
        // Written directly after the calls above, so the rectangle chosen here is the one in force
        // when the primitive runs.
        ctx.clipX0 = clip.x0, ctx.clipY0 = clip.y0, ctx.clipX1 = clip.x1, ctx.clipY1 = clip.y1;
        switch (in.byte() % 4) {
        case 1: gfx_set_context(&ctx, kGfxItemXorMode, 1); break;
        case 2: gfx_set_context(&ctx, kGfxItemStrokeStyle, 1); break;
        case 3: gfx_set_context(&ctx, kGfxItemBlendLevel, in.byte()); break;
        default: gfx_set_context(&ctx, kGfxItemBlendLevel, 255); break;
        }
        int32_t a = in.coord(), b = in.coord(), c = in.coord(), d = in.coord();
        switch (op % 10) {
        case 0: gfx_put_pixel(pixels, kW * 2, a, b, &ctx); break;
        case 1: gfx_draw_line(pixels, kW * 2, a, b, c, d, &ctx); break;
        case 2: gfx_draw_rect(pixels, kW * 2, a, b, c, d, &ctx); break;
        case 3: gfx_fill_rect(pixels, kW * 2, a, b, c, d, &ctx); break;
        case 4: gfx_draw_arc(pixels, kW * 2, a, b, c, d, in.word(), in.word(), &ctx); break;
        case 5: gfx_fill_arc(pixels, kW * 2, a, b, c, d, in.word(), in.word(), &ctx); break;
        case 6: {
            // Three to eight points, filled and then outlined from the same list.
            std::vector<Point> pts(3 + in.byte() % 6);
            for (Point& p : pts) p = {in.coord(), in.coord()};
            gfx_fill_polygon(pixels, kW * 2, int32_t(pts.size()), pts.data(), in.byte() & 1, &ctx);
            gfx_draw_polygon(pixels, kW * 2, int32_t(pts.size()), pts.data(), &ctx);
            break;
        }
        case 7: gfx_draw_vline(pixels, kW * 2, a, b, c, &ctx); break;
        case 8: gfx_draw_hline(pixels, kW * 2, a, b, c, &ctx); break;
        default: {
            uint32_t rgb[16];
            for (uint32_t& w : rgb) w = uint32_t(in.word());
            gfx_draw_rgb_pixels(pixels, kW * 2, a, b, 4, 4, rgb, 16, &ctx);
            break;
        }
        }
    }
    // Checks both guards in one pass, the upper from its start and the lower from its end, 64 rows
    // of 37 pixels each.
    for (int32_t i = 0; i < kW * kGuard; ++i)
        if (memory[i] != 0xBEEF || memory[memory.size() - 1 - i] != 0xBEEF) __builtin_trap();
    return 0;
}
