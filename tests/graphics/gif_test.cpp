// The GIF decoder against giflib (files written by its encoder and by ImageMagick, first
// frames compared with DGifSlurp) and the animation rules: delays, disposal, loop counts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "graphics/gif.h"
#include "handset/services/lcd.h"
#include "tests/graphics/support/image_test_util.h"

namespace {

// Builds GIF files with giflib, ImageMagick or by hand, decodes them and compares the pictures
// with giflib's result or with pixels worked out in the test. Random palettes and indices come
// from fixed seeds, so a failure can be repeated. split takes an encoded file apart and join
// writes it back, which lets tests damage or rearrange data that is otherwise valid. Still
// pictures go through the fixture's decode, while animations use a FrameDecoder whose next() calls
// depend on the frames drawn before them.
std::vector<std::uint32_t> random_palette(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint32_t> p(n);
    for (auto& c : p) c = rng() & 0xFFFFFF;
    return p;
}

// Colours come in runs of 1 to `runs` pixels; the default of 1 picks each pixel by itself. Longer
// runs give the LZW encoder repeated strings to reuse. The inner loop also stops at n, so the last
// run may be cut short.
std::vector<std::uint8_t> random_indices(int n, int colours, unsigned seed, int runs = 1) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> v(n);
    for (int i = 0; i < n;) {
        std::uint8_t c = static_cast<std::uint8_t>(rng() % colours);
        int len = 1 + static_cast<int>(rng() % runs);
        for (int k = 0; k < len && i < n; ++k) v[i++] = c;
    }
    return v;
}

GifFrameSpec frame(int left, int top, int w, int h, int colours, unsigned seed) {
    GifFrameSpec f;
    f.left = left;
    f.top = top;
    f.width = w;
    f.height = h;
    // Runs of up to 4 pixels, one index per pixel, row by row. Delay, disposal, transparency and
    // interlacing keep their defaults until a test sets them.
    f.indices = random_indices(w * h, colours, seed, 4);
    return f;
}

// The parts of a GIF, so tests can rearrange what an encoder wrote.
struct GifParts {
    Bytes head; // header, screen descriptor, global table
    struct Block {
        Bytes raw;        // an extension whole, or an image descriptor with its local table
        int minBits = -1; // -1 for an extension
        Bytes data;       // the image's LZW bytes, sub-blocks joined
    };
    // In file order. The trailer is not among them; join adds it.
    std::vector<Block> blocks;
};

// Needs a complete file as an encoder writes it, because the walk follows the length bytes as
// given until it meets the trailer 0x3B.
GifParts split(const Bytes& gif) {
    GifParts parts;
    std::size_t p = 13;
    // The 6-byte signature and 7-byte screen descriptor end at 13. The top bit of byte 10
    // announces a global table and its low three bits n give 2 to the power n + 1 entries of 3
    // bytes: 0x81 means 4 entries, so the blocks begin at 25.
    if (gif[10] & 0x80) p += 3 * (std::size_t{1} << ((gif[10] & 7) + 1));
    parts.head.assign(gif.begin(), gif.begin() + p);
    while (gif[p] != 0x3B) {
        GifParts::Block b;
        std::size_t start = p;
        if (gif[p] == 0x21) {
            // Passes the introducer and the label, then the sub-blocks up to the zero length,
            // which stays part of raw so that join can copy the extension unchanged.
            p += 2;
            while (gif[p]) p += 1 + gif[p];
            ++p;
            b.raw.assign(gif.begin() + start, gif.begin() + p);
        } else {
            // The descriptor has 10 bytes, the last of which says in the same way whether a local
            // table follows.
            std::uint8_t packed = gif[p + 9];
            p += 10;
            if (packed & 0x80) p += 3 * (std::size_t{1} << ((packed & 7) + 1));
            b.raw.assign(gif.begin() + start, gif.begin() + p);
            b.minBits = gif[p++];
            while (gif[p]) {
                // Leaves out the length bytes, so the codes form one continuous stream that can be
                // cut, shifted or divided anew.
                b.data.insert(b.data.end(), gif.begin() + p + 1, gif.begin() + p + 1 + gif[p]);
                p += 1 + gif[p];
            }
            ++p;
        }
        parts.blocks.push_back(std::move(b));
    }
    return parts;
}

// Writes the parts back; image data goes into sub-blocks of the sizes `sizes` gives in
// turn (the last size repeating), and `tail` is appended to every image's data.
Bytes join(const GifParts& parts, std::vector<int> sizes = {255}, const Bytes& tail = {}) {
    Bytes out = parts.head;
    for (const auto& b : parts.blocks) {
        out.insert(out.end(), b.raw.begin(), b.raw.end());
        // Extensions already contain their sub-blocks and terminator.
        if (b.minBits < 0) continue;
        out.push_back(static_cast<std::uint8_t>(b.minBits));
        // Both counters start over for every image, so the list of sizes applies from its
        // beginning each time. With {1, 7, 254, 1} an image gets sub-blocks of 1, 7 and 254 bytes,
        // then single bytes as long as data remains. Sizes must lie between 1 and 255, since a
        // zero would end the data early and never advance.
        std::size_t at = 0, k = 0;
        while (at < b.data.size()) {
            std::size_t n =
                std::min<std::size_t>(sizes[std::min(k++, sizes.size() - 1)], b.data.size() - at);
            out.push_back(static_cast<std::uint8_t>(n));
            out.insert(out.end(), b.data.begin() + at, b.data.begin() + at + n);
            at += n;
        }
        // Copied as it stands, so the tail must bring its own length bytes. {3, 9, 9, 9, 1, 0} is
        // a sub-block of three nines and one holding a single zero; the real terminator follows.
        out.insert(out.end(), tail.begin(), tail.end());
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

// Drops the first `bits` bits of a code stream (LSB first).
Bytes drop_bits(const Bytes& data, int bits) {
    // Rounds the remaining bits up to whole bytes: 10 bytes less 5 bits leave 75 bits, which still
    // take 10 bytes. Bit i moves to i - bits, and the unused bits at the end stay zero.
    Bytes out((data.size() * 8 - bits + 7) / 8, 0);
    for (std::size_t i = bits; i < data.size() * 8; ++i) {
        if ((data[i / 8] >> (i % 8)) & 1) out[(i - bits) / 8] |= 1 << ((i - bits) % 8);
    }
    return out;
}

class Gif : public ::testing::Test {
protected:
    void SetUp() override { memory.install(); }

    Decoded decode(const Bytes& file) { return decode_image(memory, file, img_gif_decode); }

    // Also in a heap with barely room for the screen, where frames decode row by row rather
    // than through a block of the whole frame's indices.
    void expect_matches_giflib(const Bytes& file, const std::string& what) {
        auto want = giflib_first_frame(file);
        ASSERT_TRUE(want) << what;
        Decoded d = decode(file);
        ASSERT_EQ(d.result, kImageFrame) << what;
        EXPECT_EQ(compare_pixels(*want, d, true), "") << what;
        EXPECT_EQ(memory.scratch_blocks(), 0u);

        // The screen size sits in bytes 6 to 9, low byte first. For 40 x 30 the tight heap below
        // has 2400 + 150 + 16408 + 512 + 80 + 256 = 19806 bytes, and the 1200 bytes that a block
        // of all indices would take do not fit in the 256 to spare.
        const std::size_t w = file[6] | file[7] << 8, h = file[8] | file[9] << 8;
        // Pixels and mask, the decoder's tables, palette and one row, and a little more.
        HostImageMemory tight(2 * w * h + (w + 7) / 8 * h + 16408 + 512 + 2 * w + 256);
        tight.install();
        Decoded t = decode_image(tight, file, img_gif_decode);
        // The fixture's memory must be back in place before the assertion, which may leave the
        // function at once, and before `tight` is destroyed.
        memory.install();
        ASSERT_EQ(t.result, kImageFrame) << what << ", tight heap";
        EXPECT_EQ(compare_pixels(*want, t, true), "") << what << ", tight heap";
    }

    HostImageMemory memory;
};

TEST_F(Gif, GiflibFilesMatchDGifSlurp) {
    struct Case {
        const char* what;
        GifSpec spec;
    };
    std::vector<Case> cases;
    auto still = [&](const char* what, int w, int h, int colours, unsigned seed) {
        GifSpec s{w, h, random_palette(colours, seed), -1, {frame(0, 0, w, h, colours, seed)}};
        cases.push_back({what, s});
        // The pointer reaches into the vector and may dangle after the next push_back, so each
        // case finishes its changes before the next call of still.
        return &cases.back().spec;
    };
    still("one pixel", 1, 1, 2, 1);
    still("two colours", 31, 7, 2, 2);
    still("sixteen colours", 40, 30, 16, 3);
    // LZW codes end at 12 bits, so the table holds at most 4096 entries; 60,000 random pixels
    // overrun that and force clear codes in mid-picture.
    still("256 colours, table resets", 300, 200, 256, 4);
    still("one column", 1, 77, 4, 5);
    still("interlaced", 23, 41, 8, 6)->frames[0].interlace = true;
    // Interlaced passes start at rows 0, 4, 2 and 1. With three rows the second pass is empty and
    // the rows are stored in the order 0, 2, 1.
    still("interlaced, 3 rows", 5, 3, 8, 7)->frames[0].interlace = true;
    {
        GifSpec* s = still("local table", 20, 20, 4, 8);
        s->frames[0].localPalette = random_palette(32, 9);
        // Redrawn with 32 colours, since the global table has only 4 and most indices would have
        // no entry there.
        s->frames[0].indices = random_indices(400, 32, 10);
    }
    {
        GifSpec* s = still("frame inside the screen", 50, 40, 16, 11);
        // Covers columns 7 to 36 and rows 5 to 24 of a 50 x 40 screen, leaving an undrawn border
        // on all four sides.
        s->frames[0] = frame(7, 5, 30, 20, 16, 12);
    }
    {
        GifSpec* s = still("transparent index", 16, 16, 4, 13);
        s->frames[0].transparent = 2;
        s->frames[0].delay = 0;
    }
    {
        GifSpec* s = still("disposal to background", 24, 24, 4, 14);
        s->frames[0] = frame(4, 4, 10, 10, 4, 15);
        s->frames[0].disposal = 2;
        s->frames[0].delay = 3;
    }
    for (const Case& c : cases) expect_matches_giflib(giflib_encode(c.spec), c.what);
}

TEST_F(Gif, ImageMagickFilesMatchDGifSlurp) {
    std::string dir = ::testing::TempDir();
    // The arguments pass through the shell, hence the quotes: a bare # would begin a comment. The
    // last command writes two images, of which the comparison uses the first.
    const char* commands[] = {
        "-size 64x48 gradient:red-blue",
        "-size 120x90 plasma:fractal -seed 3 -colors 200",
        "-size 33x17 xc:white -fill black -draw 'circle 16,8 16,2'",
        "-size 50x50 pattern:checkerboard -interlace GIF",
        "-size 40x30 gradient:green-yellow -transparent '#00FF00' -colors 64",
        "-size 20x20 xc:red -size 20x20 xc:blue -delay 10 -loop 0",
    };
    int n = 0;
    for (const char* args : commands) {
        std::string file = dir + "/magick" + std::to_string(n++) + ".gif";
        std::string cmd = std::string("convert ") + args + " " + file;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        expect_matches_giflib(read_file(file), args);
    }
}

// A two-frame animation written by giflib's gifbuild from its text form.
const char kGifbuildText[] = R"(screen width 6
screen height 4
screen colors 4
screen background 0
screen map
	rgb 255 255 255 is 0
	rgb 255 000 000 is 1
	rgb 000 128 000 is 2
	rgb 000 000 255 is 3
end
netscape loop 1
graphics control
	disposal mode 0
	delay 25
	transparent index -1
end
image # 1
image left 0
image top 0
image bits 6 by 4
012301
123012
230123
301230
graphics control
	disposal mode 2
	delay 40
	transparent index 0
end
image # 2
image left 2
image top 1
image bits 3 by 2
010
202
)";

TEST_F(Gif, GifbuildAnimationPlaysOnce) {
    std::string dir = ::testing::TempDir();
    // The - 1 leaves out the string's closing zero byte.
    write_file(dir + "/anim.txt", Bytes(kGifbuildText, kGifbuildText + sizeof kGifbuildText - 1));
    std::string cmd = "gifbuild < " + dir + "/anim.txt > " + dir + "/anim.gif";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    Bytes file = read_file(dir + "/anim.gif");
    expect_matches_giflib(file, "gifbuild");

    FrameDecoder frames(memory, file);
    Decoded first = frames.next();
    ASSERT_EQ(first.result, kImageFrame);
    EXPECT_EQ(first.moreFrames, 1);
    EXPECT_EQ(first.delay, 250);
    EXPECT_EQ(first.loopCount, 1);
    // With a loop count of 1 the last frame arrives together with the finished result. Its pixels
    // and delay are still delivered, and the count has dropped from 1 to 0.
    Decoded second = frames.next();
    EXPECT_EQ(second.result, kImageFinished);
    EXPECT_EQ(second.loopCount, 0);
    EXPECT_EQ(second.delay, 400) << "the last frame's own delay";
    // Cleared to white, then the frame's red and green over it; index 0 is transparent.
    const std::uint16_t W = 0xFFFF, R = 0xF800, G = 0x0400;
    // The frame starts at column 2 of row 1 in a screen 6 wide. The red middle of 010 lands on 6 +
    // 3 = 9, and the two greens of 202 on 12 + 2 = 14 and 12 + 4 = 16. Green 128 keeps its top six
    // bits, 32, which gives 0x0400.
    EXPECT_EQ(second.pixels, (std::vector<std::uint16_t>{W, W, W, W, W, W, W, W, W, R, W, W,
                                                         W, W, G, W, G, W, W, W, W, W, W, W}));
}

// Three 8 x 8 frames: a full one, then two small ones, each with the delay given.
GifSpec three_frames(int loopCount) {
    GifSpec s{8, 8, random_palette(4, 20), loopCount, {}};
    s.frames.push_back(frame(0, 0, 8, 8, 4, 21));
    s.frames.push_back(frame(2, 2, 3, 3, 4, 22));
    s.frames.push_back(frame(5, 0, 3, 8, 4, 23));
    s.frames[0].delay = 25;
    s.frames[1].delay = 50;
    s.frames[2].delay = 75;
    return s;
}

TEST_F(Gif, FramesCarryTheirDelaysAndComposeOverTheLastOne) {
    GifSpec s = three_frames(0);
    Bytes file = giflib_encode(s);
    FrameDecoder frames(memory, file);
    auto palette = s.globalPalette;
    // The expected screen is carried from frame to frame, so pixels outside a small frame must
    // still show the earlier ones.
    std::vector<std::uint16_t> screen(64, 0);
    const int wantDelay[] = {250, 500, 750, 250};
    // The fourth call wraps round to the first frame, which covers the whole 8 x 8 screen and
    // replaces what the pass before left.
    for (int i = 0; i < 4; ++i) {
        const GifFrameSpec& f = s.frames[i % 3];
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                screen[(f.top + y) * 8 + f.left + x] = static_cast<std::uint16_t>(
                    MH_fbRgbToPixel(palette[f.indices[y * f.width + x]]));
            }
        }
        Decoded d = frames.next();
        ASSERT_EQ(d.result, kImageFrame) << i;
        EXPECT_EQ(d.moreFrames, 1);
        EXPECT_EQ(d.loopCount, 0);
        EXPECT_EQ(d.delay, wantDelay[i]) << i;
        EXPECT_EQ(d.pixels, screen) << i;
    }
    EXPECT_EQ(memory.scratch_blocks(), 0u);
}

TEST_F(Gif, LoopCountsFollowTheExtension) {
    // 1 ends at the trailer; every other count is read again with each pass and plays
    // endlessly, and so does a file without the extension.
    struct Case {
        int loopCount;
        std::vector<int> results;
    } cases[] = {{1, {0, 0, 1}},
                 {2, {0, 0, 0, 0, 0, 0, 0}},
                 {0, {0, 0, 0, 0, 0, 0, 0}},
                 {-1, {0, 0, 0, 0, 0, 0, 0}}};
    for (const Case& c : cases) {
        FrameDecoder frames(memory, giflib_encode(three_frames(c.loopCount)));
        std::vector<int> results;
        // Seven calls reach into the third pass of three frames. A count of 2 that ran down would
        // end at the sixth call.
        for (std::size_t i = 0; i < c.results.size(); ++i) {
            Decoded d = frames.next();
            results.push_back(d.result);
            if (d.result != kImageFrame) break;
        }
        EXPECT_EQ(results, c.results) << c.loopCount;
        // Only the count of 1 is used up and reads 0 at the end; 2, 0 and the -1 of a file without
        // the extension stay as they were.
        EXPECT_EQ(frames.sink().loopCount, c.loopCount == 1 ? 0 : c.loopCount);
    }
}

TEST_F(Gif, DisposalToBackgroundClearsToWhiteBeforeTheFrame) {
    GifSpec s = three_frames(0);
    s.frames[1].disposal = 2;
    s.frames[1].transparent = 0;
    // Only the middle of the 3 x 3 frame is drawn. The frame lies at 2, 2, so that pixel is column
    // 3 of row 3, number 27.
    s.frames[1].indices.assign(9, 0);
    s.frames[1].indices[4] = 1;
    FrameDecoder frames(memory, giflib_encode(s));
    Decoded first = frames.next();
    ASSERT_EQ(first.result, kImageFrame);
    // No mask is reported before a transparent frame has appeared.
    EXPECT_TRUE(first.opaque.empty());
    Decoded second = frames.next();
    ASSERT_EQ(second.result, kImageFrame);
    for (int i = 0; i < 64; ++i) {
        std::uint16_t want = i == 3 * 8 + 3 ? MH_fbRgbToPixel(s.globalPalette[1]) : 0xFFFF;
        EXPECT_EQ(second.pixels[i], want) << i;
        // The cleared area is white but counts as transparent; only the pixel drawn after the
        // clearing is opaque.
        EXPECT_EQ(second.opaque[i], i == 27) << i;
    }
    // A pixel once opaque stays opaque in the mask.
    Decoded third = frames.next();
    // The third frame covers columns 5 to 7, so it does not touch column 3 and cannot itself have
    // set this entry.
    EXPECT_EQ(third.opaque[27], 1);
}

// Bytes of a GIF without a global table: header, screen, then the given blocks.
Bytes bare_gif(int w, int h, int sizeBits, const Bytes& blocks) {
    // Width and height fill only their low bytes and must stay below 256. sizeBits becomes the
    // packed byte, whose top bit must be clear because no table follows. The caller's blocks have
    // to include the trailer.
    Bytes b = {'G',
               'I',
               'F',
               '8',
               '9',
               'a',
               static_cast<std::uint8_t>(w),
               0,
               static_cast<std::uint8_t>(h),
               0,
               static_cast<std::uint8_t>(sizeBits),
               0,
               0};
    b.insert(b.end(), blocks.begin(), blocks.end());
    return b;
}

const Bytes kDescriptor2x1 = {0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0};

TEST_F(Gif, DefaultPalettesWithoutAGlobalTable) {
    // Codes (3 bits, LSB first): clear 4, 0, 1, end 5.
    Bytes blocks = kDescriptor2x1;
    // A minimum code size of 2, then a sub-block of two bytes. The codes add up as 4 + (0 << 3) +
    // (1 << 6) + (5 << 9) = 0x0A44, stored low byte first.
    Bytes data = {2, 2, 0x44, 0x0A, 0, 0x3B};
    blocks.insert(blocks.end(), data.begin(), data.end());
    Decoded d = decode(bare_gif(2, 1, 0, blocks));
    ASSERT_EQ(d.result, kImageFrame);
    // The trailer follows directly after the only image, so no further frame is announced.
    EXPECT_EQ(d.moreFrames, 0);
    EXPECT_EQ(d.pixels, (std::vector<std::uint16_t>{0x0000, 0xFFFF}));
}

TEST_F(Gif, IndexPastTheColourTableIsBlack) {
    // A global table of two white entries; codes clear 4, 3, end 5.
    Bytes b = {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 255,  255,  255, 255, 255,
               255, 0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x5C, 0x01, 0,   0x3B};
    // Giflib's picture must agree with the black pixel expected below, so the rule does not rest
    // on this test alone.
    auto want = giflib_first_frame(b);
    ASSERT_TRUE(want);
    Decoded d = decode(b);
    ASSERT_EQ(d.result, kImageFrame);
    EXPECT_EQ(d.pixels, (std::vector<std::uint16_t>{0x0000}));
    EXPECT_EQ(compare_pixels(*want, d, true), "");
}

TEST_F(Gif, BrokenDataIsRefused) {
    Bytes good = giflib_encode(three_frames(-1));
    GifParts parts = split(good);
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"no image before the trailer", bare_gif(2, 1, 0, {0x3B})},
        {"unknown block", bare_gif(2, 1, 0, {0x2A, 0x3B})},
        {"minimum code size 12", bare_gif(2, 1, 0,
                                          [] {
                                              Bytes b = kDescriptor2x1;
                                              // LZW codes have at most 12 bits, and a minimum size
                                              // of 12 would already start with 13.
                                              for (int v : {12, 1, 0, 0, 0x3B})
                                                  b.push_back(static_cast<std::uint8_t>(v));
                                              return b;
                                          }())},
        {"data ends before the end code",
         [&] {
             GifParts p = parts;
             // Block 0 is the first frame's graphic control, block 1 its image. join writes
             // correct sub-block lengths around the shortened data, so the missing codes are the
             // only damage.
             p.blocks[1].data.resize(p.blocks[1].data.size() / 2);
             return join(p);
         }()},
        {"loop sub-block not starting with 1",
         bare_gif(2, 1, 0,
                  [] {
                      Bytes b = {0x21, 0xFF, 11};
                      for (char c : std::string("NETSCAPE2.0"))
                          b.push_back(static_cast<std::uint8_t>(c));
                      for (int v : {3, 2, 0, 0, 0, 0x3B}) b.push_back(static_cast<std::uint8_t>(v));
                      return b;
                  }())},
        {"graphic control block of 5 bytes",
         bare_gif(2, 1, 0, {0x21, 0xF9, 5, 0, 0, 0, 0, 0, 0, 0x3B})},
        {"not a GIF", {'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.file).result, kImageNotThisFormat) << c.what;
}

TEST_F(Gif, OtherApplicationExtensionsAreSkipped) {
    GifSpec s{6, 6, random_palette(4, 30), -1, {frame(0, 0, 6, 6, 4, 31)}};
    GifParts parts = split(giflib_encode(s));
    GifParts::Block ext;
    ext.raw = {0x21, 0xFF, 11};
    for (char c : std::string("XMP DataXMP")) ext.raw.push_back(static_cast<std::uint8_t>(c));
    // The first sub-block has the shape of a loop block with a count of 5. A decoder that did not
    // check the application name would report 5 instead of -1 below.
    for (int v : {3, 1, 5, 0, 200}) ext.raw.push_back(static_cast<std::uint8_t>(v));
    ext.raw.insert(ext.raw.end(), 200, 0x55);
    ext.raw.push_back(0);
    parts.blocks.insert(parts.blocks.begin(), ext);
    Bytes file = join(parts);
    Decoded d = decode(file);
    ASSERT_EQ(d.result, kImageFrame);
    EXPECT_EQ(d.loopCount, -1);
    EXPECT_EQ(compare_pixels(*giflib_first_frame(file), d, true), "");
}

TEST_F(Gif, ImagesMayFollowEachOtherWithoutExtensions) {
    // GIF87a animations have no graphic control extensions between their images.
    GifSpec s = three_frames(-1);
    for (auto& f : s.frames) f.delay = -1;
    Bytes file = giflib_encode(s);
    FrameDecoder frames(memory, file);
    std::vector<int> results;
    Decoded d;
    for (int i = 0; i < 4; ++i) {
        d = frames.next();
        results.push_back(d.result);
        EXPECT_EQ(d.moreFrames, 1);
        EXPECT_EQ(d.delay, 0);
    }
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0}));
    // The fourth call starts the second pass with the first image again.
    EXPECT_EQ(d.pixels, decode(file).pixels);
}

TEST_F(Gif, CodesMayEndAnywhereInTheData) {
    // The last code in a sub-block of its own, or junk sub-blocks after the end code:
    // the next frame is still found.
    GifSpec s = three_frames(-1);
    Bytes reference = giflib_encode(s);
    GifParts parts = split(reference);
    for (Bytes file : {join(parts, {1, 7, 254, 1}), join(parts, {255}, {3, 9, 9, 9, 1, 0})}) {
        // Both decoders advance in step, so a frame lost at a sub-block boundary shows up at the
        // call where it happens.
        FrameDecoder want(memory, reference), got(memory, file);
        for (int i = 0; i < 4; ++i) {
            Decoded a = want.next(), b = got.next();
            ASSERT_EQ(b.result, a.result) << i;
            EXPECT_EQ(b.pixels, a.pixels) << i;
        }
    }
}

TEST_F(Gif, FirstCodeNeedNotBeAClearCode) {
    GifSpec s{40, 30, random_palette(16, 40), -1, {frame(0, 0, 40, 30, 16, 41)}};
    Bytes withClear = giflib_encode(s);
    GifParts parts = split(withClear);
    // Encoders start with a clear code, which changes nothing at the start.
    parts.blocks[0].data = drop_bits(parts.blocks[0].data, parts.blocks[0].minBits + 1);
    Bytes file = join(parts);
    Decoded d = decode(file);
    ASSERT_EQ(d.result, kImageFrame);
    EXPECT_EQ(d.pixels, decode(withClear).pixels);
}

} // namespace
