/*
 * Builds a tabbed dialog and turns button presses into console lines and events for the running
 * program. Each page function lays out its widgets through PageBuilder and keeps its text fields
 * in members; the button handlers read those fields at click time through readField, which
 * converts and cuts the text. Events with a record go through phoneEventPost and bare number pairs
 * through postWords, while short messages and the vibrator have calls of their own.
 */
#include "handset/qt/control_dialog.h"

#include "handset/services/call_state.h"
#include "handset/services/config.h"
#include "handset/services/ksc5601.h"
#include "handset/services/phone_event_store.h"
#include "handset/services/sms.h"
#include "handset/services/sound/vibrator.h"
#include "handset/startup.h"
#include "platform/event_queue.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A field's text as the handset reads it: KS C 5601, at most limit - 1 bytes, never half a
// two-byte character.
std::string readField(const QLineEdit* edit, size_t limit) {
    std::string text = utf8ToKsc(edit->text().toStdString());
    size_t n = 0;
    // Whole characters are counted until the next one would pass limit - 1. With limit 16, seven
    // two-byte characters make n = 14, and an eighth would need 16 bytes where 15 are allowed, so
    // it is left out.
    while (n < text.size()) {
        size_t step = static_cast<unsigned char>(text[n]) >= 0x80 ? 2 : 1;
        if (n + step > limit - 1) break;
        n += step;
    }
    // A lone lead byte at the end counts as two and puts n one past the text; without the min,
    // resize would then append a NUL.
    text.resize(std::min(n, text.size()));
    return text;
}

QLineEdit* edit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(220);
    return e;
}

// Handset events whose words the dialog posts itself (annunciator changes, the call abort).
void postWords(int32_t code, int32_t w0, int32_t w1) {
    int32_t words[2] = {w0, w1};
    MV_postHandsetEvent(code, reinterpret_cast<intptr_t>(words));
}

} // namespace

ControlDialog::ControlDialog(QWidget* owner) : QDialog(owner), tabs_(new QTabWidget(this)) {
    setObjectName("control");
    setWindowTitle("Handemu Emulator Control");
    setModal(false);
    // The page functions set the field pointers as they run, so no handler can be reached before
    // its fields exist. addTab makes the tab widget the owner of the page.
    tabs_->addTab(smsPage(), "SMS Meaage");
    tabs_->addTab(rssiPage(), "RSSI");
    tabs_->addTab(batteryPage(), "Battery");
    tabs_->addTab(callPage(), "Call Receive");
    tabs_->addTab(serialPage(), "Serial");
    tabs_->addTab(systemMessagePage(), "System Message");
    tabs_->addTab(platformSmsPage(), QString::fromUtf8("플랫폼 SMS"));
    tabs_->addTab(alarmPage(), "Alarm");
    tabs_->addTab(browserPage(), QString::fromUtf8("브라우저 연동"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    // Taken last, because the size hint comes from the pages already in the layout.
    setFixedSize(sizeHint());
}

namespace {

// A page of labelled fields above a row of buttons.
struct PageBuilder {
    // Has no parent until the constructor passes it to addTab. The builder itself is a short-lived
    // local and deletes nothing.
    QWidget* page = new QWidget;
    QFormLayout* form = new QFormLayout;
    QHBoxLayout* row = new QHBoxLayout;
    PageBuilder() {
        auto* layout = new QVBoxLayout(page);
        // Adding both layouts to the page's layout gives them an owner; the stretch after them
        // keeps fields and buttons at the top when another page is taller.
        layout->addLayout(form);
        layout->addLayout(row);
        layout->addStretch();
    }
    QLineEdit* field(const char* label, const char* name) {
        QLineEdit* e = edit(page, name);
        form->addRow(QString::fromUtf8(label), e);
        return e;
    }
    QPushButton* button(const QString& text, const char* name) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text
        // field would then press one of them.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    }
};

} // namespace

QWidget* ControlDialog::smsPage() {
    PageBuilder p;
    smsText_ = p.field("Text", "smsText");
    smsCallback_ = p.field("Call-back", "smsCallback");
    connect(p.button("Normal Send", "normalSend"), &QPushButton::clicked, this,
            [this] { sendSms(false); });
    connect(p.button("Urgent Send", "urgentSend"), &QPushButton::clicked, this,
            [this] { sendSms(true); });
    return p.page;
}

void ControlDialog::sendSms(bool urgent) {
    // The limits count the closing NUL, so the text keeps at most 254 bytes and the call-back
    // number 13.
    std::string text = readField(smsText_, 255);
    std::string callback = readField(smsCallback_, 14);
    // A message needs a text, but the call-back number may be empty.
    if (text.empty()) return;
    // The printed prefix is the one place where urgent makes a difference.
    osDepPrintf(urgent ? "[Urgent sms]%s:%s\n" : "[sms]%s:%s\n", text.c_str(), callback.c_str());
    // Urgent and normal messages are stored alike.
    smsDeliver(text.c_str(), callback.c_str());
}

// A row of "Level 0" .. "Level max" buttons: each prints its line, sets the level and posts
// annunciator event 8 with {which, level}.
static QWidget* levelPage(QObject* owner, const char* name, const char* line, int32_t which,
                          int max, void (*setLevel)(int32_t)) {
    PageBuilder p;
    // Runs up to and including max, so max = 5 gives six buttons, named "rssi0" to "rssi5" on the
    // RSSI page.
    for (int n = 0; n <= max; ++n) {
        std::string button = name + std::to_string(n);
        // The handler keeps the pointer line, not a copy of the text, so callers must pass a
        // string that outlives the dialog, as the literals below do.
        QObject::connect(p.button(QString("Level %1").arg(n), button.c_str()),
                         &QPushButton::clicked, owner, [n, line, which, setLevel] {
                             osDepPrintf(line, n);
                             // Set before the event is posted, so that a program reacting to the
                             // event can already read the new level.
                             setLevel(n);
                             postWords(8, which, n);
                         });
    }
    return p.page;
}

QWidget* ControlDialog::rssiPage() {
    return levelPage(this, "rssi", "[RSSI] change:%d\n", 0, 5, MH_sysSetRssiLevel);
}

QWidget* ControlDialog::batteryPage() {
    return levelPage(this, "battery", "[Battery] change:%d\n", 1, 3, MH_sysSetBatteryLevel);
}

QWidget* ControlDialog::callPage() {
    PageBuilder p;
    callerId_ = p.field("Caller ID", "callerId");
    connect(p.button("Call", "call"), &QPushButton::clicked, this, [this] { call(nullptr); });
    connect(p.button("Incoming Call", "incomingCall"), &QPushButton::clicked, this, [] {
        osDepPrintf("[INCOMING CALL]\n");
        // Posts kind 0 whatever the data-call state is and leaves the call state alone, unlike
        // call().
        PhoneEventRecord record{0, nullptr, nullptr};
        phoneEventPost(7, &record);
    });
    connect(p.button("Caller Num", "callerNum"), &QPushButton::clicked, this, [this] {
        // At most 15 bytes. An empty field still gives a non-null pointer, so call() posts the
        // number event with an empty text.
        std::string number = readField(callerId_, 16);
        call(number.c_str());
    });
    connect(p.button("Abort Call", "abortCall"), &QPushButton::clicked, this, [] {
        osDepPrintf("[CALL ABORT]\n");
        // Not stored: the abort carries no text.
        postWords(7, 5, kNoText);
    });
    connect(p.button("Vibrate..", "vibrate"), &QPushButton::clicked, this, [] {
        osDepPrintf("vibrate 3second!\n");
        vibratorRequest(1, 3000); // the VM thread owns the vibrator's timer
    });
    return p.page;
}

// "Call", and "Caller Num" with the caller ID: the call event first, then the number.
void ControlDialog::call(const char* callerId) {
    // Read once, so that the console line and the posted kind agree: kind 2 during a data call,
    // otherwise 0.
    bool dataCall = MH_sysDataCallActive() != 0;
    osDepPrintf(dataCall ? "[CALL NOTI]\n" : "[INCOMING CALL]\n");
    MH_callSetState(kCallIdle);
    PhoneEventRecord record{dataCall ? 2 : 0, nullptr, nullptr};
    phoneEventPost(7, &record);
    // "Call" passes null and ends here, with no number event.
    if (!callerId) return;
    osDepPrintf("[CALL NUM]\n");
    PhoneEventRecord number{3, callerId, nullptr};
    phoneEventPost(7, &number);
    MH_callSetState(kCallIdle);
}

QWidget* ControlDialog::serialPage() {
    PageBuilder p;
    deviceName_ = p.field("Device", "deviceName");
    connect(p.button("Plug", "plug"), &QPushButton::clicked, this, [this] {
        // Stored even when the name is not allowed, and kept apart from the field, so that editing
        // the field afterwards does not change what "Un-Plug" checks.
        pluggedDevice_ = readField(deviceName_, 255);
        osDepPrintf("[SERIAL DEVICE PLUGGED!]\n");
        if (MH_sysEventAllowed(pluggedDevice_.c_str())) {
            PhoneEventRecord record{0, pluggedDevice_.c_str(), nullptr};
            phoneEventPost(33, &record);
        }
    });
    connect(p.button("Un-Plug", "unplug"), &QPushButton::clicked, this, [this] {
        osDepPrintf("[SERIAL DEVICE UNPLUGGED!]\n");
        // Before the first "Plug" this checks an empty name.
        if (MH_sysEventAllowed(pluggedDevice_.c_str())) {
            // Kind 1 tells removal from plugging in, which is kind 0. The text is empty but not
            // null, and the device name is not sent.
            PhoneEventRecord record{1, "", nullptr};
            phoneEventPost(33, &record);
        }
    });
    return p.page;
}

QWidget* ControlDialog::systemMessagePage() {
    PageBuilder p;
    systemMessage_ = p.field("Message", "systemMessage");
    connect(p.button("Pass", "pass"), &QPushButton::clicked, this, [this] {
        // There is no check for an empty field: an empty message is posted too.
        std::string message = readField(systemMessage_, 255);
        osDepPrintf("[SYSTEM MESSAGE FIRED!]%s\n", message.c_str());
        PhoneEventRecord record{0, message.c_str(), nullptr};
        phoneEventPost(38, &record);
    });
    return p.page;
}

QWidget* ControlDialog::platformSmsPage() {
    PageBuilder p;
    pltText_ = p.field("Text", "pltText");
    pltModule_ = p.field("Module ID", "pltModule");
    pltPayload_ = p.field("Payload", "pltPayload");
    pltPhone_ = p.field("Phone Number", "pltPhone");
    connect(p.button("SMS Send", "pltSend"), &QPushButton::clicked, this, [this] {
        readField(pltText_, 256); // read and not used
        std::string module = readField(pltModule_, 255);
        std::string payload = readField(pltPayload_, 255);
        std::string phone = readField(pltPhone_, 32);
        // Both parts of the joined text are required; the phone number may be empty.
        if (module.empty() || payload.empty()) return;
        // Module "12" with payload "ab" gives "12:ab". Two full fields of 254 bytes make 509 bytes
        // here, so the joined text can be longer than any single field.
        std::string joined = module + ":" + payload;
        osDepPrintf("[PLT sms]%s:%s\n", joined.c_str(), payload.c_str());
        PhoneEventRecord record{0, joined.c_str(), phone.c_str()};
        phoneEventPost(35, &record);
    });
    return p.page;
}

QWidget* ControlDialog::alarmPage() {
    PageBuilder p;
    alarmIndex_ = p.field("Index", "alarmIndex");
    alarmText_ = p.field("Text", "alarmText");
    connect(p.button("alarm send", "alarmSend"), &QPushButton::clicked, this, [this] {
        std::string index = readField(alarmIndex_, 255);
        std::string text = readField(alarmText_, 255);
        // Both fields must hold something, otherwise nothing is posted or printed.
        if (index.empty() || text.empty()) return;
        PhoneEventRecord record{0, nullptr, text.c_str(),
                                static_cast<int32_t>(leadingDecimal(index.c_str()))};
        phoneEventPost(32, &record);
        // Shows the index as typed, not the number taken from it.
        osDepPrintf("[ALARM FIRED!]%s,%s\n", index.c_str(), text.c_str());
    });
    return p.page;
}

QWidget* ControlDialog::browserPage() {
    PageBuilder p;
    browserUrl_ = p.field("URL", "browserUrl");
    browserCookie_ = p.field("Cookie", "browserCookie");
    connect(p.button("Browser send", "browserSend"), &QPushButton::clicked, this, [this] {
        std::string url = readField(browserUrl_, 255);
        std::string cookie = readField(browserCookie_, 255);
        // The cookie may be empty, the URL may not.
        if (url.empty()) return;
        osDepPrintf("[PLT sms]%s:%s\n", url.c_str(), cookie.c_str());
        // The address travels as the first text and the cookie as the second.
        PhoneEventRecord record{0, url.c_str(), cookie.c_str()};
        phoneEventPost(34, &record);
    });
    return p.page;
}

// With an owner the dialog is its child and is deleted with it; without one the caller has to
// delete it, and its position is left to the window system. QRect's right edge is its last column,
// so a frame 300 wide at x = 0 puts the dialog at x = 303.
QWidget* createControlDialog(QWidget* owner) {
    auto* dialog = new ControlDialog(owner);
    // Beside the handset, so that the screen stays in view.
    if (owner) dialog->move(owner->frameGeometry().topRight() + QPoint(4, 0));
    return dialog;
}
