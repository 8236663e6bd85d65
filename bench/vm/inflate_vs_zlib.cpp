// Times the VM's inflater against zlib's inflate on the deflated members of the JARs in
// /usr/share/java (or of the archives named on the command line), and prints the ratio.
//   inflate_vs_zlib [archive...]
#include "vm/inflate.h"
#include "vm/zip.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

struct Stream {
    std::vector<uint8_t> compressed;
    size_t size;
};

void collect(const fs::path& jar, std::vector<Stream>& streams) {
    int fd = open(jar.c_str(), O_RDONLY);
    if (fd < 0) return;
    ZipArchive zip = ZipArchive::overFile(fd);
    if (zip.open() == ZipError::None) {
        zip.forEachEntry([&](std::string_view, const ZipMember& m) {
            if (m.method != 8 || m.uncompressedSize == 0) return true;
            uint8_t local[30];
            if (pread(fd, local, 30, m.localHeaderOffset) != 30) return true;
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

template <typename F>
double bestSeconds(int rounds, F&& run) {
    double best = 1e9;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        if (!run()) return -1;
        best = std::min(
            best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

int nextByte(void** cursor) {
    auto* p = static_cast<const uint8_t*>(*cursor);
    *cursor = const_cast<uint8_t*>(p + 1);
    return *p;
}

} // namespace

int main(int argc, char** argv) {
    std::set<fs::path> jars;
    if (argc > 1) {
        for (int i = 1; i < argc; ++i) jars.insert(argv[i]);
    } else {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/usr/share/java", ec))
            if (e.path().extension() == ".jar") jars.insert(fs::canonical(e.path()));
    }
    std::vector<Stream> streams;
    for (const auto& jar : jars) collect(jar, streams);
    size_t in = 0, out = 0, largest = 0;
    for (const auto& s : streams) {
        in += s.compressed.size();
        out += s.size;
        largest = std::max(largest, s.size);
    }
    if (streams.empty()) {
        std::fprintf(stderr, "no deflated members found\n");
        return 1;
    }
    std::vector<uint8_t> buffer(largest);

    double ours = bestSeconds(5, [&] {
        for (const auto& s : streams)
            if (inflateRaw(s.compressed.data(), s.compressed.size(), buffer.data(), s.size) !=
                InflateError::None)
                return false;
        return true;
    });
    z_stream z{};
    inflateInit2(&z, -15);
    double zlib = bestSeconds(5, [&] {
        for (const auto& s : streams) {
            inflateReset(&z);
            z.next_in = const_cast<Bytef*>(s.compressed.data());
            z.avail_in = uInt(s.compressed.size());
            z.next_out = buffer.data();
            z.avail_out = uInt(s.size);
            if (inflate(&z, Z_FINISH) != Z_STREAM_END) return false;
        }
        return true;
    });
    inflateEnd(&z);
    double byteSource = bestSeconds(3, [&] {
        for (const auto& s : streams)
            if (!zipInflate(const_cast<uint8_t*>(s.compressed.data()), nextByte,
                            int32_t(s.compressed.size()), buffer.data(), int32_t(s.size),
                            int32_t(s.size)))
                return false;
        return true;
    });
    if (ours < 0 || zlib < 0 || byteSource < 0) {
        std::fprintf(stderr, "a stream failed to inflate\n");
        return 1;
    }
    double mb = double(out) / (1 << 20);
    std::printf("%zu deflated members of %zu archives: %.1f MB in, %.1f MB out (best of 5)\n",
                streams.size(), jars.size(), double(in) / (1 << 20), mb);
    std::printf("  inflateRaw          %7.1f ms  %6.0f MB/s\n", ours * 1e3, mb / ours);
    std::printf("  zlib inflate        %7.1f ms  %6.0f MB/s\n", zlib * 1e3, mb / zlib);
    std::printf("  zipInflate by byte  %7.1f ms  %6.0f MB/s\n", byteSource * 1e3, mb / byteSource);
    std::printf("  ratio inflateRaw/zlib %.2f (target <= 1.0)\n", ours / zlib);
    return 0;
}
