/*
 * Implements the behaviour shared by the main windows: building the common controls, marking a
 * run, and closing. A close during a run is refused and at most recorded in MainWindows as a stop
 * request; after the run CloseIfAsked closes the recorded window. Without a run, closing unloads
 * the window once and then ends the program.
 */
#include "MainForm.h"

#include "ShowAbout.h"
#include "filelist/FrmPath.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace tobrane::app {

// Members are initialised in the order the class declares them. LstFiles has to come before
// batchList_, which is bound to its batch, and kind_ comes last, so the list widget is given the
// parameter instead.
MainForm::MainForm(MainWindows& windows, filelist::ListKind kind, const QString& runCaption)
    : QWidget(nullptr),
      lblFunc(new QLabel(QStringLiteral("功能："), this)),
      CmbFunc(new QComboBox(this)),
      LstFiles(new filelist::LstFilesWidget(kind, this)),
      CmdOp(new QPushButton(runCaption, this)),
      lblStep(new QLabel(this)),
      CmdAbout(new QPushButton(QStringLiteral("关于"), this)),
      windows_(windows),
      services_(windows.Services()),
      batchList_(LstFiles->batch()),
      kind_(kind) {
    // The order of the entries must match kSplitFunction (0) and kMergeFunction (1).
    CmbFunc->addItems({QStringLiteral("Word文档拆分"), QStringLiteral("Word文档合并")});
    lblFunc->setBuddy(CmbFunc);
    connect(CmdAbout, &QPushButton::clicked, this, [this] { CmdAbout_Click(); });
}

void MainForm::CmdAbout_Click() {
    if (windows_.Busy()) {
        // A modal loop here would hold the run until the box is closed.
        MdlPublic::OpenAbout(this, services_.urls);
        return;
    }
    MdlPublic::ShowAbout(this, services_.urls);
}

QString MainForm::StopQuestion() const {
    return kind_ == filelist::ListKind::Split ? QStringLiteral("正在拆分，是否停止？")
                                              : QStringLiteral("正在合并，是否停止？");
}

void MainForm::CmdFileClick(int index) {
    filelist::FileListServices services{
        services_.dialogs, services_.folders, services_.messages, commonDialog_, this,
        windows_.Busy()};
    filelist::CmdFile_Click(index, kind_, batchList_, services);
}

void MainForm::Unload() {
    if (state_ != State::Loaded) {
        return;
    }
    // Set before Form_Unload, so a call that comes back to this window while it unloads returns at
    // the guard above instead of running the unload twice.
    state_ = State::Unloading;
    Form_Unload();
    // Dialogs this window keeps loaded between uses (the add-folder dialog) go with it.
    if (filelist::FrmPath* folderDialog = filelist::FrmPath::Instance();
        folderDialog && folderDialog->parentWidget() == this) {
        filelist::FrmPath::Unload();
    }
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->isWindow()) {
            child->close();
        }
    }
    hide();
    state_ = State::Unloaded;
}

void MainForm::SetRunningState(bool running) {
    // Override cursors form a stack in Qt. Ignoring a repeated state keeps each set paired with
    // one restore; a second set would leave the hourglass behind after the run.
    if (running == running_) {
        return;
    }
    running_ = running;
    windows_.SetRunning(running ? this : nullptr);
    CmdOp->setEnabled(!running);
    if (running) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void MainForm::CloseIfAsked() {
    // Gives nothing while a run is still marked, so SetRunningState(false) must come first. The
    // form returned need not be this one.
    if (MainForm* form = windows_.TakeCloseAfterRun()) {
        form->close();
    }
}

void MainForm::KeepPaintingNow() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainForm::closeEvent(QCloseEvent* event) {
    if (MainForm* running = windows_.Running()) {
        // The run ends first: it stops after the call in progress, then this window closes.
        event->ignore();
        // Once a stop has been requested, further attempts to close are ignored without asking
        // again. The question comes from the running window, which may not be the one being
        // closed.
        if (!windows_.StopRequested() &&
            services_.messages.Show(running->StopQuestion(), platform::MsgIcon::Question,
                                    platform::MsgButtons::YesNo,
                                    platform::MsgAnswer::No) == platform::MsgAnswer::Yes) {
            windows_.RequestStop(this);
        }
        return;
    }
    // Read before Unload changes the state: a close event for a window already unloaded, or in the
    // middle of unloading, is accepted without ending the program again.
    const bool wasLoaded = Loaded();
    Unload();
    event->accept();
    if (wasLoaded) {
        windows_.EndProgram();
    }
}

}  // namespace tobrane::app
