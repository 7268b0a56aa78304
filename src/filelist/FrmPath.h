#pragma once

#include "common/platform/FolderBrowser.h"

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tobrane::filelist {

// Asks for the folder to import and whether to include its subfolders. One instance at a time:
// OK hides it and keeps its values for the next use; Cancel, Escape and the close box discard it.
// It is a child of the window that last showed it, so it goes when that window is destroyed.
class FrmPath : public QDialog {
    Q_OBJECT
public:
    // The instance, created on first use, as a dialog of owner (moved to owner when another
    // window asks for it while hidden).
    static FrmPath* Load(QWidget* owner);
    // The instance if one exists.
    static FrmPath* Instance();
    // Discards the instance; the next Load starts empty and unchecked.
    static void Unload();

    struct Answer {
        QString folder;  // as typed, untrimmed; empty after Cancel or the close box
        bool subdirs = false;
    };
    // Shows the dialog modally with browser for its browse button, then reads txtFolder and
    // ChkSubdir (discarding the instance when it was not left with OK).
    static Answer Ask(QWidget* owner, platform::FolderBrowser& browser);
    // The same without a wait, for a run under way: done gets the answer when the dialog is
    // left (never when its window went away meanwhile).
    static void AskThen(QWidget* owner, platform::FolderBrowser& browser,
                        std::function<void(const Answer&)> done);

    void CmdFolder_Click();
    void CmdOK_Click();
    void CmdCancel_Click();

    // True once the dialog was left other than by OK.
    bool Discarded() const { return discarded_; }

    QGroupBox* Frame1;
    QLabel* Label1;
    QLineEdit* txtFolder;
    QToolButton* CmdFolder;
    QCheckBox* ChkSubdir;
    QPushButton* CmdCancel;
    QPushButton* CmdOK;

public slots:
    void reject() override;  // the close box and Escape

private:
    explicit FrmPath(QWidget* owner);
    void Form_Load();
    // Reads the answer once the dialog was left, discarding the instance unless it was OK.
    static Answer TakeAnswer(const QPointer<FrmPath>& dialog);

    platform::FolderBrowser* browser_ = nullptr;
    bool discarded_ = false;
    static QPointer<FrmPath> instance_;
};

}  // namespace tobrane::filelist
