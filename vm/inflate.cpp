// DEFLATE decoding, RFC 1951.
//
// Codes are decoded through tables indexed by the next input bits: one lookup gives a literal,
// the end of the block, or a length or distance with its base and extra-bit count, so most
// symbols cost one load. Codes longer than the first level go through a second-level table.
// The bit buffer is 64 bits wide and refilled eight bytes at a time while the input and the
// output are far from their ends; near the ends a careful loop takes over, which checks every
// byte.
#include "vm/inflate.h"

#include <cstring>
#include <iterator>

namespace {

// Table entry layout (32 bits):
//   bits 0-7    bits to consume: code length plus extra bits (subtable pointer: first-level bits)
//   bits 8-11   code length, the shift to the extra bits (subtable pointer: its index bits)
//   bits 12-15  flags below
//   bits 16-30  literal byte, length or distance base, precode symbol or subtable start
//   bit 31      literal
constexpr uint32_t kLiteral = 0x80000000u;
constexpr uint32_t kExceptional = 0x8000;
constexpr uint32_t kBadSymbol = 0x4000; // literal/length 286-287 or distance 30-31
constexpr uint32_t kEndOfBlock = 0x2000;
constexpr uint32_t kSubtable = 0x1000;
constexpr uint32_t kNoCode = kExceptional; // a bit pattern no code starts with

// First-level widths; a table always has all 2^bits first-level entries, so the masks are
// constants of the decoding loops.
constexpr unsigned kLitlenTableBits = 10;
constexpr unsigned kDistTableBits = 8;
constexpr unsigned kPrecodeTableBits = 7;
constexpr uint64_t kLitlenMask = (1u << kLitlenTableBits) - 1;
constexpr uint64_t kDistMask = (1u << kDistTableBits) - 1;
constexpr uint64_t kPrecodeMask = (1u << kPrecodeTableBits) - 1;
// Largest complete codes' tables for these first-level widths (computed as zlib's "enough").
constexpr size_t kLitlenCapacity = 1334;
constexpr size_t kDistCapacity = 402;
constexpr size_t kPrecodeCapacity = 128;

constexpr unsigned kMaxLengths = 318; // HLIT + HDIST
constexpr unsigned kMaxCodeLength = 15;

// Bytes the fast loop needs in hand: a pass reads at most 16 bytes past its start (see
// decodeFast).
constexpr size_t kInputMargin = 17;
// Output room the fast loop needs: three literals. A match gets word copies when there is
// room for their overshoot, else an exact copy.
constexpr size_t kOutputMargin = 3;
constexpr size_t kCopyOvershoot = 32;
// Output room above which a pass of the fast loop (two literals, a longest match and its
// overshoot) cannot run out, so that its matches need no test of the room.
constexpr size_t kRoomyMargin = 2 + 258 + kCopyOvershoot;
constexpr size_t kStageSize = 8192;
// Bytes past the input the decoder may consume before it gives up; the end check then fails.
constexpr size_t kMaxOverrun = 4;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                    33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kPrecodeOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

// Each symbol's entry without its code length, which the table builder adds.
struct SymbolEntries {
    uint32_t litlen[288];
    uint32_t dist[32];
    uint32_t precode[19];
    constexpr SymbolEntries() : litlen(), dist(), precode() {
        for (unsigned s = 0; s < 256; ++s) litlen[s] = kLiteral | (s << 16);
        litlen[256] = kExceptional | kEndOfBlock;
        for (unsigned s = 257; s < 286; ++s)
            litlen[s] = uint32_t(kLengthBase[s - 257]) << 16 | kLengthExtra[s - 257];
        litlen[286] = litlen[287] = kExceptional | kBadSymbol;
        for (unsigned s = 0; s < 30; ++s) dist[s] = uint32_t(kDistBase[s]) << 16 | kDistExtra[s];
        dist[30] = dist[31] = kExceptional | kBadSymbol;
        for (unsigned s = 0; s < 19; ++s) precode[s] = s << 16;
    }
};
constexpr SymbolEntries kSymbols;

enum class CodeKind { Litlen, Dist, Precode };

// The reversals of all 10-bit values; a value of fewer bits, shifted up to 10 bits, looks up
// its own reversal.
constexpr unsigned kReversalBits = 10;
struct Reversals {
    uint16_t bits[1u << kReversalBits];
    constexpr Reversals() : bits() {
        for (unsigned v = 0; v < (1u << kReversalBits); ++v)
            for (unsigned b = 0; b < kReversalBits; ++b)
                if (v & (1u << b)) bits[v] |= uint16_t(1u << (kReversalBits - 1 - b));
    }
};
constexpr Reversals kReversed;
static_assert(kLitlenTableBits <= kReversalBits && kDistTableBits <= kReversalBits &&
              kPrecodeTableBits <= kReversalBits);

// The next canonical code of a length, kept bit-reversed as codes arrive LSB first: the
// highest zero bit among the length's bits is set and the bits below it cleared.
inline unsigned nextReversedCode(unsigned code, unsigned length) {
    unsigned zeros = ~code & ((1u << length) - 1);
    if (zeros == 0) return 0; // the last code of the code space
    unsigned bit = 1u << (31 - __builtin_clz(zeros));
    return (code & (bit - 1)) | bit;
}

using LengthCounts = unsigned[kMaxCodeLength + 1];

void countLengths(const uint8_t* lengths, unsigned count, LengthCounts& perLength) {
    for (unsigned& n : perLength) n = 0;
    for (unsigned s = 0; s < count; ++s) ++perLength[lengths[s]];
}

// Builds the decoding table of a code given by its lengths and how many codes each length
// has. Refuses over-subscribed codes and incomplete ones, except one code of length 1 (as
// zlib does), and all-zero lengths.
InflateError buildTable(uint32_t* table, size_t capacity, const uint8_t* lengths, unsigned count,
                        const LengthCounts& counts, const uint32_t* symbolEntries,
                        unsigned rootBits, CodeKind kind) {
    LengthCounts perLength;
    memcpy(perLength, counts, sizeof perLength);
    unsigned maxLength = kMaxCodeLength;
    while (maxLength > 0 && perLength[maxLength] == 0) --maxLength;
    if (maxLength == 0) return InflateError::EmptyCodeTable;

    int left = 1;
    for (unsigned len = 1; len <= kMaxCodeLength; ++len) {
        left = (left << 1) - int(perLength[len]);
        if (left < 0) return InflateError::OverSubscribedCode;
    }
    bool incomplete = left > 0;
    if (incomplete && (kind == CodeKind::Precode || maxLength != 1))
        return InflateError::IncompleteCode;

    // Symbols sorted by code length, then by value; those without a code go after them all,
    // so that the sort needs no test per symbol.
    unsigned offset[kMaxCodeLength + 1];
    offset[1] = 0;
    for (unsigned len = 1; len < kMaxCodeLength; ++len)
        offset[len + 1] = offset[len] + perLength[len];
    offset[0] = offset[kMaxCodeLength] + perLength[kMaxCodeLength];
    uint16_t sorted[288];
    for (unsigned s = 0; s < count; ++s) sorted[offset[lengths[s]]++] = uint16_t(s);

    size_t rootSize = size_t(1) << rootBits;
    if (incomplete)
        for (size_t i = 0; i < rootSize; ++i) table[i] = kNoCode;

    // Codes of length len go into the first 2^len entries; doubling that part copies them
    // over every longer index that starts with their bits. Below the shortest code there is
    // nothing to double. The canonical codes of one length count up, and each one's index
    // is its reversal, looked up on its own so that no code waits for the one before.
    unsigned canonical = 0, next = 0, len = 1;
    while (len < rootBits && perLength[len] == 0) ++len;
    size_t filled = size_t(1) << len;
    for (;; ++len) {
        const unsigned n = perLength[len], shift = kReversalBits - len;
        const uint32_t lengthBits = (len << 8) + len;
        for (unsigned k = 0; k < n; ++k)
            table[kReversed.bits[(canonical + k) << shift]] =
                symbolEntries[sorted[next + k]] + lengthBits;
        next += n;
        canonical += n;
        if (len == rootBits) break;
        canonical <<= 1;
        if (filled < 8) {
            for (size_t i = 0; i < filled; ++i) table[filled + i] = table[i];
        } else {
            for (size_t i = 0; i < filled; i += 8) memcpy(table + filled + i, table + i, 32);
        }
        filled *= 2;
    }
    ++len;
    // The longer codes, kept bit-reversed: the first one starts where the root codes end.
    unsigned code =
        canonical < rootSize ? kReversed.bits[canonical << (kReversalBits - rootBits)] : 0;

    size_t end = rootSize, subStart = 0;
    unsigned subBits = 0, prefix = ~0u;
    for (; len <= maxLength; ++len) {
        for (; perLength[len] > 0; --perLength[len]) {
            if ((code & (rootSize - 1)) != prefix) {
                // Wide enough for every code that starts with this prefix.
                prefix = code & unsigned(rootSize - 1);
                subBits = len - rootBits;
                int room = 1 << subBits;
                while (subBits + rootBits < maxLength) {
                    room -= int(perLength[subBits + rootBits]);
                    if (room <= 0) break;
                    ++subBits;
                    room <<= 1;
                }
                subStart = end;
                end += size_t(1) << subBits;
                if (end > capacity) return InflateError::InvalidCode; // cannot happen
                table[prefix] =
                    kExceptional | kSubtable | uint32_t(subStart) << 16 | subBits << 8 | rootBits;
            }
            unsigned rest = len - rootBits;
            uint32_t entry = symbolEntries[sorted[next++]] + (rest << 8) + rest;
            for (size_t i = code >> rootBits; i < (size_t(1) << subBits); i += size_t(1) << rest)
                table[subStart + i] = entry;
            code = nextReversedCode(code, len);
        }
    }
    return InflateError::None;
}

InflateError buildTable(uint32_t* table, size_t capacity, const uint8_t* lengths, unsigned count,
                        const uint32_t* symbolEntries, unsigned rootBits, CodeKind kind) {
    LengthCounts perLength;
    countLengths(lengths, count, perLength);
    return buildTable(table, capacity, lengths, count, perLength, symbolEntries, rootBits, kind);
}

struct FixedTables {
    uint32_t litlen[1u << kLitlenTableBits];
    uint32_t dist[1u << kDistTableBits];
    FixedTables() {
        uint8_t lengths[288];
        memset(lengths, 8, 144);
        memset(lengths + 144, 9, 112);
        memset(lengths + 256, 7, 24);
        memset(lengths + 280, 8, 8);
        buildTable(litlen, std::size(litlen), lengths, 288, kSymbols.litlen, kLitlenTableBits,
                   CodeKind::Litlen);
        memset(lengths, 5, 32);
        buildTable(dist, std::size(dist), lengths, 32, kSymbols.dist, kDistTableBits,
                   CodeKind::Dist);
    }
};

const FixedTables& fixedTables() {
    static const FixedTables tables;
    return tables;
}

inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    memcpy(&v, p, 8);
    return v; // little-endian host
}
inline void store64(uint8_t* p, uint64_t v) {
    memcpy(p, &v, 8);
}
// One 16-byte load and store; the two ranges may overlap only if src is 16 or more behind.
inline void copy16(uint8_t* out, const uint8_t* src) {
    uint8_t v[16];
    memcpy(v, src, 16);
    memcpy(out, v, 16);
}
inline uint64_t lowBits(uint64_t v, unsigned n) {
    return v & ((uint64_t(1) << n) - 1);
}

// Copies a match of length bytes from distance back; may write up to 31 bytes past the match.
// Short periods are repeated from a register rather than reloaded from the bytes just
// stored: a load that partly overlaps a recent store stalls until that store is written.
__attribute__((always_inline)) inline void copyMatchFast(uint8_t* out, size_t distance,
                                                         unsigned length) {
    const uint8_t* src = out - distance;
    uint8_t* end = out + length;
    if (distance >= 16) {
        // Most matches are short: the first 16 bytes go without a test. Bytes past them are
        // read only when the match needs them, since a read over bytes just stored (a
        // distance below 32) waits for those stores.
        copy16(out, src);
        if (length <= 16) return;
        copy16(out + 16, src + 16);
        while (out + 32 < end) {
            src += 32;
            out += 32;
            copy16(out, src);
            copy16(out + 16, src + 16);
        }
    } else if (distance == 8) {
        store64(out, load64(src));
        store64(out + 8, load64(src + 8));
        while (out + 16 < end) {
            src += 16;
            out += 16;
            store64(out, load64(src));
            store64(out + 8, load64(src + 8));
        }
    } else if (distance == 1) {
        uint64_t v = 0x0101010101010101ull * *src;
        store64(out, v);
        store64(out + 8, v);
        store64(out + 16, v);
        store64(out + 24, v);
        while (out + 32 < end) {
            out += 32;
            store64(out, v);
            store64(out + 8, v);
            store64(out + 16, v);
            store64(out + 24, v);
        }
    } else if (distance < 8) {
        // Eight bytes of the period; each next word is the last one moved on by 8 mod d.
        unsigned d = unsigned(distance);
        uint64_t w = load64(src) & ((uint64_t(1) << (8 * d)) - 1);
        w |= w << (8 * d);
        if (d < 4) w |= w << (16 * d);
        static constexpr uint8_t kEightModD[8] = {0, 0, 0, 2, 0, 3, 2, 1};
        unsigned right = 8 * kEightModD[d], left = 8 * d - right;
        do {
            store64(out, w);
            w = (w >> right) | (w << left);
            out += 8;
        } while (out < end);
    } else {
        // The same with sixteen bytes for periods 9 to 15.
        using Word128 = unsigned __int128;
        unsigned d = unsigned(distance);
        Word128 w;
        memcpy(&w, src, 16);
        w &= (Word128(1) << (8 * d)) - 1;
        w |= w << (8 * d);
        unsigned right = 8 * (16 - d), left = 8 * d - right; // 16 mod d is 16 - d here
        do {
            memcpy(out, &w, 16);
            w = (w >> right) | (w << left);
            out += 16;
        } while (out < end);
    }
}

// The state the fast loop takes over from the decoder and hands back.
struct FastState {
    const uint8_t* in;
    uint64_t bits;
    unsigned left;
    uint8_t* out;
    bool blockDone;
};

// The extra bits of a length or distance entry: the bits it takes, less its code's own.
// Entries of lengths and distances have no flags, so the code length is all of bits 8-13.
template <bool kBmi2>
inline uint64_t extraBits(uint64_t saved, uint32_t entry) {
#if defined(__x86_64__)
    if constexpr (kBmi2) {
        uint64_t low;
        // BZHI keeps the bits below the index in the low byte of its index operand.
        asm("bzhi %2, %1, %0" : "=r"(low) : "r"(saved), "r"(uint64_t(entry)));
        return low >> ((entry >> 8) & 63);
    }
#endif
    return lowBits(saved, entry & 0xFF) >> ((entry >> 8) & 0xF);
}

// Decodes while in stays at or below inLimit and out at least kOutputMargin before outEnd.
//
// Every path through the loop body starts with at least 56 bits in the buffer and the entry
// of the next literal/length already looked up, so that the lookup overlaps the previous
// symbol's store or copy. Two literals from the first level take at most 20 bits; a length
// with its extra bits 20 and a distance with its extra bits 28, which the buffer holds after
// a refill. One pass takes at most 68 bits, so in moves at most 9 bytes and the last refill
// reads no further than 16 bytes past inLimit.
//
// kRoomy: the caller saw at least kRoomyMargin bytes of output room, and the loop keeps that
// much, so matches are copied without a test of the room.
//
// Only the low byte of left counts: an entry is subtracted whole, and since the bits it takes
// are never more than the bits in hand, the low byte comes out exact.
template <bool kBmi2, bool kRoomy>
__attribute__((always_inline)) inline InflateError
decodeFast(FastState& st, const uint8_t* const inLimit, uint8_t* const outBegin,
           uint8_t* const outEnd, const uint32_t* const litlen, const uint32_t* const dist) {
    const uint8_t* in = st.in;
    uint8_t* out = st.out;
    uint8_t* const outLimit = outEnd - (kRoomy ? kRoomyMargin : kOutputMargin);
    uint64_t bits = st.bits;
    uint32_t left = st.left;
    InflateError error = InflateError::None;

#define HM_REFILL()                                                                                \
    do {                                                                                           \
        bits |= load64(in) << (left & 63);                                                         \
        in += 7 - ((left >> 3) & 7);                                                               \
        left |= 56;                                                                                \
    } while (0)
    // The low six bits of an entry are the bits it takes (at most 28), so the shift needs no
    // mask of its own.
#define HM_CONSUME(e)                                                                              \
    do {                                                                                           \
        bits >>= (e) & 63;                                                                         \
        left -= (e);                                                                               \
    } while (0)

    HM_REFILL();
    uint32_t entry = litlen[bits & kLitlenMask];
    do {
        if (int32_t(entry) < 0) {
            HM_CONSUME(entry);
            uint8_t byte = uint8_t(entry >> 16);
            entry = litlen[bits & kLitlenMask];
            *out++ = byte;
            if (int32_t(entry) < 0) {
                HM_CONSUME(entry);
                byte = uint8_t(entry >> 16);
                entry = litlen[bits & kLitlenMask];
                *out++ = byte;
                if (int32_t(entry) < 0) {
                    HM_CONSUME(entry);
                    byte = uint8_t(entry >> 16);
                    HM_REFILL();
                    entry = litlen[bits & kLitlenMask];
                    *out++ = byte;
                    continue;
                }
            }
            HM_REFILL();
        }
        if (entry & kExceptional) {
            if (entry & kSubtable) {
                HM_CONSUME(entry);
                entry = litlen[(entry >> 16) + lowBits(bits, (entry >> 8) & 0xF)];
                if (int32_t(entry) < 0) {
                    HM_CONSUME(entry);
                    *out++ = uint8_t(entry >> 16);
                    HM_REFILL();
                    entry = litlen[bits & kLitlenMask];
                    continue;
                }
            }
            if (entry & kExceptional) {
                if (entry & kEndOfBlock) {
                    HM_CONSUME(entry);
                    st.blockDone = true;
                } else {
                    error = (entry & kBadSymbol) ? InflateError::InvalidLiteralLength
                                                 : InflateError::InvalidCode;
                }
                break;
            }
        }
        uint64_t saved = bits;
        HM_CONSUME(entry);
        unsigned length = (entry >> 16) + unsigned(extraBits<kBmi2>(saved, entry));

        entry = dist[bits & kDistMask];
        if (entry & kExceptional) {
            if (entry & kSubtable) {
                HM_CONSUME(entry);
                entry = dist[(entry >> 16) + lowBits(bits, (entry >> 8) & 0xF)];
            }
            if (entry & kExceptional) {
                error = (entry & kBadSymbol) ? InflateError::BadDistanceCode
                                             : InflateError::InvalidCode;
                break;
            }
        }
        saved = bits;
        HM_CONSUME(entry);
        size_t distance = (entry >> 16) + size_t(extraBits<kBmi2>(saved, entry));
        HM_REFILL();
        entry = litlen[bits & kLitlenMask];
        if (distance > size_t(out - outBegin)) {
            error = InflateError::CopyUnderflow;
            break;
        }
        size_t room = size_t(outEnd - out);
        if (kRoomy || room >= length + kCopyOvershoot) {
            copyMatchFast(out, distance, length);
        } else if (room >= length) {
            const uint8_t* src = out - distance;
            for (unsigned i = 0; i < length; ++i) out[i] = src[i];
        } else {
            error = InflateError::OutputOverflow;
            break;
        }
        out += length;
    } while (in <= inLimit && out <= outLimit);
#undef HM_REFILL
#undef HM_CONSUME
    st.in = in;
    st.out = out;
    st.bits = bits;
    st.left = left & 0xFF;
    return error;
}

using FastDecoder = InflateError (*)(FastState&, const uint8_t*, uint8_t*, uint8_t*,
                                     const uint32_t*, const uint32_t*);

// Both forms of the loop in one function, so that one call decodes the roomy part and the
// rest near the output's end.
template <bool kBmi2>
__attribute__((always_inline)) inline InflateError
decodeFastBoth(FastState& st, const uint8_t* inLimit, uint8_t* outBegin, uint8_t* outEnd,
               const uint32_t* litlen, const uint32_t* dist) {
    if (size_t(outEnd - st.out) >= kRoomyMargin) {
        InflateError error =
            decodeFast<kBmi2, true>(st, inLimit, outBegin, outEnd, litlen, dist);
        if (error != InflateError::None || st.blockDone || st.in > inLimit ||
            size_t(outEnd - st.out) < kOutputMargin)
            return error;
    }
    return decodeFast<kBmi2, false>(st, inLimit, outBegin, outEnd, litlen, dist);
}

InflateError decodeFastPlain(FastState& st, const uint8_t* inLimit, uint8_t* outBegin,
                             uint8_t* outEnd, const uint32_t* litlen, const uint32_t* dist) {
    return decodeFastBoth<false>(st, inLimit, outBegin, outEnd, litlen, dist);
}

#if defined(__x86_64__)
// The same for processors with BMI2 (shifts that leave the flags alone, BZHI): most of the
// loop is shifts by counts taken from the table entries.
__attribute__((target("bmi2"))) InflateError decodeFastBmi2(FastState& st, const uint8_t* inLimit,
                                                            uint8_t* outBegin, uint8_t* outEnd,
                                                            const uint32_t* litlen,
                                                            const uint32_t* dist) {
    return decodeFastBoth<true>(st, inLimit, outBegin, outEnd, litlen, dist);
}
#endif

FastDecoder fastDecoder() {
#if defined(__x86_64__)
    static const FastDecoder chosen =
        __builtin_cpu_supports("bmi2") ? decodeFastBmi2 : decodeFastPlain;
    return chosen;
#else
    return decodeFastPlain;
#endif
}

class Inflater {
public:
    Inflater(const uint8_t* input, size_t inputLength, InflateReader read, void* context,
             uint8_t* output, size_t outputLength)
        : in_(input), inEnd_(input + (read ? 0 : inputLength)), read_(read), context_(context),
          inputLength_(inputLength), fetched_(read ? 0 : inputLength), outBegin_(output),
          out_(output), outEnd_(output + outputLength) {
        if (read_) in_ = inEnd_ = stage_;
    }

    // Stops once the output is full instead of failing, and then reads no more input.
    void stopWhenFull() { prefix_ = true; }
    size_t written() const { return size_t(out_ - outBegin_); }

    InflateError run() {
        for (bool last = false; !last;) {
            if (!need(3)) return InflateError::InputExhausted;
            last = take(1);
            unsigned type = unsigned(take(2));
            InflateError error;
            switch (type) {
            case 0: error = storedBlock(); break;
            case 1: {
                const FixedTables& f = fixedTables();
                error = huffmanBlock(f.litlen, f.dist);
                break;
            }
            case 2:
                error = dynamicHeader();
                if (error == InflateError::None) error = huffmanBlock(litlen_, dist_);
                break;
            default: return InflateError::InvalidBlockType;
            }
            if (error != InflateError::None || full_) return error;
        }
        if (prefix_) return InflateError::None;
        if (consumedBytes() != inputLength_) return InflateError::InputBits;
        if (out_ != outEnd_) return InflateError::OutputBits;
        return InflateError::None;
    }

private:
    // Bytes of input the decoder has used, counting a partly used last byte.
    size_t consumedBytes() const {
        size_t advanced = fetched_ - size_t(inEnd_ - in_) + overrun_;
        return advanced - bitsLeft_ / 8;
    }

    // Pulls more input into the stage, keeping the eight bytes before the cursor so that a
    // stored block can step back over bytes still in the bit buffer.
    bool pull() {
        if (!read_ || sourceDone_ || fetched_ >= inputLength_) return false;
        size_t keep = size_t(in_ - stage_) < 8 ? size_t(in_ - stage_) : 8;
        size_t live = size_t(inEnd_ - in_) + keep;
        memmove(stage_, in_ - keep, live);
        in_ = stage_ + keep;
        inEnd_ = stage_ + live;
        size_t want = kStageSize - live;
        if (want > inputLength_ - fetched_) want = inputLength_ - fetched_;
        size_t got = want ? read_(context_, stage_ + live, want) : 0;
        if (got > want) got = want;
        if (got == 0) sourceDone_ = true;
        fetched_ += got;
        inEnd_ += got;
        return got > 0;
    }

    // Fills the bit buffer to at least 56 bits; past the input it feeds zero bytes, and fails
    // once more than kMaxOverrun of them would be used.
    bool refill() {
        if (inEnd_ - in_ < 8) pull();
        if (inEnd_ - in_ >= 8) {
            bitBuffer_ |= load64(in_) << bitsLeft_;
            in_ += (63 - bitsLeft_) >> 3;
            bitsLeft_ |= 56;
            return true;
        }
        while (bitsLeft_ < 56) {
            if (in_ == inEnd_ && !pull()) {
                ++overrun_;
            } else {
                bitBuffer_ |= uint64_t(*in_++) << bitsLeft_;
            }
            bitsLeft_ += 8;
        }
        return overrun_ <= bitsLeft_ / 8 + kMaxOverrun;
    }

    bool need(unsigned bits) { return bitsLeft_ >= bits || refill(); }
    uint64_t take(unsigned bits) {
        uint64_t v = lowBits(bitBuffer_, bits);
        bitBuffer_ >>= bits;
        bitsLeft_ -= bits;
        return v;
    }

    InflateError storedBlock() {
        // Step back over the whole bytes in the bit buffer; the block starts at a byte.
        take(bitsLeft_ & 7);
        size_t whole = bitsLeft_ / 8;
        if (overrun_ > whole) return InflateError::InputExhausted;
        in_ -= whole - overrun_;
        overrun_ = 0;
        bitBuffer_ = 0;
        bitsLeft_ = 0;
        while (inEnd_ - in_ < 4 && pull()) {
        }
        if (inEnd_ - in_ < 4) return InflateError::InputExhausted;
        unsigned len = unsigned(in_[0]) | unsigned(in_[1]) << 8;
        unsigned nlen = unsigned(in_[2]) | unsigned(in_[3]) << 8;
        in_ += 4;
        if ((len ^ nlen) != 0xFFFF) return InflateError::BadLengthField;
        if (len > inputLength_ - consumedBytes()) return InflateError::InputOverflow;
        if (prefix_ && len >= size_t(outEnd_ - out_)) {
            len = unsigned(outEnd_ - out_);
            full_ = true;
        }
        if (len > size_t(outEnd_ - out_)) return InflateError::OutputOverflow;
        while (len > 0) {
            if (in_ == inEnd_ && !pull()) return InflateError::InputExhausted;
            size_t n = size_t(inEnd_ - in_) < len ? size_t(inEnd_ - in_) : len;
            memcpy(out_, in_, n);
            in_ += n;
            out_ += n;
            len -= unsigned(n);
        }
        return InflateError::None;
    }

    InflateError dynamicHeader() {
        if (!need(14)) return InflateError::InputExhausted;
        unsigned nlit = unsigned(take(5)) + 257;
        unsigned ndist = unsigned(take(5)) + 1;
        unsigned nprecode = unsigned(take(4)) + 4;
        uint8_t precodeLengths[19] = {};
        for (unsigned i = 0; i < nprecode; ++i) {
            if (!need(3)) return InflateError::InputExhausted;
            precodeLengths[kPrecodeOrder[i]] = uint8_t(take(3));
        }
        InflateError error = buildTable(precode_, kPrecodeCapacity, precodeLengths, 19,
                                        kSymbols.precode, kPrecodeTableBits, CodeKind::Precode);
        if (error != InflateError::None) return error;
        if (nlit + ndist > kMaxLengths) return InflateError::TooManyLengths;

        // The lengths, and how many of each the two codes have: a run counts at once, split
        // where it passes from the literal/length lengths into the distance lengths. The bit
        // buffer is held in registers here and refilled as need() would, at the same points;
        // only near the input's end does the member refill() do it. Runs are stored by words,
        // so the array has room for a word past its end.
        uint8_t lengths[kMaxLengths + 8];
        LengthCounts litlenCounts = {}, distCounts = {};
        const unsigned total = nlit + ndist;
        uint64_t bits = bitBuffer_;
        uint32_t left = bitsLeft_;
        for (unsigned i = 0; i < total;) {
            if (left < 7 + 7) {
                if (inEnd_ - in_ >= 8) {
                    bits |= load64(in_) << left;
                    in_ += (63 - left) >> 3;
                    left |= 56;
                } else {
                    bitBuffer_ = bits;
                    bitsLeft_ = left;
                    if (!refill()) return InflateError::InputExhausted;
                    bits = bitBuffer_;
                    left = bitsLeft_;
                }
            }
            const uint32_t entry = precode_[bits & kPrecodeMask];
            bits >>= entry & 0xFF;
            left -= entry & 0xFF;
            const unsigned symbol = entry >> 16;
            if (symbol < 16) {
                ++(i < nlit ? litlenCounts : distCounts)[symbol];
                lengths[i++] = uint8_t(symbol);
                continue;
            }
            unsigned repeat;
            uint8_t value = 0;
            if (symbol == 16) {
                if (i == 0) return InflateError::BadRepeatCode;
                value = lengths[i - 1];
                repeat = 3 + unsigned(bits & 3);
                bits >>= 2;
                left -= 2;
            } else if (symbol == 17) {
                repeat = 3 + unsigned(bits & 7);
                bits >>= 3;
                left -= 3;
            } else if (symbol == 18) {
                repeat = 11 + unsigned(bits & 127);
                bits >>= 7;
                left -= 7;
            } else {
                return InflateError::BadCodeLengthCode;
            }
            if (repeat > total - i) return InflateError::BadRepeatCode;
            const uint64_t word = 0x0101010101010101ull * value;
            for (unsigned k = 0; k < repeat; k += 8) store64(lengths + i + k, word);
            unsigned inLitlen = i < nlit ? (nlit - i < repeat ? nlit - i : repeat) : 0;
            litlenCounts[value] += inLitlen;
            distCounts[value] += repeat - inLitlen;
            i += repeat;
        }
        bitBuffer_ = bits;
        bitsLeft_ = left;

        if (litlenCounts[0] != nlit && lengths[256] == 0) return InflateError::MissingEndOfBlock;
        error = buildTable(litlen_, kLitlenCapacity, lengths, nlit, litlenCounts, kSymbols.litlen,
                           kLitlenTableBits, CodeKind::Litlen);
        if (error != InflateError::None) return error;
        error = buildTable(dist_, kDistCapacity, lengths + nlit, ndist, distCounts, kSymbols.dist,
                           kDistTableBits, CodeKind::Dist);
        if (error == InflateError::EmptyCodeTable) {
            // Legal for a block of literals only; a distance then fails.
            for (size_t i = 0; i <= kDistMask; ++i) dist_[i] = kExceptional | kBadSymbol;
            error = InflateError::None;
        }
        return error;
    }

    InflateError huffmanBlock(const uint32_t* litlen, const uint32_t* dist) {
        blockDone_ = false;
        for (;;) {
            if (read_ && size_t(inEnd_ - in_) < kInputMargin) pull();
            bool fast = !prefix_ && size_t(inEnd_ - in_) >= kInputMargin &&
                        size_t(outEnd_ - out_) >= kOutputMargin;
            InflateError error = fast ? fastLoop(litlen, dist) : slowStep(litlen, dist);
            if (error != InflateError::None || blockDone_ || full_) return error;
        }
    }

    // Decodes while the input and output are far from their ends; sets blockDone_ at the end
    // of the block.
    InflateError fastLoop(const uint32_t* litlen, const uint32_t* dist) {
        FastState st{in_, bitBuffer_, bitsLeft_, out_, false};
        InflateError error =
            fastDecoder()(st, inEnd_ - kInputMargin, outBegin_, outEnd_, litlen, dist);
        in_ = st.in;
        bitBuffer_ = st.bits;
        bitsLeft_ = st.left;
        out_ = st.out;
        blockDone_ = st.blockDone;
        return error;
    }

    // Decodes one symbol with every bound checked.
    InflateError slowStep(const uint32_t* litlen, const uint32_t* dist) {
        if (!refill()) return InflateError::InputExhausted;
        uint32_t entry = litlen[bitBuffer_ & kLitlenMask];
        if (entry & kSubtable) {
            take(entry & 0xFF);
            entry = litlen[(entry >> 16) + lowBits(bitBuffer_, (entry >> 8) & 0xF)];
        }
        if (int32_t(entry) < 0) {
            if (out_ == outEnd_) return InflateError::OutputFull;
            take(entry & 0xFF);
            *out_++ = uint8_t(entry >> 16);
            full_ = prefix_ && out_ == outEnd_;
            return InflateError::None;
        }
        if (entry & kExceptional) {
            if (entry & kEndOfBlock) {
                take(entry & 0xFF);
                blockDone_ = true;
                return InflateError::None;
            }
            return (entry & kBadSymbol) ? InflateError::InvalidLiteralLength
                                        : InflateError::InvalidCode;
        }
        uint64_t saved = bitBuffer_;
        take(entry & 0xFF);
        unsigned length =
            (entry >> 16) + unsigned(lowBits(saved, entry & 0xFF) >> ((entry >> 8) & 0xF));

        entry = dist[bitBuffer_ & kDistMask];
        if (entry & kSubtable) {
            take(entry & 0xFF);
            entry = dist[(entry >> 16) + lowBits(bitBuffer_, (entry >> 8) & 0xF)];
        }
        if (entry & kExceptional)
            return (entry & kBadSymbol) ? InflateError::BadDistanceCode : InflateError::InvalidCode;
        saved = bitBuffer_;
        take(entry & 0xFF);
        size_t distance =
            (entry >> 16) + size_t(lowBits(saved, entry & 0xFF) >> ((entry >> 8) & 0xF));
        if (distance > size_t(out_ - outBegin_)) return InflateError::CopyUnderflow;
        if (prefix_ && length >= size_t(outEnd_ - out_)) {
            length = unsigned(outEnd_ - out_);
            full_ = true;
        }
        if (length > size_t(outEnd_ - out_)) return InflateError::OutputOverflow;
        const uint8_t* src = out_ - distance;
        for (unsigned i = 0; i < length; ++i) out_[i] = src[i];
        out_ += length;
        return InflateError::None;
    }

    const uint8_t* in_;
    const uint8_t* inEnd_;
    InflateReader read_;
    void* context_;
    size_t inputLength_;
    size_t fetched_;     // input bytes that have reached the buffer
    size_t overrun_ = 0; // zero bytes fed past the input
    bool sourceDone_ = false;
    uint64_t bitBuffer_ = 0;
    unsigned bitsLeft_ = 0;
    uint8_t* const outBegin_;
    uint8_t* out_;
    uint8_t* const outEnd_;
    bool blockDone_ = false;
    bool prefix_ = false;
    bool full_ = false; // a prefix run has filled the output
    uint32_t litlen_[kLitlenCapacity];
    uint32_t dist_[kDistCapacity];
    uint32_t precode_[kPrecodeCapacity];
    uint8_t stage_[kStageSize];
};

} // namespace

const char* inflateErrorText(InflateError error) {
    switch (error) {
    case InflateError::InvalidBlockType: return "Invalid BTYPE\n";
    case InflateError::InputBits: return "Error on the input bits\n";
    case InflateError::OutputBits: return "Error on the output bits\n";
    case InflateError::BadLengthField: return "Bad length field\n";
    case InflateError::InputOverflow: return "Input overflow\n";
    case InflateError::OutputOverflow: return "Output overflow\n";
    case InflateError::InvalidLiteralLength: return "Invalid literal/length\n";
    case InflateError::BadDistanceCode: return "Bad distance code\n";
    case InflateError::CopyUnderflow: return "copy underflowi\n";
    case InflateError::BadCodeLengthCode: return "Bad code-length code\n";
    case InflateError::BadRepeatCode: return "Bad repeat code\n";
    case InflateError::EmptyCodeTable: return "Bad code table -- empty\n";
    case InflateError::OverSubscribedCode: return "Bad code table -- over-subscribed\n";
    case InflateError::IncompleteCode: return "Bad code table -- incomplete\n";
    case InflateError::MissingEndOfBlock: return "Bad code table -- no end of block\n";
    default: return nullptr;
    }
}

InflateError inflateRaw(const uint8_t* input, size_t inputLength, uint8_t* output,
                        size_t outputLength) {
    Inflater inflater(input, inputLength, nullptr, nullptr, output, outputLength);
    return inflater.run();
}

InflateError inflateRawFrom(InflateReader read, void* context, size_t inputLength, uint8_t* output,
                            size_t outputLength) {
    Inflater inflater(nullptr, inputLength, read, context, output, outputLength);
    return inflater.run();
}

InflateError inflateRawPrefixFrom(InflateReader read, void* context, size_t inputLength,
                                  uint8_t* output, size_t outputLength, size_t* written) {
    Inflater inflater(nullptr, inputLength, read, context, output, outputLength);
    inflater.stopWhenFull();
    InflateError error = outputLength == 0 ? InflateError::None : inflater.run();
    *written = inflater.written();
    return error;
}
