// The DNS codec: the query's bytes (and tshark's reading of a long one), crafted answers
// (compression pointers, CNAME chains, more answers than room, long names, refusals and
// replies that are no reply to us), and the host cache.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dns.h"
#include "tests/net/dns_wire.h"
#include "vm/osdep.h"

namespace {

using namespace net_test;

// Checks the codec from both sides: queries are compared byte by byte and read back by an
// independent decoder, and hand-built replies go through the parser as one table. The helper run()
// returns a command's standard output, drops its error output and ignores its exit status, so a
// tool that is not installed shows as a text that does not match. The host cache is one for the
// whole process, so its test clears it before use and again before filling it.
std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// A name of n characters takes n + 2 bytes: each dot becomes a length byte, with one more length
// in front and a zero behind. "a.bc" gives 12 of header + 6 + 4 of type and class = 22.
TEST(DnsQuery, IsTheHeaderTheLabelsTypeAAndClassIn) {
    uint8_t q[kDnsMessageBytes];
    const std::string tooLong(63, 'x');
    ASSERT_EQ(dnsBuildQuery(q, sizeof q, "a.bc"), 22);
    const std::vector<uint8_t> expected = {0, 8, 1,   0, 0,   1,   0, 0, 0, 0, 0,
                                           0, 1, 'a', 2, 'b', 'c', 0, 0, 1, 0, 1};
    EXPECT_EQ(std::vector<uint8_t>(q, q + 22), expected);
    struct {
        const char* host;
        int32_t size;
    } refused[] = {
        {"a.bc.", 512},         {"a..bc", 512}, {"", 512}, {".a", 512},
        {"a.bc", 11},           {"a.bc", 21}, // one byte short
        {tooLong.c_str(), 512},               // the name too long
    };
    for (const auto& r : refused) {
        // Only the size told to the function shrinks; the buffer behind it keeps its full room.
        // Size 11 cannot take even the 12-byte header, and 21 is one short of the 22 needed.
        EXPECT_EQ(dnsBuildQuery(q, r.size, r.host), -1) << r.host << " " << r.size;
    }
    // A label of 64 characters within a name of 62 cannot be; one of 62 is a whole name.
    EXPECT_EQ(dnsBuildQuery(q, sizeof q, std::string(62, 'x').c_str()), 12 + 64 + 4);
    // Two labels reach the same limit: 40 + 1 + 21 = 62 characters, again 64 bytes encoded.
    EXPECT_EQ(
        dnsBuildQuery(q, sizeof q, (std::string(40, 'a') + "." + std::string(21, 'b')).c_str()),
        12 + 64 + 4);
}

// The host has 59 characters, so the query is 12 + 61 + 4 = 77 bytes, dumped below in five rows.
TEST(DnsQuery, TsharkReadsALongQueryWrappedInAPacket) {
    uint8_t q[kDnsMessageBytes];
    const std::string host = "a-rather-long-label-of-a-host.in.several.labels.example.org";
    const int32_t n = dnsBuildQuery(q, sizeof q, host.c_str());
    ASSERT_GT(n, 0);
    char dir[] = "/tmp/handemu-dns-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string hex = std::string(dir) + "/query.txt", pcap = std::string(dir) + "/q.pcap";
    {
        // The inner block closes the stream, so the whole dump is on disk before text2pcap reads
        // it.
        std::ofstream out(hex);
        char line[8];
        for (int32_t i = 0; i < n; i++) {
            // text2pcap needs each row to start with its offset in hex. The newline goes in front
            // of every row but the first, and the longest piece, newline, four digits and a blank,
            // fits the 8 bytes with its zero.
            if (i % 16 == 0) {
                std::snprintf(line, sizeof line, "%s%04x ", i ? "\n" : "", unsigned(i));
                out << line;
            }
            std::snprintf(line, sizeof line, " %02x", q[i]);
            out << line;
        }
        out << "\n";
    }
    // The tool puts made-up network headers around the bytes; destination port 53 is what makes
    // tshark read them as DNS.
    run("text2pcap -q -u 40000,53 " + hex + " " + pcap);
    EXPECT_EQ(run("tshark -r " + pcap +
                  " -T fields -e dns.id -e dns.qry.name -e dns.qry.type -e dns.qry.class "
                  "-e dns.flags.recdesired -e dns.count.queries"),
              "0x0008\t" + host + "\t1\t0x0001\t1\t1\n");
    const std::string details = run("tshark -r " + pcap + " -V");
    EXPECT_NE(details.find("Domain Name System (query)"), std::string::npos) << details;
    EXPECT_EQ(details.find("Malformed"), std::string::npos) << details;
    // The files go first, since remove() takes a directory only when it is empty. The checks above
    // are EXPECTs, so the removal also runs after a failure.
    std::remove(hex.c_str());
    std::remove(pcap.c_str());
    std::remove(dir);
}

// The text fields are bare pointers and must point at literals, as the cases outlive the function
// that builds them. The message is a copy, so a builder can be changed freely afterwards.
struct Crafted {
    const char* what;
    const char* host;
    DnsMessage message;
    int32_t expected; // the count, or -1
    const char* addresses;
};

std::vector<Crafted> craftedAnswers() {
    const std::vector<uint8_t> addr = {10, 1, 2, 3};
    std::vector<Crafted> cases;
    cases.push_back(
        {"one answer", "a.test", DnsMessage::reply("a.test", 1).a("a.test", addr), 1, "10.1.2.3"});
    {
        DnsMessage m = DnsMessage::reply("a.test", 1);
        // Offset 12 is the first byte after the header, where the question's name starts.
        m.pointer(12).rest(1, 60, addr); // the owner names the question
        cases.push_back({"owner a pointer to the question", "a.test", m, 1, "10.1.2.3"});
    }
    {
        DnsMessage m = DnsMessage::reply("a.test", 1);
        // The question's name is 1 'a' 4 "test" 0 from offset 12, so 14 is the length byte of
        // "test".
        m.name("a", false).pointer(14).rest(1, 60, addr); // "a" + the question's "test"
        cases.push_back({"a suffix pointer after a label", "a.test", m, 1, "10.1.2.3"});
    }
    {
        DnsMessage m = DnsMessage::reply("a.test", 1);
        // The pointer takes two bytes at the current end, so size + 2 is the first byte behind it.
        m.pointer(uint16_t(m.bytes.size() + 2)).rest(1, 60, addr);
        cases.push_back({"a forward pointer", "a.test", m, -1, ""});
    }
    {
        DnsMessage m = DnsMessage::reply("a.test", 1);
        // Followed without a check, this one would never end.
        m.pointer(uint16_t(m.bytes.size())).rest(1, 60, addr);
        cases.push_back({"a pointer to itself", "a.test", m, -1, ""});
    }
    cases.push_back({"a CNAME chain", "alias.test",
                     DnsMessage::reply("alias.test", 3)
                         .cname("alias.test", "b.test")
                         .cname("b.test", "a.test")
                         .a("a.test", addr),
                     1, "10.1.2.3"});
    cases.push_back({"a CNAME after an address", "a.test",
                     DnsMessage::reply("a.test", 3)
                         .a("a.test", {1, 1, 1, 1})
                         .cname("a.test", "c.test")
                         .a("c.test", {2, 2, 2, 2}),
                     2, "1.1.1.1 2.2.2.2"});
    cases.push_back({"an address of another name", "a.test",
                     DnsMessage::reply("a.test", 2).a("b.test", {9, 9, 9, 9}).a("a.test", addr), 1,
                     "10.1.2.3"});
    {
        DnsMessage m = DnsMessage::reply("a.test", 7);
        for (uint8_t i = 1; i <= 7; i++) m.a("a.test", {10, 0, 0, i});
        cases.push_back({"7 addresses for room of 5", "a.test", m, 5,
                         "10.0.0.1 10.0.0.2 10.0.0.3 10.0.0.4 10.0.0.5"});
    }
    {
        DnsMessage m = DnsMessage::reply("a.test", 1, 8, 0x8180, 1);
        m.a("a.test", addr);
        DnsMessage ns;
        ns.name("ns.test");
        // 50 + 1 + 49 characters, more than a query's name may have; a long name in a record that
        // is not used must not spoil the answer.
        m.name(std::string(50, 'n') + "." + std::string(49, 'm')).rest(2, 60, ns.bytes);
        cases.push_back({"a 100-character authority name", "a.test", m, 1, "10.1.2.3"});
    }
    {
        const std::string longName = std::string(60, 'l') + "." + std::string(60, 'o') + ".test";
        cases.push_back({"a CNAME to a 126-character name", "a.test",
                         DnsMessage::reply("a.test", 2).cname("a.test", longName).a(longName, addr),
                         1, "10.1.2.3"});
    }
    cases.push_back({"additional addresses do not count", "a.test",
                     DnsMessage::reply("a.test", 1, 8, 0x8180, 0, 1)
                         .a("a.test", addr)
                         .a("a.test", {9, 9, 9, 9}),
                     1, "10.1.2.3"});
    // The low four bits of the flags are the result code; 3 means that the name does not exist.
    cases.push_back({"name error", "a.test", DnsMessage::reply("a.test", 0, 8, 0x8183), -1, ""});
    cases.push_back(
        {"another id", "a.test", DnsMessage::reply("a.test", 1, 9).a("a.test", addr), -1, ""});
    // 0x0180 is 0x8180 without its top bit, which marks a response.
    cases.push_back({"no response bit", "a.test",
                     DnsMessage::reply("a.test", 1, 8, 0x0180).a("a.test", addr), -1, ""});
    cases.push_back(
        {"another question", "a.test", DnsMessage::reply("b.test", 1).a("a.test", addr), -1, ""});
    {
        DnsMessage m = DnsMessage::reply("a.test", 1).a("a.test", addr);
        // Half of the last address is gone while its record still announces four bytes.
        m.bytes.resize(m.bytes.size() - 2);
        cases.push_back({"cut short", "a.test", m, -1, ""});
    }
    // A proper reply without records gives 0, which keeps it apart from the -1 of a bad one.
    cases.push_back({"no answer", "a.test", DnsMessage::reply("a.test", 0), 0, ""});
    return cases;
}

TEST(DnsAnswer, CraftedRepliesGiveTheirAddressesOrFail) {
    for (const Crafted& c : craftedAnswers()) {
        int32_t addresses[5], ttls[5];
        const int32_t n = dnsParseAnswer(c.message.bytes.data(), int32_t(c.message.bytes.size()),
                                         c.host, addresses, ttls, 5);
        EXPECT_EQ(n, c.expected) << c.what;
        // Only the first n entries are filled, so after 0 or -1 the arrays must not be read.
        if (n > 0) {
            EXPECT_EQ(dotted(addresses, n), c.addresses) << c.what;
            EXPECT_EQ(ttls[0], 60) << c.what;
        }
    }
}

TEST(HostCache, HandsOutLiveAddressesInTurnUntilTheirTimeIsUp) {
    // A static initializer runs once per process, so repeating the test does not set up the locks
    // again.
    static bool once = [] {
        osDepLockInit();
        return true;
    }();
    (void)once;
    hostCacheClear();
    const int32_t two[] = {0x01010101, 0x02020202};
    // 3,000,000,000 ms is above 2,147,483,647, the most a signed 32-bit number holds; wrapped
    // round, it would be negative and the address would look expired.
    const int32_t zeroAndLong[] = {0, 3000000}; // 3 million seconds: past 32 bits in ms
    ASSERT_EQ(hostCacheAdd("two.test", two, zeroAndLong, 2), 0);
    // The address of TTL 0 is never handed out; the other's long TTL keeps it.
    EXPECT_EQ(hostCacheLookup("two.test"), 0x02020202);
    EXPECT_EQ(hostCacheLookup("two.test"), 0x02020202);
    const int32_t sixty[] = {60, 60};
    ASSERT_EQ(hostCacheAdd("turns.test", two, sixty, 2), 0);
    EXPECT_EQ(hostCacheLookup("turns.test"), 0x01010101);
    EXPECT_EQ(hostCacheLookup("turns.test"), 0x02020202);
    // Two addresses, so the third lookup is back at the first.
    EXPECT_EQ(hostCacheLookup("turns.test"), 0x01010101);
    EXPECT_EQ(hostCacheLookup("unknown.test"), -1);
    EXPECT_EQ(hostCacheAdd(std::string(65, 'x').c_str(), two, sixty, 2), -1);
    const int32_t one[] = {1, 1};
    ASSERT_EQ(hostCacheAdd("short.test", two, one, 1), 0);
    EXPECT_EQ(hostCacheLookup("short.test"), 0x01010101);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls past the one-second lifetime and gives up after 5 s. The lookup is repeated after the
    // loop, so giving up shows as a failure.
    while (hostCacheLookup("short.test") != -1 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(hostCacheLookup("short.test"), -1);
    // Ten entries at most; an expired one is taken again.
    hostCacheClear();
    // Without the clear, the entries still alive from above would take places and the last adds
    // would fail.
    for (int i = 0; i < kHostCacheEntries; i++) {
        EXPECT_EQ(hostCacheAdd(("h" + std::to_string(i)).c_str(), two, sixty, 2), 0);
    }
    // All entries have 60 s to live, so none can be reused and a new host is refused rather than
    // pushing one out.
    EXPECT_EQ(hostCacheAdd("eleventh", two, sixty, 2), -1);
}

} // namespace
