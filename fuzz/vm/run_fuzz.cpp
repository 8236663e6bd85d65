// Runs a class file as the main class of a program on the VM: libFuzzer mutates a small valid
// class file (its fields and code), the loader's checks take what they take, and whatever
// gets through runs with every reference check of the interpreter in place. A run that has
// not ended after 200 ms is stopped (the request is seen at the next backward branch).
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "tests/vm/vm_run.h"
#include "vm/thread.h"

namespace {

const std::string& folder() {
    static const std::string dir = [] {
        char name[] = "/tmp/vm_run_fuzz.XXXXXX";
        if (!mkdtemp(name)) {
            std::abort();
        }
        return std::string(name);
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) {
        return 0;
    }
    std::ofstream(folder() + "/Fuzz.class", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::milliseconds(200), [&] { return done; })) {
            vmRequestSet(VMREQ_LEAVE);
        }
    });
    VmRunOptions options;
    options.classPath = folder();
    options.mainClass = "Fuzz";
    options.heapBytes = 256 * 1024;
    runVm(options);
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    watchdog.join();
    return 0;
}
