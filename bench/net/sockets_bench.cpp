// Java sockets against socat and a C client on the same peers, in one run, alternating (ours,
// theirs, ours, theirs):
//   reading 100 MB in 8 KB reads from socat's file peer, against `socat -u` reading the same
//   peer to /dev/null (target: at least a third of its throughput);
//   round trips of 32 bytes through socat's echo, against a C client doing the same.
//   net_sockets_bench [rounds]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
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
#include "vm/nativestack.h"

namespace fs = std::filesystem;
using namespace net_test;
using namespace net_bench;

namespace {

constexpr size_t kFileBytes = 100u << 20;
constexpr int kTrips = 20000;

extern "C" void benchNanos() {
    nativePushLong(nowNs());
}

// The Java program's "result <count> <ns>", or {-1, -1}.
std::pair<int64_t, int64_t> runJava(const std::string& arguments) {
    VmRunOptions o;
    o.classPath = BENCH_CLASSES_DIR;
    o.mainClass = "netbench.Sockets";
    o.arguments = arguments;
    o.beforeRun = [] { bindTestNative("netbench/Sockets", "()J+nanos", benchNanos); };
    VmRunResult r = runVm(o);
    std::smatch m;
    if (!std::regex_search(r.console, m, std::regex("result (\\d+) (\\d+)"))) {
        std::fprintf(stderr, "%s\n", r.console.c_str());
        return {-1, -1};
    }
    return {std::stoll(m[1]), std::stoll(m[2])};
}

// socat -u reading the peer to /dev/null: its time, start to exit.
int64_t socatReadNs(uint16_t port) {
    const int64_t t0 = nowNs();
    ChildProcess reader({"socat", "-u", "TCP:127.0.0.1:" + std::to_string(port), "OPEN:/dev/null"},
                        ".");
    return reader.waitExit(std::chrono::seconds(60)) == 0 ? nowNs() - t0 : -1;
}

int64_t cClientTripsNs(uint16_t port, int trips) {
    const int s = filefeed_test::connectLoopback(port);
    if (s < 0) return -1;
    const int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    char b[32] = {};
    const int64_t t0 = nowNs();
    for (int i = 0; i < trips; i++) {
        if (send(s, b, 32, MSG_NOSIGNAL) != 32) return -1;
        for (int got = 0; got < 32;) {
            const ssize_t n = recv(s, b + got, size_t(32 - got), 0);
            if (n <= 0) return -1;
            got += int(n);
        }
    }
    const int64_t ns = nowNs() - t0;
    close(s);
    return ns;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path file = fs::temp_directory_path() / ("net-bench-" + std::to_string(getpid()));
    writeRandomFile(file, kFileBytes);
    Peer feed = socatTcp("OPEN:" + file.string() + ",rdonly");
    Peer echo = socatEcho();
    int status = 1;
    if (feed.ready && echo.ready) {
        std::vector<double> ours, theirs, javaTrips, cTrips;
        bool ok = true;
        for (int i = -1; i < rounds && ok; i++) { // round -1 warms the caches
            auto [bytes, javaNs] = runJava("read " + std::to_string(feed.port));
            const int64_t socatNs = socatReadNs(feed.port);
            auto [trips, javaTripNs] =
                runJava("echo " + std::to_string(echo.port) + " " + std::to_string(kTrips));
            const int64_t cNs = cClientTripsNs(echo.port, kTrips);
            ok = bytes == int64_t(kFileBytes) && javaNs > 0 && socatNs > 0 && trips == kTrips &&
                 javaTripNs > 0 && cNs > 0;
            if (ok && i >= 0) {
                ours.push_back(double(kFileBytes) / javaNs * 1e3);
                theirs.push_back(double(kFileBytes) / socatNs * 1e3);
                javaTrips.push_back(kTrips / (javaTripNs * 1e-9));
                cTrips.push_back(kTrips / (cNs * 1e-9));
            }
        }
        if (ok) {
            const double o = median(ours), t = median(theirs);
            const double j = median(javaTrips), c = median(cTrips);
            std::printf("read 100 MB in 8 KB reads: Java %.0f MB/s, socat -u %.0f MB/s, ratio %.2f "
                        "(target at least 0.33)\n",
                        o, t, o / t);
            std::printf("32-byte echo round trips: Java %.0f/s, C client %.0f/s, ratio %.2f\n", j,
                        c, j / c);
            status = 0;
        } else {
            std::fprintf(stderr, "a round failed\n");
        }
    }
    fs::remove(file);
    return status;
}
