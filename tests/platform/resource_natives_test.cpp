// A Jlet's archive made by Info-ZIP: its main class runs from the archive and reads the
// archive's resources through Class.getResourceAsStream, byte for byte what unzip reads; the
// archive natives that no image class binds list and read the same archive.
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "handset/services/fs.h"
#include "tests/vm/shell_command.h"
#include "tests/vm/vm_run.h"
#include "vm/jar_resource.h"
#include "vm/zipjar.h"
#include "vm/zipjar_builtin.h"

namespace fs = std::filesystem;

namespace {

// Creates the missing parent folders first, since an ofstream does not. The stream is a temporary
// that closes at the end of the statement, so the bytes are written out before a later shell
// command reads the file.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// What Hex.dump prints: lines of 64 bytes in hex, then the count.
std::string hexDump(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The casts to uint8_t keep bytes from 0x80 up from indexing with a negative value where char
    // is signed. The newline condition holds once at the last byte, so 64 bytes give one line with
    // no blank line after it; "A\n" gives "410a", then "2 bytes".
    for (size_t i = 0; i < bytes.size(); i++) {
        out += digits[uint8_t(bytes[i]) >> 4];
        out += digits[uint8_t(bytes[i]) & 15];
        if ((i + 1) % 64 == 0 || i + 1 == bytes.size()) out += '\n';
    }
    return out + std::to_string(bytes.size()) + " bytes\n";
}

const std::string longName = "res/" + std::string(123, 'l'); // 127 characters, the most

// One line of names.txt and what the program must print for it: the member unzip reads, a
// built-in image, or null.
struct Lookup {
    // Goes to names.txt as it stands, and is expected back in the output ahead of its result.
    std::string line;
    // With builtin set, this is the name asked of JarFile_builtinResource instead of an archive
    // member.
    std::string member; // empty: no stream
    bool builtin = false;
};
// names.txt and the expected output are both built by walking this table, so the order is free,
// but a member named here without builtin must be in the archive.
const std::vector<Lookup> lookups = {
    {"data.bin", "jarres/data.bin"},  // relative to the class's package; deflated
    {"[data.bin", "jarres/data.bin"}, // an array class's package is its element's
    {"Hex.class", "jarres/Hex.class"},
    {"/jarres/Resources.class", "jarres/Resources.class"},
    {"/res/notes.txt", "res/notes.txt"}, // stored
    {"/res/bytes.bin", "res/bytes.bin"},
    {"/" + longName, longName},
    {"/" + longName + "x", ""}, // one character too many must not find the shorter name
    {"/Annunciator.bmp", "Annunciator.bmp", true},
    {"/mode.bmp", "mode.bmp", true},
    {"number.bmp", ""}, // "jarres/number.bmp"
    {"/res/", ""},      // a directory
    {"/empty.txt", ""}, // an entry of size 0
    {"missing.bin", ""},
    {"/res/NOTES.TXT", ""},
    {"/", ""},
};

// The archive is built once for the suite and shared through the static pointers; only the handset
// root is set anew around each test.
class JletArchive : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp replaces the X's in place, so it needs this string's own writable buffer.
        std::string pattern = (fs::temp_directory_path() / "jlet-archive-XXXXXX").string();
        dir = new fs::path(mkdtemp(pattern.data()));
        fs::path app = *dir / "app";
        fs::create_directories(app / "jarres");
        for (const char* c : {"Resources.class", "Hex.class"})
            fs::copy_file(fs::path(JAVA_CLASSES_DIR) / "jarres" / c, app / "jarres" / c,
                          fs::copy_options::overwrite_existing);
        // A fixed seed, so each run packs the same contents.
        std::mt19937 gen(7);
        std::string text, bytes;
        const char* words[] = {"card ", "jlet ", "paint ", "key ", "\n", "0123 "};
        while (text.size() < 30000) text += words[gen() % 6];
        // The first 256 bytes run through every byte value, zero and those above 127 included; the
        // rest are values from 0 to 6.
        for (int i = 0; i < 5000; i++) bytes += char(i < 256 ? i : int(gen() % 7));
        std::string names;
        for (const Lookup& l : lookups) names += l.line + "\n";
        writeFile(app / "jarres" / "names.txt", names);
        writeFile(app / "jarres" / "data.bin", text);
        writeFile(app / "res" / "notes.txt", "stored by its suffix\n");
        writeFile(app / "res" / "bytes.bin", bytes);
        writeFile(app / longName, "the longest name");
        writeFile(app / "empty.txt", "");
        // Names no main class: the run takes it from VmRunOptions. As a member of size above 0,
        // the manifest also counts in the listing test.
        writeFile(app / "META-INF" / "MANIFEST.MF", "Manifest-Version: 1.0\r\n");
        // Streamed, so every member has a data descriptor; Hex.class and the texts stored.
        shellOutput("cd " + app.string() +
                    " && echo 'resource test' | zip -q -z -n Hex.class:.txt - " +
                    "META-INF/MANIFEST.MF jarres jarres/Resources.class jarres/Hex.class " +
                    "jarres/names.txt jarres/data.bin res res/notes.txt res/bytes.bin " + longName +
                    " empty.txt | cat > ../app.jar");
        // The command runs inside app, so its "../app.jar" lands beside that folder.
        jar = new std::string((*dir / "app.jar").string());
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir);
        delete dir;
        delete jar;
    }
    // With this root the handset path /W/apps/app.jar is the host file W/apps/app.jar under the
    // suite's folder. TearDown puts back the relative root, so that later tests do not point into
    // a folder that gets removed.
    void SetUp() override { MH_fsSetRoot((*dir / "W").string()); }
    void TearDown() override { MH_fsSetRoot("W"); }

    static std::string unzipped(const std::string& member) {
        return shellOutput("unzip -p " + *jar + " '" + member + "'");
    }
    // The method zipinfo shows for a member ("defN", "stor").
    static std::string methodOf(const std::string& member) {
        std::istringstream listing(shellOutput("zipinfo -s " + *jar));
        for (std::string line; std::getline(listing, line);) {
            std::istringstream fields(line);
            std::string mode, version, os, size, type, method, date, time, name;
            // A member's line has nine fields with the name last. Lines with fewer fields fail the
            // extraction, and the name comparison drops other lines that happen to have nine.
            if (fields >> mode >> version >> os >> size >> type >> method >> date >> time >> name &&
                name == member)
                return method;
        }
        return "";
    }

    static fs::path* dir;
    static std::string* jar;
};
fs::path* JletArchive::dir;
std::string* JletArchive::jar;

TEST_F(JletArchive, IsWhatTheTestNeeds) {
    const std::pair<const char*, const char*> methods[] = {{"jarres/Resources.class", "defN"},
                                                           {"jarres/Hex.class", "stor"},
                                                           {"jarres/data.bin", "defN"},
                                                           {"res/notes.txt", "stor"}};
    for (const auto& [member, method] : methods) EXPECT_EQ(methodOf(member), method) << member;
    // The search covers the whole listing, so one member with a data descriptor is enough to pass.
    EXPECT_NE(shellOutput("zipinfo -v " + *jar)
                  .find("extended local header:                          yes"),
              std::string::npos);
    std::ifstream in(*jar, std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The comment's 13 characters end the file, so a reader finds the end record only by searching
    // backwards, not at a fixed 22 bytes from the end.
    EXPECT_EQ(all.substr(all.size() - 13), "resource test"); // after the end record
}

TEST_F(JletArchive, MainClassReadsItsResourcesLikeUnzip) {
    std::string expected;
    for (const Lookup& l : lookups) {
        expected += l.line + "\n";
        if (l.member.empty()) {
            expected += "null\n";
        } else if (l.builtin) {
            const uint8_t* bytes = nullptr;
            uint32_t size = 0;
            ASSERT_TRUE(JarFile_builtinResource(l.member.c_str(), &bytes, &size));
            expected += hexDump(std::string(reinterpret_cast<const char*>(bytes), size));
        } else {
            std::string bytes = unzipped(l.member);
            // A member that unzip does not deliver stops the test here; otherwise the expected
            // text would quietly become "0 bytes".
            ASSERT_FALSE(bytes.empty()) << l.member;
            expected += hexDump(bytes);
        }
    }
    VmRunOptions o;
    // The archive is the only class path given, so the run loads a deflated class, Resources, and
    // a stored one, Hex, from it.
    o.classPath = *jar;
    o.mainClass = "jarres.Resources";
    o.heapBytes = 1u << 20;
    VmRunResult r = runVm(o);
    ASSERT_TRUE(r.booted) << r.console;
    EXPECT_EQ(programOutput(r.console), expected);
}

// An archive as the listing natives see it, by its handset path.
struct Listing {
    std::string path;
    enum { App, OnlyDirectories, Missing } archive;
};

TEST_F(JletArchive, UnboundNativesListAndReadTheArchive) {
    fs::path apps = *dir / "W" / "apps";
    fs::create_directories(apps / "d1" / "d2");
    // The archive opens but has no member to list, which must give null without an "open fail"
    // line.
    shellOutput("cd " + apps.string() + " && zip -q dirs.jar d1 d1/d2");
    const std::string path40 = "/W/" + std::string(29, 'd') + "/app.jar"; // lists, reads none
    const std::string path60 = "/W/" + std::string(49, 'e') + "/app.jar"; // neither
    // The cut paths name archives too: a cut instead of a refusal would read them.
    for (const std::string& p : {std::string("/W/apps/app.jar"), path40, path60,
                                 path40.substr(0, 39), path60.substr(0, 59)}) {
        // The leading slash has to go: joining an absolute path with / would discard *dir and
        // write to the host's own /W.
        fs::create_directories((*dir / p.substr(1)).parent_path());
        fs::copy_file(*jar, *dir / p.substr(1), fs::copy_options::overwrite_existing);
    }
    const Listing listings[] = {{"/W/apps/app.jar", Listing::App},
                                {"/W/apps/dirs.jar", Listing::OnlyDirectories},
                                {"/W/missing.jar", Listing::Missing},
                                {path40, Listing::App},
                                {path60, Listing::App}};

    // The members of size above 0 in directory order, as zipinfo lists them.
    std::vector<std::string> members;
    std::istringstream listing(shellOutput("zipinfo -s " + *jar));
    for (std::string line; std::getline(listing, line);) {
        std::istringstream fields(line);
        std::string mode, version, os, size, type, method, date, time, name;
        // zipinfo's heading and totals lines can also split into nine fields, but begin with "Zip"
        // or a count, not a ten-character mode such as "-rw-r--r--". The size test drops
        // directories and empty.txt.
        if (fields >> mode >> version >> os >> size >> type >> method >> date >> time >> name &&
            mode.size() == 10 && size != "0")
            members.push_back(name);
    }
    // Eight members are expected; a listing that no longer parses would otherwise leave little to
    // compare.
    ASSERT_GT(members.size(), 5u);

    std::string expected, arguments;
    for (const Listing& l : listings) {
        arguments += l.path + " ";
        // The lengths on either side of the limits: 3 + 29 + 8 = 40 characters can be listed but
        // not read, and 3 + 49 + 8 = 60 can be neither.
        const bool listFits = l.path.size() <= 59, readFits = l.path.size() <= 39;
        // The message shows the path cut to 59 characters, so for path60 it ends in "app.ja",
        // although a file of that cut name exists.
        const std::string listFail =
            "[JarFile_getJarList] open fail " + l.path.substr(0, 59) + "\n";
        const std::string readFail =
            "[JarFile_getResource] open fail " + l.path.substr(0, 39) + "\n";
        if (!listFits || l.archive == Listing::Missing) {
            expected += listFail + l.path + " null\n";
        } else if (l.archive == Listing::OnlyDirectories) {
            expected += l.path + " null\n";
        } else {
            expected += l.path + " " + std::to_string(members.size()) + "\n";
            for (const std::string& m : members)
                expected += m + "\n" + (readFits ? hexDump(unzipped(m)) : readFail + "null\n");
        }
        // Whatever the listing gave, one more read follows for each path. "notes 21" is the length
        // of res/notes.txt, 20 characters and a newline; dirs.jar opens but lacks it, hence null
        // with no message.
        if (!readFits || l.archive == Listing::Missing) expected += readFail;
        expected += l.archive == Listing::App && readFits ? "notes 21\n" : "notes null\n";
    }

    VmRunOptions o;
    // The class folder, not the archive, so the natives reach the archives only through the paths
    // passed as arguments.
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "jarres.Lister";
    o.arguments = arguments;
    o.heapBytes = 1u << 20;
    o.beforeRun = [] {
        EXPECT_EQ(
            bindTestNatives(
                "jarres/Lister",
                {{"(Ljava/lang/String;)[Ljava/lang/String;+getJarList", JarFile_getJarList},
                 {"(Ljava/lang/String;Ljava/lang/String;)[B+getResource", JarFile_getResource}}),
            "");
    };
    VmRunResult r = runVm(o);
    ASSERT_TRUE(r.booted) << r.console;
    EXPECT_EQ(programOutput(r.console), expected);
}

} // namespace
