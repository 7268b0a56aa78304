#pragma once
// The split window as a test sets it up: control values, what the run did to the window.

#include "split/SplitRunWindow.h"
#include "support/MessageBoxDouble.h"

#include <QStringList>

#include <functional>

namespace tobrane::split::test {

class SplitWindowDouble : public SplitRunWindow {
public:
    QStringList files;
    std::optional<SplitMode> splitMode = SplitMode::EveryPages;
    QString pages = "1";
    QString newDocs;
    QString freeRule;
    NameRule nameRule = NameRule::PartNumber;
    QString firstWords;
    QString maskLength = "2";
    OutputFolder outputFolder = OutputFolder::BesideSource;
    QString outDir;

    // What the run did.
    QStringList steps;  // every lblStep caption set
    QList<bool> running;
    int browsed = 0;
    int processed = 0;
    struct Focused {
        SplitControl control;
        bool selectAll;
    };
    QList<Focused> focused;
    tobrane::test::MessageBoxDouble messages;
    // Runs while events are processed, before the entry with that index is split.
    std::function<void(int entry)> onProcessEvents;
    // Runs at every ProcessEvents (also between the calls of one document), with the number
    // of earlier ones.
    std::function<void(int processed)> onEveryEvents;
    bool stopRequested = false;  // StopRequested() answers this from then on
    int painted = 0;             // KeepPainting calls

    int FileCount() override { return static_cast<int>(files.size()); }
    QString FileAt(int index) override { return files.value(index); }
    std::optional<SplitMode> SelectedSplitMode() override { return splitMode; }
    QString PagesText() override { return pages; }
    QString NewDocsText() override { return newDocs; }
    QString FreeRuleText() override { return freeRule; }
    NameRule SelectedNameRule() override { return nameRule; }
    QString FirstWordsText() override { return firstWords; }
    QString MaskLengthText() override { return maskLength; }
    OutputFolder SelectedOutputFolder() override { return outputFolder; }
    QString OutDirText() override { return outDir; }
    void SetOutDirText(const QString& text) override { outDir = text; }
    void BrowseOutDir() override { ++browsed; }
    void SetStep(const QString& caption) override {
        steps << caption;
        // A part's progress ("（第2/5份）") is not a new entry.
        if (!caption.isEmpty() && !caption.endsWith(QStringLiteral("份）"))) {
            entryShown_ = true;
        }
    }
    void SetRunning(bool on) override { running << on; }
    void Focus(SplitControl control, bool selectAll) override {
        focused.append({control, selectAll});
    }
    void ProcessEvents() override {
        if (entryShown_) {
            entryShown_ = false;
            if (onProcessEvents) {
                onProcessEvents(entries_);
            }
            ++entries_;
        }
        if (onEveryEvents) {
            onEveryEvents(processed);
        }
        ++processed;
    }
    void KeepPainting() override { ++painted; }
    bool StopRequested() override { return stopRequested; }
    platform::MessageBox& Messages() override { return messages; }

private:
    bool entryShown_ = false;
    int entries_ = 0;
};

}  // namespace tobrane::split::test
