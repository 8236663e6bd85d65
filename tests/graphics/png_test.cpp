// The PNG decoder against libpng over PngSuite, libpng's crash files, and crafted files.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <set>

#include "graphics/png.h"
#include "tests/graphics/support/image_test_util.h"

namespace {

// ---- a small PNG writer for crafted files

void put_be32(Bytes& b, std::uint32_t v) {
    // Most significant byte first; the cast keeps the low eight bits of each shift.
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// Appends length, type, data and CRC. The CRC covers the type and the data but not the length, so
// its start is taken after the length has been written.
void add_chunk(Bytes& png, const char* type, const Bytes& data) {
    put_be32(png, static_cast<std::uint32_t>(data.size()));
    std::size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    put_be32(png, static_cast<std::uint32_t>(crc32(0, png.data() + start, png.size() - start)));
}

// compressBound gives the worst-case size for the buffer; compress2 then stores the real size in
// n, and the resize drops the unused tail.
Bytes zlib_compress(const Bytes& raw) {
    uLongf n = compressBound(raw.size());
    Bytes out(n);
    compress2(out.data(), &n, raw.data(), raw.size(), 9);
    out.resize(n);
    return out;
}

// Builds the 13 header bytes: two 32-bit sizes, then depth, colour type, compression 0, filter
// method 0 and interlace. Values are not checked, so tests can ask for illegal headers.
Bytes ihdr(std::uint32_t w, std::uint32_t h, int depth, int type, int interlace = 0) {
    Bytes b;
    put_be32(b, w);
    put_be32(b, h);
    for (int v : {depth, type, 0, 0, interlace}) b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

// The type needs at least four characters, because add_chunk copies exactly four and ignores the
// terminator.
struct Chunk {
    const char* type;
    Bytes data;
};

// Writes the signature and then the chunks in the order given. Nothing here checks order, repeats
// or a final IEND, which lets tests build broken files whose CRCs are still correct.
Bytes png_file(const std::vector<Chunk>& chunks) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const Chunk& c : chunks) add_chunk(png, c.type, c.data);
    return png;
}

// A 3 x 2 palette image with the given filtered rows (filter byte first).
Bytes palette_image(const Bytes& rows, const Bytes& trns = {}, int depth = 8) {
    // The palette is 0 black, 1 red, 2 green, 3 blue; in RGB565 that is 0x0000, 0xF800, 0x07E0 and
    // 0x001F.
    std::vector<Chunk> chunks = {{"IHDR", ihdr(3, 2, depth, 3)},
                                 {"PLTE", {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}}};
    // An empty list means no tRNS chunk at all. When present, it has to stand between PLTE and
    // IDAT.
    if (!trns.empty()) chunks.push_back({"tRNS", trns});
    chunks.push_back({"IDAT", zlib_compress(rows)});
    chunks.push_back({"IEND", {}});
    return png_file(chunks);
}

// Every test gets its own image memory, installed before the body runs. Its count of scratch
// blocks is how the tests see whether the decoder gave back its working storage.
class Png : public ::testing::Test {
protected:
    void SetUp() override { memory.install(); }

    Decoded decode(const Bytes& file) { return decode_image(memory, file, img_png_decode); }

    HostImageMemory memory;
};

// Names that begin with 'x' are the deliberately corrupt files; the flag selects either those or
// all the others.
std::vector<std::string> suite_files(bool corrupt) {
    std::vector<std::string> out;
    for (const std::string& name : list_dir(testdata_path("pngsuite"), ".png")) {
        if ((name[0] == 'x') == corrupt) out.push_back(name);
    }
    return out;
}

TEST_F(Png, SuiteMatchesLibpng) {
    std::vector<std::string> files = suite_files(false);
    // Without this count, a missing or empty folder would let the loop below pass without testing
    // anything.
    ASSERT_GT(files.size(), 150u);
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        Bytes file = read_file(testdata_path("pngsuite/" + name));
        auto want = libpng_reference(file);
        ASSERT_TRUE(want);
        Decoded d = decode(file);
        ASSERT_EQ(d.result, kImageFrame);
        EXPECT_EQ(d.moreFrames, 0);
        EXPECT_EQ(compare_pixels(*want, d, true), "");
        // Checked after each file, so a leaked block is reported under the name of the file that
        // caused it.
        EXPECT_EQ(memory.scratch_blocks(), 0u);
    }
}

// Refusal has to release scratch memory as well, however far the decoder got before it gave up.
TEST_F(Png, CorruptSuiteFilesAreRefused) {
    for (const std::string& name : suite_files(true)) {
        EXPECT_EQ(decode(read_file(testdata_path("pngsuite/" + name))).result, kImageNotThisFormat)
            << name;
        EXPECT_EQ(memory.scratch_blocks(), 0u);
    }
}

TEST_F(Png, InterlacedImagesEqualTheirTwins) {
    int pairs = 0;
    for (const std::string& name : suite_files(false)) {
        // basi0g01 and basn0g01, s01i3p01 and s01n3p01, ...
        std::size_t at = name.rfind('i', 3);
        // The search looks for an 'i' at index 3 or earlier, and a hit in the first two characters
        // is not the interlace letter. In basi0g01 and s01i3p01 it is found at index 3.
        if (at == std::string::npos || at < 2) continue;
        std::string twin = name;
        twin[at] = 'n';
        // Files without a non-interlaced partner are passed over and not counted.
        if (!std::filesystem::exists(testdata_path("pngsuite/" + twin))) continue;
        ++pairs;
        Decoded a = decode(read_file(testdata_path("pngsuite/" + name)));
        Decoded b = decode(read_file(testdata_path("pngsuite/" + twin)));
        ASSERT_EQ(a.result, kImageFrame) << name;
        EXPECT_EQ(a.pixels, b.pixels) << name;
        EXPECT_EQ(a.opaque, b.opaque) << name;
    }
    // A lower bound on the pairs shows that the name matching still finds them.
    EXPECT_GE(pairs, 30);
}

TEST_F(Png, CrashFilesAreRefusedOrDecoded) {
    // The Adler-32 is not checked, so that one decodes; the rest are refused.
    const std::set<std::string> decodes = {"badadler.png", "empty_ancillary_chunks.png"};
    for (const std::string& name : list_dir(testdata_path("png-crashers"), ".png")) {
        Decoded d = decode(read_file(testdata_path("png-crashers/" + name)));
        EXPECT_EQ(d.result, decodes.count(name) ? kImageFrame : kImageNotThisFormat) << name;
        EXPECT_EQ(memory.scratch_blocks(), 0u) << name;
    }
}

TEST_F(Png, DamagedSuiteFilesAreRefusedOrDecoded) {
    // Truncations and bit flips of every file of the suite; a handset-sized heap.
    HostImageMemory small(std::size_t{2} << 20);
    // This replaces the fixture's memory with a 2 MiB one for the rest of the test.
    small.install();
    // The fixed seed repeats the same draws on every run, so a failure can be reproduced.
    std::mt19937 rng(11);
    for (const std::string& name : list_dir(testdata_path("pngsuite"), ".png")) {
        Bytes file = read_file(testdata_path("pngsuite/" + name));
        std::vector<Bytes> damaged;
        // Lengths run from 0 to size - 1, so the empty file can occur and the whole file cannot.
        for (int i = 0; i < 24; ++i)
            damaged.emplace_back(file.begin(), file.begin() + rng() % file.size());
        // Each copy gets one, two or three bit flips (i % 3 + 1). Positions start at 8, which
        // keeps the signature intact so that the damage reaches the chunk parser.
        for (int i = 0; i < 24; ++i) {
            Bytes b = file;
            for (int k = 0; k <= i % 3; ++k)
                b[8 + rng() % (b.size() - 8)] ^= std::uint8_t(1u << (rng() % 8));
            damaged.push_back(std::move(b));
        }
        for (const Bytes& b : damaged) {
            int result = decode_image(small, b, img_png_decode).result;
            // Damage may be harmless, may be detected, or may make the decoder fail, so three
            // results are accepted; any other value is an error.
            EXPECT_TRUE(result == kImageFrame || result == kImageNotThisFormat ||
                        result == kImageFailed)
                << name << " " << result;
        }
        // Checked once per file, after all its damaged copies; a block leaked by one of them is
        // still counted here.
        EXPECT_EQ(small.scratch_blocks(), 0u) << name;
    }
    // The fixture's memory has to be installed again before the local one is destroyed at the end
    // of this test.
    memory.install();
}

TEST_F(Png, OnlyTheFirstFullyTransparentEntryIsTransparent) {
    // Rows: indices 0 1 2 / 1 1 0.
    Bytes rows = {0, 0, 1, 2, 0, 1, 1, 0};
    Decoded d = decode(palette_image(rows, {255, 0, 0}));
    ASSERT_EQ(d.result, kImageFrame);
    // Entries 1 and 2 both have alpha 0, yet only index 1 becomes transparent: 0 1 2 gives 1 0 1,
    // and 1 1 0 gives 0 0 1.
    EXPECT_EQ(d.opaque, (std::vector<std::uint8_t>{1, 0, 1, 0, 0, 1}));
    // Transparent pixels keep the new array's content.
    EXPECT_EQ(d.pixels, (std::vector<std::uint16_t>{0, 0, 0x07E0, 0, 0, 0}));
    // Partial alpha is dropped: no mask at all.
    EXPECT_TRUE(decode(palette_image(rows, {255, 128, 1})).opaque.empty());
}

TEST_F(Png, TransparencyOfOtherColourTypesIsIgnored) {
    // One row: filter byte 0, then the pixels (255, 0, 0) and (1, 2, 3). The tRNS colour equals
    // the first pixel, so a decoder that used it would produce a mask. The second pixel is too
    // dark for RGB565 and becomes 0.
    Bytes rgb = {0, 255, 0, 0, 1, 2, 3};
    Bytes file = png_file({{"IHDR", ihdr(2, 1, 8, 2)},
                           {"tRNS", {0, 255, 0, 0, 0, 0}},
                           {"IDAT", zlib_compress(rgb)},
                           {"IEND", {}}});
    Decoded d = decode(file);
    ASSERT_EQ(d.result, kImageFrame);
    EXPECT_TRUE(d.opaque.empty());
    EXPECT_EQ(d.pixels, (std::vector<std::uint16_t>{0xF800, 0x0000}));
}

TEST_F(Png, UnknownFilterTypesLeaveTheRow) {
    // Row 0 filter 7 (unknown): kept as it is; row 1 filter 2 (Up) adds row 0.
    Decoded d = decode(palette_image({7, 1, 2, 0, 2, 1, 0, 1}));
    ASSERT_EQ(d.result, kImageFrame);
    // Row 0 stays 1 2 0. Row 1 adds it to 1 0 1, which gives 2 2 1: green, green, red.
    EXPECT_EQ(d.pixels,
              (std::vector<std::uint16_t>{0xF800, 0x07E0, 0x0000, 0x07E0, 0x07E0, 0xF800}));
}

TEST_F(Png, BrokenStructureIsRefused) {
    Bytes rows = {0, 0, 1, 2, 0, 1, 1, 0};
    Bytes header = ihdr(3, 2, 8, 3);
    Bytes plte = {0, 0, 0, 255, 0, 0, 0, 255, 0};
    Bytes idat = zlib_compress(rows);
    // Several lengths sit just beyond a limit. A tRNS of 257 bytes is one more than a palette can
    // have entries, 770 bytes exceed 256 entries of three, and 7 bytes of image data are one short
    // of two rows of 1 + 3.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"IEND before IHDR", png_file({{"IEND", {}}, {"IHDR", header}})},
        {"IEND without IDAT", png_file({{"IHDR", header}, {"PLTE", plte}, {"IEND", {}}})},
        {"second IHDR", png_file({{"IHDR", header}, {"IHDR", header}, {"IEND", {}}})},
        {"short IHDR", png_file({{"IHDR", Bytes(header.begin(), header.end() - 1)}, {"IEND", {}}})},
        {"PLTE of 770 bytes", png_file({{"IHDR", header}, {"PLTE", Bytes(770, 1)}, {"IEND", {}}})},
        {"PLTE not of whole entries",
         png_file({{"IHDR", header}, {"PLTE", Bytes(10, 1)}, {"IEND", {}}})},
        {"second PLTE", png_file({{"IHDR", header}, {"PLTE", plte}, {"PLTE", plte}, {"IEND", {}}})},
        {"PLTE after IDAT",
         png_file(
             {{"IHDR", header}, {"PLTE", plte}, {"IDAT", idat}, {"PLTE", plte}, {"IEND", {}}})},
        {"palette image without PLTE", png_file({{"IHDR", header}, {"IDAT", idat}, {"IEND", {}}})},
        {"tRNS of 257 bytes", png_file({{"IHDR", header},
                                        {"PLTE", plte},
                                        {"tRNS", Bytes(257, 0)},
                                        {"IDAT", idat},
                                        {"IEND", {}}})},
        {"IDAT of 5 bytes", png_file({{"IHDR", header},
                                      {"PLTE", plte},
                                      {"IDAT", Bytes(idat.begin(), idat.begin() + 5)},
                                      {"IEND", {}}})},
        {"broken DEFLATE data",
         png_file(
             {{"IHDR", header}, {"PLTE", plte}, {"IDAT", Bytes(idat.size(), 0xFF)}, {"IEND", {}}})},
        {"too little image data", png_file({{"IHDR", header},
                                            {"PLTE", plte},
                                            {"IDAT", zlib_compress(Bytes(7, 0))},
                                            {"IEND", {}}})},
        {"no IEND", png_file({{"IHDR", header}, {"PLTE", plte}, {"IDAT", idat}})},
        {"huge chunk at the end",
         [&] {
             Bytes f = png_file({{"IHDR", header}, {"PLTE", plte}, {"IDAT", idat}});
             // The length field reads 0x7FFFFFF0 while only two data bytes follow. Adding 16 or
             // more to it already passes the largest signed 32-bit value, so a bounds check done
             // in that width would wrap.
             for (int v : {0x7F, 0xFF, 0xFF, 0xF0, int('t'), int('E'), int('X'), int('t'), 1, 2})
                 f.push_back(static_cast<std::uint8_t>(v));
             return f;
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decode(c.file).result, kImageNotThisFormat) << c.what;
        EXPECT_EQ(memory.scratch_blocks(), 0u) << c.what;
    }
}

TEST_F(Png, HeaderValuesAreChecked) {
    // The refused rows cover an unknown interlace method, zero sizes, a width above 2^31 - 1,
    // depths that do not fit the colour type, and the undefined colour types 1, 5 and 7.
    struct Case {
        std::uint32_t w, h;
        int depth, type, interlace;
        bool ok;
    } cases[] = {
        {3, 2, 8, 3, 0, true},   {3, 2, 8, 3, 1, true},  {3, 2, 8, 3, 2, false},
        {0, 2, 8, 3, 0, false},  {3, 0, 8, 3, 0, false}, {0x80000000u, 1, 8, 3, 0, false},
        {3, 2, 16, 3, 0, false}, {3, 2, 3, 0, 0, false}, {3, 2, 4, 2, 0, false},
        {3, 2, 8, 1, 0, false},  {3, 2, 8, 5, 0, false}, {3, 2, 8, 7, 0, false},
        {3, 2, 32, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Interlaced data has a filter byte per pass row. For 3 x 2, passes 1, 4 and 6 hold one
        // pixel each (2 bytes each) and pass 7 holds the whole second row (4 bytes), 10 in all;
        // the plain form needs 8.
        Bytes rows =
            c.interlace ? Bytes{0, 0, 0, 1, 0, 2, 0, 1, 0, 1} : Bytes{0, 0, 1, 2, 0, 1, 1, 0};
        Bytes file = png_file({{"IHDR", ihdr(c.w, c.h, c.depth, c.type, c.interlace)},
                               {"PLTE", {0, 0, 0, 255, 0, 0, 0, 255, 0}},
                               {"IDAT", zlib_compress(rows)},
                               {"IEND", {}}});
        int result = decode(file).result;
        EXPECT_EQ(result, c.ok ? kImageFrame : kImageNotThisFormat)
            << c.w << "x" << c.h << " depth " << c.depth << " type " << c.type;
    }
}

TEST_F(Png, EveryChecksumIsChecked) {
    Bytes file = read_file(testdata_path("pngsuite/basn3p04.png"));
    ASSERT_EQ(decode(file).result, kImageFrame);
    // The CRC of every chunk but IEND's, which is never read.
    std::size_t p = 8;
    int chunks = 0;
    // The smallest chunk is 12 bytes: length, type and CRC around no data.
    while (p + 12 <= file.size()) {
        std::uint32_t n = static_cast<std::uint32_t>(file[p] << 24 | file[p + 1] << 16 |
                                                     file[p + 2] << 8 | file[p + 3]);
        bool iend = std::memcmp(&file[p + 4], "IEND", 4) == 0;
        std::size_t crc = p + 8 + n;
        if (!iend) {
            Bytes bad = file;
            // Only the last CRC byte changes, so the data stays valid and nothing but the checksum
            // comparison can refuse the file.
            bad[crc + 3] ^= 1;
            EXPECT_EQ(decode(bad).result, kImageNotThisFormat) << "chunk at " << p;
            ++chunks;
        }
        p = crc + 4;
    }
    // Makes sure that the walk really visited several chunks.
    EXPECT_GE(chunks, 4);
}

TEST_F(Png, ImageDataMaySpreadOverManyChunks) {
    Bytes rows;
    for (int y = 0; y < 40; ++y) {
        // Filter types 0 to 4 take turns, eight rows of each, so filtering is tested along with
        // the splitting. A row is 1 + 37 * 3 = 112 bytes.
        rows.push_back(static_cast<std::uint8_t>(y % 5));
        for (int x = 0; x < 3 * 37; ++x) rows.push_back(static_cast<std::uint8_t>(x * y + 7 * x));
    }
    Bytes z = zlib_compress(rows);
    std::vector<Chunk> chunks = {{"IHDR", ihdr(37, 40, 8, 2)}};
    // Pieces of 13 bytes cut the stream without regard to its structure, so the inflater has to
    // carry its state from one chunk to the next.
    for (std::size_t at = 0; at < z.size(); at += 13) {
        chunks.push_back({"IDAT", Bytes(z.begin() + at, z.begin() + std::min(z.size(), at + 13))});
        // An empty IDAT after the third piece must not be taken for the end of the data.
        if (at == 26) chunks.push_back({"IDAT", {}});
    }
    chunks.push_back({"tEXt", {'a', 0, 'b'}});
    chunks.push_back({"IEND", {}});
    Bytes file = png_file(chunks);
    auto want = libpng_reference(file);
    ASSERT_TRUE(want);
    Decoded d = decode(file);
    ASSERT_EQ(d.result, kImageFrame);
    EXPECT_EQ(compare_pixels(*want, d, true), "");
}

} // namespace
