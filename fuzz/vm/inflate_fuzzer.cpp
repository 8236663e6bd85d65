// Differential fuzzing of the inflater against zlib: the first byte picks the piece size
// of the pulled-input path, the rest is the stream.
#include "vm/inflate.h"

#include <cstring>
#include <vector>
#include <zlib.h>

namespace {

constexpr size_t kOutputLimit = 1 << 20;

struct Pieces {
    const uint8_t* data;
    size_t size, pos, piece;
};

size_t readPieces(void* context, uint8_t* buffer, size_t capacity) {
    auto* p = static_cast<Pieces*>(context);
    size_t n = p->size - p->pos;
    if (n > capacity) n = capacity;
    if (n > p->piece) n = p->piece;
    memcpy(buffer, p->data + p->pos, n);
    p->pos += n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    size_t piece = 1 + data[0] % 64;
    ++data;
    --size;

    static std::vector<uint8_t> expected(kOutputLimit + 1), out(kOutputLimit + 1);
    z_stream z{};
    inflateInit2(&z, -15);
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = uInt(size);
    z.next_out = expected.data();
    z.avail_out = uInt(expected.size());
    int status = inflate(&z, Z_FINISH);
    size_t produced = z.total_out;
    bool zlibOk = status == Z_STREAM_END && z.avail_in == 0 && produced <= kOutputLimit;
    // HLIT above 286 or HDIST above 30 are refused by zlib and accepted here when unused.
    bool tooManySymbols = z.msg && strcmp(z.msg, "too many length or distance symbols") == 0;
    inflateEnd(&z);
    if (produced > kOutputLimit) return 0; // longer than the comparison covers

    InflateError whole = inflateRaw(data, size, out.data(), produced);
    if (zlibOk) {
        if (whole != InflateError::None || memcmp(out.data(), expected.data(), produced) != 0)
            __builtin_trap();
    } else if (whole == InflateError::None && !tooManySymbols) {
        // zlib ended early (bad data, or bytes left after the last block): so must we.
        __builtin_trap();
    }

    Pieces p{data, size, 0, piece};
    InflateError pieces = inflateRawFrom(readPieces, &p, size, out.data(), produced);
    if (pieces != whole) __builtin_trap();
    if (zlibOk && memcmp(out.data(), expected.data(), produced) != 0) __builtin_trap();

    // A larger output than the stream fills must fail without writing past its end.
    if (produced < 4096) {
        std::vector<uint8_t> roomy(produced + 100);
        if (inflateRaw(data, size, roomy.data(), roomy.size()) == InflateError::None)
            __builtin_trap();
    }
    return 0;
}
