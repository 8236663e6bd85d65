// The lightweight components' demo Jlet in Handemu on a real X server (Xvfb), driven with
// PC keys through xdotool: Down moves the focus mark through every focusable component and
// scrolls the form past its bottom, SELECT toggles the checkboxes of a group, opens the
// combo and picks its second entry and presses a button, the keypad's '2' twice types "b" in
// the lower-case mode, and typed 'x' and '한' go in. The grabs of each state are left in the
// test's folder as "lwc_*.png".
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "handset/skin_picture.h"
#include "tests/handset/xserver.h"

namespace {

namespace fs = std::filesystem;

// The LCD's rows between the ticker, which never stops, and the command bar.
constexpr int kFormTop = 40, kFormBottom = 296;

int differingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = kFormTop; y < std::min(a.height(), kFormBottom); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// The focus mark's colour (0x2060A0) as the window shows it.
int focusPixels(const QImage& lcd) {
    int n = 0;
    for (int y = 0; y < lcd.height(); ++y)
        for (int x = 0; x < lcd.width(); ++x)
            if ((lcd.pixel(x, y) & 0xFFFFFF) == 0x2161A5) ++n;
    return n;
}

class LwcDemo : public ::testing::Test {
protected:
    void SetUp() override {
        HM_NEED_TOOLS("Xvfb", "import", "xdotool");
        HM_NEED(x_.up(), "Xvfb did not start");
        ASSERT_TRUE(bmpReadFile(DEFAULT_PICTURE, picture_));
        fs::path home = fs::current_path() / "lwc_demo_run";
        fs::create_directories(home);
        emu_ = spawn({HANDEMU_BINARY, "-classpath", LWC_DEMO_JAR, "-SKIN=" DEFAULT_SKIN,
                      "org.kwis.msp.lcdui.Main", "LwcDemo"},
                     x_.handemuEnvironment(QT_XCB_LEAKS), home.string(), &out_);
        ASSERT_GT(emu_, 0);
        ASSERT_EQ(waitForLine(out_, "demo: ", 20000), "demo: ready, mode EN/S");
        for (int tries = 0; tries < 50 && at_.x() < 0; ++tries) {
            QImage screen = x_.screenshot("lwc_start.png");
            if (!screen.isNull()) at_ = findPicture(screen, picture_);
            if (at_.x() < 0) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ASSERT_GE(at_.x(), 0) << "the skin is not shown";
        std::string window = x_.windowId("Handemu Emulator", 5000);
        ASSERT_FALSE(window.empty());
        ASSERT_TRUE(x_.xdotool("windowfocus --sync " + window));
        last_ = waitForLcd("lwc_start.png", QImage());
    }
    void TearDown() override {
        if (emu_ > 0) {
            waitExit(emu_, 0); // kills it
            close(out_);
        }
    }

    // Grabs (kept as file) until the LCD differs from `before`; the last grab.
    QImage waitForLcd(const std::string& file, const QImage& before) {
        QImage lcd;
        for (int tries = 0; tries < 50; ++tries) {
            QImage screen = x_.screenshot(file);
            if (!screen.isNull()) {
                lcd = lcdOf(screen, at_);
                if (before.isNull() || differingPixels(before, lcd) > 0) return lcd;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return lcd;
    }
    // Sends the keys and answers the next "demo: " line.
    std::string key(const std::string& keys) {
        EXPECT_TRUE(x_.xdotool("key " + keys)) << keys;
        return waitForLine(out_, "demo: ", 10000);
    }
    // Types text as an input method would hand it over. A character outside the keymap is
    // typed on a key that xdotool maps for it, and the window now and then reads that key
    // before the new mapping: it is lost, never late, so it is typed once more.
    std::string type(const std::string& text) {
        std::string command =
            "DISPLAY=" + x_.name() + " LC_ALL=C.UTF-8 /usr/bin/xdotool type '" + text + "'";
        for (int tries = 0; tries < 2; ++tries) {
            EXPECT_EQ(std::system(command.c_str()), 0) << text;
            std::string line = waitForLine(out_, "demo: ", 10000);
            if (!line.empty()) return line;
        }
        return "";
    }
    // Grabs the LCD once it has changed since the last grab: the state after a key.
    QImage grab(const std::string& file) {
        QImage lcd = waitForLcd(file, last_);
        EXPECT_GT(differingPixels(last_, lcd), 0) << file << " shows no change";
        last_ = lcd;
        return lcd;
    }

    XServer x_;
    SkinPicture picture_;
    pid_t emu_ = -1;
    int out_ = -1;
    QPoint at_{-1, -1};
    QImage last_;
};

// The focusable components from the top, as the demo names them.
const char* const kFocusOrder[] = {"Beta",
                                   "Sound",
                                   "Combo",
                                   "Press",
                                   "TextComponent",
                                   "TextFieldComponent",
                                   "TextBoxComponent",
                                   "ListComponent",
                                   "DateFieldComponent",
                                   "Last"};

TEST_F(LwcDemo, DownWalksTheFocusThroughTheFormAndScrollsPastItsBottom) {
    EXPECT_GT(focusPixels(last_), 0) << "Alpha has the focus mark at the start";
    int scroll = 0;
    for (const char* name : kFocusOrder) {
        std::string line = key("Down");
        if (line.rfind("demo: ListComponent ", 0) == 0) {
            // the list's own entries first
            EXPECT_EQ(line, "demo: ListComponent 1");
            EXPECT_EQ(key("Down"), "demo: ListComponent 2");
            line = key("Down");
        }
        std::string want = std::string("demo: focus ");
        ASSERT_EQ(line.rfind(want, 0), 0u) << line;
        EXPECT_NE(line.find(std::string(" ") + name + " scroll "), std::string::npos)
            << line << " is not " << name;
        scroll = std::stoi(line.substr(line.rfind(' ') + 1));
        QImage lcd = grab(std::string("lwc_focus_") + name + ".png");
        EXPECT_GT(focusPixels(lcd), 0) << name;
    }
    EXPECT_GT(scroll, 0) << "the form did not scroll to its last component";
}

TEST_F(LwcDemo, SelectTogglesChoosesAndPressesAndKeysType) {
    EXPECT_EQ(key("Return"), "demo: Alpha true");
    grab("lwc_alpha_on.png");
    EXPECT_EQ(key("Down"), "demo: focus 2 Beta scroll 0");
    EXPECT_EQ(key("Return"), "demo: Alpha false"); // the group's other member goes off
    EXPECT_EQ(waitForLine(out_, "demo: ", 5000), "demo: Beta true");
    grab("lwc_beta_on.png");

    EXPECT_EQ(key("Down"), "demo: focus 3 Sound scroll 0");
    EXPECT_EQ(key("Down").rfind("demo: focus 4 Combo", 0), 0u);
    EXPECT_EQ(key("Return"), "demo: combo open");
    grab("lwc_combo_open.png");
    EXPECT_EQ(key("Down Return"), "demo: combo 1 Green");
    grab("lwc_combo_picked.png");

    EXPECT_EQ(key("Down").rfind("demo: focus 5 Press", 0), 0u);
    EXPECT_EQ(key("Return"), "demo: pressed Press");

    EXPECT_EQ(key("Down").rfind("demo: focus 6 TextComponent", 0), 0u);
    // EN/S: '2' twice is "b", entered when the caret moves on
    EXPECT_EQ(key("KP_2 KP_2 Right"), "demo: text b");
    grab("lwc_text_b.png");
    EXPECT_EQ(type("x"), "demo: text bx");
    EXPECT_EQ(type("한"), "demo: text bx\\ud55c");
    grab("lwc_text_typed.png");

    // SOFT1 shows the dialog, which takes SELECT; SOFT2 ends the demo.
    EXPECT_EQ(key("F10"), "demo: command Info");
    grab("lwc_dialog.png");
    EXPECT_EQ(key("Return"), "demo: pressed OK");
    EXPECT_EQ(key("F11"), "demo: command Exit");
    EXPECT_EQ(waitExit(emu_, 15000), 0);
    emu_ = -1;
    close(out_);
}

} // namespace
