// The handset's serial port on pseudo-terminals whose master the test holds: the option text,
// the line settings the open applies, open and close, the ring of 2048 bytes with its overflow
// reports, writes that never wait and the room reported after them, and a device that goes.
#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "handset/services/serial.h"
#include "handset/services/service_hooks.h"
#include "tests/serial/pty.h"

namespace {

using namespace serial_test;

// The serial notifications posted since the last take, as their codes.
struct Notifications {
    // Guards codes, which post fills while a test waits on changed or counts.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int32_t> codes;

    // The hook in serviceHooks is a plain function pointer without a context argument, so post has
    // to reach the record through this one static instance. It outlives each fixture, which is why
    // SetUp clears it.
    static Notifications& get() {
        static Notifications n;
        return n;
    }
    static int post(int32_t event, intptr_t arg) {
        // The cast below holds for event 10 alone, so any other event is left untouched and still
        // answered with 1.
        if (event == 10) {
            auto* n = reinterpret_cast<const HandsetSerialNotification*>(arg);
            Notifications& all = get();
            std::lock_guard lock(all.mutex);
            EXPECT_EQ(n->port, 0);
            all.codes.push_back(n->code);
            all.changed.notify_all();
        }
        return 1;
    }
    // Gives the number at this moment and does not wait, so a test first waits for something that
    // shows the bytes have been handled.
    int count(int32_t code) {
        std::lock_guard lock(mutex);
        return int(std::count(codes.begin(), codes.end(), code));
    }
    // Waits until code has been posted `times` times.
    bool waitFor(int32_t code, int times = 1) {
        // The condition is checked before the first sleep, so a code posted before the call counts
        // too. Codes are not consumed: a second wait for the same code returns at once unless
        // clear() ran in between. After 10 seconds without enough posts the answer is false.
        std::unique_lock lock(mutex);
        return changed.wait_for(
            lock, 10s, [&] { return std::count(codes.begin(), codes.end(), code) >= times; });
    }
    void clear() {
        std::lock_guard lock(mutex);
        codes.clear();
    }
};

class SerialPort : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        // The last argument replaces a path left by an earlier test, such as the nonexistent
        // device of OpensThatFailAndTheirMessages. It has to be set before the test calls
        // MH_serOpen.
        setenv("HANDEMU_SERIAL", pty.slavePath().c_str(), 1);
        serviceHooks.postHandsetEvent = Notifications::post;
        Notifications::get().clear();
    }
    void TearDown() override {
        // The port is closed while the hook is still set and before pty, a member, is destroyed.
        MH_serClose(0);
        serviceHooks.postHandsetEvent = nullptr;
    }
    // Waits until the ring holds n bytes.
    static bool ringHolds(int32_t n) {
        // Up to 2000 sleeps of 5 ms give the bytes about 10 seconds. The loop stops at n or more,
        // but the result asks for exactly n, so surplus bytes make it false.
        for (int i = 0; i < 2000 && MH_serRingCount() < n; i++) std::this_thread::sleep_for(5ms);
        return MH_serRingCount() == n;
    }
    static std::string readAll() {
        std::string got;
        char buffer[512];
        int32_t n;
        while ((n = MH_serRead(0, buffer, sizeof buffer)) > 0) got.append(buffer, size_t(n));
        // An open port with an empty ring answers -19; the -1 of a closed port or a device that
        // has gone would fail here.
        EXPECT_EQ(n, -19);
        return got;
    }
    Pty pty;
    Notifications& notes = Notifications::get();
};

TEST_F(SerialPort, OptionTextsAreParsedByPrefixWithTheirCodes) {
    struct Case {
        const char* options;
        int32_t result;
    };
    // A name that is no prefix of a keyword gives -16, and so does a bad baudrate or size. A bad
    // parity or flow value gives -9, as does an item lacking its name, its '=' or its value. In
    // the last row speed fails with -16 before flow could give -9.
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"baud=9600", 0}, // a name that is a prefix of its keyword
        {"b=19200,p=o,s=7,f=s", 0},
        {"baudrate=57600,", 0}, // nothing after the last ','
        {"baudrate=+38400", 0},
        {"baudrate=4800", -16},
        {"baudrate=9600x", -16},
        {"speed=9600", -16},
        {"baudrates=9600", -16},
        {"size=9", -16},
        {"parity=mark", -9},
        {"flow=x", -9},
        {"baudrate", -9},
        {"=9600", -9},
        {"baudrate=", -9},
        {"baudrate=9600,,parity=no", -9},
        {",baudrate=9600", -9},
        {"parity=even,speed=1,flow=x", -16}, // the first failing option decides
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MH_serOpen(0, c.options), c.result) << (c.options ? c.options : "null");
        EXPECT_EQ(MH_serIsOpen(), c.result == 0) << (c.options ? c.options : "null");
        // Runs after failed opens too. Without it the next case would get -10, the answer to
        // opening an open port.
        MH_serClose(0);
    }
}

TEST_F(SerialPort, TheOpenAppliesRawSettingsOfTheOptions) {
    struct Case {
        const char* options;
        speed_t speed;
        tcflag_t size;
        tcflag_t parity; // PARENB | PARODD bits
        bool rtscts;
        bool xonxoff;
    };
    // The null row pins the defaults: 115200 baud, 8 data bits, no parity and no flow control.
    const Case cases[] = {
        {nullptr, B115200, CS8, 0, false, false},
        {"baudrate=9600,parity=even,size=7,flow=hardware", B9600, CS7, PARENB, true, false},
        {"baudrate=19200,parity=odd,flow=software", B19200, CS8, PARENB | PARODD, false, true},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(MH_serOpen(0, c.options), 0);
        termios t{};
        // Size and parity are checked on the settings the port reports as applied, since the
        // pseudo-terminal would not give them back.
        ASSERT_TRUE(MH_serAppliedTermios(&t));
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.options;
        EXPECT_EQ(cfgetispeed(&t), c.speed) << c.options;
        EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.options;
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD), c.parity) << c.options;
        EXPECT_EQ((t.c_iflag & INPCK) != 0, c.parity != 0) << c.options;
        EXPECT_EQ(t.c_cflag & CSTOPB, 0u) << c.options;
        EXPECT_EQ((t.c_cflag & CRTSCTS) != 0, c.rtscts) << c.options;
        EXPECT_EQ((t.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.xonxoff) << c.options;
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u) << c.options;
        EXPECT_EQ(t.c_oflag & OPOST, 0u) << c.options;
        // The device has them too, as far as a pseudo-terminal keeps them (it forces 8 data
        // bits without parity).
        const int other = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios device{};
        // Terminal settings belong to the device and not to a descriptor, so a second open of the
        // slave sees what the port has set.
        ASSERT_EQ(tcgetattr(other, &device), 0);
        close(other);
        EXPECT_EQ(cfgetospeed(&device), c.speed) << c.options;
        EXPECT_EQ((device.c_cflag & CRTSCTS) != 0, c.rtscts) << c.options;
        EXPECT_EQ((device.c_iflag & (IXON | IXOFF)) == (IXON | IXOFF), c.xonxoff) << c.options;
        MH_serClose(0);
    }
}

TEST_F(SerialPort, OpensThatFailAndTheirMessages) {
    ASSERT_EQ(MH_serOpen(0, nullptr), 0);
    // The port is still open from the line above, hence -10.
    EXPECT_EQ(MH_serOpen(0, nullptr), -10);
    MH_serClose(0);
    EXPECT_EQ(MH_serOpen(1, nullptr), -16); // MAXSERIALNUM is 1
    EXPECT_EQ(MH_serOpen(-1, nullptr), -16);

    // Without the device: -1 each time, and nothing left open.
    setenv("HANDEMU_SERIAL", "/nonexistent/ttyS9", 1);
    // The messages are compared as one text below, so each failing open has to print exactly its
    // own line.
    testing::internal::CaptureStdout();
    EXPECT_EQ(MH_serOpen(0, nullptr), -1);
    // Getting -1 again and not -10 shows that the first failure left the port closed.
    EXPECT_EQ(MH_serOpen(0, nullptr), -1);
    // A file that is no terminal.
    char file[] = "/tmp/handemu-serial-file-XXXXXX";
    // mkstemp creates the file and writes its name into the array; just the name is needed, so the
    // descriptor is closed at once.
    close(mkstemp(file));
    setenv("HANDEMU_SERIAL", file, 1);
    EXPECT_EQ(MH_serOpen(0, nullptr), -1);
    unlink(file);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "unable to open the port /nonexistent/ttyS9(2)\n"
              "unable to open the port /nonexistent/ttyS9(2)\n"
              "File handle is not a comm handle.\n");
    EXPECT_FALSE(MH_serIsOpen());
    char byte;
    // A closed port answers -1, unlike the -19 of an open one with nothing to read.
    EXPECT_EQ(MH_serRead(0, &byte, 1), -1);
    EXPECT_EQ(MH_serWrite(0, "x", 1), -1);
}

TEST_F(SerialPort, BytesGoBothWays) {
    ASSERT_EQ(MH_serOpen(0, "baudrate=9600"), 0);
    char byte;
    EXPECT_EQ(MH_serRead(0, &byte, 1), -19);
    EXPECT_EQ(MH_serPeekByte(), -1);
    ASSERT_TRUE(pty.send("from the peer"));
    ASSERT_TRUE(notes.waitFor(kSerialData));
    // The notification may come after the first few bytes, so the test also waits for all 13.
    ASSERT_TRUE(ringHolds(13));
    // Peeking takes nothing out: readAll still starts with this 'f'.
    EXPECT_EQ(MH_serPeekByte(), 'f');
    EXPECT_EQ(readAll(), "from the peer");
    EXPECT_EQ(MH_serWrite(0, "to the peer", 11), 11);
    EXPECT_EQ(pty.receive(11), "to the peer");
    EXPECT_EQ(MH_serWrite(0, "", 0), 0);
}

TEST_F(SerialPort, AFullRingKeepsTheFirstBytesAndReportsEachOverflowOnce) {
    ASSERT_EQ(MH_serOpen(0, nullptr), 0);
    auto droppedReaches = [](int64_t n) {
        for (int i = 0; i < 2000 && MH_serDroppedBytes() < n; i++) std::this_thread::sleep_for(5ms);
        return MH_serDroppedBytes() == n;
    };
    // 2049 bytes and more while the ring is full: the first 2048 stay, one report.
    std::string bytes(2049 + 50, 0);
    // The bytes repeat with a shift: byte 0 is 0 and byte 256 is 7 * 256 + 1, which is 1 as a
    // char. Data displaced by 256 bytes would therefore not compare equal.
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = char(i * 7 + i / 256);
    ASSERT_TRUE(pty.send(bytes.substr(0, 2049)));
    // Of 2049 bytes one finds no place. Waiting for the drop count shows that the whole burst has
    // been read from the line before the next is sent.
    ASSERT_TRUE(droppedReaches(1));
    ASSERT_TRUE(pty.send(bytes.substr(2049)));
    ASSERT_TRUE(droppedReaches(51));
    EXPECT_EQ(MH_serRingCount(), 2048);
    // The ring stayed full between the two bursts, so their 51 lost bytes make one overflow.
    EXPECT_EQ(notes.count(kSerialOverflow), 1);
    char first[100];
    ASSERT_EQ(MH_serRead(0, first, 100), 100);
    EXPECT_EQ(std::string(first, 100), bytes.substr(0, 100));
    // A later overflow is reported again.
    ASSERT_TRUE(pty.send(std::string(101, 'x')));
    // The read of 100 bytes made room for 100, so one 'x' of the 101 is lost and the count goes
    // from 51 to 52.
    ASSERT_TRUE(droppedReaches(52));
    EXPECT_EQ(notes.count(kSerialOverflow), 2);
    // 2048 - 100 = 1948 old bytes are left, followed by the 100 new ones that fitted.
    EXPECT_EQ(readAll(), bytes.substr(100, 1948) + std::string(100, 'x'));
}

TEST_F(SerialPort, AReopenedPortHasNoStaleBytes) {
    ASSERT_EQ(MH_serOpen(0, nullptr), 0);
    ASSERT_TRUE(pty.send("stale"));
    ASSERT_TRUE(ringHolds(5));
    char two[2];
    ASSERT_EQ(MH_serRead(0, two, 2), 2); // the read position moves as well
    MH_serClose(0);
    // Three of the five bytes were still unread; the close discards them.
    EXPECT_EQ(MH_serRingCount(), 0);
    ASSERT_EQ(MH_serOpen(0, nullptr), 0);
    char byte;
    EXPECT_EQ(MH_serRead(0, &byte, 1), -19);
    ASSERT_TRUE(pty.send("new"));
    ASSERT_TRUE(ringHolds(3));
    EXPECT_EQ(readAll(), "new");
}

TEST_F(SerialPort, AWriteThatFindsNoRoomAnswersMinus19AndTheRoomIsReported) {
    ASSERT_EQ(MH_serOpen(0, nullptr), 0);
    // The peer reads nothing: the device's buffers fill.
    std::string chunk(4096, 'w');
    int64_t written = 0;
    // Declared outside the loop because its last value tells a full device, -19, from a failed
    // one, -1.
    int32_t n;
    while ((n = MH_serWrite(0, chunk.data(), int32_t(chunk.size()))) > 0) written += n;
    ASSERT_EQ(n, -19);
    EXPECT_EQ(notes.count(kSerialWritable), 0);
    // The peer reads: the room is reported once, and the port takes bytes again.
    EXPECT_EQ(pty.receive(size_t(written)).size(), size_t(written));
    ASSERT_TRUE(notes.waitFor(kSerialWritable));
    EXPECT_GT(MH_serWrite(0, chunk.data(), 16), 0);
    // A missing report cannot be waited for, so a wrong second one gets a short time to arrive.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(notes.count(kSerialWritable), 1);
}

TEST_F(SerialPort, ADeviceThatGoesAwayEndsReadsOnceTheRingIsEmpty) {
    ASSERT_EQ(MH_serOpen(0, nullptr), 0);
    ASSERT_TRUE(pty.send("last"));
    ASSERT_TRUE(ringHolds(4));
    // The arrival of "last" posts kSerialData as well; left in the record, it would satisfy the
    // wait below before the device has gone.
    notes.clear();
    pty.closeMaster();
    ASSERT_TRUE(notes.waitFor(kSerialData));
    char buffer[8];
    // The four bytes received earlier are still handed out, and the loss shows in the next read.
    EXPECT_EQ(MH_serRead(0, buffer, 8), 4);
    EXPECT_EQ(MH_serRead(0, buffer, 8), -1);
    EXPECT_EQ(MH_serWrite(0, "x", 1), -1);
    MH_serClose(0);
    EXPECT_FALSE(MH_serIsOpen());
}

TEST(SerialFindChar, FindsInALengthOrUpToTheNul) {
    EXPECT_EQ(MH_serFindChar("a,b,c", 0, -1, ','), 1);
    // The result counts from the start of the text and not from the start position: the search
    // from 2 finds the comma at 3.
    EXPECT_EQ(MH_serFindChar("a,b,c", 2, -1, ','), 3);
    // A length of 1 covers just the 'a', so the comma at 1 is out of reach.
    EXPECT_EQ(MH_serFindChar("a,b,c", 0, 1, ','), -1);
    EXPECT_EQ(MH_serFindChar("abc", 0, -1, ','), -1);
}

} // namespace
