/*
 * Lets the split run read its settings as if from a window, while they come from one SplitControls
 * filled in beforehand. The getters return copies of its fields, and the output folder is the one
 * setting the run can write back. Calls that would only change a window's look do nothing, while
 * captions and messages are printed.
 */
#pragma once
// The split window of tobrane-cli: its controls hold what the command line gave, messages and
// progress go to standard error.

#include "CliSupport.h"
#include "split/SplitRunWindow.h"

#include <QStringList>

namespace tobrane::cli {

// The texts are held as given and not parsed or checked here; a field the caller leaves alone
// keeps its default, such as a mask length of "2".
struct SplitControls {
    QStringList files;
    split::SplitMode splitMode = split::SplitMode::EveryPages;
    QString pages;
    QString newDocs;
    QString freeRule;
    split::NameRule nameRule = split::NameRule::PartNumber;
    QString firstWords;
    QString maskLength = QStringLiteral("2");
    split::OutputFolder outputFolder = split::OutputFolder::BesideSource;
    QString outDir;
};

class CliSplitWindow : public split::SplitRunWindow {
public:
    explicit CliSplitWindow(SplitControls controls) : c_(std::move(controls)) {}

    // The same object that Messages() returns, but by its own type, so that AllowYes can be called
    // on it.
    StderrMessages& messages() { return messages_; }

    int FileCount() override { return static_cast<int>(c_.files.size()); }
    QString FileAt(int index) override;
    // The field has a default, so the optional is never empty here.
    std::optional<split::SplitMode> SelectedSplitMode() override { return c_.splitMode; }
    QString PagesText() override { return c_.pages; }
    QString NewDocsText() override { return c_.newDocs; }
    QString FreeRuleText() override { return c_.freeRule; }
    split::NameRule SelectedNameRule() override { return c_.nameRule; }
    QString FirstWordsText() override { return c_.firstWords; }
    QString MaskLengthText() override { return c_.maskLength; }
    split::OutputFolder SelectedOutputFolder() override { return c_.outputFolder; }
    QString OutDirText() override { return c_.outDir; }
    // Overwrites the value from the command line, so a later OutDirText() returns the new folder.
    void SetOutDirText(const QString& text) override { c_.outDir = text; }
    void BrowseOutDir() override {}  // no folder browser without a window: give --out DIR
    void SetStep(const QString& caption) override;
    void SetRunning(bool) override {}
    void Focus(split::SplitControl, bool) override {}
    void ProcessEvents() override;
    void KeepPainting() override {}
    bool StopRequested() override;
    platform::MessageBox& Messages() override { return messages_; }

private:
    SplitControls c_;
    StderrMessages messages_;
    // Stays -1 until the first FileAt; a caption set before that, with 5 files, would show 0/5
    // with 5 remaining.
    int current_ = -1;
};

}  // namespace tobrane::cli
