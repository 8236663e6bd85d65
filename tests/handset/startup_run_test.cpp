// Runs the Handemu program itself from scratch directories.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/handset/run_handemu.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename());
    return names;
}

class StartupRun : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/handemu-startup-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(StartupRun, CreatesTheHandsetDirectoriesThereAndNowhereElse) {
    bool rootW = fs::exists("/W");
    ProcessRun run = runHandemu(dir_, {"-classpath", "app.jar", "Main"});
    EXPECT_EQ(run.status, 0) << run.out; // the VM returned
    EXPECT_EQ(entries(dir_), (std::set<std::string>{"W"}));
    EXPECT_EQ(entries(dir_ / "W"), (std::set<std::string>{"pri", "sh", "sys"}));
    EXPECT_EQ(fs::exists("/W"), rootW);

    // Directories that exist already are kept with their files.
    std::FILE* f = std::fopen((dir_ / "W/sys/keep").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    runHandemu(dir_, {"-classpath", "app.jar", "Main"});
    EXPECT_TRUE(fs::exists(dir_ / "W/sys/keep"));
}

TEST_F(StartupRun, RefusedCommandLinesEndWithStatusOneBeforeAnyDirectory) {
    std::string library = NO_SETNENV_LIBRARY;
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
        if (c.prefix)
            EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
        else
            EXPECT_EQ(run.out, c.out);
        EXPECT_TRUE(entries(dir_).empty());
    }
}

// The window thread's failures come after the directories; each still reports a failure.
TEST_F(StartupRun, ShellFailuresEndWithStatusOne) {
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
        fs::remove(dir_ / "case.skin");
        if (!c.skin.empty()) {
            std::FILE* f = std::fopen((dir_ / "case.skin").c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(c.skin.c_str(), f);
            std::fclose(f);
        }
        ProcessRun run = runHandemu(dir_, {"-SKIN=case.skin", "Main"});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, c.out);
    }
}

TEST_F(StartupRun, AcceptsTheSmallestHeap) {
    ProcessRun run = runHandemu(dir_, {"-HEAPSIZE=90", "Main"});
    EXPECT_EQ(run.status, 0) << run.out;
}

} // namespace
