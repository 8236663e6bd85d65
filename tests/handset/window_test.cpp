// The handset window driven offscreen: skin keys, PC keys, typed text, the LCD image, the
// status band, menus and wake-ups.
#include "graphics/gfx.h"
#include "handset/heap_band.h"
#include "handset/lcd_view.h"
#include "handset/qt/handset_window.h"
#include "handset/qt/shell_outlets.h"
#include "handset/services/keycodes.h"
#include "handset/services/lcd.h"
#include "handset/skin.h"
#include "handset/skin_picture.h"
#include "platform/display.h"
#include "platform/event_queue.h"
#include "tests/handset/qt_test_app.h"
#include "tests/handset/scratch_dir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Drives an offscreen handset window with synthetic Qt input and checks what comes out, either as
// calls on the shell outlets or as pixels grabbed from the view. The fixture writes a small skin
// to disk, loads it, and installs outlets that append to a recorder reached through a global
// pointer, so a test compares recorded lists with expected ones. Flushes made on other threads
// reach the view only when the Qt event loop runs, so the tests join the thread and process events
// before they read pixels.
struct Posted {
    int32_t code;
    int32_t arg;
    qint64 ms; // since the recorder started
};

// Belongs to one fixture object, so each test starts with empty lists and zero counts. It has no
// lock: an outlet has to finish before the test reads what it wrote.
struct Recorder {
    QElapsedTimer clock;
    std::vector<Posted> events;
    std::vector<int32_t> chars;
    std::vector<std::pair<int32_t, int32_t>> backlight;
    // One string per event, "type:kind:text1:text2", for example "39:0:first:one".
    std::vector<std::string> phoneEvents;
    int quits = 0;
    int threadLists = 0;
    int jwheres = 0;
};
// The outlet lambdas capture nothing and dereference this without a check, so it must be set
// before the outlets go in and cleared only after they are taken out.
Recorder* g_rec = nullptr;

// Returns a fresh set by value, so a test can swap single outlets before installing it and keep
// the rest recording.
ShellOutlets recordingOutlets() {
    ShellOutlets o;
    o.postHandsetEvent = [](int32_t code, intptr_t arg) {
        // The argument is narrowed to 32 bits, which is enough for the key codes compared here.
        // The time stamp serves the repeat test only.
        g_rec->events.push_back({code, static_cast<int32_t>(arg), g_rec->clock.elapsed()});
        return 1;
    };
    o.putTypedChar = [](int32_t ch) {
        g_rec->chars.push_back(ch);
        return 1;
    };
    o.backlightControl = [](int32_t mode, int32_t ms) {
        g_rec->backlight.emplace_back(mode, ms);
        return 0;
    };
    o.requestThreadList = [] { ++g_rec->threadLists; };
    o.requestJWhere = [] { ++g_rec->jwheres; };
    o.phoneEventPost = [](int32_t type, const PhoneEventRecord* r) {
        // The texts are copied into a string here, so the record need not outlive the call.
        g_rec->phoneEvents.push_back(std::to_string(type) + ":" + std::to_string(r->kind) + ":" +
                                     r->text1 + ":" + r->text2);
        return true;
    };
    // The title is how the control dialog test finds this widget among the top-level ones. Being
    // parented to the owner, the dialog is deleted with it.
    o.createControlDialog = [](QWidget* owner) -> QWidget* {
        auto* d = new QDialog(owner);
        d->setWindowTitle("Handemu Emulator Control");
        return d;
    };
    o.quit = [] { ++g_rec->quits; };
    return o;
}

// A 200 x 300 picture with a 120 x 160 LCD at (20, 30) and a few keys below it.
constexpr int kPicW = 200, kPicH = 300;
// QRect takes x, y, width and height, so the last column is 20 + 120 - 1 = 139 and the last row 30
// + 160 - 1 = 189. The SCREEN line in the skin text repeats these corners and must change with
// them.
const QRect kLcd(20, 30, 120, 160);
const QRect kKey5(50, 220, 30, 20);
const QRect kKeyPair(100, 220, 30, 20); // SELECT ## SOFT3
const QRect kKey1(10, 250, 30, 20);

class HandsetWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        SkinPicture picture;
        picture.width = kPicW;
        picture.height = kPicH;
        picture.pixels.assign(kPicW * kPicH, 0xFF406080u);
        ASSERT_TRUE(bmpWriteFile((dir_ / "phone.bmp").string().c_str(), picture));
        // A KEY line holds inclusive corners, which is what right() and bottom() give: kKey5
        // becomes "KEY 50 220 79 239 MH_KEY_5".
        auto keyLine = [](QRect r, const char* names) {
            return "KEY " + std::to_string(r.left()) + " " + std::to_string(r.top()) + " " +
                   std::to_string(r.right()) + " " + std::to_string(r.bottom()) + " " + names +
                   "\n";
        };
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before skinLoad reads it.
        std::ofstream(dir_ / "test.skin")
            << "MODEL Test\nVER 1\nBMP_UP phone.bmp\nSCREEN 20 30 139 189 SCREEN_0 main\n"
            << keyLine(kKey5, "MH_KEY_5") << keyLine(kKeyPair, "MH_KEY_SELECT ## MH_KEY_SOFT3")
            << keyLine(kKey1, "MH_KEY_1");
        int32_t heap = 0;
        ASSERT_EQ(skinLoad((dir_ / "test.skin").string().c_str(), &heap, false), 0);

        // elapsed() has no meaning on a clock that was not started, so this comes before any
        // outlet can run.
        rec_.clock.start();
        g_rec = &rec_;
        // Installed before the window is built, so that calls made during its construction already
        // go to the recorder.
        shellSetOutlets(recordingOutlets());
        // The heap band and the backlight are state outside the window and outlive a test, so both
        // are put into a known state first.
        heapBandReset();
        lcdSetBacklightOn(true);
        window_ = std::make_unique<HandsetWindow>();
        ASSERT_TRUE(window_->loadPicture(skinCurrent()));
        window_->showHandset();
        view_ = window_->view();
    }

    void TearDown() override {
        // The window goes first, while outlets and recorder still work, then the outlets, and only
        // then the pointer they use.
        window_.reset();
        shellSetOutlets({});
        g_rec = nullptr;
        // Wake-ups outlive the window too. Without this, the 32 one-hour entries of the last test
        // would still be there for a test run after it, and the numbers returned by wakeupTimerSet
        // would not start at 1.
        wakeupReset();
        lcdSetBacklightOn(true);
    }

    // Leaves out the time stamps, so that a whole sequence can be compared exactly.
    std::vector<std::pair<int32_t, int32_t>> eventPairs() const {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (const Posted& p : rec_.events) out.emplace_back(p.code, p.arg);
        return out;
    }

    // Delivered synchronously. No button means hovering; a held left button makes the same move a
    // drag.
    void sendMove(QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), view_->mapToGlobal(QPointF(at)),
                         Qt::NoButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view_, &move);
    }

    // Members are destroyed in reverse order, so the directory with the skin files outlasts the
    // recorder and the window.
    ScratchDir dir_;
    Recorder rec_;
    std::unique_ptr<HandsetWindow> window_;
    // Taken from window_ and not owned here; not to be used once TearDown has reset the window.
    HandsetView* view_ = nullptr;
};

using Events = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(HandsetWindowTest, HoldingASkinKeyRepeats) {
    EXPECT_EQ(view_->firstRepeatTimer().interval(), 525);
    EXPECT_EQ(view_->nextRepeatTimer().interval(), 175);

    QTest::mousePress(view_, Qt::LeftButton, {}, kKey5.center());
    // Four events are the press and three repeats, the third due 525 + 2 * 175 = 875 ms after the
    // press. The 5 seconds are only a limit for slow machines.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec_.events.size() >= 4; }, 5000));
    QTest::mouseRelease(view_, Qt::LeftButton, {}, kKey5.center());
    // mouseRelease delivers its event before returning, so the release is already counted here and
    // anything later would be a stray repeat.
    size_t atRelease = rec_.events.size();
    QTest::qWait(400); // the repeat timer's next tick finds the key let go

    ASSERT_EQ(rec_.events.size(), atRelease);
    ASSERT_GE(rec_.events.size(), 5u);
    EXPECT_EQ(rec_.events.front().code, 2);
    EXPECT_EQ(rec_.events.back().code, 3);
    for (const Posted& p : rec_.events) EXPECT_EQ(p.arg, '5');
    // Code 2 is a press, 3 a release and 4 a repeat; the loop skips the first and last events,
    // checked above.
    for (size_t i = 1; i + 1 < rec_.events.size(); ++i) EXPECT_EQ(rec_.events[i].code, 4);

    // Repeat k is due 525 + 175 k ms after the press. Timers do not fire before they are due;
    // how late they are (and a late tick's catching up) depends on the machine, so only report.
    std::printf("repeats after");
    for (size_t i = 1; i + 1 < rec_.events.size(); ++i) {
        qint64 since = rec_.events[i].ms - rec_.events[0].ms;
        // Allows 10 ms of earliness: the lower bounds are 515, 690 and 865 ms for the first three
        // repeats.
        EXPECT_GE(since, 515 + 175 * static_cast<qint64>(i - 1)) << "repeat " << i;
        std::printf(" %lld", static_cast<long long>(since));
    }
    std::printf(" ms\n");
    // The whole hold makes a single backlight call, with the press; repeats and release add none.
    EXPECT_EQ(rec_.backlight, (std::vector<std::pair<int32_t, int32_t>>{{0, 7000}}));
    EXPECT_FALSE(view_->nextRepeatTimer().isActive());
}

TEST_F(HandsetWindowTest, OneRectangleOfTwoCodesPressesTheFirstAndReleasesBoth) {
    QTest::mouseClick(view_, Qt::LeftButton, {}, kKeyPair.center());
    EXPECT_EQ(eventPairs(), (Events{{2, MH_KEY_SELECT}, {3, MH_KEY_SELECT}, {3, MH_KEY_SOFT3}}));
}

TEST_F(HandsetWindowTest, TheLcdAndTheBodyPostNothing) {
    QTest::mouseClick(view_, Qt::LeftButton, {}, kLcd.center());
    QTest::mouseClick(view_, Qt::LeftButton, {}, kLcd.topLeft());
    QTest::mouseClick(view_, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(view_, Qt::RightButton, {}, kKey5.center());
    EXPECT_TRUE(rec_.events.empty());
    // Edges: the key covers x .. x + width - 1.
    QTest::mouseClick(view_, Qt::LeftButton, {}, QPoint(kKey5.right() + 1, kKey5.top()));
    EXPECT_TRUE(rec_.events.empty());
    // The corner (79, 239) is the last pixel of the key, while x = 80 just above was already
    // outside.
    QTest::mouseClick(view_, Qt::LeftButton, {}, kKey5.bottomRight());
    EXPECT_EQ(eventPairs(), (Events{{2, '5'}, {3, '5'}}));
}

TEST_F(HandsetWindowTest, HoverShowsTheKeyCursorAndDraggingOffReleases) {
    sendMove(kKey1.center(), Qt::NoButton);
    EXPECT_EQ(view_->cursor().shape(), Qt::PointingHandCursor);
    sendMove(QPoint(5, 5), Qt::NoButton);
    EXPECT_EQ(view_->cursor().shape(), Qt::ArrowCursor);

    QTest::mousePress(view_, Qt::LeftButton, {}, kKey1.center());
    // A move within the held key must add neither a second press nor a release.
    sendMove(kKey1.center() + QPoint(2, 0), Qt::LeftButton); // still on the key
    EXPECT_EQ(eventPairs(), (Events{{2, '1'}}));
    sendMove(QPoint(5, 5), Qt::LeftButton);
    EXPECT_EQ(eventPairs(), (Events{{2, '1'}, {3, '1'}}));
    // Leaving the key has already released it, so letting the button go afterwards must not post a
    // second release.
    QTest::mouseRelease(view_, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(rec_.events.size(), 2u);
    EXPECT_FALSE(view_->firstRepeatTimer().isActive());
}

TEST_F(HandsetWindowTest, PcKeysMapToHandsetKeys) {
    // One PC key and what it should cause. The sentinel 0 in code cannot be mistaken for the
    // handset's 0 key, which is the character '0', 48.
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int32_t code; // 0: no key event
        std::vector<int32_t> chars;
    };
    const Row rows[] = {
        {Qt::Key_Backspace, {}, MH_KEY_CLEAR, {}},
        {Qt::Key_Return, {}, MH_KEY_SELECT, {}},
        {Qt::Key_Enter, Qt::KeypadModifier, MH_KEY_SELECT, {}},
        {Qt::Key_Left, {}, MH_KEY_LEFT, {}},
        {Qt::Key_Up, {}, MH_KEY_UP, {}},
        {Qt::Key_Right, {}, MH_KEY_RIGHT, {}},
        {Qt::Key_Down, {}, MH_KEY_DOWN, {}},
        {Qt::Key_Up, Qt::KeypadModifier, MH_KEY_UP, {}},
        {Qt::Key_F1, {}, MH_KEY_SIDE_UP, {}},
        {Qt::Key_F2, {}, MH_KEY_SIDE_DOWN, {}},
        {Qt::Key_F3, {}, MH_KEY_SIDE_SEL, {}},
        {Qt::Key_F6, {}, MH_KEY_FLIPUP, {}},
        {Qt::Key_F7, {}, MH_KEY_FLIPDOWN, {}},
        {Qt::Key_F10, {}, MH_KEY_SOFT1, {}},
        {Qt::Key_F11, {}, MH_KEY_SOFT2, {}},
        {Qt::Key_F12, {}, MH_KEY_SOFT3, {}},
        {Qt::Key_0, Qt::KeypadModifier, '0', {}},
        {Qt::Key_5, Qt::KeypadModifier, '5', {}},
        {Qt::Key_9, Qt::KeypadModifier, '9', {}},
        {Qt::Key_Asterisk, Qt::KeypadModifier, '*', {}},
        {Qt::Key_Slash, Qt::KeypadModifier, '#', {}},
        {Qt::Key_Plus, Qt::KeypadModifier, 0, {}},
        {Qt::Key_Minus, Qt::KeypadModifier, 0, {}},
        {Qt::Key_Period, Qt::KeypadModifier, 0, {}},
        // Main-keyboard keys are typed characters only.
        {Qt::Key_5, {}, 0, {'5'}},
        {Qt::Key_Slash, {}, 0, {'/'}},
        {Qt::Key_A, {}, 0, {'a'}},
        {Qt::Key_Escape, {}, 0, {}},
        {Qt::Key_F4, {}, 0, {}},
    };
    for (const Row& row : rows) {
        // QTest::toString returns an array allocated with new[] that the caller must free.
        std::unique_ptr<char[]> name(QTest::toString(row.key));
        SCOPED_TRACE(name.get());
        // The recorder is shared by all rows, so it is emptied to let each row be compared on its
        // own.
        rec_.events.clear();
        rec_.chars.clear();
        QTest::keyPress(view_, row.key, row.modifiers);
        QTest::keyRelease(view_, row.key, row.modifiers);
        Events want;
        if (row.code != 0) want = {{2, row.code}, {3, row.code}};
        EXPECT_EQ(eventPairs(), want);
        EXPECT_EQ(rec_.chars, row.chars);
    }
}

TEST_F(HandsetWindowTest, AutoRepeatedPcKeysPostOnePressAndOneRelease) {
    QTest::keyPress(view_, Qt::Key_F1);
    // Imitates a held key as X11 reports it: release and press pairs flagged as auto-repeat. Only
    // the unflagged press and release at either end may reach the outlets.
    for (int i = 0; i < 3; ++i) {
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier, QString(), true);
        QKeyEvent down(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(view_, &up);
        QApplication::sendEvent(view_, &down);
    }
    QTest::keyRelease(view_, Qt::Key_F1);
    EXPECT_EQ(eventPairs(), (Events{{2, MH_KEY_SIDE_UP}, {3, MH_KEY_SIDE_UP}}));
}

TEST_F(HandsetWindowTest, TypedHangulArrivesAsKsc5601Characters) {
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("가나"));
    QApplication::sendEvent(view_, &commit);
    EXPECT_EQ(rec_.chars, (std::vector<int32_t>{0xAC00, 0xB098}));

    rec_.chars.clear();
    // A key event without a key code, carrying only text. Of its three characters the syllable and
    // the control character 0x01 are dropped, and 'A' stays.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("힣A\x01"));
    QApplication::sendEvent(view_, &key);
    // U+D7A3 is no KS X 1001 syllable: it cannot be typed.
    EXPECT_EQ(rec_.chars, (std::vector<int32_t>{'A'}));
}

TEST_F(HandsetWindowTest, LeadByteWaitsForItsTrailByte) {
    // The bytes B0 A1 together encode U+AC00, so nothing may be posted after the first one alone.
    view_->typedByte(0xB0);
    EXPECT_TRUE(rec_.chars.empty());
    view_->typedByte(0xA1);
    view_->typedByte(0x1F); // control characters are dropped
    view_->typedByte('z');
    EXPECT_EQ(rec_.chars, (std::vector<int32_t>{0xAC00, 'z'}));
}

TEST_F(HandsetWindowTest, KeypadSlashLeavesTheMainSlashTyping) {
    // The keypad slash is the handset's # key and types nothing, so the single '/' recorded comes
    // from the second click.
    QTest::keyClick(view_, Qt::Key_Slash, Qt::KeypadModifier);
    QTest::keyClick(view_, Qt::Key_Slash);
    EXPECT_EQ(rec_.chars, (std::vector<int32_t>{'/'}));
}

// The LCD as the window shows it, read back from a grab of the view.
QRgb lcdPixelShown(HandsetView* view, int x, int y) {
    // grab() paints the widget into a pixmap at once, so no real screen is needed. The mask
    // removes the alpha byte, letting callers compare plain RGB values.
    QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shot.pixel(kLcd.left() + x, kLcd.top() + y) & 0xFFFFFF;
}

TEST_F(HandsetWindowTest, FlushedPatternShowsInTheLcdAndDimsWithTheBacklight) {
    // A position, the RGB565 value written there and the colours expected with the backlight on
    // and off.
    struct Probe {
        int x, y;
        uint16_t pixel;
        QRgb lit, dim;
    };
    // Channels widen by repeating their high bits: in 0x8410 red is 16, giving 16 * 8 + 16 / 4 =
    // 132 (0x84), and green is 32, giving 32 * 4 + 32 / 16 = 130 (0x82). Dimmed values are 80
    // percent rounded down: 132 becomes 105 (0x69). The corners and the neighbours at x = 60 and
    // 61 would reveal an image shifted by one pixel.
    const Probe probes[] = {
        {0, 0, 0xFFFF, 0xFFFFFF, 0xCCCCCC},   {119, 0, 0xF800, 0xFF0000, 0xCC0000},
        {0, 159, 0x07E0, 0x00FF00, 0x00CC00}, {119, 159, 0x001F, 0x0000FF, 0x0000CC},
        {60, 80, 0x8410, 0x848284, 0x696869}, {61, 80, 0x0000, 0x000000, 0x000000},
        {62, 81, 0x0821, 0x080408, 0x060306},
    };
    // The fill differs from every probe, so a pixel read from the wrong place is noticed.
    std::vector<uint16_t> lcd(120 * 160, 0x39E7);
    for (const Probe& p : probes) lcd[p.y * 120 + p.x] = p.pixel;

    for (bool dim : {false, true}) {
        SCOPED_TRACE(dim ? "backlight off" : "backlight on");
        lcdSetBacklightOn(!dim);
        // The VM thread flushes; the window repaints on its own thread.
        std::thread vm([&] { lcdBlit(lcd.data(), 240, 0, 0, 120, 160); });
        // The 240 passed above is the row length in bytes, 120 pixels of two bytes. Joining first
        // means the flush has finished before the repaint is processed.
        vm.join();
        QCoreApplication::processEvents();
        for (const Probe& p : probes)
            EXPECT_EQ(lcdPixelShown(view_, p.x, p.y), dim ? p.dim : p.lit) << p.x << "," << p.y;
    }
}

// The outlets the shell installs: input on the window becomes records of the system event
// queue, and a display flush on another thread shows in the LCD.
TEST_F(HandsetWindowTest, TheShellsOutletsMakeQueueRecordsAndFlushesShowInTheLcd) {
    // The queue is shared by the process; records left from before would appear at the front of
    // the words read below.
    resetEventQueue();
    ShellOutlets o = recordingOutlets();
    // Only these two outlets are swapped; the others, such as the backlight one, keep recording.
    o.postHandsetEvent = MV_postHandsetEvent;
    o.putTypedChar = postTypedChar;
    shellSetOutlets(o);
    QTest::mouseClick(view_, Qt::LeftButton, {}, kKey5.center());
    QTest::keyClick(view_, Qt::Key_Up);
    QTest::keyClick(view_, Qt::Key_A);
    std::vector<int32_t> words;
    // Takes one word per round until the queue reports that it is empty.
    for (int32_t w; getEventWord(&w);) words.push_back(w);
    // Five records of four words each: -1, 1, a code and its argument. The outlet's press 2 and
    // release 3 appear here as 1 and 2, and a typed character as 4.
    EXPECT_EQ(words, (std::vector<int32_t>{-1,        1,  1, '5', -1,        1,  2, '5', -1, 1, 1,
                                           MH_KEY_UP, -1, 1, 2,   MH_KEY_UP, -1, 1, 4,   'a'}));

    gfx_init();
    uint16_t* lcd = MH_fbGetBuffer();
    // Both calls must give the same buffer, as the pixel is written through one and the flush
    // shows it.
    ASSERT_EQ(lcd, gfx_screen_pixels());
    // Column 20 of row 10, at index 10 * 120 + 20 = 1220. The write bypasses the drawing
    // functions, so the changed pixel is marked dirty by hand.
    lcd[10 * 120 + 20] = 0xF800;
    gfx_mark_dirty(lcd, 20, 10, 1, 1);
    std::thread vm([] { displayFlush(0, 0, 120, 160); });
    vm.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(lcdPixelShown(view_, 20, 10), 0xFF0000u);
    resetEventQueue();
}

TEST_F(HandsetWindowTest, FlushesOutsideTheLcdOrOfAnotherWidthAreCutOrIgnored) {
    std::vector<uint16_t> lcd(120 * 160, 0x0000);
    lcdBlit(lcd.data(), 238, 0, 0, 120, 160); // not twice the LCD width: ignored
    // The buffer is all black, so white here means the refused flush left the LCD as it started.
    EXPECT_EQ(lcdPixelShown(view_, 10, 10), 0xFFFFFFu);
    // From (100, 150) only 20 x 10 pixels remain inside: columns 100 to 119 and rows 150 to 159.
    // The checks below take the last of them and (99, 149), just outside the corner.
    lcdBlit(lcd.data(), 240, 100, 150, 500, 500); // cut to the LCD
    // Starts at -50 and is 10 wide and high, so it ends before reaching pixel 0.
    lcdBlit(lcd.data(), 240, -50, -50, 10, 10);   // entirely outside
    QCoreApplication::processEvents();
    EXPECT_EQ(lcdPixelShown(view_, 119, 159), 0x000000u);
    EXPECT_EQ(lcdPixelShown(view_, 99, 149), 0xFFFFFFu);
}

TEST_F(HandsetWindowTest, StatusBandShowsTheHeap) {
    QImage shot = view_->grab().toImage();
    // The status band adds 30 rows below the picture.
    EXPECT_EQ(shot.size(), QSize(kPicW, kPicH + 30));
    EXPECT_EQ(shot.pixel(100, kPicH + 25) & 0xFFFFFF, 0xFFFFFFu); // no figures yet: plain band

    // 200 of 512 KB below the pSpace top, 100 KB of objects.
    std::thread vm([] { heapBarDraw({524288, 204800, 102400, 217088}); });
    vm.join();
    QCoreApplication::processEvents();
    shot = view_->grab().toImage();
    int top = kPicH;
    // Scales bytes to the 200 pixel width, multiplying first so that the integer division keeps
    // its precision: 200 * 204800 / 524288 is 78.125, cut to 78.
    int a = 200 * 204800 / 524288, b = 200 * 102400 / 524288; // 78 and 39 pixels
    EXPECT_EQ(shot.pixel(0, top + 25) & 0xFFFFFF, 0x000000u);
    // The green bar starts beside the black border column and fills columns 1 to 77; column 78 is
    // black again.
    EXPECT_EQ(shot.pixel(1, top + 21) & 0xFFFFFF, 0x32FF32u);
    EXPECT_EQ(shot.pixel(a - 1, top + 28) & 0xFFFFFF, 0x32FF32u);
    EXPECT_EQ(shot.pixel(a, top + 25) & 0xFFFFFF, 0x000000u);
    // The object bar is measured from the right edge and starts at 200 - 39 = 161, with column 199
    // left to the border.
    EXPECT_EQ(shot.pixel(200 - b, top + 25) & 0xFFFFFF, 0x9696FFu);
    EXPECT_EQ(shot.pixel(199, top + 25) & 0xFFFFFF, 0x000000u);
    EXPECT_EQ(shot.pixel(100, top + 29) & 0xFFFFFF, 0x000000u);
    // The glyphs depend on the installed fonts, so any dark pixel in the text area above the bars
    // counts as text.
    bool text = false;
    for (int x = 5; x < 100 && !text; ++x)
        for (int y = top + 2; y < top + 19 && !text; ++y) text = qGray(shot.pixel(x, y)) < 128;
    EXPECT_TRUE(text);

    // A bar as wide as the band is not drawn at all.
    heapBarDraw({524288, 524288, 0, 0});
    QCoreApplication::processEvents();
    shot = view_->grab().toImage();
    EXPECT_EQ(shot.pixel(100, top + 25) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(HandsetWindowTest, WindowAndMenus) {
    EXPECT_EQ(window_->windowTitle(), "Handemu Emulator");
    EXPECT_EQ(window_->objectName(), "Handemu");
    EXPECT_EQ(window_->minimumSize(), window_->maximumSize()); // fixed size
    EXPECT_EQ(view_->size(), QSize(kPicW, kPicH + 30));
    EXPECT_FALSE(window_->windowFlags() & Qt::WindowMaximizeButtonHint);

    // Gathers menu titles and their items in display order, so that one comparison covers names,
    // order and grouping.
    std::vector<QString> texts;
    for (QAction* menu : window_->menuBar()->actions()) {
        texts.push_back(menu->text());
        if (menu->menu())
            for (QAction* item : menu->menu()->actions()) texts.push_back(item->text());
    }
    // Help sits in a second menu bar placed in the corner of the first, so the loop above does not
    // meet it.
    auto* corner = qobject_cast<QMenuBar*>(window_->menuBar()->cornerWidget(Qt::TopRightCorner));
    ASSERT_NE(corner, nullptr);
    for (QAction* menu : corner->actions()) {
        texts.push_back(menu->text());
        for (QAction* item : menu->menu()->actions()) texts.push_back(item->text());
    }
    EXPECT_EQ(texts, (std::vector<QString>{"&File", "&Exit", "&Debug", "Print &Thread List",
                                           "Print &JWhereCurrent", "", "Control Dialog", "Help",
                                           "&About"}));

    QMenu* file = window_->menuBar()->actions()[0]->menu();
    QMenu* debug = window_->menuBar()->actions()[1]->menu();
    debug->actions()[0]->trigger();
    debug->actions()[1]->trigger();
    EXPECT_EQ(rec_.threadLists, 1);
    EXPECT_EQ(rec_.jwheres, 1);
    // The recording outlet only counts, so the window is still there to be closed below. Closing
    // it goes through the same outlet and makes the count 2.
    file->actions()[0]->trigger();
    EXPECT_EQ(rec_.quits, 1);
    window_->close();
    EXPECT_EQ(rec_.quits, 2);
}

TEST_F(HandsetWindowTest, ControlDialogItemShowsHidesAndShowsAgain) {
    QAction* item = window_->controlDialogAction();
    ASSERT_TRUE(item->isEnabled());
    EXPECT_EQ(window_->controlDialogState(), 0);
    // State 0 holds until the item is first used; after that each trigger alternates between 1,
    // shown, and 2, hidden.
    const int states[] = {1, 2, 1};
    for (int want : states) {
        item->trigger();
        EXPECT_EQ(window_->controlDialogState(), want);
        EXPECT_EQ(item->isChecked(), want == 1);
    }
    // Closing the dialog itself hides it and clears the check.
    QWidget* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowTitle() == "Handemu Emulator Control") dialog = w;
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    // Closes the dialog without going through the menu item, whose check mark must follow all the
    // same.
    dialog->close();
    EXPECT_EQ(window_->controlDialogState(), 2);
    EXPECT_FALSE(item->isChecked());
}

TEST_F(HandsetWindowTest, AboutBox) {
    QString title, version, button;
    bool checked = false;
    // runAboutDialog does not return until the dialog is closed, so the inspection is queued
    // beforehand and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (!d || d->objectName() != "about") continue;
            title = d->windowTitle();
            version = d->findChild<QLabel*>("version")->text();
            button = d->findChild<QPushButton*>()->text();
            checked = true;
            // The click ends the dialog and lets runAboutDialog return, so the texts are copied
            // out before it.
            d->findChild<QPushButton*>()->click();
        }
    });
    runAboutDialog(window_.get());
    ASSERT_TRUE(checked);
    EXPECT_EQ(title, "Handemu Emulator");
    EXPECT_EQ(version, "Ver. 1, 1, 1, 3");
    EXPECT_EQ(button, QString::fromUtf8("닫기"));
}

TEST_F(HandsetWindowTest, WakeupsFireOnceEach) {
    // Registered from the VM thread, as alarms are.
    std::thread vm([] {
        // The return value is the number of wake-ups registered so far, here 1 and then 2.
        EXPECT_EQ(wakeupTimerSet("first", "one", 30), 1);
        EXPECT_EQ(wakeupTimerSet("second-name-longer-than-15", "two", 80), 2);
    });
    vm.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rec_.phoneEvents.size() >= 2; }, 5000));
    // Longer than both delays, 30 and 80 ms, so a wake-up that fired a second time would show up
    // as an extra entry. The second name is expected cut to its first 15 characters.
    QTest::qWait(150);
    EXPECT_EQ(rec_.phoneEvents,
              (std::vector<std::string>{"39:0:first:one", "39:0:second-name-lon:two"}));
}

TEST_F(HandsetWindowTest, The33rdWakeupIsRefused) {
    // One hour each, so none fires and frees its place while the table is being filled.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(wakeupTimerSet("w", "t", 3600000), i + 1);
    // A refused call returns the unchanged count, 32; an accepted one would have returned 33.
    EXPECT_EQ(wakeupTimerSet("w", "t", 10), 32);
}

} // namespace
