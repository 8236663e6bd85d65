#include "platform/jar_resource.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;

namespace {

class JarResource : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "jar-resource-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        fs::create_directories(dir / "lib");
        std::ofstream(dir / "client.dll", std::ios::binary) << library;
        std::ofstream(dir / "empty.txt");
        ASSERT_EQ(std::system(("cd " + dir.string() +
                               " && zip -q -X -n .dll app.jar client.dll empty.txt lib")
                                  .c_str()),
                  0);
        jar = (dir / "app.jar").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    std::string jar;
    std::string library = std::string("\x7f"
                                      "ELF",
                                      4) +
                          std::string(5000, '\x90') + "end";
};

TEST_F(JarResource, ReadsTheMemberIntoAHostBlock) {
    int32_t size = -1;
    uint8_t* block = jarGetResourceToBuffer(jar.c_str(), "client.dll", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), size), library);
    std::free(block);
}

TEST_F(JarResource, MissingEmptyAndDirectoryEntriesAreNotFound) {
    for (const char* name : {"CLIENT.DLL", "empty.txt", "lib/", "lib", ""}) {
        int32_t size = -1;
        EXPECT_EQ(jarGetResourceToBuffer(jar.c_str(), name, &size), nullptr) << name;
        EXPECT_EQ(size, -1);
    }
}

TEST_F(JarResource, UnopenableArchiveIsReported) {
    std::string missing = (dir / "missing.jar").string();
    int32_t size = -1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(jarGetResourceToBuffer(missing.c_str(), "client.dll", &size), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[JarFile_getResource] open fail " + missing + "\n");
}

TEST_F(JarResource, DamagedMemberGivesNothing) {
    // Flip a byte of the stored library: the CRC-32 no longer matches.
    std::fstream f(jar, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    size_t at = bytes.find(std::string(100, '\x90'));
    ASSERT_NE(at, std::string::npos);
    f.seekp(std::streamoff(at));
    f.put('\x91');
    f.close();
    int32_t size = -1;
    EXPECT_EQ(jarGetResourceToBuffer(jar.c_str(), "client.dll", &size), nullptr);
}

} // namespace
