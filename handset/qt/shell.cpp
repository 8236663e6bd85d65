// The window thread's steps of the handset shell (see handset/shell.h): the Qt application,
// the handset window, the skin and its picture, and the message loop.
#include "handset/shell.h"

#include "handset/qt/control_dialog.h"
#include "handset/qt/handset_window.h"
#include "handset/qt/launcher_dialog.h"
#include "handset/qt/shell_outlets.h"
#include "handset/services/backlight.h"
#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"
#include "handset/services/sound/midi_sequencer.h"
#include "handset/services/phone_event_store.h"
#include "handset/services/sound/sound.h"
#include "handset/skin.h"
#include "handset/startup.h"
#include "platform/event_queue.h"
#include "vm/thread.h"

#include <QApplication>
#include <QMetaObject>

#include <cstring>
#include <memory>
#include <string>

namespace {
int qtArgc = 1;
char* qtArgv[2];
std::unique_ptr<QApplication> application;
std::unique_ptr<HandsetWindow> window;
} // namespace

void shellInit(const char* argv0) {
    // Qt sees only the program name: the emulator's own options are not Qt's.
    static std::string name = argv0 ? argv0 : "Handemu";
    qtArgv[0] = name.data();
    QApplication::setApplicationName("Handemu");
    application = std::make_unique<QApplication>(qtArgc, qtArgv);
}

// Until a skin is loaded the key table is the built-in one and the LCD the built-in
// 120 x 160 buffer; both are what the skin loader and the LCD services start with.
void shellSelectBuiltinKeyTable() {}

void shellCreateWindow() {
    ShellOutlets outlets = shellOutlets();
    outlets.postHandsetEvent = MV_postHandsetEvent;
    outlets.putTypedChar = postTypedChar;
    outlets.backlightControl = backlightKeyRequest;
    outlets.autoLight = MH_backlightAutoLight;
    outlets.phoneEventPost = phoneEventPost;
    outlets.createControlDialog = createControlDialog;
    outlets.requestThreadList = vmRequestThreadList;
    outlets.requestJWhere = vmRequestStackDump;
    shellSetOutlets(outlets);
    window = std::make_unique<HandsetWindow>();
}

void shellRunLauncher() {
    runLauncherDialog(window.get());
}

int shellLoadSkin(const char* path) {
    StartupSettings& s = startupSettings();
    return skinLoad(path, &s.heapSize, s.heapSizeGiven);
}

bool shellLoadPicture(std::string* why) {
    return window && window->loadPicture(skinCurrent(), why);
}

const char* shellPictureFile() {
    return skinCurrent().bmpUp.c_str();
}

void shellShowWindow() {
    window->showHandset();
}

void shellClearLcd() {
    const SkinFile& skin = skinCurrent();
    if (uint16_t* lcd = MH_fbGetBuffer())
        std::memset(lcd, 0xFF,
                    static_cast<size_t>(skin.lcdWidth()) * static_cast<size_t>(skin.lcdHeight()) *
                        2);
    MH_fbFlush(1, 0, 0, skin.lcdWidth(), skin.lcdHeight());
}

// The end of a MIDI sequence reaches MH_mdaSequenceDone on this thread.
void shellCreateMidiSequencer() {
    midiPlayerCreate([] {
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [] { MH_mdaSequenceDone(); }, Qt::QueuedConnection);
    });
}

void shellLightBacklight() {
    backlightRequest(kBacklightTimed, kBacklightKeyMs);
}

void shellRunMessageLoop() {
    QApplication::exec();
}

void shellQuitMessageLoop() {
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void shellTeardown() {
    window.reset();
    application.reset();
}
