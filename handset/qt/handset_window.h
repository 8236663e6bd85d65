// The handset window: the skin's picture with the LCD image in it and the status band with the
// heap figures below, skin keys under the mouse, PC keys and typed characters, the menu, the
// about box and the wake-up timers.
#pragma once

#include "handset/heap_band.h"
#include "handset/skin.h"
#include "handset/skin_picture.h"

#include <QImage>
#include <QMainWindow>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QPainter;

inline constexpr int kStatusBandHeight = 30;
inline constexpr int kFirstRepeatMs = 525; // window timer 1124
inline constexpr int kNextRepeatMs = 175;  // window timer 1125
inline constexpr int kAutoLightMs = 7000;
inline constexpr int kMaxWakeups = 32;

// The client area: picture, LCD and status band.
class HandsetView : public QWidget {
public:
    explicit HandsetView(QWidget* parent = nullptr);
    ~HandsetView() override;

    // skinLoadBitmaps: the picture and an LCD image at the skin's LCD size, both white first.
    void setPicture(const SkinPicture& picture, const SkinFile& skin);
    QRect lcdRect() const { return lcdRect_; }
    QRect bandRect() const;
    const QTimer& firstRepeatTimer() const { return firstRepeat_; }
    const QTimer& nextRepeatTimer() const { return nextRepeat_; }

    // A byte of typed text: KS C 5601 lead bytes wait for their trail byte.
    void typedByte(uint8_t byte);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    static void lcdRepaint(void* self);
    static void bandRepaint(void* self);
    void queueUpdate(std::atomic<bool>& queued, QRect (HandsetView::*area)() const);
    void mouseButton(QPoint at, bool down);
    void releaseKeysAt(QPoint at);
    void typedText(const QString& text);
    void drawHeapBar(QPainter& painter);
    void onFirstRepeat();
    void onNextRepeat();

    QImage picture_;
    QRect lcdRect_;
    QTimer firstRepeat_;
    QTimer nextRepeat_;
    QTimer bandFollow_;   // the heap's published figures, at most every kHeapBandPeriodMs
    int pressedKey_ = -1; // index in the key table
    int32_t currentCode_ = 0;
    bool repeating_ = false;
    bool lcdPressed_ = false;
    uint8_t pendingLead_ = 0;
    std::atomic<bool> lcdRepaintQueued_{false};
    std::atomic<bool> bandRepaintQueued_{false};
};

class HandsetWindow : public QMainWindow {
public:
    HandsetWindow();
    ~HandsetWindow() override;

    HandsetView* view() const { return view_; }

    // Loads the skin's BMP_UP picture; false when it is missing or not a 24-bit BMP.
    bool loadPicture(const SkinFile& skin, std::string* why = nullptr);
    void setPicture(const SkinPicture& picture, const SkinFile& skin);
    // Fixed size (picture plus the status band, menu bar in the frame), top left, shown.
    void showHandset();

    // Control dialog: 0 not created, 1 shown, 2 hidden.
    int controlDialogState() const { return controlState_; }
    QAction* controlDialogAction() const { return controlAction_; }
    void toggleControlDialog();

    // Wake-up n fires after ms (called on the Qt thread).
    void armWakeup(int index, int ms);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void fireWakeup(int index);

    HandsetView* view_;
    QAction* controlAction_ = nullptr;
    QWidget* controlDialog_ = nullptr;
    int controlState_ = 0;
    std::vector<std::unique_ptr<QTimer>> wakeupTimers_;
};

// heapBarDraw's picture in the band: the text "Heap(Free:..k Total:..k)" and the bars of
// the scratch space (green, from the left) and the objects (blue, from the right).
void drawHeapBand(QPainter& painter, const QRect& band, const HeapBandFigures& figures);

// Registers a wake-up (MH_sysSetAlarm): copies name and text into entry n, prints
// "Wake UP Set : %s,%s,%d" and starts its timer in the window; answers the number registered.
// Callable from any thread. A 33rd wake-up is refused.
int32_t wakeupTimerSet(const char* name, const char* text, int32_t ms);
// Forgets every wake-up (tests).
void wakeupReset();

// "1, 1, 1, 3": the program's product version.
void getProductVersion(char* buffer, size_t size);
// The about box (dialog 103).
void runAboutDialog(QWidget* owner);
