// Host lookups, C (MC_netGetHostAddr in the test Clet) and Java (host.getAddr), against
// dnsmasq on 127.0.0.2, a server of crafted replies on 127.0.0.3 and one of forged replies on
// 127.0.0.4, all on one port that the test setting names (the port stays 53 otherwise, so
// that no root is needed); a silent server fails after the test's DNS timeout.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "handset/services/config.h"
#include "platform/dns.h"
#include "tests/net/dns_wire.h"
#include "tests/net/net_probe.h"
#include "tests/net/peers.h"
#include "tests/vm/vm_run.h"

namespace {

using namespace net_test;

// One port for the three servers, set before anything reads the setting.
const uint16_t kPort = [] {
    // The three servers share one port and differ only in address, so the port has to be free on
    // all three addresses at once.
    const uint16_t port = freeUdpPort({"127.0.0.2", "127.0.0.3", "127.0.0.4"});
    setenv("HANDEMU_TEST_DNS_PORT", std::to_string(port).c_str(), 1);
    setenv("HANDEMU_TEST_DNS_TIMEOUT_MS", "400", 1);
    return port;
}();

// Gives a datagram socket bound to the address, or -1 when the bind fails. Port 0 lets the kernel
// pick one. The caller closes the socket.
int udpSocket(const char* address, uint16_t port) {
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    inet_pton(AF_INET, address, &a.sin_addr);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// The name a query asks for.
std::string askedName(const uint8_t* q, ssize_t n) {
    // The name starts behind the 12-byte header as labels, each a length byte and that many
    // characters, up to a zero byte. For a.test the bytes are 1 'a' 4 't' 'e' 's' 't' 0: at goes
    // 12, 14, 19 and stops on the zero.
    std::string name;
    for (ssize_t at = 12; at < n && q[at];) {
        const int len = q[at];
        if (!name.empty()) name += '.';
        // The length is cut to the bytes that really arrived, so a label running past the end of
        // the datagram does not read beyond it.
        name.append(reinterpret_cast<const char*>(q + at + 1),
                    size_t(std::min<ssize_t>(len, n - at - 1)));
        at += 1 + len;
    }
    return name;
}

// A server thread on the test port of an address: answer(name, send) replies with
// send(bytes, from), from being the server's own socket or another of the test's.
class TestServer {
public:
    using Send = std::function<void(const std::vector<uint8_t>& bytes, int from)>;
    using Answer = std::function<void(const std::string& name, const Send& send)>;
    // The socket is bound before the thread starts, so a query sent right after construction waits
    // in the kernel's queue even if serve() has not polled yet. A failed bind is not thrown;
    // ready() tells it.
    TestServer(const char* address, Answer answer) : answer_(std::move(answer)) {
        socket_ = udpSocket(address, kPort);
        thread_ = std::thread([this] { serve(); });
    }
    ~TestServer() {
        // The order matters: the flag ends the loop, the join waits for it, and only then is the
        // descriptor closed, so serve() cannot use a number that something else has been given
        // meanwhile.
        stop_ = true;
        thread_.join();
        close(socket_);
    }
    bool ready() const { return socket_ >= 0; }
    int socket() const { return socket_; }

private:
    void serve() {
        while (!stop_) {
            pollfd p{socket_, POLLIN, 0};
            // The 20 ms limit bounds how long the destructor waits for the thread. With a socket
            // of -1 poll ignores the entry and just times out, so the loop idles until it is
            // stopped.
            if (poll(&p, 1, 20) <= 0) continue;
            uint8_t q[512];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                recvfrom(socket_, q, sizeof q, 0, reinterpret_cast<sockaddr*>(&from), &len);
            // Drops anything shorter than a DNS header, and with it the -1 of a failed receive.
            if (n < 12) continue;
            // The send function refers to from and len on this stack, so an answer may use it
            // several times during the call but must not keep it for later.
            answer_(askedName(q, n), [&](const std::vector<uint8_t>& bytes, int s) {
                // The socket chosen here decides which source address and port the client sees,
                // which is how a reply can seem to come from elsewhere.
                sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
            });
        }
    }
    Answer answer_;
    int socket_ = -1;
    std::atomic<bool> stop_{false};
    // Started in the constructor's body, when the stop flag and the answer that serve() reads are
    // already initialised.
    std::thread thread_;
};

Peer dnsmasq() {
    Peer p;
    p.port = kPort;
    // --bind-interfaces keeps dnsmasq to its one address, leaving the same port free on the others
    // for the test's own servers. --no-resolv and --local=/test/ keep it from asking any upstream
    // server, so a .test name it lacks is refused at once. The 60 second TTL gives clients
    // something to cache.
    p.process = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dnsmasq", "--keep-in-foreground", "--log-facility=-",
                                 "--conf-file=/dev/null", "--no-resolv", "--bind-interfaces",
                                 "--listen-address=127.0.0.2", "--port=" + std::to_string(kPort),
                                 "--pid-file=", "--user=", "--group=", "--local=/test/",
                                 "--local-ttl=60", "--host-record=a.test,10.1.2.3",
                                 "--cname=alias.test,a.test"},
        ".");
    // The log goes to standard error, and its "started" line is the sign that queries can be sent.
    p.ready = p.process->waitForStderr("started");
    return p;
}

VmRunResult runClet(const std::string& names) {
    return runNetProgram(NET_ARCHIVE, "", "lookup " + names);
}

VmRunResult runJava(const std::string& arguments) {
    return runNetProgram(NET_ARCHIVE, "net.Lookup", arguments);
}

// The Clet's output ahead of the lookups. The session callback's line stands before "connect 0"
// because the callback runs before MC_netConnect has returned its result to be printed.
const char* const kCletHead = "lcdui.Main Start :cnet.NetJlet\nsession 0 up\nconnect 0\n";
const char* const kCletTail = "closed\nJlet notifyDestoryed\n";

class HostLookup : public ::testing::Test {
protected:
    // The server setting outlives a VM run, so it is taken back after each test, also when an
    // ASSERT has left the test early.
    void TearDown() override { MH_sysSetDnsServer(nullptr); }
};

TEST_F(HostLookup, DnsmasqAnswersNamesAndAliasesAndRefusesWhatItLacks) {
    Peer server = dnsmasq();
    ASSERT_TRUE(server.ready) << server.process->stderrText();
    MH_sysSetDnsServer("127.0.0.2");
    VmRunResult c = runClet("a.test,alias.test,nx.test");
    EXPECT_EQ(programOutput(c.console), std::string(kCletHead) +
                                            "a.test 10.1.2.3\nalias.test 10.1.2.3\nnx.test -1\n" +
                                            kCletTail)
        << c.console;
    // Java, and then from the cache after the server has gone.
    whenConsoleShows("stop the server", 1, [&] {
        // The process goes first and the flag is raised second, so a program waiting on slot 0
        // does not start its second round while dnsmasq can still answer.
        server.process.reset();
        probeShared[0] = 1;
    });
    // The slots keep their values between runs; a 1 left over would give the go-ahead too early.
    probeShared[0] = 0;
    // The second list repeats two names of the first, which must now come from the cache. b.test
    // was not asked before, so with the server gone it can only give -1.
    VmRunResult j = runJava("a.test,alias.test,nx.test a.test,alias.test,b.test");
    EXPECT_EQ(programOutput(j.console),
              "a.test 10.1.2.3\nalias.test 10.1.2.3\nnx.test -1\nstop the server\n"
              "again a.test 10.1.2.3\nagain alias.test 10.1.2.3\nagain b.test -1\n")
        << j.console;
}

TEST_F(HostLookup, CraftedForgedAndSilentReplies) {
    const std::vector<uint8_t> addr = {10, 9, 8, 7};
    // The lambda captures this by reference, because the server's socket exists only after the
    // server is built. It is filled in before the client is pointed at 127.0.0.3.
    int crafted = -1;
    TestServer craftedServer(
        "127.0.0.3", [&](const std::string& name, const TestServer::Send& send) {
            DnsMessage m;
            if (name == "chain.crafted") {
                m = DnsMessage::reply(name, 3)
                        .cname(name, "mid.crafted")
                        .cname("mid.crafted", "end.crafted")
                        .a("end.crafted", addr);
            } else if (name == "suffix.crafted") {
                m = DnsMessage::reply(name, 1);
                // A compressed name: the label "suffix", then a pointer into the question. The
                // question's name starts at byte 12 and its first label takes 1 + 6 = 7 bytes, so
                // byte 19 is where "crafted" begins.
                m.name("suffix", false).pointer(12 + 7).rest(1, 60, addr); // "suffix" + "crafted"
            } else if (name == "seven.crafted") {
                m = DnsMessage::reply(name, 7);
                for (uint8_t i = 0; i < 7; i++) m.a(name, {10, 9, 8, uint8_t(7 + i)});
            } else if (name == "nx.crafted") {
                // No answer records, and flags 0x8183: a response with code 3, no such name.
                m = DnsMessage::reply(name, 0, 8, 0x8183);
            } else {
                return; // silent
            }
            send(m.bytes, crafted);
        });
    crafted = craftedServer.socket();
    // Replies to a.test that are none: from another port, from another address, with another
    // id, without the response bit.
    const int otherPort = udpSocket("127.0.0.4", 0);
    // Shares the forged server's port but not its address, as otherPort shares the address but not
    // the port: each stray reply is wrong in one respect only.
    const int otherAddress = udpSocket("127.0.0.5", kPort);
    int forged = -1;
    TestServer forgedServer(
        "127.0.0.4", [&](const std::string& name, const TestServer::Send& send) {
            send(DnsMessage::reply(name, 1).a(name, addr).bytes, otherPort);
            send(DnsMessage::reply(name, 1).a(name, addr).bytes, otherAddress);
            send(DnsMessage::reply(name, 1, 9).a(name, addr).bytes, forged);
            send(DnsMessage::reply(name, 1, 8, 0x0180).a(name, addr).bytes, forged);
        });
    forged = forgedServer.socket();
    ASSERT_TRUE(craftedServer.ready() && forgedServer.ready() && otherPort >= 0 &&
                otherAddress >= 0);
    const std::string names =
        "chain.crafted,suffix.crafted,seven.crafted,nx.crafted,silent.crafted";
    const std::string answers = "chain.crafted 10.9.8.7\nsuffix.crafted 10.9.8.7\n"
                                "seven.crafted 10.9.8.7\nnx.crafted -1\nsilent.crafted -1\n";
    MH_sysSetDnsServer("127.0.0.3");
    // Both programs print the names in list order; the Clet starts a lookup only when the one
    // before has ended.
    VmRunResult c = runClet(names);
    EXPECT_EQ(programOutput(c.console), kCletHead + answers + kCletTail) << c.console;
    VmRunResult j = runJava(names);
    EXPECT_EQ(programOutput(j.console), answers) << j.console;
    MH_sysSetDnsServer("127.0.0.4");
    c = runClet("a.test");
    EXPECT_EQ(programOutput(c.console), kCletHead + std::string("a.test -1\n") + kCletTail)
        << c.console;
    j = runJava("a.test");
    EXPECT_EQ(programOutput(j.console), "a.test -1\n") << j.console;
    close(otherPort);
    close(otherAddress);
}

extern "C" void Java_com_tolven_javax_microedition_io_host_mkquery();
extern "C" void Java_com_tolven_javax_microedition_io_host_analysisWithTTL();
extern "C" void Java_com_tolven_javax_microedition_io_host_addIntoHostTable();
extern "C" void Java_com_tolven_javax_microedition_io_host_getSavedIP();

TEST(HostNatives, LengthsAndCountsStayInsideTheArrays) {
    VmRunOptions o;
    o.classPath = NET_ARCHIVE;
    o.mainClass = "net.HostNatives";
    // Binds the host class's natives to a class of the tests, so that Java code can call them
    // directly with lengths that do not match its arrays. An empty string from the binding means
    // that nothing went wrong.
    o.beforeRun = [] {
        EXPECT_EQ(bindTestNatives("net/HostNatives",
                                  {
                                      {"(Ljava/lang/String;[BI)I+mkquery",
                                       Java_com_tolven_javax_microedition_io_host_mkquery},
                                      {"(Ljava/lang/String;[BI[I[I)I+analysisWithTTL",
                                       Java_com_tolven_javax_microedition_io_host_analysisWithTTL},
                                      {"(Ljava/lang/String;[I[II)V+addIntoHostTable",
                                       Java_com_tolven_javax_microedition_io_host_addIntoHostTable},
                                      {"(Ljava/lang/String;)I+getSavedIP",
                                       Java_com_tolven_javax_microedition_io_host_getSavedIP},
                                  }),
                  "");
    };
    VmRunResult r = runVm(o);
    EXPECT_EQ(programOutput(r.console),
              "query into 16 bytes said to be 512: -1\nquery into 22: 22\n"
              "answer of 2 into room for 1: 1 16777226\ncached true, again true\n")
        << r.console;
}

} // namespace
