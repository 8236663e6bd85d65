/*
 * Reads members of a small archive in three ways: into a byte buffer once a caller's check has
 * passed the first bytes, into a Java array, and through handles that belong to a program. The
 * fixture zips known files in a fresh directory and boots the classes, which the arrays need. The
 * ways report failure differently: a missing member is 0 for the buffer, -1 for the array and -12
 * for opening a handle. The tests pin these codes along with the bytes.
 */
#include "vm/jar_resource.h"

#include "tests/vm/classes_test_util.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class JarResource : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so it needs a writable string and not a literal.
        std::string pattern = (fs::temp_directory_path() / "jar-resource-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        fs::create_directories(dir / "lib");
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before zip reads them.
        std::ofstream(dir / "client.dll", std::ios::binary) << library;
        std::ofstream(dir / "empty.txt");
        fs::create_directories(dir / "res");
        std::ofstream(dir / "res" / "data.bin", std::ios::binary) << data;
        // The cd makes the member names relative to the directory. With -n .dll zip stores
        // client.dll uncompressed, and the damage test depends on that to find the library's bytes
        // in the archive. Naming lib adds a directory entry, "lib/".
        ASSERT_EQ(
            std::system(("cd " + dir.string() +
                         " && zip -q -X -n .dll app.jar client.dll empty.txt lib res/data.bin")
                            .c_str()),
            0);
        bootClasses();
        jar = (dir / "app.jar").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    std::string jar;
    // The literal is split because a hex escape takes every hex digit that follows, and E is one.
    // The length is 4 + 5000 + 3 = 5007 bytes, the number in the size refusal below.
    std::string library = std::string("\x7f"
                                      "ELF",
                                      4) +
                          std::string(5000, '\x90') + "end";
    std::string data = [] {
        std::string s;
        // Fixed, repeating content that deflate can shrink. The largest i * i is 19999 squared,
        // 399960001, which still fits an int.
        for (int i = 0; i < 20000; ++i) s += char('a' + (i * i) % 23);
        return s;
    }();

    static std::string bytesOf(Ref array, size_t n) {
        // Reads n bytes without asking the array for its length, so the caller must know that it
        // holds that many.
        return std::string(arrayElements<char>(array), n);
    }
};

// The library check of the tests: the bytes it saw, and a refusal when one is set.
std::string checkedHead;
// nullptr lets the library pass; other text is the refusal, which comes back as the problem. It is
// shared by the tests, so whoever sets it has to clear it.
const char* checkRefusal = nullptr;
const char* recordHead(const uint8_t* head, size_t size) {
    checkedHead.assign(reinterpret_cast<const char*>(head), size);
    return checkRefusal;
}

TEST_F(JarResource, ALibraryIsReadAfterItsRecordAndFirstBytesPass) {
    std::vector<uint8_t> bytes;
    std::string problem;
    checkRefusal = nullptr;
    ASSERT_EQ(
        jarGetResourceToBuffer(jar.c_str(), "client.dll", 1 << 20, recordHead, &bytes, &problem), 1)
        << problem;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), library);
    EXPECT_EQ(checkedHead, library.substr(0, 64));

    // Refused by its size before anything is read, and by the check before the rest is.
    bytes.clear();
    checkedHead.clear();
    // The limit of 5000 is below the 5007 bytes of the member. The empty checkedHead shows that
    // the size is judged before the check sees a byte.
    EXPECT_EQ(jarGetResourceToBuffer(jar.c_str(), "client.dll", 5000, recordHead, &bytes, &problem),
              -1);
    EXPECT_EQ(problem, "5007 bytes, more than the 5000 a library may have");
    EXPECT_TRUE(checkedHead.empty());
    checkRefusal = "not a library";
    EXPECT_EQ(
        jarGetResourceToBuffer(jar.c_str(), "client.dll", 1 << 20, recordHead, &bytes, &problem),
        -1);
    EXPECT_EQ(problem, "not a library");
    EXPECT_TRUE(bytes.empty());
    // A refusal left behind would reach the damage test, which would then get its -1 from the
    // check and not from the bad byte.
    checkRefusal = nullptr;
}

TEST_F(JarResource, MissingEmptyAndDirectoryEntriesAreNotFound) {
    // Names must match exactly, including case. An empty member counts as not found, just like a
    // directory with or without its slash.
    for (const char* name : {"CLIENT.DLL", "empty.txt", "lib/", "lib", ""}) {
        std::vector<uint8_t> bytes;
        std::string problem;
        EXPECT_EQ(jarGetResourceToBuffer(jar.c_str(), name, 1 << 20, recordHead, &bytes, &problem),
                  0)
            << name;
        EXPECT_TRUE(bytes.empty());
    }
}

TEST_F(JarResource, UnopenableArchiveIsReported) {
    std::string missing = (dir / "missing.jar").string();
    int32_t size = -1;
    std::vector<uint8_t> bytes;
    std::string problem;
    testing::internal::CaptureStdout();
    EXPECT_EQ(jarGetResourceToBuffer(missing.c_str(), "client.dll", 1 << 20, recordHead, &bytes,
                                     &problem),
              0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[client.dll] open fail " + missing + "\n");
    Ref array = 0;
    // Captured to keep the reports out of the test log; their text is dropped.
    testing::internal::CaptureStdout();
    EXPECT_EQ(jarGetResourceArray(missing.c_str(), "client.dll", 0, &array, &size), 0);
    EXPECT_EQ(jarOpenResource(0, missing.c_str(), "client.dll", &size), -12);
    testing::internal::GetCapturedStdout();
}

TEST_F(JarResource, ArrayIsASystemObjectOfTheProgram) {
    Ref array = 0;
    int32_t size = -1;
    ASSERT_EQ(jarGetResourceArray(jar.c_str(), "res/data.bin", 2, &array, &size), 1);
    EXPECT_EQ(size_t(size), data.size());
    EXPECT_EQ(bytesOf(array, data.size()), data);
    EXPECT_TRUE(headerOf(array) & kHeaderSystem);
    // The array was asked for by program 2 and carries tag 3, one more than the program's number.
    EXPECT_EQ(handleTag(array), 3u);
    EXPECT_EQ(jarGetResourceArray(jar.c_str(), "res/missing.bin", 2, &array, &size), -1);
    EXPECT_EQ(jarGetResourceArray(jar.c_str(), "empty.txt", 2, &array, &size), -1);
}

TEST_F(JarResource, HandlesAreThePrograms) {
    int32_t size = -1;
    int32_t handle = jarOpenResource(1, jar.c_str(), "res/data.bin", &size);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(size_t(size), data.size());
    // Opening the same member again in the same program gives back the handle already held.
    EXPECT_EQ(jarOpenResource(1, jar.c_str(), "res/data.bin", &size), handle);
    int32_t other = jarOpenResource(1, jar.c_str(), "client.dll", &size);
    EXPECT_GT(other, 0);
    EXPECT_NE(other, handle);
    EXPECT_EQ(jarOpenResource(1, jar.c_str(), "lib/", &size), -12);

    // Ten bytes longer than the member, so a capacity may exceed the data and still fit the array.
    // Indexes 8 and 10 are the byte and int arrays, as in the newarray instruction.
    Ref array = rvk_newArray(primitiveArrayClasses[8], int32_t(data.size()) + 10);
    // With 20000 bytes in the member, a capacity of 19999 answers -18 and exactly 20000 is enough.
    EXPECT_EQ(jarReadResource(1, handle, array, int32_t(data.size()) - 1), -18);
    EXPECT_EQ(jarReadResource(1, handle, array, int32_t(data.size())), 0);
    EXPECT_EQ(bytesOf(array, data.size()), data);

    Ref ints = rvk_newArray(primitiveArrayClasses[10], int32_t(data.size()));
    // Each row spoils one argument of the call that just succeeded. The capacity row asks for
    // 20011 bytes of an array of 20010, and the int array has enough elements but the wrong type.
    const struct {
        const char* what;
        int program;
        int32_t handle;
        Ref array;
        int32_t capacity;
    } refused[] = {
        {"another program's handle", 2, handle, array, int32_t(data.size())},
        {"a made-up handle", 1, handle + 7, array, int32_t(data.size())},
        {"zero", 1, 0, array, int32_t(data.size())},
        {"capacity past the array", 1, handle, array, int32_t(data.size()) + 11},
        {"not a byte array", 1, handle, ints, int32_t(data.size())},
        {"not an object", 1, handle, 12345, int32_t(data.size())},
    };
    for (const auto& r : refused)
        EXPECT_EQ(jarReadResource(r.program, r.handle, r.array, r.capacity), -1) << r.what;

    // Freeing the program ends its handles, so the read that worked above is now refused like a
    // made-up one.
    jarResourceFreeProgram(1);
    EXPECT_EQ(jarReadResource(1, handle, array, int32_t(data.size())), -1);
}

TEST_F(JarResource, DamagedMemberGivesNothing) {
    // Flip a byte of the stored library: the CRC-32 no longer matches.
    std::fstream f(jar, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    // The run of 0x90 can be found because the library is stored as it is; deflate would have
    // squeezed it.
    size_t at = bytes.find(std::string(100, '\x90'));
    ASSERT_NE(at, std::string::npos);
    f.seekp(std::streamoff(at));
    f.put('\x91');
    // Writes the changed byte to disk before the archive is opened for reading.
    f.close();
    std::vector<uint8_t> library;
    std::string problem;
    EXPECT_EQ(
        jarGetResourceToBuffer(jar.c_str(), "client.dll", 1 << 20, recordHead, &library, &problem),
        -1);
    EXPECT_FALSE(problem.empty());
    EXPECT_TRUE(library.empty());
}

} // namespace
