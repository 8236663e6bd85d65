/*
 * Shows the phone as a picture with a live LCD and a heap band below it, and turns mouse, keyboard
 * and input-method input into handset events. HandsetView paints and takes the input;
 * HandsetWindow adds the menus, the control dialog and the wake-up timers. Input leaves through
 * the function pointers in g_outlets, which should be set before the window is built because the
 * menu looks at them then. Calls from the VM thread arrive through the static repaint hooks and
 * wakeupTimerSet, which queue work onto the window's thread. The global lock guards the LCD image,
 * and the wake-up table has its own mutex.
 */
#include "handset/qt/handset_window.h"

#include "handset/heap_band.h"
#include "handset/lcd_view.h"
#include "handset/qt/keymap.h"
#include "handset/qt/shell_outlets.h"
#include "handset/services/config.h"
#include "handset/services/handset_events.h"
#include "handset/services/ksc5601.h"
#include "vm/osdep.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

// Any of these pointers may be null, so each use checks its pointer first.
ShellOutlets g_outlets;

int post(int32_t code, int32_t key) {
    return g_outlets.postHandsetEvent ? g_outlets.postHandsetEvent(code, key) : 1;
}

// Right and bottom edges are outside: x = 10 with width 20 holds columns 10 to 29, so keys that
// touch never share a pixel. The sums are made in 64 bits so that they cannot overflow.
bool keyHolds(const SkinKeyRect& key, QPoint p) {
    return p.x() >= key.x && p.x() < int64_t{key.x} + key.width && p.y() >= key.y &&
           p.y() < int64_t{key.y} + key.height;
}

// The handset window's icon: a small handset drawn once.
QIcon handsetIcon() {
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x33, 0x3a, 0x44));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(8, 1, 16, 30), 4, 4);
    p.setBrush(QColor(0x9c, 0xd6, 0xf0));
    p.drawRect(QRectF(10, 5, 12, 12));
    p.setBrush(QColor(0xd0, 0xd4, 0xda));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            p.drawRect(QRectF(10.5 + col * 4, 19.5 + row * 3.5, 3, 2.5));
    return QIcon(QPixmap::fromImage(image));
}

// Plain arrays, so that fireWakeup can take a full copy by assignment. They hold 15 and 255 bytes
// of text plus the NUL.
struct WakeupEntry {
    char name[16];
    char text[256];
};

// Shared by the thread that sets wake-ups and the window's thread; the mutex covers the entries,
// the count and the window pointer. Entries 0 to count - 1 are in use, and an entry's index is
// also the index of its timer in the window.
struct WakeupTable {
    std::mutex mutex;
    WakeupEntry entries[kMaxWakeups] = {};
    int count = 0;
    HandsetWindow* window = nullptr;
};

WakeupTable& wakeups() {
    static WakeupTable table;
    return table;
}

// Null is stored as an empty text, and the result ends in a NUL however long src is.
void copyCut(char* dst, size_t size, const char* src) {
    std::snprintf(dst, size, "%s", src ? src : "");
}

} // namespace

void shellSetOutlets(const ShellOutlets& outlets) {
    g_outlets = outlets;
}
const ShellOutlets& shellOutlets() {
    return g_outlets;
}

// ---- HandsetView -------------------------------------------------------------------------

HandsetView::HandsetView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt reports moves only while a button is held, and the hand cursor over the
    // keys would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Needed for text composed in an input method, such as Hangul, to arrive at inputMethodEvent.
    setAttribute(Qt::WA_InputMethodEnabled, true);
    // Qt then clears no background, so paintEvent has to cover the whole widget: the picture and
    // the band do.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    firstRepeat_.setTimerType(Qt::PreciseTimer);
    nextRepeat_.setTimerType(Qt::PreciseTimer);
    // Two timers make the key repeat: one waits for the longer hold before the first repeat, the
    // other paces those that follow.
    firstRepeat_.setInterval(kFirstRepeatMs);
    nextRepeat_.setInterval(kNextRepeatMs);
    QObject::connect(&firstRepeat_, &QTimer::timeout, this, [this] { onFirstRepeat(); });
    QObject::connect(&nextRepeat_, &QTimer::timeout, this, [this] { onNextRepeat(); });
    heapBandAttach(&HandsetView::bandRepaint, this);
    // A change of the figures queues one repaint of the band through the hook.
    bandFollow_.setInterval(kHeapBandPeriodMs);
    QObject::connect(&bandFollow_, &QTimer::timeout, this, [] { heapBandFollowVm(); });
    bandFollow_.start();
}

HandsetView::~HandsetView() {
    // Both hooks hold a pointer to this view. lcdViewDetach also waits for the global lock, so a
    // blit that is calling the hook finishes before the view goes.
    heapBandDetach();
    lcdViewDetach();
}

void HandsetView::setPicture(const SkinPicture& picture, const SkinFile& skin) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    // Copies the pixels, so the picture passed in need not outlive the call.
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(image.scanLine(y),
                    picture.pixels.data() + static_cast<size_t>(y) * picture.width,
                    static_cast<size_t>(picture.width) * 4);
    picture_ = std::move(image);
    lcdRect_ = QRect(skin.screenX1, skin.screenY1, skin.lcdWidth(), skin.lcdHeight());
    // Resizes the LCD image and makes it white, so whatever it showed before is gone until the
    // next flush.
    lcdViewAttach(skin.lcdWidth(), skin.lcdHeight(), &HandsetView::lcdRepaint, this);
    setFixedSize(picture.width, picture.height + kStatusBandHeight);
    update();
}

QRect HandsetView::bandRect() const {
    return QRect(0, picture_.height(), picture_.width(), kStatusBandHeight);
}

// The hooks run on the reporting thread (the VM thread): at most one repaint of each area is
// queued onto the window's thread at a time.
void HandsetView::queueUpdate(std::atomic<bool>& queued, QRect (HandsetView::*area)() const) {
    // The flag was already set, so a repaint is on its way and will show this change too.
    if (queued.exchange(true)) return;
    QMetaObject::invokeMethod(
        this,
        [this, &queued, area] {
            // Cleared before the update, so that a report from here on queues a new repaint. With
            // the view as context, Qt drops the queued call if the view is destroyed first, and
            // the reference to the flag is then not used.
            queued = false;
            update((this->*area)());
        },
        Qt::QueuedConnection);
}

void HandsetView::lcdRepaint(void* self) {
    auto* view = static_cast<HandsetView*>(self);
    view->queueUpdate(view->lcdRepaintQueued_, &HandsetView::lcdRect);
}

void HandsetView::bandRepaint(void* self) {
    auto* view = static_cast<HandsetView*>(self);
    view->queueUpdate(view->bandRepaintQueued_, &HandsetView::bandRect);
}

void HandsetView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
    painter.fillRect(bandRect(), Qt::white);
    // The LCD image is the one thing the VM thread writes.
    osDepLock();
    const uint32_t* lcd = lcdViewPixels();
    if (lcd && lcdViewWidth() > 0 && lcdViewHeight() > 0) {
        // Wraps the LCD words without copying them, so the image must be drawn and gone before the
        // lock is released.
        QImage image(reinterpret_cast<const uchar*>(lcd), lcdViewWidth(), lcdViewHeight(),
                     lcdViewWidth() * 4, QImage::Format_RGB32);
        painter.drawImage(lcdRect_.topLeft(), image);
    }
    osDepUnlock();
    drawHeapBar(painter);
}

void HandsetView::drawHeapBar(QPainter& painter) {
    HeapBandFigures f;
    if (heapBandFigures(f)) drawHeapBand(painter, bandRect(), f);
}

void drawHeapBand(QPainter& painter, const QRect& band, const HeapBandFigures& f) {
    int64_t width = band.width();
    // Also keeps the divisions below from dividing by zero.
    if (f.heapSize <= 0) return;
    // Bar lengths in pixels, rounded down: on a band 200 wide, a quarter of the heap gives a = 50.
    int64_t a = static_cast<int64_t>(static_cast<double>(width) * f.pSpaceBytes / f.heapSize);
    int64_t b = static_cast<int64_t>(static_cast<double>(width) * f.oSpaceBytes / f.heapSize);
    // A bar as long as the band or longer leaves the whole band undrawn, text included.
    if (a >= width || b >= width) return;
    int top = band.top(), bottom = band.top() + kStatusBandHeight, right = band.width();

    QFont font("Times New Roman");
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(16);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(
        QRect(5, top + 2, right - 5, 18), Qt::AlignLeft | Qt::AlignTop,
        QString::asprintf("Heap(Free:%dk Total:%dk)     ", f.freeBytes / 1024, f.heapSize / 1024));
    // Rectangles exclude their right and bottom edges.
    auto fill = [&](int l, int t, int r, int bt, QColor c) {
        // Drops empty and inverted rectangles, which come up when a bar is 0 or 1 pixels long.
        if (r > l && bt > t) painter.fillRect(QRect(l, t, r - l, bt - t), c);
    };
    // The black ground goes first; the bars stay one pixel inside it, which leaves a black frame.
    // With width 200, a = 50 and b = 40, they cover columns 1 to 49 and 160 to 198.
    fill(0, top + 20, right, bottom, Qt::black);
    fill(1, top + 21, static_cast<int>(a), bottom - 1, QColor(0x32, 0xFF, 0x32));
    fill(right - static_cast<int>(b), top + 21, right - 1, bottom - 1, QColor(0x96, 0x96, 0xFF));
}

void HandsetView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) mouseButton(event->position().toPoint(), true);
}

void HandsetView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) mouseButton(event->position().toPoint(), false);
}

void HandsetView::mouseButton(QPoint at, bool down) {
    // The LCD takes no pointer input.
    if (lcdRect_.contains(at)) {
        lcdPressed_ = down;
        setCursor(Qt::ArrowCursor);
        return;
    }
    // A press takes the first key under the point, while a release goes to every key under it.
    SkinKeyTable table = skinKeyTable();
    if (down) {
        for (int i = 0; i < table.count; ++i) {
            if (!keyHolds(table.keys[i], at)) continue;
            // Remembered so that mouseMoveEvent can tell when the pointer leaves this key; the
            // repeat timers use the code stored next to it.
            pressedKey_ = i;
            currentCode_ = static_cast<int16_t>(table.keys[i].code);
            setCursor(Qt::PointingHandCursor);
            firstRepeat_.start();
            post(HANDSET_KEY_PRESS, currentCode_);
            // A missing autoLight outlet counts as switched on.
            if (!g_outlets.autoLight || g_outlets.autoLight()) {
                if (g_outlets.backlightControl) g_outlets.backlightControl(0, kAutoLightMs);
            }
            return;
        }
    } else {
        bool hit = false;
        for (int i = 0; i < table.count; ++i) {
            if (!keyHolds(table.keys[i], at)) continue;
            hit = true;
            // Only the first timer is stopped here. If the second is running, it finds repeating_
            // false on its next tick and stops itself without posting.
            firstRepeat_.stop();
            repeating_ = false;
            pressedKey_ = -1;
            post(HANDSET_KEY_RELEASE, table.keys[i].code);
        }
        // A release on a key keeps the hand cursor, as the pointer is still over the key.
        if (hit) return;
    }
    setCursor(Qt::ArrowCursor);
}

void HandsetView::releaseKeysAt(QPoint at) {
    mouseButton(at, false);
}

void HandsetView::mouseMoveEvent(QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    SkinKeyTable table = skinKeyTable();
    bool overKey = false;
    for (int i = 0; i < table.count && !overKey; ++i) overKey = keyHolds(table.keys[i], at);
    setCursor(overKey ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Dragging off the held key lets it go, as a button up on it would.
    if ((event->buttons() & Qt::LeftButton) && pressedKey_ >= 0 && pressedKey_ < table.count &&
        !keyHolds(table.keys[pressedKey_], at)) {
        // The table is fetched anew on each move, which is why the index is checked against its
        // count before this use.
        const SkinKeyRect& held = table.keys[pressedKey_];
        // The top left corner counts as inside the key, so the release path finds it there and
        // sets pressedKey_ to -1; further moves then release nothing.
        releaseKeysAt(QPoint(held.x, held.y));
    }
}

// Runs once for each hold: the timer is not single-shot, so it has to be stopped here before the
// faster one takes over.
void HandsetView::onFirstRepeat() {
    post(HANDSET_KEY_REPEAT, currentCode_);
    firstRepeat_.stop();
    nextRepeat_.start();
    repeating_ = true;
}

void HandsetView::onNextRepeat() {
    if (repeating_)
        post(HANDSET_KEY_REPEAT, currentCode_);
    else
        nextRepeat_.stop();
}

void HandsetView::keyPressEvent(QKeyEvent* event) {
    // Alt combinations are the menu's.
    if (event->modifiers() & Qt::AltModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // A code of 0 means that the PC key stands for no handset key.
    PcKey key = keyMapVirtual(event->key(), event->modifiers());
    // The PC's own auto-repeat posts no second press, but its characters still go to typedText
    // below.
    if (key.code != 0 && !event->isAutoRepeat()) post(HANDSET_KEY_PRESS, key.code);
    // A keypad key is a handset key; its character is no typed text.
    if (!key.keypad) typedText(event->text());
}

void HandsetView::keyReleaseEvent(QKeyEvent* event) {
    // Qt can report a held key as a run of releases and presses; skipping the repeated ones leaves
    // a single release at the end.
    if (event->isAutoRepeat() || (event->modifiers() & Qt::AltModifier)) return;
    PcKey key = keyMapVirtual(event->key(), event->modifiers());
    if (key.code != 0) post(HANDSET_KEY_RELEASE, key.code);
}

void HandsetView::inputMethodEvent(QInputMethodEvent* event) {
    // Takes finished text only; what is still being composed is not typed.
    typedText(event->commitString());
    event->accept();
}

QVariant HandsetView::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
    case Qt::ImEnabled: return true;
    // Places the input method's window at the lower left corner of the LCD.
    case Qt::ImCursorRectangle: return QRect(lcdRect_.bottomLeft(), QSize(1, 16));
    default: return QWidget::inputMethodQuery(query);
    }
}

// Typed text reaches programs as KS C 5601: each character becomes its one or two bytes.
void HandsetView::typedText(const QString& text) {
    for (QChar ch : text) {
        uint16_t value = ch.unicode();
        // A character outside the basic plane comes as two surrogates, and both are skipped.
        if (ch.isSurrogate()) continue;
        uint16_t code = ucs2ToKsc5601Char(value);
        // The high bit marks a two-byte code, sent lead byte first: U+AC00 is 0xB0A1, so 0xB0 goes
        // out and then 0xA1. typedByte joins them again.
        if (code & 0x8000) {
            typedByte(static_cast<uint8_t>(code >> 8));
            typedByte(static_cast<uint8_t>(code & 0xFF));
        } else if (code < 0x80 && (code == value || value == 0x20)) {
            // Reached when the code equals the character, as for 'A' (0x41), or when the character
            // is a space.
            typedByte(static_cast<uint8_t>(code));
        }
        // Anything else has no KS C 5601 form and is not typed.
    }
}

// Collects bytes into characters: a byte from 0x80 up waits in pendingLead_, where 0 means none,
// until the next byte completes the pair, and only then is the decoded character passed on.
void HandsetView::typedByte(uint8_t byte) {
    // Control characters such as Enter and Backspace are not typed text; a key press reaches the
    // handset through its key code instead.
    if (byte < 32) return;
    int32_t ch;
    if (pendingLead_) {
        uint8_t pair[2] = {pendingLead_, byte};
        int32_t length;
        ch = ksc5601DecodeChar(pair, 0, &length);
        pendingLead_ = 0;
    } else if (byte >= 0x80) {
        pendingLead_ = byte;
        return;
    } else {
        ch = byte;
    }
    if (g_outlets.putTypedChar) g_outlets.putTypedChar(ch);
}

// ---- HandsetWindow -----------------------------------------------------------------------

HandsetWindow::HandsetWindow() : view_(new HandsetView(this)) {
    setObjectName("Handemu");
    setWindowTitle("Handemu Emulator");
    setWindowIcon(handsetIcon());
    // Names the wanted title bar parts one by one, which leaves out the maximize button; the
    // window has a fixed size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setCentralWidget(view_);
    buildMenus();
    view_->setFocus();
    {
        WakeupTable& t = wakeups();
        std::lock_guard<std::mutex> guard(t.mutex);
        t.window = this;
    }
    // Installed after the window is in the table, so that the first wake-up set through it finds a
    // window for its timer. The destructor goes the other way round.
    MH_sysSetWakeupTimer(&wakeupTimerSet);
}

HandsetWindow::~HandsetWindow() {
    MH_sysSetWakeupTimer(nullptr);
    WakeupTable& t = wakeups();
    std::lock_guard<std::mutex> guard(t.mutex);
    // A window created later may have taken the place, and its pointer must stay.
    if (t.window == this) t.window = nullptr;
}

void HandsetWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&Exit", this, [] {
        if (g_outlets.quit)
            g_outlets.quit();
        else
            QCoreApplication::quit();
    });

    QMenu* debug = menuBar()->addMenu("&Debug");
    debug->addAction("Print &Thread List", this, [] {
        osDepPrintf("\n=== rvk_threadList() ===\n");
        if (g_outlets.requestThreadList) g_outlets.requestThreadList();
    });
    debug->addAction("Print &JWhereCurrent", this, [] {
        osDepPrintf("\n=== rvk_jwhere():current ===\n");
        if (g_outlets.requestJWhere) g_outlets.requestJWhere();
    });
    debug->addSeparator();
    controlAction_ = debug->addAction("Control Dialog", this, [this] { toggleControlDialog(); });
    // A click flips the check mark by itself; toggleControlDialog then sets it from the dialog's
    // state.
    controlAction_->setCheckable(true);
    controlAction_->setEnabled(g_outlets.createControlDialog != nullptr);

    // Help sits at the right end of the menu bar.
    auto* right = new QMenuBar(menuBar());
    QMenu* help = right->addMenu("Help");
    help->addAction("&About", this, [this] { runAboutDialog(this); });
    menuBar()->setCornerWidget(right, Qt::TopRightCorner);
}

bool HandsetWindow::loadPicture(const SkinFile& skin, std::string* why) {
    SkinPicture picture;
    // On failure the current picture stays as it is.
    if (!bmpReadFile(skin.bmpUp.c_str(), picture, why)) return false;
    setPicture(picture, skin);
    return true;
}

void HandsetWindow::setPicture(const SkinPicture& picture, const SkinFile& skin) {
    view_->setPicture(picture, skin);
    adjustSize();
    setFixedSize(sizeHint());
}

void HandsetWindow::showHandset() {
    adjustSize();
    setFixedSize(sizeHint());
    move(0, 0);
    show();
    view_->setFocus();
}

void HandsetWindow::toggleControlDialog() {
    // State 0 means not created yet, 1 shown and 2 hidden. The dialog is created once and then
    // reused, so its fields keep their text.
    switch (controlState_) {
    case 0:
        if (!g_outlets.createControlDialog) return;
        controlDialog_ = g_outlets.createControlDialog(this);
        if (!controlDialog_) return;
        controlDialog_->installEventFilter(this);
        controlState_ = 1;
        controlDialog_->show();
        break;
    case 1:
        // Set before hide(), whose Hide event passes through eventFilter; that acts only in state
        // 1 and so takes no part here.
        controlState_ = 2;
        controlDialog_->hide();
        break;
    default:
        controlState_ = 1;
        controlDialog_->show();
        break;
    }
    controlAction_->setChecked(controlState_ == 1);
}

bool HandsetWindow::eventFilter(QObject* watched, QEvent* event) {
    // Closing the control dialog only hides it.
    if (watched == controlDialog_ && event->type() == QEvent::Hide && controlState_ == 1) {
        controlState_ = 2;
        controlAction_->setChecked(false);
    }
    return QMainWindow::eventFilter(watched, event);
}

void HandsetWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    if (g_outlets.quit)
        g_outlets.quit();
    else
        QCoreApplication::quit();
}

// Has to run on the window's thread, whose event loop drives the timers; wakeupTimerSet therefore
// queues this call.
void HandsetWindow::armWakeup(int index, int ms) {
    if (index < 0 || index >= kMaxWakeups) return;
    if (wakeupTimers_.size() <= static_cast<size_t>(index)) wakeupTimers_.resize(index + 1);
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, this, [this, index] { fireWakeup(index); });
    timer->start(ms);
    // Destroys any earlier timer in this slot, so one left from before wakeupReset cannot fire for
    // the new entry.
    wakeupTimers_[index] = std::move(timer);
}

void HandsetWindow::fireWakeup(int index) {
    WakeupEntry entry;
    {
        WakeupTable& t = wakeups();
        std::lock_guard<std::mutex> guard(t.mutex);
        // After wakeupReset a running timer finds its index beyond the count and posts nothing.
        if (index >= t.count) return;
        // Copied so that the outlet is called without the mutex, which is not recursive and which
        // wakeupTimerSet also takes.
        entry = t.entries[index];
    }
    PhoneEventRecord record{0, entry.name, entry.text};
    if (g_outlets.phoneEventPost) g_outlets.phoneEventPost(39, &record);
}

// Returns the number of wake-ups now stored: 1 after the first, and the unchanged count when the
// table is full.
int32_t wakeupTimerSet(const char* name, const char* text, int32_t ms) {
    WakeupTable& t = wakeups();
    std::lock_guard<std::mutex> guard(t.mutex);
    if (t.count >= kMaxWakeups) {
        osDepPrintf("Wake UP Full : %s,%s,%d\n", name ? name : "", text ? text : "", ms);
        return t.count;
    }
    int n = t.count;
    WakeupEntry& e = t.entries[n];
    copyCut(e.name, sizeof e.name, name);
    copyCut(e.text, sizeof e.text, text);
    osDepPrintf("Wake UP Set : %s,%s,%d", e.name, e.text, ms);
    // The delay starts when the window's thread handles the queued call. With no window the entry
    // is stored but gets no timer.
    if (HandsetWindow* w = t.window)
        QMetaObject::invokeMethod(
            w, [w, n, ms] { w->armWakeup(n, ms); }, Qt::QueuedConnection);
    // Still under the mutex, so fireWakeup cannot see the new entry without its count.
    return ++t.count;
}

void wakeupReset() {
    WakeupTable& t = wakeups();
    std::lock_guard<std::mutex> guard(t.mutex);
    // Only the count is reset; the texts and the timers stay until their slots are used again.
    t.count = 0;
}

// ---- About box ---------------------------------------------------------------------------

void getProductVersion(char* buffer, size_t size) {
    std::snprintf(buffer, size, "1, 1, 1, 3");
}

void runAboutDialog(QWidget* owner) {
    // Lives on the stack: exec() returns when the dialog is closed, and its widgets go with it.
    QDialog dialog(owner);
    dialog.setObjectName("about");
    dialog.setWindowTitle("Handemu Emulator");
    auto* layout = new QVBoxLayout(&dialog);
    auto* title = new QLabel(QString::fromUtf8("Handemu 에뮬레이터"), &dialog);
    char version[64];
    getProductVersion(version, sizeof version);
    auto* versionLabel = new QLabel(QString("Ver. ") + version, &dialog);
    versionLabel->setObjectName("version");
    auto* close = new QPushButton(QString::fromUtf8("닫기"), &dialog);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(close);
    layout->addWidget(title);
    layout->addWidget(versionLabel);
    layout->addLayout(row);
    dialog.setFixedSize(dialog.sizeHint());
    dialog.exec();
}
