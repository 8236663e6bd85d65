// Java on the serial port (comm and SerialStack's natives) in the test process, the test
// holding the master of the pseudo-terminal the handset opens: both ways, a close under a
// parked reader, a 1 MB write to a peer that reads nothing, the frames of the serial stack
// into a ReturnObj, and where ReturnObj's fields lie.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial_desc.h"
#include "platform/serial_frame.h"
#include "tests/serial/pty.h"
#include "tests/serial/serial_probe.h"
#include "tests/serial/wire_peer.h"
#include "tests/vm/vm_run.h"
#include "vm/class_records.h"
#include "vm/class_table.h"

const ClassImage& builtinClassImage();

namespace {

using namespace serial_test;

class JavaSerial : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        setenv("HANDEMU_SERIAL", pty.slavePath().c_str(), 1);
        std::memset(probeShared, 0, sizeof probeShared);
    }
    VmRunResult run(const std::string& arguments, uint32_t heapBytes = 512 * 1024) {
        VmRunOptions o;
        o.classPath = JAVA_CLASSES_DIR;
        o.mainClass = "serial.Serial";
        o.arguments = arguments;
        o.heapBytes = heapBytes;
        o.beforeRun = bindProbe;
        VmRunResult r = runVm(o);
        EXPECT_TRUE(r.booted);
        return r;
    }
    Pty pty;
};

TEST_F(JavaSerial, CommSendsAndReceivesAndACloseWakesTheParkedReader) {
    std::string received;
    whenConsoleShows("sent\n", 1, [&] {
        received = pty.receive(5);
        pty.send("world");
    });
    VmRunResult r = run("comm");
    EXPECT_EQ(received, "hello");
    EXPECT_EQ(programOutput(r.console), "sent\n"
                                        "read world\n"
                                        "second open java.io.IOException\n"
                                        "bounds refused refused refused\n"
                                        "reader parked\n"
                                        "reader java.io.IOException\n"
                                        "closed: in use 0, port open false\n"
                                        "old handle java.io.IOException\n"
                                        "reopened, available 0\n")
        << r.console;
}

TEST_F(JavaSerial, AMegabyteWriteToAPeerThatReadsNothingParksOnlyItsThread) {
    std::string received;
    whenConsoleShows("peer reads\n", 1, [&] { received = pty.receive(1u << 20, 20s); });
    VmRunResult r = run("write", 1228 * 1024);
    EXPECT_EQ(programOutput(r.console), "writer parked\n"
                                        "tick 0, written false\n"
                                        "tick 1, written false\n"
                                        "tick 2, written false\n"
                                        "peer reads\n"
                                        "written 1048576\n")
        << r.console;
    ASSERT_EQ(received.size(), 1u << 20);
    size_t wrong = 0;
    for (size_t i = 0; i < received.size(); i++) {
        wrong += uint8_t(received[i]) != uint8_t(i * 31 + (i >> 8));
    }
    EXPECT_EQ(wrong, 0u);
}

// The frames a peer sends, each with the line the program prints for it (none: dropped).
TEST_F(JavaSerial, FramesAreDecodedIntoTheReturnObjectOrDropped) {
    const std::string udpAddress("\x0a\x00\x00\x01\x13\x88", 6);
    std::string stream;
    stream += "\x7e\x7e";                                     // an empty frame
    stream += frame(words({11, 0, 3, 9}));                    // CMD_CONNECT, 16 bytes
    stream += frame(words({11, 0, 3, 9}, "x"));               // 17 bytes: dropped
    stream += frame(words({12, 0, 1, 2, 3}, "\x7e\x7d\x41")); // escaped flag and escape
    // Two escapes in a row break the frame; the bytes up to the next flag go with it.
    stream += "\x7e" + words({12, 0, 1, 2, 3}).substr(0, 9) + "\x7d\x7d" + "junk\x7e";
    stream += frame(words({12, 0, 1, 2, 3}, "abc"));
    stream += frame(words({12, 0, 4, 5, 0x80000000u}));              // no data
    stream += frame(words({17, 0, 6, 7, 2}, udpAddress + "hi"));     // CMD_READUDP
    stream += frame(words({12, 0, 1, 1, 20}, std::string(20, 'm'))); // reaches the maximum
    stream += frame(words({13, 0, 8, 9, 77}));                       // CMD_WRITE
    // An escape before the flag aborts the frame; that flag opens the next one.
    stream += "\x7e"
              "AB\x7d\x7e" +
              words({112, 0, 1, 1, 5}) + "\x7e";
    stream += frame("\x00\x00\x00");       // too short
    stream += frame(words({14, 0, 1, 2})); // CMD_CLOSE
    stream += frame(words({113}));         // CMD_RESET
    // Past the frame buffer with a maximum beyond it, then the next frame.
    stream += frame(words({12, 0, 1, 1, 1080}, std::string(1080, 'z')));
    stream += frame(words({12, 0, 2, 2, 2}, "ok"));
    stream += frame(words({16, 0, 5, 0x0100007f})); // CMD_GETIP
    whenConsoleShows("reading\n", 1, [&] { pty.send(stream); });
    VmRunResult r = run("frames 8");
    EXPECT_EQ(programOutput(r.console),
              "reading\n"
              "1 cmd 11 fd 3 pcfd 9 dlen -99 data  data2  reading false\n"
              "1 cmd 12 fd 1 pcfd 2 dlen 3 data 7e7d41 data2  reading false\n"
              "1 cmd 12 fd 1 pcfd 2 dlen 3 data 616263 data2  reading false\n"
              "1 cmd 12 fd 4 pcfd 5 dlen -2147483648 data  data2  reading false\n"
              "1 cmd 17 fd 6 pcfd 7 dlen 2 data 6869 data2 0a0000011388 reading false\n"
              "1 cmd 13 fd 8 pcfd 9 dlen 77 data  data2  reading false\n"
              "1 cmd 112 fd 1 pcfd 1 dlen 5 data  data2  reading false\n"
              "1 cmd 113 fd -99 pcfd -99 dlen -99 data  data2  reading false\n"
              "1 cmd 12 fd 2 pcfd 2 dlen 2 data 6f6b data2  reading false\n"
              "1 cmd 16 fd 5 pcfd 16777343 dlen -99 data  data2  reading false\n"
              "frame reader java.io.IOException\n"
              "closed: in use 0, port open false\n")
        << r.console;
}

// URL.find with ":wire", then in serial mode, where plain socket and datagram URIs get it.
TEST_F(JavaSerial, WireSocketsAndDatagramsRunOverTheSerialStack) {
    WirePeer peer(pty.master());
    VmRunResult r = run("wire");
    EXPECT_EQ(programOutput(r.console),
              "socket url://example.org:80:wire\n"
              "read 38 to the end (-1): HTTP/1.0 200 OK\r\n\r\nhello over the wire\n"
              "socket url://refused.example:81:wire\n"
              "refused org.kwis.msf.io.SchemeNotFoundException: can't find socket for "
              "socket://refused.example:81\n"
              "datagram pong from //10.0.0.1:5000\n"
              "in use 0, port open false\n")
        << r.console;
    const std::vector<std::string> expected = {
        "connect tcp example.org:80",
        "close 7",
        "connect tcp refused.example:81",
        "connect udp 10.0.0.1:5000",
        "datagram \"ping\" to 0.0.0.0:0 on 8",
        "datagram \"to 2\" to 10.0.0.2:7 on 8",
        "close 8",
    };
    EXPECT_EQ(peer.log(expected.size()), expected);
    EXPECT_EQ(peer.written(), "GET / HTTP/1.0\r\n\r\n");
}

// What the decoder makes of payloads the frame test does not send, for target arrays of
// the given sizes.
TEST(SerialFrameDecoder, LengthsAndArraysDecideWhatIsDelivered) {
    struct Case {
        std::string payload;
        uint32_t dataCapacity, data2Capacity;
        bool delivered;
        int32_t dataLength, data2Length;
    };
    const std::string address(6, '\x01');
    const Case cases[] = {
        {words({12, 0, 1, 2, 3}, "abc"), 3, 6, true, 3, 0},
        {words({12, 0, 1, 2, 3}, "abc"), 2, 6, false, 0, 0}, // more data than the array holds
        {words({12, 0, 1, 2}), 512, 6, false, 0, 0},         // no dlen
        {words({17, 0, 1, 2, 2}, address + "hi"), 512, 5, false, 0, 0}, // no room for the sender
        {words({17, 0, 1, 2, 0x80000000u}, "\x01\x02\x03\x04\x05\x06"), 512, 6, true, 0, 0},
        {words({17, 0, 1, 2, 0x80000000u}, "\x01\x02\x03\x04\x05"), 512, 6, false, 0, 0},
        {words({121, 0, 1, 2}, std::string("\x00\x50", 2)), 512, 6, true, 2, 0},
        {words({122, 0, 1, 2}, std::string(14, 'a')), 512, 6, true, 14, 0},
        {words({122, 0, 1, 2}, std::string(14, 'a')), 13, 6, false, 0, 0},
        {words({112, 0, 1, 2, 9}, "x"), 512, 6, false, 0, 0},
        {words({99, 0, 1, 2}), 512, 6, false, 0, 0},
        {words({113}, "anything"), 0, 0, true, 0, 0},
    };
    for (const Case& c : cases) {
        const SerialFrame f =
            serialDecodeFrame(reinterpret_cast<const uint8_t*>(c.payload.data()),
                              int32_t(c.payload.size()), c.dataCapacity, c.data2Capacity);
        const std::string name = std::to_string(wordAt(c.payload, 0)) + " of " +
                                 std::to_string(c.payload.size()) + " bytes";
        EXPECT_EQ(f.delivered, c.delivered) << name;
        if (f.delivered) {
            EXPECT_EQ(f.dataLength, c.dataLength) << name;
            EXPECT_EQ(f.data2Length, c.data2Length) << name;
        }
    }
}

TEST(ReturnObjLayout, FieldsSitWhereTheFrameReaderWritesThem) {
    const ClassImage& image = builtinClassImage();
    const ClassInfo* info = nullptr;
    for (uint32_t i = 0; i < image.classCount; i++) {
        if (std::strcmp(image.classes[i]->info->name,
                        "com/tolven/javax/microedition/io/ReturnObj") == 0) {
            info = image.classes[i]->info;
        }
    }
    ASSERT_NE(info, nullptr);
    const std::pair<const char*, uint32_t> fields[] = {
        {"Z+reading", kReturnReading}, {"I+fd", kReturnFd},     {"I+cmd", kReturnCmd},
        {"I+pcfd", kReturnPcfd},       {"I+dlen", kReturnDlen}, {"[B+data", kReturnData},
        {"[B+data2", kReturnData2},
    };
    for (const auto& [key, offset] : fields) {
        int64_t found = -1;
        for (uint16_t i = 0; i < info->fieldCount; i++) {
            if (!(info->fields[i]->accessFlags & ACC_STATIC) &&
                std::string(key) == info->fields[i]->key) {
                found = info->fields[i]->offset;
            }
        }
        EXPECT_EQ(found, int64_t(offset)) << key;
    }
    EXPECT_EQ(info->instanceSize, kReturnObjBytes);
}

} // namespace
