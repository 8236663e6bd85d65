// The C HTTP client of a Clet against curl on the same python3 http.server, in one run,
// alternating (ours, theirs, ours, theirs):
//   a 10 MB file, against `curl --http1.0 -o /dev/null` (target: half its throughput or more);
//   1000 small GETs one after another, against one curl getting the same 1000 URLs.
//   net_http_bench [rounds]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "bench/net/bench_util.h"
#include "tests/net/peers.h"
#include "tests/vm/vm_run.h"

namespace fs = std::filesystem;
using namespace net_test;
using namespace net_bench;

namespace {

// Main serves a scratch directory from python3 and runs rounds of four timings: the big file by
// Clet, then by curl, then the small GETs by each. Both timing functions give nanoseconds or -1,
// so one positive test on all four decides whether a round counts. The Clet's figure is read from
// its console, while curl is timed from outside, process start included. Rates collect in four
// vectors, and only their medians are printed.
constexpr size_t kBigBytes = 10u << 20;
constexpr int kSmallGets = 1000;

// The Clet's time for the URL list, or -1.
int64_t cletNs(const fs::path& dir, const std::string& urls) {
    const std::string list = (dir / "urls").string();
    // The temporary stream closes at the end of this statement, so the list is complete on disk
    // before the VM starts.
    std::ofstream(list) << urls;
    VmRunOptions o;
    o.classPath = NET_ARCHIVE;
    o.mainClass = "org.kwis.msp.lcdui.Main";
    o.arguments = "cnet.NetJlet fetch " + list + " /dev/null 0";
    VmRunResult r = runVm(o);
    std::smatch m;
    // A printed time is not enough: a console that also says "failed" rejects the run.
    if (!std::regex_search(r.console, m, std::regex("elapsed (\\d+)")) ||
        r.console.find("failed") != std::string::npos) {
        std::fprintf(stderr, "%s\n", r.console.c_str());
        return -1;
    }
    return std::stoll(m[1]);
}

int64_t curlNs(const std::vector<std::string>& arguments) {
    // With -f an HTTP error gives a nonzero exit code; without it an error page would be timed as
    // a good download.
    std::vector<std::string> argv = {"curl", "--http1.0", "-s", "-f"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const int64_t t0 = nowNs();
    ChildProcess curl(argv, ".");
    // The wait is evaluated before the clock is read, so the time runs to curl's exit.
    return curl.waitExit(std::chrono::seconds(120)) == 0 ? nowNs() - t0 : -1;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::string pattern = (fs::temp_directory_path() / "net-http-bench-XXXXXX").string();
    const fs::path dir = mkdtemp(pattern.data());
    writeRandomFile(dir / "big.bin", kBigBytes);
    std::ofstream(dir / "small.txt") << std::string(100, 's');
    Peer server = pythonHttpServer(dir.string());
    int status = 1;
    if (server.ready) {
        const std::string base = "http://127.0.0.1:" + std::to_string(server.port);
        {
            // The inner scope closes the file before curl reads it. Each url has its own output
            // line, or the bodies would go to standard output.
            std::ofstream config(dir / "curl.conf");
            for (int i = 0; i < kSmallGets; i++) {
                config << "url = \"" << base << "/small.txt\"\noutput = \"/dev/null\"\n";
            }
        }
        std::vector<double> ours, theirs, oursGets, theirGets;
        bool ok = true;
        for (int i = -1; i < rounds && ok; i++) { // round -1 warms the caches
            const int64_t a = cletNs(dir, base + "/big.bin");
            const int64_t b = curlNs({"-o", "/dev/null", base + "/big.bin"});
            const int64_t c =
                cletNs(dir, "REPEAT" + std::to_string(kSmallGets) + "+" + base + "/small.txt");
            const int64_t d = curlNs({"-K", (dir / "curl.conf").string()});
            ok = a > 0 && b > 0 && c > 0 && d > 0;
            if (ok && i >= 0) {
                // Bytes per nanosecond times 1000 is MB/s: 10485760 bytes in 20000000 ns is about
                // 524 MB/s.
                ours.push_back(double(kBigBytes) / a * 1e3);
                theirs.push_back(double(kBigBytes) / b * 1e3);
                oursGets.push_back(kSmallGets / (c * 1e-9));
                theirGets.push_back(kSmallGets / (d * 1e-9));
            }
        }
        if (ok) {
            // At least one round has been stored here, since rounds is never below 1; the median
            // of an empty vector would read out of bounds.
            const double o = median(ours), t = median(theirs);
            const double og = median(oursGets), tg = median(theirGets);
            std::printf("10 MB over HTTP/1.0: Clet %.0f MB/s, curl %.0f MB/s, ratio %.2f (target "
                        "at least 0.5)\n",
                        o, t, o / t);
            std::printf("1000 small GETs: Clet %.0f/s, curl %.0f/s, ratio %.2f\n", og, tg, og / tg);
            status = 0;
        } else {
            std::fprintf(stderr, "a round failed\n");
        }
    } else {
        std::fprintf(stderr, "python3's http.server did not start\n");
    }
    fs::remove_all(dir);
    return status;
}
