// The launcher: its profile files written and read byte for byte, the names that reach
// "WIPIProFiles", and the dialog driven with clicks (opening, Run's checks and message boxes,
// the file dialogs, Exit).
#include "handset/launcher_profile.h"
#include "handset/qt/launcher_dialog.h"
#include "tests/handset/qt_test_app.h"
#include "tests/handset/scratch_dir.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Reads through the stream buffer in binary mode, so NUL bytes inside the records survive. A file
// that cannot be opened also gives "", the same as an empty one; a test that must tell the two
// apart has to check that the file exists.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next line reads it. Older contents are replaced, but a missing folder is not created:
// callers make "WIPIProFiles" first.
void writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs in a scratch folder: profiles live in the current directory.
class InScratchFolder : public ::testing::Test {
protected:
    // The old folder is remembered before the change and restored in TearDown, which runs before
    // dir_ is destroyed. The current directory belongs to the whole process, so two of these tests
    // cannot run side by side in one process.
    void SetUp() override {
        saved_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    void TearDown() override { fs::current_path(saved_); }
    ScratchDir dir_;
    fs::path saved_;
};

using LauncherProfile = InScratchFolder;

// Each record is '#', a tag (0 JAR path, 1 heap, 4 Jlet), a length that counts the NUL, then the
// text and its NUL: "app.jar" has 7 characters, so its length is 8. An empty field writes no
// record.
TEST_F(LauncherProfile, SaveWritesTheRecordsAndTheSettings) {
    const std::string tooSmall =
        "오류: Heap크기는 최소 90KB이상이어야 합니다.기본 크기(512KB)를 사용하겠습니다.\n";
    const std::string tooLarge = "오류: Heap크기는 최대  1024KB까지 사용하실 수 있습니다.기본 "
                                 "크기(1024KB)를 사용하겠습니다.\n";
    // The byte strings are split after the length on purpose: a hex escape takes every hex digit
    // that follows, so "\x04" and "512" in one literal would read as a single escape. The s suffix
    // keeps the NULs, which a plain literal converted to a string would end at.
    struct Case {
        LauncherFields fields; // JAR path, Jlet, heap
        std::string bytes;
        std::string console;
        // In bytes, while the field holds KB: 600 becomes 614400. A heap out of range is replaced
        // both here and in the file, 50 by 512 and 2000 by 1024, and an empty one gives 512 KB
        // here but no record.
        int32_t heapSize;
        std::string argumentText;
    } cases[] = {
        {{"app.jar", "Hello", "600"},
         "\x23\x00\x08"s
         "app.jar\0"s
         "\x23\x01\x04"s
         "600\0"s
         "\x23\x04\x06"s
         "Hello\0"s,
         "",
         600 * 1024,
         "Hello"},
        {{"", "", "50"},
         "#\x01\x04"
         "512\0"s,
         tooSmall,
         512 * 1024,
         "com.wnx.apm.ApmJlet"},
        {{"", "", "2000"},
         "#\x01\x05"
         "1024\0"s,
         tooLarge,
         1024 * 1024,
         "com.wnx.apm.ApmJlet"},
        // Read in 64 bits: 4194394 KB does not wrap to 90 KB.
        {{"", "", "4194394"},
         "#\x01\x05"
         "1024\0"s,
         tooLarge,
         1024 * 1024,
         "com.wnx.apm.ApmJlet"},
        {{"app.jar", "Hello", ""},
         "#\x00\x08"s
         "app.jar\0"s
         "#\x04\x06"
         "Hello\0"s,
         "",
         512 * 1024,
         "Hello"},
        {{"", "", ""}, "", "", 512 * 1024, "com.wnx.apm.ApmJlet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields.jarPath + "|" + c.fields.jletName + "|" + c.fields.heapSize);
        // Does nothing from the second case on, when the folder is there already. The cases share
        // "case.vk" too, so each save has to replace the longer or shorter file of the case
        // before.
        fs::create_directory(kProfileFolder);
        StartupSettings settings;
        settings.heapSizeGiven = true;
        testing::internal::CaptureStdout();
        EXPECT_TRUE(profileSave(c.fields, "case.vk", settings));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
        EXPECT_EQ(fileBytes("WIPIProFiles/case.vk"), c.bytes);
        EXPECT_EQ(settings.classPath, c.fields.jarPath);
        EXPECT_EQ(settings.heapSize, c.heapSize);
        EXPECT_TRUE(settings.heapSizeGiven); // saving leaves the flag alone
        EXPECT_EQ(settings.mainClass, "org.kwis.msp.lcdui.Main");
        EXPECT_EQ(settings.argumentText, c.argumentText);
    }
}

TEST_F(LauncherProfile, NamesKeepTheirLastComponentInsideTheFolder) {
    struct Case {
        const char* chosen;
        const char* name; // "" when refused
    } cases[] = {
        {"../x/p", "p.vk"}, {"/home/u/WIPIProFiles/q.vk", "q.vk"},
        {"a.b", "a.b"},     {".hidden", ".hidden.vk"},
        {"..", ""},         {".", ""},
        {"", ""},           {"dir/", ""},
        {"a/..", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(profileNameOfChoice(c.chosen), c.name) << c.chosen;

    // Sets up a place where an escape would succeed: seen from sub/WIPIProFiles, "../x/p" is
    // sub/x/p, and that folder exists. A save that joined the whole path would therefore leave a
    // file at "x/p" instead of failing unnoticed.
    fs::create_directories("WIPIProFiles");
    fs::create_directories("sub/x");
    fs::current_path("sub");
    fs::create_directories("WIPIProFiles");
    StartupSettings settings;
    LauncherFields fields{"a.jar", "J", ""};
    EXPECT_TRUE(profileSave(fields, "../x/p", settings));
    // The file is "p", not "p.vk": profileSave cuts the path down but adds no ending. That is done
    // by profileNameOfChoice.
    EXPECT_TRUE(fs::exists("WIPIProFiles/p"));
    EXPECT_FALSE(fs::exists("x/p") || fs::exists("../x/p"));
    for (const char* refused : {"..", ".", "", "WIPIProFiles/.."}) {
        EXPECT_FALSE(profileSave(fields, refused, settings)) << refused;
        EXPECT_FALSE(profileLoad(fields, refused)) << refused;
    }
    // Only "p" is there, so the refused names left no file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator("WIPIProFiles"), {}), 1);
}

TEST_F(LauncherProfile, LoadStopsAndEmptiesByItsRules) {
    // Every case starts from these values, so a field that was kept can be told from one that was
    // emptied.
    const LauncherFields old{"old.jar", "OldJlet", "300"};
    // Two ways to stop: a wrong start byte or the unknown tag 5 leaves the fields not yet loaded
    // at their old values, while the end of the data, whether clean or in the middle of a record,
    // empties them. Both still return true; only the missing file returns false.
    struct Case {
        const char* what;
        // A length of 255 without a NUL yields 254 characters, as the last byte gives way to the
        // terminator. A text cut short is dropped whole: length 9 with only "Hel" present gives an
        // empty Jlet, not "Hel".
        std::string bytes;
        LauncherFields expected; // JAR path, Jlet, heap
    } cases[] = {
        {"all three",
         "#\x00\x06"s
         "a.jar\0"s
         "#\x01\x04"
         "600\0"s
         "#\x04\x03"
         "Hi\0"s,
         {"a.jar", "Hi", "600"}},
        {"no tag 4 empties the Jlet",
         "#\x00\x06"s
         "a.jar\0"s
         "#\x01\x04"
         "600\0"s,
         {"a.jar", "", "600"}},
        {"tags 2 and 3 have no body",
         "#\x02#\x03#\x04\x03"
         "Hi\0"s,
         {"", "Hi", ""}},
        {"a bad record start keeps the rest",
         "#\x00\x06"s
         "a.jar\0"s
         "X#\x04\x03"
         "Hi\0"s,
         {"a.jar", "OldJlet", "300"}},
        {"tag 5 keeps the rest",
         "#\x04\x03"
         "Hi\0"s
         "#\x05\x02"
         "x\0"s,
         {"old.jar", "Hi", "300"}},
        {"a cut text empties what was not loaded",
         "#\x00\x06"s
         "a.jar\0"s
         "#\x04\x09"
         "Hel",
         {"a.jar", "", ""}},
        {"a cut record head", "#\x01", {"", "", ""}},
        {"an empty profile", "", {"", "", ""}},
        {"255 bytes without their NUL",
         "#\x04\xff" + std::string(255, 'J'),
         {"", std::string(254, 'J'), ""}},
        {"a text ends at its NUL",
         "#\x04\x06"
         "ab\0cd\0"s,
         {"", "ab", ""}},
        {"the last of two records wins",
         "#\x04\x02"
         "a\0"s
         "#\x04\x02"
         "b\0"s,
         {"", "b", ""}},
    };
    fs::create_directory(kProfileFolder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes("WIPIProFiles/case.vk", c.bytes);
        LauncherFields fields = old;
        EXPECT_TRUE(profileLoad(fields, "case.vk"));
        EXPECT_EQ(fields.jarPath, c.expected.jarPath);
        EXPECT_EQ(fields.jletName, c.expected.jletName);
        EXPECT_EQ(fields.heapSize, c.expected.heapSize);
    }
    LauncherFields fields = old;
    EXPECT_FALSE(profileLoad(fields, "missing.vk"));
    EXPECT_EQ(fields.jletName, "OldJlet");
}

// ---- The dialog -----------------------------------------------------------------------------

struct Box {
    std::string text, title;
    QMessageBox::Icon icon;
};
struct Choice {
    FileChoice kind;
    std::string folder;
    QStringList filters;
};
struct UiRecorder {
    std::vector<Box> boxes;
    std::vector<Choice> choices;
    std::vector<QString> answers; // what the file dialogs answer, in turn
    std::vector<int> exits;
};
// The recorder of the running test. The callbacks capture nothing and reach it through this
// pointer, so they may be called only between the fixture's SetUp and TearDown.
UiRecorder* g_ui = nullptr;

LauncherUi recordingUi() {
    LauncherUi ui;
    ui.chooseFile = [](QWidget*, FileChoice kind, const QString& folder,
                       const QStringList& filters) {
        g_ui->choices.push_back({kind, folder.toStdString(), filters});
        // Once the prepared answers are used up, the empty string stands for a cancelled file
        // dialog.
        QString answer = g_ui->answers.empty() ? QString() : g_ui->answers.front();
        if (!g_ui->answers.empty()) g_ui->answers.erase(g_ui->answers.begin());
        return answer;
    };
    ui.messageBox = [](QWidget*, const QString& text, const QString& title,
                       QMessageBox::Icon icon) {
        g_ui->boxes.push_back({text.toStdString(), title.toStdString(), icon});
    };
    // Returns instead of ending the process, so the dialog's code runs on after an exit request
    // and one test can ask for several exits.
    ui.exit = [](int status) { g_ui->exits.push_back(status); };
    return ui;
}

class LauncherDialogTest : public InScratchFolder {
protected:
    void SetUp() override {
        InScratchFolder::SetUp();
        g_ui = &ui_;
        launcherSetUi(recordingUi());
    }
    // The dialog goes first, while the recorder is still installed. With an empty LauncherUi an
    // exit request ends the process, which would take the whole test run with it.
    void TearDown() override {
        dialog_.reset();
        launcherSetUi({});
        g_ui = nullptr;
        InScratchFolder::TearDown();
    }
    // Shown with show(), not exec(), so the test goes on although the dialog is modal. Settings
    // and profile files must be prepared before the call. On a second call the new dialog is built
    // before the old one is destroyed.
    LauncherDialog& open() {
        dialog_ = std::make_unique<LauncherDialog>(nullptr, settings_);
        dialog_->show();
        return *dialog_;
    }
    QLineEdit* edit(const char* name) { return dialog_->findChild<QLineEdit*>(name); }
    // A missing button ends only this helper, not the calling test, because ASSERT_NE just returns
    // from the function it is in.
    void click(const char* name) {
        QPushButton* b = dialog_->findChild<QPushButton*>(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    void fill(const LauncherFields& f) {
        edit("jarPath")->setText(QString::fromStdString(f.jarPath));
        edit("jletName")->setText(QString::fromStdString(f.jletName));
        edit("heapSize")->setText(QString::fromStdString(f.heapSize));
    }

    UiRecorder ui_;
    // The dialog writes its outcome here, so this is declared before dialog_ and outlives it.
    StartupSettings settings_;
    std::unique_ptr<LauncherDialog> dialog_;
};

TEST_F(LauncherDialogTest, OpeningInAnEmptyFolderMakesTheFoldersAndAnEmptyDefaultProfile) {
    LauncherDialog& d = open();
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Handemu 에뮬레이터"));
    EXPECT_TRUE(d.isModal());
    EXPECT_TRUE(fs::is_directory("WIPIProFiles"));
    EXPECT_TRUE(fs::is_directory("WIPISkines"));
    // An ASSERT, because file_size throws when the file is missing.
    ASSERT_TRUE(fs::exists("WIPIProFiles/default.vk"));
    EXPECT_EQ(fs::file_size("WIPIProFiles/default.vk"), 0u);
    for (const char* name : {"jarPath", "jletName", "heapSize"}) {
        ASSERT_NE(edit(name), nullptr);
        EXPECT_TRUE(edit(name)->text().isEmpty()) << name;
        // The longest text a record can carry: 254 characters and the NUL make 255, the largest
        // value of the length byte.
        EXPECT_EQ(edit(name)->maxLength(), 254) << name;
    }
    EXPECT_EQ(d.findChild<QLabel*>("version")->text(), "Ver. 1, 1, 1, 3");
    std::vector<QString> buttons;
    for (const char* name : {"browse", "run", "exit", "loadProfile", "saveProfile"})
        buttons.push_back(d.findChild<QPushButton*>(name)->text());
    EXPECT_EQ(buttons,
              (std::vector<QString>{"...", QString::fromUtf8("실행"), QString::fromUtf8("종료"),
                                    QString::fromUtf8("설정읽기"), QString::fromUtf8("설정저장")}));
    EXPECT_TRUE(d.findChild<QPushButton*>("run")->isDefault());
}

// The profile has no heap record, so that field ends up empty. The byte comparison at the end
// shows that an existing default profile is not written again on opening.
TEST_F(LauncherDialogTest, OpeningLoadsTheDefaultProfileAndLeavesIt) {
    fs::create_directory("WIPIProFiles");
    const std::string bytes = "#\x00\x06"s
                              "a.jar\0"s
                              "#\x04\x03"
                              "Hi\0"s;
    writeBytes("WIPIProFiles/default.vk", bytes);
    open();
    EXPECT_EQ(edit("jarPath")->text(), "a.jar");
    EXPECT_EQ(edit("jletName")->text(), "Hi");
    EXPECT_EQ(edit("heapSize")->text(), "");
    EXPECT_EQ(fileBytes("WIPIProFiles/default.vk"), bytes);
}

TEST_F(LauncherDialogTest, RunChecksTheHeapAndTheJlet) {
    const Box tooSmall{"Heap크기는 최소 90KB이상이어야 합니다.", "오류", QMessageBox::Warning};
    const Box tooLarge{"Heap크기는 최대  1024KB까지 사용하실 수 있습니다.", "오류",
                       QMessageBox::Warning};
    // This title has a space in it, unlike the "오류" of the heap boxes. The loop below uses that
    // difference to tell the two kinds of refusal apart.
    const Box noJlet{"실행할 Jlet이 지정되지 않았습니다.", "오 류", QMessageBox::Critical};
    struct Case {
        std::string heap, jlet;
        std::vector<Box> boxes; // none: Run goes on
        // The zeros of the refused rows are never compared. The others are KB times 1024: 90 gives
        // 92160, and an empty field gives 512 * 1024 = 524288 with the flag cleared. The row
        // without a Jlet shows that the heap is stored before the Jlet is checked.
        int32_t heapSize;
        bool heapGiven;
    } cases[] = {
        {"89", "Hello", {tooSmall}, 0, false},      {"1025", "Hello", {tooLarge}, 0, false},
        {"4194394", "Hello", {tooLarge}, 0, false}, {"90", "Hello", {}, 92160, true},
        {"1024", "Hello", {}, 1048576, true},       {"", "Hello", {}, 524288, false},
        {"600", "", {noJlet}, 600 * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heap + "|" + c.jlet);
        ui_.boxes.clear();
        settings_ = StartupSettings{};
        settings_.heapSizeGiven = true; // a heap given before must not survive an empty field
        settings_.heapSize = 0;
        open();
        fill({"app.jar", c.jlet, c.heap});
        testing::internal::CaptureStdout();
        click("run");
        std::string console = testing::internal::GetCapturedStdout();
        // Must be an ASSERT: the loop below indexes both lists by the expected size.
        ASSERT_EQ(ui_.boxes.size(), c.boxes.size());
        for (size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(ui_.boxes[i].text, c.boxes[i].text);
            EXPECT_EQ(ui_.boxes[i].title, c.boxes[i].title);
            EXPECT_EQ(ui_.boxes[i].icon, c.boxes[i].icon);
        }
        bool heapRefused = !c.boxes.empty() && c.boxes[0].title == "오류";
        EXPECT_EQ(dialog_->isVisible(), !c.boxes.empty()); // a box keeps the dialog open
        // Rejected is also the result of a dialog that has not finished, so for the refused cases
        // it means that accept was not reached.
        EXPECT_EQ(dialog_->result(), c.boxes.empty() ? QDialog::Accepted : QDialog::Rejected);
        // The skin line comes after the heap check and before the Jlet check: a refused heap
        // prints nothing, a missing Jlet still prints it.
        EXPECT_EQ(console, heapRefused ? "" : "skin profile is WIPISkines/default.skin\n");
        // Checked ahead of the continue, as the JAR path is stored even when the heap is refused.
        EXPECT_EQ(settings_.classPath, "app.jar");
        if (heapRefused) continue;
        EXPECT_EQ(settings_.heapSize, c.heapSize);
        EXPECT_EQ(settings_.heapSizeGiven, c.heapGiven);
        EXPECT_EQ(settings_.skinPath, "WIPISkines/default.skin");
        if (!c.boxes.empty()) continue;
        EXPECT_EQ(settings_.mainClass, "org.kwis.msp.lcdui.Main");
        EXPECT_EQ(settings_.argumentText, "Hello");
    }
    EXPECT_TRUE(ui_.exits.empty());
}

TEST_F(LauncherDialogTest, FileDialogsTakeOnlyTheChosenNameIntoTheProfileFolder) {
    const QStringList profiles{"Profile File (*.vk)", QString::fromUtf8("모든 파일(*.*) (*)")};
    open();
    // Makes "../x/p", taken from inside the profile folder, a path that could really be written,
    // so the check for "x/p" below means something.
    fs::create_directories("x");
    // Used up in this order: browse, save, load, save, load. "../x/p" and "/elsewhere/p" both come
    // down to "p.vk", so the load reads back what the save wrote.
    ui_.answers = {"/some/where/app.jar", "../x/p", "/elsewhere/p", "..", ""};

    click("browse");
    EXPECT_EQ(edit("jarPath")->text(), "/some/where/app.jar");
    fill({"/some/where/app.jar", "Hello", "600"});
    click("saveProfile");
    // The path has 19 characters and its NUL, hence the length 0x14 = 20.
    EXPECT_EQ(fileBytes("WIPIProFiles/p.vk"), "#\x00\x14/some/where/app.jar\0"s
                                              "#\x01\x04"
                                              "600\0"s
                                              "#\x04\x06"
                                              "Hello\0"s);
    EXPECT_FALSE(fs::exists("x/p.vk") || fs::exists("x/p"));

    // Emptied so that the values seen after the load can only come from the file.
    fill({"", "", ""});
    click("loadProfile");
    EXPECT_EQ(edit("jletName")->text(), "Hello");
    EXPECT_EQ(edit("heapSize")->text(), "600");

    click("saveProfile"); // ".." names no file
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "\"..\" names no profile file.");
    // The two files are "default.vk", made on opening, and "p.vk"; the refused name added none.
    EXPECT_EQ(std::distance(fs::directory_iterator("WIPIProFiles"), {}), 2);
    click("loadProfile"); // cancelled
    EXPECT_EQ(edit("jletName")->text(), "Hello");

    std::string profileFolder = (fs::current_path() / "WIPIProFiles").string();
    ASSERT_EQ(ui_.choices.size(), 5u);
    EXPECT_EQ(ui_.choices[0].kind, FileChoice::Open);
    EXPECT_EQ(ui_.choices[0].filters,
              (QStringList{"JAR File (*.jar)", QString::fromUtf8("모든 파일(*.*) (*)")}));
    EXPECT_EQ(ui_.choices[1].kind, FileChoice::Save);
    EXPECT_EQ(ui_.choices[1].folder, profileFolder);
    EXPECT_EQ(ui_.choices[1].filters, profiles);
    EXPECT_EQ(ui_.choices[2].kind, FileChoice::Open);
    EXPECT_EQ(ui_.choices[2].filters, profiles);
}

TEST_F(LauncherDialogTest, ExitAndClosingEndTheProcessWithStatusZero) {
    open();
    click("exit");
    dialog_->close();
    QTest::keyClick(dialog_.get(), Qt::Key_Escape);
    // One status for each way out: the button, close() and Escape.
    EXPECT_EQ(ui_.exits, (std::vector<int>{0, 0, 0}));

    // Without the recorder the process itself ends.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so taking the recorder out there leaves the parent's in
    // place. The _Exit(3) is reached only if the click did not end the process, and its status
    // then fails the expected 0.
    EXPECT_EXIT(
        {
            launcherSetUi({});
            LauncherDialog d(nullptr, settings_);
            d.show();
            QTest::mouseClick(d.findChild<QPushButton*>("exit"), Qt::LeftButton);
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
    // The same for closing the window. It needs a child of its own, since the first one ends at
    // the button.
    EXPECT_EXIT(
        {
            launcherSetUi({});
            LauncherDialog d(nullptr, settings_);
            d.show();
            d.close();
            std::_Exit(3);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
