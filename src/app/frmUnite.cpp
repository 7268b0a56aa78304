#include "frmUnite.h"

#include "StoredValues.h"
#include "WindowLayout.h"
#include "common/BuildConfig.h"
#include "merge/RunMerge.h"
#include "merge/UnitedFileFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tobrane::app {

frmUnite::frmUnite(MainWindows& windows)
    : MainForm(windows, filelist::ListKind::Merge, QStringLiteral("合并")),
      CmdFile{new QPushButton(QStringLiteral("添加文件"), this),
              new QPushButton(QStringLiteral("添加目录"), this),
              new QPushButton(QStringLiteral("移除文件"), this),
              new QPushButton(QStringLiteral("清空列表"), this),
              new QPushButton(QStringLiteral("上移"), this),
              new QPushButton(QStringLiteral("下移"), this)},
      Frame1(new QGroupBox(QStringLiteral("合并规则"), this)),
      ChkPageBreakNextPage(new QCheckBox(
          QStringLiteral("每个源文档新起一页（保持源文档的横向、纵向页面设置）"), Frame1)),
      Label1(new QLabel(QStringLiteral("合并到新文件："), Frame1)),
      txtUnitedFile(new QLineEdit(Frame1)),
      CmdUnitedFile(new QPushButton(QStringLiteral("..."), Frame1)) {
    setObjectName(QStringLiteral("frmUnite"));
    ChkPageBreakNextPage->setChecked(true);
    Label1->setBuddy(txtUnitedFile);

    for (int i = 0; i < static_cast<int>(CmdFile.size()); ++i) {
        connect(CmdFile[i], &QPushButton::clicked, this, [this, i] { CmdFile_Click(i); });
    }
    connect(CmbFunc, &QComboBox::activated, this, [this] { CmbFunc_Click(); });
    connect(CmdOp, &QPushButton::clicked, this, [this] { CmdOp_Click(); });
    connect(CmdUnitedFile, &QPushButton::clicked, this, [this] { CmdUnitedFile_Click(); });
    BuildLayout();
}

void frmUnite::BuildLayout() {
    CmdUnitedFile->setFixedWidth(CmdUnitedFile->sizeHint().height() * 3 / 2);
    txtUnitedFile->setMinimumWidth(260);

    auto* rule = new QGridLayout(Frame1);
    rule->addWidget(ChkPageBreakNextPage, 0, 0, 1, 3);
    rule->addWidget(Label1, 1, 0);
    rule->addWidget(txtUnitedFile, 1, 1);
    rule->addWidget(CmdUnitedFile, 1, 2);
    rule->setColumnStretch(1, 1);

    auto* commands = new QVBoxLayout;
    for (int i = 0; i < static_cast<int>(CmdFile.size()); ++i) {
        if (i == 4) {
            commands->addSpacing(12);  // the two that reorder, apart from the four that edit
        }
        commands->addWidget(CmdFile[i]);
    }
    commands->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(TopRow(lblFunc, CmbFunc, CmdAbout));
    auto* batch = new QHBoxLayout;
    batch->addWidget(LstFiles, 1);
    batch->addLayout(commands);
    layout->addLayout(batch, 1);
    layout->addWidget(Frame1);
    layout->addLayout(BottomRow(lblStep, CmdOp));
    TabChain({CmbFunc, CmdAbout, LstFiles, CmdFile[0], CmdFile[1], CmdFile[2], CmdFile[3],
              CmdFile[4], CmdFile[5], ChkPageBreakNextPage, txtUnitedFile, CmdUnitedFile, CmdOp});
    LstFiles->setMinimumHeight(220);
    resize(sizeHint().expandedTo(QSize(640, 0)));
}

void frmUnite::Form_Load() {
    setWindowTitle(QStringLiteral(TOBRANE_APP_TITLE) + QStringLiteral(" - Word文档合并"));
    CmbFunc->setCurrentIndex(kMergeFunction);
    CmbFunc_Click();
    lblStep->clear();
    ChkPageBreakNextPage->setChecked(PageBreakChecked(services_.settings.Read(
        kAppName, kSection, keys::ChkPageBreakNextPage, QStringLiteral("1"))));
}

void frmUnite::Form_Unload() {
    windows_.UnloadSplit();
    services_.settings.Write(
        kAppName, kSection, keys::ChkPageBreakNextPage,
        ChkPageBreakNextPage->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    services_.settings.Write(kAppName, kSection, keys::StartForm, QStringLiteral("1"));
}

void frmUnite::CmbFunc_Click() {
    if (CmbFunc->currentIndex() == kSplitFunction) {
        hide();
        windows_.ShowSplit();
    }
}

void frmUnite::CmdFile_Click(int index) {
    CmdFileClick(index);
}

void frmUnite::CmdOp_Click() {
    if (windows_.Busy()) {
        return;
    }
    const int servers =
        ServerCount(services_.settings.Read(kAppName, kSection, keys::Servers, QString()));
    // Servers kept from an earlier run beyond the number now chosen go before this run starts.
    services_.factory.KeepAtMost(servers);
    merge::RunMerge(*this, services_.factory, windows_.Server(), servers);
    CloseIfAsked();
}

void frmUnite::CmdUnitedFile_Click() {
    // Without a wait: a run under way goes on while the dialog is open.
    services_.dialogs.SaveFileNameThen(
        commonDialog_.title,
        merge::UnitedFileFilter(batchList_.Count() > 0 ? batchList_.Text(0) : QString()),
        [box = QPointer<QLineEdit>(txtUnitedFile)](const QString& path) {
            if (box) {
                box->setText(path);
            }
        });
}

int frmUnite::FileCount() {
    return LstFiles->count();
}

QString frmUnite::FileAt(int index) {
    return batchList_.Text(index);
}

QString frmUnite::UnitedFileText() {
    return txtUnitedFile->text();
}

void frmUnite::SetUnitedFileText(const QString& text) {
    txtUnitedFile->setText(text);
}

void frmUnite::ChooseUnitedFile() {
    CmdUnitedFile_Click();
}

bool frmUnite::PageBreakNextPage() {
    return ChkPageBreakNextPage->isChecked();
}

void frmUnite::SetStep(const QString& caption) {
    lblStep->setText(caption);
    lblStep->repaint();
}

void frmUnite::SetRunning(bool running) {
    SetRunningState(running);
    ChkPageBreakNextPage->setEnabled(!running);
}

void frmUnite::ProcessEvents() {
    QCoreApplication::processEvents();
}

void frmUnite::KeepPainting() {
    KeepPaintingNow();
}

bool frmUnite::StopRequested() {
    return windows_.StopRequested();
}

platform::MessageBox& frmUnite::Messages() {
    return services_.messages;
}

}  // namespace tobrane::app
