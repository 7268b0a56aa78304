#pragma once
// The merge window: the batch list in merge order, the target and the page-break option.

#include "MainForm.h"
#include "merge/MergeRunWindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>

#include <array>

namespace tobrane::app {

class frmUnite : public MainForm, public merge::MergeRunWindow {
    Q_OBJECT
public:
    explicit frmUnite(MainWindows& windows);

    std::array<QPushButton*, 6> CmdFile;
    QGroupBox* Frame1;  // "合并规则"
    QCheckBox* ChkPageBreakNextPage;
    QLabel* Label1;  // "合并到新文件："
    QLineEdit* txtUnitedFile;
    QPushButton* CmdUnitedFile;

    void Form_Load();
    void CmbFunc_Click();
    void CmdFile_Click(int index);
    void CmdOp_Click();
    void CmdUnitedFile_Click();

    // merge::MergeRunWindow
    int FileCount() override;
    QString FileAt(int index) override;
    QString UnitedFileText() override;
    void SetUnitedFileText(const QString& text) override;
    void ChooseUnitedFile() override;
    bool PageBreakNextPage() override;
    void SetStep(const QString& caption) override;
    void SetRunning(bool running) override;
    void ProcessEvents() override;
    void KeepPainting() override;
    bool StopRequested() override;
    platform::MessageBox& Messages() override;

protected:
    void Form_Unload() override;

private:
    void BuildLayout();
};

}  // namespace tobrane::app
