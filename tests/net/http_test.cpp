// HTTP: the C client of the test Clet and Java's http connection against python3's
// http.server, directly and through tinyproxy, and against a server of canned replies that
// keeps the requests it got.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/net_probe.h"
#include "tests/net/peers.h"
#include "tests/vm/vm_run.h"

namespace {

namespace fs = std::filesystem;
using namespace net_test;

// Runs fetch programs on the VM and in the emulator binary and compares what they print with text
// built here. The fixture gives a test its own directory with a data file, and the bodies that
// arrive are checked against that file by SHA-256 or by a hash the program prints itself.
// CannedServer answers from its own thread, one connection after another, so the order of URLs in
// a run has to match the order of its replies. It stores a request before it answers it, so a test
// whose client got the reply can read the requests without waiting.
std::string sha256(const std::string& path) {
    std::string line(80, 0);
    if (FILE* p = popen(("sha256sum " + path).c_str(), "r")) {
        if (!std::fgets(line.data(), int(line.size()), p)) line.clear();
        pclose(p);
    }
    return line.substr(0, 64);
}

// Serves one canned reply a connection, in order, and keeps each request.
class CannedServer {
public:
    // The thread starts in the body, not in the initializer list, so that the members serve() uses
    // are all constructed before it runs.
    explicit CannedServer(std::vector<std::string> replies) : replies_(std::move(replies)) {
        thread_ = std::thread([this] { serve(); });
    }
    // Joins before any member is destroyed, since the thread uses the listener and the lists. A
    // server that still waits for a connection sees the flag within one 20 ms poll; one that is
    // inside readRequest first finishes that connection.
    ~CannedServer() {
        stop_ = true;
        thread_.join();
    }
    uint16_t port() const { return listener_.port(); }
    // Returns a copy made under the lock, because the server thread may still be appending.
    std::vector<std::string> requests() {
        std::lock_guard<std::mutex> guard(mutex_);
        return requests_;
    }

private:
    // One pass per reply; the thread ends after the last one, so a connection beyond the list gets
    // no answer.
    void serve() {
        for (const std::string& reply : replies_) {
            pollfd p{listener_.fd(), POLLIN, 0};
            // A short poll in place of a blocking accept, so that the stop flag is noticed even
            // when no client ever comes.
            while (!stop_ && poll(&p, 1, 20) <= 0) {
            }
            if (stop_) return;
            const int s = listener_.accept();
            std::string request = readRequest(s);
            {
                std::lock_guard<std::mutex> guard(mutex_);
                // Stored before the reply goes out: a client that has read its reply can rely on
                // its request being in the list.
                requests_.push_back(request);
            }
            filefeed_test::sendBytes(s, reply);
            // Ends the stream after the reply. Replies without a Content-Length depend on it, as
            // the end of the stream is then the end of the body.
            shutdown(s, SHUT_WR);
            close(s);
        }
    }
    // Up to the blank line, and a POST's body of 3 bytes.
    static std::string readRequest(int s) {
        std::string r;
        char b[4096];
        for (;;) {
            // Searched again from the start after every read, as the blank line may arrive split
            // between two of them.
            const size_t end = r.find("\r\n\r\n");
            // The 7 is the blank line's 4 bytes plus the 3 of the body. For the POST to /p the
            // search finds 22, so the request is complete at 29 bytes. The body length is fixed
            // here because the clients' POST carries no Content-Length to read it from.
            if (end != std::string::npos && (r.rfind("POST", 0) != 0 || r.size() >= end + 7)) {
                return r;
            }
            pollfd p{s, POLLIN, 0};
            // A client that stalls for two seconds gets its reply anyway, and the partial request
            // is kept, so the test fails on the comparison instead of hanging.
            if (poll(&p, 1, 2000) <= 0) return r;
            const ssize_t n = recv(s, b, sizeof b, 0);
            if (n <= 0) return r;
            r.append(b, size_t(n));
        }
    }
    Listener listener_;
    std::vector<std::string> replies_;
    std::vector<std::string> requests_;
    std::mutex mutex_;
    // Atomic because the test's thread sets it while the server's thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class Http : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/handemu-http-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        std::string data(200000, 0);
        // A fixed seed gives the same bytes in every run. Random content makes a lost, repeated or
        // altered byte show up in the hash.
        std::mt19937 random(27);
        for (char& c : data) c = char(random());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a server can read it.
        std::ofstream(dir_ / "file.bin", std::ios::binary) << data;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The URLs travel in a file, separated by a bar, because one of them contains a blank and the
    // arguments are themselves joined with blanks. An empty bodyPath is passed as a dash, which
    // keeps the proxy port in its place as the last argument.
    VmRunResult runClet(const std::string& urls, const std::string& bodyPath, uint16_t proxy) {
        const std::string list = (dir_ / "urls").string();
        std::ofstream(list, std::ios::binary) << urls;
        return runNetProgram(NET_ARCHIVE, "",
                             "fetch " + list + " " + (bodyPath.empty() ? "-" : bodyPath) + " " +
                                 std::to_string(proxy));
    }
    VmRunResult runJava(const std::string& arguments) {
        return runNetProgram(NET_ARCHIVE, "net.Http", arguments);
    }
    fs::path dir_;
};

// Expected before and after the fetches of a Clet run. The whole output is compared, so one line
// more or less between them fails the test.
const char* const kCletHead = "lcdui.Main Start :cnet.NetJlet\nsession 0 up\nconnect 0\n";
const char* const kCletTail = "closed\nJlet notifyDestoryed\n";

TEST_F(Http, AFileFromPythonsServerDirectlyAndThroughTinyproxy) {
    Peer server = pythonHttpServer(dir_.string());
    ASSERT_TRUE(server.ready) << server.process->stdoutText() << server.process->stderrText();
    Peer proxy = tinyproxy(dir_.string());
    ASSERT_TRUE(proxy.ready) << proxy.process->stdoutText() << proxy.process->stderrText();
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/file.bin";
    const std::string body = (dir_ / "body.bin").string();
    const std::string response = "status 200 \"OK\", length 200000\n"
                                 "type application/octet-stream\n"
                                 "body 200000, end -23\nclose 0\n";
    struct {
        const char* what;
        std::string urls;
        std::string extra;
    } cases[] = {{"direct", url, ""}, {"through the proxy", "PROXY+" + url, "proxy 0\n"}};
    // The proxy port is passed in both cases; the PROXY+ prefix is what adds the "proxy 0" line
    // and sends the request through it.
    for (const auto& c : cases) {
        // Without this the body saved by the direct case could satisfy the hash check of the proxy
        // case.
        fs::remove(body);
        VmRunResult r = runClet(c.urls, body, proxy.port);
        EXPECT_EQ(programOutput(r.console), kCletHead + c.extra + response + kCletTail)
            << c.what << "\n"
            << r.console;
        EXPECT_EQ(sha256(body), sha256((dir_ / "file.bin").string())) << c.what;
    }
    // The proxy was asked for the whole URL.
    EXPECT_TRUE(waitForOutput(*proxy.process, "GET " + url + " HTTP/1.0"))
        << proxy.process->stdoutText() << proxy.process->stderrText();
    // Java through URL.find.
    probeTaken();
    VmRunResult j = runJava("get " + url);
    EXPECT_EQ(programOutput(j.console), "status 200 \"OK\", length 200000\nbody 200000\n")
        << j.console;
    // Written to a file so that the same hash helper serves both sides; this replaces the body the
    // Clet saved.
    std::ofstream(body, std::ios::binary) << probeTaken();
    EXPECT_EQ(sha256(body), sha256((dir_ / "file.bin").string()));
}

TEST_F(Http, CannedRepliesRequestsAndRefusedUrls) {
    // Ten replies for the first ten URLs below, matched by position: the third reply answers /c,
    // the ninth the PROXY+ URL. Inserting one means inserting the other at the same place.
    CannedServer canned({
        "HTTP/1.1 200 OK\r\nContent-Type:   text/plain\r\nSet-Cookie: a=1\r\n"
        "set-cookie: b=2\r\nContent-Length: 3\r\n\r\nabc",
        "HTTP/2.0 200 OK\r\n\r\n",
        "HTTP/1.1 200\r\n\r\n",
        "HTTP/1.1 200 OK\n" +
            [] {
                std::string flood;
                // 20000 lines of 5 bytes make 100000 bytes of headers with no blank line to end
                // them.
                for (int i = 0; i < 20000; i++) flood += "X: y\n";
                return flood;
            }(),
        "HTTP/1.1 204 \r\n\r\n",
        "HTTP/1.0 200 OK\r\n\r\n",
        "HTTP/1.0 200 OK\r\n\r\n",
        "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok",
        "HTTP/1.0 200 OK\r\n\r\n",
        "HTTP/1.0 200 OK\r\n" +
            [] {
                std::string many;
                // Well formed and closed by its blank line, and at 1690 bytes tiny beside the
                // flood above, so what is tested is the number of headers and not their length.
                for (int i = 0; i < 200; i++) many += "H" + std::to_string(i) + ": v\r\n";
                return many + "\r\n";
            }(),
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(canned.port());
    // The URLs after /many use up no reply. Port 65616 is 65536 + 80, so a parser that cut it to
    // 16 bits would take it for port 80 and accept it. The entry with ^~ is the one the
    // expectations call CR LF.
    const std::string urls =
        base + "/a|" + base + "/b|" + base + "/c|" + base + "/d|" + base + "/e|POST+" + base +
        "/p|PROPS+" + base + "/q|TWICE+" + base + "/t|PROXY+http://example.invalid/x|" + base +
        "/many|"
        "http:///x|http://h:8x/|HTTP://h/|http://host:/|http://:80/|http://1.2.3/|http://"
        "127.0.0.1:65616/|"
        "http://127.0.0.1/a^~X:y|http://127.0.0.1/a b|ftp://x/|OPEN+http://163.com";
    const std::string failed = "failed -1 -1, code -1\nclose 0\n";
    // The canned server doubles as the proxy, so the PROXY+ request lands in the same list and its
    // host need not exist.
    VmRunResult r = runClet(urls, "", canned.port());
    EXPECT_EQ(
        programOutput(r.console),
        kCletHead +
            // Two headers of one name read back as one value; blanks after a colon go.
            std::string("status 200 \"OK\", length 3\ntype text/plain\ncookie a=1, b=2\n"
                        "body 3, end -23\nclose 0\n") +
            // HTTP/2.0, a status without its space and reason, a flood of bare line feeds.
            failed + failed + failed +
            // An empty reason is one.
            "status 204 \"\", length 0\nbody 0, end -23\nclose 0\n"
            "method 0, property 0\nstatus 200 \"OK\", length 0\nbody 0, end -23\nclose 0\n"
            // A property whose name begins another's keeps its own; CR LF is refused.
            "properties 2 ko, broken -9 -9\nstatus 200 \"OK\", length 0\nbody 0, end -23\n"
            "close 0\n"
            "again -7\nstatus 200 \"OK\", length 2\nbody 2, end -23\nclose 0\n"
            "proxy 0\nstatus 200 \"OK\", length 0\nbody 0, end -23\nclose 0\n" +
            // More headers than a response may bring.
            failed +
            // Bad URLs: an empty host before the path, a port with a letter, the scheme in
            // capitals, an empty port, an empty host, a partial address, a port past 16 bits, CR
            // LF, a blank, another scheme; a host of digits that is a name opens.
            "open -9\nopen -9\nopen -9\nopen -9\nopen -9\nopen -9\nopen -9\nopen -9\nopen -9\n"
            "open -9\nopen 0\n"
            "close 0\n" +
            kCletTail)
        << r.console;
    const std::vector<std::string> requests = canned.requests();
    // An assertion that stops the test, since the indexes below would otherwise run past the end.
    // An index is the URL's position in the list, so 5 is /p and 8 the proxied one.
    ASSERT_EQ(requests.size(), 10u);
    EXPECT_EQ(requests[0], "GET /a HTTP/1.0\r\n\r\n");
    EXPECT_EQ(requests[5], "POST /p HTTP/1.0\r\nA: b\r\n\r\nxyz");
    // 16 bytes of request line, 2 for its line end, 4 of header, 4 for the blank line and 3 of
    // body.
    EXPECT_EQ(requests[5].size(), 29u);
    // The property reported as broken with -9 leaves no trace in the request.
    EXPECT_EQ(requests[6], "GET /q HTTP/1.0\r\nAccept-Language: ko\r\nAccept: */*\r\n\r\n");
    EXPECT_EQ(requests[8], "GET http://example.invalid/x HTTP/1.0\r\n\r\n");
}

uint32_t fnv1a(const std::string& bytes) {
    uint32_t h = 0x811c9dc5;
    // The bytes are taken as unsigned: a signed char of 0x80 or more would be sign-extended and
    // flip the upper 24 bits too. The product wraps modulo 2 to the 32nd, and an empty string
    // gives the starting value.
    for (unsigned char c : bytes) h = (h ^ c) * 0x01000193;
    return h;
}

// The shipped emulator: the Clet's GET and a Jlet's URL.find over python3's server.
TEST_F(Http, AFileComesWholeInHandemuFromTheCletAndFromAJlet) {
    Peer server = pythonHttpServer(dir_.string());
    ASSERT_TRUE(server.ready) << server.process->stdoutText() << server.process->stderrText();
    // Qt's offscreen platform and SDL's dummy audio driver need neither a display nor a sound
    // device. Both are set before the emulator is started.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/file.bin";
    const std::string list = (dir_ / "urls").string(), body = (dir_ / "body.bin").string();
    std::ofstream(list, std::ios::binary) << url;
    std::string data;
    {
        std::ifstream in(dir_ / "file.bin", std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
    }
    char hash[16];
    // Printed without padding, so a hash with leading zeros has fewer than 8 digits. The line end
    // after it in the expected text makes a longer number fail to match.
    std::snprintf(hash, sizeof hash, "%x", unsigned(fnv1a(data)));
    struct {
        const char* what;
        std::vector<std::string> arguments;
        std::string expected;
    } cases[] = {
        {"Clet",
         {"fetch", list, body, "0"},
         "status 200 \"OK\", length 200000\ntype application/octet-stream\n"
         "body 200000, end -23\nclose 0\n"},
        {"Jlet",
         {"jget", url},
         "java status 200 \"OK\", length 200000\njava body 200000, fnv " + std::string(hash) +
             "\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv = {HANDEMU_BINARY, "-classpath", NET_ARCHIVE,
                                         "org.kwis.msp.lcdui.Main", "cnet.NetJlet"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess handemu(argv, dir_.string());
        EXPECT_EQ(handemu.waitExit(std::chrono::seconds(60)), 0)
            << c.what << "\n"
            << handemu.stdoutText() << handemu.stderrText();
        // Looks for the block anywhere in the output, unlike the runs above, which compare all of
        // it.
        EXPECT_NE(programOutput(handemu.stdoutText()).find(c.expected), std::string::npos)
            << c.what << "\n"
            << handemu.stdoutText() << handemu.stderrText();
    }
    // Checks the Clet's transfer, as the Jlet case gets no body path; that one is covered by the
    // hash in its output.
    EXPECT_EQ(sha256(body), sha256((dir_ / "file.bin").string()));
}

TEST_F(Http, JavaSendsTheRequestOfTheCClient) {
    CannedServer canned({"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    VmRunResult j = runJava("post http://127.0.0.1:" + std::to_string(canned.port()) + "/p");
    EXPECT_EQ(programOutput(j.console), "status 200 \"OK\", length 2\nbody 2\n") << j.console;
    // No wait is needed, because the server stored the request before sending the reply the
    // program has just printed.
    ASSERT_EQ(canned.requests().size(), 1u);
    EXPECT_EQ(canned.requests()[0], "POST /p HTTP/1.0\r\nA: b\r\n\r\nxyz");
}

} // namespace
