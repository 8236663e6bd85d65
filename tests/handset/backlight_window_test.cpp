// The backlight on the handset window's LCD image (offscreen Qt) with a Jlet running on the
// VM: BackLight.on(200) lights it and it dims after that time; while auto-light is set a skin
// key relights it; after always-on keys no longer change it; the default restores them.
#include <gtest/gtest.h>

#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "handset/lcd_view.h"
#include "handset/qt/handset_window.h"
#include "handset/qt/shell_outlets.h"
#include "handset/services/backlight.h"
#include "handset/services/lcd.h"
#include "handset/skin.h"
#include "handset/skin_picture.h"
#include "platform/event_queue.h"
#include "port/global_lock.h"
#include "tests/handset/qt_test_app.h"
#include "tests/handset/scratch_dir.h"
#include "tests/vm/vm_run.h"

namespace {

// What the window's LCD image showed after each flush, and when.
struct Shown {
    // True when the sampled pixel was full white, false when it was the dimmed grey.
    bool lit;
    std::chrono::steady_clock::time_point at;
};
// Guards shown, which the blit hook appends to while the test's own thread reads it.
std::mutex shownLock;
std::vector<Shown> shown;

void watchingBlit(const uint16_t* pixels, int32_t bytesPerLine, int32_t x, int32_t y, int32_t w,
                  int32_t h) {
    lcdBlit(pixels, bytesPerLine, x, y, w, h);
    uint32_t pixel;
    {
        // Held just for the read; it is released before shownLock is taken, so the two locks are
        // not nested here.
        OsDepLockGuard lock;
        pixel = lcdViewPixels()[0];
    }
    // The LCD is white: 80 percent of it while the backlight is off.
    EXPECT_TRUE(pixel == 0xFFFFFFFFu || pixel == 0xFFCCCCCCu) << std::hex << pixel;
    std::lock_guard<std::mutex> hold(shownLock);
    shown.push_back({pixel == 0xFFFFFFFFu, std::chrono::steady_clock::now()});
}

// Returns a copy, so iterators into it stay valid while further flushes are recorded.
std::vector<Shown> shownSoFar() {
    std::lock_guard<std::mutex> hold(shownLock);
    return shown;
}

// No flush yet counts as not lit, so a caller that needs proof of dimming must also look for an
// earlier lit record.
bool lastLit() {
    std::vector<Shown> s = shownSoFar();
    return !s.empty() && s.back().lit;
}

// These lie below the LCD, whose last row in the skin is 189, so a click on a key does not land on
// the screen.
const QRect kKey1(10, 220, 30, 20), kKey2(50, 220, 30, 20), kKey3(90, 220, 30, 20),
    kKey5(130, 220, 30, 20);

TEST(BacklightWindow, TimedLightKeysAlwaysOnAndTheDefault) {
    ScratchDir dir;
    SkinPicture picture;
    picture.width = 200;
    picture.height = 300;
    picture.pixels.assign(200 * 300, 0xFF406080u);
    ASSERT_TRUE(bmpWriteFile((dir / "phone.bmp").string().c_str(), picture));
    {
        // The inner block closes the stream, so the text is on disk before skinLoad reads it.
        std::ofstream skin(dir / "test.skin");
        skin << "MODEL Test\nVER 1\nBMP_UP phone.bmp\nSCREEN 20 30 139 189 SCREEN_0 main\n";
        const std::pair<QRect, const char*> keys[] = {
            {kKey1, "MH_KEY_1"}, {kKey2, "MH_KEY_2"}, {kKey3, "MH_KEY_3"}, {kKey5, "MH_KEY_5"}};
        // QRect's right and bottom are inclusive, as are the skin's corners: kKey1 is written as
        // 10 220 39 239.
        for (const auto& [r, name] : keys)
            skin << "KEY " << r.left() << " " << r.top() << " " << r.right() << " " << r.bottom()
                 << " " << name << "\n";
    }
    int32_t heap = 0;
    ASSERT_EQ(skinLoad((dir / "test.skin").string().c_str(), &heap, false), 0);
    uint16_t* lcd = MH_fbGetBuffer();
    // The SCREEN line spans 139 - 20 + 1 = 120 by 189 - 30 + 1 = 160 pixels; filling them with
    // white makes the sampled pixel depend on the backlight.
    std::fill(lcd, lcd + 120 * 160, uint16_t(0xFFFF));
    backlightReset();

    // The outlets as the shell installs them.
    ShellOutlets outlets;
    outlets.postHandsetEvent = MV_postHandsetEvent;
    outlets.putTypedChar = postTypedChar;
    outlets.backlightControl = backlightKeyRequest;
    outlets.autoLight = MH_backlightAutoLight;
    shellSetOutlets(outlets);
    HandsetWindow window;
    ASSERT_TRUE(window.loadPicture(skinCurrent()));
    window.showHandset();
    HandsetView* view = window.view();
    lcdSetBlitHook(watchingBlit);
    shown.clear();

    std::atomic<int> started{0}, released{0}, alwaysOn{0}, defaults{0};
    whenConsoleShows("lit for 200 ms", 1, [&] { started = 1; });
    // Each callback captures its own n by value, since the loop variable is gone when it runs.
    for (int n = 1; n <= 3; n++) whenConsoleShows("released 5", n, [&, n] { released = n; });
    whenConsoleShows("always on, then off", 1, [&] { alwaysOn = 1; });
    whenConsoleShows("default, then off", 1, [&] { defaults = 1; });
    VmRunResult result;
    std::thread vm([&] {
        VmRunOptions o;
        o.classPath = JAVA_CLASSES_DIR;
        o.mainClass = "org.kwis.msp.lcdui.Main";
        o.arguments = "jlet.Lights";
        result = runVm(o);
    });
    // qWaitFor keeps the window's event loop turning while it polls, for up to 20 seconds.
    auto wait = [](const std::function<bool()>& done) { return QTest::qWaitFor(done, 20000); };
    auto click = [&](const QRect& key) {
        QTest::mouseClick(view, Qt::LeftButton, {}, key.center());
    };

    bool ok = wait([&] { return started == 1; });
    EXPECT_TRUE(ok) << "the Jlet did not start";
    if (ok) {
        // Lit by on(200), dimmed by its timer, no sooner.
        EXPECT_TRUE(wait([] { return !lastLit(); }));
        std::vector<Shown> s = shownSoFar();
        auto firstLit = std::find_if(s.begin(), s.end(), [](const Shown& e) { return e.lit; });
        ASSERT_NE(firstLit, s.end());
        auto dimmed = std::find_if(firstLit, s.end(), [](const Shown& e) { return !e.lit; });
        ASSERT_NE(dimmed, s.end());
        // Allows 10 ms of slack, because both times are taken in the hook after a flush and not
        // when the timer starts: a lit record stamped 6 ms late leaves 194 ms.
        EXPECT_GE(dimmed->at - firstLit->at, std::chrono::milliseconds(190));

        click(kKey5); // auto-light: relit
        EXPECT_TRUE(wait([&] { return released == 1; }));
        EXPECT_TRUE(lastLit());

        click(kKey1);
        EXPECT_TRUE(wait([&] { return alwaysOn == 1; }));
        EXPECT_FALSE(lastLit());
        // Comparing the number of flushes also catches a short relight that lastLit alone would
        // miss.
        const size_t flushes = shownSoFar().size();
        click(kKey5); // ignored: served before the Jlet hears the release
        EXPECT_TRUE(wait([&] { return released == 2; }));
        EXPECT_EQ(shownSoFar().size(), flushes);
        EXPECT_FALSE(lastLit());

        click(kKey2);
        EXPECT_TRUE(wait([&] { return defaults == 1; }));
        EXPECT_FALSE(lastLit());
        click(kKey5);
        EXPECT_TRUE(wait([&] { return released == 3; }));
        EXPECT_TRUE(lastLit());
    }
    click(kKey3);
    if (!ok) MV_postHandsetEvent(1, 0); // leave the VM however far the Jlet got
    // The VM thread writes result, so it must have ended before the console is examined.
    vm.join();
    lcdSetBlitHook(nullptr);
    shellSetOutlets({});
    backlightReset();
    const std::string out = programOutput(result.console);
    EXPECT_NE(out.find("negative time refused\nlit for 200 ms\n"), std::string::npos) << out;
    EXPECT_NE(out.find("done\n"), std::string::npos) << out;
}

} // namespace
