/*
 * Asks for the program to start and hands it to the start-up settings. Text travels from the line
 * edits as trimmed UTF-8 into a LauncherFields value, which the profile functions save or load and
 * launcherRun checks; loaded values come back the same way. File choices, messages and process
 * exit go through one shared table of replaceable functions, looked up at the moment of use. The
 * modal loop ends normally only when launcherRun accepts the fields.
 */
#include "handset/qt/launcher_dialog.h"

#include "handset/qt/handset_window.h"

#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Null entries mean the Qt versions below, so the table works without launcherSetUi ever being
// called.
LauncherUi g_ui;

QString chooseWithQt(QWidget* owner, FileChoice kind, const QString& folder,
                     const QStringList& filters) {
    // Qt separates the filters of one dialog with two semicolons.
    QString filter = filters.join(";;");
    // The patterns stay out of the filters' names, which are shown as they are spelt.
    auto options = QFileDialog::HideNameFilterDetails;
    if (kind == FileChoice::Save)
        return QFileDialog::getSaveFileName(owner, QString(), folder, filter, nullptr, options);
    return QFileDialog::getOpenFileName(owner, QString(), folder, filter, nullptr, options);
}

void boxWithQt(QWidget* owner, const QString& text, const QString& title, QMessageBox::Icon icon) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, owner);
    box.exec();
}

QString chooseFile(QWidget* owner, FileChoice kind, const QString& folder,
                   const QStringList& filters) {
    return (g_ui.chooseFile ? g_ui.chooseFile : chooseWithQt)(owner, kind, folder, filters);
}

void messageBox(QWidget* owner, const QString& text, const QString& title, QMessageBox::Icon icon) {
    (g_ui.messageBox ? g_ui.messageBox : boxWithQt)(owner, text, title, icon);
}

// Qt takes the last parentheses as the pattern, so "(*.*)" stays visible as part of the name while
// "(*)" also matches files without an extension.
const QString kAllFiles = QString::fromUtf8("모든 파일(*.*) (*)");

// A field's text as the profile code takes it: UTF-8 (the host's file names and the command
// line's bytes), at most 254 bytes, never a split character.
std::string fieldBytes(const QLineEdit* edit) {
    QByteArray bytes = edit->text().toUtf8();
    // The cut may land inside a character, so it moves back while the first dropped byte is a
    // continuation byte (10xxxxxx). With a limit of 254, 85 Hangul syllables make 255 bytes: bytes
    // 254 and 253 are continuations, 252 is a lead byte, and 84 whole syllables remain. Text
    // within the limit skips the loop, as n equals its size.
    qsizetype n = std::min<qsizetype>(bytes.size(), kLauncherFieldMax);
    while (n > 0 && n < bytes.size() && (static_cast<unsigned char>(bytes[n]) & 0xC0) == 0x80) --n;
    return std::string(bytes.constData(), static_cast<size_t>(n));
}

QString fieldText(const std::string& bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

QLineEdit* field(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // This counts UTF-16 units, not bytes, so Korean text can still exceed the byte limit;
    // fieldBytes does the final trimming.
    edit->setMaxLength(kLauncherFieldMax);
    return edit;
}

QPushButton* button(QWidget* parent, const char* text, const char* name) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default unless told otherwise, and a focused one would take
    // the Enter key; this way Enter stays with the default button, Run.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Replaces the whole table: an entry left null in ui goes back to Qt's version.
void launcherSetUi(const LauncherUi& ui) {
    g_ui = ui;
}

// Keeps a reference to settings, which must outlive the dialog. The owner may be null.
LauncherDialog::LauncherDialog(QWidget* owner, StartupSettings& settings)
    : QDialog(owner), settings_(settings) {
    setObjectName("launcher");
    setWindowTitle(QString::fromUtf8("Handemu 에뮬레이터"));
    if (owner) setWindowIcon(owner->windowIcon());
    setModal(true);

    auto* title = new QLabel(QString::fromUtf8("Handemu 에뮬레이터"), this);
    QFont big = title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title->setFont(big);

    jarPath_ = field(this, "jarPath");
    jletName_ = field(this, "jletName");
    heapSize_ = field(this, "heapSize");
    QPushButton* browse = button(this, "...", "browse");
    QPushButton* run = button(this, "실행", "run");
    QPushButton* exit = button(this, "종료", "exit");
    QPushButton* load = button(this, "설정읽기", "loadProfile");
    QPushButton* save = button(this, "설정저장", "saveProfile");
    run->setDefault(true);

    char version[64];
    getProductVersion(version, sizeof version);
    auto* versionLabel = new QLabel(QString("Ver. ") + version, this);
    versionLabel->setObjectName("version");

    // Labels above their fields keep the dialog narrow enough for a handset-sized screen.
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Jar Path", this), 0, 0, 1, 2);
    grid->addWidget(jarPath_, 1, 0);
    grid->addWidget(browse, 1, 1);
    grid->addWidget(new QLabel("Jlet's Name (or Clet)", this), 2, 0, 1, 2);
    grid->addWidget(jletName_, 3, 0, 1, 2);
    grid->addWidget(new QLabel("Heap Size ( Default:512, Min:90, Max:1024, Unit:KB)", this), 4, 0,
                    1, 2);
    grid->addWidget(heapSize_, 5, 0);
    browse->setFixedWidth(browse->fontMetrics().horizontalAdvance("...") + 24);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(load);
    buttons->addWidget(save);
    buttons->addStretch();
    buttons->addWidget(run);
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addWidget(versionLabel);

    // The local button variables browse and run hide the methods of the same names, hence the
    // explicit this.
    connect(browse, &QPushButton::clicked, this, [this] { this->browse(); });
    connect(save, &QPushButton::clicked, this, [this] { saveProfile(); });
    connect(load, &QPushButton::clicked, this, [this] { loadProfile(); });
    connect(run, &QPushButton::clicked, this, [this] { this->run(); });
    connect(exit, &QPushButton::clicked, this, [] { (g_ui.exit ? g_ui.exit : emulatorExit)(0); });

    // Needs the three line edits to exist already, since setFields writes straight into them.
    LauncherFields opened;
    launcherOpen(opened, settings_);
    setFields(opened);
    setFixedSize(sizeHint());
}

LauncherFields LauncherDialog::fields() const {
    return {fieldBytes(jarPath_), fieldBytes(jletName_), fieldBytes(heapSize_)};
}

void LauncherDialog::setFields(const LauncherFields& fields) {
    jarPath_->setText(fieldText(fields.jarPath));
    jletName_->setText(fieldText(fields.jletName));
    heapSize_->setText(fieldText(fields.heapSize));
    // A long path shows from its start.
    for (QLineEdit* e : {jarPath_, jletName_, heapSize_}) e->setCursorPosition(0);
}

// QDialog sends both Escape and the window's close button here. The base reject is not called, so
// if a replaced exit function returns, the dialog stays open.
void LauncherDialog::reject() {
    (g_ui.exit ? g_ui.exit : emulatorExit)(0);
}

void LauncherDialog::browse() {
    QString path =
        chooseFile(this, FileChoice::Open, QDir::currentPath(), {"JAR File (*.jar)", kAllFiles});
    if (path.isEmpty()) return;
    jarPath_->setText(path);
    jarPath_->setCursorPosition(0);
}

// A profile chosen in a file dialog: only its name and extension count. Empty when cancelled
// or refused (the refusal is shown).
std::string LauncherDialog::chooseProfile(FileChoice kind) {
    QString path = chooseFile(this, kind, QDir::current().absoluteFilePath(kProfileFolder),
                              {"Profile File (*.vk)", kAllFiles});
    if (path.isEmpty()) return {};
    // The chosen folder is dropped here; a refused name comes back empty, which callers treat like
    // a cancel.
    std::string name = profileNameOfChoice(path.toStdString());
    if (name.empty())
        messageBox(parentWidget(), QString("\"%1\" names no profile file.").arg(path),
                   QString::fromUtf8("오류"), QMessageBox::Warning);
    return name;
}

void LauncherDialog::saveProfile() {
    std::string name = chooseProfile(FileChoice::Save);
    if (!name.empty()) profileSave(fields(), name, settings_);
}

void LauncherDialog::loadProfile() {
    std::string name = chooseProfile(FileChoice::Open);
    // Works on a copy, so a cancelled or failed load leaves the visible fields as they were.
    LauncherFields loaded = fields();
    if (!name.empty() && profileLoad(loaded, name)) setFields(loaded);
}

void LauncherDialog::run() {
    QWidget* owner = parentWidget();
    // Any result but Ok leaves the dialog open with its text intact, so the user can correct it
    // and press Run again.
    switch (launcherRun(fields(), settings_)) {
    case LauncherRunCheck::Ok: accept(); break;
    case LauncherRunCheck::HeapTooSmall:
        // The limits in these messages and in the heap label are separate literals; launcherRun
        // decides the outcome, so a changed limit must be carried to each place.
        messageBox(owner, QString::asprintf("Heap크기는 최소 %dKB이상이어야 합니다.", 90),
                   QString::fromUtf8("오류"), QMessageBox::Warning);
        break;
    case LauncherRunCheck::HeapTooLarge:
        messageBox(owner,
                   QString::asprintf("Heap크기는 최대  %dKB까지 사용하실 수 있습니다.", 1024),
                   QString::fromUtf8("오류"), QMessageBox::Warning);
        break;
    case LauncherRunCheck::NoJlet:
        messageBox(owner, QString::fromUtf8("실행할 Jlet이 지정되지 않았습니다."),
                   QString::fromUtf8("오 류"), QMessageBox::Critical);
        break;
    }
}

void runLauncherDialog(QWidget* owner) {
    // The dialog writes directly into the process-wide settings, so nothing needs copying back
    // after exec returns.
    LauncherDialog dialog(owner, startupSettings());
    dialog.exec();
}
