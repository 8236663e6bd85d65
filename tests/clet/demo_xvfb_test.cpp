// The demo Clet (tests/clet/demo/) in Handemu on a real X server: its label, list and text
// show on the skin's LCD, xdotool's Down moves the list's selection and keypad digits type
// into the text, the commit timer's key 3000 ms later enters the last letter, and the screen
// changes with each; END ends the process with status 0. The screenshots stay in the test's folder:
// "clet_demo_start.png", "clet_demo_down.png", "clet_demo_typed.png".
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <string>
#include <thread>

#include "handset/skin_picture.h"
#include "tests/handset/xserver.h"

namespace {

namespace fs = std::filesystem;

// Pixels of the label's band (0x2060A0 through RGB565) in the LCD's top rows.
int bandPixels(const QImage& lcd) {
    int n = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < lcd.width(); ++x)
            if ((lcd.pixel(x, y) & 0xFFFFFF) == 0x2161A5) ++n;
    return n;
}

TEST(CletDemoUnderXvfb, ListAndTextFollowTheKeys) {
    HM_NEED_TOOLS("Xvfb", "import", "xdotool");
    XServer x;
    HM_NEED(x.up(), "Xvfb did not start");
    SkinPicture picture;
    ASSERT_TRUE(bmpReadFile(DEFAULT_PICTURE, picture));
    fs::path home = fs::current_path() / "clet_demo_run";
    fs::create_directories(home);
    int out = -1;
    pid_t emu = spawn({HANDEMU_BINARY, "-classpath", DEMO_JAR, "-SKIN=" DEFAULT_SKIN,
                       "org.kwis.msp.lcdui.Main", "CletDemo"},
                      x.handemuEnvironment(QT_XCB_LEAKS), home.string(), &out);
    ASSERT_GT(emu, 0);
    EXPECT_EQ(waitForLine(out, "demo: s", 20000), "demo: selected 0 Apple");
    EXPECT_EQ(waitForLine(out, "demo: s", 5000), "demo: started");

    QImage screen;
    QPoint at(-1, -1);
    for (int tries = 0; tries < 50; ++tries) {
        screen = x.screenshot("clet_demo_start.png");
        if (!screen.isNull()) {
            at = findPicture(screen, picture);
            if (at.x() >= 0 && bandPixels(lcdOf(screen, at)) > 240 * 6) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ASSERT_GE(at.x(), 0) << "the skin is not on the screen";
    QImage start = lcdOf(screen, at);
    ASSERT_GT(bandPixels(start), 240 * 6) << "the label did not paint";

    ASSERT_TRUE(x.xdotool("key Down"));
    EXPECT_EQ(waitForLine(out, "demo: ", 10000), "demo: selected 1 Banana");
    QImage down = waitForLcdChange(x, at, start, 100, "clet_demo_down.png");
    ASSERT_FALSE(down.isNull());
    EXPECT_GT(pixelsDiffering(start, down), 100) << "the selection bar moved";

    ASSERT_TRUE(x.xdotool("key KP_2 KP_2 KP_3"));
    EXPECT_EQ(waitForLine(out, "demo: ", 10000), "demo: text a");
    EXPECT_EQ(waitForLine(out, "demo: ", 10000), "demo: text b");
    EXPECT_EQ(waitForLine(out, "demo: ", 10000), "demo: text bd");
    // 3000 ms later the input method's commit timer posts its key, which enters the d.
    EXPECT_EQ(waitForLine(out, "demo: ", 10000), "demo: text bd") << "the commit key";
    QImage typed = waitForLcdChange(x, at, down, 20, "clet_demo_typed.png");
    ASSERT_FALSE(typed.isNull());
    EXPECT_GT(pixelsDiffering(down, typed), 20) << "the text shows";

    ASSERT_TRUE(x.xdotool("mousemove " + std::to_string(at.x() + 242) + " " +
                          std::to_string(at.y() + 460) + " click 1"));
    EXPECT_EQ(waitForLine(out, "demo: ", 10000), "demo: end");
    EXPECT_EQ(waitExit(emu, 15000), 0);
    close(out);
}

} // namespace
