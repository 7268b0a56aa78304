#pragma once
// What the split and the merge window have in common: the function switch, the batch list with
// its commands, the run button, the progress label, the about button, and the load and unload
// life of a main window.

#include "MainWindows.h"
#include "filelist/FileListCommands.h"
#include "filelist/LstFilesWidget.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

namespace tobrane::app {

class MainForm : public QWidget {
    Q_OBJECT
public:
    // Function entries of CmbFunc.
    static constexpr int kSplitFunction = 0;
    static constexpr int kMergeFunction = 1;

    bool Loaded() const { return state_ == State::Loaded; }
    // Form_Unload once: the other window first, then this window's settings; hidden dialogs
    // close with it and the window hides.
    void Unload();

    // Placed on the screen by MainWindows when first shown.
    bool Placed() const { return placed_; }
    void SetPlaced() { placed_ = true; }
    // Asked when the window is closed during a run of this window.
    QString StopQuestion() const;

    QLabel* lblFunc;
    QComboBox* CmbFunc;
    filelist::LstFilesWidget* LstFiles;
    QPushButton* CmdOp;
    QLabel* lblStep;
    QPushButton* CmdAbout;

    void CmdAbout_Click();

protected:
    MainForm(MainWindows& windows, filelist::ListKind kind, const QString& runCaption);

    virtual void Form_Unload() = 0;

    void CmdFileClick(int index);
    // CmdOp disabled, the hourglass, no other run or close; all undone when running ends.
    void SetRunningState(bool running);
    // After a run: the close that was confirmed during it happens now.
    void CloseIfAsked();
    // Paint and timer events only: a click waits for the run's next look at the window.
    static void KeepPaintingNow();

    void closeEvent(QCloseEvent* event) override;

    MainWindows& windows_;
    AppServices& services_;
    filelist::BatchList& batchList_;
    filelist::CommonDialogState commonDialog_;

private:
    enum class State { Loaded, Unloading, Unloaded };
    filelist::ListKind kind_;
    State state_ = State::Loaded;
    bool running_ = false;
    bool placed_ = false;
};

}  // namespace tobrane::app
