// What the handset window shows of the VM on a real X server (Xvfb): the heap band below the
// skin with its text and bars, read back from grabs and compared with the figures the Jlet
// itself reads, and the Debug menu's two dumps while a Jlet spins in paint and while every
// thread waits. The grabs are left in the test's folder: "band_start.png", "band_kept.png".
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "handset/qt/handset_window.h"
#include "handset/skin_picture.h"
#include "tests/handset/qt_test_app.h"
#include "tests/handset/xserver.h"
#include "tests/vm/test_archive.h"

namespace {

namespace fs = std::filesystem;
using namespace deflate_test;

void requireTools() {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/import", "/usr/bin/xdotool"})
        ASSERT_TRUE(fs::exists(tool)) << "needs " << tool << " (scripts/install-deps.sh)";
}

Bytes fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), {});
}

// A folder holding the archive of the test Jlets.
fs::path jletHome(const char* name) {
    fs::path home = fs::current_path() / name;
    fs::remove_all(home);
    fs::create_directories(home);
    TestArchive a;
    for (const auto& e : fs::directory_iterator(HANDSET_JAVA_CLASSES))
        if (e.path().extension() == ".class")
            a.entries.push_back({e.path().filename().string(), fileBytes(e.path()), 8});
    EXPECT_TRUE(writeFile((home / "jlets.jar").string(), a.build()));
    return home;
}

pid_t startJlet(const XServer& x, const fs::path& home, const char* jlet, int* out) {
    return spawn({HANDEMU_BINARY, "-classpath", "jlets.jar", "-SKIN=" DEFAULT_SKIN,
                  "org.kwis.msp.lcdui.Main", jlet},
                 x.handemuEnvironment(QT_XCB_LEAKS), home.string(), out);
}

// The lines from the pipe up to and with the first one that matches `last`; what came before
// it is kept too. Empty when the pipe closes or time runs out first.
std::vector<std::string> linesUntil(int fd, const std::regex& last, int timeoutMs) {
    std::vector<std::string> lines;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string line;
    while (std::chrono::steady_clock::now() < deadline) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{0, 100000};
        if (select(fd + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
        char c;
        if (read(fd, &c, 1) != 1) return {};
        if (c != '\n') {
            line += c;
            continue;
        }
        lines.push_back(line);
        if (std::regex_search(line, last)) return lines;
        line.clear();
    }
    return {};
}

bool anyMatches(const std::vector<std::string>& lines, const std::regex& pattern) {
    for (const std::string& l : lines)
        if (std::regex_search(l, pattern)) return true;
    return false;
}

struct Figures {
    long free = -1, total = -1;
};

// "band: <what> free <bytes> total <bytes>" as the Jlet prints it.
Figures figuresOf(const std::string& line) {
    std::smatch m;
    Figures f;
    if (std::regex_search(line, m, std::regex("free ([0-9]+) total ([0-9]+)$"))) {
        f.free = std::stol(m[1]);
        f.total = std::stol(m[2]);
    }
    return f;
}

// The band's part of a screenshot: below the skin's picture, as wide as it, 30 pixels high.
QImage bandOf(const QImage& screen, QPoint at, const SkinPicture& picture) {
    return screen.copy(at.x(), at.y() + picture.height, picture.width, kStatusBandHeight);
}

// The heap band's text read back from a grab: the free KB whose rendering (by the window's
// own drawing in this process, for the given total) differs least from the grab's text rows.
long readFreeKb(const QImage& band, long totalBytes, long* bestDifference, long* nextDifference) {
    QImage grab = band.convertToFormat(QImage::Format_RGB32);
    long best = -1;
    *bestDifference = *nextDifference = -1;
    for (long kb = 0; kb * 1024 <= totalBytes; ++kb) {
        QImage drawn(grab.size(), QImage::Format_RGB32);
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            HeapBandFigures f{int32_t(totalBytes), 0, 0, int32_t(kb * 1024)};
            drawHeapBand(p, QRect(0, 0, grab.width(), kStatusBandHeight), f);
        }
        long difference = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < grab.width(); ++x)
                difference += std::abs(qGray(grab.pixel(x, y)) - qGray(drawn.pixel(x, y)));
        if (best < 0 || difference < *bestDifference) {
            *nextDifference = *bestDifference;
            *bestDifference = difference;
            best = kb;
        } else if (*nextDifference < 0 || difference < *nextDifference) {
            *nextDifference = difference;
        }
    }
    return best;
}

int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

TEST(DiagnosticsUnderXvfb, TheHeapBandShowsTheVmsFiguresAndFollowsAllocations) {
    requireTools();
    XServer x;
    ASSERT_TRUE(x.up()) << "Xvfb did not start";
    SkinPicture picture;
    ASSERT_TRUE(bmpReadFile(DEFAULT_PICTURE, picture));
    fs::path home = jletHome("band_run");
    int out = -1;
    pid_t emu = startJlet(x, home, "BandJlet", &out);
    ASSERT_GT(emu, 0);
    Figures start = figuresOf(waitForLine(out, "band: painted", 20000));
    ASSERT_GT(start.total, 0) << "the Jlet did not paint";

    // A few band periods for the window to follow the heap.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    QImage screen = x.screenshot("band_start.png");
    QPoint at = findPicture(screen, picture);
    ASSERT_GE(at.x(), 0) << "the skin is not shown";
    QImage band = bandOf(screen, at, picture);
    int notWhite = 0;
    for (int y = 0; y < band.height(); ++y)
        for (int x2 = 0; x2 < band.width(); ++x2)
            if ((band.pixel(x2, y) & 0xFFFFFF) != 0xFFFFFF) ++notWhite;
    EXPECT_GT(notWhite, band.width() * 8) << "the band is white";
    long best = 0, next = 0;
    long shown = readFreeKb(band, start.total, &best, &next);
    EXPECT_LT(best, next / 2) << "no rendering of the text matches the band";
    EXPECT_NEAR(shown, start.free / 1024, 4) << "free " << start.free;

    // The Jlet keeps 100 KB more: the band's text and bars follow.
    ASSERT_TRUE(x.xdotool("key KP_5"));
    Figures kept = figuresOf(waitForLine(out, "band: kept 100 KB", 10000));
    ASSERT_GT(kept.total, 0) << "the key did not reach the Jlet";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    QImage after = bandOf(x.screenshot("band_kept.png"), at, picture);
    long shownAfter = readFreeKb(after, kept.total, &best, &next);
    EXPECT_LT(best, next / 2);
    EXPECT_NEAR(shownAfter, kept.free / 1024, 4) << "free " << kept.free;
    EXPECT_GE(shown - shownAfter, 100);
    EXPECT_GT(
        differingPixels(band.copy(0, 20, band.width(), 10), after.copy(0, 20, after.width(), 10)),
        2)
        << "the bars did not change";

    ASSERT_TRUE(x.xdotool("mousemove " + std::to_string(at.x() + 242) + " " +
                          std::to_string(at.y() + 460) + " click 1"));
    EXPECT_EQ(waitExit(emu, 15000), 0);
    close(out);
}

// Debug > Print Thread List is the menu's first item, Print JWhereCurrent the second.
void chooseDebugItem(const XServer& x, const std::string& window, int index) {
    ASSERT_TRUE(x.xdotool("windowfocus --sync " + window + " key alt+d"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string keys;
    for (int i = 0; i < index; ++i) keys += " Down";
    ASSERT_TRUE(x.xdotool("key" + keys + " Return"));
}

TEST(DiagnosticsUnderXvfb, BothDumpsShowAJletSpinningInPaint) {
    requireTools();
    XServer x;
    ASSERT_TRUE(x.up()) << "Xvfb did not start";
    fs::path home = jletHome("dumps_spin_run");
    int out = -1;
    pid_t emu = startJlet(x, home, "SpinJlet", &out);
    ASSERT_GT(emu, 0);
    ASSERT_EQ(waitForLine(out, "spinning in paint", 20000), "spinning in paint");
    std::string window = x.windowId("Handemu Emulator", 5000);
    ASSERT_FALSE(window.empty());

    chooseDebugItem(x, window, 0);
    std::vector<std::string> list =
        linesUntil(out,
                   std::regex("^\tSpinCard\\.\\(Lorg/kwis/msp/lcdui/Graphics;\\)V\\+paint  "
                              "pc = [0-9]+\\[[0-9]+\\]$"),
                   10000);
    ASSERT_FALSE(list.empty()) << "the thread list does not show paint";
    EXPECT_TRUE(anyMatches(list, std::regex("^=== rvk_threadList\\(\\) ===$")));
    EXPECT_TRUE(
        anyMatches(list, std::regex("^\\*01 : 0x[0-9a-f]+, priority 5, .*stat\\(alive,\\)")));

    chooseDebugItem(x, window, 1);
    std::vector<std::string> where =
        linesUntil(out,
                   std::regex("^#00 0x[0-9a-f]+\\(0x[0-9a-f]+\\) in paint\\(org/kwis/msp/"
                              "lcdui/Graphics=0x[0-9a-f]+, \\) at SpinCard : \\(pc=[0-9]+\\)$"),
                   10000);
    ASSERT_FALSE(where.empty()) << "the stack dump does not show paint";
    EXPECT_TRUE(anyMatches(where, std::regex("^=== rvk_jwhere\\(\\):current ===$")));
    std::vector<std::string> callers =
        linesUntil(out,
                   std::regex("in main\\(\\[java/lang/String=0x[0-9a-f]+, \\) at "
                              "org/kwis/msp/lcdui/Main : "),
                   10000);
    EXPECT_FALSE(callers.empty()) << "the stack dump stops before the launcher's main";
    kill(emu, SIGKILL);
    waitExit(emu, 5000);
    close(out);
}

TEST(DiagnosticsUnderXvfb, BothDumpsShowEveryThreadWhileAllWait) {
    requireTools();
    XServer x;
    ASSERT_TRUE(x.up()) << "Xvfb did not start";
    SkinPicture picture;
    ASSERT_TRUE(bmpReadFile(DEFAULT_PICTURE, picture));
    fs::path home = jletHome("dumps_idle_run");
    int out = -1;
    pid_t emu = startJlet(x, home, "IdleJlet", &out);
    ASSERT_GT(emu, 0);
    ASSERT_EQ(waitForLine(out, "idle: painted", 20000), "idle: painted");
    std::string window = x.windowId("Handemu Emulator", 5000);
    ASSERT_FALSE(window.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    // The launcher's main thread waits for events, the dispatcher for the event stream.
    chooseDebugItem(x, window, 0);
    std::vector<std::string> list = linesUntil(
        out, std::regex("^\torg/kwis/msp/lcdui/EventDispatcher\\.\\(\\)V\\+run  pc = "), 10000);
    ASSERT_FALSE(list.empty()) << "the thread list does not show the dispatcher";
    EXPECT_TRUE(anyMatches(list, std::regex("^ 01 : 0x[0-9a-f]+, .*stat\\(alive,suspend,\\)")));
    EXPECT_TRUE(anyMatches(list, std::regex("^ 02 : 0x[0-9a-f]+, .*stat\\(alive,suspend,\\)")));
    EXPECT_TRUE(anyMatches(list, std::regex("^\torg/kwis/msp/lcdui/Main\\.\\(\\[Ljava/lang/"
                                            "String;\\)V\\+main  pc = [0-9]+$")));

    chooseDebugItem(x, window, 1);
    std::vector<std::string> where = linesUntil(
        out, std::regex("^#[0-9]+ .* in run\\(\\) at org/kwis/msp/lcdui/EventDispatcher : "),
        10000);
    ASSERT_FALSE(where.empty()) << "the stack dump does not show the dispatcher";
    EXPECT_TRUE(anyMatches(where, std::regex("^All Thread Wait For Event$")));
    EXPECT_TRUE(anyMatches(where, std::regex("^ 01 : 0x[0-9a-f]+$")));
    EXPECT_TRUE(anyMatches(where, std::regex("in main\\(\\[java/lang/String=0x[0-9a-f]+, \\) "
                                             "at org/kwis/msp/lcdui/Main : ")));

    QPoint at = findPicture(x.screenshot("dumps_idle.png"), picture);
    ASSERT_GE(at.x(), 0);
    ASSERT_TRUE(x.xdotool("mousemove " + std::to_string(at.x() + 242) + " " +
                          std::to_string(at.y() + 460) + " click 1"));
    EXPECT_EQ(waitExit(emu, 15000), 0);
    close(out);
}

} // namespace
