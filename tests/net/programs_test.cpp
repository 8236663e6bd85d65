// The network of several programs: handles reach only the program that owns them and those
// below it, the end of program 1 frees the sockets of programs 1 to 3 and keeps the parent
// attached (waking the parent's thread that was parked on one of them), the data-call flag
// follows the attachment; and opens that stay pending until the session event.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "handset/services/fs.h"
#include "platform/event_queue.h"
#include "tests/net/net_probe.h"
#include "tests/net/peers.h"
#include "tests/vm/vm_run.h"

namespace {

namespace fs = std::filesystem;
using namespace net_test;

class NetPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/handemu-netprograms-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "tmp");
        setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        MH_fsSetRoot((dir_ / "W").string());
        // Three programs that may use the network, each with a private directory of its own.
        for (int k = 1; k <= 3; k++) {
            const std::string name = "net" + std::to_string(k);
            fs::path app = dir_ / "W/apps" / name;
            fs::create_directories(app);
            fs::create_directories(dir_ / "W/pri" / name);
            fs::copy_file(NET_ARCHIVE, app / "netclet.jar");
            char env[64] = {};
            const uint32_t rights = 0x10;
            std::memcpy(env, &rights, 4);
            std::strcpy(env + 16, ("/W/pri/" + name + "/").c_str());
            std::ofstream(app / "__env__", std::ios::binary).write(env, sizeof env);
        }
        std::memset(probeShared, 0, sizeof probeShared);
    }
    void TearDown() override {
        unsetenv("TMPDIR");
        MH_fsSetRoot("W");
        fs::remove_all(dir_);
    }
    VmRunResult run(const std::string& arguments) {
        return runNetProgram(NET_ARCHIVE, "net.Programs", arguments, 1u << 20);
    }
    fs::path dir_;
};

TEST_F(NetPrograms, TheEndOfProgramOneFreesTheSocketsOfOneToThreeAndKeepsTheParent) {
    Peer echo = socatEcho();
    ASSERT_TRUE(echo.ready);
    VmRunResult r = run("parent " + std::to_string(echo.port));
    const std::string url = "socket url://127.0.0.1:" + std::to_string(echo.port) + "\n";
    EXPECT_EQ(programOutput(r.console),
              "parent connect 1\n" + url + "child 1 connect 0\n" + url + "child 2 connect 0\n" +
                  url + "child 3 connect 0\n" + url +
                  "program 2 with program 1's socket: Java java.io.IOException, C -2\n"
                  "program 1 with program 2's socket: Java 1, C 1\n"
                  "parent's reader java.io.IOException\n"
                  "program 1 ended: in use 1, attached 1, annunciator 1\n"
                  "detached, attached 0, annunciator 0\n")
        << r.console;
}

TEST_F(NetPrograms, ASecondOpenWhileOneIsPendingWaitsForTheSameEvent) {
    struct {
        const char* what;
        const char* expected;
    } cases[] = {
        // The event stays queued through another program's clean-up.
        {"opened", "both asked, attached 1\nopener 0 1\nopener 1 1\nthen attached 1\n"},
        {"failed", "both asked, attached 1\nopener 0 -1\nopener 1 -1\nthen attached 0\n"},
    };
    for (const auto& c : cases) {
        VmRunResult r = run(std::string("session ") + c.what);
        EXPECT_EQ(programOutput(r.console), c.expected) << c.what << "\n" << r.console;
    }
}

TEST_F(NetPrograms, AProgramWithoutAccessBitTwoGetsBillingSockets) {
    Peer echo = socatEcho();
    ASSERT_TRUE(echo.ready);
    VmRunResult r = run("billing " + std::to_string(echo.port));
    EXPECT_EQ(programOutput(r.console),
              "socket url://127.0.0.1:" + std::to_string(echo.port) +
                  "\ncom.tolven.javax.microedition.io.BillSocket, billed 1\necho b\n"
                  "closed, billed 0\nprogram 1 done\n")
        << r.console;
    // The mark and its end reached the handset as annunciator events.
    std::vector<int32_t> words;
    for (int32_t w; getEventWord(&w);) words.push_back(w);
    auto has = [&](std::vector<int32_t> record) {
        return std::search(words.begin(), words.end(), record.begin(), record.end()) != words.end();
    };
    EXPECT_TRUE(has({-1, ANN_EVENT, 1, 1}));
    EXPECT_TRUE(has({-1, ANN_EVENT, 1, 0}));
}

} // namespace
