// The control dialog "Handemu Emulator Control": nine pages whose buttons play the network
// and the handset's surroundings for the running program (short messages, signal and
// battery levels, calls, a serial device, system and platform messages, alarms, browser
// links, the vibrator). Each button prints its console line and posts its handset event,
// those with texts through the phone-event store. Modeless, owned by the handset window;
// closing only hides it.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QTabWidget;

class ControlDialog : public QDialog {
public:
    explicit ControlDialog(QWidget* owner);
    QTabWidget* tabs() const { return tabs_; }

private:
    QWidget* smsPage();
    QWidget* rssiPage();
    QWidget* batteryPage();
    QWidget* callPage();
    QWidget* serialPage();
    QWidget* systemMessagePage();
    QWidget* platformSmsPage();
    QWidget* alarmPage();
    QWidget* browserPage();

    void sendSms(bool urgent);
    void call(const char* callerId);

    QTabWidget* tabs_;
    QLineEdit* smsText_;
    QLineEdit* smsCallback_;
    QLineEdit* callerId_;
    QLineEdit* deviceName_;
    QLineEdit* systemMessage_;
    QLineEdit* pltText_;
    QLineEdit* pltModule_;
    QLineEdit* pltPayload_;
    QLineEdit* pltPhone_;
    QLineEdit* alarmIndex_;
    QLineEdit* alarmText_;
    QLineEdit* browserUrl_;
    QLineEdit* browserCookie_;
    // The device name "Plug" read last, which "Un-Plug" checks against the device list.
    std::string pluggedDevice_;
};

// The window's outlet: a new control dialog owned by owner.
QWidget* createControlDialog(QWidget* owner);
