/*
 * Asks for a folder and whether its subfolders count, in one dialog instance that is kept between
 * uses. Ask waits for the answer, while AskThen returns at once and delivers it through a
 * callback; both prepare the instance with Load and read it with TakeAnswer. After OK the hidden
 * dialog stays and shows its last values next time. Any rejection marks it as discarded, and
 * TakeAnswer then deletes it, so the next use starts afresh.
 */
#include "FrmPath.h"

#include "clsGetPath.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tobrane::filelist {

// Turns null by itself when the owner window deletes the dialog as its child, and Load then makes
// a new one.
QPointer<FrmPath> FrmPath::instance_;

FrmPath::FrmPath(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FrmPath"));
    // A hidden dialog kept for the next use must not keep the program running.
    setAttribute(Qt::WA_QuitOnClose, false);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Label1 = new QLabel(QStringLiteral("添加文档的目录："), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtFolder = new QLineEdit(Frame1);
    txtFolder->setObjectName(QStringLiteral("txtFolder"));
    txtFolder->setMinimumWidth(300);
    Label1->setBuddy(txtFolder);
    CmdFolder = new QToolButton(Frame1);
    CmdFolder->setObjectName(QStringLiteral("CmdFolder"));
    CmdFolder->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    CmdFolder->setAccessibleName(QStringLiteral("请选择一个文件夹"));
    ChkSubdir = new QCheckBox(QStringLiteral("包括该目录子目录中的文档"), Frame1);
    ChkSubdir->setObjectName(QStringLiteral("ChkSubdir"));

    auto* frameLayout = new QGridLayout(Frame1);
    frameLayout->addWidget(Label1, 0, 0, 1, 2);
    frameLayout->addWidget(txtFolder, 1, 0);
    frameLayout->addWidget(CmdFolder, 1, 1);
    frameLayout->addWidget(ChkSubdir, 2, 0, 1, 2);

    CmdCancel = new QPushButton(QStringLiteral("取消"), this);
    CmdCancel->setObjectName(QStringLiteral("CmdCancel"));
    // An auto-default button takes over Enter when it has the focus; with this off, Enter stays
    // with CmdOK.
    CmdCancel->setAutoDefault(false);
    CmdOK = new QPushButton(QStringLiteral("确定"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    CmdOK->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CmdCancel);
    buttons->addStretch();
    buttons->addWidget(CmdOK);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);
    setSizeGripEnabled(false);

    connect(CmdFolder, &QToolButton::clicked, this, &FrmPath::CmdFolder_Click);
    connect(CmdOK, &QPushButton::clicked, this, &FrmPath::CmdOK_Click);
    connect(CmdCancel, &QPushButton::clicked, this, &FrmPath::CmdCancel_Click);

    Form_Load();
}

void FrmPath::Form_Load() {
    setWindowTitle(QStringLiteral("选择目录："));
}

FrmPath* FrmPath::Load(QWidget* owner) {
    if (!instance_) {
        instance_ = new FrmPath(owner);
    } else if (instance_->parentWidget() != owner && !instance_->isVisible()) {
        // The flags are passed again because setParent with the parent alone would turn the dialog
        // into an embedded widget. A visible dialog is left with its present owner.
        instance_->setParent(owner, instance_->windowFlags());
    }
    return instance_;
}

FrmPath* FrmPath::Instance() {
    return instance_;
}

void FrmPath::Unload() {
    delete instance_.data();
}

FrmPath::Answer FrmPath::Ask(QWidget* owner, platform::FolderBrowser& browser) {
    // Guarded, since exec runs an event loop in which the owner, and the dialog with it, may be
    // deleted.
    QPointer<FrmPath> dialog = Load(owner);
    dialog->discarded_ = false;
    dialog->browser_ = &browser;
    dialog->exec();
    return TakeAnswer(dialog);
}

FrmPath::Answer FrmPath::TakeAnswer(const QPointer<FrmPath>& dialog) {
    if (!dialog) {
        return {};  // its window went away meanwhile
    }
    // The browser is borrowed for one use only; clearing it keeps the reused dialog from holding
    // an old pointer.
    dialog->browser_ = nullptr;
    // The empty answer has a blank folder, which the add-folder command takes as nothing to do.
    if (dialog->discarded_) {
        Unload();
        return {};
    }
    return {dialog->txtFolder->text(), dialog->ChkSubdir->isChecked()};
}

void FrmPath::AskThen(QWidget* owner, platform::FolderBrowser& browser,
                      std::function<void(const Answer&)> done) {
    QPointer<FrmPath> dialog = Load(owner);
    dialog->discarded_ = false;
    dialog->browser_ = &browser;
    dialog->setWindowModality(Qt::ApplicationModal);
    // The connection must fire once only: the instance is reused, and an older callback would
    // otherwise run again with the next answer. If the dialog is deleted before the timer fires,
    // done is not called.
    connect(
        dialog, &QDialog::finished, qApp,
        [dialog, done = std::move(done)] {
            // After the dialog's own signal has returned: a discarded instance is deleted.
            QTimer::singleShot(0, qApp, [dialog, done] {
                if (dialog) {
                    done(TakeAnswer(dialog));
                }
            });
        },
        Qt::SingleShotConnection);
    dialog->show();
}

void FrmPath::CmdFolder_Click() {
    // Set only from Ask or AskThen until TakeAnswer.
    if (!browser_) {
        return;
    }
    clsGetPath getPath(*browser_);
    getPath.SetCaption(QStringLiteral("请选择一个文件夹"));
    getPath.SetFlags(0);
    getPath.SetHwnd(this);
    // Without a wait: a run under way goes on while the browser is open.
    getPath.GetFolderThen([self = QPointer<FrmPath>(this)](const QString& folder) {
        if (self) {
            self->txtFolder->setText(folder);
        }
    });
}

void FrmPath::CmdOK_Click() {
    accept();
}

void FrmPath::CmdCancel_Click() {
    txtFolder->clear();
    reject();
}

// Escape and closing the window arrive here as well as CmdCancel, so all of them discard the
// instance. The flag is set first, so that it already holds when the base class emits finished.
void FrmPath::reject() {
    discarded_ = true;
    QDialog::reject();
}

}  // namespace tobrane::filelist
