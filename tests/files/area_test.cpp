// The area file layer as programs meet it: a Jlet through org.kwis.msp.io and the test Clet
// through nEnv run the same cases, as the system program (root "/W/pri/") and as programs
// whose "__env__" grants them rights and a shared directory.

#include <fcntl.h>
#include <stdio.h>

#include <atomic>
#include <regex>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "handset/services/fs.h"
#include "platform/area_files.h"
#include "platform/nenv.h"
#include "tests/files/files_support.h"
#include "tests/handset/handemu_run.h"
#include "vm/program.h"

namespace filestest {
namespace {

// The lines of a text that begin with a prefix.
std::string linesStarting(const std::string& text, const std::string& prefix) {
    std::istringstream in(text);
    std::string line, out;
    while (std::getline(in, line)) {
        // With position 0, rfind matches only at the start of the line, so a prefix further along
        // doesn't count. A newline is put back on each kept line, even if the text's last line had
        // none.
        if (line.rfind(prefix, 0) == 0) {
            out += line + "\n";
        }
    }
    return out;
}

// Per access area 1 to 4: open for reading, appending, reading and writing; a status; a
// listing of the root; a directory made and removed. 'o' done, 'S' refused for the area.
struct RightsCase {
    const char* dir;
    // As the table shows, 0x4 lets a program read area 2 and 0x8 lets it write there; 0x1 and 0x2
    // do the same for area 3. Opening for reading and writing at once needs both bits of the area.
    uint32_t rights;
    // When this is empty, the bits for area 2 grant nothing: compare c4 with c3.
    const char* shared;
    const char* outcome;
};
// Row c1 has 0x4 and a shared directory, so in area 2 it may open for reading, take a status and
// list ("oSSooS"), but not append, open for both or make a directory. Area 1 is open in each row,
// area 4 in none.
const RightsCase kRights[] = {
    {"c0", 0x0, "", "rights 1:oooooo 2:SSSSSS 3:SSSSSS 4:SSSSSS"},
    {"c1", 0x4, "/W/sh/", "rights 1:oooooo 2:oSSooS 3:SSSSSS 4:SSSSSS"},
    {"c2", 0x8, "/W/sh/", "rights 1:oooooo 2:SoSSSo 3:SSSSSS 4:SSSSSS"},
    {"c3", 0xC, "/W/sh/", "rights 1:oooooo 2:oooooo 3:SSSSSS 4:SSSSSS"},
    {"c4", 0xC, "", "rights 1:oooooo 2:SSSSSS 3:SSSSSS 4:SSSSSS"},
    {"c5", 0x1, "/W/sh/", "rights 1:oooooo 2:SSSSSS 3:oSSooS 4:SSSSSS"},
    {"c6", 0x2, "", "rights 1:oooooo 2:SSSSSS 3:SoSSSo 4:SSSSSS"},
    {"c7", 0x3, "", "rights 1:oooooo 2:SSSSSS 3:oooooo 4:SSSSSS"},
};

class AreaFiles : public FilesTest {};

TEST_F(AreaFiles, RightsAndSharedDirectoryDecideEveryAreaForJletAndClet) {
    // A file stands in the directory behind each of areas 1 to 3, so that an 'S' comes from the
    // rights and not from a missing file.
    for (const char* file : {"pri/files/x", "sh/x", "sys/x"}) {
        writeFile(W() / file, "x");
    }
    std::vector<std::string> words;
    std::string expected;
    for (const RightsCase& c : kRights) {
        installProgram(c.dir, c.rights, "/W/pri/files/", c.shared);
        words.push_back(std::string(c.dir) + ":J:rights");
        words.push_back(std::string(c.dir) + ":C:rights");
        // The outcome is expected twice because each program runs as a Jlet and then as a Clet, in
        // the order of the words above.
        expected += std::string(c.outcome) + "\n" + c.outcome + "\n";
    }
    VmRunResult r = runPrograms(words);
    EXPECT_EQ(linesStarting(r.console, "rights"), expected) << r.console;
    EXPECT_NE(r.console.find("java/lang/SecurityException\n"), std::string::npos);
    EXPECT_NE(r.console.find("java/lang/SecurityException : cannot exists check x \n"),
              std::string::npos);
    // Nothing was left or written where a refusal stood.
    for (const char* dir : {"sh/d", "sys/d", "pri/files/d"}) {
        EXPECT_FALSE(fs::exists(W() / dir)) << dir;
    }
    EXPECT_EQ(readFile(W() / "sh/x"), "x");
}

TEST_F(AreaFiles, ProgramThatMayReadOnlyItsOwnAreaStillListsItsDatabases) {
    installProgram("c0", 0, "/W/pri/files/", "");
    fs::create_directories(W() / "pri/files");
    VmRunResult r = runPrograms({"c0:C:dbareas"});
    // The program has no right to the shared areas, so the listing has to pass over them instead
    // of failing as a whole. The second delete finds no database any more, hence -12.
    EXPECT_EQ(programLines(r.console), "databases: opened 1 closed 0, listed 1 mine, in area 1\n"
                                       "shared -1, deleted 0, again -12\n")
        << r.console;
}

// What the system program's Jlet and Clet print for the name, mode and seek cases, with a
// link from its area into the shared one and a link out of the handset root.
class AreaPaths : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        writeFile(W() / "sh/secret", "shared");
        writeFile(scratch_.path() / "host-file", "host");
        plantLinks();
    }
    // Removes before it creates, so that it can run again between two passes; creating a link over
    // an existing name would throw. fs::remove takes away the link itself, not its target, and
    // does nothing if the name is absent.
    void plantLinks() {
        fs::remove(W() / "pri/link");
        fs::remove(W() / "pri/outside");
        // The target is relative to the directory that holds the link, so from W()/pri it leads to
        // W()/sh.
        fs::create_directory_symlink("../sh", W() / "pri/link");
        fs::create_symlink(scratch_.path() / "host-file", W() / "pri/outside");
    }
    // Call this after a run of the paths cases and before any cleanup, since it also expects the
    // file with the 31-byte name. Seen from W()/pri, both "../x" and "a/../../x" come out at
    // W()/x, so that name must not exist.
    void checkNothingEscaped() {
        EXPECT_FALSE(fs::exists(W() / "x"));
        EXPECT_FALSE(fs::exists(scratch_.path() / "x"));
        EXPECT_FALSE(fs::exists(W() / "sh/new"));
        EXPECT_EQ(readFile(W() / "sh/secret"), "shared");
        EXPECT_EQ(readFile(scratch_.path() / "host-file"), "host");
        EXPECT_EQ(readFile(W() / "pri" / std::string(31, 'n')), "31");
        EXPECT_FALSE(fs::exists(W() / "pri" / std::string(32, 'n')));
    }
};

TEST_F(AreaPaths, JletNamesModesAndSeeks) {
    VmRunResult r = runSystem("org.kwis.msp.lcdui.Main", "files.Cases paths");
    // Some cases build on one another: appending "zz" to "xy" gives "xyzz", and one Q written at
    // offset 1 gives "xQzz", still 4 bytes long. The lines are compared in order, so a new case
    // needs its line at the same place here.
    EXPECT_EQ(programLines(r.console), "31 bytes: done\n"
                                       "32 bytes: IOException\n"
                                       "//a read as a: one\n"
                                       "40 slashes and a: one\n"
                                       "../x read: IOException\n"
                                       "../x written: IOException\n"
                                       "../x exists false\n"
                                       "a/../../x read: IOException\n"
                                       "a/../../x written: IOException\n"
                                       "a/../../x exists false\n"
                                       "link/secret read: IOException\n"
                                       "link/secret written: IOException\n"
                                       "link/secret exists false\n"
                                       "outside read: IOException\n"
                                       "outside written: IOException\n"
                                       "outside exists false\n"
                                       "link/new written: IOException\n"
                                       "truncated: xy\n"
                                       "appended: xyzz\n"
                                       "read back 4 xQzz\n"
                                       "at the end -1\n"
                                       "size 4\n"
                                       "seek -1: IOException\n"
                                       "read into null: java.lang.NullPointerException\n"
                                       "write past the array: java.lang.IndexOutOfBoundsException\n"
                                       "nul reads cut\n"
                                       "mode 5: IOException\n"
                                       "missing read: IOException\n"
                                       "read after close: IOException\n"
                                       "empty lists 0\n"
                                       "empty is a directory true, a file false, created -1\n"
                                       "m is a file true, created after 2000 true\n"
                                       "renamed false true\n"
                                       "rename onto a file: IOException\n"
                                       "remove a missing file: IOException\n")
        << r.console;
    for (const char* log :
         {"java/io/IOException : filename is too long\n",
          "java/io/IOException : cannot open file\n", "java/io/IOException : cannot seek File\n",
          "java/io/IOException : cannot read File\n",
          "java/io/IOException : cannot rename m2 to a\n",
          "java/io/IOException : cannot remove file\n"}) {
        EXPECT_NE(r.console.find(log), std::string::npos) << log;
    }
    checkNothingEscaped();
}

TEST_F(AreaPaths, CletNamesModesAndSeeksWithEitherPathWalk) {
    // The host's own walk beneath the area and ours that follows no link refuse the same.
    for (bool walk : {false, true}) {
        SCOPED_TRACE(walk ? "component walk" : "openat2");
        // The pass before may have removed the link "outside", which the Clet is allowed to do, so
        // both links are planted afresh.
        plantLinks();
        // The switch stays set until it is changed, so it goes back to false straight after the
        // run; otherwise later tests would use the component walk too.
        MH_fsUseComponentWalk(walk);
        VmRunResult r = runSystem("files.CletCases", "paths");
        MH_fsUseComponentWalk(false);
        // Both walks must give this same text. With the 4 bytes "xyzz", whence 2 by 0 answers 4,
        // the length. Removing through "link/" is refused with -8, while removing "outside" takes
        // away the link and leaves the file it points to.
        EXPECT_EQ(programLines(r.console),
                  "31 bytes 0\n"
                  "32 bytes -11\n"
                  "//a read as a: one\n"
                  "../x read -1 written -1 stat -12 removed -8\n"
                  "a/../../x read -1 written -1 stat -12 removed -8\n"
                  "link/secret read -1 written -1 stat -12 removed -8\n"
                  // the link itself is the area's own entry
                  "outside read -1 written -1 stat -12 removed 0\n"
                  "link/new written -1\n"
                  "mode 3 -9\n"
                  "truncated: xy\n"
                  "appended: xyzz\n"
                  "seek whence 2 by 5 -9, whence 0 to -5 -4, whence 3 -9, whence 2 by 0 4\n"
                  "read at the end -23, seek back 1, read 3\n"
                  "closed again -2\n"
                  "missing read -12\n"
                  "stat m 0 directory 0 size 4\n"
                  "make dir 0 again -5\n"
                  "empty lists 0 into one byte: 0, into none -18\n"
                  "space 4096000 4096000\n")
            << r.console;
        checkNothingEscaped();
        // The second pass expects the same lines, in which making a directory answers 0 at first
        // and -5 when repeated. Entries left over from the first pass could change them.
        fs::remove(W() / "pri" / std::string(31, 'n'));
        fs::remove_all(W() / "pri/empty");
    }
}

TEST_F(AreaFiles, KoreanNamesAreUtf8OnTheHostHanjaIsRefusedAndListingsAreWhole) {
    std::string expectedNames;
    // Each name is 5 + 2 + 1 + 12 = 20 bytes and takes one more byte in the listing, so 80 names
    // need the 1680 bytes expected below.
    for (int i = 0; i < 80; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "name-%02d-abcdefghijkl", i); // 20 bytes
        writeFile(W() / "pri/big" / name, "");
    }
    // Host names without a KS C 5601 form stay out of listings.
    writeFile(W() / "pri/big" / "\xE6\xBC\xA2.txt", ""); // 漢.txt
    writeFile(W() / "pri/big" / "caf\xC3\xA9", "");
    VmRunResult r = runSystem("org.kwis.msp.lcdui.Main", "files.Cases names");
    // The directory holds 82 files, yet 80 are counted: the two names without a KS C 5601 form add
    // neither to the count nor to the bytes.
    EXPECT_EQ(programLines(r.console), "listed c7d1b1db2e747874 reads hangul\n"
                                       "Hanja name: IOException\n"
                                       "Latin-1 name: IOException\n"
                                       "big lists 80 names, 1680 bytes, in order true\n")
        << r.console;
    EXPECT_EQ(readFile(W() / "pri" / "\xED\x95\x9C\xEA\xB8\x80.txt"), "hangul"); // 한글.txt
    // The whole area is compared, so the refused names must not have left a file under some other
    // spelling either. A directory iterator has no fixed order, hence the sort.
    std::vector<std::string> made;
    for (const auto& e : fs::directory_iterator(W() / "pri")) {
        made.push_back(e.path().filename().string());
    }
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{"big", "\xED\x95\x9C\xEA\xB8\x80.txt"}));
}

TEST_F(AreaFiles, ProgramBNeverSeesTheListingOfProgramA) {
    writeFile(W() / "pri/a/a1", "");
    writeFile(W() / "pri/a/a2", "");
    writeFile(W() / "pri/files/b/b1", "");
    installProgram("pb", 0, "/W/pri/files/", "");
    VmRunResult r = runSystem("files.PeekA", "pb:files.PeekB:", bindLaunchNatives);
    // A listing belongs to the program that made it: B gets null before it has listed anything,
    // not the names of A, and A still reads its own a1 and a2 after B has listed b1.
    EXPECT_EQ(programLines(r.console), "B first gets null\nB lists b1\nA lists a1 a2\n")
        << r.console;
}

TEST_F(AreaFiles, TenDescriptorsForFilesAndDatabasesTogether) {
    VmRunResult jlet = runSystem("org.kwis.msp.lcdui.Main", "files.Cases slots");
    EXPECT_EQ(programLines(jlet.console), "eleventh open: IOException\nafter a close: done\n")
        << jlet.console;
    EXPECT_NE(jlet.console.find("java/io/IOException : cannot open file\n"), std::string::npos);
    VmRunResult clet = runSystem("files.CletCases", "slots");
    // Files and databases share one table of ten slots. Nine files take descriptors 0 to 8 and the
    // database takes slot 9, but a database handle is the slot plus one, so it reads 10. Closing
    // the database lets a file have descriptor 9.
    EXPECT_EQ(programLines(clet.console), "nine files and a database: last file 8, database 10\n"
                                          "eleventh -1\n"
                                          "another database -1\n"
                                          "after closing the database 9\n")
        << clet.console;
}

TEST_F(AreaFiles, ACloseTheHostRefusesStillFreesTheDescriptor) {
    runSystem("files.CletCases", "", [] {
        const NEnvApi& api = nEnvTable()->api;
        int32_t fd = api.MC_fileOpen("gone", MC_FILE_TRUNCATE, MC_PRIVATE_ACCESS);
        ASSERT_GE(fd, 0);
        // The host descriptor goes behind the layer's back: its close will fail.
        close(fileHandsetDesc(fd, kResourceFile));
        // The failure is reported with -2, but the slot has to be freed all the same, or the
        // program would have one of its ten descriptors fewer from then on.
        EXPECT_EQ(api.MC_fileClose(fd), -2);
        EXPECT_EQ(api.MC_fileRead(fd, nullptr, 0), -2) << "the slot is free";
        // A file opened now takes the slot, and closing the old descriptor again
        // cannot close it.
        int32_t again = api.MC_fileOpen("next", MC_FILE_TRUNCATE, MC_PRIVATE_ACCESS);
        EXPECT_EQ(again, fd);
        EXPECT_EQ(api.MC_fileWrite(again, "x", 1), 1);
        api.MC_fileClose(again);
    });
    EXPECT_EQ(readFile(W() / "pri/next"), "x");
}

TEST_F(AreaFiles, ExitClosesWhatTheProgramHeldAndDescriptorsBelongToTheirProgram) {
    fs::create_directories(W() / "pri/files");
    installProgram("hold", 0, "/W/pri/files/", "");
    VmRunResult r = runSystem("files.Descriptors", "hold", bindLaunchNatives);
    // A file descriptor plus one looks like the handle of a database in the same slot, so each
    // call must check the kind of the slot as well as its owner; either mismatch answers -2.
    EXPECT_EQ(programLines(r.console), "another program's descriptor -2\n"
                                       "a file's descriptor + 1 as a database -2 -2 -2\n"
                                       "a database's descriptor as a file -2 -2\n"
                                       "B holds 7\n"
                                       "after B ended 0 (slot 1)\n")
        << r.console;
}

// Runs the built program with dir as its working directory, which is why the test finds the W tree
// beneath dir afterwards.
HandemuRun runHandemu(const fs::path& dir, std::vector<std::string> args) {
    return runHandemuIn(HANDEMU_BINARY, dir, std::move(args));
}

TEST(HandemuFiles, JletKeepsAFileAndARecordDatabaseUnderTheCurrentFolder) {
    ScratchDir dir;
    HandemuRun run = runHandemu(dir.path(), {"-classpath", FILES_ARCHIVE, "org.kwis.msp.lcdui.Main",
                                             "files.Cases", "keep"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("kept kept and 2 records: second\n"), std::string::npos) << run.out;
    EXPECT_EQ(readFile(dir / "W/pri/kept.txt"), "kept");
    std::string index = readFile(dir / "W/pri/notes.idx");
    ASSERT_EQ(index.size(), 45u);
    // A 5-byte tag and four big-endian words make these 21 bytes; the other 24 of the index are
    // not compared. The first word, 8, fits the .db file below, whose 16 bytes are two records
    // filled up with zeros to 8 bytes each.
    EXPECT_EQ(hex(index.substr(0, 21)), "766b706462"
                                        "00000008"
                                        "00000002"
                                        "00000000"
                                        "00000002");
    EXPECT_EQ(readFile(dir / "W/pri/notes.db"), std::string("first\0\0\0second\0\0", 16));
}

// A Jlet reads a file of its area while its directory is swapped for a link to an outside
// one, by the host's own resolution and by the walk that follows no link: it reads only the
// inside file.
TEST_F(AreaFiles, ASwappedDirectoryNeverLeadsAJletOutside) {
    writeFile(W() / "pri/d/secret", "inside");
    writeFile(scratch_.path() / "outside/secret", "outside");
    fs::create_directory_symlink(scratch_.path() / "outside", W() / "pri/x");
    std::string d = (W() / "pri/d").string(), x = (W() / "pri/x").string();
    for (bool walk : {false, true}) {
        SCOPED_TRACE(walk ? "component walk" : "openat2");
        MH_fsUseComponentWalk(walk);
        std::atomic<bool> done{false};
        // RENAME_EXCHANGE swaps the two names in one step, so "d" exists at each moment, as the
        // directory or as the link, and a refused read can't be put down to a missing name.
        std::thread swapper([&] {
            while (!done) renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, x.c_str(), RENAME_EXCHANGE);
        });
        VmRunResult r = runSystem("org.kwis.msp.lcdui.Main", "files.Cases swap");
        // The thread uses done, d and x by reference, so it must be stopped and joined within this
        // pass. Destroying a std::thread that is still joinable ends the process.
        done = true;
        swapper.join();
        // The run must have met both states: the inside file was read, and a read was refused,
        // while none gave the outside text. Without a refusal the swaps might have missed each
        // read and the pass would show nothing.
        EXPECT_NE(r.console.find("swap: inside true, outside 0, refused true\n"), std::string::npos)
            << r.console;
        // Leaves the directory where it started.
        if (fs::is_symlink(W() / "pri/d"))
            renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, x.c_str(), RENAME_EXCHANGE);
    }
    MH_fsUseComponentWalk(false);
}

} // namespace
} // namespace filestest
