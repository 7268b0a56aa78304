#pragma once
// The split window as the split run sees it: the run reads the controls through this when it
// needs them. The Qt window, tobrane-cli and the tests implement it.

#include "SplitOptions.h"
#include "common/platform/MessageBox.h"

#include <QString>

namespace tobrane::split {

enum class SplitControl { LstFiles, TxtPages, TxtNewDocs, TxtFreeRule, TxtFirstWords, TxtOutDir };

class SplitRunWindow {
public:
    virtual ~SplitRunWindow() = default;

    virtual int FileCount() = 0;
    virtual QString FileAt(int index) = 0;

    virtual std::optional<SplitMode> SelectedSplitMode() = 0;
    virtual QString PagesText() = 0;
    virtual QString NewDocsText() = 0;
    virtual QString FreeRuleText() = 0;

    virtual NameRule SelectedNameRule() = 0;
    virtual QString FirstWordsText() = 0;
    virtual QString MaskLengthText() = 0;  // CmbNewNameMaskLength text, "2" to "9"

    virtual OutputFolder SelectedOutputFolder() = 0;
    virtual QString OutDirText() = 0;
    virtual void SetOutDirText(const QString& text) = 0;
    virtual void BrowseOutDir() = 0;  // CmdOutDir_Click

    virtual void SetStep(const QString& caption) = 0;  // lblStep
    // CmdOp disabled and the hourglass while running; both restored after.
    virtual void SetRunning(bool running) = 0;
    virtual void Focus(SplitControl control, bool selectAll = false) = 0;
    virtual void ProcessEvents() = 0;
    // Lets the window repaint while the run waits on a server that starts; user input waits
    // for the next ProcessEvents.
    virtual void KeepPainting() = 0;
    // True once a stop was asked for (the window's close box, a signal to tobrane-cli): the
    // run ends after the call in progress and names what it did not do.
    virtual bool StopRequested() = 0;
    virtual platform::MessageBox& Messages() = 0;
};

}  // namespace tobrane::split
