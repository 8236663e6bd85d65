// The C network API as a Clet uses it: a Jlet hands every network event to the Clet's
// dispatcher, and the Clet's chain of steps prints what the calls answer and which callbacks
// come, against socat's TCP and UDP echoes and a refusing port.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/net/net_probe.h"
#include "tests/net/peers.h"
#include "tests/vm/vm_run.h"

namespace {

using namespace net_test;

VmRunResult runClet(const std::string& arguments) {
    return runNetProgram(NET_ARCHIVE, "", arguments);
}

// What the Jlet and its Clet print for the exchange.
std::string exchangeOutput(uint16_t udpPort) {
    const std::string udp = std::to_string(udpPort);
    return "lcdui.Main Start :cnet.NetJlet\n"
           "socket before connect -14\n"
           "session 0 up\n"
           "connect 0\n"
           "again -10\n"
           "unsupported -16 -9, max 1400, bad kind -16\n"
           // The address texts: one accepted, every malformed one refused.
           "text 1.2.3.4 0x4030201\n"
           "text 1.2.3 0xffffffff\n"
           "text 1.2.3.4. 0xffffffff\n"
           "text 1.2.3.256 0xffffffff\n"
           "text 1..2.3 0xffffffff\n"
           "text 0001.2.3.4 0xffffffff\n"
           "address 192.168.0.1, NUL at 11\n"
           "order 44332211 3412 1000000 1\n"
           "write before connect -14, empty write 0, bad handle -2\n"
           // The exchange: connect later, its callback; a readable event before the read
           // callback makes the registration call it at once.
           "connect -19\n"
           "echo connected 0\n"
           "read -19\n"
           "wrote 5\n"
           "readable came\n"
           "at once 0, read 5 \"hello\"\n"
           "set read 0\n"
           // A refused connect: read, write and connect callbacks in that order.
           "refused connect -19\n"
           "read -1\n"
           "write -1\n"
           "connect -1\n"
           "close 0\n"
           // The close's notification does not reach the socket that takes its slot.
           "close 0\n"
           "same slot 1\n"
           "connect -19\n"
           "reused connected 0\n"
           "close 0\n"
           // Datagrams.
           "bind 0\n"
           "stream read on a datagram -16\n"
           "receive -19\n"
           "send 8\n"
           "set read 0\n"
           "readable 0, datagram 8 \"datagram\" from 127.0.0.1:" +
           udp +
           "\n"
           "closed\n"
           "Jlet notifyDestoryed\n";
}

TEST(CletSockets, SessionExchangeCallbacksClosesAndDatagrams) {
    Peer echo = socatEcho();
    Peer udp = socatUdpEcho();
    ASSERT_TRUE(echo.ready && udp.ready);
    RefusingPort refusing;
    VmRunResult r = runClet("exchange " + std::to_string(echo.port) + " " +
                            std::to_string(refusing.port()) + " " + std::to_string(udp.port));
    EXPECT_EQ(programOutput(r.console), exchangeOutput(udp.port)) << r.console;
}

// The same through the emulator itself.
TEST(CletSockets, TheExchangeRunsInHandemu) {
    Peer echo = socatEcho();
    Peer udp = socatUdpEcho();
    ASSERT_TRUE(echo.ready && udp.ready);
    RefusingPort refusing;
    char dir[] = "/tmp/handemu-net-run-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string out = std::string(dir) + "/out.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir) != 0 || !std::freopen(out.c_str(), "w", stdout)) _exit(127);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(HANDEMU_BINARY, HANDEMU_BINARY, "-classpath", NET_ARCHIVE, "org.kwis.msp.lcdui.Main",
              "cnet.NetJlet", "exchange", std::to_string(echo.port).c_str(),
              std::to_string(refusing.port()).c_str(), std::to_string(udp.port).c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // A Clet that never finishes would keep the emulator up: 60 s, then it is stopped.
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; waited++) {
        if (waited == 6000) {
            kill(pid, SIGKILL);
        }
        usleep(10000);
    }
    const std::string console = readTextFile(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << console;
    EXPECT_NE(programOutput(console).find(exchangeOutput(udp.port)), std::string::npos) << console;
    std::system(("rm -rf " + std::string(dir)).c_str());
}

} // namespace
