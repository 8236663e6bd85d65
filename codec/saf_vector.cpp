/*
 * Rasterises lines, ellipses, rectangles, polygons and half planes into a frame, and mixes or
 * matches colours. The shapes build on one another: a wide line is a bundle of parallel thin lines
 * whose round ends are small filled ellipses, and rectangles, polygons and polylines are stroked
 * with wide lines. An ellipse takes its fill and its outline from the same midpoint walk of one
 * quarter, mirrored by the visitor. Fills are painted first so that outlines lie on top. The
 * drawing calls keep no state between them.
 */
#include "codec/saf_vector.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

inline int sign(int v) {
    return (v > 0) - (v < 0);
}

// Both ends are inclusive. Clipping can leave x0 above x1, which is an empty run; fillOutside
// relies on this when it passes an end of -1 for a rectangle at the left edge.
void fillRow(const Frame8& f, int y, int x0, int x1, uint8_t colour) {
    if (y < 0 || y >= f.height) return;
    if (x0 < 0) x0 = 0;
    if (x1 > f.width - 1) x1 = f.width - 1;
    if (x0 <= x1)
        std::memset(f.pixels + y * f.width + x0, colour, static_cast<size_t>(x1 - x0 + 1));
}

void fillColumn(const Frame8& f, int x, int y0, int y1, uint8_t colour) {
    if (x < 0 || x >= f.width) return;
    if (y0 < 0) y0 = 0;
    if (y1 > f.height - 1) y1 = f.height - 1;
    for (int y = y0; y <= y1; y++) f.pixels[y * f.width + x] = colour;
}

// Everything of the frame outside the inclusive rectangle, which lies inside the frame.
void fillOutside(const Frame8& f, int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int y = 0; y < f.height; y++) {
        if (y < y0 || y > y1) {
            fillRow(f, y, 0, f.width - 1, colour);
        } else {
            fillRow(f, y, 0, x0 - 1, colour);
            fillRow(f, y, x1 + 1, f.width - 1, colour);
        }
    }
}

// The midpoint walk of an ellipse's lower-right quarter: region 1 (steps in x) visits
// with region 1, region 2 (steps in y) with region 2. Wide enough for radii up to 255.
template <class Visit>
void walkEllipse(int rx, int ry, Visit visit) {
    // a2 * b2 reaches 255^4 = 4228250625 for the largest radii, more than a signed 32-bit integer
    // holds.
    const int64_t a2 = int64_t{rx} * rx, b2 = int64_t{ry} * ry;
    int64_t x = 0, y = ry;
    // e is the midpoint test for the next step in x; px and py track 2 * b2 * x and 2 * a2 * y by
    // addition. With both radii 2, e starts at 1 + 4 - 8 = -3 and the visits are (1, 2), (2, 1)
    // and, in region 2, (2, 0). The start point (0, ry) is not visited, so callers draw it
    // themselves.
    int64_t e = ((a2 + 2) >> 2) + b2 - a2 * ry;
    int64_t px = 0, py = 2 * a2 * ry;
    do {
        x++;
        px += 2 * b2;
        if (e >= 0) {
            y--;
            py -= 2 * a2;
            e += px - py + b2;
        } else {
            e += px + b2;
        }
        visit(1, static_cast<int>(x), static_cast<int>(y));
    } while (px < py);
    // The test is rebuilt for steps in y as the ellipse equation at (x + 1/2, y - 1); the rounded
    // quarter of b2 completes the square of x + 1/2.
    int64_t t = b2 * x * (x + 1) + a2 * (y - 1) * (y - 1) - a2 * b2 + ((b2 + 2) >> 2);
    while (y > 0) {
        y--;
        py -= 2 * a2;
        if (t <= 0) {
            x++;
            px += 2 * b2;
            t += px - py + a2;
        } else {
            t += a2 - py;
        }
        visit(2, static_cast<int>(x), static_cast<int>(y));
    }
}

struct Arc {
    int start, end;
    bool full;
    // Both ends belong to the arc. full must override them, because start = end = 0 would
    // otherwise hold angle 0 alone.
    bool contains(int angle) const { return full || (start <= angle && angle <= end); }
};

// Runs of `length` pixels from the four points (cx +- x, cy +- y) toward the centre, for
// the points whose angle lies in the arc.
void saf_ellipse_runs(const Frame8& f, int cx, int cy, int x, int y, const Arc& arc, int length,
                      uint8_t colour, bool horizontal) {
    // A longer run would pass the mirrored point and leave the shape on its far side.
    int limit = horizontal ? 2 * x : 2 * y;
    if (length > limit) length = limit;
    if (length <= 0) return;
    // 40.7437 is 256 / (2 * pi), so g lies in 0..64 and the other three angles follow by
    // mirroring: x = y gives 32, 96, 160 and 224.
    const int g = static_cast<int>(
        std::atan2(static_cast<double>(y), static_cast<double>(x)) * 40.7437 + 0.5);
    const struct {
        int sx, sy, angle;
    } points[4] = {{1, 1, g}, {-1, 1, 128 - g}, {-1, -1, 128 + g}, {1, -1, 256 - g}};
    for (const auto& p : points) {
        if (!arc.contains(p.angle)) continue;
        int px = cx + p.sx * x, py = cy + p.sy * y;
        for (int k = 0; k < length; k++) {
            if (horizontal)
                f.plot(px - p.sx * k, py, colour);
            else
                f.plot(px, py - p.sy * k, colour);
        }
    }
}

// The run that keeps the outline `width` pixels thick across the curve's slope.
int outlineRun(int width, double ratio, int along, int across) {
    // ratio^2 * along / across is the curve's slope at the point, so the run is width * sqrt(1 +
    // slope^2). On a circle at 45 degrees a width of 3 gives 4.24, rounded to 4.
    if (width == 1) return 1;
    double r2 = ratio * ratio;
    double v =
        width * std::sqrt(1.0 + r2 * r2 * along * along / (static_cast<double>(across) * across));
    // across = 0 makes the value infinite or not a number; saf_ellipse_runs cuts the large result
    // down to the shape's size.
    if (!std::isfinite(v) || v > 1e6) return 1000000;
    return static_cast<int>(v + 0.5);
}

} // namespace

// Steps along the longer axis with an integer error term, both ends included. From (0, 0) to (4,
// 2), e starts at 0 and the pixels are (0, 0), (1, 1), (2, 1), (3, 2), (4, 2).
void saf_thin_line(const Frame8& f, int x0, int y0, int x1, int y1, uint8_t colour) {
    const int dx = std::abs(x0 - x1), dy = std::abs(y0 - y1);
    if (dx < dy) {
        // The loop only counts upward, so the ends are put in order first; the same pixels come
        // out whichever end is given first.
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int sx = x1 > x0 ? 1 : -1;
        int e = 2 * dx - dy, x = x0, y = y0;
        f.plot(x, y, colour);
        while (y < y1) {
            y++;
            if (e >= 0) {
                x += sx;
                e += 2 * (dx - dy);
            } else {
                e += 2 * dx;
            }
            f.plot(x, y, colour);
        }
    } else {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int sy = y1 > y0 ? 1 : -1;
        int e = 2 * dy - dx, x = x0, y = y0;
        f.plot(x, y, colour);
        while (x < x1) {
            x++;
            if (e >= 0) {
                y += sy;
                e += 2 * (dy - dx);
            } else {
                e += 2 * dy;
            }
            f.plot(x, y, colour);
        }
    }
}

// Draws the centre line, then pairs of parallel copies at growing offsets on both sides. A line
// whose ends coincide draws nothing, not even caps.
int saf_wide_line(const Frame8& f, int x0, int y0, int x1, int y1, int width, uint8_t colour,
                  int roundCap) {
    if (width == 0) return 1;
    if (x0 == x1 && y0 == y1) return 0;
    const bool caps = roundCap != 0 && !(roundCap == 1 && width == 2);
    saf_thin_line(f, x0, y0, x1, y1, colour);
    if (width == 1) return 0;
    // Widths 3 and 4 give caps of radius 1, widths 5 and 6 radius 2; width 2 gives 0 and so no
    // disc.
    const int radius = (width - 1) / 2;
    auto cap = [&](int x, int y) {
        if (radius > 0) saf_ellipse(f, x, y, radius, radius, 0, 0, 1, colour, colour, 0);
    };
    auto shifted = [&](int ox, int oy) {
        saf_thin_line(f, x0 + ox, y0 + oy, x1 + ox, y1 + oy, colour);
    };
    if (caps) {
        cap(x0, y0);
        cap(x1, y1);
    }
    // The offset walks away from the centre line along its perpendicular.
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    // (stepX, stepY) points at right angles to the line. Mostly horizontal lines move the offset
    // in y on each pass, the others in x, and decision tells when the other axis moves too.
    const int stepX = sign(y1 - y0), stepY = sign(x0 - x1);
    const bool majorY = dy < dx;
    const int major = majorY ? dx : dy, minor = majorY ? dy : dx;
    const bool odd = width & 1;
    // Compared with four times the squared offset, which avoids a square root. A horizontal line
    // of width 3 keeps offset 1 (4 <= 9) and stops at 2 (16 > 9), giving three rows. Width 4 has
    // the same limit and gets its fourth row after the loop.
    const int limit = odd ? width * width : (width - 1) * (width - 1);
    const int f1 = x1 < x0, a = y1 < y0, g = y1 >= y0;
    int decision = 2 * minor - major;
    int ox = 0, oy = 0;
    bool diagonal = false;
    for (bool first = true;; first = false) {
        if (majorY)
            oy += stepY;
        else
            ox += stepX;
        diagonal = decision >= 0;
        if (diagonal) {
            if (majorY)
                ox += stepX;
            else
                oy += stepY;
            decision += 2 * (minor - major);
        } else {
            decision += 2 * minor;
        }
        // An even width has its extra line on one side only, so the caps are repeated at the first
        // offset on that side.
        if (!odd && first && caps) {
            cap(x0 + ox, y0 + oy);
            cap(x1 + ox, y1 + oy);
        }
        if (4 * (ox * ox + oy * oy) > limit) break;
        shifted(ox, oy);
        shifted(-ox, -oy);
        // After a diagonal move, neighbouring copies can leave pixel holes between them. The extra
        // copy sits at the corner between the last offset and the new one: with x and y both
        // growing along the line, the last was (ox - 1, oy + 1) and the extra is (ox, oy + 1).
        if (diagonal) {
            shifted(ox + a - f1, oy + g - f1);
            shifted(-ox + f1 - a, -oy + f1 - g);
        }
    }
    // The loop leaves the offset one step beyond the last pair; an even width draws that step on
    // one side only.
    if (!odd) {
        shifted(ox, oy);
        if (diagonal) shifted(ox + a - f1, oy + g - f1);
    }
    return 0;
}

void saf_ellipse(const Frame8& f, int cx, int cy, int rx, int ry, int start, int end, int width,
                 uint8_t outline, uint8_t fill, int noFill) {
    if (rx == 0 || ry == 0 || width == 0) return;
    // Equal angles other than 0 are an empty arc. Arcs that are not the whole ellipse get an
    // outline but no fill.
    if (start == end && start != 0) return;
    const Arc arc{start, end, start == 0 && end == 0};
    if (arc.full && !noFill) {
        saf_ellipse_runs(f, cx, cy, 0, ry, arc, width, fill, false);
        // walkEllipse begins at x = 1, so the middle column is filled here.
        fillColumn(f, cx, cy - ry, cy + ry, fill);
        walkEllipse(rx, ry, [&](int region, int x, int y) {
            if (region == 1) {
                fillColumn(f, cx + x, cy - y, cy + y, fill);
                fillColumn(f, cx - x, cy - y, cy + y, fill);
            } else {
                // Rows stop short of the edge pixels, which the outline below draws.
                fillRow(f, cy - y, cx - x + 1, cx + x - 1, fill);
                fillRow(f, cy + y, cx - x + 1, cx + x - 1, fill);
            }
        });
    }
    saf_ellipse_runs(f, cx, cy, 0, ry, arc, width, outline, false);
    const double yOverX = static_cast<double>(ry) / rx, xOverY = static_cast<double>(rx) / ry;
    walkEllipse(rx, ry, [&](int region, int x, int y) {
        // Runs go vertically where the curve is flat and horizontally where it is steep; ratio and
        // coordinates swap roles accordingly.
        if (region == 1)
            saf_ellipse_runs(f, cx, cy, x, y, arc, outlineRun(width, yOverX, x, y), outline, false);
        else
            saf_ellipse_runs(f, cx, cy, x, y, arc, outlineRun(width, xOverY, y, x), outline, true);
    });
}

// Sides are centred on the given edges, so a width of 3 or more reaches beyond them. Width 0
// leaves just the fill, and equal corners leave one filled pixel, because sides without length
// draw nothing.
void saf_rectangle(const Frame8& f, int x0, int y0, int x1, int y1, int width, uint8_t outline,
                   uint8_t fill, int noFill) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    if (!noFill)
        for (int y = y0; y <= y1; y++) fillRow(f, y, x0, x1, fill);
    // Going down the left side, along the bottom, up the right and back puts the one-sided extra
    // line of an even width inside the rectangle on all four sides.
    saf_wide_line(f, x0, y0, x0, y1, width, outline, 1);
    saf_wide_line(f, x0, y1, x1, y1, width, outline, 1);
    saf_wide_line(f, x1, y1, x1, y0, width, outline, 1);
    saf_wide_line(f, x1, y0, x0, y0, width, outline, 1);
}

void saf_polygon(const Frame8& f, int n, const uint8_t* xs, const uint8_t* ys, int width,
                 uint8_t outline, uint8_t fill, int noFill) {
    if (n <= 0) return;
    if (!noFill) {
        int minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
        for (int i = 1; i < n; i++) {
            minX = xs[i] < minX ? xs[i] : minX;
            maxX = xs[i] > maxX ? xs[i] : maxX;
            minY = ys[i] < minY ? ys[i] : minY;
            maxY = ys[i] > maxY ? ys[i] : maxY;
        }
        // Coordinates are unsigned bytes, so only the high ends need clipping before the direct
        // pixel write below.
        if (maxX > f.width - 1) maxX = f.width - 1;
        if (maxY > f.height - 1) maxY = f.height - 1;
        for (int row = minY; row <= maxY; row++) {
            for (int x = minX; x <= maxX; x++) {
                // Even-odd rule: edges crossing this row strictly right of the pixel.
                int crossings = 0;
                for (int i = 0; i < n; i++) {
                    int a = i == 0 ? n - 1 : i - 1;
                    int xa = xs[a], ya = ys[a], xb = xs[i], yb = ys[i];
                    int lo = ya < yb ? ya : yb, hi = ya < yb ? yb : ya;
                    // The smaller y counts and the larger does not, so a vertex where the outline
                    // continues in y counts once and horizontal edges drop out.
                    if (row < lo || row >= hi) continue;
                    int64_t dyEdge = yb - ya;
                    // The crossing test x < xa + (xb - xa) * (row - ya) / dyEdge, multiplied by
                    // dyEdge squared: no division, and the comparison holds for either sign. For
                    // the edge (0, 0) to (4, 4) at row 1, x = 0 gives 0 < 16 and counts, x = 1
                    // gives 16 < 16 and does not.
                    if (int64_t{x - xa} * dyEdge * dyEdge < int64_t{xb - xa} * (row - ya) * dyEdge)
                        crossings++;
                }
                if (crossings & 1) f.pixels[row * f.width + x] = fill;
            }
        }
    }
    for (int i = 1; i < n; i++)
        saf_wide_line(f, xs[i - 1], ys[i - 1], xs[i], ys[i], width, outline, 1);
    saf_wide_line(f, xs[n - 1], ys[n - 1], xs[0], ys[0], width, outline, 1);
}

// The path stays open, and fewer than two points draw nothing.
void saf_polyline(const Frame8& f, int n, const uint8_t* xs, const uint8_t* ys, int width,
                  uint8_t colour) {
    for (int i = 1; i < n; i++)
        saf_wide_line(f, xs[i - 1], ys[i - 1], xs[i], ys[i], width, colour, 1);
}

// Paints the negative side and leaves pixels on the line alone. For (0, 5) to (10, 5) side is 10 *
// (y - 5), so rows 0 to 4 are painted; swapping the ends paints from row 6 on. Equal points paint
// nothing.
void saf_half_plane(const Frame8& f, int x0, int y0, int x1, int y1, uint8_t colour) {
    const int ex = x1 - x0, ey = y1 - y0;
    // side(x, y) = ex * (y - y0) - ey * (x - x0), stepped by ex per row and -ey per column.
    int rowSide = -ey * (0 - x0) + ex * (0 - y0);
    for (int y = 0; y < f.height; y++, rowSide += ex) {
        int side = rowSide;
        uint8_t* row = f.pixels + y * f.width;
        for (int x = 0; x < f.width; x++, side -= ey)
            if (side < 0) row[x] = colour;
    }
}

void saf_fill_outside_ellipse(const Frame8& f, int cx, int cy, int rx, int ry, uint8_t colour) {
    if (rx == 0 || ry == 0) return;
    int x0 = cx - rx < 0 ? 0 : cx - rx, x1 = cx + rx > f.width - 1 ? f.width - 1 : cx + rx;
    int y0 = cy - ry < 0 ? 0 : cy - ry, y1 = cy + ry > f.height - 1 ? f.height - 1 : cy + ry;
    if (x1 < x0 || y1 < y0) return;
    fillOutside(f, x0, y0, x1, y1, colour);
    // The corners between the rectangle and the ellipse.
    const int64_t a2 = int64_t{rx} * rx, b2 = int64_t{ry} * ry;
    // Scans the upper-left quarter and mirrors each hit; a row ends at the first pixel inside.
    // Points exactly on the curve are painted too. With both radii 2, row -1 paints l = -2 (20 >=
    // 16) and stops at -1 (8 < 16).
    for (int k = -ry; k <= 0; k++) {
        for (int l = -rx; l <= 0 && a2 * k * k + b2 * l * l >= a2 * b2; l++) {
            f.plot(cx + l, cy + k, colour);
            f.plot(cx - l, cy + k, colour);
            f.plot(cx + l, cy - k, colour);
            f.plot(cx - l, cy - k, colour);
        }
    }
}

void saf_blend_rgb332(const uint8_t* src, uint8_t* dst, uint32_t count, int level, bool keyed,
                      uint8_t transparent) {
    static const uint8_t t8[8] = {0, 32, 64, 96, 128, 160, 192, 255};
    static const uint8_t t4[4] = {0, 64, 128, 255};
    // The weights add up to 256: level 255 gives the source alone, while level 0 still gives it
    // 1/256.
    const int b = level + 1, c = 256 - b;
    auto mix = [&](uint8_t s, uint8_t d) {
        // 16 and 32 are half a channel step, so cutting back to 3 or 2 bits rounds to nearest. At
        // level 127, red 7 over red 0 gives 127 + 16 = 143, which is cut to 4.
        int r = ((c * t8[d >> 5] + b * t8[s >> 5]) >> 8) + 16;
        int g = ((c * t8[(d >> 2) & 7] + b * t8[(s >> 2) & 7]) >> 8) + 16;
        int bl = ((c * t4[d & 3] + b * t4[s & 3]) >> 8) + 32;
        // Without the cap, 255 + 16 = 271 would lose its top bit in the mask and full red would
        // become 0.
        r = r > 255 ? 255 : r;
        g = g > 255 ? 255 : g;
        bl = bl > 255 ? 255 : bl;
        return static_cast<uint8_t>((r & 0xE0) | ((g >> 5) << 2) | (bl >> 6));
    };
    if (!keyed) {
        for (uint32_t i = 0; i < count; i++) dst[i] = mix(src[i], dst[i]);
        return;
    }
    // Groups of four, so that wholly transparent stretches are passed over quickly.
    for (uint32_t i = 0; i < count; i += 4) {
        uint32_t n = count - i < 4 ? count - i : 4;
        bool allKey = true;
        for (uint32_t k = 0; k < n; k++) allKey = allKey && src[i + k] == transparent;
        if (allKey) continue;
        for (uint32_t k = 0; k < n; k++)
            if (src[i + k] != transparent) dst[i + k] = mix(src[i + k], dst[i + k]);
    }
}

// Reads 256 entries of three bytes. The strict comparison keeps the lowest index among equally
// near entries.
int saf_nearest_colour(const uint8_t* palette, int r, int g, int b) {
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 256; i++) {
        const uint8_t* p = palette + 3 * i;
        int distance = std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}
