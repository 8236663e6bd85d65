/*
 * Tests the raw DEFLATE decoder against zlib and against streams assembled by hand. Compressed
 * samples are decoded twice, from one buffer and through a reader that hands out small pieces, and
 * both results must equal the original. Streams written with BitWriter break one rule of the
 * format at a time and name the error expected for it. The last tests take damaged or refused
 * streams and use zlib's verdict as the reference.
 */
#include "tests/vm/deflate_corpus.h"
#include "vm/inflate.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace deflate_test;

namespace {

// The state of one piecewise read: pos advances with each call, and piece caps what a single call
// may deliver.
struct Pieces {
    const uint8_t* data;
    size_t size, pos, piece;
};

// Delivers the smallest of the room in the buffer, the piece size and the bytes left. Seven bytes
// in pieces of 3 arrive as 3, 3 and 1, and after that the answer is 0.
size_t readPieces(void* context, uint8_t* buffer, size_t capacity) {
    auto* p = static_cast<Pieces*>(context);
    size_t n = std::min({capacity, p->piece, p->size - p->pos});
    memcpy(buffer, p->data + p->pos, n);
    p->pos += n;
    return n;
}

InflateError inflateWhole(const Bytes& in, Bytes& out) {
    return inflateRaw(in.data(), in.size(), out.data(), out.size());
}

// The stream's total size is still told to the decoder up front; only the delivery is cut up.
InflateError inflateInPieces(const Bytes& in, Bytes& out, size_t piece) {
    Pieces p{in.data(), in.size(), 0, piece};
    return inflateRawFrom(readPieces, &p, in.size(), out.data(), out.size());
}

// Checks a stream both ways the interface takes input.
void expectInflatesTo(const Bytes& stream, const Bytes& expected, size_t piece) {
    Bytes out(expected.size());
    ASSERT_EQ(inflateWhole(stream, out), InflateError::None);
    ASSERT_TRUE(out == expected);
    // Wipes the first result, so the second comparison cannot pass on bytes left over from it.
    std::fill(out.begin(), out.end(), 0xEE);
    ASSERT_EQ(inflateInPieces(stream, out, piece), InflateError::None) << "pieces of " << piece;
    ASSERT_TRUE(out == expected);
}

Bytes readFile(const std::string& path, size_t limit = SIZE_MAX) {
    std::ifstream in(path, std::ios::binary);
    Bytes data;
    char buffer[65536];
    // The last, short read sets the stream's fail state, so the loop goes by gcount and still
    // keeps those bytes. A file that cannot be opened gives an empty result.
    while (data.size() < limit && in.read(buffer, sizeof buffer).gcount() > 0)
        data.insert(data.end(), buffer, buffer + in.gcount());
    // Whole buffers may overshoot the limit: for 120000 two reads bring up to 131072 bytes, and
    // the surplus is cut here.
    if (data.size() > limit) data.resize(limit);
    return data;
}

std::vector<std::pair<std::string, Bytes>> allSamples() {
    auto samples = syntheticSamples();
    // The running test binary itself serves as a sample of machine code.
    samples.push_back({"machine code", readFile("/proc/self/exe", 120000)});
    samples.push_back({"licence text", readFile("/usr/share/common-licenses/GPL-3")});
    return samples;
}

TEST(InflateMatchesZlib, EveryLevelAndStrategy) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    const size_t pieces[] = {1, 2, 3, 7, 64, 1000, 5000};
    size_t round = 0;
    for (const auto& [name, data] : allSamples()) {
        ASSERT_FALSE(name == "licence text" && data.empty()) << "missing sample";
        for (int level = 0; level <= 9; ++level) {
            for (int strategy : strategies) {
                SCOPED_TRACE(name + " level " + std::to_string(level) + " strategy " +
                             std::to_string(strategy));
                Bytes stream = zlibDeflate(data, level, strategy);
                // zlib must restore the sample first, so that a failure below points at the
                // decoder and not at the stream.
                ASSERT_TRUE(zlibInflate(stream, data.size()).output == data);
                // The piece size changes with every stream. A sample makes 50 streams and there
                // are 7 sizes, so the next sample meets them shifted by one.
                expectInflatesTo(stream, data, pieces[round++ % std::size(pieces)]);
            }
        }
    }
}

TEST(InflateMatchesZlib, SmallWindowsAndMemoryLevels) {
    auto samples = allSamples();
    // The window limits how far back matches reach: 512, 1024 and 4096 bytes. A low memory level
    // makes zlib close its blocks sooner, which gives more code tables per stream.
    for (int windowBits : {9, 10, 12}) {
        for (int memLevel : {1, 9}) {
            for (const auto& [name, data] : samples) {
                SCOPED_TRACE(name + " window " + std::to_string(windowBits));
                expectInflatesTo(zlibDeflate(data, 6, Z_DEFAULT_STRATEGY, windowBits, memLevel),
                                 data, 4096);
            }
        }
    }
}

TEST(InflateMatchesZlib, ZopfliStreams) {
    auto samples = allSamples();
    for (const auto& [name, data] : samples) {
        // Short samples and the random one are passed over.
        if (data.size() < 1000 || name == "random") continue;
        SCOPED_TRACE(name);
        char path[] = "/tmp/inflate-zopfli-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        // At most 20000 bytes go to the external program, which keeps its run short.
        Bytes slice(data.begin(), data.begin() + std::min<size_t>(data.size(), 20000));
        ASSERT_EQ(write(fd, slice.data(), slice.size()), ssize_t(slice.size()));
        close(fd);
        std::string command = std::string("zopfli --deflate --i1 -c ") + path;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        Bytes stream;
        uint8_t buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            stream.insert(stream.end(), buffer, buffer + n);
        // The status is kept and the temporary file removed before the check, so a failing program
        // leaves no file behind.
        int status = pclose(pipe);
        unlink(path);
        ASSERT_EQ(status, 0) << "zopfli failed; is it installed?";
        ASSERT_TRUE(zlibInflate(stream, slice.size()).output == slice);
        expectInflatesTo(stream, slice, 13);
    }
}

// Streams made bit by bit.
Bytes storedBlock(const Bytes& payload, bool last = true) {
    BitWriter w;
    w.bits(last, 1);
    w.bits(0, 2);
    // The length field has 16 bits, so a payload may have at most 65535 bytes.
    uint16_t len = uint16_t(payload.size());
    // The length goes low byte first and is followed by its complement: for "abc" the four bytes
    // are 03 00 FC FF.
    w.alignAndBytes({uint8_t(len), uint8_t(len >> 8), uint8_t(~len), uint8_t(~len >> 8)});
    w.alignAndBytes(payload);
    return w.finish();
}

// A fixed block of symbols; a symbol 257..285 is followed by (extra, extraBits, distance
// symbol, distance extra, distance extra bits) in the following five entries.
Bytes fixedBlock(const std::vector<unsigned>& symbols) {
    BitWriter w;
    w.bits(1, 1);
    w.bits(1, 2);
    for (size_t i = 0; i < symbols.size(); ++i) {
        unsigned s = symbols[i];
        w.fixedSymbol(s);
        // Symbols 286 and 287 have codes in the fixed table but no length, so they are written
        // alone and take no further entries.
        if (s > 256 && s < 286) {
            w.bits(symbols[i + 1], symbols[i + 2]);
            // Fixed distance codes are five bits wide and equal to their symbol. Huffman codes
            // enter the stream from their top bit, extra bits from their lowest, hence code here
            // and bits around it.
            w.code(symbols[i + 3], 5);
            w.bits(symbols[i + 4], symbols[i + 5]);
            i += 5;
        }
    }
    return w.finish();
}

// A dynamic block header with the given literal/length and distance code lengths, written
// with a complete precode of the 16 lengths 0..15, four bits each, and no repeat codes.
void dynamicHeader(BitWriter& w, const std::vector<uint8_t>& litlen,
                   const std::vector<uint8_t>& dist, bool last = true) {
    w.bits(last, 1);
    w.bits(2, 2);
    // The format stores both counts reduced by their minimum, so litlen needs at least 257 entries
    // and dist at least one.
    w.bits(unsigned(litlen.size() - 257), 5);
    w.bits(unsigned(dist.size() - 1), 5);
    w.bits(19 - 4, 4); // all 19 precode lengths
    // The order in which DEFLATE transmits the precode lengths. Sixteen codes of four bits fill
    // the code space exactly.
    const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    for (uint8_t s : order) w.bits(s < 16 ? 4 : 0, 3);
    // Symbols 0..15 all have length 4: code of symbol s is s.
    for (uint8_t l : litlen) w.code(l, 4);
    for (uint8_t l : dist) w.code(l, 4);
}

// outputLength is the size announced to the decoder, which must be met exactly: a stream that
// yields less is an error just as one that yields more.
struct EdgeCase {
    const char* name;
    Bytes stream;
    size_t outputLength;
    InflateError expected;
};

std::vector<EdgeCase> edgeCases() {
    std::vector<EdgeCase> cases;
    cases.push_back({"empty stored block", storedBlock({}), 0, InflateError::None});
    {
        Bytes s = storedBlock(toBytes("abc"));
        s.push_back(0);
        cases.push_back({"one extra input byte", s, 3, InflateError::InputBits});
    }
    cases.push_back(
        {"output one byte short", storedBlock(toBytes("abc")), 4, InflateError::OutputBits});
    cases.push_back({"stored block", storedBlock(toBytes("abc")), 3, InflateError::None});
    {
        Bytes s = storedBlock(toBytes("abc"));
        // Byte 0 holds the block header, bytes 1 and 2 the length, so this flips a bit of the
        // complement.
        s[3] ^= 1;
        cases.push_back({"stored NLEN broken", s, 3, InflateError::BadLengthField});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(0, 2);
        // The length 10 and its complement 0xFFF5 agree, so the only fault is that two of the ten
        // bytes are present.
        w.alignAndBytes({10, 0, 0xF5, 0xFF, 'a', 'b'});
        cases.push_back(
            {"stored block past the input", w.finish(), 10, InflateError::InputOverflow});
    }
    cases.push_back({"stored block past the output", storedBlock(toBytes("abcdef")), 5,
                     InflateError::OutputOverflow});
    // The low three bits of 0x07 are all set: last block, type 3.
    cases.push_back({"block type 3", {0x07}, 0, InflateError::InvalidBlockType});
    // 'x' then length 258 (symbol 285) at distance 1 (symbol 0): 259 bytes of 'x'.
    cases.push_back({"distance 1 length 258", fixedBlock({'x', 285, 0, 0, 0, 0, 0, 256}), 259,
                     InflateError::None});
    // Symbol 257 copies 3 bytes, and distance symbol 1 means distance 2 when a single byte has
    // been written.
    cases.push_back({"distance past the output written", fixedBlock({'x', 257, 0, 0, 1, 0, 0, 256}),
                     4, InflateError::CopyUnderflow});
    {
        // The same far from the ends of input and output, where the decoder runs its fast loop.
        Bytes s = storedBlock(Bytes(300, 'p'), false);
        // Distance symbol 16 starts at 257, and 257 + 44 = 301 reaches one byte before the 300
        // written.
        std::vector<unsigned> symbols = {257, 0, 0, 16, 44, 7}; // length 3, distance 301
        // These literals keep the faulty copy away from the end of the stream; together the output
        // would be 300 + 3 + 30 = 333 bytes.
        symbols.insert(symbols.end(), 30, 'q');
        symbols.push_back(256);
        Bytes f = fixedBlock(symbols);
        s.insert(s.end(), f.begin(), f.end());
        cases.push_back(
            {"distance past the output written, mid-stream", s, 333, InflateError::CopyUnderflow});
    }
    // Symbol 260 copies 6 bytes, so 7 would be needed where 5 are announced.
    cases.push_back({"copy past the output end", fixedBlock({'x', 260, 0, 0, 0, 0, 0, 256}), 5,
                     InflateError::OutputOverflow});
    cases.push_back(
        {"literal/length 286", fixedBlock({'x', 286}), 1, InflateError::InvalidLiteralLength});
    cases.push_back({"distance symbol 30", fixedBlock({'x', 257, 0, 0, 30, 0, 0}), 4,
                     InflateError::BadDistanceCode});
    // A literal that finds no room has its own error, distinct from that of a copy or a stored
    // block.
    cases.push_back(
        {"literal into a full output", fixedBlock({'x', 'y', 256}), 1, InflateError::OutputFull});
    {
        BitWriter w;
        std::vector<uint8_t> lit(257, 0);
        dynamicHeader(w, lit, {1});
        cases.push_back({"literal lengths all 0", w.finish(), 0, InflateError::EmptyCodeTable});
    }
    {
        // Literals 'a' and 256 only, with an empty distance code: legal.
        std::vector<uint8_t> lit(257, 0);
        // Codes of equal length are given out in symbol order, so 'a' is 0 and the end of block is
        // 1; the bits 0, 0, 1 below read "aa" and end.
        lit['a'] = 1;
        lit[256] = 1;
        BitWriter w;
        dynamicHeader(w, lit, {0});
        w.code(0, 1);
        w.code(0, 1);
        w.code(1, 1);
        cases.push_back({"empty distance code, literals only", w.finish(), 2, InflateError::None});
    }
    {
        std::vector<uint8_t> lit(258, 0);
        // Lengths 1, 2 and 2 give the codes 0 for 'a', 10 for the end of block and 11 for symbol
        // 257.
        lit['a'] = 1;
        lit[256] = 2;
        lit[257] = 2;
        BitWriter w;
        dynamicHeader(w, lit, {0});
        w.code(0, 1);    // 'a'
        w.code(0b11, 2); // length 3
        cases.push_back(
            {"empty distance code, then a match", w.finish(), 4, InflateError::BadDistanceCode});
    }
    {
        // One distance code of length 1: incomplete but allowed.
        std::vector<uint8_t> lit(258, 0);
        lit['a'] = 1;
        lit[256] = 2;
        lit[257] = 2;
        BitWriter w;
        dynamicHeader(w, lit, {1});
        w.code(0, 1);    // 'a'
        w.code(0b11, 2); // length 3
        w.code(0, 1);    // distance 1
        w.code(0b10, 2); // end
        cases.push_back({"single distance code", w.finish(), 4, InflateError::None});
    }
    {
        std::vector<uint8_t> lit(257, 0);
        // Three codes of length 1 claim 3/2 of the code space.
        lit['a'] = 1;
        lit['b'] = 1;
        lit[256] = 1;
        BitWriter w;
        dynamicHeader(w, lit, {1});
        cases.push_back(
            {"over-subscribed literal code", w.finish(), 1, InflateError::OverSubscribedCode});
    }
    {
        std::vector<uint8_t> lit(257, 0);
        // Two codes of length 2 fill only half of the code space.
        lit['a'] = 2;
        lit[256] = 2;
        BitWriter w;
        dynamicHeader(w, lit, {1});
        cases.push_back({"incomplete literal code", w.finish(), 1, InflateError::IncompleteCode});
    }
    {
        std::vector<uint8_t> lit(257, 0);
        lit['a'] = 1;
        lit[256] = 1;
        BitWriter w;
        // Three codes of length 2 fill 3/4 of the space. The exception for an incomplete distance
        // code covers just a single code of length 1.
        dynamicHeader(w, lit, {2, 2, 2});
        cases.push_back({"incomplete distance code", w.finish(), 1, InflateError::IncompleteCode});
    }
    {
        std::vector<uint8_t> lit(257, 0);
        lit['a'] = 1;
        lit['b'] = 1;
        BitWriter w;
        dynamicHeader(w, lit, {1});
        cases.push_back({"no end-of-block code", w.finish(), 1, InflateError::MissingEndOfBlock});
    }
    {
        // A precode of two codes of length 2 leaves half the code space unused, which zlib
        // never writes and refuses. Everything after it is sound: taken, it would give "a".
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);  // 257 literal/length codes
        w.bits(0, 5);  // one distance code
        w.bits(14, 4); // 18 precode lengths, up to symbol 1
        const uint8_t order[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
        // Symbols 0 and 1 get the codes 00 and 01, while nothing is assigned to 10 and 11.
        for (uint8_t sym : order) w.bits(sym <= 1 ? 2 : 0, 3);
        for (unsigned sym = 0; sym < 257; ++sym) w.code(sym == 'a' || sym == 256 ? 1 : 0, 2);
        w.code(1, 2);
        w.code(0, 1); // 'a'
        w.code(1, 1); // end of block
        cases.push_back({"incomplete precode", w.finish(), 1, InflateError::IncompleteCode});
    }
    {
        // A precode of one code of length 1 (symbol 0): incomplete too, though a single
        // literal/length or distance code of length 1 is allowed.
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(0, 4); // four precode lengths: 16, 17, 18, 0
        w.bits(0, 3);
        w.bits(0, 3);
        w.bits(0, 3);
        w.bits(1, 3);
        // One zero bit for each of the 257 + 1 lengths, so the input does not run out before the
        // precode is judged.
        for (int i = 0; i < 258; ++i) w.code(0, 1);
        cases.push_back({"precode of a single code", w.finish(), 0, InflateError::IncompleteCode});
    }
    {
        // A precode holding only symbol 16 and 0: 16 comes first.
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(0, 4); // four precode lengths: 16, 17, 18, 0
        w.bits(1, 3);
        w.bits(0, 3);
        w.bits(0, 3);
        w.bits(1, 3);
        w.code(1, 1); // symbol 16 (codes: 0 -> symbol 0, 1 -> symbol 16)
        // Symbol 16 repeats the previous length 3 to 6 times by these two bits, but no length has
        // been read yet.
        w.bits(0, 2);
        cases.push_back(
            {"repeat with no previous length", w.finish(), 0, InflateError::BadRepeatCode});
    }
    {
        // Zeros by symbol 18 run past the 258 declared lengths.
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        w.bits(0, 5);
        w.bits(0, 5);
        w.bits(0, 4);
        w.bits(0, 3); // 16
        w.bits(0, 3); // 17
        w.bits(1, 3); // 18
        w.bits(1, 3); // 0
        w.code(1, 1); // 18 (codes: 0 -> symbol 0, 1 -> symbol 18)
        // Symbol 18 stands for 11 + 127 = 138 zeros here, so the second one already reaches 276 of
        // 258.
        w.bits(127, 7);
        w.code(1, 1);
        w.bits(127, 7);
        w.code(1, 1);
        w.bits(127, 7);
        cases.push_back({"repeat past the lengths", w.finish(), 0, InflateError::BadRepeatCode});
    }
    {
        BitWriter w;
        w.bits(1, 1);
        w.bits(2, 2);
        // Both counts are at their maximum: 31 + 257 = 288 and 31 + 1 = 32, together 320.
        w.bits(31, 5);
        w.bits(31, 5);
        w.bits(0, 4);
        // Four codes of length 2 make a complete precode, so the counts alone are wrong.
        for (int i = 0; i < 4; ++i) w.bits(2, 3);
        w.bits(0, 16);
        cases.push_back({"more than 318 lengths", w.finish(), 0, InflateError::TooManyLengths});
    }
    cases.push_back({"nothing at all", {}, 0, InflateError::InputExhausted});
    return cases;
}

TEST(InflateErrors, EdgeCasesGiveTheirResults) {
    for (const EdgeCase& c : edgeCases()) {
        SCOPED_TRACE(c.name);
        // The slack exceeds the longest copy of 258 bytes, so a copy begun at the very end would
        // still land in it and be seen.
        Bytes out(c.outputLength + 300, 0xEE); // room to notice a write past the end
        EXPECT_EQ(inflateRaw(c.stream.data(), c.stream.size(), out.data(), c.outputLength),
                  c.expected);
        for (size_t i = c.outputLength; i < out.size(); ++i) ASSERT_EQ(out[i], 0xEE) << i;
        Bytes out2(c.outputLength);
        // One byte at a time puts a refill at every byte of the stream, and the error must stay
        // the same.
        EXPECT_EQ(inflateInPieces(c.stream, out2, 1), c.expected);
    }
}

TEST(InflateErrors, DistanceOneLengthMaxRepeatsTheLiteral) {
    Bytes stream = fixedBlock({'x', 285, 0, 0, 0, 0, 0, 256});
    Bytes out(259);
    ASSERT_EQ(inflateWhole(stream, out), InflateError::None);
    // The copy overlaps its own output: with distance 1 every byte copied is the one just written,
    // so a block move of 258 bytes would give something else.
    EXPECT_TRUE(out == Bytes(259, 'x'));
}

} // namespace

namespace {

// Streams that zlib refuses, each with what it says, in the shapes of zlib's own coverage
// cases; each must fail here too.
TEST(InflateErrors, StreamsZlibRefusesFailHere) {
    const std::pair<const char*, const char*> cases[] = {
        {"0 0 0 0 0", "invalid stored block lengths"},
        {"6", "invalid block type"},
        {"fc 0 0", "too many length or distance symbols"},
        {"4 0 fe ff", "invalid code lengths set"},
        {"4 0 24 49 0", "invalid bit length repeat"},
        {"4 0 24 e9 ff ff", "invalid bit length repeat"},
        {"4 0 24 e9 ff 6d", "invalid code -- missing end-of-block"},
        {"4 80 49 92 24 49 92 24 71 ff ff 93 11 0", "invalid literal/lengths set"},
        {"4 80 49 92 24 49 92 24 f b4 ff ff c3 84", "invalid distances set"},
        {"2 7e ff ff", "invalid distance code"},
        {"c c0 81 0 0 0 0 0 90 ff 6b 4 0", "invalid distance too far back"},
    };
    for (const auto& [hex, message] : cases) {
        SCOPED_TRACE(hex);
        Bytes stream = fromHex(hex);
        ZlibResult z = zlibInflate(stream, 1 << 16);
        ASSERT_FALSE(z.ok);
        EXPECT_EQ(z.message, message);
        // Tries the length zlib reached before it stopped, none at all and ample room, so that the
        // failure does not hang on the announced size.
        for (size_t length : {z.output.size(), size_t(0), size_t(1000)}) {
            Bytes out(length);
            EXPECT_NE(inflateWhole(stream, out), InflateError::None) << length;
        }
    }
}

// Every cut of a stream fails; flipped bits either fail or decode exactly as zlib decodes.
TEST(InflateErrors, TruncationsAndBitFlips) {
    // A fixed seed repeats the same flips in each run, so a failure can be reproduced.
    std::mt19937 gen(1950);
    for (const auto& [name, data] : allSamples()) {
        if (data.size() < 1000) continue;
        SCOPED_TRACE(name);
        Bytes small(data.begin(), data.begin() + std::min<size_t>(data.size(), 6000));
        for (int level : {1, 9}) {
            Bytes stream = zlibDeflate(small, level);
            Bytes out(small.size());
            // Tries each of the first 64 cuts and then widens the steps: at 640 the next cut is 11
            // bytes on. This bounds the time on long streams.
            for (size_t cut = 0; cut < stream.size(); cut += 1 + cut / 64) {
                Bytes head(stream.begin(), stream.begin() + cut);
                ASSERT_NE(inflateWhole(head, out), InflateError::None) << cut;
            }
            for (int flip = 0; flip < 300; ++flip) {
                Bytes bad = stream;
                bad[gen() % bad.size()] ^= uint8_t(1u << (gen() % 8));
                ZlibResult z = zlibInflate(bad, 1 << 17);
                // Sized by what zlib produced, because a flip may change the length and the
                // decoder wants it exact.
                Bytes mine(z.output.size());
                InflateError e = inflateWhole(bad, mine);
                if (z.ok) {
                    ASSERT_EQ(e, InflateError::None);
                    ASSERT_TRUE(mine == z.output);
                } else if (z.message != "too many length or distance symbols") {
                    // Streams zlib refuses for their number of symbols are exempt from this check,
                    // so the decoder may accept such a count.
                    ASSERT_NE(e, InflateError::None) << z.message;
                }
            }
        }
    }
}

} // namespace
