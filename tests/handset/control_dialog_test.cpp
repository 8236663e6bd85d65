// The control dialog driven with clicks: its pages, every button's console line and the
// words of the events it posts (read back from the system event queue), what the store keeps
// of them, the fields' read limits, and a Jlet that hears the RSSI and a system message.
#include "handset/services/config.h"
#include "handset/services/fontlib.h"
#include "handset/services/fs.h"
#include "handset/services/phone_event_store.h"
#include "handset/qt/control_dialog.h"
#include "tests/handset/qt_test_app.h"
#include "tests/handset/scratch_dir.h"
#include "tests/platform/queue_records.h"
#include "tests/vm/vm_run.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string property(const char* key) {
    // Zeroed, so it is a valid string even if the call writes nothing.
    char buffer[64] = {};
    MH_sysGetProperty(key, buffer, sizeof buffer);
    return buffer;
}

// Reading has an effect: in the caller number case the first read gives the number and the second
// gives "empty", which is what the store answers when nothing is held. Tests must therefore read
// in a fixed order.
std::string stored(int32_t type) {
    char buffer[kPhoneEventLongestText];
    phoneEventStoreRead(type, buffer, sizeof buffer);
    return buffer;
}

// Gives each test a visible dialog, an empty event queue and an empty store. No VM runs here, so
// posted events stay in the queue until the test drains it.
class ControlDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = fs::current_path();
        // The handset's files are reached by relative paths such as W/oemdev, so the process moves
        // into the scratch directory before /W is made.
        fs::current_path(dir_.path());
        MH_fsMkdir("/W");
        resetEventQueue();
        phoneEventStoreReset();
        dialog_ = std::make_unique<ControlDialog>(nullptr);
        dialog_->show();
    }
    void TearDown() override {
        // The dialog goes first, while the services it uses are still as the test left them.
        dialog_.reset();
        MH_sysSetStateSources({});
        MH_sysResetConfig();
        resetEventQueue();
        phoneEventStoreReset();
        // Leaves the scratch directory before dir_ is destroyed, which happens after TearDown.
        fs::current_path(saved_);
    }
    // Selects the page by clicking its tab, as a user would, and confirms that the click took
    // effect.
    void showPage(int tab) {
        QTabBar* bar = dialog_->tabs()->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
        ASSERT_EQ(dialog_->tabs()->currentIndex(), tab);
    }
    void setField(const char* name, const QString& text) {
        auto* e = dialog_->findChild<QLineEdit*>(name);
        ASSERT_NE(e, nullptr) << name;
        e->setText(text);
    }
    void click(const char* name) {
        auto* b = dialog_->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        // findChild also finds widgets on hidden pages, so without this check a click could go to
        // a button the user cannot see.
        ASSERT_TRUE(b->isVisible()) << name << " is not on the page shown";
        QTest::mouseClick(b, Qt::LeftButton);
    }

    ScratchDir dir_;
    fs::path saved_;
    std::unique_ptr<ControlDialog> dialog_;
};

TEST_F(ControlDialogTest, NinePagesAsSpelt) {
    EXPECT_EQ(dialog_->windowTitle(), "Handemu Emulator Control");
    EXPECT_FALSE(dialog_->isModal());
    QStringList tabs;
    for (int i = 0; i < dialog_->tabs()->count(); ++i) tabs << dialog_->tabs()->tabText(i);
    // Compared letter for letter and in order, because the other tests choose pages by index: 3 is
    // Call Receive, for example.
    EXPECT_EQ(tabs, (QStringList{"SMS Meaage", "RSSI", "Battery", "Call Receive", "Serial",
                                 "System Message", QString::fromUtf8("플랫폼 SMS"), "Alarm",
                                 QString::fromUtf8("브라우저 연동")}));
    EXPECT_EQ(dialog_->tabs()->currentIndex(), 0);
}

struct Fill {
    const char* field;
    QString text;
};
// One use of a page: fields to fill, buttons to press in order, and what must follow on the
// console, in the event queue and in the store.
struct ButtonCase {
    const char* what;
    int tab;
    std::vector<Fill> fills;
    std::vector<std::string> buttons;
    // The complete output of the clicks; empty means that the press must print nothing.
    std::string console;
    std::vector<Words> records;
    std::vector<std::pair<int32_t, std::string>> stored; // read type, text, read in turn
    // Runs after the new dialog is shown and before its fields are filled; after runs once the
    // store has been read.
    std::function<void()> before = nullptr;
    std::function<void()> after = nullptr;
};

// Bars the name "listed" from events: plugging it still prints its line but posts nothing and
// stores nothing.
void listDevice() {
    MH_sysNoEvtAdd("listed");
}
// Reports an active data call, which turns an incoming call into a notice: the line becomes [CALL
// NOTI] and the third word 2 instead of 0.
void dataCall() {
    HandsetStateSources s;
    s.dataCallActive = [] { return int32_t{1}; };
    MH_sysSetStateSources(s);
}

std::vector<ButtonCase> buttonCases() {
    // Some rows show how typed text is split up. Alarm index "12x" is printed as typed, but 12
    // goes into the event and the store. A platform SMS prints its payload twice and ignores
    // pltText, while the phone number reaches just the store, after a semicolon. Normal and urgent
    // SMS differ in their console line and post the same words. Rows with a required field left
    // empty expect neither output nor events.
    std::vector<ButtonCase> cases = {
        {"normal SMS",
         0,
         {{"smsText", "Hello"}, {"smsCallback", "0101234"}},
         {"normalSend"},
         "[sms]Hello:0101234\n",
         {{-2, 4, 0, 1, 4098}},
         {}},
        {"urgent SMS in Korean",
         0,
         {{"smsText", QString::fromUtf8("안녕")}, {"smsCallback", "1"}},
         {"urgentSend"},
         "[Urgent sms]안녕:1\n",
         {{-2, 4, 0, 1, 4098}},
         {}},
        {"SMS without text",
         0,
         {{"smsCallback", "0101234"}},
         {"normalSend", "urgentSend"},
         "",
         {},
         {}},
        {"vibrate", 3, {}, {"vibrate"}, "vibrate 3second!\n", {}, {}},
        {"call", 3, {}, {"call"}, "[INCOMING CALL]\n", {{-2, 7, 0, kNoText}}, {{0, "empty"}}},
        {"call on a data call",
         3,
         {},
         {"call"},
         "[CALL NOTI]\n",
         {{-2, 7, 2, kNoText}},
         {},
         dataCall},
        {"incoming call", 3, {}, {"incomingCall"}, "[INCOMING CALL]\n", {{-2, 7, 0, kNoText}}, {}},
        {"caller number",
         3,
         {{"callerId", "0101234"}},
         {"callerNum"},
         "[INCOMING CALL]\n[CALL NUM]\n",
         {{-2, 7, 0, kNoText}, {-2, 7, 3, kPartCallerNumber}},
         {{0, "0101234"}, {0, "empty"}}},
        {"caller number on a data call",
         3,
         {{"callerId", "0101234"}},
         {"callerNum"},
         "[CALL NOTI]\n[CALL NUM]\n",
         {{-2, 7, 2, kNoText}, {-2, 7, 3, kPartCallerNumber}},
         {{0, "0101234"}},
         dataCall},
        {"abort call",
         3,
         {},
         {"abortCall"},
         "[CALL ABORT]\n",
         {{-2, 7, 5, kNoText}},
         {{0, "empty"}}},
        {"plug",
         4,
         {{"deviceName", "modem"}},
         {"plug"},
         "[SERIAL DEVICE PLUGGED!]\n",
         {{-2, 33, 0, kPartDeviceName, kNoText}},
         {{2, "modem"}}},
        {"plug of a listed device",
         4,
         {{"deviceName", "listed"}},
         {"plug"},
         "[SERIAL DEVICE PLUGGED!]\n",
         {},
         {{2, "empty"}},
         listDevice},
        {"plug, then unplug",
         4,
         {{"deviceName", "modem"}},
         {"plug", "unplug"},
         "[SERIAL DEVICE PLUGGED!]\n[SERIAL DEVICE UNPLUGGED!]\n",
         {{-2, 33, 0, kPartDeviceName, kNoText}, {-2, 33, 1, kPartDeviceName, kNoText}},
         {{2, "empty"}}},
        {"unplug checks the name plugged last",
         4,
         {{"deviceName", "listed"}},
         {"plug", "unplug"},
         "[SERIAL DEVICE PLUGGED!]\n[SERIAL DEVICE UNPLUGGED!]\n",
         {},
         {},
         listDevice},
        {"system message",
         5,
         {{"systemMessage", "Hi"}},
         {"pass"},
         "[SYSTEM MESSAGE FIRED!]Hi\n",
         {{-2, 38, 0, kPartSystemMessages, kNoText}},
         {{6, "Hi"}, {6, "empty"}}},
        {"platform SMS",
         6,
         {{"pltText", "unused"},
          {"pltModule", "7"},
          {"pltPayload", "HELLO"},
          {"pltPhone", "0101234"}},
         {"pltSend"},
         "[PLT sms]7:HELLO:HELLO\n",
         {{-2, 35, 0, kPartPlatformMessages, kPartPlatformMessages}},
         {{4, "7:HELLO;0101234"}, {4, "empty"}}},
        {"platform SMS without a module", 6, {{"pltPayload", "HELLO"}}, {"pltSend"}, "", {}, {}},
        {"platform SMS without a payload", 6, {{"pltModule", "7"}}, {"pltSend"}, "", {}, {}},
        {"alarm",
         7,
         {{"alarmIndex", "12x"}, {"alarmText", "Wake"}},
         {"alarmSend"},
         "[ALARM FIRED!]12x,Wake\n",
         {{-2, 32, 0, 12, kPartAlarms}},
         {{9, "12;Wake"}}},
        {"alarm without text", 7, {{"alarmIndex", "3"}}, {"alarmSend"}, "", {}, {}},
        {"alarm without index", 7, {{"alarmText", "Wake"}}, {"alarmSend"}, "", {}, {}},
        {"browser",
         8,
         {{"browserUrl", "http://a/"}, {"browserCookie", "c=1"}},
         {"browserSend"},
         "[PLT sms]http://a/:c=1\n",
         {{-2, 34, 0, kPartBrowserUrl, kPartBrowserCookie}},
         {{3, "http://a/"}, {8, "c=1"}}},
        {"browser without URL", 8, {{"browserCookie", "c=1"}}, {"browserSend"}, "", {}, {}},
    };
    // The level buttons: {which, level} through the annunciator event.
    struct Levels {
        const char* name;
        const char* line;
        const char* key;
        // which is the third word of the event: 0 for RSSI and 1 for the battery. Levels run from
        // 0 to max inclusive.
        int32_t which, max, tab;
    };
    // Adds 6 cases for RSSI, levels 0 to 5, and 4 for the battery, levels 0 to 3.
    for (const Levels& l : {Levels{"rssi", "[RSSI] change:", "RSSILEVEL", 0, 5, 1},
                            Levels{"battery", "[Battery] change:", "BATTERYLEVEL", 1, 3, 2}}) {
        for (int32_t n = 0; n <= l.max; ++n) {
            // Strings of their own, captured by value below, because the checks run long after
            // this loop has ended.
            std::string level = std::to_string(n), key = l.key;
            // Filled by position: the two empty entries are the fields and the stored texts, and
            // the null is before.
            cases.push_back({l.name,
                             l.tab,
                             {},
                             {l.name + level},
                             l.line + level + "\n",
                             {{-1, 8, l.which, n}},
                             {},
                             nullptr,
                             [level, key] { EXPECT_EQ(property(key.c_str()), level); }});
        }
    }
    return cases;
}

// Runs each case from a clean state and compares all its traces. The events are read straight from
// the system queue, so their words are seen before a receiver could change or use them.
TEST_F(ControlDialogTest, EveryButtonPrintsItsLineAndPostsItsWords) {
    for (const ButtonCase& c : buttonCases()) {
        SCOPED_TRACE(std::string(c.what) + " " + c.buttons[0]);
        // A new dialog for each case, so text typed for one cannot reach the next.
        dialog_ = std::make_unique<ControlDialog>(nullptr);
        dialog_->show();
        if (c.before) c.before();
        showPage(c.tab);
        for (const Fill& f : c.fills) setField(f.field, f.text);
        // Captures the clicks alone; what the preparation prints is left out.
        testing::internal::CaptureStdout();
        for (const std::string& b : c.buttons) click(b.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
        std::vector<Words> records = drainRecords();
        EXPECT_EQ(records, c.records);
        // Texts travel as store parts: no word is an address.
        for (const Words& r : records)
            for (int32_t w : r) EXPECT_LT(std::abs(int64_t{w}), 1 << 16);
        // Comes after the queue check and in the order listed, since a read may take the text out
        // of the store.
        for (const auto& [type, text] : c.stored) EXPECT_EQ(stored(type), text) << type;
        if (c.after) c.after();
        // SetUp runs once for the whole table, so what a case changed is undone here: the data
        // call, the device list, the queue and the store.
        MH_sysSetStateSources({});
        fs::remove("W/oemdev");
        resetEventQueue();
        phoneEventStoreReset();
    }
}

// A field read with limit n gives at most n - 1 bytes.
TEST_F(ControlDialogTest, FieldsAreReadUpToTheirLimits) {
    struct Case {
        int tab;
        const char* field;
        int limit;
        std::vector<Fill> others;
        const char* button;
        // Fields whose full text does not appear on the console are measured in the store instead.
        int32_t readType; // -1: the longest run of x on the console
    } cases[] = {
        {0, "smsText", 255, {}, "normalSend", -1},
        {0, "smsCallback", 14, {{"smsText", "t"}}, "normalSend", -1},
        {3, "callerId", 16, {}, "callerNum", kPartCallerNumber},
        {4, "deviceName", 255, {}, "plug", kPartDeviceName},
        {5, "systemMessage", 255, {}, "pass", -1},
        {6, "pltModule", 255, {{"pltPayload", "p"}}, "pltSend", -1},
        {6, "pltPayload", 255, {{"pltModule", "m"}}, "pltSend", -1},
        {6,
         "pltPhone",
         32,
         {{"pltModule", "m"}, {"pltPayload", "p"}},
         "pltSend",
         kPartPlatformMessages},
        {7, "alarmIndex", 255, {{"alarmText", "t"}}, "alarmSend", -1},
        {7, "alarmText", 255, {{"alarmIndex", "1"}}, "alarmSend", -1},
        {8, "browserUrl", 255, {}, "browserSend", kPartBrowserUrl},
        {8, "browserCookie", 255, {{"browserUrl", "u"}}, "browserSend", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        showPage(c.tab);
        for (const Fill& f : c.others) setField(f.field, f.text);
        // 300 characters exceed the largest limit, 255, so each field has something to cut.
        setField(c.field, QString(300, 'x'));
        testing::internal::CaptureStdout();
        click(c.button);
        std::string text = testing::internal::GetCapturedStdout();
        if (c.readType >= 0) text = stored(c.readType);
        size_t longest = 0, run = 0;
        // Takes the longest unbroken run of x, which separates the field from the text around it.
        // For the payload, printed twice as m:xxx:xxx, the colon ends the first run, so the result
        // is the length of one copy and not of both.
        for (char ch : text) longest = std::max(longest, run = ch == 'x' ? run + 1 : 0);
        EXPECT_EQ(longest, size_t(c.limit - 1));
        // The dialog is shared by these rows, so the fields are emptied before the next one.
        for (const auto& f : c.others) setField(f.field, "");
        setField(c.field, "");
        phoneEventStoreReset();
        resetEventQueue();
    }
}

// The dialog's events reach a running Jlet: the RSSI through its display's listener, a
// system message through its route.
TEST(ControlDialogJlet, RssiAndASystemMessageReachTheJletsListeners) {
    // This test has no fixture, so it binds the font library and resets the queue and the store
    // itself.
    ASSERT_EQ(fontLibraryBindIn(BOX_FONT_DIR, "boxFont.so"), 0);
    resetEventQueue();
    phoneEventStoreReset();
    // Atomic because the VM prints on its own thread while this one polls.
    std::atomic<bool> ready{false}, heard{false};
    // Registered before the VM starts, so the line cannot be missed.
    whenConsoleShows("ready", 1, [&] { ready = true; });
    whenConsoleShows("annunciator 0 3", 1, [&] { heard = true; });
    VmRunResult result;
    std::thread vm([&] {
        VmRunOptions o;
        o.classPath = JAVA_CLASSES_DIR;
        o.mainClass = "org.kwis.msp.lcdui.Main";
        o.arguments = "jlet.Control";
        result = runVm(o);
    });
    ControlDialog dialog(nullptr);
    dialog.show();
    // The Jlet must be running before the first click, or the output would not have the order
    // expected below. The wait also keeps the dialog's event loop turning.
    bool started = QTest::qWaitFor([&] { return ready.load(); }, 30000);
    if (started) {
        dialog.tabs()->setCurrentIndex(1);
        QTest::mouseClick(dialog.findChild<QPushButton*>("rssi3"), Qt::LeftButton);
        // Waiting for the RSSI line before sending the message fixes the order of the two in the
        // output.
        EXPECT_TRUE(QTest::qWaitFor([&] { return heard.load(); }, 30000));
        dialog.tabs()->setCurrentIndex(5);
        dialog.findChild<QLineEdit*>("systemMessage")->setText("Hi");
        QTest::mouseClick(dialog.findChild<QPushButton*>("pass"), Qt::LeftButton);
    }
    // The thread writes result, so the assertions wait until it has ended.
    vm.join();
    ASSERT_TRUE(started) << result.console;
    // The numbers on the system event line are the posted words after the leading -2: 38, 0, the
    // store part 6, and -1 where there is no second text.
    EXPECT_EQ(programOutput(result.console), "lcdui.Main Start :jlet.Control\n"
                                             "ready\n"
                                             "[RSSI] change:3\n"
                                             "annunciator 0 3\n"
                                             "[SYSTEM MESSAGE FIRED!]Hi\n"
                                             "system event 38 0 6 -1\n"
                                             "Jlet notifyDestoryed\n");
    // The event carried just the store part, and this Jlet did not read the text, so it is still
    // there.
    EXPECT_EQ(stored(kPartSystemMessages), "Hi");
}

// Short messages from the dialog reach a Jlet, which reads the first through the store's
// channel; the eleventh is refused without an event.
TEST(ControlDialogJlet, AJletReadsTheDialogsShortMessagesAndTheEleventhIsRefused) {
    ASSERT_EQ(fontLibraryBindIn(BOX_FONT_DIR, "boxFont.so"), 0);
    resetEventQueue();
    phoneEventStoreReset();
    std::atomic<bool> ready{false}, read{false};
    whenConsoleShows("ready", 1, [&] { ready = true; });
    // Fires on the Jlet's report of the first message, whatever it contains.
    whenConsoleShows("read ", 1, [&] { read = true; });
    VmRunResult result;
    std::thread vm([&] {
        VmRunOptions o;
        o.classPath = JAVA_CLASSES_DIR;
        o.mainClass = "org.kwis.msp.lcdui.Main";
        o.arguments = "jlet.Sms";
        result = runVm(o);
    });
    ControlDialog dialog(nullptr);
    dialog.show();
    bool started = QTest::qWaitFor([&] { return ready.load(); }, 30000);
    if (started) {
        dialog.tabs()->setCurrentIndex(0);
        // 40 characters, of which the Jlet's report is expected to show the first 10.
        dialog.findChild<QLineEdit*>("smsText")->setText("abcdefghijklmnopqrstuvwxyz0123456789ABCD");
        dialog.findChild<QLineEdit*>("smsCallback")->setText("0101234567");
        QTest::mouseClick(dialog.findChild<QPushButton*>("normalSend"), Qt::LeftButton);
        // The first message has been read before the other ten are sent; the expected refusal
        // shows that reading it does not free a place.
        EXPECT_TRUE(QTest::qWaitFor([&] { return read.load(); }, 30000));
        // With the one above this makes 11 messages: 10 are kept and the last is refused.
        for (int i = 0; i < 10; i++)
            QTest::mouseClick(dialog.findChild<QPushButton*>("urgentSend"), Qt::LeftButton);
        // The system message comes after every event the clicks posted.
        dialog.tabs()->setCurrentIndex(5);
        dialog.findChild<QLineEdit*>("systemMessage")->setText("end");
        // Ends the run: the Jlet then prints its count of events, and the join below can return.
        QTest::mouseClick(dialog.findChild<QPushButton*>("pass"), Qt::LeftButton);
    }
    vm.join();
    ASSERT_TRUE(started) << result.console;
    const std::string out = programOutput(result.console);
    EXPECT_NE(out.find("read 10 0101234567 abcdefghij\n"), std::string::npos) << out;
    // The refusal follows the line of the message that caused it, so the dialog prints a message
    // before trying to store it.
    EXPECT_NE(out.find(":0101234567\n[SMS] Message Buffer is Full!\n"), std::string::npos) << out;
    size_t full = 0;
    // Counts the refusals, going on one character after each match; exactly one shows that the ten
    // before it were accepted.
    for (size_t at = out.find("Message Buffer is Full"); at != std::string::npos;
         at = out.find("Message Buffer is Full", at + 1))
        full++;
    EXPECT_EQ(full, 1u);
    // Ten events for eleven messages: the refused one posted none.
    EXPECT_NE(out.find("events 10\n"), std::string::npos) << out;
}

} // namespace
