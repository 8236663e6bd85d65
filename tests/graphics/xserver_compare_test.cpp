// Arcs, pie slices, ellipses and filled polygons against the X server's own zero-width arc
// and fill code: a private Xvfb draws the same shapes into a 1-bit pixmap and we read it back.
//
// Documented differences, not compared here: boxes above 800 pixels on a side that are not
// circles (the X server hands those to its wide-arc code), and gfx_fill_polygon, which draws
// each span to the right edge inclusive (one pixel more than the X server's span; checked
// against the X spans below).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/graphics/canvas.h"
#include "tests/support/needs.h"

// Declared by hand here, so the parameter list has to stay identical to the definition; a mismatch
// shows up only when linking.
bool gfx_fill_polygon_x_spans(uint16_t* pixels, int32_t bpl, int32_t n, const Point* points,
                              int32_t rule, GraphicsContext* ctx);

namespace {

// Side of the square pixmap and of the arc canvases. The largest box, 800 at y = 17, is read back
// to 17 + 800 + 3 = 820, so it fits in 840.
constexpr int kSide = 840;

// One server, pixmap and GC serve the whole suite. Whatever a test leaves in the pixmap or the GC
// is still there for the next one, so each drawing starts with clearServer() and a clip has to be
// taken off again after use.
class XServer : public ::testing::Test {
protected:
    static pid_t server;
    static Display* display;
    static Pixmap pixmap;
    static GC gc;

    static void SetUpTestSuite() {
        // The pipe brings the display number back from the child. Each early return below leaves
        // display null, which SetUp() checks before every test.
        int fds[2];
        if (pipe(fds) != 0) return;
        server = fork();
        if (server == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_RDWR);
            // Silences the server's own output; the pipe's write end stays open across exec and is
            // named to Xvfb by its number.
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "64x64x24",
                   "-nolisten", "tcp", "-nolisten", "unix", "-noreset", (char*)nullptr);
            // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied
            // from the test process, and closing the pipe gives the parent an end of file instead
            // of a number.
            _exit(127);
        }
        // The parent must drop its copy of the write end, or the read loop would never see end of
        // file if the child died without answering.
        close(fds[1]);
        // Xvfb writes the number of the free display it picked once it accepts clients.
        std::string number;
        char ch;
        while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
        close(fds[0]);
        if (number.empty()) return;
        std::string name = ":" + number;
        display = XOpenDisplay(name.c_str());
        if (!display) return;
        // Depth 1 makes each pixel simply set or clear, whatever the depth of the screen.
        pixmap = XCreatePixmap(display, DefaultRootWindow(display), kSide, kSide, 1);
        // Created against the pixmap because a GC works only with drawables of its own depth. The
        // default line width of 0 is what selects the thin arc code.
        gc = XCreateGC(display, pixmap, 0, nullptr);
    }

    // The connection is closed while the server still runs; Xlib ends the process when it finds
    // its connection broken.
    static void TearDownTestSuite() {
        if (display) {
            XFreeGC(display, gc);
            XFreePixmap(display, pixmap);
            XCloseDisplay(display);
            display = nullptr;
        }
        // Only a real child may be signalled: kill() with 0 or -1 would reach whole groups of
        // processes. waitpid then reaps it.
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
            server = 0;
        }
    }

    void SetUp() override {
        HM_NEED(display, "Xvfb could not be started");
        gfx_init();
    }

    // Leaves the foreground at 1 for the shape that follows. The fill obeys the GC's clip, so it
    // wipes the whole pixmap only while no clip is set.
    void clearServer() {
        XSetForeground(display, gc, 0);
        XFillRectangle(display, pixmap, gc, 0, 0, kSide, kSide);
        XSetForeground(display, gc, 1);
    }

    // The pixels set in the pixmap within the box.
    PixelSet serverPixels(int x0, int y0, int x1, int y1) {
        // The box is half-open and cut to the pixmap, since XGetImage fails for an area reaching
        // outside it.
        x0 = std::max(x0, 0), y0 = std::max(y0, 0);
        x1 = std::min(x1, kSide), y1 = std::min(y1, kSide);
        PixelSet out;
        if (x1 <= x0 || y1 <= y0) return out;
        // Waits for the server's reply, so the drawing requests sent before it have been carried
        // out.
        XImage* img = XGetImage(display, pixmap, x0, y0, x1 - x0, y1 - y0, 1, ZPixmap);
        // Image coordinates start at the box corner, while the set holds pixmap coordinates, ready
        // to compare with a canvas.
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (XGetPixel(img, x - x0, y - y0)) out.insert({x, y});
        XDestroyImage(img);
        return out;
    }
};

pid_t XServer::server = 0;
Display* XServer::display = nullptr;
Pixmap XServer::pixmap = 0;
GC XServer::gc = nullptr;

struct Box {
    int w, h;
};
const Box kBoxes[] = {{1, 1},    {2, 2},     {3, 3},     {1, 4},     {4, 1},     {1, 5},
                      {2, 7},    {7, 2},     {10, 10},   {11, 11},   {10, 6},    {6, 10},
                      {17, 9},   {9, 17},    {40, 40},   {41, 41},   {63, 20},   {20, 63},
                      {100, 37}, {150, 151}, {200, 200}, {301, 120}, {799, 300}, {800, 800}};
// Whole degrees; a negative extent runs clockwise, so {90, -90} covers the same quarter as {0,
// 90}.
struct Angles {
    int start, extent;
};
const Angles kAngles[] = {{0, 360},    {0, 90},     {90, -90}, {45, 90},   {30, 200},
                          {200, -300}, {10, 1},     {359, 2},  {-45, 135}, {0, 359},
                          {180, 180},  {270, 45},   {315, 90}, {123, -77}, {44, 2},
                          {89, 182},   {-360, 360}, {0, -360}, {1, 358},   {135, 0}};

TEST_F(XServer, ArcOutlinesMatch) {
    int compared = 0;
    for (const Box& b : kBoxes)
        for (const Angles& a : kAngles) {
            const int x = 13, y = 17;
            clearServer();
            // X counts angles in 64ths of a degree: 45 becomes 2880. The engine takes the degrees
            // as they are.
            XDrawArc(display, pixmap, gc, x, y, b.w, b.h, a.start * 64, a.extent * 64);
            Canvas ours(kSide, kSide);
            GraphicsContext ctx = contextFor(ours);
            gfx_draw_arc(ours.data(), ours.bpl, x, y, b.w, b.h, a.start, a.extent, &ctx);
            // The margin catches stray server pixels around the box: for a width of 10, columns 11
            // to 25 are read and the arc may end at 23.
            PixelSet want = serverPixels(x - 2, y - 2, x + b.w + 3, y + b.h + 3);
            EXPECT_EQ(ours.inked(), want)
                << "box " << b.w << "x" << b.h << " angles " << a.start << "," << a.extent;
            ++compared;
        }
    // 24 boxes times 20 angle pairs give 480; the check keeps the tables from shrinking unnoticed.
    EXPECT_GT(compared, 400);
}

TEST_F(XServer, PieSlicesAndEllipsesMatch) {
    for (const Box& b : kBoxes)
        for (const Angles& a : kAngles) {
            const int x = 9, y = 11;
            clearServer();
            XFillArc(display, pixmap, gc, x, y, b.w, b.h, a.start * 64, a.extent * 64);
            Canvas ours(kSide, kSide);
            GraphicsContext ctx = contextFor(ours);
            gfx_fill_arc(ours.data(), ours.bpl, x, y, b.w, b.h, a.start, a.extent, &ctx);
            PixelSet want = serverPixels(x - 2, y - 2, x + b.w + 3, y + b.h + 3);
            EXPECT_EQ(ours.inked(), want)
                << "box " << b.w << "x" << b.h << " angles " << a.start << "," << a.extent;
        }
}

TEST_F(XServer, ClippedArcsAreTheUnclippedOnesCut) {
    const Rect clip{30, 25, 90, 70};
    for (const Angles& a : kAngles) {
        for (bool fill : {false, true}) {
            clearServer();
            // X wants a position and a size, so the corners become 60 x 45 at (30, 25). All four
            // sides cut through the arc's box.
            XRectangle r{short(clip.x0), short(clip.y0), ushort(clip.x1 - clip.x0),
                         ushort(clip.y1 - clip.y0)};
            XSetClipRectangles(display, gc, 0, 0, &r, 1, Unsorted);
            if (fill)
                XFillArc(display, pixmap, gc, 10, 12, 101, 77, a.start * 64, a.extent * 64);
            else
                XDrawArc(display, pixmap, gc, 10, 12, 101, 77, a.start * 64, a.extent * 64);
            // Without this the next clearServer() would wipe only the inside of the clip.
            XSetClipMask(display, gc, None);
            Canvas ours(200, 200);
            GraphicsContext ctx = contextFor(ours);
            gfx_set_context(&ctx, kGfxItemClip, reinterpret_cast<intptr_t>(&clip));
            if (fill)
                gfx_fill_arc(ours.data(), ours.bpl, 10, 12, 101, 77, a.start, a.extent, &ctx);
            else
                gfx_draw_arc(ours.data(), ours.bpl, 10, 12, 101, 77, a.start, a.extent, &ctx);
            ASSERT_EQ(ours.inked(), serverPixels(0, 0, 200, 200)) << fill << " " << a.start;
        }
    }
}

struct Poly {
    const char* name;
    std::vector<Point> points;
};

TEST_F(XServer, FilledPolygonsMatchTheServersSpans) {
    // "winding twice" goes round its inner square two times in the same direction, so the winding
    // rule fills it and even-odd leaves a hole.
    const Poly polys[] = {
        {"triangle", {{10, 10}, {60, 25}, {20, 70}}},
        {"thin triangle", {{5, 5}, {200, 9}, {6, 12}}},
        {"concave", {{10, 10}, {80, 10}, {80, 80}, {45, 30}, {10, 80}}},
        {"star", {{50, 5}, {61, 80}, {5, 30}, {95, 30}, {39, 80}}},
        {"bow tie", {{10, 10}, {90, 60}, {90, 10}, {10, 60}}},
        {"horizontal edges", {{10, 10}, {40, 10}, {40, 20}, {70, 20}, {70, 50}, {10, 50}}},
        {"collinear points", {{10, 10}, {30, 10}, {50, 10}, {50, 40}, {30, 40}, {10, 40}}},
        {"winding twice",
         {{20, 20},
          {80, 20},
          {80, 80},
          {20, 80},
          {20, 30},
          {70, 30},
          {70, 70},
          {30, 70},
          {30, 20}}},
        {"steep and shallow", {{3, 100}, {7, 2}, {150, 97}, {120, 3}, {60, 140}}},
    };
    for (const Poly& p : polys)
        for (int rule : {0, 1}) {
            SCOPED_TRACE(std::string(p.name) + (rule ? " winding" : " even-odd"));
            clearServer();
            XSetFillRule(display, gc, rule ? WindingRule : EvenOddRule);
            std::vector<XPoint> xp;
            for (const Point& q : p.points) xp.push_back({short(q.x), short(q.y)});
            // Complex tells the server that edges may cross, as they do in the star and the bow
            // tie.
            XFillPolygon(display, pixmap, gc, xp.data(), int(xp.size()), Complex, CoordModeOrigin);
            PixelSet want = serverPixels(0, 0, 220, 220);

            Canvas spans(220, 220);
            GraphicsContext ctx = contextFor(spans);
            // This variant must match pixel for pixel, with no allowance for right end points.
            ASSERT_TRUE(gfx_fill_polygon_x_spans(spans.data(), spans.bpl, int32_t(p.points.size()),
                                                 p.points.data(), rule, &ctx));
            ASSERT_EQ(spans.inked(), want);

            // The engine's own fill covers the same spans and their right end points.
            Canvas fill(220, 220);
            ASSERT_EQ(gfx_fill_polygon(fill.data(), fill.bpl, int32_t(p.points.size()),
                                       p.points.data(), rule, &ctx),
                      1);
            PixelSet got = fill.inked();
            // Proving that want lies within got also keeps the unsigned subtraction below from
            // wrapping.
            for (auto px : want) ASSERT_TRUE(got.count(px)) << px.first << "," << px.second;
            // Each span gains at most its right end point.
            int32_t ymin, ymax, xmin, xmax;
            poly_bounds(p.points.data(), int32_t(p.points.size()), &xmin, &ymin, &xmax, &ymax);
            // A row crosses each of the n edges at most once, and crossings pair into spans, so n
            // / 2 with one to spare is a ceiling. The first triangle gets 2 spans on each of its
            // 61 rows, at most 122 extra pixels.
            const size_t spansPerRow = p.points.size() / 2 + 1;
            EXPECT_LE(got.size() - want.size(), size_t(ymax - ymin + 1) * spansPerRow);
            for (auto [x, y] : got) {
                EXPECT_GE(y, ymin);
                EXPECT_LE(y, ymax);
            }
        }
}

} // namespace
