#include "codec/saf_arith.h"
#include "tests/codec/arith_encoder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using codec_test::arithEncodeObject;
using codec_test::Bytes;

struct Decoded {
    int result; // bytes written, or -1
    int requests = 0;
    Bytes pixels;
};

// Drives the object decoder over `data` the way the SAF parser does.
Decoded decode(const Bytes& data, uint32_t size, bool withTables = true) {
    static uint8_t aux[34000];
    arith_bind_contexts(aux, withTables ? sizeof aux : kArithContextBytes - 1);
    Decoded out{0, 0, Bytes(size)};
    saf_arith_restart();
    ArithRequest req{};
    const uint8_t* in = nullptr;
    uint32_t count = 0, written = 0;
    for (;;) {
        saf_arith_decode_object(in, count, out.pixels.data(), size, &written, &req);
        if (req.kind == 0) {
            out.result = static_cast<int>(written);
            out.pixels.resize(written);
            return out;
        }
        if (req.kind == -1 || (req.kind == 1 && req.offset >= data.size())) {
            out.result = -1;
            return out;
        }
        if (req.kind == 1) {
            out.requests++;
            in = data.data() + req.offset;
            count = std::min<uint32_t>(req.length, static_cast<uint32_t>(data.size()) - req.offset);
        }
    }
}

Bytes noisyRuns(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes p(n);
    for (size_t i = 0; i < n; i++) {
        unsigned r = rng() % 100;
        p[i] = i > 0 && r < 85 ? p[i - 1] : static_cast<uint8_t>(rng() % (r < 95 ? 8 : 256));
    }
    return p;
}

TEST(ArithRoundTrip, DecodesWhatTheEncoderCoded) {
    std::mt19937 rng(5);
    Bytes random(5000);
    for (auto& b : random) b = static_cast<uint8_t>(rng());
    Bytes rising(3000);
    for (size_t i = 0; i < rising.size(); i++) rising[i] = static_cast<uint8_t>(i / 7);
    Bytes longRuns;
    for (int len : {3, 4, 10, 11, 127, 128, 129, 500, 2, 1, 8, 9, 123})
        longRuns.insert(longRuns.end(), len, static_cast<uint8_t>(len));
    const Bytes cases[] = {{},
                           {255},
                           {0},
                           {7, 7, 7},
                           {9, 9, 9, 9, 9, 1},
                           random,
                           rising,
                           longRuns,
                           Bytes(65025, 3),
                           noisyRuns(65025, 9),
                           Bytes(123, 0xFE)};
    for (const Bytes& pixels : cases) {
        Bytes data = arithEncodeObject(pixels);
        Decoded d = decode(data, static_cast<uint32_t>(pixels.size()));
        ASSERT_EQ(d.result, static_cast<int>(pixels.size())) << "size " << pixels.size();
        EXPECT_EQ(d.pixels, pixels);
    }
}

TEST(ArithRoundTrip, ShortDataNeedsNoSecondPieceAndLongDataIsAskedForInWindows) {
    Bytes small = arithEncodeObject(noisyRuns(2000, 1));
    ASSERT_LT(small.size(), 1800u);
    EXPECT_EQ(decode(small, 2000).requests, 2); // the header window, then the coded bytes

    Bytes pixels = noisyRuns(65025, 2);
    Bytes big = arithEncodeObject(pixels);
    ASSERT_GT(big.size(), 8000u);
    Decoded d = decode(big, 65025);
    EXPECT_EQ(d.pixels, pixels);
    EXPECT_GE(d.requests, static_cast<int>(big.size() / 1800));
}

TEST(ArithFailures, BadObjectsFailWithoutWritingOutside) {
    Bytes pixels = noisyRuns(4000, 3);
    Bytes data = arithEncodeObject(pixels);
    Bytes truncated(data.begin(), data.begin() + data.size() / 2);
    Bytes tooManyFlags = data;
    tooManyFlags[0] = 0x1F; // 8000 < F
    tooManyFlags[1] = 0x41;
    Bytes tablesBeyondPiece = {0x07, 0xD0, 0, 0}; // 8000 flag bits: 1000 bytes that are not there
    struct Case {
        const char* name;
        Bytes data;
        uint32_t size;
        bool tables;
    } cases[] = {
        {"more output than the object holds", data, 3999, true},
        {"data that ends before the end symbol", truncated, 4000, true},
        {"too many run flags", tooManyFlags, 4000, true},
        {"run tables past the first piece", tablesBeyondPiece, 4000, true},
        {"no context tables", data, 4000, false},
        {"no data", {}, 4000, true},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.data, c.size, c.tables).result, -1) << c.name;
}

TEST(ArithFailures, EndSymbolFirstWritesNothing) {
    Decoded d = decode(arithEncodeObject({}), 100);
    EXPECT_EQ(d.result, 0);
}

} // namespace
