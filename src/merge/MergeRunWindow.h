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
    // Lets the window repaint while the run waits on a server that starts; user input waits
    // for the next ProcessEvents.
    virtual void KeepPainting() = 0;
    // True once a stop was asked for (the window's close box, a signal to tobrane-cli): the
    // run ends after the call in progress and names what it did not do.
    virtual bool StopRequested() = 0;
    virtual platform::MessageBox& Messages() = 0;
};

}  // namespace tobrane::merge
