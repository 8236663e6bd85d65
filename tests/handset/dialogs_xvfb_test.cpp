// The dialogs in Handemu on a real X server (Xvfb): started without arguments in a folder
// whose default profile names the sample's archive there and its Jlet, the launcher runs it
// on the skin; the Debug menu opens the control dialog, each of its pages is shown and a
// button of one is clicked. The grabs are left in the test's folder: "launcher.png" and
// "control_page_0.png" .. "control_page_8.png".
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "handset/skin_picture.h"
#include "tests/handset/xserver.h"

namespace {

namespace fs = std::filesystem;

fs::path freshHome(const char* name) {
    fs::path home = fs::current_path() / name;
    fs::remove_all(home);
    fs::create_directories(home);
    return home;
}

// A record of the profile file: '#', the tag, the text's length with its NUL, the text.
std::string record(char tag, const std::string& text) {
    return std::string{'#', tag, static_cast<char>(text.size() + 1)} + text + '\0';
}

bool differ(const QImage& a, const QImage& b) {
    return a.size() != b.size() || a != b;
}

TEST(DialogsUnderXvfb, TheLauncherRunsTheSampleAndTheControlPagesShow) {
    HM_NEED_TOOLS("Xvfb", "import", "xdotool");
    XServer x(1000, 800);
    HM_NEED(x.up(), "Xvfb did not start");
    SkinPicture picture;
    ASSERT_TRUE(bmpReadFile(DEFAULT_PICTURE, picture));

    fs::path home = freshHome("dialogs_run");
    fs::create_directory(home / "WIPIProFiles");
    fs::copy_file(SAMPLE_JAR, home / "SampleJlet.jar");
    std::ofstream(home / "WIPIProFiles/default.vk", std::ios::binary)
        << record(0, "SampleJlet.jar") << record(4, "SampleJlet");
    int out = -1;
    pid_t emu = spawn({HANDEMU_BINARY}, x.handemuEnvironment(QT_XCB_LEAKS), home.string(), &out);
    ASSERT_GT(emu, 0);

    std::string launcher = x.windowId("Handemu 에뮬레이터", 20000);
    ASSERT_FALSE(launcher.empty()) << "the launcher did not show";
    QImage shot;
    EXPECT_TRUE(waitUntil(
        [&] {
            shot = x.windowShot(launcher, "launcher.png");
            return shot.width() > 300;
        },
        20000))
        << shot.width();

    // 실행 is the default button.
    ASSERT_TRUE(x.xdotool("windowfocus --sync " + launcher + " key Return"));
    EXPECT_EQ(waitForLine(out, "skin profile is ", 20000),
              "skin profile is WIPISkines/default.skin");
    EXPECT_EQ(waitForLine(out, "lcdui.Main Start :", 20000), "lcdui.Main Start :SampleJlet");

    QImage screen;
    QPoint at = waitForSampleCard(x, picture, "dialogs_sample.png", screen);
    ASSERT_GE(at.x(), 0) << "the sample did not paint its card on the skin";

    // Debug > Control Dialog: the last item of the menu.
    std::string handset = x.windowId("Handemu Emulator", 5000);
    ASSERT_FALSE(handset.empty());
    ASSERT_TRUE(x.xdotool("windowfocus --sync " + handset + " key alt+d"));
    ASSERT_TRUE(x.waitForScreenChange(screen, "dialogs_debug_menu.png", 20000, lcdRect(at)))
        << "the Debug menu did not open";
    ASSERT_TRUE(x.xdotool("key Up Return"));
    std::string control = x.windowId("Handemu Emulator Control", 20000);
    ASSERT_FALSE(control.empty()) << "the control dialog did not show";
    QImage previous;
    for (int page = 0; page < 9; ++page) {
        SCOPED_TRACE(page);
        // The page once it has been painted after the change of tab.
        const std::string file = "control_page_" + std::to_string(page) + ".png";
        // Two grabs alike: the paint has ended.
        QImage grab, last;
        EXPECT_TRUE(waitUntil(
            [&] {
                last = grab;
                grab = x.windowShot(control, file);
                return !grab.isNull() && grab == last && differ(grab, previous);
            },
            20000))
            << "the page did not change";
        ASSERT_FALSE(grab.isNull());
        previous = grab;
        if (page == 1) {
            // The RSSI page's first button, "Level 0", at the top left of the page.
            ASSERT_TRUE(x.xdotool("mousemove --window " + control + " 60 57 click 1"));
            EXPECT_EQ(waitForLine(out, "[RSSI] ", 10000), "[RSSI] change:0");
        }
        ASSERT_TRUE(x.xdotool("windowfocus --sync " + control + " key ctrl+Tab"));
    }

    // The skin's END key ends the sample, and with it the process.
    ASSERT_TRUE(x.xdotool("mousemove " + std::to_string(at.x() + 242) + " " +
                          std::to_string(at.y() + 460) + " click 1"));
    EXPECT_EQ(waitForLine(out, "sample: end", 10000), "sample: end");
    EXPECT_EQ(waitExit(emu, 15000), 0);
    close(out);
}

// One argument is ignored: the launcher opens; closing it ends the process with status 0
// before anything runs.
TEST(DialogsUnderXvfb, OneIgnoredArgumentOpensTheLauncherAndClosingItEndsWithZero) {
    HM_NEED_TOOLS("Xvfb", "xdotool");
    XServer x;
    HM_NEED(x.up(), "Xvfb did not start");
    fs::path home = freshHome("dialogs_ignored");
    int out = -1;
    pid_t emu =
        spawn({HANDEMU_BINARY, "Ignored"}, x.handemuEnvironment(QT_XCB_LEAKS), home.string(), &out);
    ASSERT_GT(emu, 0);
    std::string launcher = x.windowId("Handemu 에뮬레이터", 20000);
    ASSERT_FALSE(launcher.empty()) << "the launcher did not show";
    EXPECT_TRUE(fs::exists(home / "WIPIProFiles/default.vk"));
    EXPECT_TRUE(fs::is_directory(home / "WIPISkines"));
    ASSERT_TRUE(x.xdotool("windowfocus --sync " + launcher + " key Escape"));
    EXPECT_EQ(waitExit(emu, 15000), 0);
    EXPECT_EQ(waitForLine(out, "skin profile is ", 1000), "");
    close(out);
}

} // namespace
