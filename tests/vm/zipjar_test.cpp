/*
 * Checks how programs find and read classes and resources in their jars. The suite builds four
 * archives once; a test opens them as OpenJar and places their entry tables in the global view,
 * which the installed hooks consult during lookups. Contents are compared with what unzip prints,
 * and the libraries hold different text under the same names, so an answer shows which archive it
 * came from. DamagedJar patches a copy of the program's archive and checks both the exception and
 * the console message.
 */
#include "vm/zipjar.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

#include "tests/vm/classes_test_util.h"
#include "tests/vm/shell_command.h"
#include "vm/hashset.h"

namespace fs = std::filesystem;

namespace {

// The stream closes at the semicolon, so the file is complete when zip reads it.
void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The standard fixes mt19937's sequence for a seed, so each run gets the same text. Whole words
// are appended, so the result can be up to five bytes longer than asked.
std::string randomText(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s;
    const char* words[] = {"card ", "jlet ", "paint ", "key ", "\n", "0123 "};
    while (s.size() < size) s += words[gen() % 6];
    return s;
}

// An archive open as a program's, with its entry table.
struct OpenJar {
    int fd = -1;
    HashSet* entries = nullptr;
    int32_t entryCount = 0;
    int32_t classBytes = 0;
    explicit OpenJar(const fs::path& path) {
        fd = open(path.c_str(), O_RDONLY);
        // The table has to exist before the archive is opened, as opening fills it.
        entries = JarFile_newEntryTable();
        classBytes = JarFile_openProgramJar(fd, entries, &entryCount);
    }
    ~OpenJar() {
        // The table goes first, then the descriptor behind it. A view that still points at the
        // table must not be used afterwards.
        JarFile_freeEntryTable(entries);
        close(fd);
    }
};

// What the lookups see: boot libraries, the current program, its linked libraries.
struct View {
    // Lookups go through boot, then current, then linked, each list from its front. A boot slot
    // may be null, and so may current.
    std::vector<HashSet*> boot, linked;
    HashSet* current = nullptr;
};
View view;

// The hooks read the global at each call, so a test can rearrange the view without installing them
// again.
void installView() {
    vmJarHooks.bootLibraryCount = [] { return int(view.boot.size()); };
    vmJarHooks.bootLibraryEntries = [](int slot) { return view.boot[size_t(slot)]; };
    vmJarHooks.currentEntries = [] { return view.current; };
    vmJarHooks.linkedLibraryCount = [] { return int(view.linked.size()); };
    vmJarHooks.linkedLibraryEntries = [](int i) { return view.linked[size_t(i)]; };
}

class ProgramJars : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = (fs::temp_directory_path() / "zipjar-XXXXXX").string();
        dir = new fs::path(mkdtemp(pattern.data()));
        fs::path app = *dir / "app";
        // copy_file does not create missing directories.
        fs::create_directories(app / "fixture");
        for (const char* c : {"Statics", "Sub"})
            fs::copy_file(fs::path(FIXTURE_DIR) / "fixture" / (std::string(c) + ".class"),
                          app / "fixture" / (std::string(c) + ".class"),
                          fs::copy_options::overwrite_existing);
        writeFile(app / "res" / "data.bin", randomText(30000, 1));
        writeFile(app / "res" / "notes.txt", "stored by its suffix\n");
        writeFile(app / "empty.txt", "");
        writeFile(app / "META-INF" / "MANIFEST.MF", "Manifest-Version: 1.0\r\n");
        // Streamed by Info-ZIP: data descriptors; Sub.class and the .txt files stored.
        shellOutput(
            "cd " + app.string() + " && echo 'a comment' | zip -q -z -n Sub.class:.txt - " +
            "META-INF META-INF/MANIFEST.MF fixture fixture/Statics.class fixture/Sub.class " +
            "res res/data.bin res/notes.txt empty.txt | cat > ../app.jar");
        // Names overlap on purpose: res/data.bin is in the program and in lib1 and lib2,
        // res/only2.txt in lib2 and lib3, each with its own text. The Statics.class here is not a
        // class, which is enough for lookups by name.
        writeFile(*dir / "lib1" / "res" / "data.bin", "from the first library");
        writeFile(*dir / "lib1" / "fixture" / "Statics.class", "not really a class");
        shellOutput("cd " + (*dir / "lib1").string() + " && zip -q -r ../lib1.jar .");
        writeFile(*dir / "lib2" / "res" / "data.bin", "from the second library");
        writeFile(*dir / "lib2" / "res" / "only2.txt", "second only");
        shellOutput("cd " + (*dir / "lib2").string() + " && zip -q -r ../lib2.jar .");
        writeFile(*dir / "lib3" / "res" / "only2.txt", "third");
        shellOutput("cd " + (*dir / "lib3").string() + " && zip -q -r ../lib3.jar .");
    }
    static void TearDownTestSuite() {
        fs::remove_all(*dir);
        delete dir;
    }
    void SetUp() override {
        bootClasses();
        installView();
        // Drops the pointers to tables that the previous test's OpenJar objects have freed.
        view = View{};
    }
    void TearDown() override { resetJarHooks(); }

    static std::string unzipped(const char* jar, const char* member) {
        return shellOutput("unzip -p " + (*dir / jar).string() + " " + member);
    }
    // On failure the result is the exception's name in angle brackets, so a failed comparison
    // shows the reason. On success *error is set to null, which lets a caller reuse the variable.
    static std::string readEntry(const char* name, const char** error = nullptr) {
        Ref array = 0;
        int32_t size = -1;
        const char* e = JarFile_readEntry(name, &array, &size);
        if (error) *error = e;
        if (e) return "<" + std::string(e) + ">";
        EXPECT_EQ(uint32_t(size), arrayLength(array));
        return std::string(arrayElements<char>(array), size_t(size));
    }

    static fs::path* dir;
};
fs::path* ProgramJars::dir;

TEST_F(ProgramJars, DirectoryIsReadIntoTheEntryTable) {
    OpenJar jar(*dir / "app.jar");
    ASSERT_NE(shellOutput("zipinfo -v " + (*dir / "app.jar").string())
                  .find("extended local header:"
                        "                          yes"),
              std::string::npos);
    // Nine members are counted but five reach the table: the directories META-INF, fixture and res
    // and the zero-length empty.txt are left out.
    EXPECT_EQ(jar.entryCount, 9);
    // The sum of the unpacked sizes of the two class files.
    EXPECT_EQ(jar.classBytes, int32_t(fs::file_size(*dir / "app" / "fixture" / "Statics.class") +
                                      fs::file_size(*dir / "app" / "fixture" / "Sub.class")));
    std::vector<std::string> names;
    hashSetForEach(jar.entries,
                   [&](void* e) { names.push_back(static_cast<JarEntry*>(e)->entryName); });
    // Sorted because the order of a hash table's walk is no part of what is tested.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"META-INF/MANIFEST.MF", "fixture/Statics.class",
                                        "fixture/Sub.class", "res/data.bin", "res/notes.txt"}));
}

TEST_F(ProgramJars, MembersReadLikeUnzip) {
    OpenJar jar(*dir / "app.jar");
    view.current = jar.entries;
    for (const char* name : {"fixture/Statics.class", "fixture/Sub.class", "res/data.bin",
                             "res/notes.txt", "META-INF/MANIFEST.MF"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readEntry(name), unzipped("app.jar", name));
    }
    std::vector<uint8_t> bytes;
    // Takes the class name without ".class", unlike readEntry, which takes the member's full name.
    EXPECT_EQ(JarFile_readClassBytes("fixture/Sub", &bytes), nullptr);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), unzipped("app.jar", "fixture/Sub.class"));
    EXPECT_EQ(JarFile_readClassBytes("fixture/Statics", &bytes), nullptr);
    // The vector still held Sub's bytes; the exact size shows that they are replaced and not added
    // to.
    EXPECT_EQ(bytes.size(), fs::file_size(*dir / "app" / "fixture" / "Statics.class"));
}

TEST_F(ProgramJars, LoaderTakesClassFilesFromTheArchive) {
    OpenJar jar(*dir / "app.jar");
    view.current = jar.entries;
    vmLoaderHooks.readClass = JarFile_readClassBytes;
    ClassSlot* sub = nullptr;
    ASSERT_EQ(rvk_loadClass(&sub, "fixture/Sub"), nullptr);
    // Loading Sub brings in its superclass through the same hook, so a stored and a separately
    // packed member are both taken from the archive.
    EXPECT_STREQ(sub->info->super->info->name, "fixture/Statics");
    ClassSlot* missing = nullptr;
    EXPECT_STREQ(rvk_loadClass(&missing, "fixture/Missing"), "java/lang/ClassNotFoundException");
}

TEST_F(ProgramJars, LookupOrderAcrossPrograms) {
    OpenJar app(*dir / "app.jar"), lib1(*dir / "lib1.jar"), lib2(*dir / "lib2.jar"),
        lib3(*dir / "lib3.jar");
    view.current = app.entries;
    view.linked = {lib2.entries, lib3.entries};
    EXPECT_EQ(readEntry("res/data.bin"), unzipped("app.jar", "res/data.bin"));
    EXPECT_EQ(readEntry("res/only2.txt"), "second only"); // the library linked first
    view.boot = {lib1.entries};
    EXPECT_EQ(readEntry("res/data.bin"), "from the first library"); // boot libraries first
    view.current = nullptr; // the program named "system" has no archive of its own
    view.boot.clear();
    EXPECT_EQ(readEntry("res/data.bin"), "from the second library");

    // The answer is the slot number plus one, with 0 for no library: lib1 in slot 1 gives 2, and
    // the empty slot 0 is passed over.
    view.boot = {nullptr, lib1.entries};
    EXPECT_EQ(JarFile_libraryWithClass("fixture/Statics"), 2);
    // An array name is looked up by its element class. "[I" has a primitive element, so no library
    // can hold it.
    EXPECT_EQ(JarFile_libraryWithClass("[[Lfixture/Statics;"), 2);
    EXPECT_EQ(JarFile_libraryWithClass("fixture/Sub"), 0);
    EXPECT_EQ(JarFile_libraryWithClass("[I"), 0);
}

TEST_F(ProgramJars, MissingNamesAndBuiltinResources) {
    OpenJar jar(*dir / "app.jar");
    view.current = jar.entries;
    const char* error = nullptr;
    // "res/" and "empty.txt" are in the archive but not in its table, so they count as missing.
    // ".class" has no name before the suffix, and the last name differs in case alone.
    for (const char* name : {"fixture/Missing.class", "res/", "empty.txt", ".class",
                             "Annunciator.bmp.class", "res/DATA.BIN"}) {
        readEntry(name, &error);
        EXPECT_STREQ(error, "java/lang/ClassNotFoundException") << name;
    }
    // An overlong class name must end in the ordinary exception too.
    std::string longName(130, 'x');
    std::vector<uint8_t> bytes;
    EXPECT_STREQ(JarFile_readClassBytes(longName.c_str(), &bytes),
                 "java/lang/ClassNotFoundException");

    const std::pair<const char*, uint32_t> builtins[] = {
        {"Annunciator.bmp", 7350}, {"mode.bmp", 1402}, {"number.bmp", 306}};
    for (const auto& [name, length] : builtins) {
        SCOPED_TRACE(name);
        // These names are not in app.jar, so the images come from the VM itself.
        std::string bmp = readEntry(name, &error);
        ASSERT_EQ(error, nullptr);
        ASSERT_EQ(bmp.size(), length);
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        auto u32 = [&](size_t at) {
            // Each byte goes through uint8_t first: a plain char may be signed, and 0xFF would
            // otherwise spread ones over the upper bytes.
            return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 |
                   uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 3])) << 24;
        };
        EXPECT_EQ(u32(2), length);
        uint32_t width = u32(18), height = u32(22), bits = uint8_t(bmp[28]);
        // Bitmap rows are padded to four bytes: 13 pixels of 8 bits are 104 bits, (104 + 31) / 32
        // * 4 = 16 bytes. The pixel offset at byte 10 plus the rows must then make up the whole
        // file.
        uint32_t stride = (width * bits + 31) / 32 * 4;
        EXPECT_EQ(u32(10) + stride * height, length);
    }
}

// Flips bytes of a copy of app.jar and reads a member of it.
class DamagedJar : public ProgramJars {
protected:
    // Starts from a fresh copy, so damage from an earlier call does not remain. Returns the bare
    // exception name on failure, else the contents. The view points into the local jar, so no
    // lookup may follow before it is set again.
    std::string readDamaged(const char* member, size_t at, const std::string& bytes,
                            std::string* console) {
        fs::path copy = *dir / "damaged.jar";
        fs::copy_file(*dir / "app.jar", copy, fs::copy_options::overwrite_existing);
        {
            // Opened for reading and writing, which keeps the rest of the file. The inner scope
            // closes the stream so that the patch is on disk before the jar is opened.
            std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(std::streamoff(at));
            f.write(bytes.data(), std::streamsize(bytes.size()));
        }
        OpenJar jar(copy);
        view.current = jar.entries;
        // Capturing starts after the jar is opened, so the console holds what the read alone
        // printed.
        testing::internal::CaptureStdout();
        const char* error = nullptr;
        std::string result = readEntry(member, &error);
        *console = testing::internal::GetCapturedStdout();
        return error ? error : result;
    }
    static std::string archive() {
        std::ifstream in(*dir / "app.jar", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    // Searches the undamaged app.jar; its offsets hold for the copy too, which is identical up to
    // the patch.
    static size_t find(const std::string& what, size_t from = 0) {
        return archive().find(what, from);
    }
    // The extra-field length of the local header at offset.
    static size_t extraLength(size_t header) {
        std::string all = archive();
        return uint8_t(all[header + 28]) | uint8_t(all[header + 29]) << 8;
    }
};

TEST_F(DamagedJar, ReadFailuresGiveIOException) {
    std::string console;
    // The stored text, changed: its CRC-32 no longer matches.
    EXPECT_EQ(readDamaged("res/notes.txt", find("stored by its suffix"), "S", &console),
              "java/io/IOException");
    EXPECT_EQ(console, "CRC error in JAR file: res/notes.txt\n");

    // The deflated data's first byte: block type 3.
    size_t name = find("res/data.bin");
    // The name starts 30 bytes into its local header and is 12 characters long; the extra field,
    // whose length varies, lies between it and the data.
    size_t data = name + 12 + extraLength(name - 30);
    EXPECT_EQ(readDamaged("res/data.bin", data, "\xff", &console), "java/io/IOException");
    // One bad block prints three lines, from the inflater's message up to the general one, and all
    // of them are expected.
    EXPECT_EQ(console,
              "Invalid BTYPE\nCOMPRESSION_DEFLATED\nUnsupported compression in JAR file\n");

    // Method 12 in the central and the local header.
    size_t central = find("PK\1\2");
    // The name sits 46 bytes into its central header; the method's low byte is at offset 10 of
    // that header.
    size_t record = find("res/data.bin", central) - 46;
    ASSERT_EQ(readDamaged("res/data.bin", record + 10, "\x0c", &console), "java/io/IOException");
    EXPECT_EQ(console, "Unsupported compression in JAR file\n");
}

} // namespace
