// The handset's sockets against real peers: result codes, the notifications the watcher posts
// (each once per arming), a peer's close held back while bytes are unread, the close's own
// notification, handles that outlive their socket, datagrams, and the data-call flag.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "handset/services/config.h"
#include "handset/services/net.h"
#include "platform/event_queue.h"
#include "tests/net/peers.h"
#include "vm/async.h"
#include "vm/osdep.h"

namespace {

using namespace net_test;
using namespace std::chrono_literals;
using Event = std::pair<int32_t, int32_t>; // socket, code

int32_t loopback() {
    return int32_t(htonl(INADDR_LOOPBACK));
}
int32_t portNet(uint16_t port) {
    return int32_t(htons(port));
}

class HandsetSockets : public ::testing::Test {
protected:
    void SetUp() override {
        static bool once = [] {
            osDepLockInit();
            return true;
        }();
        (void)once;
        MN_asyncInit();
        MH_netInit();
        // Nothing on the VM side takes the events here: the test reads the queue itself.
        asyncSetHandlers({});
    }
    void TearDown() override {
        MH_netInit();
        MH_netSetConnectAnswer(0);
    }

    // The next socket notification, or {-1, -1} when none comes within the time.
    Event next(std::chrono::milliseconds wait = 5s) {
        auto until = std::chrono::steady_clock::now() + wait;
        for (;;) {
            if (AsyncEvent* e = MN_asyncGet()) {
                Event got{e->eventValue, e->eventType};
                MN_asyncFreeNode(e);
                return got;
            }
            if (std::chrono::steady_clock::now() >= until) return {-1, -1};
            std::this_thread::sleep_for(1ms);
        }
    }
    std::vector<Event> queued() {
        std::vector<Event> all;
        while (AsyncEvent* e = MN_asyncGet()) {
            all.push_back({e->eventValue, e->eventType});
            MN_asyncFreeNode(e);
        }
        return all;
    }

    // A connected stream to the port (waiting for the connected notification if need be).
    int32_t connected(uint16_t port) {
        int32_t s = MH_netSocket(2, 1);
        EXPECT_GE(s, 0);
        int32_t r = MH_netSocketConnect(s, loopback(), portNet(port));
        if (r == -19) {
            EXPECT_EQ(next(), Event(s, kNetConnected));
        } else {
            EXPECT_EQ(r, 0);
        }
        return s;
    }

    // Receives until n bytes came, waiting for a readable notification at each would-block.
    std::string receive(int32_t s, size_t n) {
        std::string got;
        char buffer[65536];
        while (got.size() < n) {
            int32_t r = MH_netRecv(s, buffer, sizeof buffer);
            if (r == -19) {
                if (next() != Event(s, kNetReadable)) break;
                continue;
            }
            if (r <= 0) break;
            got.append(buffer, size_t(r));
        }
        return got;
    }
};

TEST_F(HandsetSockets, FourSocketsAtMostAndUnknownKindsAreRefused) {
    std::vector<int32_t> open;
    for (int32_t kind : {1, 2, 1, 2}) {
        open.push_back(MH_netSocket(2, kind));
        EXPECT_GE(open.back(), 0);
    }
    EXPECT_EQ(MH_netSocket(2, 1), -1);
    EXPECT_EQ(MH_netSocket(2, 2), -1);
    EXPECT_EQ(MH_netClose(open[1]), 0);
    EXPECT_EQ(MH_netSocket(2, 3), -1);
    const int32_t again = MH_netSocket(2, 2);
    EXPECT_GE(again, 0);
    // The slot is the closed one's, the handle is not.
    EXPECT_EQ(again & 3, open[1] & 3);
    EXPECT_NE(again, open[1]);
    EXPECT_EQ(MH_netOpenCount(), 4);
    // A boot closes what the run before left open.
    MH_netInit();
    EXPECT_EQ(MH_netOpenCount(), 0);
    EXPECT_EQ(MH_netBind(again, 0), -1);
}

TEST_F(HandsetSockets, ReadWithoutDataWouldBlockAndTheReadableNotificationComesOnce) {
    Peer echo = socatEcho();
    ASSERT_TRUE(echo.ready);
    const int32_t s = connected(echo.port);
    char buffer[16];
    EXPECT_EQ(MH_netRecv(s, buffer, sizeof buffer), -19);
    EXPECT_EQ(MH_netSend(s, "ping", 4), 4);
    EXPECT_EQ(next(), Event(s, kNetReadable));
    EXPECT_EQ(receive(s, 4), "ping");
    // Had the watcher kept reporting the ready socket, more readable notifications would sit
    // before the close's own.
    EXPECT_EQ(MH_netClose(s), 0);
    EXPECT_EQ(queued(), (std::vector<Event>{{s, kNetClosed}}));
}

TEST_F(HandsetSockets, APeersCloseWaitsUntilItsBytesAreRead) {
    // A peer that sends and closes at once.
    const std::string data(100000, 'd');
    char path[] = "/tmp/handemu-net-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_EQ(write(fd, data.data(), data.size()), ssize_t(data.size()));
    close(fd);
    Peer file = socatFile(path);
    ASSERT_TRUE(file.ready);
    const int32_t s = connected(file.port);
    auto until = std::chrono::steady_clock::now() + 5s;
    while (!MH_netCloseHeld(s) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(MH_netCloseHeld(s));
    EXPECT_EQ(queued(), std::vector<Event>{});
    EXPECT_EQ(receive(s, data.size()), data);
    // Reported once the last byte is read; the next read sees the end.
    EXPECT_EQ(queued(), (std::vector<Event>{{s, kNetClosed}}));
    char buffer[16];
    EXPECT_EQ(MH_netRecv(s, buffer, sizeof buffer), -23);
    unlink(path);
}

TEST_F(HandsetSockets, ARefusedConnectFailsAtOnceOrReportsTheFailure) {
    RefusingPort refusing;
    const int32_t s = MH_netSocket(2, 1);
    const int32_t r = MH_netSocketConnect(s, loopback(), portNet(refusing.port()));
    if (r == -19) {
        EXPECT_EQ(next(), Event(s, kNetClosed));
    } else {
        EXPECT_EQ(r, -1);
    }
    char buffer[4];
    EXPECT_EQ(MH_netRecv(s, buffer, 4), -14);
}

TEST_F(HandsetSockets, CloseNotifiesAndItsHandleNamesNothingAfterwards) {
    Peer echo = socatEcho();
    ASSERT_TRUE(echo.ready);
    const int32_t s = connected(echo.port);
    EXPECT_EQ(MH_netClose(s), 0);
    EXPECT_EQ(next(), Event(s, kNetClosed));
    // The slot taken again: the old handle reaches neither socket nor slot.
    const int32_t t = connected(echo.port);
    EXPECT_EQ(t & 3, s & 3);
    char buffer[4];
    EXPECT_EQ(MH_netSend(s, "x", 1), -1);
    EXPECT_EQ(MH_netRecv(s, buffer, 4), -1);
    EXPECT_EQ(MH_netSocketConnect(s, loopback(), portNet(echo.port)), -1);
    EXPECT_EQ(MH_netClose(s), -1);
    EXPECT_EQ(MH_netSocketConnect(t, loopback(), portNet(echo.port)), -10);
    EXPECT_EQ(MH_netSend(t, "x", 1), 1);
    EXPECT_EQ(receive(t, 1), "x");
}

TEST_F(HandsetSockets, AFullSendWouldBlockAndTheWritableNotificationComesOnce) {
    // A peer that reads nothing until told to.
    Listener listener;
    const int32_t s = connected(listener.port());
    const int peer = listener.accept();
    std::vector<char> chunk(65536, 'w');
    size_t sent = 0;
    int32_t r;
    while ((r = MH_netSend(s, chunk.data(), int32_t(chunk.size()))) > 0) {
        sent += size_t(r);
    }
    EXPECT_EQ(r, -19);
    size_t drained = 0;
    std::vector<char> buffer(1 << 20);
    while (drained < sent) {
        ssize_t n = recv(peer, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        drained += size_t(n);
    }
    EXPECT_EQ(drained, sent);
    EXPECT_EQ(next(), Event(s, kNetWritable));
    EXPECT_GT(MH_netSend(s, chunk.data(), 10), 0);
    EXPECT_EQ(MH_netClose(s), 0);
    EXPECT_EQ(queued(), (std::vector<Event>{{s, kNetClosed}}));
    close(peer);
}

TEST_F(HandsetSockets, WritingToAPeerThatResetFailsWithoutEndingTheProcess) {
    Listener listener;
    const int32_t s = connected(listener.port());
    resetConnection(listener.accept());
    EXPECT_EQ(next(), Event(s, kNetClosed));
    int32_t r = 0;
    for (int i = 0; i < 3 && r >= 0; i++) {
        r = MH_netSend(s, "after the reset", 15);
    }
    EXPECT_EQ(r, -1);
}

TEST_F(HandsetSockets, DatagramsComeBackWithTheEchosAddressAndPort) {
    Peer echo = socatUdpEcho();
    ASSERT_TRUE(echo.ready);
    const int32_t s = MH_netSocket(2, 2);
    EXPECT_EQ(MH_netBind(s, 0), 0);
    char buffer[64];
    int32_t address = 0, port = 0;
    EXPECT_EQ(MH_netRecvFrom(s, buffer, sizeof buffer, &address, &port), -19);
    EXPECT_EQ(MH_netSendTo(s, "datagram", 8, loopback(), portNet(echo.port)), 8);
    EXPECT_EQ(next(), Event(s, kNetReadable));
    EXPECT_EQ(MH_netRecvFrom(s, buffer, sizeof buffer, &address, &port), 8);
    EXPECT_EQ(std::string(buffer, 8), "datagram");
    EXPECT_EQ(address, loopback());
    EXPECT_EQ(port, portNet(echo.port));
    // Stream calls on a datagram socket and the reverse are refused.
    EXPECT_EQ(MH_netSend(s, "x", 1), -1);
    EXPECT_EQ(MH_netSocketConnect(s, loopback(), portNet(echo.port)), -1);
    const int32_t stream = MH_netSocket(2, 1);
    EXPECT_EQ(MH_netSendTo(stream, "x", 1, loopback(), portNet(echo.port)), -1);
    // A datagram larger than the host takes is refused whole.
    std::vector<char> huge(70000, 'h');
    EXPECT_EQ(MH_netSendTo(s, huge.data(), int32_t(huge.size()), loopback(), portNet(echo.port)),
              -1);
}

TEST_F(HandsetSockets, TheDataCallFlagFollowsTheConnectionAndIsAnnounced) {
    resetEventQueue();
    char value[4];
    auto annunciator = [] {
        int32_t w[4] = {};
        for (int32_t& word : w) {
            if (!getEventWord(&word)) return std::vector<int32_t>{};
        }
        return std::vector<int32_t>(w, w + 4);
    };
    EXPECT_EQ(MH_netConnect(), 0);
    EXPECT_EQ(MH_sysGetProperty("ANNUN_CALL", value, sizeof value), 0);
    EXPECT_STREQ(value, "1");
    EXPECT_EQ(annunciator(), (std::vector<int32_t>{-1, ANN_EVENT, 0, 1}));
    EXPECT_EQ(MH_netDisconnect(), 0);
    EXPECT_EQ(MH_sysGetProperty("ANNUN_CALL", value, sizeof value), 0);
    EXPECT_STREQ(value, "0");
    EXPECT_EQ(annunciator(), (std::vector<int32_t>{-1, ANN_EVENT, 0, 0}));
}

} // namespace
