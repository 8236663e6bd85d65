/*
 * Runs the test archive on a scratch handset root and gives the tests what it printed and left on
 * disk. SetUp lays out the directories and points the file layer at them, and installProgram adds
 * copies of the archive with rights of their own. runPrograms joins its words into the arguments
 * of files.Launch and goes through runSystem, with bindLaunchNatives as the hook before the run.
 * From inside the VM, launchStart then starts the other programs. handsetFds depends on the root
 * that SetUp stored, and programLines cuts the console down to the programs' own output.
 */
#include "tests/files/files_support.h"

#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "handset/services/fs.h"
#include "vm/class_records.h"
#include "vm/hashset.h"
#include "vm/nativestack.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/java_string.h"
#include "vm/thread.h"

extern "C" void Java_org_kwis_msp_io_FileSystem_listInit0();
extern "C" void Java_org_kwis_msp_io_FileSystem_listGetNext0();

namespace filestest {

namespace {

fs::path handsetRoot; // canonical, for the descriptor count

// Takes the top of the native stack, so a caller with several strings gets the last argument
// first.
std::string popString() {
    char text[512];
    rvk_stringToCString(nativePop(), text, sizeof text);
    return text;
}

// Binds natives of a class of program `slot`'s own archive.
void bindChildNatives(int slot, const char* className,
                      std::initializer_list<TestNativeBinding> natives) {
    // Each program slot has its own class table, so what was bound for the system program does not
    // reach a class of the same archive here. A missing table, class or method is passed over
    // silently.
    HashSet* table = vmPrograms[slot].classTable;
    auto* cls = table ? static_cast<ClassSlot*>(hashSetFind(table, className)) : nullptr;
    if (!cls) {
        return;
    }
    for (const TestNativeBinding& n : natives) {
        if (MethodRecord* m = rvk_findMethod(cls, n.key)) {
            m->native = n.function;
        }
    }
}

extern "C" void launchStart() {
    // The pops run backwards through the Java arguments, which are archive, main class and
    // arguments; changing their order would swap the strings.
    std::string arguments = popString();
    std::string mainClass = popString();
    std::string archive = popString();
    ThreadRecord* main = nullptr;
    int slot = MV_programStart(5, archive.c_str(), nullptr, mainClass.c_str(),
                               rvk_makeArgs(arguments.c_str()), &main, PRGTYPE_JAVAAPP);
    // The slot is an index into vmPrograms, so a failed start must not get as far as the binding.
    // Its negative value still goes back to Java, where the cast to unsigned and back keeps it
    // negative.
    if (slot >= 0) {
        bindChildNatives(
            slot, "files/PeekB",
            {{"([BI)V+listInit0", Java_org_kwis_msp_io_FileSystem_listInit0},
             {"()Ljava/lang/String;+listGetNext0", Java_org_kwis_msp_io_FileSystem_listGetNext0}});
    }
    nativePush(uint32_t(slot));
}

// Host descriptors open on the programs' private files.
extern "C" void handsetFds() {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        // With an error code, a descriptor whose link cannot be read is skipped instead of
        // throwing out of a native.
        std::error_code ec;
        fs::path target = fs::read_symlink(e.path(), ec);
        // A prefix test, since the match is tried at position 0 alone. The closing slash counts
        // "pri/a" but neither the directory itself nor a neighbour such as "private/a".
        if (!ec && target.string().rfind((handsetRoot / "pri").string() + "/", 0) == 0) {
            n++;
        }
    }
    nativePush(uint32_t(n));
}

} // namespace

// A missing file gives an empty string, the same as an empty file.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string programLines(const std::string& console) {
    std::istringstream in(programOutput(console));
    std::string line, out;
    while (std::getline(in, line)) {
        // Prefixes mark log lines, so a test program must not begin its own output with one of
        // them. The launcher's line is compared whole, in the spelling it is printed with.
        bool log = false;
        for (const char* prefix : {"opendir ", "MC_", "java/", "lcdui.Main Start"}) {
            log = log || line.rfind(prefix, 0) == 0;
        }
        if (!log && line != "Jlet notifyDestoryed") {
            out += line + "\n";
        }
    }
    return out;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a program starts.
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, because a byte such as 0xff would otherwise be negative and index outside the
    // digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string unhex(const std::string& text) {
    // Characters that are not hex digits are dropped first, so text may be spaced freely; a single
    // digit left over at the end is ignored.
    std::string out, digits;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digits += c;
        }
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        out += char(std::stoi(digits.substr(i, 2), nullptr, 16));
    }
    return out;
}

void bindLaunchNatives() {
    EXPECT_EQ(bindTestNatives(
                  "files/Launch",
                  {{"(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I+start", launchStart},
                   {"()Z+stopPending", testNativeStopPending},
                   {"(I)Z+running", testNativeProgramRunning}}),
              "");
    bindTestNatives("files/PeekA", {{"([BI)V+listInit0", Java_org_kwis_msp_io_FileSystem_listInit0},
                                    {"()Ljava/lang/String;+listGetNext0",
                                     Java_org_kwis_msp_io_FileSystem_listGetNext0}});
    bindTestNatives("files/Descriptors", {{"()I+handsetFds", handsetFds}});
}

void FilesTest::SetUp() {
    for (const char* dir : {"pri", "sh", "sys"}) {
        fs::create_directories(W() / dir);
    }
    MH_fsSetRoot(W().string());
    // The links under /proc/self/fd show resolved paths, so the prefix must be resolved too. The
    // directories have to exist by now, or canonical throws.
    handsetRoot = fs::canonical(W());
}

void FilesTest::TearDown() {
    // The root outlives the fixture, so it is moved off the scratch directory.
    MH_fsSetRoot("W");
}

VmRunResult FilesTest::runSystem(const char* mainClass, const std::string& arguments,
                                 std::function<void()> before) {
    VmRunOptions o;
    o.classPath = FILES_ARCHIVE;
    o.mainClass = mainClass;
    o.arguments = arguments;
    o.heapBytes = 1u << 20;
    o.beforeRun = std::move(before);
    VmRunResult r = runVm(o);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_TRUE(r.booted);
    return r;
}

std::string FilesTest::installProgram(const std::string& dir, uint32_t rights,
                                      const std::string& privateDir, const std::string& sharedDir) {
    fs::path app = W() / "apps" / dir;
    fs::create_directories(app);
    fs::copy_file(FILES_ARCHIVE, app / "files.jar", fs::copy_options::overwrite_existing);
    // The record is 64 bytes: rights at 0 in the host's byte order, the private directory at 16
    // and the shared one at 40, 24 bytes each. Copying at most 23 leaves a zero at the end of
    // both.
    char env[64] = {};
    std::memcpy(env, &rights, 4);
    std::strncpy(env + 16, privateDir.c_str(), 23);
    std::strncpy(env + 40, sharedDir.c_str(), 23);
    writeFile(app / "__env__", std::string(env, sizeof env));
    return "/W/apps/" + dir + "/files.jar";
}

VmRunResult FilesTest::runPrograms(const std::vector<std::string>& words) {
    std::string arguments;
    for (const std::string& w : words) {
        arguments += (arguments.empty() ? "" : " ") + w;
    }
    return runSystem("files.Launch", arguments, bindLaunchNatives);
}

} // namespace filestest
