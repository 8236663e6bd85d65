/*
 * Builds a frame from a chunk of drawing commands. saf_begin_frame stores the target and chunk in
 * the shared Composer and paints the background; each saf_run_command then carries out one command
 * at the cursor. A place command is parsed, boxed by saf_place_box, turned into a Mapping and
 * drawn by a renderer chosen from a table; 1- and 2-bit objects in modes 1 and 3 go through two
 * scratch planes that are merged into the frame. Other commands go to the vector routines or the
 * area fills. The chunk and the target's buffers must stay valid until the last command has run.
 */
#include "codec/saf_compose.h"

#include "codec/saf_vector.h"

#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

namespace {

// A full turn is 256 steps and 1.0 is 16384, which fits int16_t at both signs. Angle 64 gives sine
// 16384 and cosine 0.
struct Trig {
    int16_t sine[256];
    int16_t cosine[256];
    Trig() {
        for (int a = 0; a < 256; a++) {
            double t = 2 * std::numbers::pi * a / 256;
            sine[a] = static_cast<int16_t>(std::lround(16384 * std::sin(t)));
            cosine[a] = static_cast<int16_t>(std::lround(16384 * std::cos(t)));
        }
    }
};

const Trig& trig() {
    static const Trig t;
    return t;
}

// How frame pixels map to object pixels for one placement.
struct Mapping {
    int X, Y;             // origin
    int w, h;             // object size
    int64_t stepX, stepY; // source step in 1/256 pixel
    int64_t s, c;         // sine and cosine, 16384-scaled
    bool flipX, flipY, rot, scale;
};

// Maps frame offset (dx, dy) from the origin to an object pixel; false outside the object.
template <bool FlipX, bool FlipY, bool Rot, bool Scale, bool Checked>
inline bool mapTo(const Mapping& m, int dx, int dy, int& sx, int& sy) {
    // Turns the frame offset back into object space, the inverse of the turn that saf_place_box
    // uses for its corners. 8192 is half a unit at 14 fraction bits; with scaling the step brings
    // 8 more bits, hence the shift by 22.
    if constexpr (Rot) {
        int64_t u = dx * m.c + dy * m.s + 8192;
        int64_t v = dy * m.c - dx * m.s + 8192;
        if constexpr (Scale) {
            sx = static_cast<int>((m.stepX * u) >> 22);
            sy = static_cast<int>((m.stepY * v) >> 22);
        } else {
            sx = static_cast<int>(u >> 14);
            sy = static_cast<int>(v >> 14);
        }
    } else if constexpr (Scale) {
        // With a step of 512, offset 4 reads object pixel 8; with a step of 128, offsets 4 and 5
        // both read pixel 2.
        sx = static_cast<int>((dx * m.stepX) >> 8);
        sy = static_cast<int>((dy * m.stepY) >> 8);
    } else {
        sx = dx;
        sy = dy;
    }
    // Negative coordinates turn into huge unsigned values, so one comparison covers both sides.
    // Without rotation the renderers skip the test and rely on the box from saf_place_box to keep
    // the source inside the object.
    if constexpr (Rot || Checked) {
        if (static_cast<unsigned>(sx) >= static_cast<unsigned>(m.w) ||
            static_cast<unsigned>(sy) >= static_cast<unsigned>(m.h))
            return false;
    }
    // Mirroring comes after the bounds test, so it works on coordinates known to be in range.
    if constexpr (FlipX) sx = m.w - 1 - sx;
    if constexpr (FlipY) sy = m.h - 1 - sy;
    return true;
}

// The same with the flags chosen at run time, for the silhouette tests.
bool mapPoint(const Mapping& m, int dx, int dy, int& sx, int& sy) {
    // The bit order must match the template arguments in HM_MAP_CASE. The cases ask for the bounds
    // test, because the silhouette code probes points that can lie outside the object.
    int i = m.flipX | m.flipY << 1 | m.rot << 2 | m.scale << 3;
    switch (i) {
#define HM_MAP_CASE(n)                                                                             \
    case n:                                                                                        \
        return mapTo<(n & 1) != 0, (n & 2) != 0, (n & 4) != 0, (n & 8) != 0, true>(m, dx, dy, sx,  \
                                                                                   sy);
        HM_MAP_CASE(0)
        HM_MAP_CASE(1) HM_MAP_CASE(2) HM_MAP_CASE(3) HM_MAP_CASE(4) HM_MAP_CASE(5) HM_MAP_CASE(6)
            HM_MAP_CASE(7) HM_MAP_CASE(8) HM_MAP_CASE(9) HM_MAP_CASE(10) HM_MAP_CASE(11)
                HM_MAP_CASE(12) HM_MAP_CASE(13) HM_MAP_CASE(14) HM_MAP_CASE(15)
#undef HM_MAP_CASE
    }
    return false;
}

// ---- renderers: one instance per flag combination, so the loops test no flags ----

template <bool FlipX, bool FlipY, bool Rot, bool Scale, bool Keyed>
void render8(const Mapping& m, const uint8_t* src, uint8_t* dst, int frameWidth, const SafBox& b,
             uint8_t key) {
    for (int i = b.y0; i <= b.y1; i++) {
        uint8_t* row = dst + static_cast<size_t>(i) * frameWidth;
        const int dy = i - m.Y;
        // Without horizontal change or key a row is one contiguous copy, and a vertical flip
        // merely selects another source row. The span is inclusive, hence the + 1.
        if constexpr (!FlipX && !Rot && !Scale && !Keyed) {
            const int sy = FlipY ? m.h - 1 - dy : dy;
            // memmove: an object without pixels of its own points into the free part of the
            // work buffer, where the mask planes lie.
            std::memmove(row + b.x0, src + static_cast<size_t>(sy) * m.w + (b.x0 - m.X),
                         static_cast<size_t>(b.x1 - b.x0 + 1));
            continue;
        }
        bool inside = false;
        for (int j = b.x0; j <= b.x1; j++) {
            int sx, sy;
            if (!mapTo<FlipX, FlipY, Rot, Scale, false>(m, j - m.X, dy, sx, sy)) {
                if (inside) break; // the rotated object is convex
                continue;
            }
            inside = true;
            const uint8_t v = src[static_cast<size_t>(sy) * m.w + sx];
            if (!Keyed || v != key) row[j] = v;
        }
    }
}

template <int Bpp>
inline unsigned getPixel(const uint8_t* row, int x) {
    const unsigned bit = static_cast<unsigned>(x) * Bpp;
    // For 2-bit pixels, x = 5 starts at bit 10, which is byte 1 with a shift of 8 - 2 - 2 = 4.
    return (row[bit >> 3] >> (8 - Bpp - (bit & 7))) & ((1u << Bpp) - 1);
}

template <int Bpp>
inline void setPixel(uint8_t* row, int x, unsigned v) {
    const unsigned bit = static_cast<unsigned>(x) * Bpp;
    const unsigned shift = 8 - Bpp - (bit & 7);
    const unsigned mask = ((1u << Bpp) - 1) << shift;
    row[bit >> 3] = static_cast<uint8_t>((row[bit >> 3] & ~mask) | (v << shift));
}

// Packed 1-, 2- and 4-bit pixels, most significant bits first.
template <int Bpp, bool FlipX, bool FlipY, bool Rot, bool Scale, bool Keyed>
void renderPacked(const Mapping& m, const uint8_t* src, uint8_t* dst, int frameStride,
                  const SafBox& b, uint8_t key) {
    // Object rows take whole bytes, rounded down; the Silhouette built in placeObject uses the
    // same stride, and the two have to agree.
    const int objectStride = m.w * Bpp / 8;
    for (int i = b.y0; i <= b.y1; i++) {
        uint8_t* row = dst + static_cast<size_t>(i) * frameStride;
        const int dy = i - m.Y;
        int j = b.x0;
        if constexpr (!FlipX && !Rot && !Scale && !Keyed) {
            // Byte-aligned rows are copied as whole bytes, the odd pixels after them singly.
            const int sx0 = b.x0 - m.X;
            // Both the frame and the object position must fall on a byte boundary. With 2-bit
            // pixels and x from 4 to 13, the 10 pixels give 2 whole bytes; j moves on to 12 and
            // the last two pixels go through the loop below.
            if ((b.x0 * Bpp) % 8 == 0 && (sx0 * Bpp) % 8 == 0) {
                const int sy = FlipY ? m.h - 1 - dy : dy;
                const int bytes = (b.x1 - b.x0 + 1) * Bpp / 8;
                std::memmove(row + b.x0 * Bpp / 8,
                             src + static_cast<size_t>(sy) * objectStride + sx0 * Bpp / 8,
                             static_cast<size_t>(bytes));
                j += bytes * 8 / Bpp;
            }
        }
        bool inside = false;
        for (; j <= b.x1; j++) {
            int sx, sy;
            if (!mapTo<FlipX, FlipY, Rot, Scale, false>(m, j - m.X, dy, sx, sy)) {
                if (inside) break;
                continue;
            }
            inside = true;
            const unsigned v = getPixel<Bpp>(src + static_cast<size_t>(sy) * objectStride, sx);
            if (!Keyed || v != key) setPixel<Bpp>(row, j, v);
        }
    }
}

using Renderer = void (*)(const Mapping&, const uint8_t*, uint8_t*, int, const SafBox&, uint8_t);

constexpr int flagIndex(bool flipX, bool flipY, bool rot, bool scale, bool keyed) {
    return flipX | flipY << 1 | rot << 2 | scale << 3 | keyed << 4;
}

template <size_t... I>
constexpr std::array<Renderer, sizeof...(I)> make8(std::index_sequence<I...>) {
    return {&render8<(I & 1) != 0, (I & 2) != 0, (I & 4) != 0, (I & 8) != 0, (I & 16) != 0>...};
}

template <int Bpp, size_t... I>
constexpr std::array<Renderer, sizeof...(I)> makePacked(std::index_sequence<I...>) {
    return {&renderPacked<Bpp, (I & 1) != 0, (I & 2) != 0, (I & 4) != 0, (I & 8) != 0,
                          (I & 16) != 0>...};
}

// Each table holds one renderer for each of the 32 combinations of the five flags.
constexpr auto kRender8 = make8(std::make_index_sequence<32>{});
constexpr auto kRender1 = makePacked<1>(std::make_index_sequence<32>{});
constexpr auto kRender2 = makePacked<2>(std::make_index_sequence<32>{});
constexpr auto kRender4 = makePacked<4>(std::make_index_sequence<32>{});

// ---- the silhouette of 1- and 2-bit objects (draw mode 1) ----

struct Plane {
    uint8_t* data;
    int stride, bpp;
    unsigned get(int x, int y) const {
        const unsigned bit = static_cast<unsigned>(x) * bpp;
        return (data[y * stride + (bit >> 3)] >> (8 - bpp - (bit & 7))) & ((1u << bpp) - 1);
    }
    void set(int x, int y) {
        const unsigned bit = static_cast<unsigned>(x) * bpp;
        data[y * stride + (bit >> 3)] |=
            static_cast<uint8_t>(((1u << bpp) - 1) << (8 - bpp - (bit & 7)));
    }
    void clear(int x, int y) {
        const unsigned bit = static_cast<unsigned>(x) * bpp;
        data[y * stride + (bit >> 3)] &=
            static_cast<uint8_t>(~(((1u << bpp) - 1) << (8 - bpp - (bit & 7))));
    }
    // Stores the byte holding (x, y) with only that pixel set.
    void mark(int x, int y) {
        const unsigned bit = static_cast<unsigned>(x) * bpp;
        data[y * stride + (bit >> 3)] =
            static_cast<uint8_t>(((1u << bpp) - 1) << (8 - bpp - (bit & 7)));
    }
    // Looks at the whole byte, so a set neighbour in the same byte counts as well.
    bool byteSet(int x, int y) const { return data[y * stride + (x * bpp >> 3)] != 0; }
};

// Finds the area an object covers, including holes inside its outline, so that mode 1 can replace
// the frame there. Plane 1 holds the object as rendered and plane 2 collects the mask. The order
// is markBorders, rowPass, then columnPass, as each step reads what the one before left in plane
// 2.
struct Silhouette {
    Mapping m;
    const uint8_t* object; // the object's pixels
    int objectStride, bpp;
    int W, H;
    SafBox box, outer; // clipped and unclipped
    bool hasClip;
    SafBox clip;
    Plane p1, p2;

    unsigned objectPixel(int sx, int sy) const {
        const unsigned bit = static_cast<unsigned>(sx) * bpp;
        return (object[sy * objectStride + (bit >> 3)] >> (8 - bpp - (bit & 7))) &
               ((1u << bpp) - 1);
    }

    // -1 outside the object, 1 when the object has set pixels on all four sides of the
    // point (rightward only within its whole bytes), else 0.
    int enclosed(int px, int py) const {
        const int dx = px - m.X, dy = py - m.Y;
        int sx, sy;
        if (!mapPoint(m, dx, dy, sx, sy)) return -1;
        // Pixels in whole bytes of an object row: a 2-bit object 13 wide has 4 pixels per byte, so
        // 12. Beyond them a point counts as not enclosed, except in a rotated object off its
        // origin column, where the right side is taken as given.
        const int whole = m.w / (8 / bpp) * (8 / bpp);
        bool right = false;
        if (sx >= whole) {
            if (!m.rot || dx == 0) return 0;
            right = true;
        }
        // The four scans start at the point itself, so a set object pixel counts as enclosed
        // straight away.
        for (int x = sx; !right && x < whole; x++) right = objectPixel(x, sy) != 0;
        bool left = false, down = false, up = false;
        for (int x = sx; !left && x >= 0; x--) left = objectPixel(x, sy) != 0;
        for (int y = sy; !down && y < m.h; y++) down = objectPixel(sx, y) != 0;
        for (int y = sy; !up && y >= 0; y--) up = objectPixel(sx, y) != 0;
        return right && left && down && up ? 1 : 0;
    }
    bool inFrame(int x, int y) const { return x >= 0 && x < W && y >= 0 && y < H; }

    void markBorders() {
        // Where the frame or the clip cuts the object, its outline is open. Enclosed points along
        // the cut are marked so that the passes find an edge there. The side columns go first
        // because mark overwrites a whole byte; the top and bottom rows then use set, which keeps
        // those marks.
        if (outer.x0 < 0 || hasClip) {
            const int x = hasClip ? clip.x0 : 0;
            for (int y = box.y0; y <= box.y1; y++)
                if (inFrame(x, y) && enclosed(x, y) == 1) p2.mark(x, y);
        }
        if (outer.x1 >= W || (hasClip && clip.x1 < W)) {
            const int x = hasClip && clip.x1 < W ? clip.x1 : W - 1;
            for (int y = box.y0; y <= box.y1; y++)
                if (inFrame(x, y) && enclosed(x, y) == 1) p2.mark(x, y);
        }
        if (outer.y0 < 0 || hasClip) {
            const int y = hasClip ? clip.y0 : 0;
            for (int x = box.x0; x <= box.x1; x++)
                if (inFrame(x, y) && enclosed(x, y) == 1) p2.set(x, y);
        }
        if (outer.y1 >= H || (hasClip && clip.y1 < H)) {
            const int y = hasClip && clip.y1 < H ? clip.y1 : H - 1;
            for (int x = box.x0; x <= box.x1; x++)
                if (inFrame(x, y) && enclosed(x, y) == 1) p2.set(x, y);
        }
    }

    // An edge search result; `found` false when there is none.
    struct Span {
        bool found;
        int a, b;
    };

    // The rows of the silhouette: plane 2 gets each row's span between the object's edges.
    // Answers false when the box holds no object pixel at all.
    bool rowPass() {
        Span prev{false, 0, 0};
        int start = box.y0;
        // If the top was cut, the first row already holds border marks; they serve as the previous
        // span and the pass starts one row lower. Otherwise no previous span exists at the first
        // row, so follow never looks at the row above the box.
        if ((box.y0 == 0 && outer.y0 < 0) || hasClip) {
            start = box.y0 + 1;
            prev = extent(p2, box.y0, true);
        }
        int end;
        // Marks in the bottom row mean the object goes on past the cut, so the pass runs down to
        // the row above it. Otherwise it stops at the last row with object pixels.
        if (extent(p2, box.y1, true).found) {
            end = box.y1 - 1;
        } else {
            end = box.y0 - 1;
            for (int y = box.y1; y >= box.y0 && end < box.y0; y--)
                if (extent(p1, y, true).found) end = y;
            if (end < box.y0) return false;
        }
        for (int y = start; y <= end; y++) {
            Span e = extent(p1, y, true);
            bool hasL = e.found, hasR = e.found;
            int l = e.a, r = e.b;
            // A mark at the box side takes the place of the edge found in plane 1, since the
            // object continues beyond it.
            if (p2.byteSet(box.x0, y)) hasL = true, l = box.x0;
            if (p2.byteSet(box.x1, y)) hasR = true, r = box.x1;
            if (prev.found) {
                // An edge that jumps inward by more than 5 pixels may be a gap in the outline.
                // With prev.a = 10 and l = 20, points 17 and 15 are probed; if either is enclosed
                // or outside the object, the edge stays at 10. An edge at 15 or less is accepted
                // as it is.
                if (hasL && l > prev.a + 5 &&
                    (enclosed(l - 3, y) != 0 || enclosed(prev.a + 5, y) != 0))
                    l = prev.a;
                if (hasR && r < prev.b - 5 &&
                    (enclosed(r + 3, y) != 0 || enclosed(prev.b - 5, y) != 0))
                    r = prev.b;
            }
            Span span =
                follow(prev, hasL, l, hasR, r, [&](int x) { return p1.get(x, y - 1) == 0; });
            if (span.found)
                for (int x = span.a; x <= span.b; x++) p2.set(x, y);
            prev = span;
        }
        return true;
    }

    // The columns: plane 2 is cleared above and below each column's span.
    void columnPass() {
        Span prev{false, 0, 0};
        int start = box.x0;
        // The same walk as rowPass with the axes exchanged, starting from the filled rows. For the
        // columns visited, a pixel stays in the mask only if it lies in both its row span and its
        // column span.
        if ((box.x0 == 0 && outer.x0 < 0) || hasClip) {
            start = box.x0 + 1;
            prev = extent(p2, box.x0, false);
        }
        int end;
        if (extent(p2, box.x1, false).found) {
            end = box.x1 - 1;
        } else {
            end = box.x0 - 1;
            for (int x = box.x1; x >= box.x0 && end < box.x0; x--)
                if (extent(p1, x, false).found) end = x;
        }
        for (int x = start; x <= end; x++) {
            Span e = extent(p1, x, false);
            bool hasT = e.found, hasB = e.found;
            int t = e.a, b = e.b;
            if (p2.byteSet(x, box.y0)) hasT = true, t = box.y0;
            if (p2.byteSet(x, box.y1)) hasB = true, b = box.y1;
            if (prev.found) {
                if (hasT && t > prev.a + 5 &&
                    (enclosed(x, t - 3) != 0 || enclosed(x, prev.a + 5) != 0))
                    t = prev.a;
                if (hasB && b < prev.b - 5 &&
                    (enclosed(x, b + 3) != 0 || enclosed(x, prev.b - 5) != 0))
                    b = prev.b;
            }
            Span span =
                follow(prev, hasT, t, hasB, b, [&](int y) { return p1.get(x - 1, y) == 0; });
            // A column without a span is cleared over the full height of the box.
            for (int y = box.y0; y <= box.y1; y++)
                if (!span.found || y < span.a || y > span.b) p2.clear(x, y);
            prev = span;
        }
    }

    // The first and last set pixel of a row (or column) of the box.
    Span extent(const Plane& p, int line, bool row) const {
        Span s{false, 0, 0};
        const int from = row ? box.x0 : box.y0, to = row ? box.x1 : box.y1;
        // Gaps between the first and last set pixel are ignored, which is how holes end up inside
        // the span.
        for (int k = from; k <= to; k++) {
            if ((row ? p.get(k, line) : p.get(line, k)) == 0) continue;
            if (!s.found) s.a = k;
            s.found = true;
            s.b = k;
        }
        return s;
    }

    // The span of this line from the edges found and the previous line's span: a line
    // with no edges keeps the previous span while the line before has a gap inside it.
    template <class ClearBefore>
    static Span follow(const Span& prev, bool hasA, int a, bool hasB, int b,
                       ClearBefore clearBefore) {
        // A missing edge is borrowed from the previous line: with a = 12 alone and a previous span
        // of 5 to 20 the result is 12 to 20. With no previous span the line shrinks to the single
        // edge pixel.
        if (hasA && hasB) return {true, a, b};
        if (hasA) return {true, a, prev.found ? prev.b : a};
        if (hasB) return {true, prev.found ? prev.a : b, b};
        if (!prev.found) return {false, 0, 0};
        for (int k = prev.a + 1; k < prev.b; k++)
            if (clearBefore(k)) return prev;
        return {false, 0, 0};
    }
};

// Mode 1: inside plane 2 the frame takes plane 1; mode 3: the frame ORs plane 1 in. Both
// go by 32-bit words, as a word of plane 2 that is 0 leaves its frame word alone.
void mergePlanes(uint8_t* frame, const uint8_t* p1, const uint8_t* p2, uint32_t bytes, int mode) {
    // Words are counted from the start of the plane, and the last one may be shorter than 4 bytes.
    for (uint32_t i = 0; i < bytes; i += 4) {
        const uint32_t n = bytes - i < 4 ? bytes - i : 4;
        if (mode == 3) {
            for (uint32_t k = 0; k < n; k++) frame[i + k] |= p1[i + k];
            continue;
        }
        bool any = false;
        for (uint32_t k = 0; k < n; k++) any = any || p2[i + k] != 0;
        if (!any) continue;
        // Plane 1 bits outside the mask still come through when their word holds some mask. Frame
        // 0xFF, mask 0x3C and object 0x18 give 0xC3 | 0x18 = 0xDB.
        for (uint32_t k = 0; k < n; k++)
            frame[i + k] = static_cast<uint8_t>((frame[i + k] & ~p2[i + k]) | p1[i + k]);
    }
}

// Repeats one pixel value across a byte, so that any pixel position can take its bits from the
// result. For 4 bits, multiplying by 17 copies the nibble: 10 gives 0xAA.
uint8_t packedPattern(int bpp, int colour) {
    switch (bpp) {
    case 1: return colour ? 0xFF : 0x00;
    case 2: return colour == 0 ? 0x00 : colour == 1 ? 0x55 : colour == 2 ? 0xAA : 0xFF;
    case 4: return static_cast<uint8_t>(colour * 17);
    default: return static_cast<uint8_t>(colour);
    }
}

void saf_invert_frame(uint8_t* bytes, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) bytes[i] = static_cast<uint8_t>(~bytes[i]);
}

// Everything outside the inclusive rectangle takes the pattern's bits.
void saf_fill_outside_rect_packed(uint8_t* frame, int stride, int width, int height,
                                  const SafBox& r, uint8_t pattern, int bpp) {
    // The pattern holds the colour at each pixel position, so masking it in place needs no shift
    // of the colour.
    const unsigned mask = (1u << bpp) - 1;
    for (int y = 0; y < height; y++) {
        uint8_t* row = frame + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; x++) {
            if (y >= r.y0 && y <= r.y1 && x >= r.x0 && x <= r.x1) continue;
            const unsigned bit = static_cast<unsigned>(x) * bpp;
            const unsigned shift = 8 - bpp - (bit & 7);
            row[bit >> 3] = static_cast<uint8_t>((row[bit >> 3] & ~(mask << shift)) |
                                                 (pattern & (mask << shift)));
        }
    }
}

void saf_fill_outside_rect_8(uint8_t* frame, int width, int height, const SafBox& r,
                             uint8_t colour) {
    for (int y = 0; y < height; y++) {
        uint8_t* row = frame + static_cast<size_t>(y) * width;
        if (y < r.y0 || y > r.y1) {
            std::memset(row, colour, static_cast<size_t>(width));
        } else {
            // The rectangle must already lie inside the frame; with r.x1 at or beyond the width,
            // the second length would go negative and turn into a huge size_t. drawCommand clamps
            // it beforehand.
            std::memset(row, colour, static_cast<size_t>(r.x0));
            std::memset(row + r.x1 + 1, colour, static_cast<size_t>(width - r.x1 - 1));
        }
    }
}

struct Composer {
    SafFrameTarget t{};
    const uint8_t* chunk = nullptr;
    uint32_t size = 0;
    int commands = 0, counter = 0;
    uint32_t cursor = 0;
    int W = 0, H = 0; // for packed frames W counts the pixels of whole row bytes
    int stride = 0;   // bytes per row
};

Composer k;

// Source step per frame pixel, in 1/256. In mode 1 the factor is the drawn size, so 128 gives a
// step of 512 and half size; in mode 2 it is the step itself, so 128 doubles the size. Factor 0
// and other modes leave the size alone.
int64_t scaleStep(int mode, int factor) {
    if (factor == 0) return 256;
    if (mode == 1) return 65536 / factor;
    if (mode == 2) return factor;
    return 256;
}

// Bytes `n` of the command at the cursor, or null when they are not all in the chunk.
const uint8_t* params(uint32_t n) {
    // Comparing the cursor first keeps the unsigned subtraction from wrapping when a command
    // length has carried the cursor past the end. The pointer returned starts at the command's
    // type byte, so operands begin at index 2.
    return k.cursor <= k.size && k.size - k.cursor >= n ? k.chunk + k.cursor : nullptr;
}

// Reads the place command at the cursor; false when it runs past the chunk.
bool readPlacement(SafPlacement& p) {
    const uint8_t* c = params(7);
    if (!c) return false;
    const uint32_t room = k.size - k.cursor;
    p = SafPlacement{};
    p.object = c[2];
    const uint8_t flags = c[3];
    p.flipX = flags & 0x20;
    p.flipY = flags & 0x10;
    p.hasBlend = flags & 0x04;
    p.hasClip = flags & 0x02;
    p.hasRotation = flags & 0x01;
    p.scaleModeX = c[4] >> 6;
    p.scaleModeY = (c[4] >> 4) & 3;
    p.drawMode = c[4] & 15;
    // Coordinates are a magnitude byte with the sign in the flags, so they span -255 to 255.
    p.x = flags & 0x80 ? -c[5] : c[5];
    p.y = flags & 0x40 ? -c[6] : c[6];
    uint32_t at = 7;
    // Optional bytes follow the 7 fixed ones in a set order: X factor, Y factor, angle, clip,
    // blend. Rotation with a clip needs 7 + 1 + 4 = 12 bytes. Any nonzero scale mode has a factor
    // byte, including mode 3, which does not scale.
    const uint32_t need =
        7 + (p.scaleModeX != 0) + (p.scaleModeY != 0) + p.hasRotation + 4 * p.hasClip + p.hasBlend;
    if (room < need) return false;
    if (p.scaleModeX) p.factorX = c[at++];
    if (p.scaleModeY) p.factorY = c[at++];
    if (p.hasRotation) p.angle = c[at++];
    if (p.hasClip)
        for (int& v : p.clip) v = c[at++];
    if (p.hasBlend) p.blend = c[at++];
    return true;
}

// Draws the object named by the place command. An object that ends up with no visible box is not
// an error: the command returns 0 and the run goes on.
int placeObject() {
    SafPlacement p;
    if (!readPlacement(p)) return -1;
    // The object table is indexed by this byte, so the target must supply entries for 0 to 127.
    if (p.object > 127) return -2;
    const SafObject& o = k.t.objects[p.object];
    SafBox box, outer;
    if (saf_place_box(k.W, k.H, p, o, &box, &outer) != 0) return 0;
    // A box just one pixel wide or high is not drawn. This also drops an object wholly beside the
    // frame, whose box is clamped onto a single border line.
    if (box.x1 - box.x0 < 1 || box.y1 - box.y0 < 1) return 0;

    Mapping m{};
    // The origin is read after saf_place_box, which moves p.x and p.y for a rotated object.
    m.X = p.x;
    m.Y = p.y;
    m.w = o.width;
    m.h = o.height;
    m.stepX = scaleStep(p.scaleModeX, p.factorX);
    m.stepY = scaleStep(p.scaleModeY, p.factorY);
    m.s = saf_sine(p.angle);
    m.c = saf_cosine(p.angle);
    m.flipX = p.flipX;
    m.flipY = p.flipY;
    m.rot = p.hasRotation;
    // Two steps of 256 mean no scaling, which selects the cheaper loops.
    m.scale = m.stepX != 256 || m.stepY != 256;
    const uint8_t key = static_cast<uint8_t>(o.transparent);
    const int bpp = k.t.bitsPerPixel;
    const bool keyed = p.drawMode == 2;

    if (bpp == 8) {
        const uint32_t area = static_cast<uint32_t>(k.W) * static_cast<uint32_t>(k.H);
        // Blending needs a frame-sized scratch buffer. The object is drawn over a background of
        // its key colour, and the blend receives the key so that untouched pixels can be told
        // apart. Without enough scratch room the object is drawn keyed but unblended.
        if (keyed && p.hasBlend && k.t.aux && k.t.auxSize >= area) {
            std::memset(k.t.aux, key, area);
            kRender8[flagIndex(m.flipX, m.flipY, m.rot, m.scale, true)](m, o.pixels, k.t.aux, k.W,
                                                                        box, key);
            saf_blend_rgb332(k.t.aux, k.t.out, area, p.blend, true, key);
        } else {
            kRender8[flagIndex(m.flipX, m.flipY, m.rot, m.scale, keyed)](m, o.pixels, k.t.out, k.W,
                                                                         box, key);
        }
        return 0;
    }
    // The key colour is honoured for 4-bit objects; 1- and 2-bit objects are rendered without it.
    const Renderer render =
        (bpp == 1   ? kRender1
         : bpp == 2 ? kRender2
                    : kRender4)[flagIndex(m.flipX, m.flipY, m.rot, m.scale, bpp == 4 && keyed)];
    if (bpp == 4 || p.drawMode == 0) {
        render(m, o.pixels, k.t.out, k.stride, box, key);
        return 0;
    }
    if (p.drawMode != 1 && p.drawMode != 3) return 0; // nothing of these modes reaches the frame
    // Both planes must hold a full packed frame, because they are cleared and merged over its
    // whole size rather than just the box.
    const uint32_t planeBytes = static_cast<uint32_t>(k.stride) * static_cast<uint32_t>(k.H);
    std::memset(k.t.plane1, 0, planeBytes);
    std::memset(k.t.plane2, 0, planeBytes);
    render(m, o.pixels, k.t.plane1, k.stride, box, key);
    if (p.drawMode == 1) {
        Silhouette s{m,
                     o.pixels,
                     o.width * bpp / 8,
                     bpp,
                     k.W,
                     k.H,
                     box,
                     outer,
                     p.hasClip,
                     {p.clip[0], p.clip[1], p.clip[2], p.clip[3]},
                     {k.t.plane1, k.stride, bpp},
                     {k.t.plane2, k.stride, bpp}};
        s.markBorders();
        // When rowPass finds no object pixels, columnPass is skipped and the mask holds just the
        // border marks.
        if (s.rowPass()) s.columnPass();
    }
    mergePlanes(k.t.out, k.t.plane1, k.t.plane2, planeBytes, p.drawMode);
    return 0;
}

// Runs the vector and area commands; -1 when their parameters run past the chunk.
int drawCommand(uint8_t type) {
    const Frame8 f{k.t.out, k.W, k.H};
    const bool eight = k.t.bitsPerPixel == 8;
    const uint8_t* c;
    switch (type) {
    case 1:
        // At other depths the vector commands do nothing, and their operands are not checked;
        // saf_run_command still steps over them by their length byte.
        if (!eight) return 0;
        if (!(c = params(10))) return -1;
        saf_wide_line(f, c[2], c[3], c[4], c[5], c[7], c[6], c[8]);
        return 0;
    case 2:
        if (!eight) return 0;
        if (!(c = params(12))) return -1;
        saf_ellipse(f, c[2], c[3], c[4], c[5], c[6], c[7], c[10], c[8], c[9], c[11]);
        return 0;
    case 3:
        if (!eight) return 0;
        if (!(c = params(10))) return -1;
        saf_rectangle(f, c[2], c[3], c[4], c[5], c[8], c[6], c[7], c[9]);
        return 0;
    case 4: {
        if (!eight) return 0;
        if (!(c = params(3))) return -1;
        // The size of the command depends on the point count, so the count is fetched first and
        // the whole command checked after. With 3 points it takes 13 bytes: x in 5 to 7, y in 8 to
        // 10 and two further operands in 11 and 12.
        const int n = c[2];
        if (!(c = params(7 + 2 * n))) return -1;
        saf_polygon(f, n, c + 5, c + 5 + n, c[4], c[3], c[5 + 2 * n], c[6 + 2 * n]);
        return 0;
    }
    case 5: {
        if (!eight) return 0;
        if (!(c = params(3))) return -1;
        const int n = c[2];
        // Laid out like the polygon, x values before y values, but without the two trailing
        // operands.
        if (!(c = params(5 + 2 * n))) return -1;
        saf_polyline(f, n, c + 5, c + 5 + n, c[4], c[3]);
        return 0;
    }
    case 17:
        if (!eight) return 0;
        if (!(c = params(7))) return -1;
        saf_half_plane(f, c[2], c[3], c[4], c[5], c[6]);
        return 0;
    case 18:
        if (!eight) return 0;
        if (!(c = params(7))) return -1;
        saf_fill_outside_ellipse(f, c[2], c[3], c[4], c[5], c[6]);
        return 0;
    case 19: {
        if (!(c = params(7))) return -1;
        SafBox r{c[2], c[3], c[4], c[5]};
        // The corners are unsigned bytes, so only the upper limits need clamping. A rectangle that
        // is reversed or a single pixel wide or high afterwards leaves the frame as it is.
        r.x0 = r.x0 > k.W - 1 ? k.W - 1 : r.x0;
        r.x1 = r.x1 > k.W - 1 ? k.W - 1 : r.x1;
        r.y0 = r.y0 > k.H - 1 ? k.H - 1 : r.y0;
        r.y1 = r.y1 > k.H - 1 ? k.H - 1 : r.y1;
        if (r.x0 >= r.x1 || r.y0 >= r.y1) return 0;
        if (eight)
            saf_fill_outside_rect_8(k.t.out, k.W, k.H, r, c[6]);
        else
            saf_fill_outside_rect_packed(k.t.out, k.stride, k.W, k.H, r,
                                         packedPattern(k.t.bitsPerPixel, c[6]), k.t.bitsPerPixel);
        return 0;
    }
    case 20:
        // Covers width * height bytes at any depth, the same extent saf_begin_frame fills, so the
        // output buffer must be that large even for packed pixels.
        saf_invert_frame(k.t.out,
                         static_cast<uint32_t>(k.t.width) * static_cast<uint32_t>(k.t.height));
        return 0;
    default: return 0;
    }
}

} // namespace

int saf_sine(int angle) {
    // The mask wraps the angle to one turn, negative angles included.
    return trig().sine[angle & 255];
}
int saf_cosine(int angle) {
    return trig().cosine[angle & 255];
}

int saf_place_box(int width, int height, SafPlacement& p, const SafObject& object, SafBox* clipped,
                  SafBox* unclipped) {
    const int64_t w = object.width, h = object.height;
    if (w == 0 || h == 0) return 1;
    // A factor of 0 acts as 256, full size, which agrees with scaleStep and avoids a division by
    // zero.
    const int64_t fx = p.factorX ? p.factorX : 256, fy = p.factorY ? p.factorY : 256;
    const int64_t X = p.x, Y = p.y;
    auto span = [](int64_t n, int mode, int64_t f) {
        // Distance from the first to the last drawn pixel. Ten pixels at factor 128 give 128 * 9 /
        // 256 = 4 in mode 1 and 2304 / 128 = 18 in mode 2.
        return mode == 1 ? f * (n - 1) / 256 : mode == 2 ? (n * 256 - 256) / f : n - 1;
    };
    int64_t x0 = X, y0 = Y, x1, y1;
    if (!p.hasRotation) {
        x1 = X + span(w, p.scaleModeX, fx);
        y1 = Y + span(h, p.scaleModeY, fy);
    } else {
        const int64_t s = saf_sine(p.angle), c = saf_cosine(p.angle);
        auto scaled = [](int64_t v, int mode, int64_t f) {
            return mode == 1 ? v * f / 256 : mode == 2 ? v * 256 / f : v;
        };
        // The turned corners relative to the origin are (0, 0), (P, Q), (-T, R) and (P - T, Q +
        // R). The quarter turn that the angle falls in fixes the signs of sine and cosine, and so
        // which corner gives each side of the box.
        const int64_t P = scaled((w - 1) * c, p.scaleModeX, fx),
                      Q = scaled((w - 1) * s, p.scaleModeX, fx);
        const int64_t R = scaled((h - 1) * c, p.scaleModeY, fy),
                      T = scaled((h - 1) * s, p.scaleModeY, fy);
        auto rnd = [](int64_t z) { return (z + 8192) >> 14; };
        const int64_t v = X, u = Y;
        int64_t left, top, right, bottom;
        switch (p.angle >> 6) {
        case 0: left = v + rnd(-T), top = u, right = v + rnd(P), bottom = u + rnd(R + Q); break;
        case 1: left = v + rnd(P - T), top = u + rnd(R), right = v, bottom = u + rnd(Q); break;
        case 2: left = v + rnd(P), top = u + rnd(R + Q), right = v + rnd(-T), bottom = u; break;
        default: left = v, top = u + rnd(Q), right = v + rnd(P - T), bottom = u + rnd(R); break;
        }
        // The bounding box's corner goes to (x, y), and the turn is about the moved origin.
        p.x = static_cast<int>(2 * v - left);
        // For a 10 by 10 object at angle 64, left is X - 9 and top is Y, so the origin moves to X
        // + 9 and the box runs from X to X + 9. Because p is changed, a second call with the same
        // placement would shift it again.
        p.y = static_cast<int>(2 * u - top);
        x1 = right + v - left;
        y1 = bottom + u - top;
    }
    *unclipped = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1),
                  static_cast<int>(y1)};
    // Clamping never yields an empty box: an object starting at 300 in a frame 200 wide gets x0 =
    // x1 = 199, and the caller has to reject it by its width.
    auto clamp = [](int64_t v, int hi) { return static_cast<int>(v < 0 ? 0 : v > hi ? hi : v); };
    *clipped = {clamp(x0, width - 1), clamp(y0, height - 1), clamp(x1, width - 1),
                clamp(y1, height - 1)};
    if (p.hasClip) {
        SafBox& b = *clipped;
        // Both rectangles are inclusive, so sharing one row or column is enough to overlap. The
        // intersection below then cannot be reversed.
        if (b.x1 < p.clip[0] || b.x0 > p.clip[2] || b.y1 < p.clip[1] || b.y0 > p.clip[3]) return 1;
        b.x0 = b.x0 < p.clip[0] ? p.clip[0] : b.x0;
        b.y0 = b.y0 < p.clip[1] ? p.clip[1] : b.y0;
        b.x1 = b.x1 > p.clip[2] ? p.clip[2] : b.x1;
        b.y1 = b.y1 > p.clip[3] ? p.clip[3] : b.y1;
    }
    return 0;
}

// Must succeed before saf_run_command is called. On failure it returns -1 and leaves the Composer
// as it was, and on success it returns the chunk size.
int saf_begin_frame(const uint8_t* chunk, uint32_t size, const SafFrameTarget& target) {
    const int bpp = target.bitsPerPixel;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) return -1;
    if (size < 5 || chunk[0] != 6) return -1;
    k.t = target;
    k.chunk = chunk;
    k.size = size;
    k.stride = target.width * bpp / 8;
    // Packed rows count whole bytes: a width of 13 at 2 bits gives a stride of 3 and W = 12.
    k.W = bpp == 8 ? target.width : k.stride * 8 / bpp;
    k.H = target.height;
    int background = chunk[3];
    // The remap table is indexed by a raw byte of the chunk, so it needs an entry for any value
    // from 0 to 255.
    if (target.remap) background = target.remap[background];
    std::memset(target.out, packedPattern(bpp, background),
                static_cast<size_t>(target.width) * static_cast<size_t>(target.height));
    k.commands = chunk[4];
    k.counter = 0;
    k.cursor = 5;
    return static_cast<int>(size);
}

// Returns 0 when the counted commands are done, a negative value on failure and a positive one
// otherwise. A failed command does not advance the cursor or the counter.
int saf_run_command() {
    if (k.counter >= k.commands) return 0;
    const uint8_t* c = params(2);
    if (!c) return -1;
    int r;
    // The length byte leaves out the type byte and itself, hence the 2.
    uint32_t length = c[1] + 2u;
    if (c[0] == 0) {
        r = placeObject();
        length &= 0xFF; // the place command's length wraps at 256
    } else {
        r = drawCommand(c[0]);
    }
    if (r < 0) return r;
    k.cursor += length;
    // The count of commands ends the run, not the cursor: a place command with length byte 254
    // gives 256 and wraps to 0, leaving the cursor where it is.
    k.counter++;
    const int area = k.t.width * k.t.height;
    // The frame area is the positive result, raised to at least 1 so that an empty frame is not
    // taken for the end of the commands.
    return area > 0 ? area : 1;
}
