// The Evalemu program as built: no codec in it, and the sample Clet, which Handemu refuses,
// starting in it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "tests/vm/shell_command.h"

namespace {

namespace fs = std::filesystem;

// The names of nm's posix listing; with strongOnly, only its own code and data (weak
// template copies that any object may carry are left out).
std::set<std::string> names(const std::string& nmOutput, bool strongOnly = false) {
    std::set<std::string> result;
    std::istringstream lines(nmOutput);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name, type;
        if (!(fields >> name >> type) || name.back() == ':') continue;
        if (strongOnly && std::string("TDBRGS").find(type) == std::string::npos) continue;
        result.insert(name);
    }
    return result;
}

// The external symbols that the codec library defines.
std::set<std::string> codecSymbols() {
    return names(shellOutput("nm -g --defined-only --format=posix '" CODEC_LIBRARY "' 2>/dev/null"),
                 true);
}

std::set<std::string> common(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> both;
    for (const auto& s : a)
        if (b.count(s)) both.insert(s);
    return both;
}

TEST(EvalemuProgram, LinksNoCodecSymbol) {
    std::set<std::string> codec = codecSymbols();
    ASSERT_GT(codec.size(), 10u);
    std::set<std::string> evalemu = names(shellOutput("nm --format=posix '" EVALEMU_BINARY "'"));
    std::set<std::string> handemu = names(shellOutput("nm --format=posix '" HANDEMU_BINARY "'"));
    EXPECT_EQ(common(codec, evalemu), std::set<std::string>{});
    EXPECT_FALSE(evalemu.count("_Z14img_sis_decodeP11ImageStreamP9ImageSink"));
    // The main build carries them: the same look finds them there.
    EXPECT_FALSE(common(codec, handemu).empty());
    EXPECT_TRUE(handemu.count("_Z14img_sis_decodeP11ImageStreamP9ImageSink"));
}

class EvalemuRun : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/evalemu-run-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(dir_);
    }
    // Starts the program with its console in a file; answers it once it holds text.
    std::string runUntil(std::vector<std::string> args, const std::string& text) {
        std::string out = (dir_ / "out.txt").string();
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(dir_.c_str()) != 0 || !freopen(out.c_str(), "w", stdout)) _exit(127);
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::vector<char*> argv;
            std::string program = EVALEMU_BINARY;
            argv.push_back(program.data());
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        std::string console;
        for (int i = 0; i < 600; i++) { // a minute at most
            std::ifstream in(out);
            console.assign(std::istreambuf_iterator<char>(in), {});
            if (console.find(text) != std::string::npos) break;
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return console;
    }
    fs::path dir_;
    pid_t pid_ = -1;
};

TEST_F(EvalemuRun, StartsTheSampleCletThatHandemuRefuses) {
    std::string console =
        runUntil({"-classpath", SKETCHCLET_JAR, "org.kwis.msp.lcdui.Main", "Clet", "one", "two"},
                 "start Clet!!!\n");
    // The launcher hands the Jlet its name first.
    EXPECT_NE(console.find("this is Inkpath arg num 3!!!\nargs 0 : Clet\nargs 1 : one\n"
                           "args 2 : two\ntest 3, 3, 0x33334444, 0x11112222\nstart Clet!!!\n"),
              std::string::npos)
        << console;
    EXPECT_EQ(console.find("__setnEnv"), std::string::npos) << console;
}

} // namespace
