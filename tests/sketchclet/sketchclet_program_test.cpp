// The built library and archive of the sample Clet: what it links and exports, and the main
// emulator's refusal of a Clet without __setnEnv.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/handset/handemu_run.h"
#include "tests/vm/shell_command.h"

namespace {

namespace fs = std::filesystem;

// "name" or "name@VERSION" of each line of nm -D with the given filter.
std::set<std::string> dynamicSymbols(const std::string& filter) {
    std::set<std::string> names;
    std::istringstream lines(
        shellOutput("nm -D " + filter + " --format=posix '" SKETCHCLET_LIBRARY "'"));
    std::string name, type;
    std::string rest;
    while (lines >> name >> type) {
        // Drops whatever follows the type, so lines with and without a value and size are read
        // alike.
        std::getline(lines, rest);
        // The type letter stays in the entry, as in "Java_Clet_startClet T", so that callers can
        // tell weak symbols from others.
        names.insert(name + " " + type);
    }
    return names;
}

TEST(SketchcletLibrary, NeedsTheCLibraryAloneAndExportsTheSixNatives) {
    std::string needed = shellOutput("readelf -d '" SKETCHCLET_LIBRARY "'");
    std::set<std::string> libraries;
    for (size_t at = needed.find("Shared library: ["); at != std::string::npos;
         at = needed.find("Shared library: [", at + 1)) {
        // "Shared library: [" has 17 characters, so the name starts there and runs up to the ']'.
        size_t from = at + 17;
        libraries.insert(needed.substr(from, needed.find(']', from) - from));
    }
    EXPECT_EQ(libraries, (std::set<std::string>{"libc.so.6"}));

    // Every import is a versioned C library symbol, or a weak hook of the start files.
    const std::set<std::string> weakHooks = {"__gmon_start__ w", "_ITM_deregisterTMCloneTable w",
                                             "_ITM_registerTMCloneTable w"};
    std::set<std::string> imports = dynamicSymbols("--undefined-only");
    // With no imports the loop below would check nothing and pass.
    EXPECT_FALSE(imports.empty());
    for (const std::string& s : imports) {
        // The entries include the type w, so a strong reference to one of these names is not
        // skipped and fails the version check.
        if (weakHooks.count(s)) continue;
        EXPECT_NE(s.find("@GLIBC_"), std::string::npos) << s;
    }

    std::set<std::string> exports;
    for (const std::string& s : dynamicSymbols("--defined-only")) {
        // Cuts the entry at its first space, leaving the name without its type letter.
        exports.insert(s.substr(0, s.find(' ')));
    }
    EXPECT_EQ(exports, (std::set<std::string>{"Java_Clet_startClet", "Java_Clet_pauseClet",
                                              "Java_Clet_destroyClet", "Java_Clet_resumeClet",
                                              "Java_Clet_paintClet", "Java_Clet_handleInput"}));
}

TEST(SketchcletArchive, HoldsTheJletAndTheLibraryAsClientDll) {
    // Lists one member name per line, which the getline loop below relies on.
    std::string listing = shellOutput("unzip -Z1 '" SKETCHCLET_JAR "'");
    std::set<std::string> members;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) members.insert(line);
    EXPECT_TRUE(members.count("Clet.class")) << listing;
    EXPECT_TRUE(members.count("CletCard.class")) << listing;
    ASSERT_TRUE(members.count("client.dll")) << listing;
    // cmp reads the unpacked member from standard input and is silent when the bytes agree, so
    // "same" alone means an exact copy. A difference prints something else and skips the echo.
    EXPECT_EQ(shellOutput("unzip -p '" SKETCHCLET_JAR "' client.dll | cmp - '" SKETCHCLET_LIBRARY
                          "' && echo same"),
              "same\n");
}

// Gives each test its own temporary directory for the emulator's run and removes it with its
// contents afterwards.
class SketchcletInHandemu : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/handemu-sketchclet-XXXXXX";
        // mkdtemp replaces the X characters in place, so pattern holds the real path once the call
        // has succeeded.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(SketchcletInHandemu, IsRefusedForItsMissingSetnEnv) {
    // As the archive's library and as the developer library: the process ends with 1.
    struct {
        std::vector<std::string> args;
    } cases[] = {
        {{"-classpath", SKETCHCLET_JAR, "org.kwis.msp.lcdui.Main", "Clet"}},
        {{"-DLL=" SKETCHCLET_LIBRARY, "-classpath", SKETCHCLET_JAR, "org.kwis.msp.lcdui.Main",
          "Clet"}},
    };
    for (const auto& c : cases) {
        // Names the failing case by its first argument, which differs between the two: -classpath
        // or the -DLL option.
        SCOPED_TRACE(c.args[0]);
        HandemuRun run = runHandemuIn(HANDEMU_BINARY, dir_, c.args);
        EXPECT_EQ(run.status, 1) << run.out;
        // Status 1 could have other causes, so the message has to name the missing function as
        // well.
        EXPECT_NE(run.out.find("Error! DLL format Error... __setnEnv!\n"), std::string::npos)
            << run.out;
        // The refusal has to come without this text in the output.
        EXPECT_EQ(run.out.find("this is Inkpath"), std::string::npos) << run.out;
    }
}

} // namespace
