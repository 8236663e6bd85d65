// Elliptical arcs, filled ellipses and pie slices, after the integer arc algorithms of the X
// Window System sample server's machine-independent layer (mizerarc.c, mifillarc.c): the
// zero-width arc for outlines, the integer ellipse and slice span fills for fills. Arithmetic
// runs in 64 bits, so boxes up to 32767 on a side step exactly as small ones do.
#include <algorithm>
#include <cmath>

#include "graphics/gfx.h"
#include "graphics/pixop_kernels.h"
#include "graphics/pixops.h"

using namespace gfxk;

namespace {

constexpr int32_t kFullCircle = 360 * 64;
constexpr int32_t kHalfCircle = 180 * 64;
constexpr int32_t kQuadrant = 90 * 64;
constexpr int32_t kQuadrant3 = 270 * 64;
constexpr int32_t kOctant = 45 * 64;
constexpr int32_t kEpsilon45 = 64;
// Larger boxes overflow the arc arithmetic of the X server, which refuses them too.
constexpr int32_t kMaxArcSide = 32767;
constexpr double kRadiansPerUnit = 0.000272707695624114; // pi / 11520

// Exact values on the axes keep the rounding of the constant out of products that callers truncate
// to whole pixels. The angle must already be reduced to 0 up to but not including a full turn,
// since 23040 is not among the cases.
double dsinZero(int32_t a) {
    if (a == 0 || a == kHalfCircle) return 0.0;
    if (a == kQuadrant) return 1.0;
    if (a == kQuadrant3) return -1.0;
    return std::sin(double(a) * kRadiansPerUnit);
}
double dcosZero(int32_t a) {
    if (a == 0) return 1.0;
    if (a == kQuadrant || a == kQuadrant3) return 0.0;
    if (a == kHalfCircle) return -1.0;
    return std::cos(double(a) * kRadiansPerUnit);
}

// A box in absolute pixels with its start angle and signed extent in 1/64 degree. The shapes below
// count on sides from 1 to 32767, which refusedBox ensures.
struct Arc {
    int64_t x, y, width, height;
    int32_t angle1, angle2;
};

// --- zero-width arc ------------------------------------------------------------------------

struct ArcPt {
    // A match on either coordinate triggers the change of mask, so the coordinate not in use holds
    // a value the walk never reaches: -1 for a row, 65536 for a column.
    int64_t x, y;
    // The quadrants to draw once the point is passed: bit 0 is upper right, bit 1 upper left, bit
    // 2 lower left and bit 3 lower right, in the order in which angles grow.
    int32_t mask;
};
// With sides up to 32767 the walk's x ends at 16384 at most, so this point never matches. It also
// compares as later than any real point, which the swaps in zeroArcSetup use.
constexpr ArcPt kOob = {65536, 65536, 0};

struct ZeroArc {
    int64_t x, y, k1, k3, a, b, d, dx, dy, alpha, beta;
    int64_t xorg, yorg, xorgo, yorgo, w, h;
    int32_t initialMask;
    // A start point takes effect before its group is drawn and an end point after it, so both
    // boundary pixels are drawn. The alt points hold the second change of each kind.
    ArcPt start, altstart, end, altend;
    int64_t firstx, firsty;
    int32_t startAngle, endAngle;
};

// Prepares the walk of one quadrant, from the top centre out to the side, and the points where
// quadrants switch on or off. Returns true only for a full turn with ok360 set; the mask is then
// 0xf and no switch points exist.
bool zeroArcSetup(const Arc& arc, ZeroArc& info, bool ok360) {
    const int64_t l = arc.width & 1;
    if (arc.width == arc.height) {
        // The ellipse terms below divided by the squared width, which leaves every sign test
        // unchanged: a 10 by 10 box gives a = 28, b = 12, d = -3 here and would give 2800, 1200,
        // -300 there.
        info.alpha = 4;
        info.beta = 4;
        info.k1 = -8;
        info.k3 = -16;
        info.b = 12;
        info.a = (arc.width << 2) - 12;
        info.d = 17 - (arc.width << 1);
        if (l) {
            info.b -= 4;
            info.a += 4;
            info.d -= 7;
        }
    } else if (!arc.width || !arc.height) {
        info.alpha = 0;
        info.beta = 0;
        info.k1 = 0;
        info.k3 = 0;
        info.a = -arc.height;
        info.b = 0;
        info.d = -1;
    } else {
        // A 4 by 2 box ends up with a = 80, b = 48, d = 16, k1 = -32 and k3 = -160, so its first
        // step from (1, 0) goes diagonally to (2, 1), the side. At the largest box a comes near
        // 2^47, hence the 64-bit fields.
        info.alpha = (arc.width * arc.width) << 2;
        info.beta = (arc.height * arc.height) << 2;
        info.k1 = info.beta << 1;
        info.k3 = info.k1 + (info.alpha << 1);
        info.b = l ? 0 : -info.beta;
        info.a = info.alpha * arc.height;
        info.d = info.b - (info.a >> 1) - (info.alpha >> 2);
        if (l) info.d -= info.beta >> 2;
        info.a -= info.b;
        // first step: d < 0 always
        info.b -= info.k1;
        info.a += info.k1;
        info.d += info.b;
        // octant change: b < 0 always
        info.k1 = -info.k1;
        info.k3 = -info.k3;
        info.b = -info.b;
        info.d = info.b - info.a - info.d;
        info.a = info.a - (info.b << 1);
    }
    info.dx = 1;
    info.dy = 0;
    info.w = (arc.width + 1) >> 1;
    info.h = arc.height >> 1;
    info.xorg = arc.x + (arc.width >> 1);
    info.yorg = arc.y;
    info.xorgo = info.xorg + l;
    info.yorgo = info.yorg + arc.height;
    if (!arc.width) {
        if (!arc.height) {
            info.x = 0;
            info.y = 0;
            info.initialMask = 0;
            info.startAngle = 0;
            info.endAngle = 0;
            info.start = kOob;
            info.end = kOob;
            return false;
        }
        info.x = 0;
        info.y = 1;
    } else {
        info.x = 1;
        info.y = 0;
    }
    int32_t angle1 = arc.angle1, angle2 = arc.angle2;
    int32_t startAngle, endAngle;
    if (angle1 == 0 && angle2 >= kFullCircle) {
        startAngle = 0;
        endAngle = 0;
    } else {
        angle2 = std::clamp(angle2, -kFullCircle, kFullCircle);
        if (angle2 < 0) {
            startAngle = angle1 + angle2;
            endAngle = angle1;
        } else {
            startAngle = angle1;
            endAngle = angle1 + angle2;
        }
        // The negative case must come first: -23040 becomes 23040 here and only the next line
        // brings it to 0.
        if (startAngle < 0) startAngle = kFullCircle - (-startAngle) % kFullCircle;
        if (startAngle >= kFullCircle) startAngle = startAngle % kFullCircle;
        if (endAngle < 0) endAngle = kFullCircle - (-endAngle) % kFullCircle;
        if (endAngle >= kFullCircle) endAngle = endAngle % kFullCircle;
    }
    info.startAngle = startAngle;
    info.endAngle = endAngle;
    // Equal angles also arise from a zero extent, so the extent itself has to be tested before the
    // arc counts as a full turn.
    if (ok360 && startAngle == endAngle && arc.angle2 && arc.width && arc.height) {
        info.initialMask = 0xf;
        info.start = kOob;
        info.end = kOob;
        return true;
    }
    ArcPt start, end;
    // Octants 1, 2, 5 and 6 lie near the top and bottom, where each step moves x, so a column
    // marks the point there; the others are marked by a row. At 60 degrees in a box 100 wide,
    // octant 1 gives column 0.5 * 50.5, cut to 25.
    int32_t startseg = startAngle / kOctant;
    if (!arc.height || (((startseg + 1) & 2) && arc.width)) {
        start.x = int64_t(dcosZero(startAngle) * ((arc.width + 1) / 2.0));
        if (start.x < 0) start.x = -start.x;
        start.y = -1;
    } else {
        start.y = int64_t(dsinZero(startAngle) * (arc.height / 2.0));
        if (start.y < 0) start.y = -start.y;
        start.y = info.h - start.y;
        start.x = 65536;
    }
    int32_t endseg = endAngle / kOctant;
    if (!arc.height || (((endseg + 1) & 2) && arc.width)) {
        end.x = int64_t(dcosZero(endAngle) * ((arc.width + 1) / 2.0));
        if (end.x < 0) end.x = -end.x;
        end.y = -1;
    } else {
        end.y = int64_t(dsinZero(endAngle) * (arc.height / 2.0));
        if (end.y < 0) end.y = -end.y;
        end.y = info.h - end.y;
        end.x = 65536;
    }
    info.firstx = start.x;
    info.firsty = start.y;
    info.initialMask = 0;
    // The arc passes through angle 0 when its end is not above its start. From 300 degrees over
    // 120 the end is 60, and quadrants 0 and 3 are touched, giving mask 9; without a wrap both
    // conditions must hold instead.
    bool overlap = arc.angle2 && (endAngle <= startAngle);
    for (int i = 0; i < 4; i++) {
        if (overlap ? ((i * kQuadrant <= endAngle) || ((i + 1) * kQuadrant > startAngle))
                    : ((i * kQuadrant <= endAngle) && ((i + 1) * kQuadrant > startAngle)))
            info.initialMask |= (1 << i);
    }
    start.mask = info.initialMask;
    end.mask = info.initialMask;
    startseg >>= 1;
    endseg >>= 1;
    // From here on it means that a wrapped arc starts and ends in one quadrant, which is then
    // visible on both sides of a gap and must not be switched off for good by the first change.
    overlap = overlap && (endseg == startseg);
    // Each mask is the full state after its point, so it must include the other point's change if
    // that comes earlier or on the same step. From 60 to 120 degrees in a 100 by 100 box both
    // points are column 25, and both masks become 0. The comparisons work between columns and rows
    // too: a column point holds y = -1 and a row point x = 65536, so the column point counts as
    // earlier, as it is on the walk.
    if (start.x != end.x || start.y != end.y || !overlap) {
        if (startseg & 1) {
            if (!overlap) info.initialMask &= ~(1 << startseg);
            if (start.x > end.x || start.y > end.y) end.mask &= ~(1 << startseg);
        } else {
            start.mask &= ~(1 << startseg);
            if (((start.x < end.x || start.y < end.y) ||
                 (start.x == end.x && start.y == end.y && (endseg & 1))) &&
                !overlap)
                end.mask &= ~(1 << startseg);
        }
        if (endseg & 1) {
            end.mask &= ~(1 << endseg);
            if (((start.x > end.x || start.y > end.y) ||
                 (start.x == end.x && start.y == end.y && !(startseg & 1))) &&
                !overlap)
                start.mask &= ~(1 << endseg);
        } else {
            if (!overlap) info.initialMask &= ~(1 << endseg);
            if (start.x < end.x || start.y < end.y) start.mask &= ~(1 << endseg);
        }
    }
    // start and end both near 45 degrees
    if (startAngle && ((start.y < 0 && end.y >= 0) || (start.y >= 0 && end.y < 0))) {
        // Within one degree of a multiple of 45 one point may be kept as a column and the other as
        // a row although both fall on the same step. The column point's row is worked out, and if
        // it equals the other's, the earlier point takes over the later one's mask.
        int32_t i = (startAngle + kOctant) % kOctant;
        if (i < kEpsilon45 || i > kOctant - kEpsilon45) {
            i = (endAngle + kOctant) % kOctant;
            if (i < kEpsilon45 || i > kOctant - kEpsilon45) {
                if (start.y < 0) {
                    int64_t k = int64_t(dsinZero(startAngle) * (arc.height / 2.0));
                    if (k < 0) k = -k;
                    if (info.h - k == end.y) start.mask = end.mask;
                } else {
                    int64_t k = int64_t(dsinZero(endAngle) * (arc.height / 2.0));
                    if (k < 0) k = -k;
                    if (info.h - k == start.y) end.mask = start.mask;
                }
            }
        }
    }
    // The walk runs with growing angles in quadrants 1 and 3 and against them in 0 and 2. The
    // arc's start angle therefore switches drawing on in the odd quadrants and off in the even
    // ones; the end angle does the reverse.
    if (startseg & 1) {
        info.start = start;
        info.end = kOob;
    } else {
        info.end = start;
        info.start = kOob;
    }
    if (endseg & 1) {
        info.altend = end;
        // The loop tests one end point at a time, so the one reached first must sit in info.end. A
        // kOob left there by the start angle loses the comparison and moves to altend.
        if (info.altend.x < info.end.x || info.altend.y < info.end.y)
            std::swap(info.altend, info.end);
        info.altstart = kOob;
    } else {
        info.altstart = end;
        if (info.altstart.x < info.start.x || info.altstart.y < info.start.y)
            std::swap(info.altstart, info.start);
        info.altend = kOob;
    }
    // A switch-on at the very top has to act before zeroArc draws the centre column, which happens
    // ahead of the walk.
    if (!info.start.x || !info.start.y) {
        info.initialMask = info.start.mask;
        info.start = info.altstart;
    }
    if (!arc.width && arc.height == 1) {
        info.initialMask |= info.end.mask;
        info.initialMask |= info.initialMask << 1;
        info.end.x = 0;
        info.end.mask = 0;
    }
    return false;
}

// Puts arc points; with the dotted stroke the points of one symmetric group share one step
// of the pattern and the pattern moves on by one per group.
struct ArcPainter {
    uint16_t* pixels;
    int32_t bpl;
    GraphicsContext* ctx;
    bool dotted;
    int32_t groupCounter = 0;

    void put(int64_t x, int64_t y) { arc_put_pixel(pixels, bpl, int32_t(x), int32_t(y), ctx); }
    void beginGroup() {
        if (dotted) groupCounter = ctx->strokeCounter;
    }
    void groupPoint(bool draw, int64_t x, int64_t y) {
        // Drawing a point may move the counter, so it is put back before each point of the group.
        if (dotted) ctx->strokeCounter = groupCounter;
        if (draw) put(x, y);
    }
    void endGroup() {
        // Counts one step even if the whole group was masked out, so gaps do not shift the
        // pattern. The unsigned sum wraps at the top of the range instead of overflowing.
        if (dotted) ctx->strokeCounter = int32_t(uint32_t(groupCounter) + 1);
    }
    // A lone point: drawn or not, it takes one step.
    void single(bool draw, int64_t x, int64_t y) {
        if (draw)
            put(x, y);
        else if (dotted)
            ctx->strokeCounter = int32_t(uint32_t(ctx->strokeCounter) + 1);
    }
};

// Walks one quadrant and mirrors each point. Full circles of even width use eight-way symmetry and
// stop at the 45 degree point, other full turns use four-way symmetry, and partial arcs also
// change the mask on the way. All three leave the side points to the code after the loops.
void zeroArc(const Arc& arc, ArcPainter& out) {
    ZeroArc info;
    const bool do360 = zeroArcSetup(arc, info, true);
    int64_t x = info.x, y = info.y, k1 = info.k1, k3 = info.k3, a = info.a, b = info.b, d = info.d,
            dx = info.dx, dy = info.dy;
    int32_t mask = info.initialMask;

    auto octantShift = [&] {
        if (a < 0) {
            // The curve is already at its middle row, as in very flat boxes. With d at -1 and the
            // increments at 0, each later step is a plain move along x until the width is reached.
            if (y == info.h) {
                d = -1;
                a = b = k1 = 0;
            } else {
                // Past the octant change y moves on every step and x only on diagonal ones. The
                // increments turn positive: for circles k1 goes from -8 to 8 and k3 from -16 to
                // 16.
                dx = (k1 << 1) - k3;
                k1 = dx - k1;
                k3 = -k3;
                b = b + a - (k1 >> 1);
                d = b + ((-a) >> 1) - d + (k3 >> 3);
                if (dx < 0)
                    a = -((-dx) >> 1) - a;
                else
                    a = (dx >> 1) - a;
                dx = 0;
                dy = 1;
            }
        }
    };
    auto step = [&] {
        b -= k1;
        if (d < 0) {
            x += dx;
            y += dy;
            a += k1;
            d += b;
        } else {
            x++;
            y++;
            a += k3;
            d -= a;
        }
    };

    // With an even width the left and right halves share the centre column, so it is drawn apart
    // from the mirrored groups. The 90 and 270 degree points count towards quadrants 1 and 3,
    // hence bits 2 and 8.
    if (!(arc.width & 1)) {
        out.single(mask & 2, info.xorgo, info.yorg);
        out.single(mask & 8, info.xorgo, info.yorgo);
    }
    // A switch-off at the top waits until the centre column is drawn. An arc from 0 to 90 degrees
    // starts with mask 3, which lets bit 2 draw the top pixel, and goes on with mask 1.
    if (!info.end.x || !info.end.y) {
        mask = info.end.mask;
        info.end = info.altend;
    }
    if (do360 && arc.width == arc.height && !(arc.width & 1)) {
        const int64_t yorgh = info.yorg + info.h;
        const int64_t xorghp = info.xorg + info.h;
        const int64_t xorghn = info.xorg - info.h;
        bool havePrev = false;
        int64_t prevX = 0, prevY = 0;
        while (true) {
            // The last group repeats the previous point when the octants meet exactly.
            const bool last = a < 0;
            // With diameter 10 the walk visits (1, 0), (2, 0), (3, 1) and (4, 2), and the mirror
            // of (3, 1) is already (4, 2). Drawing that group again would also move a dotted
            // pattern one step too far.
            const bool repeat =
                last && x > 1 && havePrev && prevX == info.xorg + x && prevY == info.yorgo - y;
            if (!repeat) {
                out.beginGroup();
                out.groupPoint(true, info.xorg + x, info.yorg + y);
                out.groupPoint(true, info.xorg - x, info.yorg + y);
                out.groupPoint(true, info.xorg - x, info.yorgo - y);
                out.groupPoint(true, info.xorg + x, info.yorgo - y);
                out.endGroup();
            }
            if (last) break;
            out.beginGroup();
            out.groupPoint(true, xorghp - y, yorgh - x);
            out.groupPoint(true, xorghn + y, yorgh - x);
            out.groupPoint(true, xorghn + y, yorgh + x);
            out.groupPoint(true, xorghp - y, yorgh + x);
            out.endGroup();
            havePrev = true;
            prevX = xorghp - y;
            prevY = yorgh + x;
            b -= k1;
            x++;
            if (d < 0) {
                a += k1;
                d += b;
            } else {
                y++;
                a += k3;
                d -= a;
            }
        }
        x = info.w;
        y = info.h;
    } else if (do360) {
        while (y < info.h || x < info.w) {
            octantShift();
            out.beginGroup();
            out.groupPoint(true, info.xorg + x, info.yorg + y);
            out.groupPoint(true, info.xorgo - x, info.yorg + y);
            out.groupPoint(true, info.xorgo - x, info.yorgo - y);
            out.groupPoint(true, info.xorg + x, info.yorgo - y);
            out.endGroup();
            step();
        }
    } else {
        while (y < info.h || x < info.w) {
            octantShift();
            if (x == info.start.x || y == info.start.y) {
                mask = info.start.mask;
                info.start = info.altstart;
            }
            out.beginGroup();
            out.groupPoint(mask & 1, info.xorg + x, info.yorg + y);
            out.groupPoint(mask & 2, info.xorgo - x, info.yorg + y);
            out.groupPoint(mask & 4, info.xorgo - x, info.yorgo - y);
            out.groupPoint(mask & 8, info.xorg + x, info.yorgo - y);
            out.endGroup();
            if (x == info.end.x || y == info.end.y) {
                mask = info.end.mask;
                info.end = info.altend;
            }
            step();
        }
    }
    // For a full turn start is kOob, so the mask stays 0xf.
    if (x == info.start.x || y == info.start.y) mask = info.start.mask;
    out.beginGroup();
    out.groupPoint(mask & 1, info.xorg + x, info.yorg + y);
    out.groupPoint(mask & 4, info.xorgo - x, info.yorgo - y);
    // With an even height the upper and lower rows coincide at the middle, and these two points
    // would repeat the two above.
    if (arc.height & 1) {
        out.groupPoint(mask & 2, info.xorgo - x, info.yorg + y);
        out.groupPoint(mask & 8, info.xorg + x, info.yorgo - y);
    }
    out.endGroup();
}

// --- filled ellipses and slices --------------------------------------------------------------

struct FillArc {
    int64_t xorg, yorg, y, dx, dy, e, ym, yk, xm, xk;
};

// Sets up the span walk from the top row to the centre. The final dx is 1 for even widths, whose
// rows are 2x + 1 pixels wide before trimming, and dy is 1 for odd heights, whose lower half
// starts one row further down.
void fillArcSetup(const Arc& arc, FillArc& info) {
    info.y = arc.height >> 1;
    info.dy = arc.height & 1;
    info.yorg = arc.y + info.y;
    info.dx = arc.width & 1;
    info.xorg = arc.x + (arc.width >> 1) + info.dx;
    info.dx = 1 - info.dx;
    if (arc.width == arc.height) {
        info.ym = 8;
        info.xm = 8;
        info.yk = info.y << 3;
        if (!info.dx) {
            info.xk = 0;
            info.e = -1;
        } else {
            // Even widths begin one row further out, so that the first pass of the fill handles
            // the pole row with x still 0.
            info.y++;
            info.yk += 4;
            info.xk = -4;
            info.e = -(info.y << 3);
        }
    } else {
        info.ym = (arc.width * arc.width) << 3;
        info.xm = (arc.height * arc.height) << 3;
        info.yk = info.y * info.ym;
        if (!info.dy) info.yk -= info.ym >> 1;
        if (!info.dx) {
            info.xk = 0;
            info.e = -(info.xm >> 3);
        } else {
            info.y++;
            info.yk += info.ym;
            info.xk = -(info.xm >> 1);
            info.e = info.xk - info.yk;
        }
    }
}

// A slice's straight edge, followed row by row with whole steps in stepx and a remainder dx over
// dy. The error e stays within 1 to dy as long as dx is from 0 to below dy.
struct SliceEdge {
    int64_t x, stepx, deltax, e, dy, dx;
};

struct ArcSlice {
    SliceEdge edge1, edge2;
    int64_t min_top_y, max_top_y, min_bot_y, max_bot_y;
    bool edge1_top, edge2_top, flip_top, flip_bot;
};

// Gives the edge direction scaled so that its larger part is 32768: 45 degrees in a 200 by 100 box
// gives dx = 32768 and dy = 16384. In a very flat box dy can round to 0, as for 1 degree in 32767
// by 1; getPieEdge then takes the edge as horizontal and never divides by it.
void ellipseAngleToSlope(int32_t angle, int64_t width, int64_t height, int64_t& dxp, int64_t& dyp) {
    switch (angle) {
    case 0:
        dxp = -1;
        dyp = 0;
        return;
    case kQuadrant:
        dxp = 0;
        dyp = 1;
        return;
    case kHalfCircle:
        dxp = 1;
        dyp = 0;
        return;
    case kQuadrant3:
        dxp = 0;
        dyp = -1;
        return;
    default: break;
    }
    double d_dx = std::cos(double(angle) * kRadiansPerUnit) * double(width);
    double d_dy = std::sin(double(angle) * kRadiansPerUnit) * double(height);
    bool negative_dx = false, negative_dy = false;
    if (d_dx < 0.0) {
        d_dx = -d_dx;
        negative_dx = true;
    }
    if (d_dy < 0.0) {
        d_dy = -d_dy;
        negative_dy = true;
    }
    double scale = d_dx;
    if (d_dy > d_dx) scale = d_dy;
    int64_t dx = int64_t(std::floor((d_dx * 32768) / scale + 0.5));
    if (negative_dx) dx = -dx;
    dxp = dx;
    int64_t dy = int64_t(std::floor((d_dy * 32768) / scale + 0.5));
    if (negative_dy) dy = -dy;
    dyp = dy;
}

// Places the edge one row outside the first one filled, because fillSlice steps both edges before
// it uses them. The row count here must therefore start where fillArcSetup starts y.
void getArcEdge(const Arc& arc, SliceEdge& edge, int64_t k, bool top, bool left) {
    int64_t y = arc.height >> 1;
    if (!(arc.width & 1)) y++;
    if (!top) {
        y = -y;
        if (arc.height & 1) y--;
    }
    int64_t xady = k + y * edge.dx;
    // Finds the last column strictly before the line; a left edge then adds one. If the line
    // crosses at exactly 6 / 3 = 2, a right limit is 1 and a left limit 2, so neighbouring slices
    // neither overlap nor leave a gap. Both branches leave e within 1 to dy.
    if (xady <= 0)
        edge.x = -((-xady) / edge.dy + 1);
    else
        edge.x = (xady - 1) / edge.dy;
    edge.e = xady - edge.x * edge.dy;
    // Here the column grows on the way to the centre, so e has to count down to the crossing on
    // the other side: with dy = 10, an e of 3 becomes 8.
    if ((top && edge.dx < 0) || (!top && edge.dx > 0)) edge.e = edge.dy - edge.e + 1;
    if (left) edge.x++;
    edge.x += arc.x + (arc.width >> 1);
    if (edge.dx > 0) {
        edge.deltax = 1;
        edge.stepx = edge.dx / edge.dy;
        edge.dx = edge.dx % edge.dy;
    } else {
        edge.deltax = -1;
        edge.stepx = -((-edge.dx) / edge.dy);
        edge.dx = (-edge.dx) % edge.dy;
    }
    if (!top) {
        edge.deltax = -edge.deltax;
        edge.stepx = -edge.stepx;
    }
}

void getPieEdge(const Arc& arc, int32_t angle, SliceEdge& edge, bool top, bool left) {
    int64_t dx, dy;
    ellipseAngleToSlope(angle, arc.width, arc.height, dx, dy);
    if (dy == 0) {
        edge.x = left ? -65536 : 65536;
        edge.stepx = 0;
        edge.e = 0;
        // A negative dx makes e grow by one per row, so it never drops to 0, the edge keeps its
        // column and the unset deltax and dy are not read.
        edge.dx = -1;
        return;
    }
    if (dx == 0) {
        edge.x = arc.x + (arc.width >> 1);
        if (left && (arc.width & 1))
            edge.x++;
        else if (!left && !(arc.width & 1))
            edge.x--;
        edge.stepx = 0;
        edge.e = 0;
        edge.dx = -1;
        return;
    }
    // The line is the same in both directions; a positive dy is what the divisions and the error
    // range in getArcEdge rely on.
    if (dy < 0) {
        dx = -dx;
        dy = -dy;
    }
    int64_t k = (arc.height & 1) ? dx : 0;
    if (arc.width & 1) k += dy;
    // Doubling keeps the half-pixel centre of odd boxes in whole numbers: the terms in k are half
    // of the doubled dx and dy.
    edge.dx = dx << 1;
    edge.dy = dy << 1;
    getArcEdge(arc, edge, k, top, left);
}

// Turns the extent into two edges in counter-clockwise order and picks the rows of each half to
// fill. In the upper half edge1 limits the right and edge2 the left; in the lower half they change
// places. The two angles must differ, so zero extents and full turns are kept away by
// gfx_fill_arc.
void fillArcSliceSetup(const Arc& arc, ArcSlice& slice) {
    int32_t angle1 = arc.angle1, angle2;
    if (arc.angle2 < 0) {
        angle2 = angle1;
        angle1 += arc.angle2;
    } else {
        angle2 = angle1 + arc.angle2;
    }
    while (angle1 < 0) angle1 += kFullCircle;
    while (angle1 >= kFullCircle) angle1 -= kFullCircle;
    while (angle2 < 0) angle2 += kFullCircle;
    while (angle2 >= kFullCircle) angle2 -= kFullCircle;
    slice.min_top_y = 0;
    slice.max_top_y = arc.height >> 1;
    slice.min_bot_y = 1 - (arc.height & 1);
    // Leaves out the lowest mirrored row, which lies just below the box: height 10 gives rows 5 to
    // 0 above and 1 to 4 below the centre.
    slice.max_bot_y = slice.max_top_y - 1;
    slice.flip_top = false;
    slice.flip_bot = false;
    slice.edge1_top = angle1 < kHalfCircle;
    slice.edge2_top = angle2 <= kHalfCircle;
    // A horizontal edge gives the centre row of an even height to the lower half. For height 10, 0
    // to 180 degrees fills upper rows 5 to 1 and 180 to 360 fills lower rows 0 to 4, ten rows
    // without overlap. A minimum of arc.height is above each maximum and turns a half off.
    if (angle2 == 0 || angle1 == kHalfCircle) {
        if (angle2 ? slice.edge2_top : slice.edge1_top)
            slice.min_top_y = slice.min_bot_y;
        else
            slice.min_top_y = arc.height;
        slice.min_bot_y = 0;
    } else if (angle1 == 0 || angle2 == kHalfCircle) {
        slice.min_top_y = slice.min_bot_y;
        if (angle1 ? slice.edge1_top : slice.edge2_top)
            slice.min_bot_y = arc.height;
        else
            slice.min_bot_y = 0;
    } else if (slice.edge1_top == slice.edge2_top) {
        // The slice goes round the far side and leaves only a wedge open in the half that holds
        // both edges. From 120 degrees over 300 the end is 60, so the upper half is painted on
        // both sides of the wedge and the lower half in full.
        if (angle2 < angle1) {
            slice.flip_top = slice.edge1_top;
            slice.flip_bot = !slice.edge1_top;
        } else if (slice.edge1_top) {
            slice.min_top_y = 1;
            slice.min_bot_y = arc.height;
        } else {
            slice.min_bot_y = 0;
            slice.min_top_y = arc.height;
        }
    }
    getPieEdge(arc, angle1, slice.edge1, slice.edge1_top, !slice.edge1_top);
    getPieEdge(arc, angle2, slice.edge2, slice.edge2_top, slice.edge2_top);
}

// One horizontal span at absolute coordinates through the context (clipped, op-aware).
struct SpanPainter {
    uint16_t* pixels;
    int32_t bpl;
    GraphicsContext* ctx;
    void operator()(int64_t x, int64_t y, int64_t w) const {
        if (w <= 0) return;
        // Spans wholly outside 32-bit coordinates cannot reach any frame buffer.
        if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return;
        gfx_draw_span(pixels, bpl, int32_t(x), int32_t(y), int32_t(std::min<int64_t>(w, INT32_MAX)),
                      ctx);
    }
};

template <class Span>
void fillEllipse(const Arc& arc, Span& span) {
    FillArc info;
    fillArcSetup(arc, info);
    int64_t x = 0, y = info.y, e = info.e, xk = info.xk, xm = info.xm, yk = info.yk, ym = info.ym,
            dy = info.dy, dx = info.dx, xorg = info.xorg, yorg = info.yorg;
    while (y > 0) {
        e += yk;
        while (e >= 0) {
            x++;
            xk -= xm;
            e += xk;
        }
        y--;
        yk -= ym;
        int64_t slw = (x << 1) + dx;
        // Here e equals xk when the outline passes exactly through the pixel, and the right one of
        // the pair is left out. In a 10 by 10 box the row 4 above the centre reaches x = 3 and is
        // cut from 7 pixels to 6.
        if (e == xk && slw > 1) slw--;
        span(xorg - x, yorg - y, slw);
        // The centre row of an even height is its own mirror and is filled once. A single pixel
        // exactly on the outline is the pole, whose mirror would fall on the row below the box.
        if ((y + dy) != 0 && (slw > 1 || e != xk)) span(xorg - x, yorg + y + dy, slw);
    }
}

template <class Span>
void fillSlice(const Arc& arc, Span& span) {
    FillArc info;
    ArcSlice slice;
    fillArcSetup(arc, info);
    fillArcSliceSetup(arc, slice);
    int64_t x = 0, y = info.y, e = info.e, xk = info.xk, xm = info.xm, yk = info.yk, ym = info.ym,
            dy = info.dy, dx = info.dx, xorg = info.xorg, yorg = info.yorg;
    auto sliceStep = [](SliceEdge& edge) {
        edge.x -= edge.stepx;
        edge.e -= edge.dx;
        if (edge.e <= 0) {
            edge.x -= edge.deltax;
            edge.e += edge.dy;
        }
    };
    auto addSpan = [&](int64_t l, int64_t r, int64_t ya) {
        if (r >= l) span(l, ya, r - l + 1);
    };
    auto addSliceSpans = [&](bool flip, int64_t xl, int64_t xr, int64_t slw, int64_t ya) {
        if (!flip) {
            addSpan(xl, xr, ya);
        } else {
            // The limits have crossed, so the row is painted from its left end to xr and from xl
            // to its right end, leaving the wedge between them open.
            int64_t xc = xorg - x;
            addSpan(xc, xr, ya);
            xc += slw - 1;
            addSpan(xl, xc, ya);
        }
    };
    while (y > 0) {
        e += yk;
        while (e >= 0) {
            x++;
            xk -= xm;
            e += xk;
        }
        y--;
        yk -= ym;
        int64_t slw = (x << 1) + dx;
        if (e == xk && slw > 1) slw--;
        // Both edges move on every row, including rows that the limits below skip, or they would
        // lose their place.
        sliceStep(slice.edge1);
        sliceStep(slice.edge2);
        if (y >= slice.min_top_y && y <= slice.max_top_y) {
            int64_t xl = xorg - x, xr = xl + slw - 1;
            if (slice.edge1_top && slice.edge1.x < xr) xr = slice.edge1.x;
            if (slice.edge2_top && slice.edge2.x > xl) xl = slice.edge2.x;
            addSliceSpans(slice.flip_top, xl, xr, slw, yorg - y);
        }
        if (y >= slice.min_bot_y && y <= slice.max_bot_y) {
            int64_t xl = xorg - x, xr = xl + slw - 1;
            if (!slice.edge1_top && slice.edge1.x > xl) xl = slice.edge1.x;
            if (!slice.edge2_top && slice.edge2.x < xr) xr = slice.edge2.x;
            addSliceSpans(slice.flip_bot, xl, xr, slw, yorg + y + dy);
        }
    }
}

// Degrees to the rasterisers' 1/64 units without overflowing: whole turns beyond one add
// nothing to an extent, and a start angle only matters modulo a turn.
int32_t startUnits(int32_t degrees) {
    return (degrees % 360) * 64;
}
int32_t extentUnits(int32_t degrees) {
    return std::clamp(degrees, -720, 720) * 64;
}

bool refusedBox(int32_t w, int32_t h) {
    return w <= 0 || h <= 0 || w > kMaxArcSide || h > kMaxArcSide;
}

// Marks the box the shape may touch, cut to the clip.
void markArcBox(uint16_t* pixels, GraphicsContext* ctx, int64_t x, int64_t y, int64_t w,
                int64_t h) {
    // Only drawing into the screen's own buffer needs marking.
    if (pixels != gfx_screen_pixels()) return;
    int64_t x1 = x + w, y1 = y + h;
    if (ctx->flags & kGfxClipOn) {
        x = std::max<int64_t>(x, ctx->clipX0);
        y = std::max<int64_t>(y, ctx->clipY0);
        x1 = std::min<int64_t>(x1, ctx->clipX1);
        y1 = std::min<int64_t>(y1, ctx->clipY1);
        if (x1 <= x || y1 <= y) return;
    }
    x = std::clamp<int64_t>(x, INT32_MIN, INT32_MAX);
    y = std::clamp<int64_t>(y, INT32_MIN, INT32_MAX);
    // The far corner is clamped against the already clamped near one, so width and height cannot
    // become negative.
    x1 = std::clamp<int64_t>(x1, x, INT32_MAX);
    y1 = std::clamp<int64_t>(y1, y, INT32_MAX);
    gfx_mark_dirty(pixels, int32_t(x), int32_t(y), int32_t(x1 - x), int32_t(y1 - y));
}

} // namespace

void arc_put_pixel(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, GraphicsContext* ctx) {
    if ((ctx->flags & kGfxClipOn) && !clip_point(gfx_context_clip(*ctx), x, y)) {
        // A clipped pixel still uses up a step, so the visible part of the pattern does not depend
        // on the clip.
        if (ctx->strokeStyle == 1) ctx->strokeCounter = int32_t(uint32_t(ctx->strokeCounter) + 1);
        return;
    }
    pixop_put_pixel(pixels, bpl, x, y, uint16_t(ctx->foreground), gfx_context_op(ctx));
}

void gfx_draw_arc(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                  int32_t start, int32_t extent, GraphicsContext* ctx) {
    if (refusedBox(w, h)) return;
    const int64_t ax = int64_t(x) + ctx->originX, ay = int64_t(y) + ctx->originY;
    Arc arc{ax, ay, w, h, startUnits(start), extentUnits(extent)};
    ArcPainter painter{pixels, bpl, ctx, ctx->pixelOp == kPixOpDotted};
    zeroArc(arc, painter);
    // The outline reaches column x + w and row y + h.
    markArcBox(pixels, ctx, ax, ay, int64_t(w) + 1, int64_t(h) + 1);
}

void gfx_fill_arc(uint16_t* pixels, int32_t bpl, int32_t x, int32_t y, int32_t w, int32_t h,
                  int32_t start, int32_t extent, GraphicsContext* ctx) {
    // A zero extent at 0 degrees would otherwise select both halves and fill the whole ellipse.
    if (refusedBox(w, h) || extent == 0) return;
    const int64_t ax = int64_t(x) + ctx->originX, ay = int64_t(y) + ctx->originY;
    Arc arc{ax, ay, w, h, startUnits(start), extentUnits(extent)};
    SpanPainter span{pixels, bpl, ctx};
    // Full turns are decided on the caller's degrees, because once reduced their two angles are
    // equal and describe no slice.
    if (extent >= 360 || extent <= -360)
        fillEllipse(arc, span);
    else
        fillSlice(arc, span);
    markArcBox(pixels, ctx, ax, ay, w, h);
}
