#include "tests/filefeed/process.h"
#include "tools/filefeed/filefeed.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pthread.h>
#include <random>
#include <stdio.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace filefeed_test;

namespace {

std::string everyByteValue() {
    std::string s;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) s.push_back(char(b));
    s += "\r\n\x1a\r\n"; // the bytes a text-mode stream would change
    return s;
}

std::string randomBytes(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(size, '\0');
    for (auto& c : s) c = char(gen());
    return s;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A scratch directory: root/ is served, outside/ sits beside it.
class Scratch {
public:
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "filefeed-XXXXXX").string();
        base = mkdtemp(pattern.data());
        root = base / "root";
        fs::create_directories(root / "sub");
        fs::create_directories(base / "outside");
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    fs::path base, root;
};

std::vector<std::string> serverArgs(uint16_t port) {
    return {FILEFEED_EXE, "--bind=127.0.0.1", std::to_string(port)};
}

// One server over one scratch directory for the whole suite.
class FilefeedServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new Scratch;
        fs::path& r = scratch->root;
        writeFile(r / "allbytes.bin", everyByteValue());
        writeFile(r / "empty.bin", "");
        writeFile(r / "sub" / "inner.txt", "inner\n");
        writeFile(scratch->base / "outside" / "secret", "secret\n");
        fs::create_symlink("allbytes.bin", r / "link_in");
        fs::create_symlink("../outside/secret", r / "link_out");
        fs::create_symlink(scratch->base / "outside" / "secret", r / "abs_link_out");
        fs::create_symlink("../outside", r / "dir_link_out");
        mkfifo((r / "fifo").c_str(), 0600);
        // Sparse: cheap to make, never read, since it is refused for its size.
        { std::ofstream(r / "huge.bin"); }
        fs::resize_file(r / "huge.bin", uint64_t(1) << 31);
        { std::ofstream(r / "big.bin"); }
        fs::resize_file(r / "big.bin", 64 << 20);
        for (int i = 0; i < 5; ++i)
            writeFile(r / ("file" + std::to_string(i)), randomBytes(size_t(1000) << (2 * i), i));

        port = freeLoopbackPort();
        server = new ChildProcess(serverArgs(port), r.string());
        ASSERT_TRUE(server->waitForStderr("accepting...")) << server->stderrText();
    }
    static void TearDownTestSuite() {
        delete server;
        delete scratch;
    }

    static std::string fileBytes(const std::string& name) {
        std::ifstream in(scratch->root / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static std::string expectedReply(const std::string& name) {
        std::string bytes = fileBytes(name);
        return lengthWord(uint32_t(bytes.size())) + bytes;
    }

    static Scratch* scratch;
    static ChildProcess* server;
    static uint16_t port;
};

Scratch* FilefeedServer::scratch;
ChildProcess* FilefeedServer::server;
uint16_t FilefeedServer::port;

TEST_F(FilefeedServer, ServesFilesByteForByte) {
    for (std::string name : {"allbytes.bin", "./allbytes.bin", "sub/inner.txt", "sub//inner.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fetchRaw(port, name), expectedReply(name));
    }
}

TEST_F(FilefeedServer, EmptyFileAnswersFourZeroBytes) {
    EXPECT_EQ(fetchRaw(port, "empty.bin"), std::string(4, '\0'));
}

TEST_F(FilefeedServer, RefusedAndMissingNamesCloseWithoutReply) {
    std::string inside = (scratch->root / "allbytes.bin").string();
    const std::string names[] = {
        "",                                 // the empty name
        "missing.bin",                      //
        "../outside/secret",                // ".." out of the directory
        "sub/../allbytes.bin",              // ".." even when it stays inside
        "..",                               //
        inside,                             // absolute, even inside
        "/etc/passwd",                      //
        "link_in",                          // a link, even one that stays inside
        "link_out",                         // relative link leaving the directory
        "abs_link_out",                     // absolute link leaving it
        "dir_link_out/secret",              // a linked directory leaving it
        "sub",                              // a directory
        "fifo",                             // not a regular file
        "huge.bin",                         // 2^31 bytes do not fit the length word
        std::string("allbytes.bin\0x", 14), // an embedded NUL
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fetchRaw(port, name), "");
    }
    EXPECT_EQ(fetchRaw(port, "allbytes.bin"), expectedReply("allbytes.bin"));
}

TEST_F(FilefeedServer, NameInSeveralSegmentsIsReadWhole) {
    int s = connectLoopback(port);
    ASSERT_GE(s, 0);
    int on = 1;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    std::string req = request("sub/inner.txt");
    ASSERT_TRUE(sendBytes(s, req.substr(0, 1)));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(sendBytes(s, req.substr(1, 5)));
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(sendBytes(s, req.substr(6)));
    EXPECT_EQ(receiveToEnd(s), expectedReply("sub/inner.txt"));
    close(s);
}

TEST_F(FilefeedServer, ClientLeavingMidTransferLeavesServerServing) {
    for (int round = 0; round < 4; ++round) {
        int s = connectLoopback(port);
        ASSERT_GE(s, 0);
        ASSERT_TRUE(sendBytes(s, request("big.bin")));
        // After a half-close the server's send fails with EPIPE rather than a reset.
        if (round % 2) shutdown(s, SHUT_WR);
        char head[4096];
        ASSERT_GT(recv(s, head, sizeof head, MSG_WAITALL), 0);
        close(s); // unread data makes this a reset
    }
    EXPECT_TRUE(server->waitForStderrCount("write data: ", 4)) << server->stderrText();
    EXPECT_EQ(fetchRaw(port, "allbytes.bin"), expectedReply("allbytes.bin"));
    EXPECT_TRUE(server->running());
}

TEST_F(FilefeedServer, ClientLeavingBeforeTheNameLeavesServerServing) {
    int s = connectLoopback(port);
    ASSERT_GE(s, 0);
    close(s);
    s = connectLoopback(port);
    ASSERT_TRUE(sendBytes(s, std::string(1, char(20)) + "short"));
    close(s);
    EXPECT_TRUE(server->waitForStderr("read length error : ")) << server->stderrText();
    EXPECT_EQ(fetchRaw(port, "allbytes.bin"), expectedReply("allbytes.bin"));
}

TEST_F(FilefeedServer, FiftyConcurrentClientsAreAllServed) {
    constexpr int kClients = 50;
    std::string expected[5];
    for (int i = 0; i < 5; ++i) expected[i] = expectedReply("file" + std::to_string(i));
    std::atomic<int> good{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            if (fetchRaw(port, "file" + std::to_string(c % 5)) == expected[c % 5]) ++good;
        });
    for (auto& t : clients) t.join();
    EXPECT_EQ(good, kClients);
}

TEST_F(FilefeedServer, ConsoleTracesOneRequest) {
    const std::string earlier = server->stderrText();
    auto seen = [&](const std::string& text) {
        int n = 0;
        for (size_t at = earlier.find(text); at != std::string::npos;
             at = earlier.find(text, at + text.size()))
            ++n;
        return n;
    };
    ASSERT_EQ(fetchRaw(port, "sub/inner.txt"), expectedReply("sub/inner.txt"));
    // Earlier tests asked for the same file; the accepting thread's count line may come after
    // the request's own lines.
    ASSERT_TRUE(
        server->waitForStderrCount("write complete...[6]\n", seen("write complete...[6]\n") + 1));
    ASSERT_TRUE(server->waitForStderrCount("] accepted\n", seen("] accepted\n") + 1));
    std::string log = server->stderrText().substr(earlier.size());
    for (const char* line : {"length 13\n", "filename sub/inner.txt\n", "file size 6\n",
                             "read count 6\n", "write complete...[6]\n", "] accepted\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
}

// The program's command line, each case with a server of its own.
TEST(FilefeedCommandLine, PortArgumentIsCutTo16Bits) {
    Scratch scratch;
    writeFile(scratch.root / "f", "hello");
    for (const char* form : {"%u", "%u+65536", "%ujunk", " +%u"}) {
        uint16_t port = freeLoopbackPort();
        std::string arg = form;
        std::string digits = std::to_string(port);
        if (arg == "%u+65536") {
            arg = std::to_string(port + 65536u);
        } else {
            arg.replace(arg.find("%u"), 2, digits);
        }
        SCOPED_TRACE(arg);
        ChildProcess server({FILEFEED_EXE, "--bind=127.0.0.1", arg}, scratch.root.string());
        ASSERT_TRUE(server.waitForStderr("accepting...")) << server.stderrText();
        EXPECT_EQ(fetchRaw(port, "f"), lengthWord(5) + "hello");
    }
}

// Listens on any address of port `port` as the server does (SO_REUSEADDR): false when a
// live listener holds the port.
bool portCanBeTaken(uint16_t port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    a.sin_port = htons(port);
    const bool taken = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(s, 1) == 0;
    close(s);
    return taken;
}

// The default port is 7777 whatever else runs on the machine: the server either serves there,
// or, when another process (a test run beside this one) holds it, fails to bind exactly that
// port.
TEST(FilefeedCommandLine, NoArgumentListensOn7777) {
    Scratch scratch;
    writeFile(scratch.root / "f", "seven");
    ChildProcess server({FILEFEED_EXE}, scratch.root.string());
    ASSERT_TRUE(server.waitForStderr("accepting...") || server.waitForStderr("bind: "));
    if (server.stderrText().find("accepting...") != std::string::npos) {
        EXPECT_EQ(fetchRaw(7777, "f"), lengthWord(5) + "seven");
    } else {
        EXPECT_NE(server.stderrText().find("bind: Address already in use"), std::string::npos)
            << server.stderrText();
        EXPECT_EQ(server.waitExit(), 1);
        EXPECT_FALSE(portCanBeTaken(7777)) << "the bind failed though port 7777 is free";
    }
}

TEST(FilefeedCommandLine, MoreThanOneArgumentPrintsUsage) {
    Scratch scratch;
    for (std::vector<std::string> args : {std::vector<std::string>{"1", "2"}, {"1", "2", "3"}}) {
        args.insert(args.begin(), FILEFEED_EXE);
        ChildProcess server(args, scratch.root.string());
        EXPECT_EQ(server.waitExit(), 1);
        EXPECT_NE(server.stdoutText().find("USAGE: xx [<port number>]\n"), std::string::npos)
            << server.stdoutText();
    }
}

TEST(FilefeedCommandLine, PortInUseReportsBind) {
    Scratch scratch;
    uint16_t port = freeLoopbackPort();
    ChildProcess first(serverArgs(port), scratch.root.string());
    ASSERT_TRUE(first.waitForStderr("accepting..."));
    ChildProcess second(serverArgs(port), scratch.root.string());
    EXPECT_EQ(second.waitExit(), 1);
    EXPECT_NE(second.stderrText().find("bind: "), std::string::npos) << second.stderrText();
}

TEST(FilefeedRead, ShortFileIsNotPaddedOut) {
    Scratch scratch;
    writeFile(scratch.root / "ten", "0123456789");
    int fd = open((scratch.root / "ten").c_str(), O_RDONLY);
    char buffer[20];
    size_t count = 0;
    EXPECT_FALSE(filefeed::readWholeFile(fd, buffer, sizeof buffer, &count));
    EXPECT_EQ(count, 10u);
    lseek(fd, 0, SEEK_SET);
    EXPECT_TRUE(filefeed::readWholeFile(fd, buffer, 10, &count));
    close(fd);
}

} // namespace

namespace {

void noteSignal(int) {}

TEST(FilefeedSend, SendsEverythingThroughInterruptedPartialSends) {
    // A signal that lands after part of a blocking send returns a short count.
    struct sigaction action {
    }, previous{};
    action.sa_handler = noteSignal; // no SA_RESTART: the send returns early
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    int small = 16 << 10;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);

    const std::string data = randomBytes(8 << 20, 7);
    size_t sent = 0;
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread sender([&] {
        ok = filefeed::sendAll(pair[0], data.data(), data.size(), &sent);
        done = true;
        close(pair[0]);
    });
    pthread_t senderHandle = sender.native_handle();
    std::string received;
    std::vector<char> buffer(48 << 10);
    for (int round = 0;; ++round) {
        if (!done) pthread_kill(senderHandle, SIGUSR1);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        ssize_t n = recv(pair[1], buffer.data(), buffer.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        received.append(buffer.data(), size_t(n));
    }
    sender.join();
    close(pair[1]);
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_TRUE(ok);
    EXPECT_EQ(sent, data.size());
    EXPECT_TRUE(received == data) << received.size() << " of " << data.size() << " bytes";
}

TEST(FilefeedAccept, RunningOutOfDescriptorsDoesNotEndTheServer) {
    Scratch scratch;
    writeFile(scratch.root / "f", "still here");
    uint16_t port = freeLoopbackPort();
    // More places than the descriptors allow, so that accept itself runs out.
    const std::string command = "ulimit -n 24 && exec '" + std::string(FILEFEED_EXE) +
                                "' --bind=127.0.0.1 --max-clients=100 " + std::to_string(port);
    ChildProcess server({"/bin/sh", "-c", command}, scratch.root.string());
    ASSERT_TRUE(server.waitForStderr("accepting...")) << server.stderrText();
    // Idle clients hold one descriptor each on the server until accept runs out.
    std::vector<int> idle;
    bool exhausted = false;
    for (int i = 0; i < 40 && !exhausted; ++i) {
        int s = connectLoopback(port);
        ASSERT_GE(s, 0);
        idle.push_back(s);
        exhausted = server.waitForStderr("accept: Too many open files", 100ms);
    }
    ASSERT_TRUE(exhausted) << server.stderrText();
    for (int s : idle) close(s);
    // Every idle connection, those still queued when accept ran out included, is accepted
    // and ends before the next request, whose file needs a descriptor of its own.
    ASSERT_TRUE(server.waitForStderrCount("read length error ", int(idle.size()), 30s))
        << server.stderrText();
    EXPECT_EQ(fetchRaw(port, "f"), lengthWord(10) + "still here");
    EXPECT_TRUE(server.running());
}

// The served directory swapped for a link to an outside one while a client asks through it:
// every reply is the inside file.
TEST(FilefeedPaths, ASwappedDirectoryNeverLeadsOutside) {
    Scratch scratch;
    fs::create_directories(scratch.root / "d");
    writeFile(scratch.root / "d" / "secret", "inside");
    writeFile(scratch.base / "outside" / "secret", "outside");
    fs::create_directory_symlink(scratch.base / "outside", scratch.root / "x");
    uint16_t port = freeLoopbackPort();
    ChildProcess server(serverArgs(port), scratch.root.string());
    ASSERT_TRUE(server.waitForStderr("accepting...")) << server.stderrText();
    std::string d = (scratch.root / "d").string(), x = (scratch.root / "x").string();
    std::atomic<bool> done{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        while (!done) {
            if (renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, x.c_str(), RENAME_EXCHANGE) == 0) ++swaps;
            // Often enough to fall inside requests, not so often that renames are all it does.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    const std::string inside = lengthWord(6) + "inside";
    std::atomic<int> served{0}, refused{0}, outside{0};
    // Ten thousand requests from a few clients at once.
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&] {
            for (int i = 0; i < 1250; ++i) {
                std::string reply = fetchRaw(port, "d/secret");
                if (reply == inside)
                    ++served;
                else if (reply.empty())
                    ++refused;
                else
                    ++outside;
            }
        });
    for (auto& t : clients) t.join();
    done = true;
    swapper.join();
    EXPECT_EQ(outside, 0);
    EXPECT_GT(served, 0);
    EXPECT_GT(refused, 0) << "the swap never fell between two requests";
    EXPECT_GT(swaps.load(), 100);
}

// The resident memory of a process, and its peak, in KB.
struct Resident {
    long now = -1, peak = -1;
};
Resident residentOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    Resident r;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) r.now = std::stol(line.substr(6));
        if (line.rfind("VmHWM:", 0) == 0) r.peak = std::stol(line.substr(6));
    }
    return r;
}

// Two hundred clients ask for a 64 MB file and never read: the server streams it, so their
// connections cost little memory; a normal client is served meanwhile, and the stuck ones are
// given up once the timeout passes without progress.
TEST(FilefeedLimits, ClientsThatNeverReadCostLittleAndAreDropped) {
    Scratch scratch;
    { std::ofstream(scratch.root / "big.bin"); }
    fs::resize_file(scratch.root / "big.bin", 64 << 20);
    writeFile(scratch.root / "small", "small file");
    uint16_t port = freeLoopbackPort();
    ChildProcess server({FILEFEED_EXE, "--bind=127.0.0.1", "--timeout=2", "--max-clients=250",
                         std::to_string(port)},
                        scratch.root.string());
    ASSERT_TRUE(server.waitForStderr("accepting...")) << server.stderrText();
    std::vector<int> stuck;
    std::thread asking([&] {
        for (int i = 0; i < 200; ++i) {
            int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // A small window: the data the server cannot send stays in its own hands.
            int small = 4096;
            setsockopt(s, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
                !sendBytes(s, request("big.bin"))) {
                close(s);
                continue;
            }
            stuck.push_back(s);
        }
    });
    ASSERT_TRUE(server.waitForStderrCount("filename big.bin\n", 100, 30s)) << server.stderrText();
    EXPECT_EQ(fetchRaw(port, "small"), lengthWord(10) + "small file");
    asking.join();
    EXPECT_EQ(stuck.size(), 200u);
    // Each is given up once it has taken nothing for the timeout.
    EXPECT_TRUE(
        server.waitForStderrCount("write data: the client took nothing within 2 s\n", 200, 30s))
        << server.stderrText();
    Resident r = residentOf(server.pid());
    EXPECT_GT(r.peak, 0);
    EXPECT_LT(r.peak, 300 * 1024) << "KB at the peak";
    EXPECT_EQ(fetchRaw(port, "small"), lengthWord(10) + "small file");
    for (int s : stuck) close(s);
}

int openDescriptors(pid_t pid) {
    int n = 0;
    for ([[maybe_unused]] const auto& e :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd"))
        ++n;
    return n;
}

// Clients that connect and say nothing hold at most the places there are: a new one pushes out
// the one idle longest, so a normal client is still served.
TEST(FilefeedLimits, IdleClientsCannotLockOutANormalOne) {
    Scratch scratch;
    writeFile(scratch.root / "small", "small file");
    uint16_t port = freeLoopbackPort();
    ChildProcess server({FILEFEED_EXE, "--bind=127.0.0.1", "--max-clients=4", std::to_string(port)},
                        scratch.root.string());
    ASSERT_TRUE(server.waitForStderr("accepting...")) << server.stderrText();
    int before = openDescriptors(server.pid());
    std::vector<int> idle;
    for (int i = 0; i < 12; ++i) idle.push_back(connectLoopback(port));
    EXPECT_EQ(fetchRaw(port, "small"), lengthWord(10) + "small file");
    EXPECT_TRUE(server.waitForStderr("dropping an idle connection for a new one\n"))
        << server.stderrText();
    // The places held, and the one accepted that waits for a place.
    EXPECT_LE(openDescriptors(server.pid()), before + 4 + 1);
    for (int s : idle) close(s);
}

} // namespace
