// Test data for the inflater: samples, zlib's raw deflate and inflate, and a bit writer for
// hand-made streams.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include <zlib.h>

namespace deflate_test {

using Bytes = std::vector<uint8_t>;

inline Bytes toBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Reads tokens separated by spaces, one byte per token: "4b 4" gives 0x4B, 0x04. A longer token
// keeps only its low eight bits, and one that doesn't start as a number makes std::stoul throw.
inline Bytes fromHex(const std::string& hex) {
    Bytes out;
    size_t i = 0;
    while (i < hex.size()) {
        while (i < hex.size() && hex[i] == ' ') ++i;
        // Trailing spaces lead here; without the break an empty token would reach std::stoul,
        // which throws on it.
        if (i == hex.size()) break;
        size_t end = hex.find(' ', i);
        if (end == std::string::npos) end = hex.size();
        out.push_back(uint8_t(std::stoul(hex.substr(i, end - i), nullptr, 16)));
        i = end;
    }
    return out;
}

// Raw DEFLATE by zlib.
inline Bytes zlibDeflate(const Bytes& data, int level, int strategy = Z_DEFAULT_STRATEGY,
                         int windowBits = 15, int memLevel = 8) {
    z_stream z{};
    // Negative window bits select raw DEFLATE, without zlib's header and checksum.
    deflateInit2(&z, level, Z_DEFLATED, -windowBits, memLevel, strategy);
    // deflateBound() covers the worst case, so the single Z_FINISH call below can end the stream.
    // It must follow deflateInit2(), as the bound depends on those settings.
    Bytes out(deflateBound(&z, uLong(data.size())) + 16);
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

struct ZlibResult {
    bool ok = false; // the stream ended, and used up exactly the input
    std::string message;
    Bytes output;
};

// Raw inflate by zlib, with an output limit.
inline ZlibResult zlibInflate(const uint8_t* data, size_t size, size_t limit) {
    ZlibResult r;
    z_stream z{};
    inflateInit2(&z, -15);
    // The spare byte tells output that just fits from output that is too long: with a limit of 10,
    // an 11-byte result makes total_out 11 and ok false.
    r.output.resize(limit + 1);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    z.next_out = r.output.data();
    z.avail_out = uInt(r.output.size());
    int status = inflate(&z, Z_FINISH);
    r.ok = status == Z_STREAM_END && z.avail_in == 0 && z.total_out <= limit;
    if (z.msg) r.message = z.msg;
    // Runs on failure too, so output then holds whatever was decoded before the stop.
    r.output.resize(z.total_out);
    inflateEnd(&z);
    return r;
}
inline ZlibResult zlibInflate(const Bytes& data, size_t limit) {
    return zlibInflate(data.data(), data.size(), limit);
}

// Samples with the shapes that stress different paths of a decoder.
inline std::vector<std::pair<std::string, Bytes>> syntheticSamples() {
    std::vector<std::pair<std::string, Bytes>> samples;
    // The fixed seed repeats the same samples on each run. The generator is shared, so an added
    // draw changes the samples after it; the geometric picks may also differ between standard
    // libraries.
    std::mt19937 gen(1951);
    samples.push_back({"empty", {}});
    samples.push_back({"one byte", {0x41}});
    // Longer than the 32768-byte window and than the 65535 bytes one stored block can hold.
    samples.push_back({"zeros", Bytes(70000, 0)});
    Bytes random(40000);
    for (auto& b : random) b = uint8_t(gen());
    samples.push_back({"random", random});
    Bytes periods;
    // Period 3 gives "abcabc...", where a match can be longer than its distance and the copy must
    // read bytes it has just written.
    for (int period = 1; period <= 17; ++period)
        for (int i = 0; i < 3000; ++i) periods.push_back(uint8_t('a' + (i % period)));
    samples.push_back({"short periods", periods});
    // Words drawn from a small vocabulary with skewed frequencies: text-like matches.
    const char* words[] = {"the ",
                           "class ",
                           "java/lang/Object",
                           "<init>",
                           "()V ",
                           "Code ",
                           "of ",
                           "and ",
                           "LineNumberTable ",
                           "a",
                           "\n",
                           "StackMapTable ",
                           "org/kwis/msp/lcdui/Card ",
                           "0x7fff ",
                           "{ }"};
    Bytes text;
    std::geometric_distribution<int> pick(0.25);
    while (text.size() < 60000) {
        // The 15 is the number of entries in words and must change with it.
        int w = pick(gen) % 15;
        for (const char* c = words[w]; *c; ++c) text.push_back(uint8_t(*c));
    }
    samples.push_back({"text", text});
    // Skewed bytes: long Huffman codes, few matches.
    Bytes skewed(50000);
    std::geometric_distribution<int> tail(0.12);
    for (auto& b : skewed) b = uint8_t(tail(gen));
    samples.push_back({"skewed", skewed});
    return samples;
}

// Writes a DEFLATE bit stream: fields LSB first, Huffman codes MSB first.
class BitWriter {
public:
    // Lowest bit first: value 6 in 3 bits goes out as 0, 1, 1, while code() would send it as 1, 1,
    // 0.
    void bits(uint32_t value, unsigned count) {
        for (unsigned i = 0; i < count; ++i) bit((value >> i) & 1);
    }
    void code(uint32_t code, unsigned length) {
        for (unsigned i = length; i-- > 0;) bit((code >> i) & 1);
    }
    // A fixed-code literal/length symbol.
    void fixedSymbol(unsigned s) {
        // The four ranges of the fixed table: 'A' (65) is 0x71 in 8 bits, 144 is 0x190 in 9, end
        // of block (256) is seven zero bits and 280 is 0xC0 in 8. s must be at most 287.
        if (s < 144)
            code(0x30 + s, 8);
        else if (s < 256)
            code(0x190 + s - 144, 9);
        else if (s < 280)
            code(s - 256, 7);
        else
            code(0xC0 + s - 280, 8);
    }
    // Pads with zero bits to a byte boundary, as a stored block requires, but adds no length
    // fields; the caller has to supply them.
    void alignAndBytes(const Bytes& bytes) {
        while (used_ % 8) bit(0);
        for (uint8_t b : bytes) bits(b, 8);
    }
    Bytes finish() const { return out_; }

private:
    void bit(unsigned b) {
        // A fresh zero byte is added before the first of every eight bits, so back() exists and
        // unused high bits of the last byte stay zero.
        if (used_ % 8 == 0) out_.push_back(0);
        out_.back() |= uint8_t(b << (used_ % 8));
        ++used_;
    }
    Bytes out_;
    size_t used_ = 0;
};

} // namespace deflate_test
