// Bytes arriving on the serial port at the pace of a 115200-baud line (11,520 bytes/s): a Java
// read loop on comm against a plain C reader of a pseudo-terminal, in one run, alternating
// (ours, theirs, ours, theirs). Both must get every byte; reported is the median time from the
// peer's write of a byte to the read that returns it (target: Java under 5 ms more).
//   serial_read_bench [rounds] [bytes]
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/interleaved.h"
#include "tests/serial/pty.h"
#include "tests/vm/vm_run.h"
#include "vm/nativestack.h"

using serial_test::Pty;

namespace {

constexpr int64_t kBytesPerSecond = 11520;

// The value follows from the offset alone, so a reader can check each byte without a copy of what
// was sent. Multiplying by 7 runs through all 256 values in 256 bytes, and the shifted term adds
// one every 512: offsets 0, 1 and 512 give 0, 7 and 1.
uint8_t patternAt(int64_t at) {
    return uint8_t(at * 7 + (at >> 9));
}

// The peer: writes byte i at start + i / 11520 s (what fell due while it slept goes at once)
// and notes when each went.
std::vector<int64_t> pacedSend(int master, int64_t total) {
    std::vector<int64_t> sentNs(size_t(total), 0);
    const int64_t start = bench::monotonicNs();
    int64_t i = 0;
    while (i < total) {
        // Each due time is counted from start, not from the previous write, so late wakes do not
        // add up and slow the line. Byte 11520 is due exactly one second after start.
        const int64_t due = start + i * 1000000000 / kBytesPerSecond;
        timespec at{time_t(due / 1000000000), long(due % 1000000000)};
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
        const int64_t now = bench::monotonicNs();
        int64_t end = i + 1;
        // Bytes are about 87 us apart, so a wake 1 ms late sends 12 of them in one write. The
        // limit of 256 is the size of chunk and must not exceed it.
        while (end < total && end - i < 256 && start + end * 1000000000 / kBytesPerSecond <= now) {
            end++;
        }
        uint8_t chunk[256];
        for (int64_t k = i; k < end; k++) chunk[k - i] = patternAt(k);
        size_t done = 0;
        while (done < size_t(end - i)) {
            const ssize_t n = write(master, chunk + done, size_t(end - i) - done);
            if (n < 0 && errno == EINTR) continue;
            // The empty result leaves latencies() with no send times to match, so the round counts
            // no bytes and main stops.
            if (n <= 0) return {};
            done += size_t(n);
        }
        // One time, taken after the whole chunk is written, stands for all its bytes.
        const int64_t sent = bench::monotonicNs();
        for (int64_t k = i; k < end; k++) sentNs[size_t(k)] = sent;
        i = end;
    }
    return sentNs;
}

// A read that returned `count` bytes at `ns`.
struct ReadMark {
    int64_t ns;
    int32_t count;
};

// Points at the marks of the running javaRound, because the native takes no context. It has to be
// set before the VM runs.
std::vector<ReadMark>* javaMarks = nullptr;

extern "C" void benchGot() {
    const int32_t n = nativePopInt();
    javaMarks->push_back({bench::monotonicNs(), n});
}

struct Outcome {
    int64_t received = 0;
    int64_t wrong = 0;
    double medianMs = -1, p99Ms = -1;
};

// Pairs reads with sends purely by order: marks of 3 and 2 bytes give bytes 0 to 2 the first time
// and bytes 3 and 4 the second. Bytes beyond those sent are not counted, and with no samples the
// times stay -1.
Outcome latencies(const std::vector<int64_t>& sentNs, const std::vector<ReadMark>& marks) {
    Outcome o;
    std::vector<double> ms;
    for (const ReadMark& m : marks) {
        for (int32_t k = 0; k < m.count && size_t(o.received) < sentNs.size(); k++) {
            ms.push_back(double(m.ns - sentNs[size_t(o.received++)]) / 1e6);
        }
    }
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        o.medianMs = ms[ms.size() / 2];
        // With 1000 samples this is index 990 of the sorted times.
        o.p99Ms = ms[ms.size() * 99 / 100];
    }
    return o;
}

Outcome javaRound(int64_t total) {
    Pty pty;
    if (!pty.ok()) return {};
    // Set before runVm and overwriting the old value, since every round has a new pseudo-terminal.
    setenv("HANDEMU_SERIAL", pty.slavePath().c_str(), 1);
    std::vector<ReadMark> marks;
    marks.reserve(size_t(total));
    javaMarks = &marks;
    std::vector<int64_t> sentNs;
    // Sending waits for the program's "open" line, so the pace starts only then.
    whenConsoleShows("open\n", 1, [&] { sentNs = pacedSend(pty.master(), total); });
    VmRunOptions o;
    o.classPath = BENCH_CLASSES_DIR;
    o.mainClass = "serialbench.Reader";
    o.arguments = std::to_string(total);
    o.beforeRun = [] { bindTestNative("serialbench/Reader", "(I)V+got", benchGot); };
    VmRunResult r = runVm(o);
    std::smatch m;
    if (!std::regex_search(r.console, m, std::regex("result (\\d+) (\\d+)"))) {
        std::fprintf(stderr, "%s\n", r.console.c_str());
        return {};
    }
    Outcome out = latencies(sentNs, marks);
    out.wrong = std::stoll(m[2]);
    // The program's own count must agree with the marks. If not, -1 can never equal the total and
    // main reports the failure.
    if (std::stoll(m[1]) != out.received) out.received = -1;
    return out;
}

// The reference: poll and read on the raw slave of a pseudo-terminal.
Outcome cRound(int64_t total) {
    Pty pty;
    if (!pty.ok()) return {};
    const int fd = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    termios t{};
    tcgetattr(fd, &t);
    // Without raw mode the terminal would hold input back until a line end, echo it and translate
    // some bytes.
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    std::vector<ReadMark> marks;
    marks.reserve(size_t(total));
    std::vector<int64_t> sentNs;
    std::thread peer([&] { sentNs = pacedSend(pty.master(), total); });
    int64_t done = 0, wrong = 0;
    uint8_t b[256];
    while (done < total) {
        pollfd p{fd, POLLIN, 0};
        // Ten seconds of silence end the round short of the total, which main treats as a loss.
        if (poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = read(fd, b, sizeof b);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        marks.push_back({bench::monotonicNs(), int32_t(n)});
        for (ssize_t k = 0; k < n; k++) wrong += b[k] != patternAt(done + k);
        done += n;
    }
    // sentNs is filled by the peer thread, so it may be read only after the join.
    peer.join();
    close(fd);
    Outcome out = latencies(sentNs, marks);
    out.wrong = wrong;
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    // The default of 262144 bytes takes about 23 seconds for each side of each round.
    const int64_t total = argc > 2 ? std::max(1024ll, std::atoll(argv[2])) : 256 * 1024;
    std::vector<double> ours, theirs, extra;
    for (int i = 0; i < rounds; i++) {
        const Outcome j = javaRound(total);
        const Outcome c = cRound(total);
        std::printf("round %d: Java %lld of %lld bytes, %lld wrong, median %.3f ms, p99 %.3f ms; "
                    "C %lld bytes, %lld wrong, median %.3f ms, p99 %.3f ms\n",
                    i + 1, (long long)j.received, (long long)total, (long long)j.wrong, j.medianMs,
                    j.p99Ms, (long long)c.received, (long long)c.wrong, c.medianMs, c.p99Ms);
        if (j.received != total || j.wrong != 0 || c.received != total || c.wrong != 0) {
            std::fprintf(stderr, "a byte was lost or changed\n");
            return 1;
        }
        ours.push_back(j.medianMs);
        theirs.push_back(c.medianMs);
        // The difference is taken within each round, so its median need not equal the difference
        // of the two medians printed beside it.
        extra.push_back(j.medianMs - c.medianMs);
    }
    const double o = bench::Rounds::median(ours), t = bench::Rounds::median(theirs);
    std::printf("byte-to-read latency at 11,520 bytes/s over %lld bytes: Java %.3f ms, C reader "
                "%.3f ms, ratio %.2f, Java %.3f ms more (target under 5 ms more)\n",
                (long long)total, o, t, t > 0 ? o / t : 0.0, bench::Rounds::median(extra));
    return 0;
}
