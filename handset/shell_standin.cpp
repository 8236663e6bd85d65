// Stand-ins for the handset shell's window-thread steps (see handset/shell.h): a plain Qt
// application and an empty window. Each goes when the shell lands the real step.
#include "handset/shell.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

#include <memory>

namespace {
int qtArgc = 1;
char* qtArgv[2];
std::unique_ptr<QApplication> application;
std::unique_ptr<QWidget> window;
} // namespace

void shellInit(const char* argv0) {
    // Qt sees only the program name: the emulator's own options are not Qt's.
    static std::string name = argv0 ? argv0 : "Handemu";
    qtArgv[0] = name.data();
    application = std::make_unique<QApplication>(qtArgc, qtArgv);
}

void shellCreateBeepThread() {}
void shellSelectBuiltinKeyTable() {}

void shellCreateWindow() {
    window = std::make_unique<QWidget>();
    window->setWindowTitle("Handemu Emulator");
}

void shellRunLauncher() {}
int shellLoadSkin(const char*) {
    return 0;
}
bool shellBindMa3() {
    return false;
}
bool shellLoadPicture() {
    return true;
}
const char* shellPictureFile() {
    return "";
}

void shellShowWindow() {
    window->resize(240, 350);
    window->move(0, 0);
    window->show();
}

void shellClearLcd() {}
void shellCreateMidiSequencer() {}
void shellLightBacklight() {}

void shellRunMessageLoop() {
    QApplication::exec();
}

void shellQuitMessageLoop() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void shellStopMa3() {}

void shellTeardown() {
    window.reset();
    application.reset();
}
