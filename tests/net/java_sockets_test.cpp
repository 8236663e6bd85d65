// Java sockets (Network, socket, datagram) on the VM against socat peers: round trips, a read
// that parks only its thread, a stream to its end, timeouts, refused connects, a close while a
// reader is parked, the limits of the handset, a reset peer and datagrams.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <thread>

#include "tests/net/net_probe.h"
#include "tests/net/peers.h"
#include "tests/vm/vm_run.h"

namespace {

using namespace net_test;

// Each test starts a peer, runs one mode of the same Java program against its port and compares
// the printed lines in order. The order carries much of the meaning, as it shows what another
// thread did while a read was parked or a close was pending. Ports differ from run to run, so the
// expected text is put together from the peer's own port. The attach line opens and the detach
// line closes the expected text of every test.
VmRunResult runSockets(const std::string& arguments) {
    return runNetProgram(JAVA_CLASSES_DIR, "net.Sockets", arguments);
}

std::string sha256(const std::string& path) {
    std::string command = "sha256sum " + path;
    FILE* p = popen(command.c_str(), "r");
    // Zeroed, so a command that cannot be started gives an empty string, as does one that prints
    // nothing. Otherwise the first 64 characters are the digest and the file name after them is
    // dropped.
    char line[128] = {};
    if (p) {
        if (!std::fgets(line, sizeof line, p)) line[0] = 0;
        pclose(p);
    }
    return std::string(line).substr(0, 64);
}

const char* const kAttached = "connect 1, annunciator 1\n";
const char* const kDetached = "disconnected, annunciator 0\n";

TEST(JavaSockets, EchoParkedReadReuseTimeoutAndRefusal) {
    Peer echo = socatEcho();
    ASSERT_TRUE(echo.ready);
    RefusingPort refusing;
    // The line "meanwhile" between "reading" and "read ping" is the proof that the parked read did
    // not stop the other threads. The refused connect goes last, and "in use 0" after it shows
    // that it left no socket behind.
    VmRunResult r =
        runSockets("echo " + std::to_string(echo.port) + " " + std::to_string(refusing.port()));
    EXPECT_EQ(programOutput(r.console),
              std::string(kAttached) + "socket url://127.0.0.1:" + std::to_string(echo.port) +
                  "\necho hello\nreading\nmeanwhile\nread ping\n"
                  "socket url://127.0.0.1:" +
                  std::to_string(echo.port) +
                  "\nafter a close again\n"
                  "socket url://127.0.0.1:" +
                  std::to_string(echo.port) +
                  "/rw/200\ntimeout java.io.IOException\n"
                  "socket url://127.0.0.1:" +
                  std::to_string(refusing.port()) + "\nrefused true\nin use 0\n" + kDetached)
        << r.console;
}

TEST(JavaSockets, AStreamIsReadToItsEndWithEveryByte) {
    char path[] = "/tmp/handemu-net-file-XXXXXX";
    const int fd = mkstemp(path);
    std::string data(300000, 0);
    // Fixed seed, so a failure can be repeated with the same bytes.
    std::mt19937 random(7);
    for (char& c : data) c = char(random());
    ASSERT_EQ(write(fd, data.data(), data.size()), ssize_t(data.size()));
    // Closed before the peer starts, so that it serves a complete file.
    close(fd);
    Peer file = socatFile(path);
    ASSERT_TRUE(file.ready);
    probeTaken();
    VmRunResult r = runSockets("file " + std::to_string(file.port));
    // The two -1 results show that the end of the stream is reported again on a second read.
    EXPECT_EQ(programOutput(r.console), std::string(kAttached) +
                                            "socket url://127.0.0.1:" + std::to_string(file.port) +
                                            "\nread 300000 then -1 and -1\n" + kDetached)
        << r.console;
    const std::string received = probeTaken();
    // The received bytes go to a file beside the original, as the hash helper works on paths.
    std::string copy = std::string(path) + ".received";
    std::ofstream(copy, std::ios::binary) << received;
    EXPECT_EQ(sha256(copy), sha256(path));
    // Two failed sha256sum runs would give two empty strings and pass the comparison above; a full
    // 64 digits rules that out.
    EXPECT_EQ(sha256(copy).size(), 64u);
    unlink(copy.c_str());
    unlink(path);
}

TEST(JavaSockets, ACloseWhileAReaderIsParkedWakesItAndFreesTheDescriptorAfterIt) {
    Peer echo = socatEcho();
    ASSERT_TRUE(echo.ready);
    VmRunResult r = runSockets("close " + std::to_string(echo.port));
    // The sequence is what matters: the close is reported first, a new use is refused while it is
    // pending, then the reader gets its exception, and the count in use is 0 after that.
    EXPECT_EQ(programOutput(r.console),
              std::string(kAttached) + "socket url://127.0.0.1:" + std::to_string(echo.port) +
                  "\nclosing 2\nrefused while closing\nreader java.io.IOException\n"
                  "after the reader 0, in use 0\n" +
                  kDetached)
        << r.console;
}

TEST(JavaSockets, FourSocketsAtMostAndAWriteMovesAtMost65535Bytes) {
    Peer echo = socatEcho();
    ASSERT_TRUE(echo.ready);
    VmRunResult r = runSockets("limits " + std::to_string(echo.port));
    const std::string url = "socket url://127.0.0.1:" + std::to_string(echo.port) + "\n";
    // Five socket lines but four in use: the line is printed for the fifth attempt as well, which
    // is then refused. The write of 65536 bytes moves 65535, so one byte is left to send before
    // the echo can total 65536.
    EXPECT_EQ(programOutput(r.console),
              kAttached + url + url + url + url + url +
                  "fifth true\nin use 4\na 65536-byte write sends 65535\n"
                  "echoed 65536, wrong 0\n"
                  "past the end java.lang.IndexOutOfBoundsException\nin use 0\n" +
                  kDetached)
        << r.console;
}

TEST(JavaSockets, AWriteToAPeerThatResetThrowsAndTheProcessGoesOn) {
    Listener listener;
    // Runs beside the test because runSockets returns when the Java program has ended, and that
    // program needs its peer accepted and reset in the meantime.
    std::thread resetter([&listener] {
        const int peer = listener.accept();
        // Connected and written to: then the reset.
        char first[16];
        // Waits for the client's first bytes, so the reset cannot come before the connection has
        // been used and the failure falls on a later write. The content does not matter.
        recv(peer, first, sizeof first, 0);
        resetConnection(peer);
    });
    VmRunResult r = runSockets("reset " + std::to_string(listener.port()));
    // The thread holds a reference to the listener, so it has to end before the listener goes out
    // of scope.
    resetter.join();
    EXPECT_EQ(programOutput(r.console),
              std::string(kAttached) + "socket url://127.0.0.1:" + std::to_string(listener.port()) +
                  "\nwrite after the reset java.io.IOException\n" + kDetached)
        << r.console;
}

TEST(JavaSockets, ADatagramComesBackFromTheEchoWithItsAddressAndPort) {
    Peer echo = socatUdpEcho();
    ASSERT_TRUE(echo.ready);
    VmRunResult r = runSockets("datagram " + std::to_string(echo.port));
    // No socket line is expected here, and the sender appears just as "true", so this text is the
    // same whatever port the echo got.
    EXPECT_EQ(programOutput(r.console),
              std::string(kAttached) + "back datagram from true max 1472\n" + kDetached)
        << r.console;
}

} // namespace
