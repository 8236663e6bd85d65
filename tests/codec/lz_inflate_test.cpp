/*
 * Runs the inflate decoder on streams made by zlib and on streams put together bit by bit, and
 * checks return codes, output, totals and message texts. inflateStream feeds a stream in pieces,
 * inflateOnce in a single call; both choose between lz_inflate_stream for complete zlib streams
 * and lz_inflate_frame for objects without their tree header. The frame decoder relies on trees
 * that lz_parse_tree_header leaves behind between calls, so a test parses the matching tree before
 * it decodes headerless objects. A result of 0 means finished, 1 that more could come, and a
 * negative one an error.
 */
#include "codec/lz_inflate.h"
#include "tests/codec/zlib_objects.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using codec_test::Bytes;
using codec_test::zlibCompress;

// Image-like data: runs, repeated rows and some noise.
Bytes sampleData(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes d(n);
    for (size_t i = 0; i < n; i++) {
        // From index 64 on, 40% of bytes copy the one 64 back, 35% repeat the previous one, 15%
        // are noise below 16 and 10% are arbitrary. The first byte has nothing to copy, so it is
        // always noise.
        unsigned r = rng() % 100;
        if (i >= 64 && r < 40)
            d[i] = d[i - 64];
        else if (i > 0 && r < 75)
            d[i] = d[i - 1];
        else
            d[i] = static_cast<uint8_t>(rng() % (r < 90 ? 16 : 256));
    }
    return d;
}

// Inflates a whole stream with LZinflate, feeding `pieceSize` bytes at a time.
int inflateStream(const Bytes& z, Bytes& out, size_t pieceSize, bool frame = false) {
    LzPiece p;
    p.outStart = out.data();
    p.outRoom = static_cast<uint32_t>(out.size());
    size_t pos = 0;
    int r;
    // The body runs before the test, so an empty stream still reaches the decoder once.
    do {
        size_t n = std::min(pieceSize, z.size() - pos);
        p.next = z.data() + pos;
        p.avail = static_cast<uint32_t>(n);
        // 0 starts a new stream and 1 continues it. The same LzPiece serves all pieces, because
        // its totals and output position carry over.
        p.word = pos == 0 ? 0 : 1;
        pos += n;
        r = frame ? lz_inflate_frame(&p) : lz_inflate_stream(&p);
        // A decoder asking for more must have used up all it was given so far. For other results
        // the check compares totalIn with itself and so passes.
        EXPECT_EQ(p.totalIn, r == 1 ? pos : p.totalIn);
    } while (r == 1 && pos < z.size());
    // Trimming to what was written lets callers compare whole vectors, which also catches a wrong
    // length.
    out.resize(p.totalOut);
    return r;
}

// 6 inputs, 10 levels, 5 strategies and 3 piece sizes make 900 decodes, including an empty input
// and a single byte.
TEST(LzInflate, MatchesZlibOverEveryLevelAndStrategy) {
    const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
    std::string text;
    // The numbers run 0, 919, 838 and so on without repeating, so the phrase gives long matches
    // broken up by changing digits.
    for (int i = 0; i < 800; i++) text += "the quick brown fox " + std::to_string(i * 7919 % 1000);
    const Bytes inputs[] = {
        sampleData(50000, 1),           sampleData(3000, 2), Bytes(70000, 7), Bytes(), Bytes{42},
        Bytes(text.begin(), text.end())};
    for (const Bytes& srcRef : inputs) {
        const Bytes* src = &srcRef;
        for (int level = 0; level <= 9; level++) {
            for (int strategy : strategies) {
                SCOPED_TRACE("size " + std::to_string(src->size()) + " level " +
                             std::to_string(level) + " strategy " + std::to_string(strategy));
                Bytes z = zlibCompress(*src, level, strategy);
                // One size passes the stream whole; a size of 1 forces the decoder to stop and
                // resume at each byte boundary.
                for (size_t piece : {z.size() + 1, size_t{1024}, size_t{1}}) {
                    // The spare room means a full output buffer is never the reason for a result
                    // of 1.
                    Bytes out(src->size() + 300);
                    ASSERT_EQ(inflateStream(z, out, piece), 0) << lz_message();
                    ASSERT_EQ(out, *src);
                }
            }
        }
    }
}

} // namespace

namespace {

using codec_test::headerlessObjects;
using codec_test::reattachTree;
using codec_test::zlibInflate;

// DEFLATE bits, least significant first; Huffman codes go most significant bit first.
struct Bits {
    Bytes out;
    // Bits written so far; n % 8 is the next free position in the last byte of out.
    size_t n = 0;
    // Starting empty, put(1, 1) then put(1, 2) writes the bits 1, 1, 0 and leaves the byte 0x03.
    void put(uint32_t v, int count) {
        for (int i = 0; i < count; i++, n++) {
            if (n % 8 == 0) out.push_back(0);
            out.back() |= static_cast<uint8_t>(((v >> i) & 1) << (n % 8));
        }
    }
    void code(uint32_t c, int length) {
        for (int i = length - 1; i >= 0; i--) put((c >> i) & 1, 1);
    }
    // Skipped bits stay zero, since put starts each byte at 0. On a byte boundary this changes
    // nothing.
    void align() { n = out.size() * 8; }
    void bytes(const Bytes& b) {
        align();
        out.insert(out.end(), b.begin(), b.end());
        // The insert bypasses put, so the bit count has to be brought up to date here.
        n = out.size() * 8;
    }
    // A literal of the fixed code.
    void fixedLiteral(unsigned lit) {
        // 'a' (97) becomes 0x91 in 8 bits, and 200 becomes 0x1C8 in 9 bits.
        if (lit < 144)
            code(0x30 + lit, 8);
        else
            code(0x190 + lit - 144, 9);
    }
};

// The zlib trailer holds the Adler-32 of the uncompressed data, high byte first. The call with a
// null buffer returns the starting value.
Bytes adlerBytes(const Bytes& data) {
    uLong a = adler32(0, nullptr, 0);
    a = adler32(a, data.data(), static_cast<uInt>(data.size()));
    return {static_cast<uint8_t>(a >> 24), static_cast<uint8_t>(a >> 16),
            static_cast<uint8_t>(a >> 8), static_cast<uint8_t>(a)};
}

// A fixed block of literals only.
void fixedBlock(Bits& b, const Bytes& lits, bool last) {
    b.put(last, 1);
    b.put(1, 2);
    for (uint8_t l : lits) b.fixedLiteral(l);
    b.code(0, 7); // end of block
}

struct Result {
    int code;
    Bytes out;
    std::string message;
};

// Passes the whole stream as a first piece. If the output fills up before the stream ends, code is
// 1 and out holds the first `room` bytes.
Result inflateOnce(const Bytes& stream, size_t room, bool frame) {
    Result r{0, Bytes(room), ""};
    LzPiece p;
    p.next = stream.data();
    p.avail = static_cast<uint32_t>(stream.size());
    p.outStart = r.out.data();
    p.outRoom = static_cast<uint32_t>(room);
    p.word = 0;
    r.code = frame ? lz_inflate_frame(&p) : lz_inflate_stream(&p);
    r.message = lz_message();
    r.out.resize(p.totalOut);
    return r;
}

// A code-length header whose literal/length and distance lengths are given; the
// code-length code is 8 -> "0", 0 -> "10", 1 -> "11" (or with symbol 16 as "111" when
// `withRepeat` and 1 -> "110").
Bytes treeHeader(int hlit, int hdist, const std::vector<int>& lengths, bool leadingRepeat = false) {
    // hlit and hdist are stored as counts less 257 and less 1, so `lengths` needs hlit + 257 +
    // hdist + 1 entries. They may only be 0, 1 or 8: any other value is written as 1.
    Bits b;
    b.put(static_cast<uint32_t>(hlit), 5);
    b.put(static_cast<uint32_t>(hdist), 5);
    b.put(14, 4); // 18 code-length code lengths
    // Order 16 17 18 0 8 7 9 6 10 5 11 4 12 3 13 2 14 1.
    const int clen[18] = {leadingRepeat ? 3 : 0, 0, 0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                          leadingRepeat ? 3 : 2};
    // Both variants fill the code space exactly: 1/2 + 1/4 + 1/4, or 1/2 + 1/4 + 1/8 + 1/8 with
    // the repeat symbol. The code-length code itself is therefore never the reason for a refusal.
    for (int v : clen) b.put(static_cast<uint32_t>(v), 3);
    if (leadingRepeat) b.code(0b111, 3), b.put(0, 2); // 16 with nothing before it
    for (int l : lengths) {
        if (l == 8)
            b.code(0, 1);
        else if (l == 0)
            b.code(0b10, 2);
        else
            b.code(leadingRepeat ? 0b110 : 0b11, leadingRepeat ? 3 : 2);
    }
    return b.out;
}

// 256 literals of 8 bits use up the literal code, so end of block and the length symbols get no
// code: good for parsing, not for coding data. Two 1-bit distances complete the other code, so
// ndist must be at least 2.
std::vector<int> widestLengths(int nlit, int ndist) {
    std::vector<int> l(static_cast<size_t>(nlit + ndist), 0);
    for (int i = 0; i < 256; i++) l[static_cast<size_t>(i)] = 8;
    l[static_cast<size_t>(nlit)] = l[static_cast<size_t>(nlit + 1)] = 1;
    return l;
}

// Shuffling keeps the count of each byte value while changing their order.
Bytes permutation(const Bytes& b, unsigned seed) {
    Bytes p = b;
    std::mt19937 rng(seed);
    std::shuffle(p.begin(), p.end(), rng);
    return p;
}

TEST(LzFrame, HeaderlessBlocksUseTheKeptTreesPieceByPiece) {
    Bytes a = sampleData(6000, 11);
    Bytes b = permutation(a, 3);
    auto shared = headerlessObjects({a, b});
    // zlib first confirms that the objects with their tree put back are valid, so a later mismatch
    // points to the decoder under test.
    for (size_t i = 0; i < 2; i++)
        ASSERT_EQ(zlibInflate(reattachTree(shared, i), a.size()), i ? b : a);
    // Parsed once for both objects: decoding the first must leave the trees usable for the second.
    ASSERT_EQ(lz_parse_tree_header(shared.tree.data(), static_cast<uint16_t>(shared.tree.size())),
              0);
    for (size_t i = 0; i < 2; i++) {
        Bytes out(a.size());
        ASSERT_EQ(inflateStream(shared.objects[i], out, 1024, true), 0) << lz_message();
        EXPECT_EQ(out, i ? b : a);
    }
    // The totals count every piece so far.
    LzPiece p;
    Bytes out(a.size());
    p.outStart = out.data();
    p.outRoom = static_cast<uint32_t>(out.size());
    p.next = shared.objects[0].data();
    // avail stays 1024 for the three pieces below, so the object must be longer than 3072 bytes
    // for the last one to leave it unfinished.
    p.avail = 1024;
    p.word = 0;
    ASSERT_EQ(lz_inflate_frame(&p), 1);
    EXPECT_EQ(p.totalIn, 1024u);
    const uint32_t firstOut = p.totalOut;
    p.next += 1024;
    p.word = 1;
    ASSERT_EQ(lz_inflate_frame(&p), 1);
    EXPECT_EQ(p.totalIn, 2048u);
    EXPECT_GT(p.totalOut, firstOut);
    // A last piece that leaves the stream unfinished.
    p.next += 1024;
    // 2 marks the final piece, so running out of input is now an error instead of a request for
    // more.
    p.word = 2;
    EXPECT_EQ(lz_inflate_frame(&p), -1);

    // Comes last because the decodes above need the trees. Without them a headerless object is
    // refused.
    lz_forget_kept_trees();
    EXPECT_EQ(inflateOnce(shared.objects[0], a.size(), true).code, -2);
}

TEST(LzFrame, FixedBlockReplacesTheKeptTrees) {
    Bytes a = sampleData(3000, 12);
    auto shared = headerlessObjects({a});
    ASSERT_EQ(lz_parse_tree_header(shared.tree.data(), static_cast<uint16_t>(shared.tree.size())),
              0);
    // Shows that the object decodes with its own trees before the fixed block below displaces
    // them.
    EXPECT_EQ(inflateOnce(shared.objects[0], a.size(), true).out, a);

    // A fixed block, then a "dynamic" block whose data is coded with the fixed code.
    const Bytes x1 = {'a', 'b', 'c', 200}, x2 = {'x', 'y', 250, 0};
    Bits s;
    s.bytes({0x78, 0x9C});
    fixedBlock(s, x1, false);
    // Final bit, then type 2, with the data following at once and no tree header. It can only
    // decode with the tables left by the fixed block before it.
    s.put(1, 1);
    s.put(2, 2);
    for (uint8_t l : x2) s.fixedLiteral(l);
    s.code(0, 7);
    Bytes both = x1;
    both.insert(both.end(), x2.begin(), x2.end());
    // The checksum covers the output of both blocks.
    s.bytes(adlerBytes(both));
    Result r = inflateOnce(s.out, 100, true);
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(r.out, both);
    // The next headerless object decodes with the fixed tables too, which it was not made for.
    EXPECT_NE(inflateOnce(shared.objects[0], a.size(), true).out, a);
}

TEST(LzTreeHeader, AcceptsTheWidestHeaderAndRefusesBadOnes) {
    // 286 literal/length and 30 distance lengths take 444 bits with the 68 bits before them, so 56
    // bytes. The "cut short" case keeps 160 bits, which ends after 92 lengths.
    Bytes widest = treeHeader(29, 29, widestLengths(286, 30));
    EXPECT_EQ(lz_parse_tree_header(widest.data(), static_cast<uint16_t>(widest.size())), 0)
        << lz_message();
    struct Case {
        const char* name;
        Bytes header;
        int result;
        const char* message;
    } cases[] = {
        {"too many literal codes", treeHeader(30, 29, widestLengths(287, 30)), -2,
         "too many length or distance symbols"},
        {"a repeat before any length", treeHeader(0, 0, {8}, true), -2,
         "invalid bit length repeat"},
        {"cut short", Bytes(widest.begin(), widest.begin() + 20), -1, ""},
        {"oversubscribed literal code", treeHeader(0, 0, std::vector<int>(258, 1)), -2,
         "oversubscribed literal/length tree"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lz_parse_tree_header(c.header.data(), static_cast<uint16_t>(c.header.size())),
                  c.result)
            << c.name;
        // Only malformed headers (-2) have their message compared; running out of input (-1) does
        // not.
        if (c.result == -2) {
            EXPECT_STREQ(lz_message(), c.message) << c.name;
        }
    }
    // A failed parse leaves no usable trees behind.
    Bytes a = sampleData(2000, 13);
    auto shared = headerlessObjects({a});
    // A good parse comes first, so the refusal below shows that the failed parse dropped these
    // trees.
    ASSERT_EQ(lz_parse_tree_header(shared.tree.data(), static_cast<uint16_t>(shared.tree.size())),
              0);
    // Picks the "cut short" case by position, so keep the index in step with the table.
    ASSERT_EQ(
        lz_parse_tree_header(cases[2].header.data(), static_cast<uint16_t>(cases[2].header.size())),
        -1);
    EXPECT_EQ(inflateOnce(shared.objects[0], a.size(), true).code, -2);
}

TEST(LzStream, WrapperAndBlockEdgeCases) {
    const Bytes data = {'h', 'e', 'l', 'l', 'o'};
    // Finds the flag byte that makes the two header bytes a multiple of 31, with the dictionary
    // bit as asked. For 0x78 that is 0x01 without the bit and 0x20 with it.
    auto header = [](uint8_t cmf, bool fdict) {
        for (unsigned flg = fdict ? 0x20 : 0; flg < 256; flg++)
            if ((cmf * 256 + flg) % 31 == 0 && ((flg & 0x20) != 0) == fdict)
                return Bytes{cmf, static_cast<uint8_t>(flg)};
        return Bytes{};
    };
    // Block and checksum are valid whatever the head, so a refusal can only come from the head.
    auto streamWith = [&](const Bytes& head, const Bytes& lits) {
        Bits b;
        b.bytes(head);
        fixedBlock(b, lits, true);
        b.bytes(adlerBytes(lits));
        return b.out;
    };
    // A stored block of length 0 that is not the last, then the next header on a byte.
    Bits stored;
    stored.bytes({0x78, 0x01});
    // Three zero bits: not final, type stored. bytes() then pads to the byte boundary where the
    // lengths must begin.
    stored.put(0, 3);
    stored.bytes({0, 0, 0xFF, 0xFF});
    stored.put(1, 3);
    stored.bytes({5, 0, 0xFA, 0xFF});
    stored.bytes(data);
    stored.bytes(adlerBytes(data));
    // A back-reference of distance 2 after one byte.
    Bits far;
    far.bytes({0x78, 0x9C});
    far.put(1, 1);
    far.put(1, 2);
    far.fixedLiteral('a');
    far.code(1, 7); // length 3
    far.code(1, 5); // distance 2
    far.code(0, 7);
    // The checksum matches four 'a's, so only the distance makes this stream invalid.
    far.bytes(adlerBytes({'a', 'a', 'a', 'a'}));
    Bytes badCheck = streamWith(header(0x78, false), data);
    badCheck.back() ^= 1;
    Bytes badStored = stored.out;
    // Byte 4 is the high byte of the first block's length, after two header bytes, the block bits
    // and the low byte. The length becomes 256 while its complement still says 0.
    badStored[4] ^= 1;
    // In the first header byte the low half is the method and the high half plus 8 the window
    // bits, so 0x88 means 16 bits and 0x79 method 9. 0x789D leaves remainder 1 modulo 31.
    struct Case {
        const char* name;
        Bytes stream;
        int result;
        const char* message;
    } cases[] = {
        {"preset-dictionary bit not looked at", streamWith(header(0x78, true), data), 0, ""},
        {"window bits 15", streamWith(header(0x78, false), data), 0, ""},
        {"window bits 16", streamWith(header(0x88, false), data), -2, "invalid window size"},
        {"not deflate", streamWith(header(0x79, false), data), -2, "unknown compression method"},
        {"header check", streamWith({0x78, 0x9D}, data), -2, "incorrect header check"},
        {"empty stored block", stored.out, 0, ""},
        {"stored lengths", badStored, -2, "invalid stored block lengths"},
        {"data check", badCheck, -2, "incorrect data check"},
        {"distance before the output start", far.out, -2, "invalid distance too far back"},
    };
    for (const Case& c : cases) {
        Result r = inflateOnce(c.stream, 64, false);
        EXPECT_EQ(r.code, c.result) << c.name << ": " << r.message;
        if (c.result == 0) {
            EXPECT_EQ(r.out, data) << c.name;
        } else {
            EXPECT_STREQ(r.message.c_str(), c.message) << c.name;
        }
    }
    // Far from the ends of input and output, where the decoder runs its fast loop: 300 stored
    // bytes, then a match of 3 at distance 300 (the first byte) or 301 (one before the output),
    // then literals.
    auto farMatch = [](unsigned distance) {
        Bits b;
        b.bytes({0x78, 0x9C});
        b.put(0, 1);
        b.put(0, 2);
        b.bytes({0x2C, 0x01, 0xD3, 0xFE}); // LEN 300 and its complement
        b.bytes(Bytes(300, 'p'));
        b.put(1, 1);
        b.put(1, 2);
        b.code(1, 7);  // length symbol 257: 3
        b.code(16, 5); // distance code 16: 257 and 7 extra bits
        // Seven extra bits limit `distance` to 257 through 384; 300 is written as 43.
        b.put(distance - 257, 7);
        for (int i = 0; i < 30; i++) b.fixedLiteral('q');
        b.code(0, 7);
        Bytes data(303, 'p');
        data.insert(data.end(), 30, 'q');
        b.bytes(adlerBytes(data));
        return std::make_pair(b.out, data);
    };
    auto [reachable, expected] = farMatch(300);
    Result r = inflateOnce(reachable, 1024, false);
    EXPECT_EQ(r.code, 0) << r.message;
    EXPECT_EQ(r.out, expected);
    // Only the stream matters here: decoding stops at the match, before the checksum.
    r = inflateOnce(farMatch(301).first, 1024, false);
    EXPECT_EQ(r.code, -2);
    EXPECT_EQ(r.message, "invalid distance too far back");
    // zlib itself would want a dictionary for the first case.
    Bytes dict = streamWith(header(0x78, true), data), out(64);
    // Zeroed fields select zlib's default allocators and must be set before inflateInit.
    z_stream z{};
    ASSERT_EQ(inflateInit(&z), Z_OK);
    z.next_in = dict.data();
    z.avail_in = static_cast<uInt>(dict.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // zlib reads the four bytes after the header as a dictionary id and stops there, while the
    // decoder under test goes straight on to the block.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_NEED_DICT);
    inflateEnd(&z);
}

TEST(LzStream, OutputRoomAndVersionTexts) {
    Bytes src = sampleData(5000, 4);
    Bytes z = zlibCompress(src, 6, Z_DEFAULT_STRATEGY);
    // 4000 bytes of room for 5000 of data: what fits must still be a correct prefix.
    Result r = inflateOnce(z, 4000, false);
    EXPECT_EQ(r.code, 1); // room full: more could come
    EXPECT_EQ(r.out, Bytes(src.begin(), src.begin() + 4000));
    EXPECT_STREQ(lz_version(), "1.1.3");
    EXPECT_STREQ(lz_error_text(1), "stream end");
    // These texts follow zlib's numbering, where bad data is -3, although the inflate calls above
    // report it as -2.
    EXPECT_STREQ(lz_error_text(-3), "data error");
    EXPECT_STREQ(lz_error_text(-6), "incompatible version");
}

} // namespace
