// The launcher dialog "Handemu 에뮬레이터": the JAR path, the Jlet and the heap size, profiles
// saved and loaded, Run and Exit. Shown modally before the skin loads when no program was
// named on the command line.
#pragma once

#include "handset/launcher_profile.h"

#include <QDialog>
#include <QMessageBox>
#include <QString>
#include <QStringList>

class QLineEdit;

enum class FileChoice { Open, Save };

// What the dialog asks of the user and the process; tests answer instead. Null entries use
// Qt's file dialogs and message boxes and end the process with emulatorExit.
struct LauncherUi {
    // The chosen path, or an empty text when the user cancelled.
    QString (*chooseFile)(QWidget* owner, FileChoice kind, const QString& folder,
                          const QStringList& filters) = nullptr;
    void (*messageBox)(QWidget* owner, const QString& text, const QString& title,
                       QMessageBox::Icon icon) = nullptr;
    void (*exit)(int status) = nullptr;
};
void launcherSetUi(const LauncherUi& ui);

class LauncherDialog : public QDialog {
public:
    // Opening makes the folders and the default profile and loads it into the fields.
    LauncherDialog(QWidget* owner, StartupSettings& settings);

    // The fields as the profile code reads them (at most 254 bytes each).
    LauncherFields fields() const;
    void setFields(const LauncherFields& fields);

    // Closing, Escape and Exit end the process with status 0.
    void reject() override;

private:
    void browse();
    void saveProfile();
    void loadProfile();
    void run();
    std::string chooseProfile(FileChoice kind);

    StartupSettings& settings_;
    QLineEdit* jarPath_;
    QLineEdit* jletName_;
    QLineEdit* heapSize_;
};

// Runs the launcher until Run has filled the start-up settings (launcher mode).
void runLauncherDialog(QWidget* owner);
