// Runs the Java kernels of java/bench/Kernels on this VM and on HotSpot's interpreter
// (java -Xint) from the same class files, and prints the time ratio of each kernel and their
// geometric mean. Each side reports the best of its rounds, timed inside the program.
//
//   vm_interp_bench [rounds] [kernel]
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "tests/vm/vm_run.h"

namespace {

std::map<std::string, long> kernelTimes(const std::string& output) {
    std::map<std::string, long> times;
    std::istringstream in(output);
    std::string word, name;
    long ms, result;
    while (in >> word) {
        if (word == "kernel" && in >> name >> ms >> result) {
            times[name] = ms;
        }
    }
    return times;
}

std::string runHotSpot(const std::string& arguments) {
    std::string command = std::string(JAVA_BINARY) + " -Xint -cp " + BENCH_CLASSES_DIR +
                          " bench.Kernels " + arguments;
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

}  // namespace

int main(int argc, char** argv) {
    std::string arguments = argc > 1 ? argv[1] : "3";
    if (argc > 2) {
        arguments += std::string(" ") + argv[2];
    }
    VmRunOptions options;
    options.classPath = BENCH_CLASSES_DIR;
    options.mainClass = "bench.Kernels";
    options.arguments = arguments;
    // The largest heap the emulator offers (-HEAPSIZE=1228): the kernels' garbage is collected.
    options.heapBytes = 1228 * 1024;
    VmRunResult vm = runVm(options);
    std::map<std::string, long> ours = kernelTimes(programOutput(vm.console));
    std::map<std::string, long> hotspot = kernelTimes(runHotSpot(arguments));
    if (ours.empty() || hotspot.empty()) {
        std::fprintf(stderr, "a side did not run:\n%s\n", vm.console.c_str());
        return 1;
    }
    std::printf("%-16s %10s %10s %8s\n", "kernel", "Handemu ms", "-Xint ms", "ratio");
    double logSum = 0;
    int count = 0;
    for (const auto& [name, ms] : ours) {
        auto other = hotspot.find(name);
        if (other == hotspot.end() || other->second <= 0 || ms <= 0) {
            std::printf("%-16s %10ld %10s\n", name.c_str(), ms, "-");
            continue;
        }
        double ratio = double(ms) / double(other->second);
        logSum += std::log(ratio);
        count++;
        std::printf("%-16s %10ld %10ld %8.2f\n", name.c_str(), ms, other->second, ratio);
    }
    if (count) {
        std::printf("%-16s %10s %10s %8.2f\n", "geometric mean", "", "", std::exp(logSum / count));
    }
    return 0;
}
