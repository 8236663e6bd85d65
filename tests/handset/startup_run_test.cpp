// Runs the Handemu program itself from scratch directories: what a user sees when a program
// starts, fails to start or ends, and the process's status.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <zlib.h>

#include "tests/handset/run_handemu.h"
#include "tests/vm/test_archive.h"
#include "vm/thread.h"

namespace {

namespace fs = std::filesystem;
using namespace deflate_test;

// Lists only the immediate children of dir, by bare name. A set makes the comparisons independent
// of the order the file system returns, and comparing whole sets makes a stray extra entry fail as
// well as a missing one.
std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
    return names;
}

// Reads to the end through stream iterators; the empty braces are the end iterator. A file that
// cannot be opened yields empty Bytes and no error, so a wrong path shows up only later, in the
// test that uses the bytes.
Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// An archive of the test programs' classes (stored and deflated in turn) and extra members.
TestArchive programArchive(const std::vector<std::string>& classes,
                           std::vector<TestArchive::Entry> extra = {}) {
    TestArchive a;
    // 8 is ZIP's deflate and 0 its stored method. The first class is deflated, the second stored,
    // the third deflated again, so an archive of Returns alone has it deflated.
    uint16_t method = 8;
    for (const std::string& c : classes) {
        // The member name has no directory part, so this suits classes in the default package.
        a.entries.push_back(
            {c + ".class", fileBytes(fs::path(HANDSET_JAVA_CLASSES) / (c + ".class")), method});
        method = method == 8 ? 0 : 8;
    }
    // Extras go in after the classes. With one class, the class is the first entry and the first
    // extra the second, an order the damaged-archive cases rely on when they expect "record 1" and
    // "record 2".
    for (TestArchive::Entry& e : extra) a.entries.push_back(std::move(e));
    return a;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Gives each test a fresh scratch directory, which it passes to runHandemu. Archives, skins and
// libraries written there are then named on the command line by relative paths such as app.jar.
class StartupRun : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so this must be a writable array, and dir_ can take
        // the name only after the call has succeeded.
        char pattern[] = "/tmp/handemu-startup-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Takes the archive by value, so build() works on a copy; a test that needs the layout offsets
    // calls build() on its own object. The assertion leaves only this helper: after a failed write
    // the test goes on, already marked as failed.
    void writeArchive(const std::string& name, TestArchive archive) {
        ASSERT_TRUE(writeFile((dir_ / name).string(), archive.build()));
    }
    fs::path dir_;
};

TEST_F(StartupRun, CreatesTheHandsetDirectoriesThereAndNowhereElse) {
    // The machine may already have a /W, so the test compares its presence before and after the
    // run and does not demand that it be absent.
    bool rootW = fs::exists("/W");
    ProcessRun run = runHandemu(dir_, {"-HEAPSIZE=512", "org.kwis.msp.lcdui.Main"});
    EXPECT_EQ(run.status, 0) << run.out; // the launcher's main returned without a Jlet
    EXPECT_EQ(entries(dir_), (std::set<std::string>{"W"}));
    EXPECT_EQ(entries(dir_ / "W"), (std::set<std::string>{"pri", "sh", "sys"}));
    EXPECT_EQ(fs::exists("/W"), rootW);

    // Directories that exist already are kept with their files.
    std::FILE* f = std::fopen((dir_ / "W/sys/keep").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The second run uses the same dir_, now holding W and the marker file. Only the marker's
    // survival is checked, not this run's status.
    runHandemu(dir_, {"-HEAPSIZE=512", "org.kwis.msp.lcdui.Main"});
    EXPECT_TRUE(fs::exists(dir_ / "W/sys/keep"));
}

TEST_F(StartupRun, RefusedCommandLinesEndWithStatusOneBeforeAnyDirectory) {
    // This library is found and loaded but lacks __setnEnv, so it reaches a different message from
    // nosuch.so, which cannot be loaded at all.
    std::string library = NO_SETNENV_LIBRARY;
    // The heap values lie outside the accepted range at both ends: 89 is one below the minimum of
    // 90, and 1300 is above the maximum of 1228.
    struct Case {
        std::vector<std::string> args;
        std::string out; // the whole console text, or its start when prefix is set
        bool prefix;
    } cases[] = {
        {{"Main", "-HEAPSIZE=89"}, "오류: Heap크기는 최소 90KB이상이어야 합니다.", false},
        {{"-HEAPSIZE=1300", "Main"},
         "오류: Heap크기는 최대  1228KB까지 사용하실 수 있습니다.\n",
         false},
        {{"-DLL=nosuch.so", "Main"}, "Can Not Load DLL! nosuch.so\n", true},
        {{"-DLL=" + library, "Main"}, "Error! DLL format Error... __setnEnv!\n", false},
        {{"-HEAPSIZE=600", "-SKIN=x.skin"}, "No main class given", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ProcessRun run = runHandemu(dir_, c.args);
        EXPECT_EQ(run.status, 1);
        // Without prefix the whole output must match, so extra output fails too, and so would a
        // newline after the first message, which is expected to end without one.
        if (c.prefix)
            EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
        else
            EXPECT_EQ(run.out, c.out);
        // The cases share one dir_, so it has to be still empty after each run; a directory left
        // by one case would make the later ones fail as well.
        EXPECT_TRUE(entries(dir_).empty());
    }
}

// The window thread's failures come after the directories; each still reports a failure.
TEST_F(StartupRun, ShellFailuresEndWithStatusOne) {
    // The skin is kept in two halves so that a case can put a FONT_DLL line between them. That
    // case still names the missing picture, yet expects only the font message, which pins the font
    // library's failure as coming first and ending the start.
    const std::string skinStart = "MODEL x\nVER 1.0\nMEMORY 512\nBMP_UP nosuch.bmp\n";
    const std::string skinEnd =
        "SCREEN 30 64 269 383 SCREEN_0 main\nKEY 26 408 95 433 MH_KEY_SOFT1\n";
    struct Case {
        const char* what;
        std::string skin; // written as case.skin unless empty
        std::string out;
    } cases[] = {
        {"missing skin", "", "Not Found SKIN File(case.skin)\nCan not load the MA3 DLL !\n"},
        {"missing picture", skinStart + skinEnd,
         "Can not load the MA3 DLL !\nERROR :Phone Image nosuch.bmp is not found\n"},
        {"missing font library", skinStart + "FONT_DLL nosuch.dll\n" + skinEnd,
         "Emulator can not Load Font DLL(nosuch.dll)!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the previous case's skin, so that the case with empty text finds no file
        // wherever it stands in the table. Removing a file that does not exist is no error.
        fs::remove(dir_ / "case.skin");
        if (!c.skin.empty()) {
            std::FILE* f = std::fopen((dir_ / "case.skin").c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(c.skin.c_str(), f);
            // Closing flushes the buffered text; the program started next would otherwise read an
            // empty or partial skin.
            std::fclose(f);
        }
        ProcessRun run = runHandemu(dir_, {"-SKIN=case.skin", "Main"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(StartupRun, AcceptsTheSmallestHeap) {
    // 90 is the minimum named in the refusal of 89, so the limit itself is accepted.
    ProcessRun run = runHandemu(dir_, {"-HEAPSIZE=90", "org.kwis.msp.lcdui.Main"});
    EXPECT_EQ(run.status, 0) << run.out;
}

// How the program the command line names ends, or fails to start, is the process's status,
// and each failure prints the line that names it.
TEST_F(StartupRun, TheProgramsEndIsTheProcessStatus) {
    const std::vector<std::string> classes = {"Returns",       "ExitThree",    "ThrowsInMain",
                                              "DestroyedJlet", "ThrowingJlet", "PlainClass"};
    writeArchive("app.jar", programArchive(classes));
    std::ofstream(dir_ / "text.jar") << "This is a text file, not an archive.\n";
    // A class file member that the classes' area must hold 2.5 times over.
    const uint32_t fillerBytes = 320 * 1024;
    // The filler is all zeros, not a real class, but its .class name makes it count towards the
    // classes' area. At 2.5 times 320 KB it needs 800 KB on its own: too much for the default
    // heap, yet within the 1200 KB that a later case gives.
    writeArchive("big.jar", programArchive({"Returns"}, {{"Filler.class", Bytes(fillerBytes), 0}}));
    // Returns.class counts with its full size, although the archive holds it deflated.
    uint64_t classBytes =
        fillerBytes + fileBytes(fs::path(HANDSET_JAVA_CLASSES) / "Returns.class").size();
    // The expected figure is twenty thread records, 8 bytes and 2.5 times the class bytes, with
    // 1023 added so that the division rounds up to whole KB. Using sizeof keeps it in step with
    // ThreadRecord when that struct changes. The message must show exactly this number.
    uint64_t neededKb =
        (20 * sizeof(ThreadRecord) + 8 + uint64_t(double(classBytes) * 2.5) + 1023) / 1024;

    // Jlets are started through this class, with the Jlet's name as its argument; programs with a
    // main are named directly.
    const std::string launcher = "org.kwis.msp.lcdui.Main";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> lines; // each printed, in this order
        int status;
    } cases[] = {
        {"missing archive", {"-classpath", "nosuch.jar", "Returns"}, {"open fail nosuch.jar\n"}, 1},
        {"text file as archive",
         {"-classpath", "text.jar", "Returns"},
         {"Can not open the archive text.jar: no ZIP end record"},
         1},
        {"classes larger than the heap",
         {"-classpath", "big.jar", "Returns"},
         {"The classes of big.jar need " + std::to_string(neededKb) + " KB of the heap",
          "-HEAPSIZE= gives more, up to 1228 KB\n"},
         1},
        {"the same with a larger heap",
         {"-classpath", "big.jar", "-HEAPSIZE=1200", "Returns"},
         {"main returns\n"},
         0},
        {"missing main class", {"-classpath", "app.jar", "Nosuch"}, {"not found Nosuch\n"}, 1},
        {"unknown Jlet",
         {"-classpath", "app.jar", launcher, "Nosuch"},
         {"cannot instantiate class Nosuch\n", "Nosuch is not in the class path\n"},
         1},
        {"not a Jlet",
         {"-classpath", "app.jar", launcher, "PlainClass"},
         {"cannot instantiate class PlainClass\n", "PlainClass is not a Jlet\n"},
         1},
        {"System.exit(3)", {"-classpath", "app.jar", "ExitThree"}, {"exiting with 3\n"}, 3},
        {"uncaught exception in main",
         {"-classpath", "app.jar", "ThrowsInMain"},
         {"exception : java/lang/IllegalStateException\n", "#00 "},
         1},
        {"main returns", {"-classpath", "app.jar", "Returns"}, {"main returns\n"}, 0},
        {"notifyDestroyed",
         {"-classpath", "app.jar", launcher, "DestroyedJlet"},
         {"destroying myself\n", "Jlet notifyDestoryed"},
         0},
        {"startApp throws",
         {"-classpath", "app.jar", launcher, "ThrowingJlet"},
         {"lcdui.Main Start :ThrowingJlet\n", "exception : java/lang/RuntimeException\n", "#00 "},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessRun run = runHandemu(dir_, c.args);
        EXPECT_EQ(run.status, c.status) << run.out;
        // Each search starts after the previous match, so the lines must appear in the order
        // listed, with other output allowed between them. A missing line leaves the position as it
        // was, and the remaining lines are still looked for and reported.
        size_t at = 0;
        for (const std::string& line : c.lines) {
            size_t found = run.out.find(line, at);
            EXPECT_NE(found, std::string::npos) << "missing: " << line << "\n" << run.out;
            if (found != std::string::npos) at = found + line.size();
        }
    }
}

TEST_F(StartupRun, KoreanArgumentsReachTheProgramAsTheirCharacters) {
    writeArchive("app.jar", programArchive({"KoreanArgs"}));
    ProcessRun run = runHandemu(dir_, {"-classpath", "app.jar", "KoreanArgs", "한글", "abc"});
    EXPECT_EQ(run.status, 0) << run.out;
    // The program prints its arguments as hexadecimal character codes: 한글 must arrive as the two
    // characters U+D55C and U+AE00, not as the six bytes of its UTF-8 form.
    EXPECT_TRUE(contains(run.out, "arguments arrived whole: d55c ae00 | 61 62 63 | \n")) << run.out;
}

// Twenty arguments are taken; a twenty-first is refused with a line that says why.
TEST_F(StartupRun, MoreThanTwentyArgumentsAreRefusedWithAMessage) {
    writeArchive("app.jar", programArchive({"Returns"}));
    std::vector<std::string> args = {"-classpath", "app.jar", "Returns"};
    // Adds a0 to a19, twenty arguments after the class name, which itself is not counted. Pushing
    // a20 below makes the twenty-one that the message reports.
    for (int i = 0; i < 20; ++i) args.push_back("a" + std::to_string(i));
    ProcessRun run = runHandemu(dir_, args);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(contains(run.out, "main returns\n"));
    args.push_back("a20");
    run = runHandemu(dir_, args);
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(contains(run.out, "21 arguments: a program takes at most 20\n")) << run.out;
    // The refusal has to come before main runs, not after it.
    EXPECT_FALSE(contains(run.out, "main returns"));
}

TEST_F(StartupRun, PrintStackTraceOfACaughtExceptionShowsItsClassMessageAndFrames) {
    writeArchive("app.jar", programArchive({"TraceCaught"}));
    ProcessRun run = runHandemu(dir_, {"-classpath", "app.jar", "TraceCaught"});
    EXPECT_EQ(run.status, 0) << run.out;
    // The trace names the class with dots, unlike the uncaught exception line, which prints
    // java/lang/ with slashes. The text stops at "pc=" so that the test does not depend on the
    // compiled code's offsets.
    size_t trace = run.out.find("java.lang.IllegalStateException: state 7\n"
                                "#00 in fail(I) at TraceCaught : (pc=");
    // Fatal, because the position is the starting point for the next search.
    ASSERT_NE(trace, std::string::npos) << run.out;
    size_t caller = run.out.find("#01 in main([java/lang/String) at TraceCaught : (pc=", trace);
    EXPECT_NE(caller, std::string::npos) << run.out;
    // Starting from the caller's frame proves the order: message, #00, #01, then the program's own
    // next line, so main went on after printing. If the frame was not found, this search starts at
    // npos and fails too.
    EXPECT_NE(run.out.find("after the trace\n", caller), std::string::npos) << run.out;
}

// Runs python3's zipfile to write an archive of Returns.class and `fillers` one-byte members.
void pythonArchive(const fs::path& file, int fillers) {
    std::string classFile = (fs::path(HANDSET_JAVA_CLASSES) / "Returns.class").string();
    // The script sits inside double quotes for the shell, so its Python strings use single quotes;
    // a path containing either kind of quote would break it. The archive ends up with fillers + 1
    // members.
    std::string command = "python3 -c \"import zipfile\n"
                          "with zipfile.ZipFile('" +
                          file.string() + "', 'w') as z:\n    z.write('" + classFile +
                          "', 'Returns.class')\n    for i in range(" + std::to_string(fillers) +
                          "): z.writestr('m%d' % i, b'x')\"";
    // A failure here returns only from this helper, so the calling test still runs the program, on
    // an archive that may be missing.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// A damaged or unusual program archive is named in one line with what is wrong, and the
// start fails; an archive of exactly 65,535 members is a plain one and runs.
TEST_F(StartupRun, DamagedArchivesAreNamedInAMessage) {
    TestArchive base = programArchive({"Returns"}, {{"res/data.txt", toBytes("data\n"), 8}});
    // Build first, then read the offsets: they describe the layout of these bytes, and the cases
    // below patch fields at distances from them.
    Bytes good = base.build();
    const size_t end = base.endOffset, dir = base.directoryOffset;
    // The central directory record of Returns.class, the first entry; res/data.txt has the second.
    const size_t record = base.centralOffsets[0];
    struct Case {
        const char* what;
        // A function, so that each case damages its own copy of the good archive and no change
        // carries over to the next.
        std::function<Bytes()> bytes;
        std::string reason;
    } cases[] = {
        {"truncated", [&] { return Bytes(good.begin(), good.begin() + (dir + end) / 2); },
         "no ZIP end record"},
        {"an empty file", [] { return Bytes(); }, "the file is empty"},
        {"the end record only",
         [] {
             Bytes b;
             // The end record's signature followed by zeros up to 22 bytes, its size without a
             // comment: a well-formed end that counts no members.
             put32(b, 0x06054B50);
             b.resize(22, 0);
             return b;
         },
         "the archive holds no members"},
        {"a directory offset that lies",
         [&] {
             Bytes b = good;
             // The directory is said to start 10 bytes before the end record, so with its
             // unchanged size it would run past that record.
             set32(b, end + 16, uint32_t(end - 10));
             return b;
         },
         "the directory lies outside the file"},
        {"a count that lies",
         [&] {
             Bytes b = good;
             // The member count is stored twice, for this disk and in total. Both are set to 400,
             // so that the lie is consistent and the two real records contradict it.
             set16(b, end + 8, 400);
             set16(b, end + 10, 400);
             return b;
         },
         "counts more members than the directory holds"},
        {"a size that lies",
         [&] {
             Bytes b = good;
             // Sets the compressed size to 256 MB, far more than the bytes that precede the
             // directory.
             set32(b, record + 20, 0x10000000);
             return b;
         },
         "central directory record 1: its member lies past the start of the directory"},
        {"a name length that lies",
         [&] {
             Bytes b = good;
             // The second record is damaged this time, so the message must give the number 2, not
             // just the first record's.
             set16(b, base.centralOffsets[1] + 28, 0x7000);
             return b;
         },
         "central directory record 2: its name, extra field or comment runs past"},
        {"an encrypted class",
         [&] {
             Bytes b = good;
             // Bit 0 of the flags marks a member as encrypted; the data itself is left unchanged.
             set16(b, record + 8, 1);
             return b;
         },
         "its member Returns.class is encrypted"},
        {"a class compressed otherwise",
         [&] {
             Bytes b = good;
             // 12 is bzip2, a valid ZIP method, but not one of the two that JAR files use.
             set16(b, record + 10, 12);
             return b;
         },
         "its member Returns.class is compressed in a way JAR readers do not know"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile((dir_ / "app.jar").string(), c.bytes()));
        ProcessRun run = runHandemu(dir_, {"-classpath", "app.jar", "Returns"});
        EXPECT_EQ(run.status, 1) << run.out;
        std::string line = "Can not open the archive app.jar: ";
        size_t at = run.out.find(line);
        ASSERT_NE(at, std::string::npos) << run.out;
        EXPECT_NE(run.out.find(c.reason, at), std::string::npos) << run.out;
        // Looks for the same opening again just past the first one, so one damaged archive gives
        // exactly one message.
        EXPECT_EQ(run.out.find(line, at + 1), std::string::npos) << "more than one message";
    }

    // With Returns.class this makes 65,535 members, the largest count the end record's 16-bit
    // field can hold.
    pythonArchive(dir_ / "many.jar", 65534);
    ProcessRun many = runHandemu(dir_, {"-classpath", "many.jar", "Returns"});
    EXPECT_EQ(many.status, 0) << many.out;
    EXPECT_TRUE(contains(many.out, "main returns\n")) << many.out;
    // One member more makes 65,536, which no longer fits in 16 bits; zipfile then adds ZIP64
    // records.
    pythonArchive(dir_ / "toomany.jar", 65535);
    ProcessRun tooMany = runHandemu(dir_, {"-classpath", "toomany.jar", "Returns"});
    EXPECT_EQ(tooMany.status, 1) << tooMany.out;
    EXPECT_TRUE(
        contains(tooMany.out, "Can not open the archive toomany.jar: more than 65,535 members\n"))
        << tooMany.out;
}

// A skin that cannot serve ends the start with the line that names what is wrong, without
// reading what never ends.
TEST_F(StartupRun, SkinsThatCannotServeEndWithTheirMessage) {
    writeArchive("plain.jar", programArchive({"Returns"}));
    // The same archive without a skin option must run. This shows that the failures below come
    // from the skins, and it gives the peak memory they are compared with.
    ProcessRun plain = runHandemu(dir_, {"-classpath", "plain.jar", "Returns"});
    ASSERT_EQ(plain.status, 0) << plain.out;
    // Nothing opens this FIFO for writing, so an ordinary blocking open for reading would wait
    // forever; the program has to check the file's type first.
    ASSERT_EQ(mkfifo((dir_ / "pipe.bmp").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.bmp");
    const std::string screen = "SCREEN 30 64 269 383 SCREEN_0 main\n";
    const std::string keys = "KEY 26 408 95 433 MH_KEY_SOFT1\n";
    auto skin = [&](const std::string& picture) {
        return "MODEL x\nVER 1.0\nBMP_UP " + picture + "\n" + screen + keys;
    };
    struct Case {
        const char* what;
        std::string skin; // the file's text; empty: -SKIN=/dev/zero
        std::string line;
    } cases[] = {
        {"a device as the skin", "",
         "SKIN File(/dev/zero) cannot be used: it is no regular file\n"},
        {"a device as the picture", skin("/dev/zero"),
         "ERROR :Phone Image /dev/zero is not found\n/dev/zero: it is no regular file\n"},
        {"a FIFO as the picture", skin("pipe.bmp"),
         "ERROR :Phone Image pipe.bmp is not found\npipe.bmp: it is no regular file\n"},
        {"a directory as the picture", skin("folder.bmp"),
         "ERROR :Phone Image folder.bmp is not found\nfolder.bmp: it is a directory\n"},
        {"no picture", "MODEL x\nVER 1.0\n" + screen + keys, "SKIN File has no BMP_UP\n"},
        {"no keys", "MODEL x\nVER 1.0\nBMP_UP a.bmp\n" + screen, "SKIN File has no KEY\n"},
        {"no screen", "MODEL x\nVER 1.0\nBMP_UP a.bmp\n" + keys, "SKIN File has no SCREEN_0\n"},
        {"an inverted screen",
         "MODEL x\nVER 1.0\nBMP_UP a.bmp\nSCREEN 269 383 30 64 SCREEN_0 main\n" + keys,
         "SKIN File SCREEN_0 has its corners inverted or no area\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // /dev/zero has no end, so a loader that read its skin to the end would never finish and
        // would keep growing.
        std::string option = "-SKIN=/dev/zero";
        if (!c.skin.empty()) {
            // The temporary stream closes at the end of this statement, so the text is on file
            // before the program starts, and each case replaces the previous skin.
            std::ofstream(dir_ / "case.skin") << c.skin;
            option = "-SKIN=case.skin";
        }
        ProcessRun run = runHandemu(dir_, {option, "-classpath", "plain.jar", "Returns"}, {}, 20000);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_TRUE(contains(run.out, c.line)) << run.out;
        EXPECT_FALSE(contains(run.out, "main returns")) << run.out;
        // At most 40 MB above the plain run, which catches a start that fails correctly but only
        // after reading a great deal.
        EXPECT_LT(run.peakKb - plain.peakKb, 40 * 1024);
    }
}

// zeros bytes of zeros, deflated a piece at a time: a member far larger than its archive.
TestArchive::Entry deflatedZeros(const std::string& name, uint32_t zeros) {
    // The entry is marked as packed: its data is already deflated, and the uncompressed size is
    // given separately. The checksum is filled in at the end.
    TestArchive::Entry e{name, {}, 8, true, zeros, 0};
    Bytes piece(1 << 20, 0);
    z_stream z{};
    // Negative window bits give a raw deflate stream without zlib's header and trailer, as ZIP
    // members need. Level 1 favours speed.
    deflateInit2(&z, 1, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    Bytes out(1 << 16);
    uLong crc = crc32(0, nullptr, 0);
    // Feeds up to 1 MB a round, so 1 GB takes 1024 rounds without ever being held in memory. zeros
    // must be above 0, since otherwise the loop is skipped and no stream is written.
    for (uint32_t left = zeros; left > 0 || z.avail_in > 0;) {
        uint32_t n = std::min<uint32_t>(left, uint32_t(piece.size()));
        crc = crc32(crc, piece.data(), n);
        // Reduced before deflate is called, so that the last piece is the one passed with
        // Z_FINISH.
        left -= n;
        z.next_in = piece.data();
        z.avail_in = n;
        // A completely filled output buffer means that more may be waiting, so the call is
        // repeated until some room is left; by then the piece has been consumed.
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            e.data.insert(e.data.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0);
        if (left == 0) break;
    }
    deflateEnd(&z);
    e.crc = uint32_t(crc);
    return e;
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer adds much memory of its own, so the absolute limit below is skipped under
// it while the comparison with the plain run still applies.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A Clet's library that cannot serve it fails its program's start with the reason, whether it
// comes as the archive's "client.dll" or by "-DLL="; reading it is bounded.
TEST_F(StartupRun, ClientLibrariesThatCannotLoadFailTheStart) {
    Bytes elf = fileBytes(NO_SETNENV_LIBRARY);
    // 700 bytes keep the whole 64-byte ELF header, so the file still looks like a proper library
    // and the cut has to be noticed beyond the header.
    Bytes truncated(elf.begin(), elf.begin() + 700);
    Bytes elf32 = elf;
    elf32[4] = 1; // ELFCLASS32
    // Only the two opening letters are real and the rest is zeros, so the file must be recognised
    // from its start.
    Bytes pe = {'M', 'Z'};
    pe.resize(512, 0);
    struct Case {
        const char* what;
        TestArchive::Entry library;
        std::string reason; // after "Can Not Load DLL! client.dll of app.jar: ", or a line
        bool asDll;         // also tried by -DLL=
    } cases[] = {
        {"a Windows library", {"client.dll", pe, 8}, "a Windows library (PE)", false},
        {"a text file", {"client.dll", toBytes("not a library\n"), 0}, "not an ELF file", false},
        {"a 32-bit ELF file", {"client.dll", elf32, 8}, "not a 64-bit little-endian ELF", false},
        {"a truncated library", {"client.dll", truncated, 8}, "a cut ELF file", true},
        {"a missing symbol",
         {"client.dll", fileBytes(MISSING_SYMBOL_LIBRARY), 8},
         "undefined symbol: handemu_nowhere_defined",
         true},
        {"no __setnEnv", {"client.dll", elf, 0}, "Error! DLL format Error... __setnEnv!\n", true},
        {"1 GB of zeros", deflatedZeros("client.dll", 1u << 30),
         "1073741824 bytes, more than the 33554432 a library may have", false},
    };
    writeArchive("plain.jar", programArchive({"Returns"}));
    // Baseline for the memory limits, and proof that Returns runs when no library is involved.
    ProcessRun plain = runHandemu(dir_, {"-classpath", "plain.jar", "Returns"});
    ASSERT_EQ(plain.status, 0) << plain.out;
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A packed entry holds compressed bytes, not a library, so nothing is taken from it; its
        // case does not set asDll.
        Bytes library = c.library.packed ? Bytes() : c.library.data;
        writeArchive("app.jar", programArchive({"Returns"}, {c.library}));
        ProcessRun run = runHandemu(dir_, {"-classpath", "app.jar", "Returns"});
        EXPECT_EQ(run.status, 1) << run.out;
        // Either opening will do, because a library that loads but lacks __setnEnv prints its own
        // line; the reason checked next tells the cases apart.
        EXPECT_TRUE(contains(run.out, "Can Not Load DLL! client.dll") ||
                    contains(run.out, "Error! DLL format Error"))
            << run.out;
        EXPECT_TRUE(contains(run.out, c.reason)) << run.out;
        EXPECT_FALSE(contains(run.out, "main returns")) << run.out;
        // What the archive says of the member's size never becomes memory.
        EXPECT_LT(run.peakKb - plain.peakKb, 40 * 1024);
        if (!kSanitized) EXPECT_LT(run.peakKb, 100 * 1024);
        if (c.asDll) {
            // The second route uses plain.jar, which has no client.dll, so the failure can come
            // only from the library named by -DLL=.
            ASSERT_TRUE(writeFile((dir_ / "dev.so").string(), library));
            ProcessRun dev =
                runHandemu(dir_, {"-DLL=./dev.so", "-classpath", "plain.jar", "Returns"});
            EXPECT_EQ(dev.status, 1) << dev.out;
            EXPECT_FALSE(contains(dev.out, "main returns")) << dev.out;
            // The library without __setnEnv does load, so no "Can Not Load" line is expected for
            // it, and its message is covered by the reason below. The std::string makes this a
            // comparison of text, not of pointers.
            if (std::string(c.what) != "no __setnEnv") {
                EXPECT_TRUE(contains(dev.out, "Can Not Load DLL! ./dev.so\n")) << dev.out;
            }
            EXPECT_TRUE(contains(dev.out, c.reason)) << dev.out;
        }
    }
}

} // namespace
