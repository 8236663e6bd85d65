#include "tests/codec/arith_encoder.h"

#include <algorithm>

namespace codec_test {
namespace {

// Keeps the low end of the interval as a big-endian number as long as the bytes the
// decoder has taken, so carries simply run into the earlier bytes.
struct RangeEncoder {
    Bytes low{0};
    uint32_t range = 256;

    void encode(uint32_t from, uint32_t to, uint32_t total) {
        while (range <= 256) {
            low.push_back(0);
            range *= 256;
        }
        uint32_t scale = range / total;
        uint64_t add = uint64_t{from} * scale;
        for (size_t i = low.size(); add != 0 && i-- > 0;) {
            add += low[i];
            low[i] = static_cast<uint8_t>(add);
            add >>= 8;
        }
        range = (to - from) * scale;
    }
};

struct Models {
    uint8_t q1[128][258] = {};
    uint8_t q0[258] = {};
    unsigned context = 0;

    Models() {
        for (auto& q : q1) q[257] = 1;
        q0[256] = 5;
        q0[257] = 6;
    }
    static unsigned slot(unsigned b, unsigned c) {
        if (b == 2 * c || b == 2 * c + 1) return 254 + (b & 1);
        if (b >= 254) return 2 * c + (b - 254);
        return b;
    }
    static void add(uint8_t* q, unsigned s) {
        for (unsigned i = s + 1; i <= 256; i++) q[i]++;
        if (q[256] == 255)
            for (unsigned i = 0; i <= 256; i++) q[i] = static_cast<uint8_t>(q[i] / 2);
        q[257] = static_cast<uint8_t>(q[256] + 1);
    }
};

struct ObjectEncoder {
    RangeEncoder rc;
    Models m;

    void byte(unsigned b) {
        uint8_t* q = m.q1[m.context];
        unsigned s = Models::slot(b, m.context);
        if (q[s + 1] > q[s]) {
            rc.encode(q[s], q[s + 1], q[257]);
            Models::add(q, s);
        } else {
            rc.encode(q[256], q[257], q[257]);
            if (m.q0[b + 1] > m.q0[b]) {
                rc.encode(m.q0[b], m.q0[b + 1], m.q0[257]);
            } else {
                rc.encode(m.q0[256], m.q0[257], m.q0[257]);
                rc.encode(b + 1, b + 2, 257);
            }
            Models::add(q, s);
            Models::add(m.q0, b);
        }
        m.context = b >> 1;
    }
    void end() {
        uint8_t* q = m.q1[m.context];
        rc.encode(q[256], q[257], q[257]);
        rc.encode(m.q0[256], m.q0[257], m.q0[257]);
        rc.encode(0, 1, 257);
    }
};

void putBe16(Bytes& out, size_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

} // namespace

Bytes arithEncodeObject(const Bytes& pixels) {
    ObjectEncoder enc;
    std::vector<bool> flags;
    Bytes nibbles;
    const size_t n = pixels.size();
    size_t i = 0;
    while (i < n) {
        // A round: three bytes, and when they are equal a run flag and the run itself.
        const uint8_t b1 = pixels[i];
        size_t taken = 0;
        while (taken < 3 && i < n) {
            enc.byte(pixels[i++]);
            taken++;
        }
        if (taken < 3 || pixels[i - 2] != b1 || pixels[i - 1] != b1) continue;
        size_t more = 0;
        while (i + more < n && pixels[i + more] == b1) more++;
        size_t runs = std::min<size_t>(15, more / 8);
        flags.push_back(runs > 0);
        if (runs > 0) nibbles.push_back(static_cast<uint8_t>(runs));
        i += 8 * runs;
        if (runs == 15) {
            if (i < n) enc.byte(pixels[i++]);
            continue;
        }
        while (i < n && pixels[i] == b1) enc.byte(pixels[i++]);
        if (i < n) enc.byte(pixels[i++]);
    }
    enc.end();

    Bytes out;
    putBe16(out, flags.size());
    putBe16(out, nibbles.size());
    for (size_t k = 0; k < flags.size(); k += 8) {
        uint8_t v = 0;
        for (size_t j = 0; j < 8; j++)
            if (k + j < flags.size() && flags[k + j]) v |= static_cast<uint8_t>(0x80 >> j);
        out.push_back(v);
    }
    for (size_t k = 0; k < nibbles.size(); k += 2)
        out.push_back(
            static_cast<uint8_t>(nibbles[k] << 4 | (k + 1 < nibbles.size() ? nibbles[k + 1] : 0)));
    out.push_back(0); // read past by the decoder
    out.insert(out.end(), enc.rc.low.begin(), enc.rc.low.end());
    return out;
}

} // namespace codec_test
