// The BMP reader against the BMP Suite and crafted files, the animation extension, and
// the 24-bit writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <random>
#include <set>

#include "graphics/bmp.h"
#include "graphics/gfx.h"
#include "handset/services/lcd.h"
#include "tests/graphics/support/image_test_util.h"

namespace {

// Decodes BMP files in a host-side image memory and compares the outcome with reference pictures,
// hand-computed pixels or the pixels the writer was given. Single pictures go through the
// fixture's decode; animations go through a FrameDecoder, whose successive next() calls continue
// one stream and draw over one picture, so their order matters. Crafted files start as a BmpSpec
// whose fields a test changes before bmp_build turns it into bytes. SetUp installs the memory
// before a test decodes or encodes, and several tests check that scratch_blocks() is back at zero
// afterwards.
class Bmp : public ::testing::Test {
protected:
    void SetUp() override {
        memory.install();
        gfx_init(); // the writer reads pixels back through the screen's channel masks
    }

    Decoded decode(const Bytes& file) { return decode_image(memory, file, img_bmp_decode); }

    HostImageMemory memory;
};

// Needs n of at least 2, because the spread divides by n - 1. With 16 entries the grey level rises
// by 17, so entry 2 is 0x222222; with 256 entries the level equals the index. Multiplying by
// 0x010101 copies the level into red, green and blue.
std::vector<std::uint32_t> grey_palette(int n) {
    std::vector<std::uint32_t> p(n);
    for (int i = 0; i < n; ++i) p[i] = 0x010101u * static_cast<std::uint32_t>(i * 255 / (n - 1));
    return p;
}

// Expected colours pass through the screen's own RGB to pixel conversion, so tests name a palette
// index instead of a 565 value. n must be the size of the palette the file was built with: index 7
// is a different grey in 16 entries than in 256.
std::uint16_t grey565(int i, int n) {
    return static_cast<std::uint16_t>(MH_fbRgbToPixel(grey_palette(n)[i]));
}

// An 8-bit image of w x h whose pixel at x, y has index (x + y) % 16.
BmpSpec diagonal(std::int32_t w, std::int32_t h) {
    BmpSpec spec;
    spec.width = w;
    spec.height = h;
    spec.palette = grey_palette(16);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    for (std::int32_t y = 0; y < h; ++y) {
        // The modulo keeps indexes inside the 16-entry palette however large the picture is. Since
        // the index grows both along and down, a shifted, mirrored or flipped row gives a wrong
        // grey.
        for (std::int32_t x = 0; x < w; ++x) px[y * w + x] = (x + y) % 16;
    }
    spec.data = bmp_rows(px, w, h, 8);
    return spec;
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- the BMP Suite

struct SuiteCase {
    const char* file;
    const char* reference; // reference rendering, or null: must be refused
};

// Good and questionable files of 1, 4, 8 and 24 bits. Pixels that run-length data leaves
// undefined keep the new pixel array's black, as the "-b" renderings show them.
const SuiteCase kSuite[] = {
    {"g/pal1.bmp", "pal1.png"},
    {"g/pal1bg.bmp", "pal1bg.png"},
    {"g/pal1wb.bmp", "pal1.png"},
    {"g/pal4.bmp", "pal4.png"},
    {"g/pal4gs.bmp", "pal4gs.png"},
    {"g/pal4rle.bmp", "pal4.png"},
    {"g/pal8-0.bmp", "pal8.png"},
    {"g/pal8.bmp", "pal8.png"},
    {"g/pal8gs.bmp", "pal8gs.png"},
    {"g/pal8nonsquare.bmp", "pal8nonsquare-e.png"},
    {"g/pal8os2.bmp", "pal8.png"},
    {"g/pal8rle.bmp", "pal8.png"},
    {"g/pal8topdown.bmp", "pal8.png"},
    {"g/pal8v4.bmp", "pal8.png"},
    {"g/pal8v5.bmp", "pal8.png"},
    {"g/pal8w124.bmp", "pal8w124.png"},
    {"g/pal8w125.bmp", "pal8w125.png"},
    {"g/pal8w126.bmp", "pal8w126.png"},
    {"g/rgb24.bmp", "rgb24.png"},
    {"g/rgb24pal.bmp", "rgb24.png"},
    {"q/pal1p1.bmp", "pal1p1.png"},
    {"q/pal4rlecut.bmp", "pal4rlecut-b.png"},
    {"q/pal4rletrns.bmp", "pal4rletrns-b.png"},
    {"q/pal8rlecut.bmp", "pal8rlecut-b.png"},
    {"q/pal8rletrns.bmp", "pal8rletrns-b.png"},
    {"q/pal8offs.bmp", "pal8.png"},
    {"q/pal8oversizepal.bmp", "pal8.png"},
    {"q/rgb24largepal.bmp", "rgb24.png"},
    {"q/rgb24lprof.bmp", "rgb24.png"},
    {"q/rgb24prof.bmp", "rgb24.png"},
    // Bit counts and compressions this reader does not take.
    {"g/rgb16.bmp", nullptr},
    {"g/rgb16-565.bmp", nullptr},
    {"g/rgb32.bmp", nullptr},
    {"g/rgb32bf.bmp", nullptr},
    {"q/pal2.bmp", nullptr},
    {"q/rgb24jpeg.bmp", nullptr},
    {"q/rgb24png.bmp", nullptr},
    {"q/rgb24rle24.bmp", nullptr},
    {"q/pal8os2v2-16.bmp", nullptr},
};

// A null reference means the file must be turned away with kImageNotThisFormat; otherwise the
// decoded picture has to match the PNG. The ASSERT lines leave the whole test at the first
// failure, so later files in the table are then not tried.
TEST_F(Bmp, SuiteFilesMatchTheirReferences) {
    for (const SuiteCase& c : kSuite) {
        SCOPED_TRACE(c.file);
        Decoded d = decode(read_file(testdata_path(std::string("bmpsuite/") + c.file)));
        // Checked before the result is looked at, so refused files must give back their scratch
        // memory just as decoded ones do.
        EXPECT_EQ(memory.scratch_blocks(), 0u);
        if (!c.reference) {
            EXPECT_EQ(d.result, kImageNotThisFormat);
            continue;
        }
        ASSERT_EQ(d.result, kImageFrame);
        auto want =
            libpng_rgba_reference(testdata_path(std::string("bmpsuite/reference/") + c.reference));
        ASSERT_TRUE(want);
        // The PNG reference comes with an opacity mask that has no counterpart in these BMP files,
        // so it is emptied before the comparison.
        want->opaque.clear();
        EXPECT_EQ(compare_pixels(*want, d, false), "");
    }
}

TEST_F(Bmp, BadSuiteFilesAreRefused) {
    // Files whose damage lies only in fields this reader does not use (sizes, densities,
    // planes, a colour count past 256) decode to the undamaged picture; so does a header
    // size other than 40, since the palette is sought right after the header. Indexes past
    // the palette are black, and run-length runs that pass the right edge are cut there.
    // Every other file is refused.
    struct Usable {
        const char* reference; // null: decodes, with no reference rendering to compare
    };
    // Keyed by the bare file name, as the directory listing returns it. A file found in the
    // directory but absent here is expected to be refused, so adding a decodable file to the
    // directory needs an entry too.
    const std::map<std::string, Usable> usable = {{"baddens1.bmp", {"pal1.png"}},
                                                  {"baddens2.bmp", {"pal1.png"}},
                                                  {"badfilesize.bmp", {"pal1.png"}},
                                                  {"badbitssize.bmp", {"pal1.png"}},
                                                  {"badplanes.bmp", {"pal1.png"}},
                                                  {"badheadersize.bmp", {"pal1.png"}},
                                                  {"badpalettesize.bmp", {"pal8.png"}},
                                                  {"pal8badindex.bmp", {nullptr}},
                                                  {"badrle.bmp", {nullptr}},
                                                  {"badrlebis.bmp", {nullptr}},
                                                  {"badrleter.bmp", {nullptr}},
                                                  {"badrle4.bmp", {nullptr}},
                                                  {"badrle4bis.bmp", {nullptr}},
                                                  {"badrle4ter.bmp", {nullptr}}};
    for (const std::string& name : list_dir(testdata_path("bmpsuite/b"), ".bmp")) {
        SCOPED_TRACE(name);
        Decoded d = decode(read_file(testdata_path("bmpsuite/b/" + name)));
        EXPECT_EQ(memory.scratch_blocks(), 0u);
        auto u = usable.find(name);
        if (u == usable.end()) {
            // Any negative result counts as a refusal here, whereas the suite test above insists
            // on kImageNotThisFormat.
            EXPECT_LT(d.result, 0);
            continue;
        }
        ASSERT_EQ(d.result, kImageFrame);
        // With no rendering to compare against, these files are held only to decoding as a frame
        // and leaving no scratch memory.
        if (!u->second.reference) continue;
        auto want = libpng_rgba_reference(
            testdata_path(std::string("bmpsuite/reference/") + u->second.reference));
        ASSERT_TRUE(want);
        want->opaque.clear();
        EXPECT_EQ(compare_pixels(*want, d, false), "");
    }
}

// Ten pixels take ten bits, so a row uses one byte and the top two bits of the next, and is then
// padded to four bytes.
TEST_F(Bmp, OneBitRowsGiveExactlyTheWidth) {
    BmpSpec spec;
    spec.width = 10;
    spec.height = 2;
    spec.bitCount = 1;
    spec.palette = {0x000000, 0xFFFFFF};
    // Bottom row first; the pad bits and bytes are set to show that nothing reads them.
    spec.data = {0xAA, 0xBF, 0xFF, 0xFF, 0x55, 0x7F, 0xFF, 0xFF};
    Decoded d = decode(bmp_build(spec));
    ASSERT_EQ(d.result, kImageFrame);
    ASSERT_EQ(d.width, 10);
    std::vector<std::uint16_t> want;
    // The top row comes first here although it is stored last. 0x55 gives 01010101 and the top
    // bits of 0x7F give 01; the bottom row gets 10101010 from 0xAA and 10 from 0xBF.
    for (int bit : {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}) {
        want.push_back(bit ? 0xFFFF : 0);
    }
    EXPECT_EQ(d.pixels, want);
}

// Starts from a 4 x 4 picture and spoils one property at a time. A negative height means rows
// stored top down, but INT32_MIN has no positive counterpart in 32 bits, and the format allows no
// top-down order for run-length data, so both must be refused.
TEST_F(Bmp, HeadersItCannotReadAreRefused) {
    struct Case {
        const char* what;
        // The lambdas capture nothing and therefore convert to a plain function pointer.
        void (*edit)(BmpSpec&);
    } cases[] = {
        {"RLE8 with 4 bits", [](BmpSpec& s) { s.compression = 1, s.bitCount = 4; }},
        {"RLE4 with 8 bits", [](BmpSpec& s) { s.compression = 2; }},
        {"bit fields", [](BmpSpec& s) { s.compression = 3, s.bitCount = 16; }},
        {"16 bits", [](BmpSpec& s) { s.bitCount = 16; }},
        {"32 bits", [](BmpSpec& s) { s.bitCount = 32; }},
        {"2 bits", [](BmpSpec& s) { s.bitCount = 2; }},
        {"0 bits", [](BmpSpec& s) { s.bitCount = 0; }},
        {"header of 16", [](BmpSpec& s) { s.infoSize = 16; }},
        {"header of 0", [](BmpSpec& s) { s.infoSize = 0; }},
        {"width 0", [](BmpSpec& s) { s.width = 0; }},
        {"negative width", [](BmpSpec& s) { s.width = -4; }},
        {"height 0", [](BmpSpec& s) { s.height = 0; }},
        {"most negative height", [](BmpSpec& s) { s.height = INT32_MIN; }},
        {"top-down RLE", [](BmpSpec& s) { s.compression = 1, s.height = -s.height; }},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that one edit cannot carry over into the next.
        BmpSpec spec = diagonal(4, 4);
        c.edit(spec);
        EXPECT_EQ(decode(bmp_build(spec)).result, kImageNotThisFormat) << c.what;
    }
    Bytes truncated = bmp_build(diagonal(4, 4));
    // The lengths stop at an empty file, after the "BM" signature, one byte short of the end of
    // the header size field (bytes 14 to 17), inside the 40-byte header that ends at 54, and one
    // byte before the end. Rows of four 8-bit pixels have no padding, so even that last byte
    // matters.
    for (std::size_t n :
         {std::size_t{0}, std::size_t{2}, std::size_t{17}, std::size_t{40}, truncated.size() - 1}) {
        EXPECT_EQ(decode(Bytes(truncated.begin(), truncated.begin() + n)).result,
                  kImageNotThisFormat)
            << n << " bytes";
    }
}

// The palette starts at 14 plus the header size: at 54 for a header of 40, at 138 for one of 124.
// Reading it from a fixed place would take header fields for colours.
TEST_F(Bmp, PaletteFollowsTheHeaderWhateverItsSize) {
    for (std::uint32_t infoSize : {40u, 52u, 108u, 124u}) {
        BmpSpec spec = diagonal(3, 2);
        spec.infoSize = infoSize;
        Decoded d = decode(bmp_build(spec));
        ASSERT_EQ(d.result, kImageFrame) << infoSize;
        // In a picture 3 wide, pixel 4 is x = 1, y = 1, which holds index 2.
        EXPECT_EQ(d.pixels[4], grey565(2, 16)) << infoSize;
    }
}

TEST_F(Bmp, RunLengthDataIsCutAndBounded) {
    BmpSpec spec;
    spec.width = 110;
    spec.height = 2;
    spec.compression = 1;
    spec.palette = grey_palette(256);
    // Bottom row (first in the data): a delta of 255 along, then a literal of 3 beyond the
    // edge. Top row: a delta of 100, a run of 20 (10 fit), then a run past the edge.
    spec.data = {0, 2, 255, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 100, 0, 20, 7, 5, 9, 0, 0, 0, 1};
    Decoded d = decode(bmp_build(spec));
    ASSERT_EQ(d.result, kImageFrame);
    // Row 0 is the top row, the second one in the data. Its delta skips to x = 100, so columns 0
    // to 99 keep the black of a new picture and 100 to 109 take index 7. The ten surplus pixels of
    // that run and the run of index 9 must vanish instead of continuing in the other row, which
    // stays black because its only literal lies beyond the edge.
    for (int x = 0; x < 110; ++x) {
        EXPECT_EQ(d.pixels[x], x >= 100 ? grey565(7, 256) : 0) << x;
        EXPECT_EQ(d.pixels[110 + x], 0) << x;
    }
    // Data that ends before the end of the bitmap is broken, at every cut.
    for (std::size_t cut = 1; cut < spec.data.size() - 2; ++cut) {
        BmpSpec short_spec = spec;
        short_spec.data.resize(cut);
        EXPECT_EQ(decode(bmp_build(short_spec)).result, kImageNotThisFormat) << cut;
    }
}

TEST_F(Bmp, Rle4RunsAlternateNibbles) {
    BmpSpec spec;
    spec.width = 5;
    spec.height = 1;
    spec.bitCount = 4;
    spec.compression = 2;
    spec.palette = grey_palette(16);
    // The run of 3 with 0x1F yields 1, 15, 1, starting with the high nibble. The literal of 3
    // holds 4, 5 and 6; only two columns remain, so the 6 is dropped. Its two data bytes are
    // already an even number and need no pad byte before the end code 0, 1.
    spec.data = {3, 0x1F, 0, 3, 0x45, 0x60, 0, 1};
    Decoded d = decode(bmp_build(spec));
    ASSERT_EQ(d.result, kImageFrame);
    EXPECT_EQ(d.pixels, (std::vector<std::uint16_t>{grey565(1, 16), grey565(15, 16), grey565(1, 16),
                                                    grey565(4, 16), grey565(5, 16)}));
}

// ---- the animation extension

// A 4 x 4 image, then a 2 x 2 frame at 1, 1 whose index 1 is red and index 0 transparent.
Bytes two_frame_animation(int loopByte, int frameFlags = 1, int frameX = 1) {
    BmpSpec spec = diagonal(4, 4);
    spec.flags = 2;
    spec.loopByte = loopByte;
    // Delays are stored in units of ten: 7 here reads back as 70, and the 12 in the frame header
    // below as 120.
    spec.delay = 7;
    Bytes frame = bmp_frame_header(12, frameFlags, 0, frameX, 1, 2, 2, {0x000000, 0xFF0000});
    Bytes rows = bmp_rows({0, 1, 1, 0}, 2, 2, 8);
    // The second frame begins directly after the first image's pixel data, with its own header and
    // palette. The two 0xFF bytes are the marker that closes a pass.
    spec.data = cat({spec.data, frame, rows, {0xFF, 0xFF}});
    return bmp_build(spec);
}

TEST_F(Bmp, AnimationFramesFollowTheFirstImage) {
    FrameDecoder frames(memory, two_frame_animation(3));
    Decoded first = frames.next();
    ASSERT_EQ(first.result, kImageFrame);
    EXPECT_EQ(first.moreFrames, 1);
    EXPECT_EQ(first.delay, 70);
    EXPECT_EQ(first.loopCount, 3);
    EXPECT_EQ(first.pixels[5], grey565(2, 16));

    // With its corner at 1, 1 the frame covers pixels 5, 6, 9 and 10 of the 4 x 4 picture. Red
    // lands on 6 and 9; 5 and 10 are transparent and keep indexes 2 and 4 of the first image, and
    // pixel 0 lies outside the frame.
    Decoded second = frames.next();
    ASSERT_EQ(second.result, kImageFrame);
    EXPECT_EQ(second.delay, 120);
    EXPECT_EQ(second.offset, 0);                 // the marker rewound the stream for the next pass
    EXPECT_EQ(second.pixels[5], grey565(2, 16)); // transparent: the first image shows
    EXPECT_EQ(second.pixels[6], 0xF800);
    EXPECT_EQ(second.pixels[9], 0xF800);
    EXPECT_EQ(second.pixels[10], grey565(4, 16));
    EXPECT_EQ(second.pixels[0], grey565(0, 16));

    // The next pass draws the first image in full again: pixel 6, at x = 2, y = 1, returns from
    // red to index 3, and the delay returns from 120 to 70.
    Decoded again = frames.next();
    ASSERT_EQ(again.result, kImageFrame);
    EXPECT_EQ(again.pixels[6], grey565(3, 16));
    EXPECT_EQ(again.delay, 70);
    EXPECT_EQ(memory.scratch_blocks(), 0u);
}

TEST_F(Bmp, LoopByteIsReadWithEveryFrame) {
    // 0 plays endlessly (-1); 1 ends at the first marker; any other count is set again
    // with every frame, so it plays endlessly too.
    struct Case {
        int loopByte, loopCount;
        bool ends;
    } cases[] = {{0, -1, false}, {1, 1, true}, {2, 2, false}};
    for (const Case& c : cases) {
        FrameDecoder frames(memory, two_frame_animation(c.loopByte));
        std::vector<int> results;
        // Six calls make three passes of two frames. A count of 2 that really ran down would end
        // the series within them, so six plain frames show that it does not.
        for (int i = 0; i < 6; ++i) {
            Decoded d = frames.next();
            results.push_back(d.result);
            if (i == 0) {
                EXPECT_EQ(d.loopCount, c.loopCount);
            }
            // Stopping at the first result that is not a frame keeps the finishing code as the
            // last entry, so the comparison checks both when and how playback ended.
            if (d.result != kImageFrame) break;
        }
        std::vector<int> want = c.ends ? std::vector<int>{0, 1} : std::vector<int>(6, 0);
        EXPECT_EQ(results, want) << c.loopByte;
    }
}

TEST_F(Bmp, LaterFramesAreClippedAndMayClearToWhite) {
    // The frame is cleared to white first; its red pixels are (x + 1, 1) and (x, 2).
    for (int x : {3, 4, 40000}) {
        // The 2 shifted left by one is what asks for clearing to white; the bit below it is the
        // same as in the unclipped animation.
        FrameDecoder frames(memory, two_frame_animation(0, 1 | (2 << 1), x));
        ASSERT_EQ(frames.next().result, kImageFrame);
        Decoded d = frames.next();
        ASSERT_EQ(d.result, kImageFrame) << x;
        for (int i = 0; i < 16; ++i) {
            // At x = 3 one red pixel falls at column 4, outside, and the other at column 3 of row
            // 2, which is pixel 11. At 4 and 40000 the whole frame is outside, yet the clearing
            // still takes place and the call still yields a frame. 40000 would turn negative in a
            // signed 16-bit number.
            std::uint16_t want = x == 3 && i == 2 * 4 + 3 ? 0xF800 : 0xFFFF;
            EXPECT_EQ(d.pixels[i], want) << x << " " << i;
        }
    }
}

// ---- the writer

TEST_F(Bmp, OnePixelFileIsFiftyEightBytes) {
    // One white RGB565 pixel: 54 bytes of headers, three colour bytes and one pad byte make 58.
    ImgRef pixels = memory.make_array(Bytes{0xFF, 0xFF});
    std::int32_t length = 0;
    ImgRef file = img_encode_bmp(pixels, 2, 0, 0, 1, 1, &length);
    ASSERT_NE(file, 0u);
    EXPECT_TRUE(memory.is_system(file));
    EXPECT_EQ(length, 58);
    Bytes b = memory.contents(file);
    ASSERT_EQ(b.size(), 58u);
    // File size 58, pixels at 54, a header of 40, 1 x 1, one plane, 24 bits. The image size field
    // stays 0, which the format allows for uncompressed pixels.
    const Bytes header = {'B', 'M', 58,   0,    0, 0, 0,    0,    0, 0, 54, 0, 0, 0, 40, 0, 0, 0,
                          1,   0,   0,    0,    1, 0, 0,    0,    1, 0, 24, 0, 0, 0, 0,  0, 0, 0,
                          0,   0,   0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 54), header);
    // Colours are stored blue, green, red. Channels are widened by shifting alone, so white
    // becomes 31 * 8 = 0xF8 and 63 * 4 = 0xFC rather than 0xFF.
    EXPECT_EQ(Bytes(b.begin() + 54, b.end()), (Bytes{0xF8, 0xFC, 0xF8, 0}));
    EXPECT_EQ(memory.scratch_blocks(), 0u);
}

// An RGB565 frame buffer of w x h random pixels with a row stride wider than the rows.
struct Screen {
    std::int32_t w, h, bpl;
    Bytes pixels;
};

Screen random_screen(std::int32_t w, std::int32_t h, unsigned seed) {
    // The stride is in bytes: 23 pixels take 46, and six more follow before the next row.
    Screen s{w, h, 2 * w + 6, {}};
    s.pixels.resize(static_cast<std::size_t>(s.bpl) * h);
    std::mt19937 rng(seed);
    // The gap after each row is filled with random bytes too, so a writer that ignored the stride
    // would pick up wrong pixels. A fixed seed makes mt19937 repeat the same picture on each run.
    for (auto& b : s.pixels) b = static_cast<std::uint8_t>(rng());
    return s;
}

std::uint16_t pixel_at(const Screen& s, std::int32_t x, std::int32_t y) {
    // x and y count pixels while the offset counts bytes, low byte first.
    std::size_t at = static_cast<std::size_t>(y) * s.bpl + 2 * x;
    return static_cast<std::uint16_t>(s.pixels[at] | s.pixels[at + 1] << 8);
}

// Widening 5, 6 and 5 bits to 8 and narrowing them again loses nothing, so exact equality can be
// demanded. The areas cover the whole buffer, an inner part, the last pixel alone and a narrow
// full-height strip; their rows need 3, 1, 1 and 2 pad bytes.
TEST_F(Bmp, EncodingThenDecodingIsTheIdentity) {
    Screen screen = random_screen(23, 17, 1);
    ImgRef pixels = memory.make_array(screen.pixels);
    struct Area {
        std::int32_t x, y, w, h;
    } areas[] = {{0, 0, 23, 17}, {3, 2, 5, 9}, {22, 16, 1, 1}, {1, 0, 2, 17}};
    for (const Area& a : areas) {
        std::int32_t length = 0;
        ImgRef file = img_encode_bmp(pixels, screen.bpl, a.x, a.y, a.w, a.h, &length);
        ASSERT_NE(file, 0u);
        // Rows round up to a multiple of four: the 5 x 9 area has 15 colour bytes in 16, giving 54
        // + 9 * 16 = 198.
        EXPECT_EQ(length, 54 + a.h * ((3 * a.w + 3) & ~3));
        Decoded d = decode(memory.contents(file));
        ASSERT_EQ(d.result, kImageFrame);
        ASSERT_EQ(d.width, a.w);
        for (std::int32_t y = 0; y < a.h; ++y) {
            for (std::int32_t x = 0; x < a.w; ++x) {
                ASSERT_EQ(d.pixels[y * a.w + x], pixel_at(screen, a.x + x, a.y + y))
                    << x << "," << y;
            }
        }
    }
}

// An independent reader catches mistakes that this writer and this reader might share and that a
// round trip would hide. The convert program must be on the path, or the test fails at the
// command.
TEST_F(Bmp, EncodedFileOpensInImageMagick) {
    Screen screen = random_screen(13, 5, 2);
    ImgRef pixels = memory.make_array(screen.pixels);
    std::int32_t length = 0;
    ImgRef file = img_encode_bmp(pixels, screen.bpl, 0, 0, 13, 5, &length);
    ASSERT_NE(file, 0u);
    std::string dir = ::testing::TempDir();
    write_file(dir + "/encoded.bmp", memory.contents(file));
    std::string cmd = "convert " + dir + "/encoded.bmp -depth 8 rgb:" + dir + "/encoded.rgb";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Bytes rgb = read_file(dir + "/encoded.rgb");
    // The rgb: output is bare triplets from the top row down, without header or padding, hence 195
    // bytes.
    ASSERT_EQ(rgb.size(), 13u * 5 * 3);
    for (std::int32_t y = 0; y < 5; ++y) {
        for (std::int32_t x = 0; x < 13; ++x) {
            std::uint32_t p565 = pixel_at(screen, x, y);
            // The read-back scales each channel by 255 / its maximum: 8, 4, 8.
            std::uint32_t want =
                (p565 >> 11) * 8 << 16 | ((p565 >> 5) & 63) * 4 << 8 | (p565 & 31) * 8;
            const std::uint8_t* p = rgb.data() + 3 * (y * 13 + x);
            ASSERT_EQ(std::uint32_t{p[0]} << 16 | p[1] << 8 | p[2], want) << x << "," << y;
        }
    }
}

// The encoder gets no picture size, so the limits follow from the stride of 8 and the 24 bytes of
// the array: 4 pixels across and 3 rows. The cases pass each edge, use empty areas, and include a
// width whose row size would overflow 32 bits.
TEST_F(Bmp, EncoderRefusesAreasOutsideThePixelsAndFailedMemory) {
    ImgRef pixels = memory.make_array(Bytes(2 * 4 * 3, 0));
    struct Case {
        std::int32_t x, y, w, h;
    } cases[] = {{0, 0, 5, 3}, {0, 1, 4, 3}, {-1, 0, 2, 2},        {0, -1, 2, 2},
                 {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, INT32_MAX, 1}, {3, 2, 2, 1}};
    for (const Case& c : cases) {
        std::int32_t length = -1;
        EXPECT_EQ(img_encode_bmp(pixels, 8, c.x, c.y, c.w, c.h, &length), 0u)
            << c.x << "," << c.y << " " << c.w << "x" << c.h;
    }
    // Each k sets up a different allocation failure. The encoder must then return 0 with no
    // scratch memory held, but it has already stored the length: rows of 12 bytes need no padding,
    // so 54 + 3 * 12 = 90.
    for (long k : {0L, 1L}) {
        memory.fail_after(k);
        std::int32_t length = 0;
        EXPECT_EQ(img_encode_bmp(pixels, 8, 0, 0, 4, 3, &length), 0u);
        EXPECT_EQ(length, 54 + 3 * 12);
        EXPECT_EQ(memory.scratch_blocks(), 0u);
    }
}

} // namespace
