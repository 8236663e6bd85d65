/*
 * Boots the VM in the test process, interprets until the VM is left, and hands back its results
 * with the captured stdout. Watches queued by whenConsoleShows are taken over by the next runVm,
 * which gives each a host thread that polls the capture file while the VM runs on the calling
 * thread. The watch list, the threads and the end flag are process-wide, so runs must follow one
 * another and not overlap. The remaining helpers bind natives, switch the current VM thread and
 * reduce a console to what programs printed.
 */
#include "tests/vm/vm_run.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "handset/services/console.h"
#include "tests/stdout_capture.h"
#include "vm/boot.h"
#include "vm/class_table.h"
#include "vm/heap.h"
#include "vm/interp.h"
#include "vm/loader.h"
#include "vm/nativestack.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/thread.h"

const ClassImage& builtinClassImage();

namespace {

struct Watch {
    std::string marker;
    int count;
    std::function<void()> fn;
};
// Built on first use, so a watch can be queued from any static initialiser without depending on
// initialisation order.
std::vector<Watch>& pendingWatches() {
    static std::vector<Watch> watches;
    return watches;
}
std::vector<std::thread> watchThreads;
std::atomic<bool> runEnded{false};

// Overlapping matches count, since the search resumes one character after the last hit: "aa"
// occurs three times in "aaaa".
int occurrences(const std::string& text, const std::string& marker) {
    int n = 0;
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        n++;
    }
    return n;
}

// Programs started beside the first one read their environment from "__env__" next to their
// class path: no rights, a private directory of their own.
void writeTestEnvironment(const std::string& classPath) {
    // "/tmp/t/classes" gives "/tmp/t/__env__". A path without a slash has no directory to put the
    // file in and writes nothing.
    size_t slash = classPath.rfind('/');
    if (classPath.empty() || slash == std::string::npos) {
        return;
    }
    std::string path = classPath.substr(0, slash + 1) + "__env__";
    // Zeroed first: the 14-character path starts at byte 16 and its terminator lands on byte 30,
    // so the bytes on both sides stay zero.
    char env[64] = {};
    std::strcpy(env + 16, "/W/pri/vmtest/");
    // Test processes run side by side: the file appears whole or not at all.
    std::string temporary = path + "." + std::to_string(getpid());
    // The stream is a temporary that closes at the semicolon, so the bytes are written out before
    // the rename publishes them.
    std::ofstream(temporary, std::ios::binary).write(env, sizeof env);
    std::rename(temporary.c_str(), path.c_str());
}

} // namespace

// A file that cannot be opened reads as an empty string, so a watch polling it counts no markers
// and tries again.
std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

VmRunResult runVm(const VmRunOptions& options) {
    static std::once_flag once;
    std::call_once(once, [] {
        osDepLockInit();
        osDepSetTimerRange(1, 1000000);
    });
    vmClassImage = &builtinClassImage();
    setHeapSize(options.heapBytes);
    writeTestEnvironment(options.classPath);
    VmRunResult result;
    // Must exist before the watches, which poll its path, and before the boot, whose output
    // belongs to the console.
    StdoutCapture capture;
    // Still true from an earlier run; left so, the new watch threads would quit at their first
    // check.
    runEnded = false;
    for (Watch& w : pendingWatches()) {
        // The watch and the path are copied into the thread, because the list is cleared below
        // while the threads are still polling.
        watchThreads.emplace_back([w, path = capture.path()] {
            // After 30 seconds, or when the run ends, the thread gives up without calling fn; a
            // test that relies on fn must check for its effect.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!runEnded && std::chrono::steady_clock::now() < deadline) {
                if (occurrences(readTextFile(path), w.marker) >= w.count) {
                    w.fn();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    pendingWatches().clear();
    result.booted = rvk_start(options.classPath.c_str(), options.mainClass.c_str(),
                              options.arguments.c_str()) != 0;
    if (result.booted) {
        if (options.beforeRun) {
            options.beforeRun();
            // However long that took, the first thread starts with its whole time slice.
            gthread_armSlice(vmCurrentThread);
        }
        result.interpretResult = rvk_interpret();
    }
    result.exitStatus = vmExitStatus();
    // Set before the joins, or a watch whose marker never came would hold the run until its
    // deadline. The joins come before finish() so that no thread still polls the capture file.
    runEnded = true;
    for (auto& t : watchThreads) {
        t.join();
    }
    watchThreads.clear();
    result.console = capture.finish();
    // Checks in beforeRun that never ran must not pass as checked: the run ends here (the
    // benchmarks that share this file have no test framework to report to).
    if (!result.booted && options.beforeRun) {
        std::fprintf(stderr,
                     "the VM did not boot %s, so the checks to run on the VM thread did not "
                     "run:\n%s\n",
                     options.mainClass.c_str(), result.console.c_str());
        std::abort();
    }
    return result;
}

// Blank lines are dropped as well, and each line kept ends in a newline even if the console's last
// one did not.
std::string programOutput(const std::string& console) {
    // Matched against the whole line: text that merely contains a diagnostic stays, but a
    // program's line that has the full shape of one, such as a line starting with a tab, is
    // dropped.
    static const std::regex diagnostic(
        "Exeption .*|#[0-9]+ 0x.*|CATCHED BY .*|exception : .*|gthread_exit [0-9]+|"
        "MV_commProgramExit|WIPI E> .*|jarFile close|DLL unLoaded|Not Found Method:.*|"
        "Native Error: 0x[0-9a-f]+|Can Not Load DLL! .*|Total Memory : [0-9]+|Max memory Used : "
        "[0-9]+|"
        "heapStart .*| >>> start .*|ERROR:.*\\(0x[0-9a-f]+\\)  .*\\(0x[0-9a-f]+\\)|abort : .*|"
        "INVALID BYTECODE : .*|NoSuchMethodError|\\[Fatal Error\\].*|NoSuchFieldError:.*|"
        "not found .*|open fail .*|exceed max thread count!!!|prg thread full empty!!!|"
        "getobjLock Error|allocLock Error|IDB count .*|gc invoking \\.* |[* ][0-9]+ : "
        "0x.*|\t.*|All Thread Wait For Event|"
        // the socket layer's
        "\\[net\\].*|allocSocketDesc: .*|freeSocketDesc: .*|MN_netDisconnect enter!!|"
        "\\[MN_netCloseAllNetwork\\] .*|closeNetwork enter!!|\\[MN_asyncHandler\\] : .*|"
        "invalid ppp open asevent!!!|\\[auto net .*|\\[Res free\\] .*|MN_netSocket.*|"
        "resume (sent|rcv) =.*|MH_netConnect error .*|socket Full|TTL: -?[0-9]+|IP: 0x[0-9a-f]+|"
        "resolved IP count for .*|"
        // the serial layer's
        "serial Open success|serial full|unable to open the port .*|Comport Set Error|"
        "Handle the error!|File handle is not a comm handle\\.|Write Error = .*|"
        // the message store's, at every boot
        "\\[SMS\\] Init Done\\.*");
    // A thread's end is reported between two slices of another thread, which may be in the
    // middle of writing a line; take the report out wherever it fell.
    static const std::regex threadEnd("gthread_exit [0-9]+\n");
    std::istringstream in(std::regex_replace(console, threadEnd, ""));
    std::string line, out;
    while (std::getline(in, line)) {
        // These messages can stand directly before a program's text: "out of memory!!!done" keeps
        // "done". A message alone leaves an empty line, which is dropped next.
        for (const char* prefix : {"out of memory!!!", "gc op stack overflow!!!"}) {
            if (line.rfind(prefix, 0) == 0) {
                line.erase(0, std::strlen(prefix));
            }
        }
        if (line.empty() || std::regex_match(line, diagnostic)) {
            continue;
        }
        out += line;
        out += '\n';
    }
    return out;
}

bool bindTestNative(const char* className, const char* key, TestNative function) {
    ClassSlot* cls = nullptr;
    if (rvk_loadClass(&cls, className)) {
        return false;
    }
    MethodRecord* m = rvk_findMethod(cls, key);
    // A method that is not declared native is refused and left as it was.
    if (!m || !(m->accessFlags & ACC_NATIVE)) {
        return false;
    }
    m->native = function;
    return true;
}

// A failure does not stop the remaining bindings. Each failed key is followed by a space, so an
// empty answer means success.
std::string bindTestNatives(const char* className,
                            std::initializer_list<TestNativeBinding> natives) {
    std::string unbound;
    for (const TestNativeBinding& n : natives) {
        if (!bindTestNative(className, n.key, n.function)) {
            unbound += std::string(n.key) + " ";
        }
    }
    return unbound;
}

// The caller's registers are saved before the switch, and those of the thread after fn, so that
// what fn pushed or popped is kept. fn must return normally, since the switch back follows it.
void runAsThread(ThreadRecord* thread, const std::function<void()>& fn) {
    ThreadRecord* caller = vmCurrentThread;
    gthread_saveRegisters(caller);
    vmCurrentThread = thread;
    gthread_loadRegisters(thread);
    fn();
    gthread_saveRegisters(thread);
    vmCurrentThread = caller;
    gthread_loadRegisters(caller);
}

// Call it before runVm: from beforeRun it would queue for the following run, because the list has
// been taken over by then.
void whenConsoleShows(const std::string& marker, int count, std::function<void()> fn) {
    pendingWatches().push_back(Watch{marker, count, std::move(fn)});
}

void testNativeStopPending() {
    nativePush(pendingStopIndex != kNoPendingStop);
}

void testNativeProgramRunning() {
    int slot = nativePopInt();
    // The range is tested first, so a slot number outside the table answers false and is not used
    // as an index.
    nativePush(slot >= 0 && slot < programCount && vmPrograms[slot].classArea != 0);
}
