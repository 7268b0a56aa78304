/*
 * Runs the split window: it builds the controls, restores and saves their values, and gives the
 * split run its view of them. The constructor sets a design state and connects the handlers, and
 * Form_Load then puts the stored values over it. The run button passes this object to
 * split::RunSplit as a SplitRunWindow, through which the run reads the options, shows progress and
 * lets events through. Radio buttons are handled by array index throughout, and that index is also
 * the button id, the handler argument and the input of the split namespace's FromIndex functions.
 */
#include "frmSplit.h"

#include "ClickableLabel.h"
#include "KeyPressFilter.h"
#include "SplitPanelRules.h"
#include "StoredValues.h"
#include "WindowLayout.h"
#include "common/BuildConfig.h"
#include "split/PartNaming.h"
#include "split/RunSplit.h"

#include <QButtonGroup>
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
#include <QRadioButton>
#include <QVBoxLayout>

namespace tobrane::app {

namespace {

// Position of the checked button, or -1 when none is checked; the result goes to the FromIndex
// functions and into the settings.
template <std::size_t N>
int CheckedIndex(const std::array<QRadioButton*, N>& options) {
    for (std::size_t i = 0; i < N; ++i) {
        if (options[i]->isChecked()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

// The group boxes are created ahead of the controls inside them, which take them as parents.
// Exclusive choice comes from the three button groups, and Qt frees the widgets through their
// parents.
frmSplit::frmSplit(MainWindows& windows)
    : MainForm(windows, filelist::ListKind::Split, QStringLiteral("拆分")),
      CmdFile{new QPushButton(QStringLiteral("添加文件"), this),
              new QPushButton(QStringLiteral("添加目录"), this),
              new QPushButton(QStringLiteral("移除文件"), this),
              new QPushButton(QStringLiteral("清空列表"), this)},
      fraSplit(new QGroupBox(QStringLiteral("拆分规则"), this)),
      OptSplit{
          new QRadioButton(QStringLiteral("按页拆分，每"), fraSplit),
          new QRadioButton(QStringLiteral("按份拆分，平均拆分为"), fraSplit),
          new QRadioButton(QStringLiteral("自由拆分，输入每份起止页，如：1-7,8-30："), fraSplit)},
      txtPages(new QLineEdit(fraSplit)),
      lblPagesUnit(new QLabel(QStringLiteral("页拆分为一个新文档"), fraSplit)),
      txtNewDocs(new QLineEdit(fraSplit)),
      Label2(new ClickableLabel(QStringLiteral("份新文档"), fraSplit)),
      txtFreeRule(new QLineEdit(fraSplit)),
      fraNewDocName(new QGroupBox(QStringLiteral("新文件命名规则"), this)),
      OptNewDocName{new QRadioButton(QStringLiteral("源文件名加页码范围"), fraNewDocName),
                    new QRadioButton(QStringLiteral("源文件名加数字序号"), fraNewDocName),
                    new QRadioButton(QStringLiteral("新文件前"), fraNewDocName),
                    new QRadioButton(QStringLiteral("数字序号，如：1.doc，2.doc"), fraNewDocName),
                    new QRadioButton(fraNewDocName)},
      txtFirstWords(new QLineEdit(fraNewDocName)),
      lblFirstWordsUnit(new QLabel(QStringLiteral("个字符"), fraNewDocName)),
      CmbNewNameMaskLength(new QComboBox(fraNewDocName)),
      lblNewNameMaskLength(new ClickableLabel(kMaskLengthDesignCaption, fraNewDocName)),
      fraOutDir(new QGroupBox(QStringLiteral("新文件输出："), this)),
      OptOutDir{new QRadioButton(QStringLiteral("拆分到源文件同一文件夹下"), fraOutDir),
                new QRadioButton(QStringLiteral("拆分到新文件夹："), fraOutDir)},
      txtOutDir(new QLineEdit(fraOutDir)),
      CmdOutDir(new QPushButton(QStringLiteral("..."), fraOutDir)),
      splitGroup_(new QButtonGroup(this)),
      nameGroup_(new QButtonGroup(this)),
      outDirGroup_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("frmSplit"));
    for (int i = 0; i < 8; ++i) {
        // List index i shows the digit count i + 2, so indexes 0 to 7 offer 2 to 9, the range
        // MaskLengthCaption accepts.
        CmbNewNameMaskLength->addItem(QString::number(i + 2));
    }
    // Limits the box to as many characters as the largest allowed number has digits; a limit of
    // 255 would give 3. It bounds the length, not the value.
    txtFirstWords->setMaxLength(static_cast<int>(QString::number(split::kMaxFirstWords).size()));
    // This option has no text of its own, because the combo box and label beside it complete the
    // sentence; a screen reader needs the name.
    OptNewDocName[4]->setAccessibleName(QStringLiteral("位格式化数字序号"));

    // The design state, over which the stored values are restored.
    OptSplit[0]->setChecked(true);
    OptNewDocName[1]->setChecked(true);
    OptOutDir[0]->setChecked(true);
    CmbNewNameMaskLength->setCurrentIndex(0);
    // Called directly because the groups are not connected yet. Restoring option 0 later toggles
    // nothing, so without these two calls the boxes of the unselected options would stay enabled.
    OptSplit_Click(0);
    OptOutDir_Click(0);

    for (int i = 0; i < static_cast<int>(OptSplit.size()); ++i) {
        splitGroup_->addButton(OptSplit[i], i);
    }
    for (int i = 0; i < static_cast<int>(OptNewDocName.size()); ++i) {
        nameGroup_->addButton(OptNewDocName[i], i);
    }
    for (int i = 0; i < static_cast<int>(OptOutDir.size()); ++i) {
        outDirGroup_->addButton(OptOutDir[i], i);
    }
    // Changing from option 0 to option 1 emits (0, false) and (1, true); the test on the flag lets
    // the handler run once, for the new option. The toggle signal also fires for setChecked() in
    // code, which LoadSettings and the label handlers rely on.
    connect(splitGroup_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) {
            OptSplit_Click(id);
        }
    });
    connect(nameGroup_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) {
            OptNewDocName_Click(id);
        }
    });
    connect(outDirGroup_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on) {
            OptOutDir_Click(id);
        }
    });

    for (int i = 0; i < static_cast<int>(CmdFile.size()); ++i) {
        connect(CmdFile[i], &QPushButton::clicked, this, [this, i] { CmdFile_Click(i); });
    }
    // activated comes from a choice by the user and not from setCurrentIndex(), so code that sets
    // the index has to call the handler itself, as Form_Load and LoadSettings do.
    connect(CmbFunc, &QComboBox::activated, this, [this] { CmbFunc_Click(); });
    connect(CmdOp, &QPushButton::clicked, this, [this] { CmdOp_Click(); });
    connect(Label2, &ClickableLabel::clicked, this, [this] { Label2_Click(); });
    connect(lblNewNameMaskLength, &ClickableLabel::clicked, this,
            [this] { lblNewNameMaskLength_Click(); });
    connect(CmbNewNameMaskLength, &QComboBox::activated, this,
            [this] { CmbNewNameMaskLength_Click(); });
    connect(CmdOutDir, &QPushButton::clicked, this, [this] { CmdOutDir_Click(); });
    // The handlers receive the key code by reference and set it to 0 for a key that is refused.
    KeyPressFilter::Install(txtPages, [this](int& k) { txtPages_KeyPress(k); });
    KeyPressFilter::Install(txtNewDocs, [this](int& k) { txtNewDocs_KeyPress(k); });
    KeyPressFilter::Install(txtFirstWords, [this](int& k) { txtFirstWords_KeyPress(k); });
    KeyPressFilter::Install(txtFreeRule, [this](int& k) { txtFreeRule_KeyPress(k); });

    BuildLayout();
}

// Needs the widgets to exist already. It sizes the small boxes, fills the three group boxes,
// stacks them under the batch list and sets the tab order.
void frmSplit::BuildLayout() {
    FitDigits(txtPages, 5);
    FitDigits(txtNewDocs, 5);
    FitDigits(txtFirstWords, 3);
    txtFreeRule->setMinimumWidth(160);
    txtOutDir->setMinimumWidth(220);
    // One and a half times the button's height, in whole pixels: a height of 25 gives 37.
    CmdOutDir->setFixedWidth(CmdOutDir->sizeHint().height() * 3 / 2);
    CmdOutDir->setToolTip(QStringLiteral("请选择一个文件夹"));
    lblNewNameMaskLength->setCursor(Qt::PointingHandCursor);
    Label2->setCursor(Qt::PointingHandCursor);

    auto* split = new QGridLayout(fraSplit);
    split->addLayout(Row({OptSplit[0], txtPages, lblPagesUnit}, true), 0, 0);
    split->addLayout(Row({OptSplit[1], txtNewDocs, Label2}, true), 1, 0);
    auto* free = Row({OptSplit[2], txtFreeRule}, false);
    // The row has no trailing stretch, so the text box takes the spare width; range lists can get
    // long.
    free->setStretchFactor(txtFreeRule, 1);
    split->addLayout(free, 2, 0);

    auto* naming = new QGridLayout(fraNewDocName);
    naming->setHorizontalSpacing(24);
    naming->addWidget(OptNewDocName[0], 0, 0);
    naming->addWidget(OptNewDocName[1], 0, 1);
    naming->addLayout(Row({OptNewDocName[2], txtFirstWords, lblFirstWordsUnit}, true), 1, 0);
    naming->addWidget(OptNewDocName[3], 1, 1);
    // Spans both columns, so its long caption does not push the second column aside.
    naming->addLayout(Row({OptNewDocName[4], CmbNewNameMaskLength, lblNewNameMaskLength}, true), 2,
                      0, 1, 2);
    naming->setColumnStretch(1, 1);

    auto* out = new QVBoxLayout(fraOutDir);
    out->addWidget(OptOutDir[0]);
    auto* chosen = Row({OptOutDir[1], txtOutDir, CmdOutDir}, false);
    chosen->setStretchFactor(txtOutDir, 1);
    out->addLayout(chosen);

    auto* commands = new QVBoxLayout;
    for (QPushButton* button : CmdFile) {
        commands->addWidget(button);
    }
    commands->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(TopRow(lblFunc, CmbFunc, CmdAbout));
    auto* batch = new QHBoxLayout;
    batch->addWidget(LstFiles, 1);
    batch->addLayout(commands);
    layout->addLayout(batch, 1);
    layout->addWidget(fraSplit);
    layout->addWidget(fraNewDocName);
    layout->addWidget(fraOutDir);
    layout->addLayout(BottomRow(lblStep, CmdOp));
    TabChain(
        {CmbFunc,          CmdAbout,      LstFiles,         CmdFile[0],       CmdFile[1],
         CmdFile[2],       CmdFile[3],    OptSplit[0],      txtPages,         OptSplit[1],
         txtNewDocs,       OptSplit[2],   txtFreeRule,      OptNewDocName[0], OptNewDocName[1],
         OptNewDocName[2], txtFirstWords, OptNewDocName[3], OptNewDocName[4], CmbNewNameMaskLength,
         OptOutDir[0],     OptOutDir[1],  txtOutDir,        CmdOutDir,        CmdOp});
    LstFiles->setMinimumHeight(150);
    // Raises the width to 640 at least and leaves the height alone: a hint of 580 by 600 opens at
    // 640 by 600.
    resize(sizeHint().expandedTo(QSize(640, 0)));
}

// Runs after the constructor, since LoadSettings relies on the connected button groups to enable
// the matching boxes.
void frmSplit::Form_Load() {
    setWindowTitle(QStringLiteral(TOBRANE_APP_TITLE) + QStringLiteral(" - Word文档拆分"));
    CmbFunc->setCurrentIndex(kSplitFunction);
    // With the split function just selected this call changes nothing; it stands in for the signal
    // that setCurrentIndex() does not send.
    CmbFunc_Click();
    LoadSettings();
    lblStep->clear();
}

// Restores the controls from the settings store. The conversion functions of StoredValues return
// indexes that fit the arrays and the list, so a damaged value cannot index out of range.
void frmSplit::LoadSettings() {
    auto read = [this](const QString& key, const QString& defaultValue) {
        return services_.settings.Read(kAppName, kSection, key, defaultValue);
    };
    // Checking the button runs OptSplit_Click through the group: a stored "1" enables txtNewDocs
    // and disables txtPages.
    OptSplit[ZeroOrOneOption(read(keys::OptSplit, QStringLiteral("0")))]->setChecked(true);
    txtPages->setText(read(keys::txtPages, QString()));
    txtNewDocs->setText(read(keys::txtNewDocs, QString()));
    CmbNewNameMaskLength->setCurrentIndex(
        MaskLengthIndex(read(keys::CmbNewNameMaskLength, QStringLiteral("0"))));
    // Refreshes the caption, but also checks naming option 4. The stored naming option must
    // therefore be restored after this call, or option 4 would win at each start.
    CmbNewNameMaskLength_Click();
    txtFirstWords->setText(read(keys::txtFirstWords, QString()));
    OptNewDocName[NewDocNameOption(read(keys::OptNewDocName, QStringLiteral("1")))]->setChecked(
        true);
    OptOutDir[ZeroOrOneOption(read(keys::OptOutDir, QStringLiteral("0")))]->setChecked(true);
}

// Saving comes second, so the StartForm value written here follows anything that unloading the
// merge window stores.
void frmSplit::Form_Unload() {
    windows_.UnloadUnite();
    SaveSettings();
}

void frmSplit::SaveSettings() {
    auto write = [this](const QString& key, const QString& value) {
        services_.settings.Write(kAppName, kSection, key, value);
    };
    write(keys::OptSplit, OptSplit[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    write(keys::txtPages, txtPages->text());
    write(keys::txtNewDocs, txtNewDocs->text());
    // Stores the index 0 to 4. A stored "1" is read back through NewDocNameOption's fallback.
    write(keys::OptNewDocName, QString::number(CheckedIndex(OptNewDocName)));
    // 0 makes the next start open this window, see StartWithMergeWindow.
    write(keys::StartForm, QStringLiteral("0"));
    write(keys::OptOutDir, OptOutDir[0]->isChecked() ? QStringLiteral("0") : QStringLiteral("1"));
    // Stores the list index, not the digit count shown: 4 digits are stored as 2. With no entry
    // selected it is -1, which MaskLengthIndex accepts.
    write(keys::CmbNewNameMaskLength, QString::number(CmbNewNameMaskLength->currentIndex()));
    write(keys::txtFirstWords, txtFirstWords->text());
}

void frmSplit::CmbFunc_Click() {
    if (CmbFunc->currentIndex() == kMergeFunction) {
        // The merge window is asked to show first, and this one hides afterwards; it is not
        // destroyed and keeps its state.
        windows_.ShowUnite();
        hide();
    }
}

void frmSplit::CmdFile_Click(int index) {
    CmdFileClick(index);
}

void frmSplit::CmdOp_Click() {
    // Events are processed during a run, so a click can arrive here while one is still under way;
    // this keeps a second run from starting inside the first.
    if (windows_.Busy()) {
        return;
    }
    // Read anew for each run, so an edited value applies without a restart. A missing key yields
    // an empty text, for which ServerCount falls back to the default.
    const int servers =
        ServerCount(services_.settings.Read(kAppName, kSection, keys::Servers, QString()));
    // Servers kept from an earlier run beyond the number now chosen go before this run starts.
    services_.factory.KeepAtMost(servers);
    split::RunSplit(*this, services_.factory, windows_.Server(), servers);
    // Has to follow RunSplit, which works on this window until it returns.
    CloseIfAsked();
}

// Leaves just the box of the selected option enabled; index 1 enables txtNewDocs and disables the
// other two.
void frmSplit::OptSplit_Click(int index) {
    txtPages->setEnabled(index == 0);
    txtNewDocs->setEnabled(index == 1);
    txtFreeRule->setEnabled(index == 2);
}

void frmSplit::OptNewDocName_Click(int) {}

// The folder box and its browse button belong to option 1, the new folder.
void frmSplit::OptOutDir_Click(int index) {
    txtOutDir->setEnabled(index == 1);
    CmdOutDir->setEnabled(index == 1);
}

// The label continues the option's sentence, so a click on it selects the option. The toggle then
// runs OptSplit_Click(1), which enables the box.
void frmSplit::Label2_Click() {
    OptSplit[1]->setChecked(true);
}

void frmSplit::lblNewNameMaskLength_Click() {
    OptNewDocName[4]->setChecked(true);
}

// Choosing a digit count implies the naming rule that uses it, so option 4 is selected as well.
void frmSplit::CmbNewNameMaskLength_Click() {
    OptNewDocName[4]->setChecked(true);
    // Entry "4" gives a caption with 0001.doc. With no entry the text is empty and converts to 0,
    // and the design caption stays.
    lblNewNameMaskLength->setText(MaskLengthCaption(CmbNewNameMaskLength->currentText().toInt()));
}

void frmSplit::txtPages_KeyPress(int& keyAscii) {
    if (!DigitKeyPasses(keyAscii)) {
        keyAscii = 0;
    }
}

void frmSplit::txtNewDocs_KeyPress(int& keyAscii) {
    if (!DigitKeyPasses(keyAscii)) {
        keyAscii = 0;
    }
}

// Typing a number here selects the naming option it belongs to. Backspace edits the text without
// changing the option, while a refused key, such as a letter, still selects it.
void frmSplit::txtFirstWords_KeyPress(int& keyAscii) {
    // Taken before the filter below can overwrite the key code with 0.
    const bool backspace = keyAscii == kBackspace;
    if (!DigitKeyPasses(keyAscii)) {
        keyAscii = 0;
    }
    if (!backspace) {
        OptNewDocName[2]->setChecked(true);
    }
}

void frmSplit::txtFreeRule_KeyPress(int& keyAscii) {
    if (!FreeRuleKeyPasses(keyAscii)) {
        keyAscii = 0;
        // Unlike the digit boxes, this one explains its format, because the separators are not
        // obvious.
        services_.messages.Information(kFreeRuleHint);
    }
}

void frmSplit::CmdOutDir_Click() {
    // Without a wait: a run under way goes on while the chooser is open.
    services_.folders.BrowseForFolderThen(
        QStringLiteral("请选择一个文件夹"),
        [box = QPointer<QLineEdit>(txtOutDir)](const QString& folder) {
            // The window may be gone by the time a folder is chosen; the QPointer is null then and
            // the answer is dropped.
            if (box) {
                box->setText(folder);
            }
        });
}

int frmSplit::FileCount() {
    return LstFiles->count();
}

// The count comes from the list widget and the text from batchList_, so both must hold the same
// entries in the same order.
QString frmSplit::FileAt(int index) {
    return batchList_.Text(index);
}

// Passes on the checked index; with none checked that is -1, and the result type allows for no
// mode.
std::optional<split::SplitMode> frmSplit::SelectedSplitMode() {
    return split::SplitModeFromIndex(CheckedIndex(OptSplit));
}

QString frmSplit::PagesText() {
    return txtPages->text();
}

QString frmSplit::NewDocsText() {
    return txtNewDocs->text();
}

QString frmSplit::FreeRuleText() {
    return txtFreeRule->text();
}

split::NameRule frmSplit::SelectedNameRule() {
    return split::NameRuleFromIndex(CheckedIndex(OptNewDocName));
}

QString frmSplit::FirstWordsText() {
    return txtFirstWords->text();
}

// The digit count as shown, "2" to "9", not the list index that SaveSettings stores; empty when no
// entry is selected.
QString frmSplit::MaskLengthText() {
    return CmbNewNameMaskLength->currentText();
}

split::OutputFolder frmSplit::SelectedOutputFolder() {
    return split::OutputFolderFromIndex(CheckedIndex(OptOutDir));
}

QString frmSplit::OutDirText() {
    return txtOutDir->text();
}

void frmSplit::SetOutDirText(const QString& text) {
    txtOutDir->setText(text);
}

// Returns without waiting for a choice, so OutDirText may still hold the old text right
// afterwards.
void frmSplit::BrowseOutDir() {
    CmdOutDir_Click();
}

void frmSplit::SetStep(const QString& caption) {
    lblStep->setText(caption);
    // Paints at once, because the run holds the GUI thread and a normal update would wait for the
    // next event processing.
    lblStep->repaint();
}

void frmSplit::SetRunning(bool running) {
    SetRunningState(running);
}

// Puts the cursor where the run needs the user's input. Text boxes go through box so that their
// content can be selected as well; the list has nothing to select this way.
void frmSplit::Focus(split::SplitControl control, bool selectAll) {
    QWidget* target = nullptr;
    QLineEdit* box = nullptr;
    switch (control) {
        case split::SplitControl::LstFiles:
            target = LstFiles;
            break;
        case split::SplitControl::TxtPages:
            box = txtPages;
            break;
        case split::SplitControl::TxtNewDocs:
            box = txtNewDocs;
            break;
        case split::SplitControl::TxtFreeRule:
            box = txtFreeRule;
            break;
        case split::SplitControl::TxtFirstWords:
            box = txtFirstWords;
            break;
        case split::SplitControl::TxtOutDir:
            box = txtOutDir;
            break;
    }
    if (box) {
        target = box;
    }
    // Reached with null for a value that no case covers.
    if (!target) {
        return;
    }
    target->setFocus(Qt::OtherFocusReason);
    if (box && selectAll) {
        box->selectAll();
    }
}

// Lets clicks and key presses through during a run, so handlers of this window can run before it
// returns; CmdOp_Click guards against that with Busy().
void frmSplit::ProcessEvents() {
    QCoreApplication::processEvents();
}

void frmSplit::KeepPainting() {
    KeepPaintingNow();
}

// The stop state lives in the shared MainWindows object, not in this window.
bool frmSplit::StopRequested() {
    return windows_.StopRequested();
}

platform::MessageBox& frmSplit::Messages() {
    return services_.messages;
}

}  // namespace tobrane::app
