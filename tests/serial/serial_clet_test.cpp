// The C serial API as a Clet uses it (a Jlet hands every serial event to the Clet's
// dispatcher), with the test as the peer on a pseudo-terminal: reads and writes with their
// callbacks, the peer's XOFF and XON, an overflow; several programs with their handles, the
// exit wait and the serial right; and Handemu itself against socat's linked pair, where stty
// sees the line settings the Clet asked for and a Java socket runs over the serial stack.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "handset/services/fs.h"
#include "tests/serial/pty.h"
#include "tests/serial/serial_probe.h"
#include "tests/serial/wire_peer.h"
#include "tests/vm/vm_run.h"

namespace {

namespace fs = std::filesystem;
using namespace serial_test;

// Runs a class of the test archive in a VM with a 1 MB heap. A failed boot is recorded without
// ending the test, so the caller still gets the result and can show its console.
VmRunResult runArchive(const std::string& mainClass, const std::string& arguments) {
    VmRunOptions o;
    o.classPath = SERIAL_ARCHIVE;
    o.mainClass = mainClass;
    o.arguments = arguments;
    o.heapBytes = 1u << 20;
    o.beforeRun = bindProbe;
    VmRunResult r = runVm(o);
    EXPECT_TRUE(r.booted);
    return r;
}

// The Clet and the peer take turns: each action of the peer is tied to a line the Clet prints. The
// actions are registered before the run, because the run returns only when the program is over and
// its whole console can be compared.
TEST(CletSerial, ReadsWritesTheXoffOfThePeerAndAnOverflowThroughTheCallbacks) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    setenv("HANDEMU_SERIAL", pty.slavePath().c_str(), 1);
    // Filled by the peer's actions during the run and compared only after it.
    std::string pong, unblocked;
    whenConsoleShows("set read 0\n", 1, [&] { pty.send("ping"); });
    whenConsoleShows("send xoff\n", 1, [&] {
        pong = pty.receive(4);
        // This byte is XOFF. The g after it wakes the Clet, which can then rely on the XOFF having
        // come first: it reads 1 byte and its write is refused with -19.
        pty.send("\x13");
        pty.send("g");
    });
    // XON, sent once the Clet has set its write callback, which then runs with status 0.
    whenConsoleShows("set write 0\n", 1, [&] { pty.send("\x11"); });
    whenConsoleShows("flood\n", 1, [&] {
        unblocked = pty.receive(9);
        // The ring gives back 2048 bytes, so 2100 are 52 too many and bring the overflow.
        pty.send(std::string(2100, 'f'));
    });
    // A new byte clears the error. Only then does the Clet set a read callback again, and that one
    // reads this z.
    whenConsoleShows("drained 2048\n", 1, [&] { pty.send("z"); });
    VmRunResult r = runArchive("org.kwis.msp.lcdui.Main", "cserial.SerialJlet api");
    EXPECT_EQ(programOutput(r.console),
              "lcdui.Main Start :cserial.SerialJlet\n"
              "bad handles -2 -2 -2 -2\n"
              "options -16 -16 -9 -9 -16\n"
              "open 0, again -10\n"
              "read -19, null write -9, negative write -9, empty write 0\n"
              "set read 0\n"
              "readable 0, read 4 \"ping\"\n"
              "wrote 4\n"
              "send xoff\n"
              // The port takes nothing after the peer's XOFF; its XON brings the callback.
              "after xoff read 1, write -19, set write 0\n"
              "writable 0\n"
              "wrote 9\n"
              "set read 0, set write 0\n"
              "flood\n"
              // The overflow reaches the read callback alone.
              "read callback -1\n"
              "set read after the error -1\n"
              "drained 2048\n"
              "after the error\n"
              "last 0, read 1 \"z\"\n"
              "close 0, then read -2\n"
              "Jlet notifyDestoryed\n")
        << r.console;
    EXPECT_EQ(pong, "pong");
    EXPECT_EQ(unblocked, "unblocked");
}

// Gives each test a handset file root of its own under /tmp, with three program folders that each
// hold the archive and a 64-byte __env__ file. The root, TMPDIR and HANDEMU_SERIAL are settings of
// the whole process, so they must be in place before the VM runs.
class SerialPrograms : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        setenv("HANDEMU_SERIAL", pty.slavePath().c_str(), 1);
        char pattern[] = "/tmp/handemu-serialprograms-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "tmp");
        setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
        MH_fsSetRoot((dir_ / "W").string());
        // Programs 1 and 2 may use the serial port; the one of serial0 may not.
        for (int k = 0; k <= 2; k++) {
            const std::string name = "serial" + std::to_string(k);
            fs::path app = dir_ / "W/apps" / name;
            fs::create_directories(app);
            fs::create_directories(dir_ / "W/pri" / name);
            fs::copy_file(SERIAL_ARCHIVE, app / "serial.jar");
            char env[64] = {};
            const uint32_t rights = k == 0 ? 0 : 0x20;
            // The rights fill the first 4 bytes and the private path starts at byte 16. For
            // serial1 the path has 15 characters, so with its closing zero it takes bytes 16 to
            // 31.
            std::memcpy(env, &rights, 4);
            std::strcpy(env + 16, ("/W/pri/" + name + "/").c_str());
            std::ofstream(app / "__env__", std::ios::binary).write(env, sizeof env);
        }
        // Cleared so that no value from an earlier test reaches these programs.
        std::memset(probeShared, 0, sizeof probeShared);
    }
    void TearDown() override {
        unsetenv("TMPDIR");
        MH_fsSetRoot("W");
        fs::remove_all(dir_);
    }
    // As a member it keeps the master open for the whole test, and each test gets a new terminal.
    Pty pty;
    fs::path dir_;
};

// Program 1 can use the handles of program 2, but not the other way round: there C gets -2, the
// code for a bad handle, and Java an IOException. After program 1 has ended the port is closed
// with nothing in use. A program without the right gets -24 in C and a SecurityException in Java.
TEST_F(SerialPrograms, HandlesReachProgramsBelowTheEndOfOneClosesTwoAndTheRightIsNeeded) {
    VmRunResult r = runArchive("serial.Programs", "parent");
    EXPECT_EQ(programOutput(r.console),
              "after the boot the wait goes on: true\n"
              "program 2 with program 1's Java handle: java.io.IOException\n"
              "program 2 with program 1's C handle: -2\n"
              "program 1 with program 2's Java handle: 1\n"
              "program 1 with program 2's C handle: 1\n"
              "program 1 has ended\n"
              "in use 0, port open false\n"
              "without the right: C -24\n"
              "without the right: Java java.lang.SecurityException\n")
        << r.console;
}

// Waits until the child has printed text count times.
bool printed(ChildProcess& child, const std::string& text, int count = 1) {
    // 2000 tries with 5 ms between them give the child at least 10 seconds.
    for (int i = 0; i < 2000; i++) {
        const std::string out = child.stdoutText();
        int seen = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
            seen++;
        if (seen >= count) return true;
        if (!child.running()) return false;
        std::this_thread::sleep_for(5ms);
    }
    return false;
}

// Returns all settings stty prints for the device, or an empty string when nothing could be read.
std::string stty(const std::string& device) {
    FILE* p = popen(("stty -F " + device + " -a").c_str(), "r");
    std::string out;
    char line[512];
    while (p && std::fgets(line, sizeof line, p)) out += line;
    if (p) pclose(p);
    return out;
}

// Whether stty's listing has the setting switched on (" crtscts", not " -crtscts").
bool on(const std::string& listing, const std::string& setting) {
    // The added space lets a setting at the very start of the listing match. The space or newline
    // required after it keeps a longer word with the same beginning from matching.
    return (" " + listing).find(" " + setting + " ") != std::string::npos ||
           (" " + listing).find(" " + setting + "\n") != std::string::npos;
}

// The Clet opens the port twice with different options, greeting the peer and waiting for its
// reply each time. Java then uses the same line directly, and last through a socket over the
// serial stack.
TEST(SerialHandemu, CommAndTheCletTalkToThePeerOverSocatWithTheLineTheyAskFor) {
    const std::string dir = makeTempDir("handemu-serial-run");
    ASSERT_FALSE(dir.empty());
    SocatPair socat(dir);
    ASSERT_TRUE(socat.ready()) << socat.log();
    const int peer = open(socat.peerPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(peer, 0);
    // Set before the child starts, so that its environment can have them; the other two let it run
    // without a display or a sound device.
    setenv("HANDEMU_SERIAL", socat.emuPath().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ChildProcess emu({HANDEMU_BINARY, "-classpath", SERIAL_ARCHIVE, "org.kwis.msp.lcdui.Main",
                      "cserial.SerialJlet", "handemu"},
                     dir);
    // ASSERT_EQ returns from the function around it, here the lambda, so a failed write is
    // recorded but does not end the test.
    auto send = [&](const std::string& s) {
        ASSERT_EQ(write(peer, s.data(), s.size()), ssize_t(s.size()));
    };
    struct Step {
        const char* opened;
        const char* speed;
        std::vector<const char*> settings;
    };
    const Step steps[] = {
        {"clet open 0 with baudrate=19200,flow=hardware", "speed 19200 baud", {"crtscts"}},
        {"clet open 0 with baudrate=57600,flow=software", "speed 57600 baud", {"ixon", "ixoff"}},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(printed(emu, step.opened)) << emu.stdoutText();
        EXPECT_EQ(Pty::readFd(peer, 10, 10s), "clet hello");
        // Taken while the Clet still has the port open: it closes only after the reply sent at the
        // end of this step.
        const std::string listing = stty(socat.emuPath());
        EXPECT_NE(listing.find(step.speed), std::string::npos) << listing;
        for (const char* s : step.settings) EXPECT_TRUE(on(listing, s)) << s << "\n" << listing;
        send("clet world");
    }
    ASSERT_TRUE(printed(emu, "java wrote")) << emu.stdoutText();
    EXPECT_EQ(Pty::readFd(peer, 10, 10s), "java hello");
    std::vector<std::string> asked;
    std::string written;
    {
        // Then the serial stack's peer answers a socket of the Jlet over the line.
        WirePeer wire(peer);
        // Sent only once the wire peer exists, because the Jlet goes on to its socket after
        // reading this.
        send("java world");
        EXPECT_EQ(emu.waitExit(20s), 0) << emu.stdoutText();
        asked = wire.log(2);
        written = wire.written();
    }
    const std::string out = programOutput(emu.stdoutText());
    EXPECT_NE(out.find("clet read 0 \"clet world\"\nclet close 0\n"
                       "clet open 0 with baudrate=57600,flow=software\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("java read java world\n"
                       "socket url://example.org:80:wire\n"
                       "wire read 38, hello over the wire\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(asked, (std::vector<std::string>{"connect tcp example.org:80", "close 7"}));
    EXPECT_EQ(written, "GET / HTTP/1.0\r\n\r\n");
    // Closed only after the wire peer, which was built on this descriptor, has gone out of scope.
    close(peer);
    std::system(("rm -rf " + dir).c_str());
}

} // namespace
