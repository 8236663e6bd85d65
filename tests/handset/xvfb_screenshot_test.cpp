// The shell on a real X server (Xvfb): the default skin's handset is on the screen, pixel for
// pixel, with the LCD showing what was flushed into it, and a click on a skin key and PC keys
// sent through the server reach the window's outlets. The screenshot is left in the test's
// folder as "handset_xvfb.png".
#include <gtest/gtest.h>

#include <QImage>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "handset/skin_picture.h"
#include "tests/handset/xserver.h"

namespace {

namespace fs = std::filesystem;

TEST(ShellUnderXvfb, ShowsTheDefaultSkinsHandset) {
    HM_NEED_TOOLS("Xvfb", "import");
    XServer x;
    HM_NEED(x.up(), "Xvfb did not start");
    const std::string& name = x.name();

    int out = -1;
    pid_t demo =
        spawn({SHELL_DEMO, DEFAULT_SKIN},
              {"DISPLAY=" + name, "QT_QPA_PLATFORM=xcb", "XDG_RUNTIME_DIR=/tmp"}, "", &out);
    std::string ready = waitForLine(out, "", 20000);
    int px = -1, py = -1, wx, wy, ww, wh;
    bool shown =
        std::sscanf(ready.c_str(), "ready %d %d %d %d %d %d", &px, &py, &wx, &wy, &ww, &wh) == 6;
    std::string shot = (fs::current_path() / "handset_xvfb.png").string();
    int grabbed = -1;
    std::vector<std::string> posted;
    bool drove = false;
    if (shown) {
        grabbed = std::system(
            (toolPath("import") + " -display " + name + " -window root png:" + shot).c_str());
        // A click on the skin's "5" key, then PC keys, through the X server.
        drove = x.xdotool("mousemove " + std::to_string(px + 150) + " " + std::to_string(py + 598) +
                          " click 1 key F1 KP_Divide type a");
        while (drove && posted.size() < 7) {
            std::string line = waitForLine(out, "", 5000);
            if (line.empty()) break;
            posted.push_back(line);
        }
    }
    kill(demo, SIGTERM);
    waitpid(demo, nullptr, 0);
    close(out);
    ASSERT_TRUE(shown) << "the window was not shown: \"" << ready << "\"";
    ASSERT_EQ(grabbed, 0);

    QImage screen(QString::fromStdString(shot));
    ASSERT_FALSE(screen.isNull());
    SkinPicture picture;
    ASSERT_TRUE(bmpReadFile(DEFAULT_PICTURE, picture));
    EXPECT_EQ(wx, 0); // top left of the screen
    EXPECT_EQ(wy, 0);
    ASSERT_LE(px + picture.width, screen.width());
    ASSERT_LE(py + picture.height + 30, screen.height());

    // The picture outside the LCD is shown as it is; the LCD shows the demonstration screen.
    const QRect lcd(30, 64, 240, 320);
    int differing = 0, lcdDark = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            QRgb shown = screen.pixel(px + x, py + y) & 0xFFFFFF;
            if (lcd.contains(x, y)) {
                if (y - lcd.top() < 18 && qBlue(shown) < 0x40) ++lcdDark;
            } else if (shown != (picture.pixels[y * picture.width + x] & 0xFFFFFF)) {
                ++differing;
            }
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(lcdDark, 240 * 18 / 2); // the demonstration's dark title bar
    // The status band below the picture: white, with the heap bar's black frame at its foot.
    EXPECT_EQ(screen.pixel(px + 150, py + picture.height + 10) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(screen.pixel(px + 299, py + picture.height + 25) & 0xFFFFFF, 0x000000u);

    HM_NEED(drove, "xdotool failed: input through the X server not tried");
    EXPECT_EQ(posted,
              (std::vector<std::string>{"event 2 53", "event 3 53", "event 2 -13", "event 3 -13",
                                        "event 2 35", "event 3 35", "char 97"}));
}

} // namespace
