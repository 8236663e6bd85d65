// The emulator's window-thread steps with a demonstration screen in the LCD instead of a
// running program: the shell as Handemu shows it, for screenshots.
//   handset_shell_demo <skin file>
// Prints "ready <picture x> <picture y> <window x> <window y> <width> <height>" once the window
// is shown, then "event <code> <key>" for every handset event and "char <UCS-2>" for every
// typed character the window posts, and runs until killed.
#include "handset/heap_band.h"
#include "handset/qt/shell_outlets.h"
#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"
#include "handset/shell.h"
#include "handset/skin.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// Draws the screen with Qt and hands it to the LCD as RGB565, as a program's drawing would be.
void drawDemoScreen(int width, int height) {
    QImage screen(width, height, QImage::Format_RGB32);
    QPainter p(&screen);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(0x1e, 0x3c, 0x72));
    sky.setColorAt(1, QColor(0x2a, 0x9d, 0xc8));
    p.fillRect(screen.rect(), sky);
    p.fillRect(QRect(0, 0, width, 18), QColor(0x10, 0x18, 0x28));
    p.setPen(Qt::white);
    QFont small("DejaVu Sans");
    small.setPixelSize(11);
    p.setFont(small);
    for (int i = 0; i < 4; ++i) p.fillRect(QRect(5 + i * 5, 13 - i * 3, 3, 3 + i * 3), Qt::white);
    p.drawText(QRect(0, 0, width, 18), Qt::AlignCenter, "12:00");
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(QRect(width - 26, 5, 18, 8));
    p.fillRect(QRect(width - 8, 7, 2, 4), Qt::white);
    p.fillRect(QRect(width - 24, 7, 11, 5), Qt::white);
    QFont big("DejaVu Sans");
    big.setPixelSize(30);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRect(0, 70, width, 40), Qt::AlignCenter, "Handemu");
    p.setFont(small);
    p.drawText(QRect(0, 110, width, 20), Qt::AlignCenter, "WIPI handset emulator");
    const QColor bars[] = {Qt::white,   Qt::yellow, Qt::cyan, Qt::green,
                           Qt::magenta, Qt::red,    Qt::blue};
    int barWidth = width / 7;
    for (int i = 0; i < 7; ++i) p.fillRect(QRect(i * barWidth, height - 90, barWidth, 50), bars[i]);
    p.fillRect(QRect(0, height - 22, width, 22), QColor(0x10, 0x18, 0x28));
    p.drawText(QRect(6, height - 22, width - 12, 22), Qt::AlignVCenter | Qt::AlignLeft, "Menu");
    p.drawText(QRect(6, height - 22, width - 12, 22), Qt::AlignVCenter | Qt::AlignRight, "Exit");
    p.end();

    uint16_t* lcd = MH_fbGetBuffer();
    for (int y = 0; y < height; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            QRgb c = row[x];
            lcd[y * width + x] =
                static_cast<uint16_t>((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3);
        }
    }
    MH_fbFlush(1, 0, 0, width, height);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: handset_shell_demo <skin file>\n");
        return 2;
    }
    shellInit(argv[0]);
    shellCreateWindow();
    // What the window posts is printed, so that a test can drive it through the X server.
    ShellOutlets outlets = shellOutlets();
    outlets.postHandsetEvent = [](int32_t code, intptr_t arg) {
        std::printf("event %d %d\n", code, static_cast<int>(arg));
        std::fflush(stdout);
        return 1;
    };
    outlets.putTypedChar = [](int32_t ch) {
        std::printf("char %d\n", ch);
        std::fflush(stdout);
        return 1;
    };
    shellSetOutlets(outlets);
    if (shellLoadSkin(argv[1]) != 0 || !shellLoadPicture()) return 1;
    shellShowWindow();
    shellClearLcd();
    const SkinFile& skin = skinCurrent();
    drawDemoScreen(skin.lcdWidth(), skin.lcdHeight());
    heapBarDraw({524288, 182272, 96256, 245760});
    QTimer::singleShot(200, [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "Handemu") continue;
            // Where the picture lies on the screen, and the whole window's size.
            QWidget* view = static_cast<QMainWindow*>(w)->centralWidget();
            QPoint at = view->mapToGlobal(QPoint(0, 0));
            QRect g = w->frameGeometry();
            std::printf("ready %d %d %d %d %d %d\n", at.x(), at.y(), g.x(), g.y(), g.width(),
                        g.height());
            std::fflush(stdout);
        }
    });
    shellRunMessageLoop();
    shellTeardown();
    return 0;
}
