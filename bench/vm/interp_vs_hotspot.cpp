// Runs the Java kernels of java/bench/Kernels on this VM and on HotSpot's interpreter
// (java -Xint -XX:+UseSerialGC) from the same class files, kernel by kernel and side by side
// (ours, theirs, ours, theirs ...), and prints each kernel's time per run, the ratio of the
// best runs and the geometric mean of the ratios. Each side repeats a kernel for at least the
// given time and times it with its own monotonic nanosecond clock (bench.Clock).
//
//   vm_interp_bench [--rounds N] [--ms MS] [kernel ...]
//   vm_interp_bench --count KERNEL N     this VM only, N runs (for callgrind)
//   vm_interp_bench --list               the kernels' names
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/vm/vm_run.h"
#include "vm/nativestack.h"

namespace {

extern "C" void clockNanos() {
    nativePushLong(std::chrono::duration_cast<std::chrono::nanoseconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count());
}

struct Sample {
    bool ok = false;
    double runs = 0;
    double nanos = 0;
    std::string result;
    double perRun() const { return nanos / runs; }
};

Sample parse(const std::string& output, const std::string& kernel) {
    std::istringstream in(output);
    std::string word, name;
    Sample s;
    while (in >> word) {
        if (word == "kernel" && in >> name >> s.runs >> s.nanos >> s.result && name == kernel) {
            s.ok = s.runs > 0 && s.nanos > 0;
        }
    }
    return s;
}

std::string runOurs(const std::string& arguments) {
    VmRunOptions options;
    options.classPath = BENCH_CLASSES_DIR;
    options.mainClass = "bench.Kernels";
    options.arguments = arguments;
    // The largest heap the emulator offers (-HEAPSIZE=1228): the kernels' garbage is collected.
    options.heapBytes = 1228 * 1024;
    options.beforeRun = [] {
        if (!bindTestNative("bench/Clock", "()J+nanos", clockNanos)) {
            std::fprintf(stderr, "cannot bind bench.Clock.nanos\n");
        }
    };
    VmRunResult vm = runVm(options);
    return programOutput(vm.console);
}

std::string runTheirs(const std::string& arguments) {
    std::string command = std::string(JAVA_BINARY) + " -Xint -XX:+UseSerialGC -cp " +
                          JDK_CLOCK_DIR + ":" + BENCH_CLASSES_DIR + " bench.Kernels " + arguments;
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) {
            out.append(buffer, n);
        }
        pclose(p);
    }
    return out;
}

std::vector<std::string> kernelNames() {
    std::vector<std::string> names;
    std::istringstream in(runOurs(""));
    std::string word, name;
    while (in >> word >> name) {
        if (word == "name") {
            names.push_back(name);
        }
    }
    return names;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    long ms = 300;
    std::vector<std::string> kernels;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (a == "--ms" && i + 1 < argc) {
            ms = std::atol(argv[++i]);
        } else if (a == "--list") {
            for (const std::string& name : kernelNames()) {
                std::printf("%s\n", name.c_str());
            }
            return 0;
        } else if (a == "--count" && i + 2 < argc) {
            std::string kernel = argv[i + 1];
            std::string out = runOurs(kernel + " count " + argv[i + 2]);
            Sample s = parse(out, kernel);
            std::printf("%s", out.c_str());
            return s.ok ? 0 : 1;
        } else {
            kernels.push_back(a);
        }
    }
    if (kernels.empty()) {
        kernels = kernelNames();
    }
    if (kernels.empty()) {
        std::fprintf(stderr, "the kernels did not start on this VM\n");
        return 1;
    }
    std::printf("%-16s %14s %14s %8s   (best of %d rounds, each at least %ld ms a side)\n",
                "kernel", "Handemu ns/run", "-Xint ns/run", "ratio", rounds, ms);
    double logSum = 0;
    int count = 0;
    bool failed = false;
    for (const std::string& kernel : kernels) {
        std::string arguments = kernel + " time " + std::to_string(ms);
        double best[2] = {0, 0};
        std::string results[2];
        bool ok = true;
        for (int r = 0; r < rounds && ok; r++) {
            for (int side = 0; side < 2; side++) {
                Sample s = parse(side == 0 ? runOurs(arguments) : runTheirs(arguments), kernel);
                if (!s.ok) {
                    ok = false;
                    break;
                }
                if (best[side] == 0 || s.perRun() < best[side]) {
                    best[side] = s.perRun();
                }
                results[side] = s.result;
            }
        }
        if (!ok) {
            std::printf("%-16s %14s\n", kernel.c_str(), "a side did not run");
            failed = true;
            continue;
        }
        if (results[0] != results[1]) {
            std::printf("%-16s results differ: %s, %s\n", kernel.c_str(), results[0].c_str(),
                        results[1].c_str());
            failed = true;
        }
        double ratio = best[0] / best[1];
        logSum += std::log(ratio);
        count++;
        std::printf("%-16s %14.0f %14.0f %8.3f\n", kernel.c_str(), best[0], best[1], ratio);
        std::fflush(stdout);
    }
    if (count) {
        std::printf("%-16s %14s %14s %8.3f\n", "geometric mean", "", "", std::exp(logSum / count));
    }
    return failed ? 1 : 0;
}
