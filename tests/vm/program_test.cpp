// The program manager: programs side by side in the four slots, the two-phase exit with its
// notices, the environment's rights and directories, the heap after many starts, the
// intake of a burst of host notifications, and the dumps of a running program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "handset/services/fs.h"
#include "platform/event_queue.h"
#include "platform/nenv.h"
#include "tests/vm/vm_run.h"
#include "vm/async.h"
#include "vm/class_table.h"
#include "vm/dump.h"
#include "vm/frames.h"
#include "vm/gc.h"
#include "vm/heap.h"
#include "vm/interp.h"
#include "vm/invoke.h"
#include "vm/java_string.h"
#include "vm/nativestack.h"
#include "vm/program.h"
#include "vm/thread.h"

namespace {

namespace fs = std::filesystem;

// Pops one string handle and copies its text into host memory; a null handle gives an empty
// string. Natives with several arguments must pop them last to first.
std::string popString() {
    char text[256];
    Ref s = nativePop();
    return s ? rvk_stringToCString(s, text, sizeof text) : "";
}

void pushString(const std::string& text) {
    nativePush(rvk_newString(text.data(), int32_t(text.size())));
}

// Collects the program notices as "(target,code,p1,p2) " in the order they are posted. SetUp
// clears it, and Java code reads it through hostNotices.
std::string notices;
int recordNotice(int32_t target, int32_t code, int32_t p1, int32_t p2) {
    notices += "(" + std::to_string(target) + "," + std::to_string(code) + "," +
               std::to_string(p1) + "," + std::to_string(p2) + ") ";
    return 1;
}

void bindHost();

// The arguments come off in reverse order: argument, main class, path. They are copied into
// std::string before the start, so a collection during it cannot move the text. The result is the
// slot number or a negative code, such as -25 when the slots are full.
extern "C" void hostStart() {
    std::string argument = popString();
    std::string mainClass = popString();
    std::string path = popString();
    ThreadRecord* main = nullptr;
    int slot = MV_programStart(5, path.c_str(), nullptr, mainClass.c_str(),
                               rvk_makeArgs(argument.c_str()), &main, PRGTYPE_JAVAAPP);
    if (slot >= 0) {
        // The new program loads progs/Host into its own table: bind that copy too.
        runAsThread(main, bindHost);
    }
    nativePush(uint32_t(slot));
}
// Pushes the library's slot, which is the old slot if the archive is already loaded, or a negative
// code.
extern "C" void hostLoadLibrary() {
    std::string path = popString();
    nativePush(
        uint32_t(MV_programLoadLibrary(4, path.c_str(), nullptr, nullptr, 0, PRGTYPE_JAVADLL)));
}
extern "C" void hostLibraryCount() {
    nativePush(currentProgram()->libraryCount);
}
// First phase of an exit: the stop becomes pending and a notice with code 200 goes out. The
// program stays loaded until hostStopEnd runs the second phase.
extern "C" void hostExit() {
    int n = nativePopInt();
    nativePush(uint32_t(MV_programExit(n, 0)));
}
// Second phase: unloads what the pending stop covers and posts a notice with code 102 for the
// programs stopped. Afterwards no stop is pending.
extern "C" void hostStopEnd() {
    MV_commProgramStopEnd();
}
extern "C" void hostStopPending() {
    nativePush(pendingStopIndex != kNoPendingStop);
}
extern "C" void hostNotices() {
    pushString(notices);
}
extern "C" void hostProgramCount() {
    nativePush(uint32_t(programCount));
}
// Collects first, so the three numbers describe live data and not garbage that happens to lie
// around. Two states can then be compared as text.
std::string heapState() {
    rvk_gc();
    return "scratch top " + std::to_string(vmHeap.pSpaceTop) + ", object top " +
           std::to_string(vmHeap.oSpaceTop) + ", free handles " + std::to_string(vmHeap.freeCount);
}
std::string markedHeap;
extern "C" void hostMarkHeap() {
    markedHeap = heapState();
}
// The state is taken before the answer string is created, so that string does not count as a
// change. On a difference both states are returned, which puts the numbers into the failure
// message.
extern "C" void hostHeapSinceMark() {
    std::string now = heapState();
    pushString(now == markedHeap ? "heap as before" : markedHeap + " / " + now);
}

// The burst: every socket event is recorded; the waiting thread wakes when all are in.
std::vector<int32_t> eventsSeen;
// The number of events the waiting thread needs. It is set before the thread blocks, since
// recordSocketEvent compares against it.
size_t eventsAwaited = 0;
// Set when a thread starts to wait for the burst and cleared by the event that wakes it, so later
// events do not wake it again.
ThreadRecord* eventWaiter = nullptr;
void recordSocketEvent(int32_t, int32_t handle) {
    eventsSeen.push_back(handle);
    if (eventWaiter && eventsSeen.size() >= eventsAwaited) {
        gthread_wake(eventWaiter);
        eventWaiter = nullptr;
    }
}
// The count is checked before blocking because the events may already have been recorded. With all
// 20 in, no further event would come to wake the thread, and it would sit out the full 10 seconds.
extern "C" void hostAwaitEvents() {
    eventsAwaited = size_t(nativePopInt());
    if (eventsSeen.size() < eventsAwaited) {
        eventWaiter = vmCurrentThread;
        // Bounded, so that a lost wake-up fails the test instead of hanging it.
        gthread_blockTimeout(nullptr, 0, 10000);
    }
}
extern "C" void hostEventsSeen() {
    std::string text;
    for (int32_t v : eventsSeen) {
        text += std::to_string(v) + " ";
    }
    pushString(text);
}
extern "C" void hostDumpHere() {
    rvk_jwhere(nullptr);
}
// Dumps while the arguments are still on the stack, then drops all five words at once: one for the
// first int, two for the long, one for the second int and one for the string. The stack grows
// downwards, so adding to vmSp pops.
extern "C" void hostArgumentsOf() {
    rvk_jwhere(nullptr);
    rvk_threadList();
    vmSp += 5; // d, c, b (two words), a
}

// Binds the host functions to the copy of progs/Host that the current program sees. It must
// therefore run once for each program that calls them. Each key is the signature, a plus sign and
// the method name, and the returned text lists what could not be bound.
void bindHost() {
    std::string unbound = bindTestNatives(
        "progs/Host",
        {
            {"(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I+start", hostStart},
            {"(I)I+exit", hostExit},
            {"()V+stopEnd", hostStopEnd},
            {"()Z+stopPending", hostStopPending},
            {"()Ljava/lang/String;+notices", hostNotices},
            {"()V+markHeap", hostMarkHeap},
            {"()Ljava/lang/String;+heapSinceMark", hostHeapSinceMark},
            {"(I)V+awaitEvents", hostAwaitEvents},
            {"()Ljava/lang/String;+eventsSeen", hostEventsSeen},
            {"()I+programCount", hostProgramCount},
            {"(Ljava/lang/String;)I+loadLibrary", hostLoadLibrary},
            {"()I+libraryCount", hostLibraryCount},
            {"(IJILjava/lang/String;)V+argumentsOf", hostArgumentsOf},
            {"()V+dumpHere", hostDumpHere},
        });
    EXPECT_EQ(unbound, "");
}

// Builds the 64-byte environment file: rights in bytes 0 to 3, private directory from 16, shared
// directory from 40, the rest zero. A directory field holds 24 bytes, so a name of 24 characters
// fills it without a terminator. A smaller byte count writes a file that is cut short; it must not
// exceed 64.
void writeEnv(const fs::path& file, uint32_t rights, const char* privateDir, const char* sharedDir,
              size_t bytes = 64) {
    char env[64] = {};
    std::memcpy(env, &rights, 4);
    std::memcpy(env + 16, privateDir, std::min<size_t>(std::strlen(privateDir), 24));
    std::memcpy(env + 40, sharedDir, std::min<size_t>(std::strlen(sharedDir), 24));
    std::ofstream(file, std::ios::binary).write(env, std::streamsize(bytes));
}

// A handset root of its own with the test archive installed as three programs.
class ProgramManager : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array.
        char pattern[] = "/tmp/handemu-programs-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // Handset paths that start with /W now resolve below the temporary directory: /W/apps/a is
        // dir_/W/apps/a on the host.
        MH_fsSetRoot((dir_ / "W").string());
        for (const char* app : {"a", "b", "c"}) {
            fs::path where = dir_ / "W/apps" / app;
            fs::create_directories(where);
            fs::copy_file(PROGRAMS_JAR, where / "progs.jar");
            writeEnv(where / "__env__", 0x30, (std::string("/W/pri/") + app + "/").c_str(), "");
        }
        notices.clear();
        // Program notices go to the recorder from here on. TearDown puts the regular function
        // back, since the hook outlives the fixture.
        programPostEvent = recordNotice;
    }
    // Undoes the process-wide settings before the files go, so that later tests do not meet this
    // test's handlers or root directory.
    void TearDown() override {
        programPostEvent = MN_postProgramEvent;
        asyncSetHandlers({});
        MH_fsSetRoot("W");
        fs::remove_all(dir_);
    }
    // Runs mainClass as program 0 with a 1 MB heap. The host functions are bound before the test's
    // own hook runs, and both happen before the program's first instruction. Programs that such a
    // hook starts with MV_programStart get no bindings unless it makes them itself.
    VmRunResult run(const char* mainClass, const char* arguments = "",
                    std::function<void()> before = {}) {
        VmRunOptions o;
        o.classPath = PROGRAMS_JAR;
        o.mainClass = mainClass;
        o.arguments = arguments;
        o.heapBytes = 1u << 20;
        o.beforeRun = [before] {
            bindHost();
            if (before) {
                before();
            }
        };
        return runVm(o);
    }
    fs::path dir_;
};

TEST_F(ProgramManager, FourRunAFifthIsRefusedAndAStopUnloadsFromTheTopWithNotices) {
    VmRunResult r = run("progs.Sys");
    EXPECT_EQ(programOutput(r.console),
              "slot 1\nprograms 3\nslot 3\nfifth -25\npending true\npending false, programs 2\n"
              // The exit notice once; program 3 (the system program's child) and program 2
              // (program 1's child) stopped, each told to the system program, 2 also to 1.
              "(-3,200,2,0) (0,102,3,0) (0,102,2,0) (1,102,2,0) \n")
        << r.console;
    // Killing 3 with 2 pending changes nothing; the unloading goes from the top.
    EXPECT_NE(r.console.find("WIPI E> stop processing 9999, 2\n"), std::string::npos);
    // The second number is the program asked to stop, the first is the one already pending. Here 3
    // is asked for while 2 still waits.
    EXPECT_NE(r.console.find("WIPI E> stop processing 2, 3\n"), std::string::npos);
    EXPECT_NE(r.console.find("WIPI E> stop end 2\n"), std::string::npos);
}

// The search for a loaded archive comes before the search for a free slot. With four programs in
// the table, the known library still answers 1, while a new one gets -25. Loading it again adds no
// second link.
TEST_F(ProgramManager, ALibraryIsLinkedOnceAndFoundEvenWhenTheTableIsFull) {
    VmRunResult r = run("progs.Libs");
    EXPECT_EQ(programOutput(r.console),
              "library 1\nagain 1, linked 1\nprograms 4\nloaded one 1\nnew one -25\n")
        << r.console;
}

// Runs fn on the VM thread as program 1 (started from /W/apps/a, rights 0x30) would.
void asProgramOne(const std::function<void(ProgramRecord*)>& fn) {
    // The start must land in slot 1, because the callers work with vmPrograms[1] and expect that
    // id. If it does not, the assertion leaves this helper and fn is not run.
    ThreadRecord* main = nullptr;
    ASSERT_EQ(MV_programStart(5, "/W/apps/a/progs.jar", nullptr, "progs.Quick", rvk_makeArgs(""),
                              &main, PRGTYPE_JAVAAPP),
              1);
    runAsThread(main, [&] { fn(&vmPrograms[1]); });
}

// Where a thread's registers point: "own" for its own stack chunk, then the program whose
// main method the frame runs.
std::string registersOf(ThreadRecord* t, JavaFrame* frame, Slot* sp, Slot* locals) {
    // The chunk's bounds are read anew on each call, as a collection may have moved it. A pointer
    // kept from before the move falls outside them and shows as "other".
    auto place = [t](const void* p) {
        const void* data = chunkData(t->firstChunk);
        return p >= data && p < static_cast<const void*>(chunkTrailer(t->firstChunk)) ? "own "
                                                                                      : "other ";
    };
    std::string text = std::string(place(frame)) + place(sp) + place(locals) + "main of ";
    for (int i = 0; i < programCount; i++) {
        // The programs run the same class, but each has loaded its own copy, so the method pointer
        // tells them apart.
        if (frameMethod(frame) == vmPrograms[i].mainMethod) {
            return text + std::to_string(i);
        }
    }
    return text + "none";
}

// Host code run as another program's thread may collect. Every thread keeps its own stack:
// the current one, which the collection moves, the one that made it current, which moves too,
// and the outer caller, which does not.
TEST_F(ProgramManager, ACollectionInHostCodeRunAsAnotherThreadLeavesEachThreadItsOwnStack) {
    // The index is the program number: 0 is the outer caller, 2 the thread made current first, 1
    // the one current during the collection.
    std::string seen[3];
    bool moved = false;
    VmRunResult r = run("progs.Quick", "", [&] {
        ThreadRecord* threads[3] = {vmCurrentThread, nullptr, nullptr};
        uint32_t bodies[3] = {};
        for (int p = 1; p <= 2; p++) {
            // Garbage below the new thread's stack chunk, so that the collection moves it.
            for (int i = 0; i < 64; i++) {
                // These int arrays are garbage at once, since nothing keeps their handles.
                rvk_newArray(primitiveArrayClasses[10], 16);
            }
            const char* path = p == 1 ? "/W/apps/a/progs.jar" : "/W/apps/b/progs.jar";
            ASSERT_EQ(MV_programStart(5, path, nullptr, "progs.Quick", rvk_makeArgs(""),
                                      &threads[p], PRGTYPE_JAVAAPP),
                      p);
            // Remembers where the chunk lies now. Compaction slides live objects down, so a
            // smaller value later proves a move.
            bodies[p] = handleOf(threads[p]->firstChunk)->body;
        }
        // The nesting is thread 0, then 2, then 1, which collects. When the inner call returns,
        // the registers of thread 2 have to be set from its chunk's new place; they are read
        // before thread 2 is left, while they are still live.
        runAsThread(threads[2], [&] {
            runAsThread(threads[1], [] { rvk_gc(); });
            seen[2] = registersOf(threads[2], vmFrame, vmSp, vmLocals);
        });
        // Without a move, stale pointers would still be right and the register checks would prove
        // nothing.
        moved = handleOf(threads[1]->firstChunk)->body < bodies[1] &&
                handleOf(threads[2]->firstChunk)->body < bodies[2];
        seen[0] = vmCurrentThread == threads[0] ? registersOf(threads[0], vmFrame, vmSp, vmLocals)
                                                : "not current";
        ThreadRecord* t = threads[1];
        // Thread 1 is not running any more, so its registers are taken from the saved fields and
        // not from the live ones.
        seen[1] = registersOf(t, t->savedFrame, t->savedSp, t->savedLocals);
    });
    EXPECT_TRUE(r.booted) << r.console;
    EXPECT_TRUE(moved) << "the new threads' stacks must have moved";
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(seen[i], "own own own main of " + std::to_string(i));
    }
}

TEST_F(ProgramManager, RightsNeedEveryBitAskedAndRootsFollowTheRights) {
    VmRunResult r = run("progs.Quick", "", [] {
        asProgramOne([](ProgramRecord* p) {
            EXPECT_EQ(p->env->rights, 0x30u); // from a file no program can write
            struct {
                uint32_t rights, asked;
                int all, any;
            } rights[] = {
                {0x30, 0x10, 0, 0}, {0x30, 0x21, -1, 0},  {0x30, 0xC0, -1, -1},
                {0x30, 0x30, 0, 0}, {0x00, 0x01, -1, -1},
            };
            // One check needs all the bits asked for, the other needs one of them. With rights
            // 0x30 and 0x21 asked, 0x20 is held and 0x01 is not, so the first gives -1 and the
            // second 0.
            for (const auto& c : rights) {
                p->env->rights = c.rights;
                EXPECT_EQ(MV_programCheckRight(c.asked), c.all) << std::hex << c.asked;
                EXPECT_EQ(MV_programCheckAnyRight(c.asked), c.any) << std::hex << c.asked;
            }
            struct {
                uint32_t rights;
                const char* shared;
                int kind, access, result;
                const char* root;
            } roots[] = {
                {0x0C, "/W/sh/", 2, 3, 1, "/W/sh/"}, {0x04, "/W/sh/", 2, 3, 0, nullptr},
                {0x04, "/W/sh/", 2, 1, 1, "/W/sh/"}, {0x0C, "", 2, 3, 0, nullptr},
                {0x00, "", 1, 3, 1, "/W/pri/a/"},    {0x01, "", 3, 1, 1, "/W/sys/"},
                {0x01, "", 3, 3, 0, nullptr},        {0x03, "", 3, 3, 1, "/W/sys/"},
                {0xFF, "/W/sh/", 4, 1, 0, nullptr},
            };
            // Kind 1 is the private directory and needs no right. Kind 2 is the shared one: 0x04
            // is enough for access 1, but access 3 needs 0x0C, and an empty shared directory is
            // refused. Kind 3 follows the same pattern with 0x01 and 0x03, and kind 4 is refused
            // even with 0xFF. A result of 1 comes with a root, 0 without.
            for (const auto& c : roots) {
                p->env->rights = c.rights;
                std::strcpy(p->env->sharedDir, c.shared);
                const char* root = nullptr;
                EXPECT_EQ(MV_programGetRoot(c.kind, c.access, &root), c.result)
                    << c.kind << " " << c.access << " " << std::hex << c.rights;
                if (c.root) {
                    EXPECT_STREQ(root, c.root);
                }
            }
            // Ten resource slots, numbered 0 to 9; the eleventh file is refused.
            for (int i = 0; i < kResourceSlots; i++) {
                ResourceSlot* slot = MV_programResourceAlloc(kResourceFile);
                ASSERT_NE(slot, nullptr);
                EXPECT_EQ(slot->index, i);
            }
            EXPECT_EQ(MV_programResourceAlloc(kResourceFile), nullptr);
            EXPECT_EQ(MV_programResourceGet(9, kResourceFile), &p->resources[9]);
            EXPECT_EQ(MV_programResourceGet(10, kResourceFile), nullptr);
            // The slot is taken, but its kind is not the one asked for, so the answer is null.
            EXPECT_EQ(MV_programResourceGet(3, 2), nullptr);
            // A new allocation takes the lowest free slot: with 3 released and the others taken,
            // it gets 3 again.
            MV_programResourceRelease(&p->resources[3]);
            EXPECT_EQ(MV_programResourceAlloc(kResourceFile)->index, 3);
            for (int i = 0; i < kResourceSlots; i++) {
                MV_programResourceRelease(&p->resources[i]);
            }
        });
    });
    EXPECT_TRUE(r.booted);
}

TEST_F(ProgramManager, EnvironmentFilesAreCheckedBeforeTheyAreTrusted) {
    const std::string aA(24, 'A');
    // One environment file and what reading it must give. A result of -9 means a directory in it
    // is not accepted, -12 that the file is too short or cannot be reached by its path. The last
    // three fields count only when the result is 0.
    struct Case {
        uint32_t rights;
        std::string privateDir, sharedDir;
        size_t bytes;
        std::string where; // the handset directory of the file, or a host one
        int result;
        // What the program is really given, which can be less than the file's rights: 0xFF in a
        // file below /W/pri grants 0.
        uint32_t grants = 0;
        // The directories after clean-up: backslashes become slashes and a missing final slash is
        // added, so "/W/pri/x" comes out as "/W/pri/x/".
        const char* privateOut = nullptr;
        const char* sharedOut = nullptr;
    } cases[] = {
        {0x30, "/W/pri/x/", "", 64, "/W/apps/x", 0, 0x30, "/W/pri/x/", ""},
        {0x30, "/W/pri/x", "/W/sh/", 64, "/W/apps/x", 0, 0x30, "/W/pri/x/", "/W/sh/"},
        {0x30, "\\W\\pri\\y\\", "\\W\\sh\\s", 64, "/W/apps/x", 0, 0x30, "/W/pri/y/", "/W/sh/s/"},
        {0x30, "/W/pri/../sys/", "", 64, "/W/apps/x", -9},
        {0x30, "/W/sys/", "", 64, "/W/apps/x", -9},
        {0x30, "/W/pri/", "", 64, "/W/apps/x", -9},
        {0x30, "", "", 64, "/W/apps/x", -9},
        {0x30, "pri/x/", "", 64, "/W/apps/x", -9},
        {0x30, "/etc/x/", "", 64, "/W/apps/x", -9},
        {0x30, "/Wpri/x/", "", 64, "/W/apps/x", -9},
        {0x30, "/W/pri/x/", "/W/share/", 64, "/W/apps/x", -9},
        {0x30, "/W/pri/x/", "/tmp/", 64, "/W/apps/x", -9},
        {0x30, "/W/pri/x/", "/W/pri/z/", 64, "/W/apps/x", -9},
        {0x30, "/W/pri/x/", "/W/sh/../pri/", 64, "/W/apps/x", -9},
        {0x30, aA, "", 64, "/W/apps/x", -9},
        // Program 1 holds /W/pri/a/: it, and what lies in it, are its own.
        {0x30, "/W/pri/a/sub/", "", 64, "/W/apps/x", -9},
        {0x30, "/W/pri/ab/", "", 64, "/W/apps/x", 0, 0x30, "/W/pri/ab/", ""},
        {0x30, "/W/pri/x/", "", 40, "/W/apps/x", -12},
        // Where programs write, or outside the handset root: directories, but no rights.
        {0xFF, "/W/pri/x/", "", 64, "/W/pri/x", 0, 0, "/W/pri/x/", ""},
        {0xFF, "/W/pri/x/", "", 64, "/W/sys/x", 0, 0, "/W/pri/x/", ""},
        {0xFF, "/W/pri/x/", "", 64, "/W/sh/x", 0, 0, "/W/pri/x/", ""},
        {0xFF, "/W/pri/x/", "", 64, "/W/pri/../apps/x", -12},
        {0xFF, "/W/pri/x/", "", 64, "host", 0, 0, "/W/pri/x/", ""},
    };
    fs::path root = dir_;
    VmRunResult r = run("progs.Quick", "", [&] {
        asProgramOne([&](ProgramRecord*) {
            for (const Case& c : cases) {
                SCOPED_TRACE(c.privateDir + " " + c.sharedDir + " in " + c.where);
                std::string envPath;
                fs::path hostDir;
                if (c.where == "host") {
                    hostDir = root / "host";
                    envPath = (hostDir / "__env__").string();
                } else {
                    // Dropping the first two characters turns "/W/apps/x" into "/apps/x", which
                    // gives W/apps/x below the temporary root. The reader still gets the handset
                    // path; in the "host" case it gets the real host path instead.
                    hostDir = root / ("W" + c.where.substr(2));
                    envPath = c.where + "/__env__";
                }
                fs::create_directories(hostDir);
                writeEnv(hostDir / "__env__", c.rights, c.privateDir.c_str(), c.sharedDir.c_str(),
                         c.bytes);
                // A fresh zeroed record outside vmPrograms, so no case sees what another one read.
                ProgramRecord record = {};
                std::strcpy(record.path, "/W/apps/x/other.jar");
                // Reading takes scratch memory for the environment. The release gives it back
                // after each case, so record.env must be compared before it.
                uint32_t mark = scratchMark();
                EXPECT_EQ(MV_programReadEnv(&record, envPath.c_str()), c.result);
                if (c.result == 0) {
                    EXPECT_EQ(record.env->rights, c.grants);
                    EXPECT_STREQ(record.env->privateDir, c.privateOut);
                    EXPECT_STREQ(record.env->sharedDir, c.sharedOut);
                }
                scratchRelease(mark);
            }
            ProgramRecord record = {};
            EXPECT_EQ(MV_programReadEnv(&record, "/W/apps/none/__env__"), -12);
        });
    });
    EXPECT_TRUE(r.booted);
}

TEST_F(ProgramManager, ALibraryTakesItsSlotCleanWhateverTheSlotHeldBefore) {
    VmRunResult r = run("progs.Quick", "", [] {
        asProgramOne([](ProgramRecord*) {
            // What an earlier program of slot 2 might have left in the free record.
            ProgramRecord& stale = vmPrograms[2];
            // Fills the fields with a non-zero pattern, so one that the loader forgets to set
            // shows up in the checks below.
            std::memset(static_cast<void*>(&stale), 0x5A, sizeof stale);
            stale.classArea = 0;
            ASSERT_EQ(MV_programLoadLibrary(4, "/W/apps/b/progs.jar", nullptr, nullptr, 0,
                                            PRGTYPE_JAVADLL),
                      2);
            const ProgramRecord& lib = vmPrograms[2];
            EXPECT_EQ(lib.flags, 1);
            EXPECT_EQ(lib.libraryCount, 0);
            EXPECT_EQ(lib.liveThreads, 0);
            EXPECT_EQ(lib.hasAppletLibrary, 0);
            EXPECT_EQ(lib.appletModule, nullptr);
            EXPECT_EQ(lib.appletArchivePath, nullptr);
            EXPECT_EQ(lib.mainMethod, nullptr);
            EXPECT_EQ(lib.parent, 1);
            EXPECT_EQ(lib.type, PRGTYPE_JAVADLL);
            EXPECT_STREQ(lib.path, "/W/apps/b/progs.jar");
            for (int i = 0; i < lib.resourceCount; i++) {
                EXPECT_EQ(lib.resources[i].kind, kResourceFree);
            }
            // The link is kept on the side of the program that loaded the library: program 1 now
            // has one entry, naming slot 2.
            EXPECT_EQ(vmPrograms[1].libraryCount, 1);
            EXPECT_EQ(vmPrograms[1].libraries[0], 2);
        });
    });
    EXPECT_TRUE(r.booted);
}

TEST_F(ProgramManager, KernelSlotsOfTheAppletTableAnswerForTheCurrentProgram) {
    VmRunResult r = run("progs.Quick", "", [] {
        // The calls go through the function table that applets receive, so the table's entries are
        // tested along with the functions behind them.
        const auto& kernel = nEnvTable()->api;
        asProgramOne([&](ProgramRecord* p) {
            p->parent = 0;
            EXPECT_EQ(kernel.MC_kernelGetCurProgramID(), 1);
            EXPECT_EQ(kernel.MC_kernelGetParentProgramID(), 0);
            EXPECT_EQ(kernel.MC_kernelGetAppManagerID(), 0);
            EXPECT_EQ(kernel.MC_kernelGetAccessLevel(), 0x30);
            // The nines show which entries were written. The size is in bytes: two programs need
            // 8, so 7 gives -18 and changes nothing, while 8 fills two entries and leaves the
            // third at 9.
            int32_t types[4] = {9, 9, 9, 9};
            EXPECT_EQ(kernel.MC_kernelGetProgramTypes(types, 7), -18); // two programs: 8 bytes
            EXPECT_EQ(types[0], 9);
            EXPECT_EQ(kernel.MC_kernelGetProgramTypes(types, 8), 2);
            EXPECT_EQ(types[0], vmPrograms[0].type);
            EXPECT_EQ(types[1], PRGTYPE_JAVAAPP);
            EXPECT_EQ(types[2], 9);
            EXPECT_EQ(kernel.MC_kernelGetTotalMemory(), int32_t(heapSize()));
            // Garbage that only a collection gives back.
            for (int i = 0; i < 64; i++) {
                rvk_newArray(primitiveArrayClasses[10], 256); // 1 KB of ints
            }
            // About 64 KB of garbage is not counted as free at this point. The kernel call
            // collects before it answers, so its figure must be more than 32 KB higher and must
            // match the heap's own count afterwards.
            int32_t before = int32_t(heapFreeBytes());
            int32_t free = kernel.MC_kernelGetFreeMemory();
            EXPECT_EQ(free, int32_t(heapFreeBytes()));
            EXPECT_GT(free, before + 32 * 1024);
        });
    });
    EXPECT_TRUE(r.booted);
    EXPECT_EQ(r.console.find("is not supported"), std::string::npos);
}

TEST_F(ProgramManager, APendingExitValueOutlivesCollections) {
    uint32_t handle = 0;
    VmRunResult r = run("progs.Quick", "", [&handle] {
        // Starts program 1 and does nothing in it; the exit below needs a program that can be
        // stopped.
        asProgramOne([](ProgramRecord*) {});
        // An object that only the pending stop holds.
        Ref value = rvk_newString("exit value", 10);
        handle = value;
        // The exit value is a string handle passed as an integer, so the collector has to treat
        // the pending value as a reference.
        MV_commProgramExit(1, int32_t(value));
        value = 0;
        // If the pending value were not kept alive, its handle would be freed and could be given
        // to one of the fillers, and the text read below would differ.
        for (int i = 0; i < 3; i++) {
            rvk_gc();
            // Garbage moves in below it; the handle must still name the string.
            for (int j = 0; j < 50; j++) {
                rvk_newString("filler", 6);
            }
        }
        ASSERT_EQ(uint32_t(pendingExitValue), handle);
        // The handle is checked before it is followed, so a lost object fails the test here
        // instead of being read.
        ASSERT_TRUE(arenaRefValid(handle, 16));
        char text[16];
        EXPECT_STREQ(rvk_stringToCString(handle, text, sizeof text), "exit value");
        // Ends the stop, which posts the second notice. It carries the handle as its last value,
        // after the exit notice that has 0 there.
        MV_commProgramStopEnd();
    });
    EXPECT_NE(r.console.find("WIPI E> stop end 1\n"), std::string::npos);
    EXPECT_EQ(notices, "(-3,200,1,0) (0,102,1," + std::to_string(handle) + ") ");
}

TEST_F(ProgramManager, ABuiltInProgramTakesItsArgumentsFromItsFile) {
    fs::path dir = dir_ / "W/apps/builtin";
    fs::create_directories(dir);
    // The words are split at the spaces and the first one counts too, so the array has three
    // elements and "two" is at index 2.
    std::ofstream(dir / "_bltin_") << "org.kwis.Launcher one two";
    writeEnv(dir / "__env__", 0, "/W/pri/builtin/", "");
    fs::create_directories(dir_ / "W/apps/nobuiltin");
    // This directory has an environment file but no _bltin_, so the -12 below comes from the
    // missing argument file.
    writeEnv(dir_ / "W/apps/nobuiltin/__env__", 0, "/W/pri/nobuiltin/", "");
    VmRunResult r = run("progs.Quick", "", [] {
        // Uses the free record of slot 1 directly, without starting a program, and clears it so
        // that the set-up begins from zero.
        ProgramRecord& p = vmPrograms[1];
        std::memset(static_cast<void*>(&p), 0, sizeof p);
        Ref args = 0;
        uint32_t mark = scratchMark();
        EXPECT_EQ(MV_programSetupEnv(&p, "/W/apps/builtin/_bltin_", nullptr, &args), 1);
        ASSERT_NE(args, 0u);
        ASSERT_EQ(arrayLength(args), 3u);
        char text[32];
        EXPECT_STREQ(rvk_stringToCString(arrayElements<Ref>(args)[2], text, sizeof text), "two");
        EXPECT_EQ(MV_programSetupEnv(&p, "/W/apps/nobuiltin/_bltin_", nullptr, &args), -12);
        scratchRelease(mark);
    });
    EXPECT_TRUE(r.booted);
    EXPECT_NE(r.console.find("open fail /W/apps/nobuiltin/_bltin_\n"), std::string::npos);
}

TEST_F(ProgramManager, StartingAndStoppingAThousandTimesLeavesTheHeapAsItWas) {
    // The program compares the heap before and after its starts and stops. If they differ, the
    // message shows the last 3000 characters of a console that may be very long.
    VmRunResult r = run("progs.Cycle");
    EXPECT_EQ(programOutput(r.console), "heap as before\n")
        << r.console.substr(r.console.size() > 3000 ? r.console.size() - 3000 : 0);
}

TEST_F(ProgramManager, ABurstFromAHostThreadArrivesWholeAndInOrder) {
    // These globals outlive a VM run, so events or a waiting thread from an earlier one are
    // dropped first.
    eventsSeen.clear();
    eventWaiter = nullptr;
    // Registered before the run, because run() returns only after the program has ended. The
    // events are posted once the program has printed that it is ready.
    whenConsoleShows("burst ready\n", 1, [] {
        for (int i = 0; i < 20; i++) {
            // The last value is what the handler receives as the handle, so 100 to 119 show both a
            // lost event and a wrong order.
            MN_asyncPost(kAsyncNetwork, 16, 100 + i);
        }
    });
    VmRunResult r = run("progs.Burst", "", [] {
        asyncSetHandlers({nullptr, recordSocketEvent, nullptr});
    });
    // Built in the format of hostEventsSeen, with a space after each number, the last one
    // included.
    std::string expected;
    for (int i = 0; i < 20; i++) {
        expected += std::to_string(100 + i) + " ";
    }
    EXPECT_EQ(programOutput(r.console), "burst ready\n" + expected + "\n");
}

TEST_F(ProgramManager, DumpsShowTheFramesOfARunningProgram) {
    VmRunResult r = run("progs.Dumps");
    // The stack: the frame's arguments (a negative int in decimal, the long's low word), then
    // its caller.
    EXPECT_TRUE(std::regex_search(
        r.console,
        std::regex("#00 0x[0-9a-f]+\\(0x[0-9a-f]+\\) in frame\\(I=0x5, J=0x7, I=-3, "
                   "java/lang/String=0x[0-9a-f]+, \\) at progs/Dumps : \\(pc=[0-9]+\\)\n"
                   "#01 0x[0-9a-f]+\\(0x[0-9a-f]+\\) in main\\(\\[java/lang/String=0x[0-9a-f]+, "
                   "\\) at progs/Dumps : \\(pc=[0-9]+\\)\n")))
        << r.console;
    // A frame whose argument text does not fit: cut to the line's bound, and the dump goes on.
    std::smatch wide;
    ASSERT_TRUE(
        std::regex_search(r.console, wide,
                          std::regex("#00 0x[0-9a-f]+\\(0x[0-9a-f]+\\) in (wide\\([^\n]*) : "
                                     "\\(pc=[0-9]+\\)\n#01 [^\n]* in main\\(")))
        << r.console;
    // The first group of the pattern: the text from the method name up to the " : " before the pc.
    std::string text = wide[1];
    EXPECT_EQ(text.size(), 511u);
    // A search backwards from position 0 can match only at the start, so this tests the beginning
    // of the text.
    EXPECT_EQ(text.rfind("wide([[java/lang/StringBuffer=0x0, [[java/lang/StringBuffer=0x0, ", 0),
              0u);
    // The list: the current thread alive, the sleeper alive and blocked, both of program 0.
    EXPECT_TRUE(std::regex_search(
        r.console, std::regex("\\*01 : 0x[0-9a-f]+, priority [0-9]+, used time\\(ms\\) 0, "
                              "stat\\(alive,\\)  prg\\(0x0\\)\n")))
        << r.console;
    // The pattern runs on into the next line, which must name the sleeper's class, so the state is
    // tied to the right thread.
    EXPECT_TRUE(std::regex_search(
        r.console, std::regex(" 02 : 0x[0-9a-f]+, priority [0-9]+, used time\\(ms\\) 0, "
                              "stat\\(alive,suspend,\\)  prg\\(0x0\\)\n\tprogs/Dumps\\$1\\.")))
        << r.console;
}

} // namespace
