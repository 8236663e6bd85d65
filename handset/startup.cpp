/*
 * Turns the command line into settings, loads an optional native library and runs the emulator on
 * two threads. The first thread builds the window and runs its message loop; the VM thread waits
 * on the ready flag until that window is shown, then boots the main class. The shared settings
 * must therefore be complete before startupSetWindowReady. When the VM ends, it publishes its
 * status and stops the message loop, and the status travels back through uiThreadMain and
 * emulatorMain. If the loop ends first, the process exits with 1 without joining the VM thread.
 */
#include "handset/startup.h"

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "handset/services/console.h"
#include "handset/services/fs.h"
#include "handset/services/ksc5601.h"
#include "handset/shell.h"
#include "platform/event_queue.h"
#include "port/audio/audio_output.h"
#include "port/hostlib.h"
#include "port/hostthread.h"
#include "port/hosttimer.h"
#include "vm/applet.h"
#include "vm/boot.h"
#include "vm/osdep.h"

namespace {

struct ReadyFlag {
    std::mutex mutex;
    std::condition_variable set;
    bool ready = false;
};
ReadyFlag& readyFlag() {
    // Allocated once and never freed, so it stays usable while static objects are destroyed at
    // exit.
    static ReadyFlag* flag = new ReadyFlag;
    return *flag;
}

std::atomic<bool> vmReturned{false};
std::atomic<int> vmStatus{0};

bool startsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

void vmThreadMain(void*) {
    startupWaitWindowReady();
    // The launcher and the skin have had their say on the heap by now.
    const StartupSettings& s = startupSettings();
    osDepSetHeapSize(s.heapSize);
    // The command line and the launcher give UTF-8; the handset's text is KS C 5601.
    std::string arguments = utf8ToKsc(s.argumentText);
    MV_startVM(0, s.mainClass.c_str(), s.classPath.empty() ? nullptr : s.classPath.c_str(),
               arguments.c_str());
    // The order matters: status first, then the flag, then the quit request. The window thread
    // reads vmStatus only after it sees vmReturned, and it tests that flag only once its loop has
    // ended.
    vmStatus = vmExitStatus();
    vmReturned = true;
    shellQuitMessageLoop();
}

void printUsage() {
    osDepPrintf("Usage: Handemu [-classpath <jar>] [-HEAPSIZE=<KB>] [-SKIN=<skin file>] "
                "[-DLL=<library>] <main class> [arguments...]\n");
}

} // namespace

int64_t leadingDecimal(const char* text) {
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<int64_t>(value * 10 + (*text - '0'), INT32_MAX);
    return negative ? -value : value;
}

StartupSettings& startupSettings() {
    static StartupSettings* settings = new StartupSettings;
    return *settings;
}

// For "Handemu -classpath a.jar Main x", i steps from 1 over the path to 3, the index of Main. A
// "-classpath" with nothing after it returns argc, as if no main class was given.
int cmdlineScanOptions(int argc, char** argv, StartupSettings& settings) {
    int i = 1;
    while (i < argc && argv[i][0] == '-') {
        if (std::strcmp(argv[i], "-classpath") == 0) {
            if (i + 1 >= argc) return argc;
            settings.classPath = argv[++i];
        }
        ++i;
    }
    return i < argc ? i : argc;
}

// Checks run in a fixed order and the first failure returns, so settings may be only partly filled
// unless the status is Ok. The option loops below cover the whole list, while "-classpath" counts
// only before the main class.
CmdlineResult cmdlineRead(int argc, char** argv, StartupSettings& settings) {
    CmdlineResult result;
    if (argc < 3) {
        settings.launcherMode = true;
        result.status = CmdlineStatus::Launcher;
        return result;
    }
    settings.launcherMode = false;
    int mainIndex = cmdlineScanOptions(argc, argv, settings);
    if (mainIndex < argc) settings.mainClass = argv[mainIndex];
    // A final "-TCKREPEAT" is cut off here, after the main class is located, so it never reaches
    // the program's arguments.
    if (std::strcmp(argv[argc - 1], "-TCKREPEAT") == 0) --argc;

    settings.skinPath = "./WIPISkines/default.skin";
    settings.heapSize = 524288;
    for (int i = 1; i < argc; ++i) {
        if (!startsWith(argv[i], "-HEAPSIZE=")) continue;
        // "-HEAPSIZE=512" gives 512 * 1024 = 524288 bytes. Text without digits gives 0 and is
        // refused as too small; 90 is the smallest value accepted. There is no break, so the last
        // of several sizes wins, but each must be in range.
        int64_t bytes = leadingDecimal(argv[i] + 10) * 1024;
        settings.heapSizeGiven = true;
        if (bytes < kHeapMinBytes) {
            result.status = CmdlineStatus::HeapTooSmall;
            return result;
        }
        if (bytes > static_cast<int64_t>(kHeapMaxKb) * 1024) {
            result.status = CmdlineStatus::HeapTooLarge;
            return result;
        }
        settings.heapSize = static_cast<int32_t>(bytes);
    }
    bool skinSeen = false;
    // Unlike the heap size, the first "-SKIN=" wins and later ones are ignored.
    for (int i = 1; i < argc && !skinSeen; ++i) {
        if (!startsWith(argv[i], "-SKIN=")) continue;
        skinSeen = true;
        settings.skinPath = argv[i] + 6;
        if (settings.skinPath.size() > kSkinPathMax) {
            result.status = CmdlineStatus::SkinPathTooLong;
            return result;
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (!startsWith(argv[i], "-DLL=")) continue;
        result.hasDll = true;
        result.dllName = argv[i] + 5;
        break;
    }

    // Options stay in the argument list: one after the main class is applied and passed on.
    settings.argumentText.clear();
    for (int i = mainIndex + 1; i < argc; ++i) {
        if (i > mainIndex + 1) settings.argumentText += ' ';
        settings.argumentText += argv[i];
    }
    // The limit applies to the converted text: 100 Hangul syllables take 300 bytes in UTF-8 but
    // 200 in KS C 5601, and pass.
    if (utf8ToKsc(settings.argumentText).size() > kArgumentTextMax) {
        result.status = CmdlineStatus::ArgumentsTooLong;
        return result;
    }
    if (settings.mainClass.empty()) result.status = CmdlineStatus::NoMainClass;
    return result;
}

void cmdlinePrintError(CmdlineStatus status) {
    switch (status) {
    case CmdlineStatus::Ok:
    case CmdlineStatus::Launcher: break;
    case CmdlineStatus::HeapTooSmall:
        // The 90 is kHeapMinBytes / 1024 written out; change both together.
        osDepPrintf(ksc("오류: Heap크기는 최소 %dKB이상이어야 합니다."), 90);
        break;
    case CmdlineStatus::HeapTooLarge:
        osDepPrintf(ksc("오류: Heap크기는 최대  %dKB까지 사용하실 수 있습니다.\n"), kHeapMaxKb);
        break;
    case CmdlineStatus::NoMainClass:
        osDepPrintf("No main class given: every argument is an option.\n");
        printUsage();
        break;
    case CmdlineStatus::ArgumentsTooLong:
        osDepPrintf("The arguments after the main class are longer than %zu characters.\n",
                    kArgumentTextMax);
        break;
    case CmdlineStatus::SkinPathTooLong:
        osDepPrintf("The -SKIN= path is longer than %zu characters.\n", kSkinPathMax);
        break;
    }
}

int emulatorMain(int argc, char** argv) {
    StartupSettings& s = startupSettings();

    uint32_t periodMin = 1, periodMax = 1000000;
    if (!hostTimerGetDevCaps(&periodMin, &periodMax)) {
        osDepPrintf("hahahah... getting timer resultion fail\n");
        // Both values are set again so that nothing a failed query left behind is used.
        periodMin = 1;
        periodMax = 1000000;
    }
    s.maxTimerPeriod = periodMax;
    // A reported minimum of 0 becomes 1, and the result never exceeds periodMax.
    s.timerPeriod = std::min(std::max<uint32_t>(periodMin, 1), periodMax);
    osDepSetTimerRange(s.timerPeriod, s.maxTimerPeriod);

    CmdlineResult command = cmdlineRead(argc, argv, s);
    // Launcher is not an error: start-up goes on, and uiThreadMain runs the launcher before it
    // loads the skin.
    if (command.status != CmdlineStatus::Ok && command.status != CmdlineStatus::Launcher) {
        cmdlinePrintError(command.status);
        emulatorExit(1);
    }
    if (command.hasDll) {
        if (const char* problem = appletLibraryFileProblem(command.dllName.c_str())) {
            osDepPrintf("Can Not Load DLL! %s\n%s\n", command.dllName.c_str(), problem);
            emulatorExit(1);
        }
        void* library = hostLoadLibrary(command.dllName.c_str());
        if (!library) {
            osDepPrintf("Can Not Load DLL! %s\n", command.dllName.c_str());
            osDepPrintf("%s\n", hostLibraryError());
            emulatorExit(1);
        }
        MV_bindDeveloperDll(library);
    }

    // The lock and the developer library are set up before the VM thread exists, so that thread
    // finds both in place.
    osDepLockInit();
    // The directories exist before the VM thread starts: the boot reads "/W/sys_dll_info".
    for (const char* dir : {"/W", "/W/pri", "/W/sh", "/W/sys"}) MH_fsMkdir(dir);

    HostThread vmThread;
    if (!vmThread.start(vmThreadMain, nullptr, kVmThreadStackBytes)) {
        osDepPrintf("Can not start the VM thread\n");
        emulatorExit(1);
    }
    // Favour the VM over painting and input.
    hostLowerCurrentThreadPriority();
    int status = uiThreadMain(argc > 0 ? argv[0] : nullptr);
    // Reached only when the VM has ended, since uiThreadMain leaves the process in its other
    // cases. The join lets vmThreadMain finish before the status is returned.
    vmThread.join();
    return status;
}

int uiThreadMain(const char* argv0) {
    const StartupSettings& s = startupSettings();
    shellInit(argv0);
    shellCreateBeepThread();
    shellSelectBuiltinKeyTable();
    shellCreateWindow();
    if (s.launcherMode) shellRunLauncher();
    // s refers to the live settings, so this uses the skin path as it stands after the launcher
    // has run.
    int skin = shellLoadSkin(s.skinPath.c_str());
    bool ma3 = shellBindMa3();
    osDepPrintf(ma3 ? "Loaded the MA3 DLL...\n" : "Can not load the MA3 DLL !\n");
    // Tested only now, so the MA3 message is printed even when the skin failed to load.
    if (skin != 0) emulatorExit(1);
    std::string why;
    if (!shellLoadPicture(&why)) {
        osDepPrintf("ERROR :Phone Image %s is not found\n", shellPictureFile());
        if (!why.empty()) osDepPrintf("%s: %s\n", shellPictureFile(), why.c_str());
        emulatorExit(1);
    }
    shellShowWindow();
    shellClearLcd();
    shellCreateMidiSequencer();
    // From here the VM thread may run, so the picture, the cleared LCD and the MIDI sequencer must
    // be ready above this line.
    startupSetWindowReady();
    shellLightBacklight();
    shellRunMessageLoop();

    if (vmReturned) {
        // The VM has ended: the process ends with its status once the window is gone.
        shellTeardown();
        audioClose();
        return vmStatus;
    }
    // The window was closed, or File > Exit.
    if (ma3) shellStopMa3();
    osDepPrintf(ksc("RVK을 종료합니다.\n"));
    osDepShutdown();
    // The VM thread may still be running, so the process ends here instead of returning to the
    // join in emulatorMain.
    emulatorExit(1);
}

void startupSetWindowReady() {
    ReadyFlag& f = readyFlag();
    {
        std::lock_guard<std::mutex> guard(f.mutex);
        f.ready = true;
    }
    // Notifying after the guard is released lets the woken thread take the mutex at once.
    f.set.notify_all();
    osDepWakeVm();
}

void startupWaitWindowReady() {
    ReadyFlag& f = readyFlag();
    std::unique_lock<std::mutex> lock(f.mutex);
    // The predicate covers a flag set before the wait began as well as spurious wake-ups. Nothing
    // clears ready, so later calls return at once.
    f.set.wait(lock, [&f] { return f.ready; });
}
