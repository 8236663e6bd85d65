// LZinflate, following RFC 1950 (zlib wrapper) and RFC 1951 (DEFLATE) except that the
// output buffer is the window, trees are kept across streams, dynamic blocks of a
// "frame" stream carry no code-length header, and the FDICT bit is not examined.
#include "codec/lz_inflate.h"

#include <cstddef>
#include <cstring>

namespace {

// Results inside this file; the entry points translate them to their own numbers. kBufError has
// two uses: an incomplete code from buildTable, and a call of run that neither took input nor
// wrote output.
enum Result {
    kStreamEnd = 1,
    kOk = 0,
    kStreamError = -2,
    kDataError = -3,
    kMemError = -4,
    kBufError = -5
};

// One table entry. op: 0 literal, kOpBase | extra bits, kOpEnd, kOpInvalid, or 1..15: a
// link to a sub-table of that many index bits starting `val` entries after the root table.
struct Code {
    uint8_t op;
    // Bits to drop for this entry. In a sub-table this excludes the root bits, which the lookup
    // accounts for separately.
    uint8_t bits;
    // The literal byte, the base of a length or distance, or for a link the offset of the
    // sub-table from the root table.
    uint16_t val;
};
constexpr uint8_t kOpLiteral = 0x00;
constexpr uint8_t kOpBase = 0x10;
constexpr uint8_t kOpEnd = 0x20;
constexpr uint8_t kOpInvalid = 0x40;
inline bool isLink(uint8_t op) {
    return op != 0 && op < kOpBase;
}

// Stands in for a tree without codes. With zero root bits each lookup lands on index 0 and finds
// an invalid entry that takes no bits, so decoding fails instead of reading outside a table.
const Code kNoTable[1] = {{kOpInvalid, 0, 0}};

// The largest tables complete codes of 286 and 30 symbols can need with roots 9 and 6.
constexpr unsigned kDynamicEntries = 852 + 592;
// The longest fixed codes, 9 and 5 bits, equal the root sizes asked for, so 2^9 and 2^5 entries
// suffice and no sub-tables arise.
constexpr unsigned kFixedEntries = 512 + 32;
// Code-length codes have lengths sent in 3 bits, so at most 7, and a root of 2^7 entries holds
// them all.
constexpr unsigned kCodeLengthEntries = 128;

// Indexed by symbol - 257. Symbol 266 has index 9: base 13 with one extra bit, so a length of 13
// or 14.
const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by distance symbol. Symbol 4 has base 5 and one extra bit, giving 5 or 6; symbol 29
// reaches 24577 + 8191 = 32768.
const uint16_t kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the code-length lengths arrive. A block may stop after the first few, and
// LenLens sets the rest to zero.
const uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

enum class TableKind { CodeLengths, LitLen, Dist };

// Turns a symbol into its table entry, with base and extra-bit count folded in so that the decoder
// needs no second lookup. Literal/length symbol 266 becomes op 0x11, val 13.
Code entryFor(TableKind kind, unsigned sym, unsigned bits) {
    uint8_t b = static_cast<uint8_t>(bits);
    switch (kind) {
    case TableKind::CodeLengths: return {kOpLiteral, b, static_cast<uint16_t>(sym)};
    case TableKind::LitLen:
        if (sym < 256) return {kOpLiteral, b, static_cast<uint16_t>(sym)};
        if (sym == 256) return {kOpEnd, b, 0};
        // Symbols 286 and 287 take part in the fixed code but have no length, so they get invalid
        // entries and fail when decoded. Distance symbols 30 and 31 are treated likewise.
        if (sym < 286)
            return {static_cast<uint8_t>(kOpBase | kLengthExtra[sym - 257]), b,
                    kLengthBase[sym - 257]};
        return {kOpInvalid, b, 0};
    case TableKind::Dist:
        if (sym < 30) return {static_cast<uint8_t>(kOpBase | kDistExtra[sym]), b, kDistBase[sym]};
        return {kOpInvalid, b, 0};
    }
    return {kOpInvalid, b, 0};
}

// Builds the canonical code of `n` lengths as a root table of `*root` bits (the request
// clamped to the lengths present) with second-level tables, taking entries from
// area[*used..cap). kOk, kDataError (over-subscribed), kBufError (incomplete) or kMemError.
int buildTable(const uint16_t* lens, unsigned n, TableKind kind, Code* area, unsigned cap,
               unsigned* used, unsigned requestedRoot, unsigned* root, const Code** table) {
    // Number of codes of each length. Lengths must be at most 15; count[0] collects the unused
    // symbols and plays no part in the code.
    unsigned count[16] = {};
    for (unsigned i = 0; i < n; i++) count[lens[i]]++;
    unsigned max = 15;
    while (max >= 1 && count[max] == 0) max--;
    // No symbol has a code. This counts as success with zero root bits, and the callers decide
    // whether an empty tree is acceptable.
    if (max == 0) {
        *root = 0;
        *table = kNoTable;
        return kOk;
    }
    unsigned min = 1;
    while (count[min] == 0) min++;
    // A root wider than the longest code would only repeat entries: a request of 9 with a longest
    // code of 7 gives 128 entries instead of 512.
    unsigned r = requestedRoot < min ? min : requestedRoot > max ? max : requestedRoot;

    // Code space still free at each length. Lengths 1, 2, 2 give 2-1=1, then 2-2=0, a complete
    // code; three codes of length 1 give 2-3=-1, which is over-subscribed.
    int left = 1;
    for (unsigned len = 1; len <= 15; len++) {
        left = (left << 1) - static_cast<int>(count[len]);
        if (left < 0) return kDataError;
    }
    // The one incomplete code accepted is a single code of one bit. Its unused half keeps the
    // invalid entries written below.
    if (left > 0 && max != 1) return kBufError;

    // Counting sort by length and, within a length, by symbol. This is the order in which
    // canonical codes are handed out, so the loop below can count codes upwards.
    unsigned offs[16];
    offs[1] = 0;
    for (unsigned len = 1; len < 15; len++) offs[len + 1] = offs[len] + count[len];
    uint16_t sorted[320];
    unsigned total = 0;
    for (unsigned sym = 0; sym < n; sym++) {
        if (lens[sym] != 0) {
            sorted[offs[lens[sym]]++] = static_cast<uint16_t>(sym);
            total++;
        }
    }

    unsigned start = *used;
    if (start + (1u << r) > cap) return kMemError;
    Code* rootTab = area + start;
    // Pre-filled so that bit patterns without a code decode as invalid instead of as leftovers of
    // an earlier tree.
    for (unsigned i = 0; i < (1u << r); i++) rootTab[i] = {kOpInvalid, static_cast<uint8_t>(r), 0};
    unsigned next = start + (1u << r);

    Code* cur = rootTab;
    unsigned curBits = r;
    unsigned drop = 0;
    // Equal to no masked root index, so the first code longer than the root opens a sub-table.
    unsigned low = ~0u;
    const unsigned mask = (1u << r) - 1;
    // DEFLATE sends a code from its top bit while the bit buffer is read from its lowest, so
    // reversed codes can index the tables directly.
    unsigned huff = 0; // the current code, bit-reversed
    for (unsigned i = 0; i < total; i++) {
        unsigned sym = sorted[i];
        unsigned len = lens[sym];
        if (len > r && (huff & mask) != low) {
            // A new sub-table, wide enough for the codes that share these root bits.
            drop = r;
            unsigned width = len - r;
            int room = 1 << width;
            // count holds just the codes not yet placed. With root 9, a first length of 10, one
            // such code left and a maximum of 11, room goes 2-1=1, so the width grows from 1 to 2.
            while (width + r < max) {
                room -= static_cast<int>(count[width + r]);
                if (room <= 0) break;
                width++;
                room <<= 1;
            }
            if (next + (1u << width) > cap) return kMemError;
            cur = area + next;
            for (unsigned k = 0; k < (1u << width); k++)
                cur[k] = {kOpInvalid, static_cast<uint8_t>(width), 0};
            low = huff & mask;
            // The offset is relative to the root table, because lookups index from the root
            // pointer. The link's own bits field is the root width.
            rootTab[low] = {static_cast<uint8_t>(width), static_cast<uint8_t>(r),
                            static_cast<uint16_t>(next - start)};
            next += 1u << width;
            curBits = width;
        }
        // Codes in a sub-table store their length without the root bits that led there.
        Code e = entryFor(kind, sym, len - drop);
        // The bits above a short code belong to whatever follows, so the entry is repeated for
        // each of their values: a 2-bit code fills 128 of 512 root entries.
        for (unsigned idx = huff >> drop; idx < (1u << curBits); idx += 1u << (len - drop))
            cur[idx] = e;
        // Adds one to the reversed code by carrying from the top bit downwards. For length 3, huff
        // runs 0, 4, 2, 6, 1 and so on. Moving to a longer length needs no shift, as the appended
        // zero is a higher bit here.
        unsigned inc = 1u << (len - 1);
        while (huff & inc) inc >>= 1;
        huff = inc ? (huff & (inc - 1)) + inc : 0;
        // Keeps count to the codes still to place, which the sub-table sizing above relies on.
        count[len]--;
    }
    *used = next;
    *root = r;
    *table = rootTab;
    return kOk;
}

uint32_t adler32(const uint8_t* p, size_t n) {
    uint32_t a = 1, b = 0;
    while (n > 0) {
        // 5552 is the most bytes that can be summed before b could overflow 32 bits, so the costly
        // modulo runs once per chunk.
        size_t k = n < 5552 ? n : 5552;
        n -= k;
        while (k >= 8) {
            a += p[0];
            b += a;
            a += p[1];
            b += a;
            a += p[2];
            b += a;
            a += p[3];
            b += a;
            a += p[4];
            b += a;
            a += p[5];
            b += a;
            a += p[6];
            b += a;
            a += p[7];
            b += a;
            p += 8;
            k -= 8;
        }
        while (k-- > 0) {
            a += *p++;
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return (b << 16) | a;
}

// Reads eight bytes from any alignment with the first byte lowest, the order in which the bit
// buffer takes them. Eight readable bytes are required.
inline uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// Pointers into the static table areas, not owned. Copying a Trees copies no tables, so kept and
// the trees of the running block can share dynamicArea.
struct Trees {
    const Code* lit = kNoTable;
    const Code* dist = kNoTable;
    unsigned litBits = 0;
    unsigned distBits = 0;
    bool usable = false;
};

// The steps at which decoding can stop and resume. run re-enters the state it stopped in, so what
// a state has already taken from the input must be held in the Inflater.
enum class State : uint8_t {
    Method,
    Flag,
    Type,
    StoredLens,
    Stored,
    Table,
    LenLens,
    CodeLens,
    Len,
    LenExt,
    Dist,
    DistExt,
    Match,
    Lit,
    Check,
    Done,
    Bad
};

// Stream reads a tree description in each dynamic block, Frame uses the kept trees instead, and
// TreeOnly starts at the description and ends once its trees are built.
enum class Mode { Stream, Frame, TreeOnly };

struct Inflater {
    bool active = false;
    State state = State::Method;
    Mode mode = Mode::Stream;
    const uint8_t* next = nullptr;
    uint32_t have = 0;
    uint32_t totalIn = 0;
    // Also the start of the window: matches reach back to here and the checksum covers everything
    // from here. The output of a stream must therefore stay in place in one buffer until the end.
    uint8_t* outStart = nullptr;
    uint8_t* out = nullptr;
    uint8_t* outEnd = nullptr;
    const char* msg = "";
    // Unread input bits, the next one lowest; `bits` says how many are valid.
    uint64_t hold = 0;
    unsigned bits = 0;
    bool last = false;
    unsigned cmf = 0;
    // Bytes still to produce, for a stored block or for a match. It counts down, so either can be
    // resumed midway.
    uint32_t length = 0;
    uint32_t dist = 0;
    unsigned extra = 0;
    uint8_t literal = 0;
    // count is the progress within a state: lengths read so far in LenLens and CodeLens, checksum
    // bytes in Check.
    unsigned nlen = 0, ndist = 0, ncode = 0, count = 0;
    uint32_t check = 0;
    Trees trees; // the trees the current block decodes with
    // Literal/length lengths followed directly by the distance lengths, at most 286 + 30 = 316.
    // LenLens first borrows the start for the code-length lengths.
    uint16_t lens[320] = {};
    Code codeLengthArea[kCodeLengthEntries];
    const Code* codeLengthTable = kNoTable;
    unsigned codeLengthBits = 0;
};

// The one stream in progress. Its state persists between calls, so two streams cannot be
// interleaved.
Inflater g;
// The last trees built or chosen. Starting a stream leaves them alone, which is how a frame can
// use trees from an earlier call.
Trees kept;
Code dynamicArea[kDynamicEntries];
Code fixedArea[kFixedEntries];
Trees fixedTrees;

// Builds the fixed trees on first use and reuses them afterwards.
const Trees& fixed() {
    if (!fixedTrees.usable) {
        uint16_t lens[288];
        for (unsigned i = 0; i < 288; i++) lens[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
        unsigned used = 0;
        buildTable(lens, 288, TableKind::LitLen, fixedArea, kFixedEntries, &used, 9,
                   &fixedTrees.litBits, &fixedTrees.lit);
        // Reuses the array for the distances. `used` carries on from the first build, so this
        // table lands behind the 512 literal/length entries.
        for (unsigned i = 0; i < 32; i++) lens[i] = 5;
        buildTable(lens, 32, TableKind::Dist, fixedArea, kFixedEntries, &used, 5,
                   &fixedTrees.distBits, &fixedTrees.dist);
        fixedTrees.usable = true;
    }
    return fixedTrees;
}

// Builds the literal/length and distance tables of the lengths just read into the kept
// trees. kOk, or a failure with its message set.
int buildDynamic(Inflater& s) {
    // The build overwrites dynamicArea, which the kept trees may point into, so they are withdrawn
    // until both new tables are complete.
    kept.usable = false;
    unsigned used = 0;
    Trees t;
    int r = buildTable(s.lens, s.nlen, TableKind::LitLen, dynamicArea, kDynamicEntries, &used, 9,
                       &t.litBits, &t.lit);
    if (r != kOk || t.litBits == 0) {
        if (r == kMemError) return r;
        s.msg = r == kDataError ? "oversubscribed literal/length tree"
                                : "incomplete literal/length tree";
        return kDataError;
    }
    r = buildTable(s.lens + s.nlen, s.ndist, TableKind::Dist, dynamicArea, kDynamicEntries, &used,
                   6, &t.distBits, &t.dist);
    // An empty distance tree is accepted when nlen is 257: there are then no length symbols, so no
    // match can ask for a distance.
    if (r != kOk || (t.distBits == 0 && s.nlen > 257)) {
        if (r == kMemError) return r;
        s.msg = r == kDataError  ? "oversubscribed distance tree"
                : r == kBufError ? "incomplete distance tree"
                                 : "empty distance tree with lengths";
        return kDataError;
    }
    t.usable = true;
    kept = t;
    return kOk;
}

enum class FastExit { More, BlockEnd, Error };

// Decodes symbols while a whole symbol's input (8 bytes) and a longest match (with room
// for 8-byte chunk copies) are certainly there, so the loop needs no bound checks.
FastExit decodeFast(Inflater& s) {
    const uint8_t* in = s.next;
    // The last position from which eight bytes can be loaded. The caller must have checked that at
    // least that many are there.
    const uint8_t* const inLast = s.next + s.have - 8;
    uint8_t* o = s.out;
    // One round writes two literals at most, or one match. The longest match, 258 bytes, is copied
    // in chunks as 264 bytes, which fits in 274.
    uint8_t* const outLast = s.outEnd - 274;
    uint8_t* const outStart = s.outStart;
    uint64_t hold = s.hold;
    unsigned bits = s.bits;
    const Code* const lcode = s.trees.lit;
    const Code* const dcode = s.trees.dist;
    const uint64_t lmask = (1u << s.trees.litBits) - 1;
    const uint64_t dmask = (1u << s.trees.distBits) - 1;
    const unsigned lroot = s.trees.litBits;
    const unsigned droot = s.trees.distBits;
    FastExit exit = FastExit::More;
    do {
        // Refill to at least 56 bits; the bits above `bits` are those of the next byte,
        // so the next refill ORs the same values over them.
        hold |= load64(in) << bits;
        in += (63 - bits) >> 3;
        // Adds the same number of bits as the bytes just stepped over: from 20, (63-20)>>3 is 5
        // bytes, and 20|56 is 60. The longest symbol takes 15+5+15+13 = 48 bits, so one refill
        // covers a round.
        bits |= 56;

        Code h = lcode[hold & lmask];
        if (isLink(h.op)) {
            hold >>= lroot;
            bits -= lroot;
            h = lcode[h.val + (hold & ((1u << h.op) - 1))];
        }
        hold >>= h.bits;
        bits -= h.bits;
        if (h.op == kOpLiteral) {
            *o++ = static_cast<uint8_t>(h.val);
            // A second literal often fits in what is left.
            Code h2 = lcode[hold & lmask];
            // A first code takes at most 15 bits, so enough are left for a root entry. If the
            // entry is not a literal nothing is taken, and the next round decodes it after a
            // refill.
            if (h2.op == kOpLiteral && h2.bits <= bits) {
                hold >>= h2.bits;
                bits -= h2.bits;
                *o++ = static_cast<uint8_t>(h2.val);
            }
            // In a do-while loop this goes to the condition at the bottom, so the input and output
            // limits are checked again before the next symbol.
            continue;
        }
        if (h.op & kOpBase) {
            unsigned e = h.op & 15;
            unsigned len = h.val + static_cast<unsigned>(hold & ((1u << e) - 1));
            hold >>= e;
            bits -= e;
            Code d = dcode[hold & dmask];
            if (isLink(d.op)) {
                hold >>= droot;
                bits -= droot;
                d = dcode[d.val + (hold & ((1u << d.op) - 1))];
            }
            hold >>= d.bits;
            bits -= d.bits;
            // Also catches an empty distance tree, since kNoTable yields an invalid entry.
            if (!(d.op & kOpBase)) {
                s.msg = "invalid distance code";
                exit = FastExit::Error;
                break;
            }
            e = d.op & 15;
            unsigned dist = d.val + static_cast<unsigned>(hold & ((1u << e) - 1));
            hold >>= e;
            bits -= e;
            // The window is the output itself, so a distance may not exceed the bytes written
            // since the start of the stream.
            if (dist > static_cast<unsigned>(o - outStart)) {
                s.msg = "invalid distance too far back";
                exit = FastExit::Error;
                break;
            }
            const uint8_t* src = o - dist;
            // At this distance the source and target of an 8-byte chunk do not overlap. The last
            // chunk may write up to 7 bytes too many: a length of 10 copies 16, then o is set back
            // to 10, and later output overwrites the rest.
            if (dist >= 8) {
                uint8_t* end = o + len;
                do {
                    std::memcpy(o, src, 8);
                    o += 8;
                    src += 8;
                } while (o < end);
                o = end;
            } else if (dist == 1) {
                // Distance 1 repeats the previous byte.
                std::memset(o, *src, len);
                o += len;
            } else {
                // Distances 2 to 7 overlap within a chunk, so bytes are copied singly and each can
                // be the source of a later one: distance 3 repeats a three-byte pattern.
                for (unsigned i = 0; i < len; i++) o[i] = src[i];
                o += len;
            }
            continue;
        }
        if (h.op & kOpEnd) {
            exit = FastExit::BlockEnd;
            break;
        }
        s.msg = "invalid literal/length code";
        exit = FastExit::Error;
        break;
    } while (in <= inLast && o <= outLast);

    // Give back the whole bytes still in the bit buffer.
    in -= bits >> 3;
    // With 45 bits left, five bytes go back and five bits stay. The mask then clears the bits that
    // the refill put above them, as run ORs new bytes in there.
    bits &= 7;
    hold &= (uint64_t{1} << bits) - 1;
    s.have -= static_cast<uint32_t>(in - s.next);
    s.next = in;
    s.out = o;
    s.hold = hold;
    s.bits = bits;
    return exit;
}

// These macros work on run's local copies. When input runs out they leave for suspend with the
// bits gathered so far intact, so the state can ask again on the next call.
#define PULLBYTE()                                                                                 \
    do {                                                                                           \
        if (have == 0) goto suspend;                                                               \
        have--;                                                                                    \
        hold |= static_cast<uint64_t>(*next++) << bits;                                            \
        bits += 8;                                                                                 \
    } while (0)
#define NEEDBITS(n)                                                                                \
    do {                                                                                           \
        while (bits < static_cast<unsigned>(n)) PULLBYTE();                                        \
    } while (0)
// The low n bits without taking them; n must be below 32, and n = 0 gives 0.
#define BITS(n) (static_cast<unsigned>(hold) & ((1u << (n)) - 1))
#define DROPBITS(n)                                                                                \
    do {                                                                                           \
        hold >>= (n);                                                                              \
        bits -= static_cast<unsigned>(n);                                                          \
    } while (0)
// Looks up the next code of `table` without taking it, pulling bytes until it is whole.
#define PEEKCODE(table, rootBits, here, length)                                                    \
    do {                                                                                           \
        for (;;) {                                                                                 \
            here = (table)[BITS(rootBits)];                                                        \
            length = here.bits;                                                                    \
            if (isLink(here.op)) {                                                                 \
                here = (table)[here.val + ((hold >> (rootBits)) & ((1u << here.op) - 1))];         \
                length = (rootBits) + here.bits;                                                   \
            }                                                                                      \
            if (length <= bits) break;                                                             \
            PULLBYTE();                                                                            \
        }                                                                                          \
    } while (0)
// run keeps the input position and bit buffer in locals. They must be written back before anything
// else uses the Inflater, and reloaded after decodeFast has moved them.
#define SAVE()                                                                                     \
    do {                                                                                           \
        s.next = next;                                                                             \
        s.have = have;                                                                             \
        s.hold = hold;                                                                             \
        s.bits = bits;                                                                             \
    } while (0)
#define LOAD()                                                                                     \
    do {                                                                                           \
        next = s.next;                                                                             \
        have = s.have;                                                                             \
        hold = s.hold;                                                                             \
        bits = s.bits;                                                                             \
    } while (0)
// Goes back to the state switch, where Bad returns kDataError. A break would merely leave the
// macro's own loop.
#define FAIL(text)                                                                                 \
    do {                                                                                           \
        s.msg = text;                                                                              \
        s.state = State::Bad;                                                                      \
        goto again;                                                                                \
    } while (0)

// Runs the decoder until its input runs out, its output room is full, it fails or ends.
int run(Inflater& s) {
    const uint8_t* next;
    uint32_t have;
    uint64_t hold;
    unsigned bits;
    LOAD();
    // The starting points show how much input this call took and whether it made any progress.
    const uint32_t haveAtStart = have;
    uint8_t* const outAtStart = s.out;
    int result = kOk;
    Code here;
    unsigned length;

again:
    for (;;) {
        switch (s.state) {
        case State::Method:
            NEEDBITS(8);
            s.cmf = BITS(8);
            DROPBITS(8);
            // The low four bits are the method, 8 for DEFLATE; the high four plus 8 are the
            // window's log size. 0x78 gives method 8 and 7+8 = 15, the largest allowed.
            if ((s.cmf & 15) != 8) FAIL("unknown compression method");
            if ((s.cmf >> 4) + 8 > 15) FAIL("invalid window size");
            s.state = State::Flag;
            break;
        case State::Flag:
            NEEDBITS(8);
            // The two header bytes read as one big-endian number must divide by 31: 0x78 0x9C is
            // 30876 = 31 * 996.
            if ((s.cmf * 256 + BITS(8)) % 31 != 0) FAIL("incorrect header check");
            DROPBITS(8);
            s.state = State::Type;
            break;
        case State::Type:
            // The block that just ended was the final one, so the checksum follows instead of
            // another block header.
            if (s.last) {
                s.count = 0;
                s.check = 0;
                s.state = State::Check;
                break;
            }
            // All three bits are requested before any is taken; stopping between them would lose
            // the place within the header.
            NEEDBITS(3);
            s.last = BITS(1) != 0;
            DROPBITS(1);
            switch (BITS(2)) {
            case 0:
                DROPBITS(2);
                // Stored data starts at a byte boundary, so the rest of the current byte is
                // skipped.
                DROPBITS(bits & 7);
                s.state = State::StoredLens;
                break;
            case 1:
                DROPBITS(2);
                // The fixed trees become the kept ones too, so a later headerless block in a frame
                // decodes with them.
                kept = fixed();
                s.trees = kept;
                s.state = State::Len;
                break;
            case 2:
                DROPBITS(2);
                if (s.mode == Mode::Stream) {
                    s.state = State::Table;
                } else {
                    if (!kept.usable) FAIL("no code lengths for a headerless block");
                    s.trees = kept;
                    s.state = State::Len;
                }
                break;
            default: FAIL("invalid block type");
            }
            break;
        case State::StoredLens: {
            NEEDBITS(32);
            // Read straight from hold, because BITS(32) would shift a 32-bit one by 32.
            uint32_t v = static_cast<uint32_t>(hold);
            // The second half must be the complement of the first: bytes 05 00 FA FF give 5 and
            // ~0xFFFA = 5.
            if ((v & 0xffff) != ((~v >> 16) & 0xffff)) FAIL("invalid stored block lengths");
            DROPBITS(32);
            s.length = v & 0xffff;
            s.state = s.length ? State::Stored : State::Type;
            break;
        }
        case State::Stored: {
            // Whole bytes may still sit in the bit buffer from an earlier piece.
            while (s.length > 0 && bits >= 8 && s.out < s.outEnd) {
                *s.out++ = static_cast<uint8_t>(hold);
                DROPBITS(8);
                s.length--;
            }
            // Copies as much as the block, the input and the output room allow. If any of the
            // block remains, the state is kept and the next call continues from s.length.
            uint32_t n = s.length;
            if (n > have) n = have;
            if (n > static_cast<uint32_t>(s.outEnd - s.out))
                n = static_cast<uint32_t>(s.outEnd - s.out);
            if (n > 0) std::memcpy(s.out, next, n);
            s.out += n;
            next += n;
            have -= n;
            s.length -= n;
            if (s.length > 0) goto suspend;
            s.state = State::Type;
            break;
        }
        case State::Table:
            // The three counts are requested together, so a stop cannot fall between them.
            NEEDBITS(14);
            s.nlen = BITS(5) + 257;
            DROPBITS(5);
            s.ndist = BITS(5) + 1;
            DROPBITS(5);
            s.ncode = BITS(4) + 4;
            DROPBITS(4);
            // The old trees are dropped before the new description is read, so a failure from here
            // on leaves no trees for a frame to use.
            kept.usable = false;
            if (s.nlen > 286 || s.ndist > 30) FAIL("too many length or distance symbols");
            s.count = 0;
            s.state = State::LenLens;
            break;
        case State::LenLens: {
            while (s.count < s.ncode) {
                NEEDBITS(3);
                s.lens[kCodeLengthOrder[s.count++]] = static_cast<uint16_t>(BITS(3));
                DROPBITS(3);
            }
            while (s.count < 19) s.lens[kCodeLengthOrder[s.count++]] = 0;
            // The table goes to its own area inside the Inflater, so it survives both the reuse of
            // s.lens and a pause for input.
            unsigned used = 0;
            int r = buildTable(s.lens, 19, TableKind::CodeLengths, s.codeLengthArea,
                               kCodeLengthEntries, &used, 7, &s.codeLengthBits, &s.codeLengthTable);
            if (r == kDataError) FAIL("oversubscribed dynamic bit lengths tree");
            if (r != kOk || s.codeLengthBits == 0) FAIL("incomplete dynamic bit lengths tree");
            s.count = 0;
            s.state = State::CodeLens;
            break;
        }
        case State::CodeLens: {
            // Both sets of lengths are read as one sequence, so a repeat may run from the
            // literal/length part into the distances.
            const unsigned total = s.nlen + s.ndist;
            while (s.count < total) {
                PEEKCODE(s.codeLengthTable, s.codeLengthBits, here, length);
                unsigned sym = here.val;
                if (sym < 16) {
                    DROPBITS(length);
                    s.lens[s.count++] = static_cast<uint16_t>(sym);
                    continue;
                }
                unsigned extraBits = sym == 16 ? 2 : sym == 17 ? 3 : 7;
                // The code and its extra bits are awaited together, and the code is not yet taken.
                // After a pause the same code is simply looked up again.
                NEEDBITS(length + extraBits);
                DROPBITS(length);
                unsigned value = 0;
                unsigned copies;
                if (sym == 16) {
                    if (s.count == 0) FAIL("invalid bit length repeat");
                    value = s.lens[s.count - 1];
                    copies = 3 + BITS(2);
                } else if (sym == 17) {
                    copies = 3 + BITS(3);
                } else {
                    // Symbol 18 stands for 11 to 138 zeros: extra bits worth 5 give 16. Symbol 17
                    // covers 3 to 10 zeros, and symbol 16 repeats the previous length 3 to 6
                    // times.
                    copies = 11 + BITS(7);
                }
                DROPBITS(extraBits);
                // Checked before writing, which also keeps the repeat inside s.lens.
                if (s.count + copies > total) FAIL("invalid bit length repeat");
                while (copies-- > 0) s.lens[s.count++] = static_cast<uint16_t>(value);
            }
            int r = buildDynamic(s);
            // Leaves directly, since FAIL would report a data error in place of kMemError.
            if (r == kMemError) {
                s.state = State::Bad;
                result = kMemError;
                goto leave;
            }
            if (r != kOk) FAIL(s.msg);
            // The trees stay in kept for the frames that follow.
            if (s.mode == Mode::TreeOnly) {
                s.state = State::Done;
                break;
            }
            s.trees = kept;
            s.state = State::Len;
            break;
        }
        case State::Len:
            // The margins decodeFast needs. When it stops for lack of room or input, control falls
            // through and the rest is decoded one symbol at a time with full checks.
            if (have >= 16 && s.outEnd - s.out >= 274) {
                SAVE();
                FastExit e = decodeFast(s);
                LOAD();
                if (e == FastExit::Error) {
                    s.state = State::Bad;
                    break;
                }
                if (e == FastExit::BlockEnd) {
                    s.state = State::Type;
                    break;
                }
            }
            PEEKCODE(s.trees.lit, s.trees.litBits, here, length);
            DROPBITS(length);
            if (here.op == kOpLiteral) {
                // Stored in the Inflater before the output room is checked, because its code has
                // already been taken from the input.
                s.literal = static_cast<uint8_t>(here.val);
                s.state = State::Lit;
            } else if (here.op & kOpBase) {
                s.length = here.val;
                s.extra = here.op & 15;
                s.state = State::LenExt;
            } else if (here.op & kOpEnd) {
                s.state = State::Type;
            } else {
                FAIL("invalid literal/length code");
            }
            break;
        case State::Lit:
            if (s.out == s.outEnd) goto suspend;
            *s.out++ = s.literal;
            s.state = State::Len;
            break;
        case State::LenExt:
            NEEDBITS(s.extra);
            s.length += BITS(s.extra);
            DROPBITS(s.extra);
            s.state = State::Dist;
            break;
        case State::Dist:
            // An empty tree has no code to look up, so a length symbol cannot be completed.
            if (s.trees.distBits == 0) FAIL("invalid distance code");
            PEEKCODE(s.trees.dist, s.trees.distBits, here, length);
            DROPBITS(length);
            if (!(here.op & kOpBase)) FAIL("invalid distance code");
            s.dist = here.val;
            s.extra = here.op & 15;
            s.state = State::DistExt;
            break;
        case State::DistExt:
            NEEDBITS(s.extra);
            s.dist += BITS(s.extra);
            DROPBITS(s.extra);
            // Checked once before the match starts; the output just grows while copying, so the
            // distance stays valid even across a pause.
            if (s.dist > static_cast<uint32_t>(s.out - s.outStart))
                FAIL("invalid distance too far back");
            s.state = State::Match;
            break;
        case State::Match:
            // One byte at a time, so a match may read what it has just written: after "ab",
            // distance 2 and length 5 produce "ababa".
            while (s.length > 0) {
                if (s.out == s.outEnd) goto suspend;
                *s.out = s.out[-static_cast<ptrdiff_t>(s.dist)];
                s.out++;
                s.length--;
            }
            s.state = State::Len;
            break;
        case State::Check:
            // The checksum starts at a byte boundary and is sent highest byte first, so each byte
            // is shifted in from below.
            DROPBITS(bits & 7);
            while (s.count < 4) {
                NEEDBITS(8);
                s.check = (s.check << 8) | BITS(8);
                DROPBITS(8);
                s.count++;
            }
            if (s.check != adler32(s.outStart, static_cast<size_t>(s.out - s.outStart)))
                FAIL("incorrect data check");
            s.state = State::Done;
            break;
        case State::Done: result = kStreamEnd; goto leave;
        case State::Bad: result = kDataError; goto leave;
        }
    }

suspend:
    // A call that moved neither input nor output is reported as kBufError.
    result = (have != haveAtStart || s.out != outAtStart) ? kOk : kBufError;
leave:
    // Counts the bytes taken from the input, including those whose bits still wait in hold.
    s.totalIn += haveAtStart - have;
    SAVE();
    return result;
}

#undef PULLBYTE
#undef NEEDBITS
#undef BITS
#undef DROPBITS
#undef PEEKCODE
#undef SAVE
#undef LOAD
#undef FAIL

// Resets everything belonging to one stream but leaves kept untouched. TreeOnly data has no zlib
// or block header, so it begins at the Table state.
void startStream(Inflater& s, Mode mode, uint8_t* out, uint32_t room) {
    s.active = true;
    s.mode = mode;
    s.state = mode == Mode::TreeOnly ? State::Table : State::Method;
    s.totalIn = 0;
    s.outStart = out;
    s.out = out;
    s.outEnd = out + room;
    s.msg = "";
    s.hold = 0;
    s.bits = 0;
    s.last = false;
    s.count = 0;
    s.check = 0;
    s.trees = Trees{};
}

// Feeds one piece to the decoder. word 0 starts a stream, 1 continues it, and a larger value marks
// the last piece. Returns 1 to ask for more, 0 at the end of the stream, or a negative error.
int inflatePiece(LzPiece* piece, Mode mode) {
    // The output buffer and its room are read here alone; later pieces supply just input.
    if (piece->word == 0) {
        startStream(g, mode, piece->outStart, piece->outRoom);
    } else if (!g.active || g.mode != mode) {
        g.msg = "stream error";
        return -4;
    }
    g.next = piece->next;
    g.have = piece->avail;
    int r = run(g);
    piece->totalIn = g.totalIn;
    piece->totalOut = static_cast<uint32_t>(g.out - g.outStart);
    // Stopping early is normal while more pieces may come. On the last piece the same results mean
    // the stream is cut short, and become -1 below.
    if ((r == kOk || r == kBufError) && piece->word <= 1) return 1;
    // After the end or a failure a further piece is refused with -4 until word 0 starts a new
    // stream.
    g.active = false;
    switch (r) {
    case kStreamEnd: return 0;
    case kOk:
    case kBufError: return -1;
    case kDataError: return -2;
    case kMemError: return -3;
    default: return -4;
    }
}

} // namespace

// Reads a dynamic tree description, beginning with its 14 bits of counts, and leaves the trees in
// kept for lz_inflate_frame. The whole description must be in this one call: input that ends early
// gives -1.
int lz_parse_tree_header(const uint8_t* bytes, uint16_t length) {
    // Uses the shared decoder, so a stream still in progress is abandoned.
    startStream(g, Mode::TreeOnly, nullptr, 0);
    g.next = bytes;
    g.have = length;
    int r = run(g);
    g.active = false;
    switch (r) {
    case kStreamEnd: return 0;
    case kOk:
    case kBufError: return -1;
    case kDataError: return -2;
    case kMemError: return -3;
    default: return -4;
    }
}

int lz_inflate_frame(LzPiece* piece) {
    return inflatePiece(piece, Mode::Frame);
}

int lz_inflate_stream(LzPiece* piece) {
    return inflatePiece(piece, Mode::Stream);
}

// Headerless blocks then fail until a tree header, a fixed block or a dynamic stream block
// provides trees again.
void lz_forget_kept_trees() {
    kept = Trees{};
}

const char* lz_message() {
    // The text of the latest failure, or empty after a new start. It is a string literal, so the
    // caller must not free it.
    return g.msg;
}

const char* lz_version() {
    return "1.1.3";
}

const char* lz_error_text(int code) {
    static const char* const texts[] = {
        "need dictionary",     "stream end",   "",
        "file error",          "stream error", "data error",
        "insufficient memory", "buffer error", "incompatible version"};
    if (code > 2 || code < -6) return "";
    // The codes run downwards from 2, so 2 picks the first text and -6 the last. The numbers agree
    // with Result: kDataError, -3, picks texts[5], "data error".
    return texts[2 - code];
}
