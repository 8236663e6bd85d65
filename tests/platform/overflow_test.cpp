// Offsets, scan lengths and sizes that overflow 32-bit arithmetic, given to the pixel, text and
// image natives by tests/platform/java/lcdui/Overflows.java. The arrays lie between guard
// arrays that are poisoned for AddressSanitizer while the calls run and compared afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "handset/services/fontlib.h"
#include "platform/lcdui_natives.h"
#include "tests/vm/vm_run.h"
#include "vm/heap.h"

#if defined(__SANITIZE_ADDRESS__)
#define HM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HM_ASAN 1
#endif
#endif
#ifdef HM_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The guards' bodies (header, length and elements) as arena offsets and sizes, and copies.
struct Guard {
    uint32_t body;
    size_t size;
    std::vector<uint8_t> copy;
};
std::vector<Guard> guards;
bool guardsChanged = false;

void nativeGuard() {
    Ref array = nativePop();
    guards.clear();
    for (uint32_t i = 0; i < arrayLength(array); i++) {
        Ref g = arrayElements<Ref>(array)[i];
        uint8_t* body = reinterpret_cast<uint8_t*>(bodyOf(g));
        size_t n = kArrayHeaderBytes + arrayLength(g);
        guards.push_back(Guard{arenaOffset(body), n, std::vector<uint8_t>(body, body + n)});
#ifdef HM_ASAN
        ASAN_POISON_MEMORY_REGION(body, n);
#endif
    }
}

// Nothing allocates while the guards stand, so the bodies have not moved.
void nativeUnguard() {
    nativePop();
    for (const Guard& g : guards) {
        uint8_t* body = arenaAt(g.body);
#ifdef HM_ASAN
        ASAN_UNPOISON_MEMORY_REGION(body, g.size);
#endif
        guardsChanged |= std::memcmp(body, g.copy.data(), g.size) != 0;
    }
}

const char* const kOutcomes = "0 getRGBPixels ok\n"
                              "1 getRGBPixels ok\n"
                              "2 getRGBPixels ok\n"
                              "3 getRGBPixels ArrayIndexOutOfBoundsException\n"
                              "4 getRGBPixels ArrayIndexOutOfBoundsException\n"
                              "5 getRGBPixels ArrayIndexOutOfBoundsException\n"
                              "6 getRGBPixels ArrayIndexOutOfBoundsException\n"
                              "7 getRGBPixels ArrayIndexOutOfBoundsException\n"
                              "8 getRGBPixels ArrayIndexOutOfBoundsException\n"
                              "9 getRGBPixels ArrayIndexOutOfBoundsException\n"
                              "10 getRGBPixels ArrayIndexOutOfBoundsException\n"
                              "11 getRGBPixels ArrayIndexOutOfBoundsException\n"
                              "12 getRGBPixels ok\n"
                              "13 getRGBPixels ArrayIndexOutOfBoundsException\n"
                              "14 setRGBPixels ok\n"
                              "15 setRGBPixels ArrayIndexOutOfBoundsException\n"
                              "16 setRGBPixels ArrayIndexOutOfBoundsException\n"
                              "17 setRGBPixels ArrayIndexOutOfBoundsException\n"
                              "18 setRGBPixels ok\n"
                              "19 getPixels ok\n"
                              "20 getPixels ArrayIndexOutOfBoundsException\n"
                              "21 getPixels ArrayIndexOutOfBoundsException\n"
                              "22 getPixels ArrayIndexOutOfBoundsException\n"
                              "23 getPixels ArrayIndexOutOfBoundsException\n"
                              "24 getPixels ArrayIndexOutOfBoundsException\n"
                              "25 getPixels ArrayIndexOutOfBoundsException\n"
                              "26 getPixels ok\n"
                              "27 getPixels ArrayIndexOutOfBoundsException\n"
                              "28 setPixels ok\n"
                              "29 setPixels ArrayIndexOutOfBoundsException\n"
                              "30 setPixels ArrayIndexOutOfBoundsException\n"
                              "31 setPixels ok\n"
                              "32 setPixels ArrayIndexOutOfBoundsException\n"
                              "33 drawChars ArrayIndexOutOfBoundsException\n"
                              "34 drawChars ArrayIndexOutOfBoundsException\n"
                              "35 drawChars ArrayIndexOutOfBoundsException\n"
                              "36 drawChars ArrayIndexOutOfBoundsException\n"
                              "37 drawChars ArrayIndexOutOfBoundsException\n"
                              "38 charsWidth ArrayIndexOutOfBoundsException\n"
                              "39 charsWidth ArrayIndexOutOfBoundsException\n"
                              "40 charsWidth ArrayIndexOutOfBoundsException\n"
                              "41 createImage ArrayIndexOutOfBoundsException\n"
                              "42 createImage ArrayIndexOutOfBoundsException\n"
                              "43 createImage ArrayIndexOutOfBoundsException\n"
                              "44 createImage IllegalArgumentException\n"
                              "45 drawSubstring StringIndexOutOfBoundsException\n"
                              "46 drawSubstring ok\n"
                              "47 encodeImage bmp 78\n"
                              "48 encodeImage bmp 70\n"
                              "49 encodeImage bmp 102\n"
                              "50 encodeImage null\n"
                              "51 encodeImage null\n"
                              "52 copyArea ok\n"
                              "53 copyArea ok\n"
                              "54 copyArea ok\n"
                              "== end\n";

// Runs lcdui.<name> with its guard natives bound; the program's output.
std::string runGuarded(const std::string& name) {
    EXPECT_EQ(fontLibraryBindIn(BOX_FONT_DIR, "boxFont.so"), 0);
    static std::string cls;
    cls = "lcdui/" + name;
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "lcdui." + name;
    o.heapBytes = 4u << 20;
    o.beforeRun = [] {
        EXPECT_TRUE(bindTestNative(cls.c_str(), "([Ljava/lang/Object;)V+guard", nativeGuard));
        EXPECT_TRUE(bindTestNative(cls.c_str(), "([Ljava/lang/Object;)V+unguard", nativeUnguard));
    };
    guardsChanged = false;
    VmRunResult r = runVm(o);
    std::string out = programOutput(r.console);
    EXPECT_NE(out.find("== end"), std::string::npos) << r.console;
    return out;
}

TEST(Overflows, EveryCaseIsRefusedOrCutToItsArrays) {
    const std::string out = runGuarded("Overflows");
    // Case number, native, outcome: in-range cases draw or read what lies inside the target.
    EXPECT_EQ(out, kOutcomes);
    EXPECT_FALSE(guardsChanged);
}

// Every drawing call with its arguments at the ends of the int range ends without undefined
// behaviour (the sanitizer build stops at the first report) and writes nothing outside its
// target (tests/platform/java/lcdui/Extremes.java).
TEST(Overflows, DrawingCallsTakeTheEndsOfTheIntRange) {
    const std::string out = runGuarded("Extremes");
    // Each call's arguments one at a time and all at once at 7 values, and the two ends against
    // each other, under 4 translations.
    const std::pair<const char*, int> kCalls[] = {
        {"drawLine", 4},      {"drawRect", 4}, {"fillRect", 4},   {"drawRoundRect", 6},
        {"fillRoundRect", 6}, {"drawArc", 6},  {"fillArc", 6},    {"drawPolygon", 4},
        {"setPixel", 2},      {"getPixel", 2}, {"drawString", 2}, {"drawImage", 2},
        {"copyArea", 6},      {"setClip", 4},  {"clipRect", 4},
    };
    std::string expected;
    for (const auto& [name, n] : kCalls)
        expected += std::string(name) + " " + std::to_string(4 * ((n + 1) * 7 + 2)) + "\n";
    EXPECT_EQ(out, expected + "== end\n");
    EXPECT_FALSE(guardsChanged);
}

// Where memory runs out between the scratch block and the array made after it, or before
// either, the natives give the scratch top back as they found it
// (tests/platform/java/lcdui/ScratchTops.java).
struct ScratchCase {
    const char* what;
    int32_t outcome; // the BMP's length, -1 for none, 0 for a drawing
};
const ScratchCase kScratchCases[] = {
    {"encodeImage, room for all", 30054},
    {"drawPolygon, room for all", 0},
    {"setPixels, room for all", 0},
    {"drawImage into itself, room for all", 0},
    {"encodeImage, room for the scratch block only", -1},
    {"encodeImage, no room for the scratch block", -1},
    {"drawPolygon, no room", 0},
    {"setPixels, no room", 0},
    {"drawImage into itself, no room", 0},
};
std::vector<int32_t> scratchOutcomes, scratchKept;

TEST(ScratchTops, NativesGiveBackTheirBlocksWhereverMemoryRunsOut) {
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "lcdui.ScratchTops";
    o.heapBytes = 512u << 10;
    o.beforeRun = [] {
        const char* cls = "lcdui/ScratchTops";
        EXPECT_TRUE(bindTestNative(cls, "()I+mark", [] { nativePush(scratchMark()); }));
        EXPECT_TRUE(bindTestNative(cls, "()I+room", [] {
            const uint32_t gap = heapFreeBytes();
            nativePush(gap > vmHeap.reserve ? gap - vmHeap.reserve : 0);
        }));
        EXPECT_TRUE(bindTestNative(cls, "([I[I)V+outcomes", [] {
            lcdui::NativeArgs a(2, false);
            auto ints = [](Ref r) {
                return std::vector<int32_t>(arrayElements<int32_t>(r),
                                            arrayElements<int32_t>(r) + arrayLength(r));
            };
            scratchOutcomes = ints(a.ref(0));
            scratchKept = ints(a.ref(1));
        }));
    };
    scratchOutcomes.clear();
    VmRunResult r = runVm(o);
    ASSERT_EQ(scratchOutcomes.size(), std::size(kScratchCases)) << r.console;
    for (size_t i = 0; i < std::size(kScratchCases); i++) {
        EXPECT_EQ(scratchOutcomes[i], kScratchCases[i].outcome) << kScratchCases[i].what;
        EXPECT_EQ(scratchKept[i], 1) << kScratchCases[i].what;
    }
}

} // namespace
