// Images decoded on the VM with Image.createImage, from bytes or from the program's archive, and
// stepped with nextFrame (tests/platform/java/lcdui/ImageFrames.java), every frame drawn over
// black and over white and read back with getRGBPixels, against libpng and against the decoder
// chain run directly.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/lcdui_natives.h"
#include "tests/codec/fixtures.h"
#include "tests/graphics/support/image_test_util.h"
#include "tests/vm/shell_command.h"
#include "tests/vm/vm_run.h"
#include "vm/gc.h"
#include "vm/java_string.h"

namespace fs = std::filesystem;

namespace {

// One frame as the Java program reported it. Each image is drawn over two backgrounds because a
// single read-back cannot tell an opaque black or white pixel from a transparent one; only a
// transparent pixel differs between overBlack and overWhite.
struct Frame {
    int index, status, delay, loopCount, width, height;
    std::vector<uint32_t> overBlack, overWhite;
};

// Frames are kept in the order nativeFrame received them. An empty failure means that nativeFailed
// was not called with a message for this name.
struct Outcome {
    std::vector<Frame> frames;
    std::string failure; // the exception createImage threw
};

// What the test natives serve and collect during one run: images given as bytes, then images
// the program reads from its archive.
std::vector<std::pair<std::string, Bytes>> inputs;
// Numbered after inputs: with 2 inputs, index 3 of the run is archiveInputs[1].
std::vector<std::string> archiveInputs;
// Runs across both lists, so decodeOnVm has to set it back to 0 before every run.
size_t nextInput = 0;
// Keyed by the name the Java program passes back. Looking up an unknown name with [] adds an empty
// Outcome, so a test sees no frames and no failure for it.
std::map<std::string, Outcome> outcomes;

// A null reference gives "". The text goes through a 256-byte buffer, and the returned string
// takes its own copy before that buffer goes out of scope.
std::string javaString(Ref s) {
    char buffer[256];
    return s ? rvk_stringToCString(s, buffer, sizeof buffer) : "";
}

// Copies the elements out of the VM heap, since a later collection may move or free the array
// while the frames are compared only after the run has ended. The Java ints are taken as unsigned
// so that they compare directly with 0xRRGGBB values.
std::vector<uint32_t> intArray(Ref a) {
    return std::vector<uint32_t>(arrayElements<uint32_t>(a),
                                 arrayElements<uint32_t>(a) + arrayLength(a));
}

// Hands out one name per call, first those of inputs and then those of archiveInputs, and null
// once both lists are used up.
void nativeNext() {
    const size_t i = nextInput++;
    if (i >= inputs.size() + archiveInputs.size()) {
        nativePush(0);
        return;
    }
    const std::string& name =
        i < inputs.size() ? inputs[i].first : archiveInputs[i - inputs.size()];
    nativePush(rvk_newString(name.data(), int32_t(name.size())));
}

// Answers the bytes belonging to a name. The name is copied to a host string before the array is
// allocated, because that allocation can run the collector and move the Java string.
void nativeBytes() {
    std::string name = javaString(nativePop());
    for (const auto& [n, data] : inputs) {
        if (n != name) continue;
        Ref a = rvk_newArray(primitiveArrayClasses[8], int32_t(data.size()));
        // An empty image still gets an array of length 0, which is not the same answer as null.
        // Its copy is skipped because data() of an empty vector may be a null pointer.
        if (a && !data.empty()) std::memcpy(arrayElements<uint8_t>(a), data.data(), data.size());
        nativePush(a);
        return;
    }
    nativePush(0); // read from the archive
}

// The arguments follow the bound signature: the name, six ints in the order of Frame's fields,
// then the two pixel arrays. A change to the order in Frame needs the same change in the Java
// call.
void nativeFrame() {
    lcdui::NativeArgs a(9, false);
    Frame f{a.i(1), a.i(2), a.i(3), a.i(4), a.i(5), a.i(6), intArray(a.ref(7)), intArray(a.ref(8))};
    outcomes[javaString(a.ref(0))].frames.push_back(std::move(f));
}

void nativeFailed() {
    lcdui::NativeArgs a(2, false);
    outcomes[javaString(a.ref(0))].failure = javaString(a.ref(1));
}

// Runs lcdui.ImageFrames once over the given images and returns a copy of what it reported. The
// natives are plain functions without a context, so input and results pass through the globals
// above; they are filled before runVm starts, and only one run can use them at a time.
std::map<std::string, Outcome> decodeOnVm(std::vector<std::pair<std::string, Bytes>> files,
                                          uint32_t heapBytes = 4u << 20,
                                          std::vector<std::string> members = {},
                                          const std::string& classPath = JAVA_CLASSES_DIR) {
    inputs = std::move(files);
    archiveInputs = std::move(members);
    nextInput = 0;
    outcomes.clear();
    VmRunOptions o;
    o.classPath = classPath;
    o.mainClass = "lcdui.ImageFrames";
    o.heapBytes = heapBytes;
    o.beforeRun = [] {
        const char* cls = "lcdui/ImageFrames";
        EXPECT_TRUE(bindTestNative(cls, "()Ljava/lang/String;+next", nativeNext));
        EXPECT_TRUE(bindTestNative(cls, "(Ljava/lang/String;)[B+bytes", nativeBytes));
        EXPECT_TRUE(bindTestNative(cls, "(Ljava/lang/String;IIIIII[I[I)V+frame", nativeFrame));
        EXPECT_TRUE(
            bindTestNative(cls, "(Ljava/lang/String;Ljava/lang/String;)V+failed", nativeFailed));
    };
    VmRunResult r = runVm(o);
    EXPECT_TRUE(r.booted);
    // The end marker shows that the program went through its whole list, so a missing outcome is
    // not merely the result of an early exit.
    EXPECT_NE(programOutput(r.console).find("== end"), std::string::npos) << r.console;
    return outcomes;
}

// A display pixel as getRGBPixels reads it back.
uint32_t readBack(uint16_t p) {
    // Widens a 5-6-5 pixel by shifting alone, leaving the low bits 0: full red 0xF800 gives
    // 0xF80000, since 31 * 8 is 0xF8, and full green gives 63 * 4, which is 0xFC.
    return ((p >> 11) & 31) * 8u << 16 | ((p >> 5) & 63) * 4u << 8 | (p & 31) * 8u;
}
// White after the trip through a 16-bit pixel, equal to readBack(0xFFFF); a comparison with
// 0xFFFFFF would fail.
constexpr uint32_t kWhite = 0xF8FCF8;

// "" when the frame shows exactly the reference: its pixels where it is opaque, the
// background where it is not.
std::string differences(const Frame& f, int32_t width, int32_t height,
                        const std::vector<uint16_t>& pixels, const std::vector<uint8_t>& opaque) {
    // The size is compared first because the loop below indexes the frame's arrays by the
    // reference's pixel count.
    if (f.width != width || f.height != height) {
        return "size " + std::to_string(f.width) + "x" + std::to_string(f.height);
    }
    for (size_t i = 0; i < pixels.size(); i++) {
        // An empty mask means that the whole picture is opaque.
        const bool solid = opaque.empty() || opaque[i];
        // A solid pixel must look the same over both backgrounds, while a transparent one must
        // show 0 over black and kWhite over white.
        const uint32_t black = solid ? readBack(pixels[i]) : 0, white = solid ? black : kWhite;
        if (f.overBlack[i] != black || f.overWhite[i] != white) {
            // Turns the index into column and row: index 7 in an image 6 wide is reported as
            // "pixel 1,1".
            return "pixel " + std::to_string(i % width) + "," + std::to_string(i / width);
        }
    }
    return "";
}

// Lists one half of the suite: files whose names begin with 'x' are the corrupt ones, the rest are
// valid.
std::vector<std::string> pngSuite(bool corrupt) {
    std::vector<std::string> out;
    for (const std::string& name : list_dir(testdata_path("pngsuite"), ".png")) {
        if ((name[0] == 'x') == corrupt) out.push_back(name);
    }
    return out;
}

// Every PngSuite file read by Image.createImage(name) from a Jlet archive made by Info-ZIP. On
// a heap of 160 KB the collector runs while the images decode (the program's garbage of
// earlier images fills it).
class PngSuiteOnHeap : public ::testing::TestWithParam<uint32_t> {
protected:
    // Builds the archive once for both heap sizes. The class and the images lie at the archive's
    // root, so that "pngsuite/name" is the path of a member.
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "pngsuite-jar-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs the writable string; the path then keeps
        // its own copy of the name.
        dir = new fs::path(mkdtemp(pattern.data()));
        const fs::path app = *dir / "app";
        fs::create_directories(app / "lcdui");
        fs::copy_file(fs::path(JAVA_CLASSES_DIR) / "lcdui" / "ImageFrames.class",
                      app / "lcdui" / "ImageFrames.class");
        fs::copy(testdata_path("pngsuite"), app / "pngsuite");
        // Zipping from inside app keeps the member names relative, and writing to ../app.jar keeps
        // the archive out of the directory being packed.
        shellOutput("cd " + app.string() + " && zip -q -r ../app.jar lcdui pngsuite");
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir);
        delete dir;
    }
    static fs::path* dir;
};
fs::path* PngSuiteOnHeap::dir;

TEST_P(PngSuiteOnHeap, EqualsLibpng) {
    // Names with and without the leading '/', and one the archive does not hold.
    std::vector<std::string> members;
    for (bool corrupt : {false, true}) {
        for (const std::string& name : pngSuite(corrupt)) {
            // Alternates the two spellings by position: the first member gets "pngsuite/", the
            // second "/pngsuite/". Results are keyed by the exact spelling, so the checks below
            // look them up with the same string.
            members.push_back((members.size() % 2 ? "/pngsuite/" : "pngsuite/") + name);
        }
    }
    members.push_back("/pngsuite/missing.png");
    const uint32_t collections = gcCount;
    auto got = decodeOnVm({}, GetParam(), members, (*dir / "app.jar").string());
    // Only the 160 KB run has to collect, and more than ten times; with 4 MB the count is left
    // open.
    if (GetParam() < 1024 * 1024) {
        EXPECT_GT(gcCount, collections + 10);
    }
    EXPECT_EQ(got["/pngsuite/missing.png"].failure, "IOException");
    // Drops the missing member, which was added last, so that the loop sees only files that exist
    // in the test data.
    members.pop_back();
    ASSERT_FALSE(members.empty());
    for (const std::string& member : members) {
        SCOPED_TRACE(member);
        const std::string name = member.substr(member.rfind('/') + 1);
        const Outcome& o = got[member];
        // A corrupt file has no reference picture; the kind of exception is all there is to
        // compare.
        if (name[0] == 'x') {
            EXPECT_EQ(o.failure, "IllegalArgumentException");
            continue;
        }
        auto want = libpng_reference(read_file(testdata_path("pngsuite/" + name)));
        ASSERT_TRUE(want);
        ASSERT_EQ(o.frames.size(), 1u) << o.failure;
        EXPECT_EQ(o.frames[0].delay, 0);
        EXPECT_EQ(differences(o.frames[0], want->width, want->height, want->pixels, want->opaque),
                  "");
    }
}

// 4 MB and 160 KB. The smaller size must stay below the 1 MB limit in the test for its collection
// check to apply.
INSTANTIATE_TEST_SUITE_P(ImageNatives, PngSuiteOnHeap, ::testing::Values(4u << 20, 160u << 10));

// The frames the decoder chain gives for the same bytes, one call after another.
std::vector<Decoded> chainFrames(const Bytes& data, size_t count) {
    // Decodes in host memory, so the reference frames do not depend on the VM heap or its
    // collector.
    HostImageMemory memory;
    memory.install();
    FrameDecoder decoder(memory, data);
    std::vector<Decoded> frames;
    for (size_t i = 0; i < count; i++) {
        frames.push_back(decoder.next());
        // Stops at a failed frame or at the end of the animation. An animation that loops forever
        // has no such end, which is why the caller gives a count.
        if (frames.back().result != kImageFrame || !frames.back().moreFrames) break;
    }
    return frames;
}

// Asks the chain for as many frames as the program reported, so a program that stepped past the
// end of an animation fails the size check. Zero reported frames would match trivially; callers
// check the number of frames first.
void expectChainFrames(const std::string& name, const Bytes& data, const Outcome& o) {
    SCOPED_TRACE(name);
    std::vector<Decoded> want = chainFrames(data, o.frames.size());
    ASSERT_EQ(o.frames.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(o.frames[i].status, want[i].result);
        EXPECT_EQ(o.frames[i].delay, want[i].delay);
        EXPECT_EQ(
            differences(o.frames[i], want[i].width, want[i].height, want[i].pixels, want[i].opaque),
            "");
    }
}

// The offsets keep the frames inside the screen: left runs 0, 1, 2 and top 0, 1, 0, so the
// furthest edges are 2 + 4 = 6 and 1 + 3 = 4.
GifSpec animation(int loopCount) {
    // Three 4 x 3 frames over a 6 x 4 screen: red, green, then blue with a transparent index.
    GifSpec spec;
    spec.width = 6;
    spec.height = 4;
    spec.globalPalette = {0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF};
    spec.loopCount = loopCount;
    for (int i = 0; i < 3; i++) {
        GifFrameSpec f;
        f.left = i;
        f.top = i % 2;
        f.width = 4;
        f.height = 3;
        f.indices.assign(12, std::uint8_t(i + 1));
        // Index 5 is column 1, row 1 of the 4-wide frame. Colour 0 paints white there in the first
        // two frames, and in the third it lets the earlier picture show through.
        f.indices[5] = 0;
        // GIF delays count hundredths of a second, so 10, 20 and 30 are read back as 100, 200 and
        // 300 ms.
        f.delay = 10 * (i + 1);
        if (i == 2) f.transparent = 0;
        spec.frames.push_back(f);
    }
    return spec;
}

TEST(ImageNatives, GifAnimationStepsWithItsDelaysAndStopsAtItsLoopCount) {
    const Bytes once = giflib_encode(animation(1)), forever = giflib_encode(animation(0));
    auto got = decodeOnVm({{"once", once}, {"forever", forever}});
    // Played once: each frame carries its own delay; the last one ends the animation (and,
    // showing for good, keeps the delay before it).
    const Outcome& o = got["once"];
    ASSERT_EQ(o.frames.size(), 3u);
    EXPECT_EQ(o.frames[0].delay, 100);
    EXPECT_EQ(o.frames[1].delay, 200);
    // Status 1 marks the frame that ends the animation, 0 a frame with more to follow.
    const int wantStatus[] = {0, 0, 1};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(o.frames[i].status, wantStatus[i]) << i;
        EXPECT_EQ(o.frames[i].loopCount, 1) << i;
    }
    expectChainFrames("once", once, o);
    // Loop count 0 plays on: after the third frame comes the first again, drawn over it.
    const Outcome& f = got["forever"];
    // Eight frames cover two full rounds of three and the start of another, so the delays are seen
    // to wrap twice.
    ASSERT_EQ(f.frames.size(), 8u);
    const int wantDelay[] = {100, 200, 300, 100, 200, 300, 100, 200};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(f.frames[i].status, 0) << i;
        EXPECT_EQ(f.frames[i].delay, wantDelay[i]) << i;
    }
    EXPECT_NE(f.frames[3].overWhite, f.frames[2].overWhite);
    expectChainFrames("forever", forever, f);
}

TEST(ImageNatives, SisAndSafFixturesShowTheirFrames) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const char* name :
         {"sis_bitpacked.sis", "sis_layered.sis", "saf_objects.saf", "saf_placement.saf"}) {
        files.emplace_back(name, codec_test::readFile(codec_test::fixturePath(name)));
    }
    // The list is passed by value, so files stays intact for the comparison below.
    auto got = decodeOnVm(files);
    for (const auto& [name, data] : files) {
        ASSERT_FALSE(got[name].frames.empty()) << name << " " << got[name].failure;
        expectChainFrames(name, data, got[name]);
        // A picture, not an empty frame.
        const std::vector<uint32_t>& first = got[name].frames[0].overWhite;
        // Counts distinct colours over white; a frame that drew nothing would leave only the
        // background colour.
        EXPECT_GT(std::set<uint32_t>(first.begin(), first.end()).size(), 1u) << name;
    }
    // SAF animations move from frame to frame and start again after their last frame.
    const Outcome& saf = got["saf_objects.saf"];
    // Three frames are needed to see the restart: the second differs from the first, and the third
    // equals the first again.
    ASSERT_GE(saf.frames.size(), 3u);
    EXPECT_NE(saf.frames[1].overWhite, saf.frames[0].overWhite);
    EXPECT_EQ(saf.frames[2].overWhite, saf.frames[0].overWhite);
}

// A 24-bit PNG of w x h in one colour.
Bytes solidPng(uint32_t w, uint32_t h) {
    // Appends the four bytes with the highest first, as PNG stores its numbers: 400 becomes 00 00
    // 01 90.
    auto be32 = [](Bytes& b, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
    };
    // Appends one PNG chunk: length, type, data, checksum. The length counts the data alone while
    // the checksum covers type and data, so start is taken after the length has been written.
    auto chunk = [&](Bytes& png, const char* type, const Bytes& data) {
        be32(png, uint32_t(data.size()));
        size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        be32(png, uint32_t(crc32(0, png.data() + start, uInt(png.size() - start))));
    };
    Bytes raw;
    for (uint32_t y = 0; y < h; y++) {
        // Each PNG row begins with a filter byte; 0 means that the row is stored unfiltered.
        raw.push_back(0);
        for (uint32_t x = 0; x < w; x++) raw.insert(raw.end(), {0x20, 0x40, 0x80});
    }
    // compressBound gives the largest size the output can need. compress2 then sets n to the size
    // it used, and the buffer is cut to that.
    uLongf n = compressBound(uLong(raw.size()));
    Bytes z(n);
    compress2(z.data(), &n, raw.data(), uLong(raw.size()), 9);
    z.resize(n);
    Bytes header;
    be32(header, w);
    be32(header, h);
    // Bit depth 8 and colour type 2, which is RGB without alpha, then the standard compression and
    // filter methods and no interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

TEST(ImageNatives, MemoryShortageAndBrokenDataThrowDifferentErrors) {
    // One flat colour compresses to a small file, so the source fits the heap, but 400 * 300
    // pixels of 2 bytes are 240,000 bytes against a heap of 163,840.
    Bytes big = solidPng(400, 300), broken = solidPng(4, 4);
    broken[40] ^= 0xFF; // inside the compressed data
    auto got = decodeOnVm({{"too big for the heap", big},
                           {"broken", broken},
                           {"empty", {}},
                           {"not an image", {'h', 'e', 'l', 'l', 'o'}},
                           {"small", solidPng(4, 4)}},
                          160 * 1024);
    EXPECT_EQ(got["too big for the heap"].failure, "OutOfMemoryError");
    EXPECT_EQ(got["broken"].failure, "IllegalArgumentException");
    EXPECT_EQ(got["empty"].failure, "IllegalArgumentException");
    EXPECT_EQ(got["not an image"].failure, "IllegalArgumentException");
    // The small image comes last in the list, so it also shows that the VM still decodes after the
    // shortage and the rejected data.
    ASSERT_EQ(got["small"].frames.size(), 1u);
    // The colour was chosen to survive 16-bit pixels exactly: 0x20 and 0x80 are multiples of 8 and
    // 0x40 is a multiple of 4.
    EXPECT_EQ(got["small"].frames[0].overWhite[0], 0x204080u);
}

// Globals because the natives bound in the test are lambdas without captures.
Bytes playOnce, playForever;

void pushBytes(const Bytes& data) {
    Ref a = rvk_newArray(primitiveArrayClasses[8], int32_t(data.size()));
    std::memcpy(arrayElements<uint8_t>(a), data.data(), data.size());
    nativePush(a);
}

TEST(ImageNatives, PlayStepsFramesAfterTheirDelaysUntilTheEndOrAStop) {
    GifSpec spec = animation(1);
    spec.frames[0].delay = 12; // 120 ms, then 200 and 300
    playOnce = giflib_encode(spec);
    // Only the loop count changes, so both animations have the same frames and delays.
    spec.loopCount = 0;
    playForever = giflib_encode(spec);
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "lcdui.Play";
    o.beforeRun = [] {
        EXPECT_TRUE(bindTestNative("lcdui/Play", "()[B+once", [] { pushBytes(playOnce); }));
        EXPECT_TRUE(bindTestNative("lcdui/Play", "()[B+forever", [] { pushBytes(playForever); }));
    };
    VmRunResult r = runVm(o);
    std::istringstream out(programOutput(r.console));
    std::string line;
    std::vector<std::vector<long>> updates;
    std::string section;
    // Splits the output at its "== " lines. Lines under "once" hold the time in ms, the status and
    // the delay of one update; a "stopped" heading carries its two counts in the heading itself,
    // after the 8 characters of the word and its space.
    while (std::getline(out, line)) {
        if (line.rfind("== ", 0) == 0) {
            section = line.substr(3);
            if (section.rfind("stopped ", 0) == 0) {
                // At least two frames came before the stop, none after it.
                std::istringstream in(section.substr(8));
                long seen, later;
                in >> seen >> later;
                EXPECT_GE(seen, 2);
                EXPECT_EQ(later, 0);
            }
            continue;
        }
        if (section == "once") {
            std::istringstream in(line);
            long ms, status, delay;
            in >> ms >> status >> delay;
            updates.push_back({ms, status, delay});
        }
    }
    EXPECT_NE(r.console.find("== first delay 120"), std::string::npos);
    EXPECT_NE(r.console.find("== animated after false"), std::string::npos);
    // Frames 1 and 2, each decoded once the frame before has shown for its delay.
    ASSERT_EQ(updates.size(), 2u) << r.console;
    EXPECT_EQ(updates[0][1], 0);
    EXPECT_EQ(updates[1][1], 1);
    // Both time checks allow 2 ms of slack: the first update may come from 118 ms on, the second
    // from 198 ms after it. There is no upper limit, so a slow machine does not fail the test.
    EXPECT_GE(updates[0][0], 120 - 2);
    EXPECT_GE(updates[1][0] - updates[0][0], 200 - 2);
    EXPECT_NE(r.console.find("== end"), std::string::npos);
}

} // namespace
