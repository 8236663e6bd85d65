/*
 * Decodes an object through an adaptive range coder, as a state machine that the caller drives
 * step by step. saf_arith_decode_object asks for a window of data through the ArithRequest; the
 * next call receives those bytes and runs up to 50 rounds on them. Each round turns symbols from
 * decodeSymbol into pixels and lengthens runs from the flag and count tables of the header.
 * Progress sits in the one Decoder, so a single object can be in progress at a time, and the
 * context tables have to be bound before the first step.
 */
#include "codec/saf_arith.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr unsigned kRoundsPerCall = 50;
constexpr uint32_t kRefillMark = 1800;
constexpr uint32_t kMaxFlagBits = 8000;
constexpr uint32_t kMaxNibbles = 4000;
constexpr int kEnd = 256;
constexpr int kNeedInput = -1;

enum class Phase { First, Header, Fresh, Same };
// Where a round stands between two symbols.
enum class Step { First, Second, Third, Continue, OneMore };

struct Decoder {
    uint8_t* contexts = nullptr; // 128 tables of 260 bytes; null when there is no room
    Phase phase = Phase::First;
    uint8_t runFlags[kMaxFlagBits / 8];
    uint8_t runCounts[kMaxNibbles / 2];
    uint32_t flagBits = 0, nibbles = 0;
    uint32_t flagPos = 0, nibblePos = 0;
    uint32_t code = 0, range = 0;
    const uint8_t* in = nullptr;
    uint32_t inCount = 0;
    uint32_t pos = 0;         // next byte of the current piece
    uint32_t pieceOffset = 0; // of the current piece in the object's data
    uint32_t asked = 0;       // offset of the piece last asked for
    uint8_t order0[258];
    unsigned context = 0;
    uint32_t written = 0;
    Step step = Step::First;
    uint8_t runByte = 0, second = 0;
};

Decoder d;

// Bytes 2c and 2c + 1 sit in slots 254 and 255 of context c, and bytes 254 and 255 in
// their slots; the mapping is its own inverse.
inline unsigned swapSlot(unsigned v, unsigned c) {
    if (v >= 254) return 2 * c + (v - 254);
    if ((v >> 1) == c) return 254 + (v & 1);
    return v;
}

inline uint8_t* table(unsigned c) {
    return d.contexts + 260 * c;
}

// A fresh order-1 table has a total of 1, all of it escape, so leaving it costs no range: scale
// equals range and the interval stays as it was. Order-0 starts with a count of 5 on byte 255 and
// 1 for its escape.
void resetModels() {
    for (unsigned c = 0; c < 128; c++) {
        uint8_t* q = table(c);
        std::memset(q, 0, 257);
        q[257] = 1;
    }
    std::memset(d.order0, 0, 256);
    d.order0[256] = 5;
    d.order0[257] = 6;
    d.context = 0;
}

// Counts symbol `s` in a cumulative table, halving it when it fills up.
void count(uint8_t* q, unsigned s) {
    for (unsigned i = s + 1; i <= 256; i++) q[i]++;
    // Totals live in bytes, so the table is halved at 255 to leave room for the escape's 1: 255
    // becomes 127 and the total 128. A symbol whose count rounds away to nothing is reached
    // through the escape again.
    if (q[256] == 255)
        for (unsigned i = 0; i <= 256; i++) q[i] >>= 1;
    q[257] = static_cast<uint8_t>(q[256] + 1);
}

// The largest d below `limit` with q[d] <= target, given q[0] <= target < q[limit].
inline unsigned findSlot(const uint8_t* q, uint32_t target, unsigned limit) {
    // Empty slots share their start with the next slot, and upper_bound steps past them, so the
    // slot found has a nonzero width and the range cannot become 0.
    return static_cast<unsigned>(std::upper_bound(q, q + limit, target) - q) - 1;
}

// Decodes one byte (0..255), kEnd, or kNeedInput when the piece ran out, in which case
// the coder is left as it was before the symbol.
int decodeSymbol() {
    // Saving these three is enough to undo a symbol, because the tables and the context change
    // only after its last input byte has been read.
    const uint32_t code0 = d.code, range0 = d.range, pos0 = d.pos;
    uint8_t* q1 = table(d.context);
    uint8_t* q0 = d.order0;
    int level = 1; // 1 order-1, 0 order-0, -1 flat
    uint32_t scale = 0;
    auto narrow = [&](uint32_t low, uint32_t high) {
        d.range = (high - low) * scale;
        d.code -= low * scale;
    };
    int byte;
    for (;;) {
        uint32_t total = level == 1 ? q1[257] : level == 0 ? q0[257] : 257;
        // Keeps range above 256, so that dividing by the largest total, 257, still gives a scale
        // of at least 1. The range stays within 65536, as at most 256 is multiplied by 256.
        while (d.range <= 256) {
            if (d.pos >= d.inCount) {
                d.code = code0;
                d.range = range0;
                d.pos = pos0;
                return kNeedInput;
            }
            d.code = d.code * 256 + d.in[d.pos++];
            d.range *= 256;
        }
        scale = d.range / total;
        uint32_t target = d.code / scale;
        if (level == 1) {
            // The escape owns the top of the interval. A target at or above the total, which the
            // truncated scale makes possible, is taken as an escape too.
            if (target >= q1[256]) {
                narrow(q1[256], q1[257]);
                level = 0;
                continue;
            }
            // The two bytes that share this context, 2c and 2c + 1, are tested first; for c = 32
            // slot 254 stands for byte 64 and slot 255 for byte 65.
            unsigned s = target >= q1[255]   ? 255
                         : target >= q1[254] ? 254
                                             : findSlot(q1, target, 254);
            narrow(q1[s], q1[s + 1]);
            byte = static_cast<int>(swapSlot(s, d.context));
            break;
        }
        if (level == 0) {
            if (target >= q0[256]) {
                narrow(q0[256], q0[257]);
                level = -1;
                continue;
            }
            unsigned s = findSlot(q0, target, 256);
            narrow(q0[s], q0[s + 1]);
            byte = static_cast<int>(s);
            break;
        }
        // The flat model gives the end mark value 0 and byte b value b + 1. The clamp keeps a
        // target beyond 256 on byte 255.
        uint32_t low = target < 256 ? target : 256;
        narrow(low, low + 1);
        byte = low == 0 ? kEnd : static_cast<int>(low) - 1;
        break;
    }
    if (byte == kEnd) return kEnd;
    // Order-1 learns each byte under the context it was decoded in, so this comes before the
    // context moves on. Order-0 learns just the bytes that order-1 escaped from.
    count(q1, swapSlot(static_cast<unsigned>(byte), d.context));
    if (level != 1) count(q0, static_cast<unsigned>(byte));
    d.context = static_cast<unsigned>(byte) >> 1;
    return byte;
}

enum class Outcome { Going, RoundEnd, ObjectEnd, NeedInput, Failed };

Outcome put(uint8_t* pixels, uint32_t size, int byte) {
    if (d.written >= size) return Outcome::Failed;
    pixels[d.written++] = static_cast<uint8_t>(byte);
    return Outcome::Going;
}

// Runs one round from where it stands.
Outcome round(uint8_t* pixels, uint32_t size) {
    for (;;) {
        int b = decodeSymbol();
        if (b == kNeedInput) return Outcome::NeedInput;
        if (b == kEnd) return Outcome::ObjectEnd;
        if (put(pixels, size, b) == Outcome::Failed) return Outcome::Failed;
        switch (d.step) {
        case Step::First:
            d.runByte = static_cast<uint8_t>(b);
            d.step = Step::Second;
            break;
        case Step::Second:
            d.second = static_cast<uint8_t>(b);
            d.step = Step::Third;
            break;
        case Step::Third: {
            // Three equal bytes open a run, and they are already written. A flag bit then says
            // whether a nibble n follows, which adds 8 * n copies without decoding them.
            if (d.second != d.runByte || b != d.runByte) {
                d.step = Step::First;
                return Outcome::RoundEnd;
            }
            if (d.flagPos >= d.flagBits) return Outcome::Failed;
            unsigned flag = (d.runFlags[d.flagPos >> 3] >> (7 - (d.flagPos & 7))) & 1;
            d.flagPos++;
            unsigned n = 0;
            if (flag) {
                if (d.nibblePos >= d.nibbles) return Outcome::Failed;
                uint8_t v = d.runCounts[d.nibblePos >> 1];
                n = (d.nibblePos & 1) ? v & 15 : v >> 4;
                d.nibblePos++;
                // The put above succeeded, so written is at most size and the subtraction cannot
                // wrap.
                if (size - d.written < 8 * n) return Outcome::Failed;
                std::memset(pixels + d.written, d.runByte, 8 * n);
                d.written += 8 * n;
            }
            // A count of 15 gives 3 + 120 bytes and then exactly one decoded byte, whatever its
            // value. Smaller counts go on decoding until a byte differs, and that byte is written
            // as well.
            d.step = n == 15 ? Step::OneMore : Step::Continue;
            break;
        }
        case Step::Continue:
            if (b != d.runByte) {
                d.step = Step::First;
                return Outcome::RoundEnd;
            }
            break;
        case Step::OneMore: d.step = Step::First; return Outcome::RoundEnd;
        }
    }
}

void answer(ArithRequest* request, int kind, uint32_t offset) {
    d.asked = offset;
    request->kind = kind;
    request->offset = offset;
    request->length = kArithWindow;
}

inline uint32_t be16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] << 8 | p[1]);
}

} // namespace

int arith_bind_contexts(uint8_t* aux, uint32_t size) {
    d.contexts = size >= kArithContextBytes ? aux : nullptr;
    return d.contexts ? 0 : 1;
}

void saf_arith_restart() {
    d.phase = Phase::First;
}

void saf_arith_decode_object(const uint8_t* input, uint32_t count, uint8_t* pixels, uint32_t size,
                             uint32_t* written, ArithRequest* request) {
    if (!d.contexts) {
        d.phase = Phase::First;
        *written = 0;
        answer(request, -1, 0);
        return;
    }
    switch (d.phase) {
    case Phase::First:
        d.written = 0;
        *written = 0;
        d.phase = Phase::Header;
        answer(request, 1, 0);
        return;
    case Phase::Header: {
        *written = 0;
        if (count < 4) break;
        d.flagBits = be16(input);
        d.nibbles = be16(input + 2);
        if (d.flagBits > kMaxFlagBits || d.nibbles > kMaxNibbles) break;
        uint32_t flagBytes = (d.flagBits + 7) / 8, countBytes = (d.nibbles + 1) / 2;
        uint32_t start = 4 + flagBytes + countBytes;
        // The header, both tables and the first two coded bytes must lie in this one piece. With 9
        // flag bits and 3 nibbles, start is 4 + 2 + 2 = 8 and the next request begins at 10.
        if (start + 2 > count) break;
        std::memcpy(d.runFlags, input + 4, flagBytes);
        std::memcpy(d.runCounts, input + 4 + flagBytes, countBytes);
        d.flagPos = d.nibblePos = 0;
        resetModels();
        d.step = Step::First;
        d.code = input[start + 1]; // the first coded byte is read past
        d.range = 256;
        d.phase = Phase::Fresh;
        answer(request, 1, start + 2);
        return;
    }
    case Phase::Fresh:
    case Phase::Same: {
        if (d.phase == Phase::Fresh) {
            // The pointer is kept for kind 2 answers, where the `input` argument is ignored, so
            // the caller's buffer must stay unchanged until a new piece is requested.
            d.in = input;
            d.inCount = count;
            d.pos = 0;
            d.pieceOffset = d.asked;
        }
        Outcome o = Outcome::RoundEnd;
        for (unsigned r = 0; r < kRoundsPerCall && o == Outcome::RoundEnd; r++)
            o = round(pixels, size);
        *written = d.written;
        if (o == Outcome::Failed) break;
        if (o == Outcome::ObjectEnd) {
            d.phase = Phase::First;
            answer(request, 0, 0);
            return;
        }
        // A piece shorter than the window marks the end of the data. After a full window the next
        // request starts at the first unused byte, so the bytes of the undone symbol are read
        // again.
        if (o == Outcome::NeedInput && d.inCount < kArithWindow) break; // the data ran out
        if (o == Outcome::RoundEnd && d.pos < kRefillMark) {
            d.phase = Phase::Same;
            answer(request, 2, d.pieceOffset);
            return;
        }
        d.phase = Phase::Fresh;
        answer(request, 1, d.pieceOffset + d.pos);
        return;
    }
    }
    // Failures land here too, and the next call starts again with the header request.
    d.phase = Phase::First;
    answer(request, -1, 0);
}
