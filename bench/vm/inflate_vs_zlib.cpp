// Times the VM's inflater against libdeflate and zlib on the deflated members of the JARs in
// /usr/share/java (or of the archives named on the command line), by size band of the
// members, the sides in turn round after round, and prints the median ratios.
//   inflate_vs_zlib [--rounds=N] [archive...]
// For instruction counts run one round under callgrind and read the inclusive cost of the
// side functions (inflateOurs, inflatePieces, inflateLibdeflate, inflateZlib):
//   valgrind --tool=callgrind --callgrind-out-file=cg.out inflate_vs_zlib --rounds=1
//   callgrind_annotate --inclusive=yes cg.out | grep inflate
#include "bench/support/interleaved.h"
#include "vm/inflate.h"
#include "vm/zip.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <libdeflate.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

// One member's raw deflate data, with the uncompressed size the archive gives for it. That size is
// the output capacity passed to every inflater.
struct Stream {
    std::vector<uint8_t> compressed;
    size_t size;
};

// Appends the deflated, non-empty members of one archive. An archive that cannot be opened and a
// member that cannot be read in full are passed over without a message. The descriptor has to stay
// open until the walk ends, since the callback reads through it.
void collect(const fs::path& jar, std::vector<Stream>& streams) {
    int fd = open(jar.c_str(), O_RDONLY);
    if (fd < 0) return;
    ZipArchive zip = ZipArchive::overFile(fd);
    if (zip.open() == ZipError::None) {
        zip.forEachEntry([&](std::string_view, const ZipMember& m) {
            if (m.method != 8 || m.uncompressedSize == 0) return true;
            uint8_t local[30];
            if (pread(fd, local, 30, m.localHeaderOffset) != 30) return true;
            // The data starts after the 30 fixed bytes of the local header, the name and the extra
            // field, whose little-endian lengths are at 26 and 28. A 20-byte name and 4 extra
            // bytes give 54. The lengths come from the local header because its extra field can
            // differ from the central directory's.
            size_t skip = 30 + (local[26] | local[27] << 8) + (local[28] | local[29] << 8);
            Stream s{std::vector<uint8_t>(m.compressedSize), m.uncompressedSize};
            if (pread(fd, s.compressed.data(), s.compressed.size(), m.localHeaderOffset + skip) ==
                ssize_t(s.compressed.size()))
                streams.push_back(std::move(s));
            return true;
        });
    }
    close(fd);
}

struct Band {
    const char* name;
    size_t below; // uncompressed sizes below this
    // Points into main's vector of streams, which must not grow or move once the bands are filled.
    std::vector<const Stream*> streams;
    size_t in = 0, out = 0;
};

// Output of every side, overwritten by each stream. main sizes it for the largest member before
// timing, so no side pays for allocating it.
std::vector<uint8_t> buffer;

// The sides, kept out of line so that callgrind shows each one's cost.
__attribute__((noinline)) bool inflateOurs(const Band& band) {
    for (const Stream* s : band.streams)
        if (inflateRaw(s->compressed.data(), s->compressed.size(), buffer.data(), s->size) !=
            InflateError::None)
            return false;
    return true;
}

// Input in pieces, as the PNG decoder hands over its IDAT chunks.
struct Pieces {
    const uint8_t* data;
    size_t size, pos;
};
// Hands out at most 8192 bytes a call and 0 once the data is used up: a 20000-byte stream comes as
// 8192, 8192 and 3616.
size_t readPiece(void* context, uint8_t* out, size_t capacity) {
    auto* p = static_cast<Pieces*>(context);
    size_t n = std::min({capacity, p->size - p->pos, size_t(8192)});
    memcpy(out, p->data + p->pos, n);
    p->pos += n;
    return n;
}

__attribute__((noinline)) bool inflatePieces(const Band& band) {
    for (const Stream* s : band.streams) {
        Pieces p{s->compressed.data(), s->compressed.size(), 0};
        if (inflateRawFrom(readPiece, &p, s->compressed.size(), buffer.data(), s->size) !=
            InflateError::None)
            return false;
    }
    return true;
}

// Made once in main and reused for every stream, so its allocation stays outside the timing.
libdeflate_decompressor* decompressor;

__attribute__((noinline)) bool inflateLibdeflate(const Band& band) {
    for (const Stream* s : band.streams)
        if (libdeflate_deflate_decompress(decompressor, s->compressed.data(), s->compressed.size(),
                                          buffer.data(), s->size, nullptr) != LIBDEFLATE_SUCCESS)
            return false;
    return true;
}

// Being a global it starts zeroed, which makes zlib use its default allocator.
z_stream z;

__attribute__((noinline)) bool inflateZlib(const Band& band) {
    for (const Stream* s : band.streams) {
        // Resetting keeps the memory already allocated, where a new inflateInit2 per stream would
        // add setup to zlib's time.
        inflateReset(&z);
        z.next_in = const_cast<Bytef*>(s->compressed.data());
        z.avail_in = uInt(s->compressed.size());
        z.next_out = buffer.data();
        z.avail_out = uInt(s->size);
        // The whole output must fit in a single call. Anything but the end of the stream counts as
        // a failure.
        if (inflate(&z, Z_FINISH) != Z_STREAM_END) return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 21;
    // The set drops repeated paths. In the default directory, links are resolved first, so an
    // archive and a link to it count once.
    std::set<fs::path> jars;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--rounds=", 0) == 0)
            rounds = std::max(1, std::atoi(a.c_str() + 9));
        else
            jars.insert(a);
    }
    if (jars.empty()) {
        // With the error code a missing directory gives an empty walk instead of an exception, and
        // the run ends at the message below.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/usr/share/java", ec))
            if (e.path().extension() == ".jar") jars.insert(fs::canonical(e.path()));
    }
    std::vector<Stream> streams;
    for (const auto& jar : jars) collect(jar, streams);
    if (streams.empty()) {
        std::fprintf(stderr, "no deflated members found\n");
        return 1;
    }
    std::vector<Band> bands = {{"below 2 KB", 2048, {}},
                               {"2 KB to 64 KB", 65536, {}},
                               {"64 KB and above", SIZE_MAX, {}}};
    size_t largest = 0;
    for (const auto& s : streams) {
        // The first band whose limit lies above the size wins, so the limits must rise: 2047 bytes
        // goes to the first band, 2048 to the second and 65536 to the last.
        Band& b = *std::find_if(bands.begin(), bands.end(),
                                [&](const Band& b) { return s.size < b.below; });
        b.streams.push_back(&s);
        b.in += s.compressed.size();
        b.out += s.size;
        largest = std::max(largest, s.size);
    }
    buffer.resize(largest);
    decompressor = libdeflate_alloc_decompressor();
    // Negative window bits select raw deflate without the zlib header and trailer, which is how
    // ZIP members are stored; 15 allows the full 32 KB window.
    inflateInit2(&z, -15);

    // Per round and band: ours, pieces, libdeflate, zlib.
    constexpr size_t kSides = 4;
    const char* sideNames[kSides] = {"inflateRaw", "inflateRawFrom, 8 KB pieces", "libdeflate",
                                     "zlib"};
    std::vector<std::function<bool()>> sides;
    // Empty bands add no sides, so the report loop must skip the same ones to stay in step. The
    // lambdas refer to the bands in place, so the vector must not change before the timing ends.
    for (const Band& b : bands) {
        if (b.streams.empty()) continue;
        sides.push_back([&b] { return inflateOurs(b); });
        sides.push_back([&b] { return inflatePieces(b); });
        sides.push_back([&b] { return inflateLibdeflate(b); });
        sides.push_back([&b] { return inflateZlib(b); });
    }
    bench::Rounds r = bench::interleave(rounds, sides);
    inflateEnd(&z);
    libdeflate_free_decompressor(decompressor);
    // interleave stops at the first side that fails, so a short count means a stream did not
    // inflate.
    if (r.ns[0].size() != size_t(rounds)) {
        std::fprintf(stderr, "a stream failed to inflate\n");
        return 1;
    }
    // The whole set: per round, the sum over the bands of each side.
    bench::Rounds all;
    all.ns.assign(kSides, std::vector<std::int64_t>(size_t(rounds), 0));
    // The sides repeat in groups of four, so index 6, libdeflate in the second timed band, is
    // added to total 2.
    for (size_t s = 0; s < r.ns.size(); ++s)
        for (int i = 0; i < rounds; ++i) all.ns[s % kSides][size_t(i)] += r.ns[s][size_t(i)];

    std::printf("%zu deflated members of %zu archives, %d rounds (median ms, ratios: median of "
                "the rounds' ratios)\n",
                streams.size(), jars.size(), rounds);
    // first is the index of the band's inflateRaw side, with the other three after it. Speeds are
    // in uncompressed megabytes, so 50 MB in 25 ms prints as 2000 MB/s. A ratio below 1 means the
    // VM's inflater took less time.
    auto report = [&](const char* name, size_t count, size_t in, size_t out,
                      const bench::Rounds& t, size_t first) {
        std::printf("%s: %zu members, %.1f MB in, %.1f MB out\n", name, count,
                    double(in) / (1 << 20), double(out) / (1 << 20));
        for (size_t s = 0; s < kSides; ++s)
            std::printf("  %-28s %8.2f ms %7.0f MB/s\n", sideNames[s], t.medianMs(first + s),
                        double(out) / (1 << 20) / (t.medianMs(first + s) / 1e3));
        std::printf("  ratio to libdeflate %.3f, to zlib %.3f; pieces to libdeflate %.3f\n",
                    t.ratio(first, first + 2), t.ratio(first, first + 3),
                    t.ratio(first + 1, first + 2));
    };
    size_t first = 0;
    for (const Band& b : bands) {
        if (b.streams.empty()) continue;
        report(b.name, b.streams.size(), b.in, b.out, r, first);
        first += kSides;
    }
    size_t in = 0, out = 0;
    for (const Band& b : bands) in += b.in, out += b.out;
    report("all members", streams.size(), in, out, all, 0);
    return 0;
}
