// The drawing table's scene painted on the screen by a Jlet (tests/platform/java/lcdui/
// DrawJlet.java, the cases of DrawCases.java in cells). In the VM here, the LCD pixels are
// the same scene drawn into a mutable image and read back with getRGBPixels, and encodeImage
// of a screen area opens in ImageMagick with the screen's pixels; in Handemu under Xvfb, a
// grab of the window shows the same pixels on the skin's LCD ("draw_jlet.png" is left in the
// test's folder).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "handset/lcd_view.h"
#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"
#include "handset/skin_picture.h"
#include "platform/lcdui_natives.h"
#include "tests/handset/xserver.h"
#include "tests/platform/bmp_check.h"
#include "tests/platform/draw_cases.h"
#include "tests/vm/shell_command.h"
#include "tests/vm/vm_run.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 240, kHeight = 320; // the default skin's LCD
constexpr int kAreaX = 13, kAreaY = 21, kAreaW = 101, kAreaH = 47;

struct Drawn {
    std::vector<uint32_t> image, screen, area; // as getRGBPixels reads them
    std::vector<uint8_t> bmp;
    std::vector<uint16_t> lcd; // the LCD buffer after the Jlet ended
    std::string output;
};

std::vector<uint32_t> ints(Ref a) {
    return a ? std::vector<uint32_t>(arrayElements<uint32_t>(a),
                                     arrayElements<uint32_t>(a) + arrayLength(a))
             : std::vector<uint32_t>();
}

Drawn* drawn;

void nativeDrawn() {
    lcdui::NativeArgs a(4, false);
    drawn->image = ints(a.ref(0));
    drawn->screen = ints(a.ref(1));
    if (Ref bmp = a.ref(2))
        drawn->bmp.assign(arrayElements<uint8_t>(bmp),
                          arrayElements<uint8_t>(bmp) + arrayLength(bmp));
    drawn->area = ints(a.ref(3));
}

// A display pixel as getRGBPixels reads it back: each channel's bits at the top of its byte.
uint32_t readBack(uint16_t p) {
    return ((p >> 11) & 31) * 8u << 16 | ((p >> 5) & 63) * 4u << 8 | (p & 31) * 8u;
}
// The read-back value as the window shows it: each channel's bits at the top of its byte and
// repeated below them (r5 << 3 | r5 >> 2, g6 << 2 | g6 >> 4), so that white shows as white.
uint32_t shownInWindow(uint32_t rgb) {
    const uint32_t r5 = rgb >> 19 & 31, g6 = rgb >> 10 & 63, b5 = rgb >> 3 & 31;
    return (r5 << 3 | r5 >> 2) << 16 | (g6 << 2 | g6 >> 4) << 8 | (b5 << 3 | b5 >> 2);
}

// The art of the w x h area at (x, y) of the LCD as Art.java prints it.
std::string artOf(const std::vector<uint16_t>& lcd, int x, int y, int w, int h) {
    auto symbol = [&](int px, int py) {
        switch (readBack(lcd[size_t(py) * kWidth + px])) {
        case 0xF8FCF8: return '.';
        case 0: return '#';
        case 0xF80000: return 'r';
        case 0x00FC00: return 'g';
        case 0x0000F8: return 'b';
        default: return '?';
        }
    };
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int j = 0; j < h; j++)
        for (int i = 0; i < w; i++)
            if (symbol(x + i, y + j) != '.') {
                x0 = std::min(x0, i), y0 = std::min(y0, j);
                x1 = std::max(x1, i), y1 = std::max(y1, j);
            }
    if (x1 < 0) return "empty\n";
    std::string art = "at " + std::to_string(x0) + "," + std::to_string(y0) + " size " +
                      std::to_string(x1 - x0 + 1) + "x" + std::to_string(y1 - y0 + 1) + "\n";
    for (int j = y0; j <= y1; j++) {
        for (int i = x0; i <= x1; i++) art += symbol(x + i, y + j);
        art += '\n';
    }
    return art;
}

// The Jlet in this VM, on an LCD of the default skin's size with our font library, as
// Handemu runs it on the default skin.
class ScreenDrawing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        drawn = new Drawn;
        ASSERT_EQ(fontLibraryBindIn(DEFAULT_FONT_DIR, "defaultFont.dll"), 0);
        ASSERT_EQ(lcdBufferCreate(kWidth, kHeight), 0);
        VmRunOptions o;
        o.classPath = JAVA_CLASSES_DIR;
        o.mainClass = "org.kwis.msp.lcdui.Main";
        o.arguments = "lcdui.DrawJlet test";
        o.heapBytes = 2u << 20;
        o.beforeRun = [] {
            EXPECT_TRUE(bindTestNative("lcdui/DrawJlet", "([I[I[B[I)V+drawn", nativeDrawn));
        };
        VmRunResult r = runVm(o);
        drawn->output = programOutput(r.console);
        LcdInfo lcd;
        MH_fbGetLcdInfo(1, &lcd);
        for (int y = 0; y < kHeight; y++) {
            const auto* row = reinterpret_cast<const uint16_t*>(
                reinterpret_cast<const uint8_t*>(MH_fbGetBuffer()) + y * lcd.bytesPerLine);
            drawn->lcd.insert(drawn->lcd.end(), row, row + kWidth);
        }
    }
    static void TearDownTestSuite() {
        delete drawn;
        drawn = nullptr;
    }
};

TEST_F(ScreenDrawing, LcdShowsTheSceneTheImageHolds) {
    EXPECT_NE(drawn->output.find("notes equal true\npixels differing 0\n"), std::string::npos)
        << drawn->output;
    ASSERT_EQ(drawn->image.size(), size_t(kWidth) * kHeight);
    EXPECT_EQ(drawn->screen, drawn->image);
    // The cells' grey, white and black, and the colour cases.
    EXPECT_GT(std::set<uint32_t>(drawn->image.begin(), drawn->image.end()).size(), 5u);
    for (size_t i = 0; i < drawn->image.size(); i++) {
        ASSERT_EQ(readBack(drawn->lcd[i]), drawn->image[i])
            << "pixel " << i % kWidth << "," << i / kWidth;
    }
}

// Each case's cell of the LCD shows what the case must draw (its art in an image of its own),
// text apart (the screen has the real fonts, the expected art the box font), and the copy
// whose source lies partly outside its image (on the screen, the cell's neighbours are there).
TEST_F(ScreenDrawing, EveryCellShowsItsCase) {
    std::map<std::string, std::string> expected;
    for (const draw_cases::Drawn& d : draw_cases::kDrawCases) expected[d.name] = d.art;
    std::istringstream notes(drawn->output);
    int compared = 0;
    for (std::string line; std::getline(notes, line);) {
        int cell = 0, w = 0, h = 0, at = 0;
        if (std::sscanf(line.c_str(), "cell %d %d %d %n", &cell, &w, &h, &at) != 3 || at == 0)
            continue;
        const std::string name = line.substr(size_t(at));
        if (name.rfind("text", 0) == 0 || name == "copy area outside" || !expected.count(name))
            continue;
        SCOPED_TRACE(name);
        // Cells of 20 x 16 pixels, twelve to a row.
        EXPECT_EQ(artOf(drawn->lcd, cell % 12 * 20, cell / 12 * 16, w, h), expected[name]);
        compared++;
    }
    EXPECT_GT(compared, 40) << drawn->output;
}

TEST_F(ScreenDrawing, EncodeImageOfAScreenAreaOpensInImageMagick) {
    ASSERT_EQ(drawn->area.size(), size_t(kAreaW) * kAreaH);
    for (int y = 0; y < kAreaH; y++) {
        for (int x = 0; x < kAreaW; x++) {
            ASSERT_EQ(drawn->area[y * kAreaW + x],
                      readBack(drawn->lcd[(kAreaY + y) * kWidth + kAreaX + x]))
                << x << "," << y;
        }
    }
    expectBmpOpensWith(std::string(TEST_OUTPUT_DIR) + "/encoded_screen.bmp", drawn->bmp, kAreaW,
                       kAreaH, drawn->area);
}

TEST_F(ScreenDrawing, WindowGrabShowsTheScene) {
    HM_NEED_TOOLS("Xvfb", "import", "zip");
    ASSERT_EQ(drawn->image.size(), size_t(kWidth) * kHeight);
    XServer x;
    HM_NEED(x.up(), "Xvfb did not start");
    SkinPicture picture;
    ASSERT_TRUE(bmpReadFile(DEFAULT_PICTURE, picture));
    // The Jlet's classes in an archive, as a Jlet comes.
    const fs::path home = fs::current_path() / "draw_jlet_run";
    fs::create_directories(home);
    const std::string jar = (home / "draw.jar").string();
    fs::remove(jar);
    shellOutput(std::string("cd ") + JAVA_CLASSES_DIR + " && zip -q -r " + jar + " lcdui");

    int out = -1;
    pid_t emu = spawn({HANDEMU_BINARY, "-classpath", jar, "-SKIN=" DEFAULT_SKIN,
                       "org.kwis.msp.lcdui.Main", "lcdui.DrawJlet"},
                      x.handemuEnvironment(QT_XCB_LEAKS), home.string(), &out);
    ASSERT_GT(emu, 0);
    EXPECT_EQ(waitForLine(out, "pixels differing", 30000), "pixels differing 0");
    EXPECT_EQ(waitForLine(out, "== drawn", 10000), "== drawn");
    // The flush reaches the window as a queued repaint: grab until it shows.
    std::string difference = "no grab";
    for (int tries = 0; tries < 50 && !difference.empty(); ++tries) {
        QImage screen = x.screenshot("draw_jlet.png");
        QPoint at = screen.isNull() ? QPoint(-1, -1) : findPicture(screen, picture);
        if (at.x() < 0) {
            difference = "the skin is not on the screen";
        } else {
            const QImage lcd = lcdOf(screen, at);
            // Lit, or dimmed whole once the start-up backlight has gone out.
            for (bool dim : {false, true}) {
                difference.clear();
                for (int i = 0; i < kWidth * kHeight && difference.empty(); i++) {
                    uint32_t want = shownInWindow(drawn->image[i]);
                    if (dim)
                        want = lcdDim(want >> 16) << 16 | lcdDim(want >> 8 & 0xFF) << 8 |
                               lcdDim(want & 0xFF);
                    if ((lcd.pixel(i % kWidth, i / kWidth) & 0xFFFFFF) != want)
                        difference = "pixel " + std::to_string(i % kWidth) + "," +
                                     std::to_string(i / kWidth);
                }
                if (difference.empty()) break;
            }
        }
        if (!difference.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    kill(emu, SIGTERM);
    waitExit(emu, 10000);
    close(out);
    EXPECT_EQ(difference, "");
}

} // namespace
