// Clets: a program's "client.dll" and the "-DLL=" library bound through __setnEnv, their
// natives found by export name, refused libraries, and unloading with nothing left behind.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "handset/services/fs.h"
#include "platform/event_queue.h"
#include "platform/nenv.h"
#include "port/hostlib.h"
#include "tests/handset/handemu_run.h"
#include "tests/vm/vm_run.h"
#include "vm/class_records.h"
#include "vm/hashset.h"
#include "vm/java_string.h"
#include "vm/nativestack.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/thread.h"
#include "vm/timer.h"

namespace {

namespace fs = std::filesystem;

const std::string kArchives = CLET_ARCHIVES;

// What the Clet program prints, whichever build of the test Clet answers.
std::string cletOutput(const char* flavour) {
    // The flavour at the start of the first line is the only difference between the builds, so it
    // tells which library answered.
    return std::string(flavour) +
           " set=1 same=1 mn=1\nadd 42\ntwice 42 2199023255552\nhello clet\nsum 10\nodd 42\n"
           "caught from C\nmissing throws Error\n";
}

// Global because the launcher's natives are plain functions without access to the fixture; SetUp
// points it at the running test's own directory.
fs::path temporaryDir;

bool mapped(const std::string& what) {
    return readTextFile("/proc/self/maps").find(what) != std::string::npos;
}

std::string temporaryEntries() {
    // A space follows each name, so one file reads "cletapp_jar_0.dll " and an empty directory "".
    std::string names;
    for (const auto& e : fs::directory_iterator(temporaryDir)) {
        names += e.path().filename().string() + " ";
    }
    return names;
}

extern "C" void launchStart() {
    char path[256];
    rvk_stringToCString(nativePop(), path, sizeof path);
    ThreadRecord* main = nullptr;
    // The answer goes back to the Java caller as the int that start returns; the launcher's output
    // shows it as "started 1".
    nativePush(uint32_t(
        MV_programStart(5, path, nullptr, "cletapp.Main", rvk_makeArgs(""), &main, PRGTYPE_CAPP)));
}
extern "C" void launchStopPending() {
    nativePush(pendingStopIndex != kNoPendingStop);
}
// Program 1's record of a native that its library implements.
const MethodRecord* cletNative(const char* key) {
    // Null when program 1 has no class table or has not got the class in it, so callers must
    // check.
    HashSet* table = vmPrograms[1].classTable;
    auto* cls = table ? static_cast<ClassSlot*>(hashSetFind(table, "cletapp/Natives")) : nullptr;
    return cls ? rvk_findMethod(cls, key) : nullptr;
}
std::string bindingState;
extern "C" void launchStopEnd() {
    // The class records outlive the unloading; what they cached of the library must not.
    const MethodRecord* add = cletNative("(II)I+add");
    // Read before the stop and again after it through the same record: without the "yes" first, a
    // "no" afterwards could also mean that the native was never bound.
    bool before = add && add->appletNative;
    MV_commProgramStopEnd();
    bindingState = std::string("add bound ") + (before ? "yes" : "no") + ", after the stop " +
                   (add && add->appletNative ? "yes" : "no");
}
extern "C" void launchLibraryState() {
    // Runs as a native of the launcher, so the mapping and the temporary files are looked at while
    // the VM is still up, after launchStopEnd has filled bindingState.
    std::string state = bindingState + ", " +
                        (mapped("cletapp_jar_") ? "still mapped" : "unmapped") +
                        ", temporary files: [" + temporaryEntries() + "]";
    nativePush(rvk_newString(state.data(), int32_t(state.size())));
}

void bindLaunch() {
    // The keys are the method's descriptor, a plus sign and its name, the same form that
    // cletNative looks up.
    std::string unbound = bindTestNatives(
        "cletapp/Launch", {
                              {"(Ljava/lang/String;)I+start", launchStart},
                              {"()Z+stopPending", launchStopPending},
                              {"()V+stopEnd", launchStopEnd},
                              {"()Ljava/lang/String;+libraryState", launchLibraryState},
                          });
    EXPECT_EQ(unbound, "");
}

// Gives each test a fresh directory with a file system root W, the Clet's archive installed below
// it and an empty temporary directory, so whatever a library load leaves behind can be listed
// exactly.
class CletBinding : public ::testing::Test {
protected:
    void SetUp() override {
        // An array, not a pointer to a literal, because mkdtemp writes the final name over the X
        // characters.
        char pattern[] = "/tmp/handemu-clet-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        temporaryDir = dir_ / "tmp";
        fs::create_directories(temporaryDir);
        // Must be set before the VM starts: temporary copies of libraries then land where
        // temporaryEntries looks.
        setenv("TMPDIR", temporaryDir.c_str(), 1);
        MH_fsSetRoot((dir_ / "W").string());
        fs::path app = dir_ / "W/apps/clet";
        fs::create_directories(app);
        fs::copy_file(kArchives + "/cletapp.jar", app / "cletapp.jar");
        char env[64] = {};
        // The path starts at offset 16 of a 64-byte record. The array is zeroed first, so the
        // bytes around the path are 0 and do not vary between runs.
        std::strcpy(env + 16, "/W/pri/clet/");
        std::ofstream(app / "__env__", std::ios::binary).write(env, sizeof env);
    }
    void TearDown() override {
        // The environment and the root belong to the whole process, so they are put back before
        // the directory they point to is removed.
        unsetenv("TMPDIR");
        MH_fsSetRoot("W");
        fs::remove_all(dir_);
    }
    VmRunResult run(const std::string& archive, const char* mainClass,
                    std::function<void()> before = {}, const char* arguments = "") {
        VmRunOptions o;
        o.classPath = kArchives + "/" + archive;
        o.mainClass = mainClass;
        o.arguments = arguments;
        o.heapBytes = 1u << 20;
        o.beforeRun = before;
        return runVm(o);
    }
    fs::path dir_;
};

TEST_F(CletBinding, NativesOfTheArchivesLibraryAreFoundByTheirExportNames) {
    std::string duringRun;
    // The hook lists the directory while the VM is up, and the last check lists it again after the
    // run. A copy removed only at shutdown would pass the second check but not the first.
    VmRunResult r = run("cletapp.jar", "cletapp.Main", [&] { duringRun = temporaryEntries(); });
    EXPECT_EQ(programOutput(r.console), cletOutput("jar")) << r.console;
    EXPECT_NE(r.console.find("Not Found Method:Java_cletapp_Natives_missing\n"), std::string::npos);
    // Loaded from a private copy that was removed at once.
    EXPECT_EQ(duringRun, "");
    EXPECT_EQ(temporaryEntries(), "");
}

TEST_F(CletBinding, UnloadedWhenItsProgramStopsWithNothingLeftAndLoadedAgain) {
    std::string round =
        cletOutput("jar") +
        "started 1\nadd bound yes, after the stop no, unmapped, temporary files: []\n";
    // Both boots happen in one process, so the second also shows that the first left nothing that
    // keeps the library from being loaded and bound again.
    for (int boot = 0; boot < 2; boot++) {
        VmRunResult r = run("launcher.jar", "cletapp.Launch", bindLaunch);
        EXPECT_EQ(programOutput(r.console), round) << r.console;
        EXPECT_NE(r.console.find("DLL unLoaded\n"), std::string::npos);
    }
}

// MC_kernelExit ends the Clet's program, not the one that started it.
TEST_F(CletBinding, KernelExitEndsOnlyTheCletsOwnProgram) {
    // The launcher's main class receives the Clet's class name as its argument and runs it as
    // program 1. The missing "still here" shows that the exit call did not return to the Clet, and
    // "programs left 1" that its starter remained.
    VmRunResult r = run("launcher.jar", "org.kwis.msp.lcdui.Main", {}, "cletapp.Exits");
    const std::string out = programOutput(r.console);
    EXPECT_NE(out.find("quitting\n"), std::string::npos) << r.console;
    EXPECT_EQ(out.find("still here"), std::string::npos) << r.console;
    EXPECT_NE(out.find("program 1 ended with 3, programs left 1\n"), std::string::npos)
        << r.console;
}

TEST_F(CletBinding, FilesPlantedWhereTheLibraryOnceWentAreNeitherLoadedNorWritten) {
    // The name made of the archive path and the serial, in the shared temporary directory: a
    // library planted there, or a link to a file of the user's.
    fs::path planted = temporaryDir / "cletapp_jar_0.dll";
    // Lies outside temporaryDir, so it does not appear in temporaryEntries.
    fs::path victim = dir_ / "victim";
    std::ofstream(victim) << "the user's own file";
    struct {
        const char* what;
        std::function<void()> plant;
    } cases[] = {
        {"another library", [&] { fs::copy_file(DLL_CLET, planted); }},
        {"a link", [&] { fs::create_symlink(victim, planted); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        // Reading follows a link, so in the second case this is the victim's text, and the
        // comparison after the run would notice a write through the link.
        std::string before = readTextFile(planted.string());
        VmRunResult r = run("cletapp.jar", "cletapp.Main");
        EXPECT_EQ(programOutput(r.console), cletOutput("jar")) << r.console;
        EXPECT_EQ(readTextFile(planted.string()), before);
        // The planted file is still there and is the only one: the library's real temporary copy
        // has gone.
        EXPECT_EQ(temporaryEntries(), "cletapp_jar_0.dll ");
        // Frees the name for the next case, since neither the copy nor the link could be made over
        // an existing file. For a link only the link goes, not the victim.
        fs::remove(planted);
    }
    EXPECT_EQ(readTextFile(victim.string()), "the user's own file");
}

// Clet timer events as the VM posts them, each checked on the VM thread against the Clet's
// own records.
std::string timerEvents;
// Takes the place of the VM's event poster and writes each event down. The id is turned back into
// a record pointer and compared with the Clet's exported array, giving 0 or 1 for the first two
// records and -1 for anything else or when the array is not found.
int recordTimerEvent(int32_t target, int32_t code, int32_t id, int32_t param) {
    auto* records =
        static_cast<MCTimer*>(hostGetProcAddress(vmPrograms[target].appletModule, "cletTimers"));
    MCTimer* timer = nEnvTimerOfEvent(nEnvTable(), id);
    int which = records && timer == &records[0] ? 0 : records && timer == &records[1] ? 1 : -1;
    timerEvents += "(" + std::to_string(target) + "," + std::to_string(code) + ",timer " +
                   std::to_string(which) + "," + std::to_string(param) + ") ";
    return 1;
}

TEST_F(CletBinding, TimersSetThroughTheTableExpireWithAnIdThatLeadsBackToTheRecord) {
    timerEvents.clear();
    VmRunResult r =
        run("cletapp.jar", "cletapp.Timers", [] { appletTimerEventPoster = recordTimerEvent; });
    // The poster is a global of the process; left in place, the recorder would swallow the timer
    // events of later tests.
    appletTimerEventPoster = MN_postProgramEvent;
    EXPECT_EQ(programOutput(r.console), "set again -1\nslept\n") << r.console;
    // The unset timer never expires; the program's timers go with it.
    EXPECT_EQ(timerEvents, "(0,4097,timer 0,77) ");
    EXPECT_EQ(r.console.find("is not supported"), std::string::npos) << r.console;
}

// The library paths mapped into this process that contain the name.
std::set<std::string> mappedPaths(const std::string& name) {
    std::set<std::string> paths;
    std::istringstream maps(readTextFile("/proc/self/maps"));
    std::string line;
    while (std::getline(maps, line)) {
        // The path is the last field of a line and the fields before it hold no slash, so it runs
        // from the first slash to the end. A library has one line for each mapped segment; the set
        // folds those into one entry, so its size counts loaded copies.
        if (size_t at = line.find('/');
            at != std::string::npos && line.find(name) != std::string::npos) {
            paths.insert(line.substr(at));
        }
    }
    return paths;
}

TEST_F(CletBinding, ReBootFreesTheLibrariesOfTheProgramsThatRan) {
    // The Clet's last line of output triggers both events: its first appearance makes the VM boot
    // again, its second ends the run. That is why the output is expected twice.
    whenConsoleShows("missing throws Error\n", 1, [] { MV_postHandsetEvent(14, 0); });
    whenConsoleShows("missing throws Error\n", 2, [] { MV_postHandsetEvent(1, 0); });
    VmRunResult r = run("cletapp.jar", "cletapp.Main", {}, "wait");
    EXPECT_EQ(programOutput(r.console), cletOutput("jar") + cletOutput("jar")) << r.console;
    // Only the second boot's copy is still loaded (the VM's stop frees nothing).
    EXPECT_EQ(mappedPaths("cletapp_jar_").size(), 1u);
    EXPECT_EQ(temporaryEntries(), "");
}

TEST_F(CletBinding, NativesAreBoundFromTheLibraryOfTheProgramThatDeclaresTheirClass) {
    // A boot library program holds the Clet's classes and its library; the system program,
    // whose own archive brings no library, calls them.
    std::string path = "/W/apps/clet/cletapp.jar";
    // Built from a list of characters because a string literal would end at its first zero byte.
    // The third byte is the path's length plus one, here 24 + 1 = 25, which takes in the first of
    // the zeros appended after the path.
    std::string list = {1, 0, char(path.size() + 1)};
    list += path;
    list += std::string{0, 0, 0};
    std::ofstream(dir_ / "W/sys_dll_info", std::ios::binary) << list;
    // The class path names only the launcher's archive, so cletapp.Main and its natives have to
    // come from the boot library.
    VmRunResult r = run("launcher.jar", "cletapp.Main");
    EXPECT_EQ(programOutput(r.console), cletOutput("jar")) << r.console;
}

TEST_F(CletBinding, LibraryWithoutSetnEnvFailsItsProgramsStart) {
    VmRunResult r = run("nosetnenv.jar", "cletapp.Main");
    EXPECT_FALSE(r.booted);
    EXPECT_NE(r.console.find("Error! DLL format Error... __setnEnv!\n"), std::string::npos);
    // A refused library must not leave its temporary copy behind either.
    EXPECT_EQ(temporaryEntries(), "");
}

TEST_F(CletBinding, WindowsLibraryIsRefusedAndItsProgramDoesNotStart) {
    VmRunResult r = run("windows.jar", "cletapp.Main");
    EXPECT_FALSE(r.booted);
    EXPECT_NE(r.console.find("client.dll of " + kArchives +
                             "/windows.jar: a Windows library (PE); Clets for Handemu are x86-64 "
                             "ELF shared objects\n"),
              std::string::npos)
        << r.console;
    EXPECT_EQ(temporaryEntries(), "");
}

// Starts the real binary as a child process, which the tests of -DLL= need: it is a command line
// option, and a refused library ends the process.
HandemuRun runHandemu(const fs::path& dir, std::vector<std::string> args) {
    return runHandemuIn(HANDEMU_BINARY, dir, std::move(args));
}

TEST_F(CletBinding, DeveloperLibraryIsSearchedBeforeTheArchivesOwn) {
    HandemuRun run = runHandemu(dir_, {"-DLL=" + std::string(DLL_CLET), "-classpath",
                                       kArchives + "/cletapp.jar", "cletapp.Main"});
    EXPECT_EQ(run.status, 0) << run.out;
    // The archive on the class path brings its own library, which would print "jar"; "dll" proves
    // that the developer's was asked first.
    EXPECT_NE(programOutput(run.out).find(cletOutput("dll")), std::string::npos) << run.out;
}

TEST_F(CletBinding, RefusedDeveloperLibrariesEndTheProcessWithAReason) {
    struct {
        std::string library;
        std::string reason;
    } cases[] = {
        {WINDOWS_CLET, "a Windows library (PE); Clets for Handemu are x86-64 ELF shared objects\n"},
        {NO_SETNENV_CLET, "Error! DLL format Error... __setnEnv!\n"},
    };
    for (const auto& c : cases) {
        HandemuRun run = runHandemu(
            dir_, {"-DLL=" + c.library, "-classpath", kArchives + "/cletapp.jar", "cletapp.Main"});
        // The status shows that the process ended in an orderly way with a failure, the text that
        // it ended for the expected reason.
        EXPECT_EQ(run.status, 1) << c.library;
        EXPECT_NE(run.out.find(c.reason), std::string::npos) << run.out;
    }
}

} // namespace
