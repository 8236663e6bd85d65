// The sample Clet drawing through the older table into the real engine on a 120 x 160 LCD:
// what each of its flushes would show.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clet.h"
#include "graphics/gfx.h"
#include "handset/services/lcd.h"
#include "oldbuild/older_table.h"
#include "tests/vm/vm_run.h"

namespace {

// Repeats the layout the older table has in memory: the slots, then the table's own address, then
// the host record. The members must stay in this order, because code that is handed the table
// finds the last two by their place after the final slot.
struct TableCopy {
    NEnvOld table;
    const void* self;
    const NEnvHost* host;
};

TableCopy copy;
// Stands in for the operand stack. It grows downwards, so an empty stack has sp at stack + 64.
uint32_t stack[64];
// The copied table holds the address of this variable, so an export sees the value sp has at the
// moment of its call.
uint32_t* sp;
// One full picture for each flush, in the order the flushes came.
std::vector<std::vector<uint16_t>> flushes;
void (*realFlush)(int32_t, MCFrameBuffer, int32_t, int32_t, int32_t, int32_t);

// Copies a frame buffer into a vector of width x height pixels without row padding, so that
// buffers with different line lengths compare equal. Pixel (x, y) lands at y * width + x. The
// handle is resolved in two steps, first to the record and then to the record's pixels, and both
// go through copy.host, which must be set before the first call.
std::vector<uint16_t> pixels(MCFrameBuffer fb) {
    const MCFrameBufferRecord* r = static_cast<const MCFrameBufferRecord*>(copy.host->data(fb));
    const auto* base = static_cast<const uint8_t*>(copy.host->data(r->pixels));
    std::vector<uint16_t> out;
    for (int32_t y = 0; y < r->height; y++) {
        // bytesPerLine counts bytes, so the row offset is added to a byte pointer before the cast
        // to 16-bit pixels.
        const auto* row = reinterpret_cast<const uint16_t*>(base + size_t(y) * r->bytesPerLine);
        out.insert(out.end(), row, row + r->width);
    }
    return out;
}

// What the frame buffer holds when the Clet flushes it.
void recordFlush(int32_t display, MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h) {
    // The picture is taken before the call is passed on, so nothing the real flush does can show
    // in it.
    flushes.push_back(pixels(fb));
    realFlush(display, fb, x, y, w, h);
}

// Calls an export of the Clet library as the VM would, with its arguments on the operand stack.
// The receiver goes first, then the arguments from left to right: {0, 0, 120, 160} leaves the
// receiver in stack[63], 120 in stack[60] and 160 in stack[59], where sp ends. There is room for
// 63 arguments. A missing export fails the test but returns only from this function, not from its
// caller.
void call(void* library, const char* name, const std::vector<uint32_t>& args) {
    auto fn = reinterpret_cast<void (*)(NEnvOld*)>(dlsym(library, name));
    ASSERT_NE(fn, nullptr) << name;
    // Each call starts from an empty stack, whatever the previous export left in sp.
    sp = stack + 64;
    *--sp = 0; // the receiver
    for (uint32_t a : args) *--sp = a;
    fn(&copy.table);
}

// All the drawing happens in beforeRun, and the checks follow once runVm has returned. The one
// recorded flush is black while the screen buffer holds the line afterwards, so the line appears
// in no flush.
TEST(SketchcletDrawing, FirstFlushIsBlackAndThePaintAddsOnlyTheFirstLine) {
    std::vector<uint16_t> afterPaint, line;
    int32_t pixel = -1;
    VmRunOptions o;
    o.classPath = std::string(CLET_ARCHIVES) + "/launcher.jar";
    o.mainClass = "cletapp.Idle";
    o.beforeRun = [&] {
        // A failed ASSERT in here leaves only the lambda. The run goes on, and the size checks
        // after it then fail on the vectors that stayed empty.
        ASSERT_EQ(lcdBufferCreate(120, 160), 0);
        gfx_init();
        NEnvOld* older = olderAppletTable();
        // The slots are changed in a copy, so the engine's own table keeps its functions and can
        // still be used directly below.
        copy.table = *older;
        // Has to be the address of the copy: with the original's address, code that follows it
        // would get past the recording flush.
        copy.self = &copy.table;
        // The host record lies behind the slots, outside NEnvOld, and is therefore read through
        // the larger type.
        copy.host = reinterpret_cast<NEnvOldMemory*>(older)->host;
        copy.table.vmSp = &sp; // the exports' arguments come from this test's stack
        realFlush = older->api.MC_grpFlushLcd;
        // Only calls through the copy are recorded; those made through older go straight to the
        // engine.
        copy.table.api.MC_grpFlushLcd = recordFlush;
        // RTLD_NOW resolves every function symbol at load, so a missing one fails here with a
        // message instead of in the middle of an export. RTLD_LOCAL keeps the library's names away
        // from libraries loaded later.
        void* library = dlopen(SKETCHCLET_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        call(library, "Java_Clet_startClet", {0});
        call(library, "Java_Clet_paintClet", {0, 0, 120, 160});
        MCFrameBuffer screen = older->api.MC_grpGetScreenFrameBuffer(0);
        // Read from the screen buffer itself, since the line is not part of any flush.
        afterPaint = pixels(screen);

        // The same line drawn by the engine alone on a black buffer of the screen's size.
        MCFrameBuffer plain = older->api.MC_grpCreateOffScreenFrameBuffer(120, 160);
        MCGraphicsContext ctx;
        older->api.MC_grpInitContext(&ctx);
        // Fills with the foreground that MC_grpInitContext set, so this must come before the
        // line's colour is put into the context.
        older->api.MC_grpFillRect(plain, 0, 0, 120, 160, &ctx);
        pixel = older->api.MC_grpGetPixelFromRGB(207, 45, 0);
        // The colour travels in the pointer argument itself, not behind it; the step through
        // intptr_t widens the 32-bit value to pointer size.
        older->api.MC_grpSetContext(&ctx, MC_GRP_FOREGROUND,
                                    reinterpret_cast<const void*>(intptr_t(pixel)));
        older->api.MC_grpDrawLine(plain, 60, 4, 41, 70, &ctx);
        line = pixels(plain);
        dlclose(library);
    };
    VmRunResult r = runVm(o);
    ASSERT_TRUE(r.booted) << r.console;
    // The count 0 goes with the 0 given to startClet; a launch with the three names Clet, one and
    // two prints 3 here.
    EXPECT_NE(r.console.find("this is Inkpath arg num 0!!!\n"), std::string::npos) << r.console;
    // Stops the test if there is no flush, as flushes[0] is read next.
    ASSERT_EQ(flushes.size(), 1u);
    EXPECT_EQ(flushes[0], std::vector<uint16_t>(120 * 160, 0));
    ASSERT_EQ(afterPaint.size(), size_t(120 * 160));
    EXPECT_EQ(afterPaint, line);
    // Two blank pictures would also compare equal, so the lit pixels are counted to prove that a
    // line was drawn.
    size_t lit = 0;
    for (uint16_t p : afterPaint) lit += p != 0;
    // Rows 4 to 70 make 67, and the line is steeper than it is wide (20 columns), so it lights
    // about one pixel in each row; the bound leaves room for one fewer.
    EXPECT_GE(lit, 66u); // the line spans 67 rows
    // If the colour came out as 0, the line could not be told from the black background.
    EXPECT_NE(pixel, 0);
}

} // namespace
