#pragma once
// The merge window as the merge run sees it: the run reads the controls through this when it
// needs them. The Qt window, tobrane-cli and the tests implement it.

#include "common/platform/MessageBox.h"

#include <QString>

namespace tobrane::merge {

class MergeRunWindow {
public:
    virtual ~MergeRunWindow() = default;

    virtual int FileCount() = 0;
    virtual QString FileAt(int index) = 0;

    virtual QString UnitedFileText() = 0;  // txtUnitedFile
    virtual void SetUnitedFileText(const QString& text) = 0;
    virtual void ChooseUnitedFile() = 0;   // CmdUnitedFile_Click
    virtual bool PageBreakNextPage() = 0;  // ChkPageBreakNextPage checked

    virtual void SetStep(const QString& caption) = 0;  // lblStep, repainted at once
    // CmdOp and ChkPageBreakNextPage disabled and the hourglass while running; restored after.
    virtual void SetRunning(bool running) = 0;
    virtual void ProcessEvents() = 0;
    virtual platform::MessageBox& Messages() = 0;
};

}  // namespace tobrane::merge
