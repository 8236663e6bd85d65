// The sample Clet against a recording older table: what it prints and draws, key by key.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clet.h"

namespace {

// Loads the Clet library as a shared object, hands it a table of recording functions and checks
// the exact calls and console text that its exports cause. The recorders append to two shared
// results, console and calls, which SetUp clears and tests clear again before the step they
// measure. A test reaches an export through call, which lays the receiver and arguments on a small
// downward stack and expects the export to take them off. Strings and arrays for startClet are
// built in an Arena, and each test runs start before it paints or sends input.
constexpr int kWidth = 120;
constexpr int kHeight = 160;
// Recorded in decimal, so the expected calls show this handle as 64.
constexpr MCFrameBuffer kScreen = 0x40;

std::string console;
std::vector<std::string> calls;

// The result is cut at 255 characters, which the short call records stay well below.
std::string text(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Compares the bytes, so a single non-zero word is enough to make a context differ from zero.
bool isZero(const MCGraphicsContext* ctx) {
    static const MCGraphicsContext zero{};
    return std::memcmp(ctx, &zero, sizeof zero) == 0;
}

// The context as the engine would see it: zero, fresh, or with a foreground.
std::string contextText(const MCGraphicsContext* ctx) {
    if (isZero(ctx)) return "zero";
    // word[1] is where setContext stores item 1. A context fresh from initContext prints "fg=0"
    // rather than "zero", because its word[15] is already 1.
    return text("fg=%d", ctx->word[1]);
}

int recordPrintf(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    console += buffer;
    // vsnprintf gives the full formatted length, so for a text over 511 characters n is larger
    // than what console received.
    return n;
}
MCFrameBuffer screenOf(int32_t display) {
    calls.push_back(text("screen %d", display));
    return kScreen;
}
void initContext(MCGraphicsContext* ctx) {
    *ctx = {};
    ctx->word[15] = 1; // tells a fresh context from the zero one
    calls.push_back("init");
}
void setContext(MCGraphicsContext* ctx, int32_t item, const void* value) {
    // The clip item passes a pointer to a rectangle. The other items carry their number in the
    // pointer value itself, so they must not be dereferenced.
    if (item == MC_GRP_CLIP) {
        const MCRect* r = static_cast<const MCRect*>(value);
        calls.push_back(text("clip %d %d %d %d", r->x0, r->y0, r->x1, r->y1));
    } else {
        ctx->word[item] = int32_t(reinterpret_cast<intptr_t>(value));
        calls.push_back(text("set %d %d", item, ctx->word[item]));
    }
}
void drawLine(MCFrameBuffer fb, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
              MCGraphicsContext* ctx) {
    calls.push_back(text("line %u %d %d %d %d ", fb, x1, y1, x2, y2) + contextText(ctx));
}
void fillRect(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h,
              MCGraphicsContext* ctx) {
    calls.push_back(text("fillRect %u %d %d %d %d ", fb, x, y, w, h) + contextText(ctx));
}
void drawArc(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
             int32_t extent, MCGraphicsContext*) {
    // The context is left out of the record, so an arc entry ends with its start and extent. The
    // shape test relies on that when it compares the last six characters.
    calls.push_back(text("arc %u %d %d %d %d %d %d", fb, x, y, w, h, start, extent));
}
void fillArc(MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h, int32_t start,
             int32_t extent, MCGraphicsContext*) {
    calls.push_back(text("fillArc %u %d %d %d %d %d %d", fb, x, y, w, h, start, extent));
}
void drawString(MCFrameBuffer fb, int32_t x, int32_t y, const char* s, int32_t length,
                MCGraphicsContext*) {
    calls.push_back(text("string %u %d %d %s %d", fb, x, y, s, length));
}
void flushLcd(int32_t display, MCFrameBuffer fb, int32_t x, int32_t y, int32_t w, int32_t h) {
    calls.push_back(text("flush %d %u %d %d %d %d", display, fb, x, y, w, h));
}
int32_t pixelFromRgb(int32_t r, int32_t g, int32_t b) {
    calls.push_back(text("pixel %d %d %d", r, g, b));
    // Keeps the low 16 bits, in which red no longer appears. It serves to show that the value
    // returned here is the one the Clet sets as foreground.
    return (r << 16 | g << 8 | b) & 0xFFFF;
}
void repaintOld(int32_t x, int32_t y, int32_t w, int32_t h) {
    calls.push_back(text("repaint %d %d %d %d", x, y, w, h));
}
void netHandleEvent(int32_t descriptor, int32_t bits) {
    calls.push_back(text("net %d %d", descriptor, bits));
}
void sioHandleEvent(int32_t descriptor, int32_t code) {
    calls.push_back(text("sio %d %d", descriptor, code));
}

// A small arena: handles and bodies, as the VM lays them out.
struct Arena {
    std::vector<unsigned char> bytes = std::vector<unsigned char>(4096);
    unsigned char* base = bytes.data();
    // Starting above 0 means that no object gets the handle 0.
    uint32_t top = 0x100;

    uint32_t word(uint32_t at) const {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    }
    void put(uint32_t at, uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
    // A handle and a body of n words after the header.
    uint32_t object(const std::vector<uint32_t>& words) {
        uint32_t handle = top;
        // The handle takes 8 bytes, and its first word holds the offset of the body. The body is a
        // header word followed by the given words, so word i lies at body + 4 + 4 * i.
        uint32_t body = top + 8;
        put(handle, body);
        put(body, 0); // header
        for (size_t i = 0; i < words.size(); i++) put(body + 4 + 4 * uint32_t(i), words[i]);
        // Rounds up to a multiple of 8 to keep the next handle aligned. With two words and top at
        // 0x100, the body is at 0x108, the data ends at 0x114 and top becomes 0x118.
        top = (body + 4 + 4 * uint32_t(words.size()) + 7) & ~7u;
        return handle;
    }
    uint32_t string(const std::u16string& s) {
        // Characters are packed two to a word after their count, the first in the low half. "Clet"
        // gives 4, then 0x006C0043 for "Cl" and one more word for "et"; an odd last character
        // leaves the high half 0.
        std::vector<uint32_t> words{uint32_t(s.size())};
        for (size_t i = 0; i < s.size(); i += 2)
            words.push_back(s[i] | (i + 1 < s.size() ? uint32_t(s[i + 1]) << 16 : 0));
        uint32_t chars = object(words);
        return object({chars, 0, uint32_t(s.size())});
    }
    uint32_t array(const std::vector<uint32_t>& elements) {
        std::vector<uint32_t> words{uint32_t(elements.size())};
        words.insert(words.end(), elements.begin(), elements.end());
        return object(words);
    }
};

Arena* arena;
MCFrameBufferRecord screenRecord{kWidth, kHeight, kWidth * 2, 16, 0};
MCTimer timer;

void* dataOf(MCRef ref) {
    return ref == kScreen ? &screenRecord : nullptr;
}
MCTimer* timerOf(int32_t id) {
    // Only id 7 exists, which lets a test send an event for id 8 and see it ignored.
    return id == 7 ? &timer : nullptr;
}
void timerCallback(MCTimer* t, void* param) {
    // The first number is 1 when the callback was handed this very timer and 0 for another one.
    calls.push_back(text("timer %d %p", t == &timer, param));
}

class Sketchclet : public testing::Test {
protected:
    void SetUp() override {
        console.clear();
        calls.clear();
        arena = &arena_;
        // Loaded afresh for each case: its state starts as at load.
        library_ = dlopen(SKETCHCLET_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        NEnvApi& api = table_.env.api;
        api.osDepPrintf = recordPrintf;
        api.MC_grpGetScreenFrameBuffer = screenOf;
        api.MC_grpInitContext = initContext;
        api.MC_grpSetContext = setContext;
        api.MC_grpDrawLine = drawLine;
        api.MC_grpFillRect = fillRect;
        api.MC_grpDrawArc = drawArc;
        api.MC_grpFillArc = fillArc;
        api.MC_grpDrawString = drawString;
        api.MC_grpFlushLcd = flushLcd;
        api.MC_grpGetPixelFromRGB = pixelFromRgb;
        // The table declares this entry with another type, so the four-integer function has to be
        // cast. It works only when the caller passes those same four integers.
        api.MC_grpRepaint =
            reinterpret_cast<decltype(api.MC_grpRepaint)>(reinterpret_cast<void (*)()>(repaintOld));
        api.MC_netHandleEvent = netHandleEvent;
        api.MC_sioHandleEvent = sioHandleEvent;
        // The export moves the fixture's own sp_ through this pointer, which is how call can check
        // afterwards that the stack is balanced.
        table_.env.vmSp = &sp_;
        table_.self = &table_.env;
        table_.host = &host_;
        timer = {};
        timer.cb = timerCallback;
        timer.param = reinterpret_cast<void*>(0x1234);
    }
    void TearDown() override {
        // Closing the library is what makes the next load fresh: dlopen on one that is still
        // loaded returns the same instance with its state. The check covers a SetUp whose dlopen
        // failed, since TearDown runs then too.
        if (library_) dlclose(library_);
    }

    // Calls an export with the receiver and then its arguments, the last on top.
    void call(const char* name, const std::vector<uint32_t>& args) {
        auto fn = reinterpret_cast<void (*)(NEnvOld*)>(dlsym(library_, name));
        ASSERT_NE(fn, nullptr) << name;
        sp_ = stack_ + 64;
        *--sp_ = 0x88; // the receiver
        // Each push moves down first and then stores. For paint the receiver is at stack_[63], the
        // arguments follow down to stack_[59], and the height is on top.
        for (uint32_t a : args) *--sp_ = a;
        fn(&table_.env);
        EXPECT_EQ(sp_, stack_ + 64) << name << " left words on the stack";
    }
    void start(const std::vector<std::u16string>& args) {
        std::vector<uint32_t> refs;
        // The strings must exist before the array, which holds their handles. Objects from an
        // earlier start stay in the arena, as top only moves up.
        for (const auto& a : args) refs.push_back(arena_.string(a));
        call("Java_Clet_startClet", {arena_.array(refs)});
    }
    void paint() { call("Java_Clet_paintClet", {0, 0, kWidth, kHeight}); }
    void input(int32_t type, int32_t p1, int32_t p2) {
        call("Java_Clet_handleInput", {uint32_t(type), uint32_t(p1), uint32_t(p2)});
    }

    Arena arena_;
    NEnvHost host_{sizeof(NEnvHost), NENV_HOST_VERSION, &arena_.base, dataOf, timerOf};
    // Exports receive just the address of env, and self and host lie behind it in the same block,
    // so the order of these three fields matters.
    struct {
        NEnvOld env{};
        void* self;
        const NEnvHost* host;
    } table_;
    uint32_t stack_[64] = {};
    uint32_t* sp_ = nullptr;
    void* library_ = nullptr;
};

// The screen is cleared and flushed before the context is initialised, hence "zero" on the
// fillRect and "init" only after the flush.
const std::vector<std::string> kStartCalls = {"screen 0", "fillRect 64 0 0 120 160 zero",
                                              "flush 0 64 0 0 120 160", "init", "clip 0 0 120 160"};

TEST_F(Sketchclet, StartPrintsItsArgumentsAndBlanksTheScreenWithTheZeroContext) {
    // Covers no arguments, an empty one, and a character above one byte: U+0141 keeps 0x41, which
    // prints as "A".
    struct {
        std::vector<std::u16string> args;
        std::string lines;
    } cases[] = {
        {{}, "this is Inkpath arg num 0!!!\ntest 0, 0, 0x33334444, 0x11112222\n"},
        // Each UTF-16 unit gives its low byte.
        {{u"Clet", u"", u"x\u0141y"},
         "this is Inkpath arg num 3!!!\nargs 0 : Clet\nargs 1 : \nargs 2 : xAy\n"
         "test 3, 3, 0x33334444, 0x11112222\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Run by hand so that each case meets a newly loaded library. TearDown goes first, or the
        // old instance would be reused.
        TearDown();
        SetUp();
        start(c.args);
        EXPECT_EQ(console, c.lines + "start Clet!!!\n");
        EXPECT_EQ(calls, kStartCalls);
    }
}

TEST_F(Sketchclet, FirstPaintDrawsTheFirstRandomLineAndAsksForTheWholeScreen) {
    start({});
    calls.clear();
    paint();
    // The value pixelFromRgb returns for the same colour: 0xCF2D00 cut to 16 bits is 0x2D00, or
    // 11520.
    int32_t pixel = (207 << 16 | 45 << 8) & 0xFFFF;
    EXPECT_EQ(calls, (std::vector<std::string>{"pixel 207 45 0", text("set 1 %d", pixel),
                                               text("line 64 60 4 41 70 fg=%d", pixel),
                                               "repaint 0 0 120 160"}));
}

TEST_F(Sketchclet, EachPressTakesTheNextShapeAndFiveBringBackLines) {
    start({});
    // Start leaves the Clet on lines, so the first press gives fillRect and the fifth comes round
    // to lines again.
    const char* shapes[] = {"fillRect", "arc", "fillArc", "string", "line"};
    for (const char* shape : shapes) {
        SCOPED_TRACE(shape);
        calls.clear();
        console.clear();
        input(2, '5', 0);
        EXPECT_EQ(console, "handleInput type 2\n");
        // A fresh context with the clip, then the screen cleared and shown.
        EXPECT_EQ(calls, (std::vector<std::string>{"init", "clip 0 0 120 160",
                                                   "fillRect 64 0 0 120 160 fg=0",
                                                   "flush 0 64 0 0 120 160"}));
        calls.clear();
        paint();
        // Stops here if the count is wrong, because the checks below index calls[2] and calls[3].
        // The four are pixel, set, the shape and the repaint.
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[2].substr(0, std::strlen(shape) + 1), std::string(shape) + " ");
        EXPECT_EQ(calls[3], "repaint 0 0 120 160");
        if (std::string(shape) == "string")
            EXPECT_NE(calls[2].find(" Hello Lanthorn -1"), std::string::npos) << calls[2];
        // A start of 0 and an extent of 360 make the full ellipse.
        if (std::string(shape) == "arc" || std::string(shape) == "fillArc")
            EXPECT_EQ(calls[2].substr(calls[2].size() - 6), " 0 360");
    }
}

TEST_F(Sketchclet, ReleasesAndRepeatsOnlyPrintAndProgramEventsGoToTheirHandlers) {
    start({});
    calls.clear();
    console.clear();
    input(3, '5', 0);
    input(4, '5', 0);
    EXPECT_EQ(console, "handleInput type 3\nhandleInput type 4\n");
    EXPECT_TRUE(calls.empty());
    paint(); // still lines
    // A line here shows that types 3 and 4 did not move on to the next shape.
    EXPECT_EQ(calls[2].substr(0, 5), "line ");

    calls.clear();
    console.clear();
    input(CLET_TIMER_EVENT, 7, 0x1234);
    input(CLET_TIMER_EVENT, 8, 0); // no such timer: nothing
    input(CLET_NET_EVENT, 3, MC_NET_READABLE);
    input(CLET_SERIAL_EVENT, 2, 5);
    EXPECT_EQ(calls, (std::vector<std::string>{text("timer 1 %p", reinterpret_cast<void*>(0x1234)),
                                               "net 3 16", "sio 2 5"}));
    // Program events skip the "handleInput type" line that key events print.
    EXPECT_EQ(console, "");
}

TEST_F(Sketchclet, PauseResumeAndDestroyChangeNothing) {
    start({});
    calls.clear();
    console.clear();
    call("Java_Clet_pauseClet", {});
    call("Java_Clet_resumeClet", {});
    call("Java_Clet_destroyClet", {});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(console, "");
    paint(); // the seed went on from load: the first line
    // Compares 17 characters, up to the first digit of the last coordinate, which is enough to
    // recognise the first line.
    EXPECT_EQ(calls[2].substr(0, 17), "line 64 60 4 41 7");
}

} // namespace
