// The kernel: exec strings through C and Java, programs started, loaded and stopped with their
// notices, the registry "/W/exe_info", shared buffers across programs, and the handset's values
// with the rights that guard them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "clet.h"
#include "handset/services/call_state.h"
#include "handset/services/config.h"
#include "handset/services/fs.h"
#include "platform/kernel.h"
#include "platform/nenv.h"
#include "tests/vm/vm_run.h"
#include "vm/heap.h"
#include "vm/java_string.h"
#include "vm/program.h"
#include "vm/thread.h"

namespace {

namespace fs = std::filesystem;

// The path as programs see it. SetUp puts a copy of the test archive there, and
// CStopsOnlyHigherProgramsThatAreNoLibraries also loads it as a library.
constexpr const char* kArchive = "/W/k/kernel.jar";

// Stands in for the host's own address lookup. With a fixed answer the "ESN" value, which depends
// on the host address, is the same on whatever machine runs the tests.
bool address192(std::string& host, std::string& dotted) {
    host = "handset";
    dotted = "192.168.0.1";
    return true;
}

// Writes a 64-byte "__env__": the rights in bytes 0 to 3 in the host's byte order, the private
// directory as a C string from byte 16, zeros elsewhere. The directory may have at most 47
// characters, so that its NUL still fits.
void writeEnv(const fs::path& file, uint32_t rights, const char* privateDir) {
    char env[64] = {};
    std::memcpy(env, &rights, 4);
    std::strcpy(env + 16, privateDir);
    std::ofstream(file, std::ios::binary).write(env, sizeof env);
}

// One entry of "/W/exe_info": five texts, each a length byte (counting the NUL), the text
// and its NUL.
std::string exeInfoEntry(const std::vector<std::string>& texts) {
    // The texts "1" and "game" become 02 '1' 00 05 'g' 'a' 'm' 'e' 00. The length is a single
    // byte, so a text may have at most 254 characters.
    std::string bytes;
    for (const std::string& t : texts) {
        bytes += char(t.size() + 1);
        bytes += t;
        bytes += '\0';
    }
    return bytes;
}

// Within an entry, index 1 is the program's name and is matched by key2, index 2 by key3 and index
// 3 by key4. Index 4 is the exec string that a query copies out.
const std::vector<std::vector<std::string>> kRegistry = {
    {"1", "Game One", "game", "a", "104kernel.Names:/W/k/kernel.jar"},
    {"2", "Tool", "tool", "b", "105t.Tool:/W/t/t.jar"},
    {"3", "Game Two", "game", "b", "106g.Two:/W/g/g.jar"},
};

// The file starts with one byte holding the number of entries, followed directly by the entries,
// so at most 255 of them can be described.
std::string registryFile(const std::vector<std::vector<std::string>>& entries) {
    std::string bytes(1, char(entries.size()));
    for (const auto& e : entries) bytes += exeInfoEntry(e);
    return bytes;
}

// The table through which a C program calls the kernel. The tests go through its api and ext
// members, so the table's wiring is tested along with the functions.
NEnv* env() {
    return nEnvTable();
}

// A handset root of its own: the test archive as /W/k/kernel.jar (its "__env__" with the
// rights a test gives) and as /W/a.jar.
class Kernel : public ::testing::Test {
protected:
    // Runs before each test. The services set here belong to the process and not to a VM run,
    // which is why TearDown has to undo them.
    void SetUp() override {
        char pattern[] = "/tmp/handemu-kernel-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern must be a writable
        // array. A failed ASSERT here makes GoogleTest skip the test body.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        // With this root, "/W/k/kernel.jar" in an exec string is the file dir_/W/k/kernel.jar on
        // the host.
        MH_fsSetRoot((dir_ / "W").string());
        // Creates W as well as W/k; the copy to W/a.jar and the files written directly under W
        // need it.
        fs::create_directories(dir_ / "W/k");
        fs::copy_file(KERNEL_JAR, dir_ / "W/k/kernel.jar");
        fs::copy_file(KERNEL_JAR, dir_ / "W/a.jar");
        // 0x30 is the 48 that kernel.Sibling prints in JavaStartsAndStopsPrograms. A test that
        // needs other rights overwrites the file before its run.
        setRights(0x30);
        writeEnv(dir_ / "W/__env__", 0x30, "/W/pri/a/");
        MH_sysResetConfig();
        MH_sysSetHostAddressSource(address192);
        MH_sysSetDnsServer("168.126.63.1");
    }
    // Takes back the process-wide settings first, so that a later test in the same process sees no
    // host address source, name server or root left over, and then deletes the directory.
    void TearDown() override {
        MH_sysSetHostAddressSource(nullptr);
        MH_sysSetDnsServer(nullptr);
        MH_sysResetConfig();
        MH_fsSetRoot("W");
        fs::remove_all(dir_);
    }
    void setRights(uint32_t rights) { writeEnv(dir_ / "W/k/__env__", rights, "/W/pri/k/"); }
    // Opening the stream truncates the file, so a second call replaces the registry instead of
    // adding to it.
    void writeRegistry(const std::string& bytes) {
        std::ofstream(dir_ / "W/exe_info", std::ios::binary) << bytes;
    }
    // The system program runs `arguments` under the launcher.
    VmRunResult run(const std::string& arguments, std::function<void()> before = {}) {
        VmRunOptions o;
        o.classPath = JAVA_CLASSES_DIR;
        // The launcher is the VM's main class; the first word of the arguments names the class it
        // is to start, and the words after it go to that class.
        o.mainClass = "org.kwis.msp.lcdui.Main";
        o.arguments = arguments;
        o.heapBytes = 1u << 20;
        o.beforeRun = std::move(before);
        return runVm(o);
    }
    // The system program is kernel.Host; fn runs on the VM thread as that program once it has
    // made its display, and so the event dispatcher that ends the programs fn starts.
    VmRunResult hosted(std::function<void()> fn) {
        // The native bound below is a lambda without captures, so the work has to reach it through
        // a static member.
        hostWork = std::move(fn);
        return run("kernel.Host", [] {
            // Binding happens in beforeRun, so kernel.Host finds its native method in place when
            // it calls run.
            EXPECT_TRUE(bindTestNative("kernel/Host", "()V+run", [] { hostWork(); }));
        });
    }
    // Holds the closure of the latest hosted call. That closure refers to locals of its test, so
    // it may run only while that test is inside hosted.
    static inline std::function<void()> hostWork;
    fs::path dir_;
};

// Runs fn as the program in slot id would (its main thread current).
void asProgram(int id, const std::function<void()>& fn) {
    // Kernel calls find their caller through the current thread, so exchanging this one pointer is
    // enough to act as another program.
    ThreadRecord* saved = vmCurrentThread;
    // The threads form a ring with vmAllThreads as its head, which is no thread itself; coming
    // back to the head ends the search. The first thread belonging to the program is taken.
    for (ThreadRecord* t = vmAllThreads.allNext; t != &vmAllThreads; t = t->allNext) {
        if (t->program == &vmPrograms[id]) {
            vmCurrentThread = t;
            break;
        }
    }
    // If the program has no thread, vmCurrentThread is still the old one and this returns before
    // fn runs under the wrong program. It leaves asProgram only, and the caller goes on.
    ASSERT_EQ(currentProgram(), &vmPrograms[id]);
    fn();
    // A failed ASSERT inside fn returns from fn alone, so the caller's thread is restored in that
    // case too.
    vmCurrentThread = saved;
}

// A program of the test archive in the next slot, from C.
int startArgs(const char* text) {
    // Answers the new program's slot or a negative error. The 0 is the number of argument strings
    // that follow.
    return env()->api.MC_kernelExecute(text, 0);
}

// Only the end of the line is anchored: "stopped 1" is not found in "stopped 10", but it would be
// found at the end of a longer line.
bool contains(const std::string& text, const std::string& line) {
    return text.find(line + "\n") != std::string::npos;
}

// Programs print side by side: the lines of one program appear in their order, with others'
// lines perhaps between them. Answers the first line not found after the one before it.
std::string missingInOrder(const std::string& text, const std::vector<std::string>& lines) {
    // The added line break lets the first line match the same pattern as the others, a break on
    // both sides.
    const std::string all = "\n" + text;
    size_t at = 0;
    for (const std::string& line : lines) {
        const size_t found = all.find("\n" + line + "\n", at);
        if (found == std::string::npos) return line;
        // In "\nA\nB\n" the line A is found at 0, so at becomes 0 + 1 + 1 = 2. That is the break
        // after A, which is also the break before B. Going one further would miss a line that
        // follows directly.
        at = found + line.size() + 1; // the line's own end may start the next
    }
    // An empty answer means that the whole sequence was found, so callers compare with "" and
    // print the console otherwise.
    return "";
}

// An exec string is one digit for the type, two for the threads, the class name, a colon and the
// path. The accepted rows show what is taken from it, the refused rows which of two errors a
// broken one gives.
TEST(ExecStrings, FieldsAndRefusals) {
    using E = ExecStringError;
    // In these rows types 1 and 2 go with executing and 3 and 4 with loading; a type given to the
    // other use is malformed. Small thread numbers are raised: 02 gives 4 when executing, 00 gives
    // 3 when loading, while 05, 10 and 99 stay as written.
    constexpr ExecStringUse run = ExecStringUse::kExecute, load = ExecStringUse::kLoad;
    // The two sides of the class name's limit: 127 characters are accepted and 128 are malformed.
    // An empty name is refused when executing but accepted when loading.
    const std::string a127(127, 'a'), a128(128, 'a');
    struct Parsed {
        std::string text;
        ExecStringUse use;
        int type, threads;
        std::string className, path;
    } parsed[] = {
        {"105com.x.Main:/W/a.jar", run, 1, 5, "com.x.Main", "/W/a.jar"},
        {"102com.x.Main:/W/a.jar", run, 1, 4, "com.x.Main", "/W/a.jar"},
        {"299p.Q:\\W\\d\\e.jar", run, 2, 99, "p.Q", "\\W\\d\\e.jar"},
        {"105" + a127 + ":/W/a.jar", run, 1, 5, a127, "/W/a.jar"},
        {"300:/W/lib.jar", load, 3, 3, "", "/W/lib.jar"},
        {"410c.L:/W/lib.jar", load, 4, 10, "c.L", "/W/lib.jar"},
    };
    for (const Parsed& c : parsed) {
        SCOPED_TRACE(c.text);
        ExecString e;
        // Stops the test at the first string that does not parse, since the fields of e would then
        // say nothing.
        ASSERT_EQ(parseExecString(c.text.c_str(), c.text.size(), c.use, &e), E::kNone);
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.threads, c.threads);
        EXPECT_EQ(e.className, c.className);
        EXPECT_EQ(e.path, c.path);
    }
    // kMalformed covers the type, the threads, the class name and the missing colon. kBadPath
    // covers what follows the colon: a path must start with "/W/", name something after it and
    // have no ".." part, whichever slash is used.
    struct Refused {
        std::string text;
        ExecStringUse use;
        E error;
    } refused[] = {
        {"305com.x.Main:/W/a.jar", run, E::kMalformed},
        {"105com.x.Main:/W/a.jar", load, E::kMalformed},
        {"1x5com.x.Main:/W/a.jar", run, E::kMalformed},
        {"10xcom.x.Main:/W/a.jar", run, E::kMalformed},
        {"105:/W/a.jar", run, E::kMalformed},
        {"105" + a128 + ":/W/a.jar", run, E::kMalformed},
        {"105com.x.Main/W/a.jar", run, E::kMalformed},
        {"10", run, E::kMalformed},
        {"", run, E::kMalformed},
        {"105c:", run, E::kBadPath},
        {"105c:/etc/a.jar", run, E::kBadPath},
        {"105c:W/a.jar", run, E::kBadPath},
        {"105c:/Wa.jar", run, E::kBadPath},
        {"105c:/W/", run, E::kBadPath},
        {"105c:/W/../a.jar", run, E::kBadPath},
        {"105c:/W/x/../../a.jar", run, E::kBadPath},
        {"105c:/W/x\\..\\..\\a.jar", run, E::kBadPath},
    };
    // EXPECT lets the loop go on, so one run reports each row that gives the wrong error.
    for (const Refused& c : refused) {
        ExecString e;
        EXPECT_EQ(parseExecString(c.text.c_str(), c.text.size(), c.use, &e), c.error) << c.text;
    }
    // Only the given bytes are read: the text is cut before its path.
    const char text[] = "105c:/W/a.jar";
    ExecString e;
    // The first five bytes are "105c:", a complete head with an empty path, which gives the same
    // error as the row "105c:" above.
    EXPECT_EQ(parseExecString(text, 5, run, &e), E::kBadPath);
    // A null text counts as malformed even though the length says there are five bytes to read.
    EXPECT_EQ(parseExecString(nullptr, 5, run, &e), E::kMalformed);
}

TEST_F(Kernel, CStartsTheLauncherWithTheClassAndItsArguments) {
    int slot = 0, pendingSlot = 0;
    uint8_t capacity = 0;
    std::vector<int32_t> refused;
    // The lambda runs inside the VM and only collects answers in locals; they are compared after
    // the VM has ended.
    VmRunResult r = hosted([&] {
        auto* api = &env()->api;
        slot = api->MC_kernelExecute("105com.x.Main:/W/a.jar", 0);
        // Read straight after the start: the 05 of the exec string has become the capacity of the
        // slot.
        capacity = vmPrograms[slot].threadCapacity;
        // The answers follow the order of these calls. -9 stands for a malformed or null string
        // and for an argument count of 33 or -1, -1 for a null argument, and -12 for a path that
        // is empty, has a ".." part or leads to no file.
        refused = {
            api->MC_kernelExecute("305com.x.Main:/W/a.jar", 0),
            api->MC_kernelExecute("1a5com.x.Main:/W/a.jar", 0),
            api->MC_kernelExecute("105com.x.Main:/W/a.jar", 33),
            api->MC_kernelExecute("105com.x.Main:/W/a.jar", -1),
            api->MC_kernelExecute("105com.x.Main:/W/a.jar", 1, nullptr),
            api->MC_kernelExecute(nullptr, 0),
            api->MC_kernelExecute("105com.x.Main:", 0),
            api->MC_kernelExecute("105com.x.Main:/W/../W/a.jar", 0),
            api->MC_kernelExecute("105com.x.Main:/W/n/none.jar", 0),
        };
        // While a stop is pending nothing starts.
        pendingSlot = startArgs("104kernel.Args:/W/k/kernel.jar");
        // Ending the program that was just started leaves a stop pending, and the start on the
        // next line is answered with -9999.
        MV_programExit(pendingSlot, 0);
        refused.push_back(startArgs("104kernel.Args:/W/k/kernel.jar"));
        // Completes the pending stop, so that the VM can go on after this work returns.
        MV_commProgramStopEnd();
    });
    ASSERT_TRUE(r.booted);
    // The system program has slot 0, so the first start gets 1. The next good start gets 2, which
    // shows that the nine refused calls between them held no slot.
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(pendingSlot, 2);
    EXPECT_EQ(capacity, 5);
    EXPECT_EQ(refused, (std::vector<int32_t>{-9, -9, -9, -9, -1, -9, -12, -12, -12, -9999}));
    // The archive has no class com.x.Main, yet the start was answered with a slot. The missing
    // class shows only later, when the launcher running in that slot tries to create it.
    EXPECT_EQ(missingInOrder(programOutput(r.console), {"lcdui.Main Start :com.x.Main",
                                                        "cannot instantiate class com.x.Main"}),
              "")
        << r.console;

    // The count 2 tells the kernel how many strings follow. "b c" is one argument with a space in
    // it. The 02 threads of the exec string become a capacity of 4.
    VmRunResult args = hosted([&] {
        slot = env()->api.MC_kernelExecute("102kernel.Args:/W/k/kernel.jar", 2, "a", "b c");
        capacity = vmPrograms[slot].threadCapacity;
    });
    EXPECT_EQ(capacity, 4);
    EXPECT_TRUE(contains(programOutput(args.console), "program 1 args kernel.Args a b c"))
        << args.console;
}

// A Jlet starts a second one, which loads a library and starts a sibling; both children run,
// the parent stops the first and hears the end of all three.
TEST_F(Kernel, JavaStartsAndStopsPrograms) {
    // kernel.Parent is the system program here, so it has slot 0 and the programs and the library
    // below it take 1, 2 and 3.
    VmRunResult r = run("kernel.Parent");
    ASSERT_TRUE(r.booted);
    const std::string out = programOutput(r.console);
    std::vector<std::string> parent;
    // The parent first makes nine starts that must fail and prints one numbered line for each.
    for (int i = 0; i < 9; i++) parent.push_back("refused " + std::to_string(i));
    // The stop goes from the top down to the child, each end told to the system program.
    for (const char* line :
         {"child 1", "while stopping -9999", "stopped 3 value 0", "stopped 2 value 0",
          "stopped 1 value 0", "no program 3: java.lang.IllegalArgumentException"})
        parent.push_back(line);
    // The parent's lines and the children's lines are checked as two separate sequences, because
    // the order between programs is not fixed.
    EXPECT_EQ(missingInOrder(out, parent), "") << out;
    EXPECT_EQ(
        missingInOrder(out, {"child running kernel.Child one two", "child may not stop 0",
                             "library 2 of type 3", "child may not stop the library", "sibling 3"}),
        "")
        << out;
    // 48 is the 0x30 from the "__env__" beside the archive: the sibling has the rights of the
    // directory it was loaded from.
    EXPECT_TRUE(contains(out, "sibling 3 of 1 running kernel.Sibling x rights 48")) << out;
}

TEST_F(Kernel, CStopsOnlyHigherProgramsThatAreNoLibraries) {
    std::vector<int32_t> answers;
    VmRunResult r = hosted([&] {
        ASSERT_EQ(startArgs("104kernel.Args:/W/k/kernel.jar"), 1);
        asProgram(1, [&] {
            // The library takes slot 2 although it is no program of its own, which lets the loop
            // below try to stop it.
            ASSERT_EQ(MV_programLoadLibrary(3, kArchive, nullptr, nullptr, 0, PRGTYPE_CDLL), 2);
            // Seen from program 1: 0 is lower, 1 is the caller itself and 2 is a library, so these
            // give -24. Slots 3 and -1 hold nothing and give -9.
            for (int32_t id : {0, 1, 2, 3, -1})
                answers.push_back(env()->api.MC_kernelStopProgram(id));
        });
        answers.push_back(env()->api.MC_kernelStopProgram(1));
        // The stop of program 1 has been accepted with 0 but not carried out yet; its slot is only
        // noted here as pending.
        answers.push_back(pendingStopIndex);
    });
    ASSERT_TRUE(r.booted);
    EXPECT_EQ(answers, (std::vector<int32_t>{-24, -24, -24, -9, -9, 0, 1}));
}

TEST_F(Kernel, RegistryThroughC) {
    std::string all;
    // A query writes the exec strings one after the other, each with its NUL. For the three
    // entries that is 32 + 21 + 20 = 73 bytes, so a size of 73 succeeds and 72 gives -18.
    for (const auto& e : kRegistry) all += e[4] + '\0';
    std::string oneEntryMissing = registryFile(kRegistry);
    // The count now promises a fourth entry, but the file ends after the third.
    oneEntryMissing[0] = 4;
    std::string pastTheEnd = registryFile({kRegistry[0]});
    // The file ends with a length byte, 31 characters and a NUL, so the length byte lies 33 from
    // the end. It said 32 and now says 100, more than the file still holds.
    pastTheEnd[pastTheEnd.size() - kRegistry[0][4].size() - 2] = char(100);
    std::string large = registryFile(kRegistry);
    // Valid entries followed by zeros up to 3073 bytes, one more than 3 KiB. This is answered with
    // -6 and not with the -9 of a broken file.
    large.resize(3073, '\0');
    // A null key matches any entry, and keys given together must all match. The answer is the
    // number of entries copied or a negative error. A count byte of zero is a valid empty registry
    // and gives 0, while a file without any bytes gives -9.
    struct Case {
        std::string file;
        const char *key2, *key3, *key4;
        int32_t size;
        int32_t answer;
        std::string copied;
    } cases[] = {
        {registryFile(kRegistry), nullptr, nullptr, nullptr, int32_t(all.size()), 3, all},
        {registryFile(kRegistry), nullptr, nullptr, nullptr, int32_t(all.size()) - 1, -18, ""},
        {registryFile(kRegistry), nullptr, "game", nullptr, 100, 2,
         kRegistry[0][4] + '\0' + kRegistry[2][4] + '\0'},
        {registryFile(kRegistry), nullptr, "game", "b", 100, 1, kRegistry[2][4] + '\0'},
        {registryFile(kRegistry), "Tool", nullptr, nullptr, 100, 1, kRegistry[1][4] + '\0'},
        {registryFile(kRegistry), "Nobody", nullptr, nullptr, 100, 0, ""},
        {std::string(1, '\0'), nullptr, nullptr, nullptr, 100, 0, ""},
        {"", nullptr, nullptr, nullptr, 100, -9, ""},
        {oneEntryMissing, nullptr, nullptr, nullptr, 1000, -9, ""},
        {pastTheEnd, nullptr, nullptr, nullptr, 1000, -9, ""},
        {large, nullptr, nullptr, nullptr, 1000, -6, ""},
    };
    std::string name, systemName;
    int32_t noFile = 0, nameShort = 0;
    VmRunResult r = hosted([&] {
        // Has to come before the first writeRegistry, while there is no file yet.
        noFile = env()->api.MC_kernelGetExecNames(nullptr, nullptr, nullptr, nullptr, 0);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(&c - cases));
            // The file changes while the VM is running and the answers follow it, so each query
            // must read the registry anew.
            writeRegistry(c.file);
            // Eight '#' bytes behind the size that the call is told make a write past the end
            // visible.
            std::vector<char> buffer(size_t(c.size) + 8, '#');
            EXPECT_EQ(
                env()->api.MC_kernelGetExecNames(c.key2, c.key3, c.key4, buffer.data(), c.size),
                c.answer);
            if (c.answer >= 0) {
                EXPECT_EQ(std::string(buffer.data(), c.copied.size()), c.copied);
            }
            // Never a byte past the size given.
            for (size_t i = size_t(c.size); i < buffer.size(); i++) ASSERT_EQ(buffer[i], '#');
        }
        // The last row left the oversized file behind; the name queries need a readable one.
        writeRegistry(registryFile(kRegistry));
        char text[256];
        ASSERT_EQ(env()->api.MC_kernelGetProgramName(text, sizeof text), 0);
        systemName = text;
        ASSERT_EQ(startArgs("104kernel.Args:/W/k/kernel.jar"), 1);
        asProgram(1, [&] {
            // The first entry is for kernel.Names and the running class is kernel.Args, but both
            // come from the same archive, and the entry's name is found.
            ASSERT_EQ(env()->api.MC_kernelGetProgramName(text, sizeof text), 0);
            name = text;
            // "Game One" has 8 characters and needs 9 bytes with its NUL, so a size of 8 is one
            // too small.
            nameShort = env()->api.MC_kernelGetProgramName(text, 8);
        });
    });
    ASSERT_TRUE(r.booted);
    EXPECT_EQ(noFile, -12);
    EXPECT_EQ(name, "Game One");
    EXPECT_EQ(nameShort, -18);
    EXPECT_EQ(systemName, JAVA_CLASSES_DIR); // no entry names it: its path
}

TEST_F(Kernel, RegistryThroughJava) {
    writeRegistry(registryFile(kRegistry));
    // What kernel.Names prints for three queries: no filter, the games only, and one that matches
    // nothing and yields an empty list.
    const std::string names[] = {
        "all 3: 104kernel.Names:/W/k/kernel.jar 105t.Tool:/W/t/t.jar 106g.Two:/W/g/g.jar",
        "games 2: 104kernel.Names:/W/k/kernel.jar 106g.Two:/W/g/g.jar", "none 0:"};
    // kernel.Runner starts the exec string it is given, so kernel.Names runs as a program of the
    // archive and gets the name from the registry.
    VmRunResult child = run("kernel.Runner 104kernel.Names:/W/k/kernel.jar");
    EXPECT_EQ(missingInOrder(programOutput(child.console),
                             {"name Game One", names[0], names[1], names[2]}),
              "")
        << child.console;
    // Without the file the two queries checked below yield null, where the query without a match
    // above yielded an empty list, and the system program's name falls back to its class path.
    fs::remove(dir_ / "W/exe_info");
    VmRunResult system = run("kernel.Names");
    EXPECT_EQ(missingInOrder(programOutput(system.console),
                             {std::string("name ") + JAVA_CLASSES_DIR, "all null", "games null"}),
              "")
        << system.console;
}

// "ESN" with the host address 192.168.0.1, "ESN" with a character beyond a byte (which the
// handset reads as "ESN"), DNS2 and MAXSOCKETNUM, through the three readers; accepting a call
// needs the call right.
TEST_F(Kernel, JavaReadersNeedTheRightsOfTheKeysTheyRead) {
    setRights(0x2000); // the billing gateway's reading right, no other
    // The same class runs twice: here as a child limited to its "__env__", and further down as the
    // system program.
    VmRunResult child = run("kernel.Runner 104kernel.Props:/W/k/kernel.jar");
    const std::string refused = "java.lang.SecurityException | java.lang.SecurityException | "
                                "java.lang.SecurityException";
    // Key 3 needs no right, so its three readers answer even here. The gateway can be read with
    // 0x2000 but not set, and still has its default afterwards.
    EXPECT_EQ(missingInOrder(programOutput(child.console),
                             {"0: " + refused, "1: " + refused, "2: " + refused, "3: 4 | 4 | 4",
                              "set gateway java.lang.SecurityException, reads 127.0.0.1:7000",
                              "default true, reads 127.0.0.1:7000",
                              "unknown key java.lang.IllegalArgumentException, java.io.IOException",
                              "call java.lang.SecurityException"}),
              "")
        << child.console;
    EXPECT_EQ(MH_callGetState(), kCallIdle);
    EXPECT_NE(child.console.find(
                  "setSystemProperty0 BILL_GW_IP .. WRITE_REQ BILL_GW_IP : SecurityException!"),
              std::string::npos);

    // Starts the second run from the default values, whatever the first one did.
    MH_sysResetConfig();
    VmRunResult system = run("kernel.Props");
    EXPECT_EQ(missingInOrder(programOutput(system.console),
                             {"0: SGQOGGGH | SGQOGGGH | 0", "1: SGQOGGGH | SGQOGGGH | 0",
                              "2: 168.126.63.1 | 168.126.63.1 | 168", "3: 4 | 4 | 4",
                              "set gateway true, reads 10.1.2.3:4567",
                              "default true, reads 127.0.0.1:7000", "call accepted"}),
              "")
        << system.console;
    EXPECT_EQ(MH_callGetState(), kCallConnected);
    // The accepted call is state of the handset and outlasts the VM, so it is put back to idle for
    // the tests that follow.
    MH_callSetState(kCallIdle);
    EXPECT_NE(system.console.find("<<getSystemProperty0>> BILL_GW_IP\n"), std::string::npos);
}

TEST_F(Kernel, CPropertiesNeedTheSameRights) {
    // Which bit opens which key shows in the pairs: 0x40 opens ESN but not DNS2, 0x800 opens DNS2,
    // and 0x80 opens PHONENUMBER. "unknown" needs 8 bytes with its NUL, so a size of 7 gives -18.
    struct Case {
        uint32_t rights;
        const char* key;
        int32_t size;
        int32_t answer;
        const char* value;
    } cases[] = {
        {0x40, "ESN", 50, 0, "SGQOGGGH"},       {0x00, "ESN", 50, -1, ""},
        {0x800, "DNS2", 50, 0, "168.126.63.1"}, {0x40, "DNS2", 50, -1, ""},
        {0x00, "PHONENUMBER", 50, -1, ""},      {0x80, "PHONENUMBER", 50, 0, "11111111111"},
        {0x00, "BASELAT", 50, -1, ""},          {0x00, "BILL_GW_IP", 50, -1, ""},
        {0x00, "MAXSOCKETNUM", 50, 0, "4"},     {0x00, "KEYREPEAT", 50, 0, "unknown"},
        {0x00, "KEYREPEAT", 7, -18, ""},        {0x00, "NO_SUCH_KEY", 50, -9, ""},
    };
    std::vector<std::string> failures;
    std::string gatewayAfterRefusal, gatewayAfterWrite;
    int32_t refusedWrite = 0, write = 0;
    VmRunResult r = hosted([&] {
        ASSERT_EQ(startArgs("104kernel.Args:/W/k/kernel.jar"), 1);
        asProgram(1, [&] {
            // The rights are changed in the running program's environment, so one program serves
            // for all the rows. This works because a right is looked up at each call.
            ProgramEnv* e = vmPrograms[1].env;
            for (const Case& c : cases) {
                e->rights = c.rights;
                // Cleared for each row: a refused call must leave the buffer alone, and it then
                // reads as "".
                char value[64] = {};
                int32_t answer = env()->api.MC_kernelGetSystemProperty(c.key, value, c.size);
                if (answer != c.answer || std::string(value) != c.value)
                    failures.push_back(std::string(c.key) + " " + std::to_string(c.rights) + ": " +
                                       std::to_string(answer) + " " + value);
            }
            char value[64] = {};
            e->rights = 0x2000;
            refusedWrite = env()->api.MC_kernelSetSystemProperty("BILL_GW_IP", "10.0.0.1:1");
            env()->api.MC_kernelGetSystemProperty("BILL_GW_IP", value, sizeof value);
            gatewayAfterRefusal = value;
            // 0x802000 is the reading right 0x2000 with 0x800000 added. Only with the added bit
            // does the write succeed.
            e->rights = 0x802000;
            write = env()->api.MC_kernelSetSystemProperty("BILL_GW_IP", "10.0.0.1:1");
            env()->api.MC_kernelGetSystemProperty("BILL_GW_IP", value, sizeof value);
            gatewayAfterWrite = value;
        });
    });
    ASSERT_TRUE(r.booted);
    EXPECT_EQ(failures, std::vector<std::string>{});
    EXPECT_EQ(refusedWrite, -1);
    EXPECT_EQ(gatewayAfterRefusal, kDefaultBillingGateway);
    EXPECT_EQ(write, 0);
    EXPECT_EQ(gatewayAfterWrite, "10.0.0.1:1");
}

// Program 1 makes four buffers, program 0 uses one of them; when program 1 ends, its three go
// and the one program 0 uses stays, its name still taken.
TEST_F(Kernel, SharedBuffersAcrossTwoPrograms) {
    std::vector<std::string> log;
    auto note = [&](const std::string& what, int64_t value) {
        log.push_back(what + " " + std::to_string(value));
    };
    VmRunResult r = hosted([&] {
        auto* api = &env()->api;
        ASSERT_EQ(startArgs("104kernel.Args:/W/k/kernel.jar"), 1);
        // Kept outside program 1's work because program 0 goes on using the buffer after program 1
        // has ended.
        MCRef resized = 0;
        asProgram(1, [&] {
            MCRef a = api->MC_kernelCreateSharedBuf("a", 10);
            MCRef b = api->MC_kernelCreateSharedBuf("b", 10);
            // Each comparison adds 1 for a buffer that was made, so "made 4" means that sizes 1
            // and 0 are accepted as well.
            note("made", (a != 0) + (b != 0) + (api->MC_kernelCreateSharedBuf("c", 1) != 0) +
                             (api->MC_kernelCreateSharedBuf("d", 0) != 0));
            note("duplicate", api->MC_kernelCreateSharedBuf("a", 10));
            note("fifth", api->MC_kernelCreateSharedBuf("e", 10));
            // Bytes 0 to 9 of the buffer become 1 to 10, a pattern that the check after the resize
            // can recognise.
            auto* bytesOfB = static_cast<uint8_t*>(nEnvArrayData(env(), b));
            for (int i = 0; i < 10; i++) bytesOfB[i] = uint8_t(i + 1);
            resized = api->MC_kernelResizeSharedBuf(b, 20);
            note("resized", resized != 0 && resized != b);
            // The resized buffer is another array, so its data address has to be fetched again.
            const uint8_t* bytes = static_cast<const uint8_t*>(nEnvArrayData(env(), resized));
            // 1 + 10 * 100 + 0 * 10000 = 1001: the first and the tenth byte were copied, and the
            // eleventh, which is new, is zero.
            note("kept", bytes[0] + bytes[9] * 100 + bytes[10] * 10000);
            note("size", api->MC_kernelGetSharedBufSize(resized));
            note("size +920", env()->ext.MC_kernelGetSharedBufSize(resized));
            // After the resize the old reference no longer stands for a shared buffer: its size is
            // -1 and resizing it gives 0. A null reference has size 0 instead.
            note("old size", api->MC_kernelGetSharedBufSize(b));
            note("null size", api->MC_kernelGetSharedBufSize(0));
            note("resize other", api->MC_kernelResizeSharedBuf(b, 5));
        });
        // This lookup makes program 0 a user of the buffer, which is what keeps it when program 1
        // ends.
        note("get", api->MC_kernelGetSharedBuf("b") == resized);
        note("get none", api->MC_kernelGetSharedBuf("zz"));
        MV_programExit(1, 0);
        MV_commProgramStopEnd();
        note("a after", api->MC_kernelGetSharedBuf("a"));
        note("b after", api->MC_kernelGetSharedBuf("b") == resized);
        note("b again", api->MC_kernelCreateSharedBuf("b", 3));
        // The name that was refused as a fifth buffer is accepted now that three of the four are
        // gone.
        note("e now", api->MC_kernelCreateSharedBuf("e", 3) != 0);
        // Program 0 has looked the buffer up twice, yet one release frees it and its name. A
        // second release finds nothing and gives -9.
        note("release", releaseSharedBuf(resized));
        note("b released", api->MC_kernelGetSharedBuf("b"));
        note("release other", releaseSharedBuf(resized));
    });
    ASSERT_TRUE(r.booted);
    EXPECT_EQ(log, (std::vector<std::string>{"made 4", "duplicate 0", "fifth 0", "resized 1",
                                             "kept 1001", "size 20", "size +920 20", "old size -1",
                                             "null size 0", "resize other 0", "get 1", "get none 0",
                                             "a after 0", "b after 1", "b again 0", "e now 1",
                                             "release 0", "b released 0", "release other -9"}));
}

} // namespace
