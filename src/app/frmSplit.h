/*
 * Declares one object with two roles: a window whose handlers react to the user, and the interface
 * through which a split run reads options and reports progress. The run therefore needs no
 * knowledge of the widgets behind the texts and indexes it gets.
 */
#pragma once
// The split window: the batch list, the three option groups of a split and the run button.

#include "ClickableLabel.h"
#include "MainForm.h"
#include "split/SplitRunWindow.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <array>

namespace tobrane::app {

class frmSplit : public MainForm, public split::SplitRunWindow {
    Q_OBJECT
public:
    // Leaves the controls in their design state; Form_Load brings in the stored values.
    explicit frmSplit(MainWindows& windows);

    std::array<QPushButton*, 4> CmdFile;

    // Declared before its controls, as are the other two group boxes: members are initialized in
    // declaration order, and the controls take the box as parent.
    QGroupBox* fraSplit;  // "拆分规则"
    // Index 0 splits by page count, 1 into a number of documents, 2 by typed ranges. Reordering
    // would change the meaning of stored values and of SplitModeFromIndex's input.
    std::array<QRadioButton*, 3> OptSplit;
    QLineEdit* txtPages;
    QLabel* lblPagesUnit;  // "页拆分为一个新文档"
    QLineEdit* txtNewDocs;
    ClickableLabel* Label2;  // "份新文档"
    QLineEdit* txtFreeRule;

    QGroupBox* fraNewDocName;  // "新文件命名规则"
    // The index is what the settings store keeps and what NameRuleFromIndex receives; 2 goes with
    // txtFirstWords, 4 with the digit-count list.
    std::array<QRadioButton*, 5> OptNewDocName;
    QLineEdit* txtFirstWords;
    QLabel* lblFirstWordsUnit;  // "个字符"
    QComboBox* CmbNewNameMaskLength;
    ClickableLabel* lblNewNameMaskLength;

    QGroupBox* fraOutDir;  // "新文件输出："
    std::array<QRadioButton*, 2> OptOutDir;
    QLineEdit* txtOutDir;
    QPushButton* CmdOutDir;

    // Handlers. Selecting an option in code runs its click handler as a user click does.
    void Form_Load();
    void CmbFunc_Click();
    void CmdFile_Click(int index);
    void CmdOp_Click();
    void OptSplit_Click(int index);
    void OptNewDocName_Click(int index);
    void OptOutDir_Click(int index);
    void Label2_Click();
    void lblNewNameMaskLength_Click();
    void CmbNewNameMaskLength_Click();
    // The key handlers change their argument: 0 on return means the key was refused.
    void txtPages_KeyPress(int& keyAscii);
    void txtNewDocs_KeyPress(int& keyAscii);
    void txtFirstWords_KeyPress(int& keyAscii);
    void txtFreeRule_KeyPress(int& keyAscii);
    void CmdOutDir_Click();

    // split::SplitRunWindow
    int FileCount() override;
    QString FileAt(int index) override;
    std::optional<split::SplitMode> SelectedSplitMode() override;
    QString PagesText() override;
    QString NewDocsText() override;
    QString FreeRuleText() override;
    split::NameRule SelectedNameRule() override;
    QString FirstWordsText() override;
    QString MaskLengthText() override;
    split::OutputFolder SelectedOutputFolder() override;
    QString OutDirText() override;
    void SetOutDirText(const QString& text) override;
    // Opens the chooser and returns; the folder reaches txtOutDir later.
    void BrowseOutDir() override;
    void SetStep(const QString& caption) override;
    void SetRunning(bool running) override;
    void Focus(split::SplitControl control, bool selectAll) override;
    void ProcessEvents() override;
    void KeepPainting() override;
    bool StopRequested() override;
    platform::MessageBox& Messages() override;

protected:
    void Form_Unload() override;

private:
    void BuildLayout();
    void LoadSettings();
    void SaveSettings();

    // These give the buttons their array index as id and report toggles by it; the window owns
    // them.
    QButtonGroup* splitGroup_;
    QButtonGroup* nameGroup_;
    QButtonGroup* outDirGroup_;
};

}  // namespace tobrane::app
