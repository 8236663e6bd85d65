// Polygon outlines, and the general polygon fill of the X Window System sample server
// (mipolygen.c, mipolyutil.c): an edge table of Bresenham steppers bucketed by scan line and an
// active edge table walked under the even-odd or the winding rule.
#include <algorithm>
#include <climits>
#include <memory>
#include <new>

#include "graphics/gfx.h"

namespace {

struct BresInfo {
    int64_t minor, d, m, m1, incr1, incr2;
};

struct Edge {
    int64_t ymax;
    BresInfo bres;
    Edge* next;
    Edge* back;
    Edge* nextWETE;
    bool clockWise;
};

struct ScanLineList {
    int64_t scanline;
    Edge* edgelist;
    ScanLineList* next;
};

constexpr int kScanLinesPerBlock = 25;
constexpr int64_t kMaxScanLines = 1 << 20;

struct ScanLineBlock {
    ScanLineList lists[kScanLinesPerBlock];
    ScanLineBlock* next;
};

struct EdgeTable {
    int64_t ymax, ymin;
    ScanLineList scanlines;
};

void bresInit(int64_t dy, int64_t x1, int64_t x2, BresInfo& b) {
    b.minor = x1;
    int64_t dx = x2 - x1;
    if (dx < 0) {
        b.m = dx / dy;
        b.m1 = b.m - 1;
        b.incr1 = -2 * dx + 2 * dy * b.m1;
        b.incr2 = -2 * dx + 2 * dy * b.m;
        b.d = 2 * b.m * dy - 2 * dx - 2 * dy;
    } else {
        b.m = dx / dy;
        b.m1 = b.m + 1;
        b.incr1 = 2 * dx - 2 * dy * b.m1;
        b.incr2 = 2 * dx - 2 * dy * b.m;
        b.d = -2 * b.m * dy + 2 * dx;
    }
}

void bresStep(BresInfo& b) {
    if (b.m1 > 0) {
        if (b.d > 0) {
            b.minor += b.m1;
            b.d += b.incr1;
        } else {
            b.minor += b.m;
            b.d += b.incr2;
        }
    } else {
        if (b.d >= 0) {
            b.minor += b.m1;
            b.d += b.incr1;
        } else {
            b.minor += b.m;
            b.d += b.incr2;
        }
    }
}

// Owns the scan-line blocks beyond the first.
struct BlockChain {
    ScanLineBlock first;
    ScanLineBlock* current = &first;
    int used = 0;
    ~BlockChain() {
        ScanLineBlock* b = first.next;
        while (b) {
            ScanLineBlock* n = b->next;
            delete b;
            b = n;
        }
    }
};

bool insertEdge(EdgeTable& et, Edge* ete, int64_t scanline, BlockChain& blocks) {
    ScanLineList* prevSll = &et.scanlines;
    ScanLineList* sll = prevSll->next;
    while (sll && sll->scanline < scanline) {
        prevSll = sll;
        sll = sll->next;
    }
    if (!sll || sll->scanline > scanline) {
        if (blocks.used > kScanLinesPerBlock - 1) {
            ScanLineBlock* fresh = new (std::nothrow) ScanLineBlock;
            if (!fresh) return false;
            fresh->next = nullptr;
            blocks.current->next = fresh;
            blocks.current = fresh;
            blocks.used = 0;
        }
        sll = &blocks.current->lists[blocks.used++];
        sll->next = prevSll->next;
        sll->edgelist = nullptr;
        prevSll->next = sll;
    }
    sll->scanline = scanline;
    Edge* prev = nullptr;
    Edge* start = sll->edgelist;
    while (start && start->bres.minor < ete->bres.minor) {
        prev = start;
        start = start->next;
    }
    ete->next = start;
    if (prev)
        prev->next = ete;
    else
        sll->edgelist = ete;
    return true;
}

bool createEdgeTable(int32_t count, const Point* pts, EdgeTable& et, Edge& aet, Edge* etes,
                     BlockChain& blocks) {
    aet.next = nullptr;
    aet.back = nullptr;
    aet.nextWETE = nullptr;
    aet.bres.minor = INT64_MIN;
    et.scanlines.next = nullptr;
    et.ymax = INT64_MIN;
    et.ymin = INT64_MAX;
    blocks.first.next = nullptr;

    const Point* prevPt = &pts[count - 1];
    for (int32_t i = 0; i < count; ++i) {
        const Point* currPt = &pts[i];
        const Point *top, *bottom;
        if (prevPt->y > currPt->y) {
            bottom = prevPt;
            top = currPt;
            etes->clockWise = false;
        } else {
            bottom = currPt;
            top = prevPt;
            etes->clockWise = true;
        }
        if (bottom->y != top->y) {
            etes->ymax = int64_t(bottom->y) - 1; // the last scan line belongs to the next edge
            int64_t dy = int64_t(bottom->y) - top->y;
            bresInit(dy, top->x, bottom->x, etes->bres);
            if (!insertEdge(et, etes, top->y, blocks)) return false;
            et.ymax = std::max<int64_t>(et.ymax, prevPt->y);
            et.ymin = std::min<int64_t>(et.ymin, prevPt->y);
            etes++;
        }
        prevPt = currPt;
    }
    return true;
}

void loadActive(Edge* aet, Edge* etes) {
    Edge* prevAet = aet;
    aet = aet->next;
    while (etes) {
        while (aet && aet->bres.minor < etes->bres.minor) {
            prevAet = aet;
            aet = aet->next;
        }
        Edge* tmp = etes->next;
        etes->next = aet;
        if (aet) aet->back = etes;
        etes->back = prevAet;
        prevAet->next = etes;
        prevAet = etes;
        etes = tmp;
    }
}

void computeWinding(Edge* aet) {
    Edge* wete = aet;
    bool inside = true;
    int isInside = 0;
    aet->nextWETE = nullptr;
    aet = aet->next;
    while (aet) {
        if (aet->clockWise)
            isInside++;
        else
            isInside--;
        if ((!inside && !isInside) || (inside && isInside)) {
            wete->nextWETE = aet;
            wete = aet;
            inside = !inside;
        }
        aet = aet->next;
    }
    wete->nextWETE = nullptr;
}

bool insertionSort(Edge* aet) {
    bool changed = false;
    aet = aet->next;
    while (aet) {
        Edge* insert = aet;
        Edge* chase = aet;
        while (chase->back->bres.minor > aet->bres.minor) chase = chase->back;
        aet = aet->next;
        if (chase != insert) {
            Edge* chaseBack = chase->back;
            insert->back->next = aet;
            if (aet) aet->back = insert->back;
            insert->next = chase;
            chase->back->next = insert;
            chase->back = insert;
            insert->back = chaseBack;
            changed = true;
        }
    }
    return changed;
}

// The first scan line (in polygon coordinates) below the clip.
int64_t scanLimit(const GraphicsContext* ctx, int32_t originY) {
    if (!(ctx->flags & kGfxClipOn)) return INT64_MAX;
    return int64_t(ctx->clipY1) - originY;
}

} // namespace

// Calls span(y, left, right) for every span of the fill, right exclusive as the X server
// fills them. Returns false when the edge table cannot be had.
template <class Span>
bool polygonSpans(int32_t count, const Point* pts, int32_t rule, int64_t yLimit, Span&& span) {
    if (count < 3) return true;
    std::unique_ptr<Edge[]> etes(new (std::nothrow) Edge[size_t(count)]);
    if (!etes) return false;
    EdgeTable et;
    Edge aet;
    BlockChain blocks;
    if (!createEdgeTable(count, pts, et, aet, etes.get(), blocks)) return false;
    ScanLineList* sll = et.scanlines.next;
    // Nothing below the clip can show. Rows above it must still be walked to step the edges,
    // so a polygon reaching absurdly far (the X server's own coordinates are 16-bit) is
    // refused rather than walked for billions of rows.
    et.ymax = std::min(et.ymax, yLimit);
    // No edge that is not flat, or all of them below the clip: no span.
    if (et.ymax <= et.ymin) return true;
    if (et.ymax - et.ymin > kMaxScanLines) return false;

    // Leaving an edge unlinks it; staying steps it to the next scan line.
    auto evaluate = [](Edge*& edge, Edge*& prev, int64_t y, bool& fix) {
        if (edge->ymax == y) {
            prev->next = edge->next;
            edge = prev->next;
            fix = true;
            if (edge) edge->back = prev;
        } else {
            bresStep(edge->bres);
            prev = edge;
            edge = edge->next;
        }
    };

    bool fixWinding = false;
    if (rule == 0) {
        for (int64_t y = et.ymin; y < et.ymax; y++) {
            if (sll && y == sll->scanline) {
                loadActive(&aet, sll->edgelist);
                sll = sll->next;
            }
            Edge* prev = &aet;
            Edge* edge = aet.next;
            while (edge) {
                if (!edge->next) break; // an odd edge count: nothing closes the span
                span(y, edge->bres.minor, edge->next->bres.minor);
                evaluate(edge, prev, y, fixWinding);
                evaluate(edge, prev, y, fixWinding);
            }
            insertionSort(&aet);
        }
    } else {
        for (int64_t y = et.ymin; y < et.ymax; y++) {
            if (sll && y == sll->scanline) {
                loadActive(&aet, sll->edgelist);
                computeWinding(&aet);
                sll = sll->next;
            }
            Edge* prev = &aet;
            Edge* edge = aet.next;
            Edge* wete = edge;
            while (edge) {
                if (wete == edge) {
                    if (!edge->nextWETE) break;
                    span(y, edge->bres.minor, edge->nextWETE->bres.minor);
                    wete = wete->nextWETE;
                    while (wete != edge) evaluate(edge, prev, y, fixWinding);
                    wete = wete->nextWETE;
                }
                evaluate(edge, prev, y, fixWinding);
            }
            if (insertionSort(&aet) || fixWinding) {
                computeWinding(&aet);
                fixWinding = false;
            }
        }
    }
    return true;
}

// The X server's own span set, for the comparison test: spans [left, right) at absolute
// coordinates through gfx_draw_span.
bool gfx_fill_polygon_x_spans(uint16_t* pixels, int32_t bpl, int32_t n, const Point* points,
                              int32_t rule, GraphicsContext* ctx) {
    return polygonSpans(n, points, rule, scanLimit(ctx, 0), [&](int64_t y, int64_t l, int64_t r) {
        if (r > l) gfx_draw_span(pixels, bpl, int32_t(l), int32_t(y), int32_t(r - l), ctx);
    });
}

void gfx_draw_polygon(uint16_t* pixels, int32_t bpl, int32_t n, const Point* points,
                      GraphicsContext* ctx) {
    if (n < 3 || !points) return;
    for (int32_t i = 0; i < n; ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % n];
        gfx_draw_line(pixels, bpl, a.x, a.y, b.x, b.y, ctx);
    }
}

int32_t gfx_fill_polygon(uint16_t* pixels, int32_t bpl, int32_t n, const Point* points,
                         int32_t rule, GraphicsContext* ctx) {
    if (n < 3 || !points) return 1;
    // Each span runs from the left edge to the right edge inclusive.
    bool ok = polygonSpans(n, points, rule, scanLimit(ctx, ctx->originY),
                           [&](int64_t y, int64_t l, int64_t r) {
                               gfx_draw_hline(pixels, bpl, int32_t(l), int32_t(y), int32_t(r), ctx);
                           });
    return ok ? 1 : 0;
}

void poly_bounds(const Point* points, int32_t n, int32_t* xmin, int32_t* ymin, int32_t* xmax,
                 int32_t* ymax) {
    if (n <= 0 || !points) return;
    int32_t x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (int32_t i = 1; i < n; ++i) {
        x0 = std::min(x0, points[i].x);
        x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y);
        y1 = std::max(y1, points[i].y);
    }
    *xmin = x0;
    *ymin = y0;
    *xmax = x1;
    *ymax = y1;
}
