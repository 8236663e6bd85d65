// Boot, re-boot, stop, fatal errors, the library list and the dumps.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/event_queue.h"
#include "tests/vm/vm_run.h"
#include "vm/boot.h"
#include "vm/class_table.h"
#include "vm/fatal.h"
#include "vm/gc.h"
#include "vm/hashset.h"
#include "vm/heap.h"
#include "vm/java_string.h"
#include "vm/monitor.h"
#include "vm/nativestack.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/thread.h"

namespace {

// Runs small Java programs in a complete VM through runVm and judges them by their console text
// and by the VM state left behind. Each test fills in these options, may add a beforeRun hook that
// binds natives or starts a second program, and then reads the result. Hooks set with
// whenConsoleShows must be in place before runVm, as they act while the program is running. The
// library tests also change the current directory, because the VM reads its library list from
// there.
VmRunOptions options(const std::string& mainClass, const std::string& arguments = "") {
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = mainClass;
    o.arguments = arguments;
    // 8 shifted left by 20 is 8,388,608 bytes, or 8 MiB.
    o.heapBytes = 8u << 20;
    return o;
}

TEST(Reboot, GivesImageClassesWithInitialisersFreshStatics) {
    // The first "waiting" triggers event 14, which boots the VM again; the second, printed by the
    // new run, triggers event 1, which stops it. The output therefore appears twice, and "shared
    // 4" both times means the static did not carry over.
    whenConsoleShows("waiting\n", 1, [] { MV_postHandsetEvent(14, 0); });
    whenConsoleShows("waiting\n", 2, [] { MV_postHandsetEvent(1, 0); });
    VmRunResult r = runVm(options("interp.RebootMain"));
    EXPECT_EQ(r.interpretResult, 0);
    EXPECT_EQ(programOutput(r.console),
              "shared 4\ncleared true\nwaiting\nshared 4\ncleared true\nwaiting\n");
    // Permanent classes never go back to linked; the others initialise again on first use.
    EXPECT_EQ(findImageClass("java/lang/Thread")->state,
              CLASS_PERMANENT | CLASS_INITIALIZED | CLASS_LINKED);
    EXPECT_EQ(findImageClass("org/kwis/msf/core/Shared")->state, CLASS_INITIALIZED | CLASS_LINKED);
    // The stop prints the statistics.
    EXPECT_NE(r.console.find("Total Memory : "), std::string::npos);
}

// A caught exception clears the handler's dead locals; what it knows of a method must not
// pass to the method of a later run whose record comes at the same place.
// Where the host's allocator puts a record is its own affair, so the two take turns until
// one has come where the other was.
TEST(Reboot, AHandlersDeadLocalsAreThoseOfTheMethodNowLoaded) {
    VmRunOptions o = options("dl.Handlers");
    // Both folders hold a class of the same name whose output lines come in opposite order, so
    // data kept from the previous run would show up as a wrong result.
    for (int run = 0; run < 40; run++) {
        SCOPED_TRACE(run);
        o.classPath = std::string(REBOOT_CLASSES_DIR) + "/first";
        ASSERT_EQ(programOutput(runVm(o).console), "held kept\ncaught\n");
        o.classPath = std::string(REBOOT_CLASSES_DIR) + "/second";
        ASSERT_EQ(programOutput(runVm(o).console), "caught\nheld kept\n");
    }
}

extern "C" void dieHoldingScratch() {
    // Takes the collector lock and 4096 bytes of scratch and gives neither back. Releasing them is
    // left to the unwinding that rvk_fatal starts, which is what the tests check.
    gcLockCount++;
    memCheckAlloc(4096);
    rvk_fatal(FATAL_OUT_OF_MEMORY);
}

extern "C" void scratchStateNative() {
    std::string state =
        "lock " + std::to_string(gcLockCount) +
        (vmHeap.pSpaceTop == programScratchTop() ? ", scratch freed" : ", scratch kept");
    // The string is the method's return value, handed back on the native stack.
    nativePush(rvk_newString(state.data(), int32_t(state.size())));
}

void bindHostNatives() {
    ASSERT_TRUE(bindTestNative("interp/FatalHost", "()V+die", dieHoldingScratch));
    ASSERT_TRUE(bindTestNative("interp/FatalHost", "()Ljava/lang/String;+scratchState",
                               scratchStateNative));
}

// Starts a second program beside the first one, with the host's natives bound and, when
// given, one of the guest's own: its classes are its own, so it is bound as its thread sees it.
void startGuest(const char* mainClass, const char* nativeClass = nullptr) {
    bindHostNatives();
    ThreadRecord* guest = nullptr;
    ASSERT_EQ(MV_programStart(20, JAVA_CLASSES_DIR, nullptr, mainClass, rvk_makeArgs(""), &guest,
                              PRGTYPE_JAVAAPP),
              1);
    if (nativeClass) {
        // The lambda only notes the outcome, because an ASSERT inside it would leave the lambda
        // and not startGuest.
        bool bound = false;
        runAsThread(guest,
                    [&] { bound = bindTestNative(nativeClass, "()V+die", dieHoldingScratch); });
        ASSERT_TRUE(bound);
    }
}

TEST(Fatal, EndsTheProgramThatHadItAndTheOthersGoOn) {
    VmRunOptions o = options("interp.FatalHost");
    o.beforeRun = [] { startGuest("interp.FatalGuest", "interp/FatalGuest"); };
    VmRunResult r = runVm(o);
    // The host gets the lock only after the guest has died holding it, so this order shows that
    // the monitor was released.
    EXPECT_EQ(programOutput(r.console), "host starts\nguest holds the lock\nhost got the lock\n"
                                        "host scratch lock 0, scratch freed\nhost ends\n");
    EXPECT_NE(r.console.find("guest holds the lock\nout of memory!!!MV_commProgramExit\n"
                             "WIPI E> stop processing 9999, 1\n"),
              std::string::npos)
        << r.console;
    // Index 1 is the guest's slot; the host in slot 0 ran to its end.
    EXPECT_EQ(pendingStopIndex, 1);
    EXPECT_EQ(pendingExitValue, FATAL_OUT_OF_MEMORY);
}

TEST(Fatal, UnwindingReleasesNestedMonitorsAndTheInitialisationItWasIn) {
    VmRunOptions o = options("interp.FatalHost");
    o.beforeRun = [] { startGuest("interp.GuestDiesInInit", "interp/GuestInit"); };
    VmRunResult r = runVm(o);
    EXPECT_EQ(programOutput(r.console), "host starts\nguest starts\nhost got the lock\n"
                                        "host scratch lock 0, scratch freed\nhost ends\n");
    // Looked up in the guest's own class table, since the class belongs to that program and not to
    // the host.
    auto* init = static_cast<ClassSlot*>(hashSetFind(vmPrograms[1].classTable, "interp/GuestInit"));
    ASSERT_NE(init, nullptr);
    // Neither bit may remain: the initialiser did not finish, and a class still marked as
    // initialising would look as if a thread were at work on it.
    EXPECT_EQ(init->state & (CLASS_INITIALIZING | CLASS_INITIALIZED), 0u);
    EXPECT_EQ(lockRecordsInUse(), 0u);
}

TEST(Programs, OneWhoseLastThreadEndsLetsTheOthersGoOn) {
    VmRunOptions o = options("interp.FatalHost");
    o.beforeRun = [] { startGuest("interp.GuestEnds"); };
    VmRunResult r = runVm(o);
    EXPECT_EQ(programOutput(r.console), "host starts\nguest runs and ends\nhost got the lock\n"
                                        "host scratch lock 0, scratch freed\nhost ends\n");
    // An ordinary end takes the same exit path as a fatal error, here after gthread_exit, and the
    // host still prints its last line.
    EXPECT_NE(r.console.find("guest runs and ends\ngthread_exit 2\nMV_commProgramExit\n"
                             "WIPI E> stop processing 9999, 1\n"),
              std::string::npos)
        << r.console;
}

TEST(Fatal, InTheSystemProgramStopsTheVm) {
    // The argument makes the host itself die. With no guest beside it, the VM stops and prints its
    // statistics straight after the error.
    VmRunOptions o = options("interp.FatalHost", "die");
    o.beforeRun = bindHostNatives;
    VmRunResult r = runVm(o);
    EXPECT_EQ(r.interpretResult, 0);
    EXPECT_NE(r.console.find("host dies\nout of memory!!!MV_commProgramExit\nTotal Memory : "),
              std::string::npos)
        << r.console;
    EXPECT_EQ(r.console.find("host ends"), std::string::npos);
}

TEST(Boot, ArgumentLinesOfTwentyWordsAtMost) {
    // The letters a to t make exactly 20 words, the largest number accepted; adding "u" makes 21
    // and the boot is refused.
    std::string twenty = "a b c d e f g h i j k l m n o p q r s t";
    VmRunResult ok = runVm(options("interp.Arguments", twenty));
    EXPECT_TRUE(ok.booted);
    EXPECT_EQ(programOutput(ok.console), "20 arguments, the last t\n");
    VmRunResult refused = runVm(options("interp.Arguments", twenty + " u"));
    EXPECT_FALSE(refused.booted);
    EXPECT_EQ(programOutput(refused.console), "21 arguments: a program takes at most 20\n");
}

TEST(Boot, AMissingMainClassOrMainFailsTheBoot) {
    VmRunResult missing = runVm(options("interp.NoSuchClass"));
    EXPECT_FALSE(missing.booted);
    EXPECT_NE(missing.console.find("not found interp/NoSuchClass\n"), std::string::npos);
    // This class exists but has no main, which gives a different message from a class that is not
    // found.
    VmRunResult noMain = runVm(options("interp.Log"));
    EXPECT_FALSE(noMain.booted);
    EXPECT_NE(noMain.console.find("not found main method in interp/Log\n"), std::string::npos);
}

// A library list: count, then per entry skip, path, class and argument fields.
std::vector<uint8_t> libraryList(const std::vector<std::vector<std::string>>& entries) {
    std::vector<uint8_t> out{uint8_t(entries.size())};
    // Writes a length byte and then the text. With a NUL the length counts it too, so "p.Main"
    // becomes 7, its six letters and a 0.
    auto field = [&out](const std::string& text, bool withNul) {
        out.push_back(uint8_t(text.size() + (withNul ? 1 : 0)));
        out.insert(out.end(), text.begin(), text.end());
        if (withNul) {
            out.push_back(0);
        }
    };
    for (const auto& e : entries) {
        field(e[0], false); // skipped
        field(e[1], true);
        if (e.size() < 3) {
            out.push_back(0);    // no main class
            out.push_back(0x7F); // the argument length is not read then
        } else {
            field(e[2], true);
            // Empty arguments are written as length 0 with no NUL, unlike a path or class, which
            // always has one.
            field(e[3], !e[3].empty());
        }
    }
    return out;
}

struct Seen {
    std::vector<std::string> lines;
};
void remember(const SysLibraryEntry& e, void* context) {
    // Prints "-" for a null field and nothing for an empty one, so the expected lines can tell the
    // two apart.
    static_cast<Seen*>(context)->lines.push_back(std::string(e.path) + "|" +
                                                 (e.mainClass ? e.mainClass : "-") + "|" +
                                                 (e.arguments ? e.arguments : "-"));
}

TEST(LibraryList, ParsesEntriesAndStopsAtBrokenOnes) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::vector<std::string> expected;
    };
    std::vector<uint8_t> two = libraryList({{"skip", "/a.jar", "p.Main", "x y"}, {"", "/b.jar"}});
    // An entry without a main class takes 4 + skip + path bytes: "/b.jar" and its NUL are 7.
    EXPECT_EQ(two.size(), 1 + (1 + 4 + 1 + 7 + 1 + 7 + 1 + 4) + (4 + 0 + 7));
    std::vector<uint8_t> cut = two;
    // Leaves 29 of the 38 bytes: the second entry keeps its skip and path lengths but none of the
    // 7 path bytes. The first entry is still reported.
    cut.resize(cut.size() - 9); // the second entry's path runs past the end
    std::vector<uint8_t> negative = two;
    negative[0] = 0x80; // a count above 127 is negative
    // A main class with empty arguments yields an empty string and not null, hence the line ending
    // in "|".
    std::vector<uint8_t> noArguments = libraryList({{"", "/c.jar", "q.Main", ""}});
    const Case cases[] = {
        {two, {"/a.jar|p.Main|x y", "/b.jar|-|-"}},
        {cut, {"/a.jar|p.Main|x y"}},
        {negative, {}},
        {noArguments, {"/c.jar|q.Main|"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        Seen seen;
        parseSysDllInfo(c.bytes.data(), int32_t(c.bytes.size()), remember, &seen);
        EXPECT_EQ(seen.lines, c.expected);
    }
}

class LibraryPrograms : public ::testing::Test {
protected:
    // The handset root is the folder W of the current directory: a folder of its own for the
    // test, and the process's own directory back afterwards.
    void SetUp() override {
        char here[4096];
        ASSERT_NE(getcwd(here, sizeof here), nullptr);
        saved_ = here;
        char dir[] = "/tmp/vm_libs_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        dir_ = dir;
        ASSERT_EQ(chdir(dir), 0);
        mkdir("W", 0777);
    }
    void TearDown() override {
        // Goes back before the folder is deleted, so the process is not left in a directory that
        // no longer exists.
        EXPECT_EQ(chdir(saved_.c_str()), 0);
        std::filesystem::remove_all(dir_);
    }
    void writeList(std::vector<uint8_t> bytes, size_t size) {
        // Pads the list with zeros up to the file size the test wants. The count byte at the front
        // decides how many entries are read, so the padding is not taken for more of them.
        bytes.resize(size, 0);
        std::ofstream("W/sys_dll_info", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string dir_, saved_;
};

TEST_F(LibraryPrograms, TakeTheFirstSlotsAndTheFirstProgramIsTheSystemProgram) {
    writeList(libraryList({{"", JAVA_CLASSES_DIR, "interp.LibraryMain", "lib-one"},
                           {"xx", JAVA_CLASSES_DIR}}),
              1536);
    VmRunResult r = runVm(options("interp.LateHello"));
    ASSERT_TRUE(r.booted) << r.console;
    EXPECT_EQ(programOutput(r.console), "library lib-one\nfirst program runs\n");
    // The second entry has no main class and prints nothing, yet it still takes a slot. The
    // libraries fill slots 0 and 1 with bit 0 of their flags set, and the program from the options
    // comes next with that bit clear.
    EXPECT_EQ(bootLibraryCount, 2);
    EXPECT_EQ(vmPrograms[0].flags & 1, 1);
    EXPECT_EQ(vmPrograms[1].flags & 1, 1);
    EXPECT_EQ(vmPrograms[2].flags & 1, 0);
    EXPECT_EQ(vmPrograms[2].mainMethod->cls->info->name, std::string("interp/LateHello"));
    // The first program after the libraries is the system program: its end stops the VM.
    EXPECT_EQ(r.interpretResult, 0);
}

TEST_F(LibraryPrograms, AListLongerThan1536BytesIsIgnored) {
    // The list itself is well formed and matches the first entry of the test above; only its size,
    // one byte over 1536, makes the VM pass over it.
    writeList(libraryList({{"", JAVA_CLASSES_DIR, "interp.LibraryMain", "lib-one"}}), 1537);
    VmRunResult r = runVm(options("interp.LateHello"));
    EXPECT_EQ(programOutput(r.console), "first program runs\n");
    EXPECT_EQ(bootLibraryCount, 0);
}

TEST(Dumps, ThreadListAndStackDumpOnRequest) {
    // The two requests wait for different moments: the thread list is taken while main is running,
    // the stack dump when both threads are waiting.
    whenConsoleShows("running\n", 1, [] { vmRequestThreadList(); });
    whenConsoleShows("sleeping\n", 1, [] { vmRequestStackDump(); });
    VmRunResult r = runVm(options("interp.Dumps"));
    EXPECT_EQ(programOutput(r.console), "running\nsleeping\ndone\n");
    // Addresses and pc values differ between runs, so they are matched by pattern. The star marks
    // the thread that is running, here 01, while 02 is suspended in wait.
    EXPECT_TRUE(std::regex_search(
        r.console,
        std::regex("\\*01 : 0x[0-9a-f]+, priority 5, used time\\(ms\\) 0, stat\\(alive,\\)  "
                   "prg\\(0x[0-9a-f]+\\)\n\tinterp/Dumps\\.\\(\\[Ljava/lang/String;\\)V\\+main  "
                   "pc = [0-9]+\\[[0-9]+\\]\n"
                   " 02 : 0x[0-9a-f]+, priority 5, used time\\(ms\\) 0, "
                   "stat\\(alive,suspend,\\)  prg\\(0x[0-9a-f]+\\)\n"
                   "\tjava/lang/Object\\.\\(\\)V\\+wait  pc = [0-9]+\\[[0-9]+\\]\n"
                   "\tinterp/Dumps\\$1\\.\\(\\)V\\+run  pc = [0-9]+\n")))
        << r.console;
    // While every thread waits, the stack dump shows each of them where it waits.
    EXPECT_TRUE(std::regex_search(
        r.console,
        std::regex("sleeping\nAll Thread Wait For Event\n"
                   " 01 : 0x[0-9a-f]+\n#00 0x[0-9a-f]+\\(0x[0-9a-f]+\\) in main\\(\\[java/lang/"
                   "String=0x[0-9a-f]+, \\) at interp/Dumps : \\(pc=[0-9]+\\)\n"
                   " 02 : 0x[0-9a-f]+\n#00 0x[0-9a-f]+\\(0x[0-9a-f]+\\) in wait\\(\\) at "
                   "java/lang/Object : \\(pc=[0-9]+\\)\n#01 .* in run\\(\\) at interp/Dumps\\$1 ")))
        << r.console;
}

TEST(Dumps, AndAStopReachAThreadSpinningInALoopThatCallsNothing) {
    // Both requests are made at once while the loop spins. Each must be served from within the
    // loop, as it makes no call at which they could be noticed.
    whenConsoleShows("spinning\n", 1, [] {
        vmRequestThreadList();
        vmRequestStackDump();
    });
    // The stack dump comes after the thread list; then the stop.
    whenConsoleShows(" at interp/TightLoop : (pc=", 1, [] { MV_postHandsetEvent(1, 0); });
    VmRunResult r = runVm(options("interp.TightLoop"));
    EXPECT_EQ(r.interpretResult, 0) << r.console;
    EXPECT_NE(r.console.find("\tinterp/TightLoop.([Ljava/lang/String;)V+main  pc = "),
              std::string::npos)
        << r.console;
    // The statistics belong to the stop, so finding them shows that event 1 ended the loop in the
    // ordinary way.
    EXPECT_NE(r.console.find("Total Memory : "), std::string::npos) << r.console;
}

} // namespace
