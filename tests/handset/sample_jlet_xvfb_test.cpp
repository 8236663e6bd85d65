// The sample Jlet in Handemu on a real X server (Xvfb): the launcher starts it, it shows on
// the default skin's LCD, and a click on a skin key and a PC key sent with xdotool change the
// screen; 7 seconds after the last skin key the LCD dims, the next one relights it; the skin's
// END key ends the program and the process exits 0. The screenshots are left in the test's
// folder: "sample_start.png", "sample_digit.png", "sample_moved.png", "sample_dimmed.png" once
// the backlight is out and "sample_relit.png". File > Exit prints the memory statistics of the
// run; an unknown Jlet class ends the process with status 1.
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <thread>

#include "handset/skin_picture.h"
#include "tests/handset/xserver.h"

namespace {

namespace fs = std::filesystem;

// Handemu running the sample Jlet on the X server, in its own folder; its output in *out.
pid_t spawnSample(const XServer& x, int* out) {
    fs::path home = fs::current_path() / "sample_jlet_run";
    fs::create_directories(home);
    return spawn({HANDEMU_BINARY, "-classpath", SAMPLE_JAR, "-SKIN=" DEFAULT_SKIN,
                  "org.kwis.msp.lcdui.Main", "SampleJlet"},
                 x.handemuEnvironment(QT_XCB_LEAKS), home.string(), out);
}

TEST(SampleJletUnderXvfb, RunsOnTheSkinAndEndsOnTheEndKey) {
    HM_NEED_TOOLS("Xvfb", "import", "xdotool");
    XServer x;
    HM_NEED(x.up(), "Xvfb did not start");
    SkinPicture picture;
    ASSERT_TRUE(bmpReadFile(DEFAULT_PICTURE, picture));

    int out = -1;
    pid_t emu = spawnSample(x, &out);
    ASSERT_GT(emu, 0);
    EXPECT_EQ(waitForLine(out, "lcdui.Main Start :", 20000), "lcdui.Main Start :SampleJlet");

    // The first paint of the sample: its title band on the LCD.
    QImage screen;
    QPoint at = waitForSampleCard(x, picture, "sample_start.png", screen);
    ASSERT_GE(at.x(), 0) << "the sample did not paint its card on the skin";
    QImage start = lcdOf(screen, at);
    ASSERT_GT(sampleTitlePixels(start), 240 * 20) << "the sample did not paint its card";

    auto click = [&](int px, int py) {
        return x.xdotool("mousemove " + std::to_string(at.x() + px) + " " +
                         std::to_string(at.y() + py) + " click 1");
    };
    // The skin's "5" key: the square grows.
    ASSERT_TRUE(click(150, 598));
    EXPECT_EQ(waitForLine(out, "sample: ", 10000), "sample: digit 5");
    QImage digit = waitForLcdChange(x, at, start, 100, "sample_digit.png");
    ASSERT_FALSE(digit.isNull());
    EXPECT_GT(pixelsDiffering(start, digit), 100);

    // The PC's Right arrow: the square moves.
    ASSERT_TRUE(x.xdotool("key Right"));
    std::string moved = waitForLine(out, "sample: ", 10000);
    EXPECT_EQ(moved.rfind("sample: at ", 0), 0u) << moved;
    QImage after = waitForLcdChange(x, at, digit, 100, "sample_moved.png");
    ASSERT_FALSE(after.isNull());
    EXPECT_GT(pixelsDiffering(digit, after), 100);
    EXPECT_EQ(sampleTitlePixels(after),
              sampleTitlePixels(start)); // only the square's area was repainted

    // 7 seconds after the last skin key the backlight goes out: the LCD dims to 80 percent;
    // the next skin key lights it again.
    QImage dimmed;
    for (int tries = 0; tries < 60; ++tries) {
        dimmed = lcdOf(x.screenshot("sample_dimmed.png"), at);
        if (sampleTitlePixels(dimmed, true) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_EQ(sampleTitlePixels(dimmed, true), 0);
    EXPECT_EQ(sampleTitlePixels(dimmed), sampleTitlePixels(after));
    ASSERT_TRUE(click(150, 598));
    EXPECT_EQ(waitForLine(out, "sample: ", 10000), "sample: digit 5");
    QImage relit;
    for (int tries = 0; tries < 40; ++tries) {
        relit = lcdOf(x.screenshot("sample_relit.png"), at);
        if (sampleTitlePixels(relit, true) > 240 * 20) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GT(sampleTitlePixels(relit, true), 240 * 20);

    // The skin's END key ends the program, and with it the process.
    ASSERT_TRUE(click(242, 460));
    EXPECT_EQ(waitForLine(out, "sample: ", 10000), "sample: end");
    EXPECT_EQ(waitExit(emu, 15000), 0);
    close(out);
}

// File > Exit while the sample runs: the end message, then the memory statistics, whose peak
// is what the sample's run had in use at most, and status 1.
TEST(SampleJletUnderXvfb, FileExitPrintsThePeakOfTheRun) {
    HM_NEED_TOOLS("Xvfb", "import", "xdotool");
    XServer x;
    HM_NEED(x.up(), "Xvfb did not start");
    SkinPicture picture;
    ASSERT_TRUE(bmpReadFile(DEFAULT_PICTURE, picture));
    int out = -1;
    pid_t emu = spawnSample(x, &out);
    ASSERT_GT(emu, 0);
    EXPECT_EQ(waitForLine(out, "lcdui.Main Start :", 20000), "lcdui.Main Start :SampleJlet");
    QImage screen;
    const QPoint at = waitForSampleCard(x, picture, "sample_exit.png", screen);
    ASSERT_GE(at.x(), 0);

    std::string handset = x.windowId("Handemu Emulator", 5000);
    ASSERT_FALSE(handset.empty());
    ASSERT_TRUE(x.xdotool("windowfocus --sync " + handset + " key alt+f"));
    ASSERT_TRUE(x.waitForScreenChange(screen, "sample_exit_menu.png", 20000, lcdRect(at)))
        << "the File menu did not open";
    ASSERT_TRUE(x.xdotool("key Return"));
    EXPECT_EQ(waitForLine(out, "RVK", 10000), "RVK을 종료합니다.");
    EXPECT_EQ(waitForLine(out, "Total Memory : ", 5000), "Total Memory : 524284");
    std::string peak = waitForLine(out, "Max memory Used : ", 5000);
    ASSERT_EQ(peak.rfind("Max memory Used : ", 0), 0u) << peak;
    long bytes = std::stol(peak.substr(18));
    // The class image's boot alone takes some kilobytes; nothing exceeds the heap.
    EXPECT_GT(bytes, 4096);
    EXPECT_LE(bytes, 524284);
    EXPECT_EQ(waitExit(emu, 15000), 1);
    close(out);
}

TEST(SampleJletUnderXvfb, UnknownJletClassEndsTheProcessWithStatusOne) {
    fs::path home = fs::current_path() / "sample_jlet_run";
    fs::create_directories(home);
    int out = -1;
    pid_t emu = spawn({HANDEMU_BINARY, "-classpath", SAMPLE_JAR, "-SKIN=" DEFAULT_SKIN,
                       "org.kwis.msp.lcdui.Main", "NoSuchJlet"},
                      {"QT_QPA_PLATFORM=offscreen", "SDL_AUDIODRIVER=dummy", "XDG_RUNTIME_DIR=/tmp",
                       "LSAN_OPTIONS=fast_unwind_on_malloc=0:suppressions=" QT_XCB_LEAKS},
                      home.string(), &out);
    ASSERT_GT(emu, 0);
    EXPECT_EQ(waitForLine(out, "lcdui.Main Start :", 20000), "lcdui.Main Start :NoSuchJlet");
    EXPECT_EQ(waitForLine(out, "cannot instantiate class ", 10000),
              "cannot instantiate class NoSuchJlet");
    EXPECT_EQ(waitForLine(out, "NoSuchJlet ", 10000), "NoSuchJlet is not in the class path");
    EXPECT_EQ(waitExit(emu, 15000), 1);
    close(out);
}

} // namespace
