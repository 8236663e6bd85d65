// Sends a 100 MB file to a loopback client through Filefeed and through socat serving the
// same file, and prints the median times and their ratio (target: at most 1.2).
//   filefeed_vs_socat [rounds]
#include "tests/filefeed/process.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace filefeed_test;

namespace {

// 100 * 1048576 = 104857600 bytes, a whole number of the 1 MiB blocks written below, so the loop
// ends exactly on this size.
constexpr size_t kFileSize = 100u << 20;

// On failure the child's own error output is printed, as it is the best hint at why the server did
// not come up.
bool waitUntil(ChildProcess& p, const char* text) {
    if (p.waitForStderr(text)) return true;
    std::fprintf(stderr, "server did not start:\n%s\n", p.stderrText().c_str());
    return false;
}

// Connect, optionally send a request, read to the end; seconds, or -1 on a short reply.
double fetchSeconds(uint16_t port, const std::string& requestBytes, size_t expected) {
    // The clock starts before the connection is made, so both servers are also charged for
    // accepting the client.
    auto start = std::chrono::steady_clock::now();
    int s = connectLoopback(port);
    if (s < 0) return -1;
    if (!requestBytes.empty()) sendBytes(s, requestBytes);
    std::vector<char> buffer(1 << 20);
    size_t total = 0;
    // An error from recv ends the loop just as the end of the stream does. The comparison with the
    // expected size tells the two apart.
    for (ssize_t n; (n = recv(s, buffer.data(), buffer.size(), 0)) > 0;) total += size_t(n);
    close(s);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return total == expected ? seconds : -1;
}

// Takes a copy, so the caller's order is kept. It needs at least one value. An even count gives
// the upper of the two middle ones: index 2 of 4.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and max turns that into one round, so median has
    // a value to pick.
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    std::string pattern = (fs::temp_directory_path() / "filefeed-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs the string's writable buffer.
    fs::path dir = mkdtemp(pattern.data());
    {
        std::vector<uint64_t> block(1 << 17);
        // The generator must not start at zero, because shifts and exclusive ors would keep it
        // there. The inner scope closes the file before a server opens it.
        uint64_t x = 0x9e3779b97f4a7c15u;
        std::ofstream out(dir / "payload.bin", std::ios::binary);
        for (size_t done = 0; done < kFileSize; done += block.size() * 8) {
            for (auto& w : block) w = (x ^= x << 13, x ^= x >> 7, x ^= x << 17);
            out.write(reinterpret_cast<const char*>(block.data()), block.size() * 8);
        }
    }

    uint16_t feedPort = freeLoopbackPort();
    ChildProcess feed({FILEFEED_EXE, "--bind=127.0.0.1", std::to_string(feedPort)}, dir.string());
    uint16_t socatPort = freeLoopbackPort();
    // With -U data flows from the second address to the first, from file to socket. The doubled -d
    // prints the notice awaited below, and fork keeps the listener alive for further rounds.
    ChildProcess socat(
        {"socat", "-d", "-d", "-U",
         "TCP-LISTEN:" + std::to_string(socatPort) + ",bind=127.0.0.1,reuseaddr,fork",
         "OPEN:payload.bin,rdonly"},
        dir.string());
    int status = 1;
    if (waitUntil(feed, "accepting...") && waitUntil(socat, "listening on")) {
        std::string req = request("payload.bin");
        std::vector<double> feedTimes, socatTimes;
        bool ok = true;
        for (int i = -1; i < rounds && ok; ++i) { // round -1 warms the page cache
            // Filefeed's reply is expected to be 4 bytes longer than the file, while socat sends
            // the bare content.
            double f = fetchSeconds(feedPort, req, kFileSize + 4);
            double s = fetchSeconds(socatPort, "", kFileSize);
            ok = f > 0 && s > 0;
            if (i >= 0) feedTimes.push_back(f), socatTimes.push_back(s);
        }
        if (ok) {
            double f = median(feedTimes), s = median(socatTimes);
            double mb = double(kFileSize) / (1 << 20);
            std::printf("100 MB to a loopback client, median of %d rounds\n", rounds);
            std::printf("  Filefeed %8.1f ms  %7.0f MB/s\n", f * 1e3, mb / f);
            std::printf("  socat    %8.1f ms  %7.0f MB/s\n", s * 1e3, mb / s);
            std::printf("  ratio Filefeed/socat %.2f (target <= 1.2)\n", f / s);
            // The exit status says that the measurement was completed. A ratio above the target is
            // printed but still returns 0.
            status = 0;
        } else {
            std::fprintf(stderr, "a transfer came back short\n");
        }
    }
    // The overload with an error code does not throw, so a failed cleanup leaves the status
    // unchanged.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return status;
}
