#pragma once
// The merge window as a test sees it: controls as plain values, and a record of what the run
// did to them.

#include "merge/MergeRunWindow.h"
#include "support/MessageBoxDouble.h"

#include <QStringList>

#include <functional>

namespace tobrane::merge::test {

class MergeWindowDouble : public MergeRunWindow {
public:
    QStringList files;
    QString unitedFile;
    bool pageBreakNextPage = true;

    tobrane::test::MessageBoxDouble messages;
    QStringList steps;           // every lblStep caption, in order
    QList<bool> runningChanges;  // every SetRunning call
    int chooserOpened = 0;
    int eventsProcessed = 0;
    QString chosenFile;              // what the chooser writes into txtUnitedFile
    std::function<void()> onEvents;  // lets a test act "during" the run
    bool stopRequested = false;      // StopRequested() answers this from then on
    int painted = 0;                 // KeepPainting calls

    int FileCount() override { return static_cast<int>(files.size()); }
    QString FileAt(int index) override { return files.value(index); }
    QString UnitedFileText() override { return unitedFile; }
    void SetUnitedFileText(const QString& text) override { unitedFile = text; }
    void ChooseUnitedFile() override {
        ++chooserOpened;
        unitedFile = chosenFile;
    }
    bool PageBreakNextPage() override { return pageBreakNextPage; }
    void SetStep(const QString& caption) override { steps << caption; }
    void SetRunning(bool running) override { runningChanges << running; }
    void ProcessEvents() override {
        ++eventsProcessed;
        if (onEvents) {
            onEvents();
        }
    }
    void KeepPainting() override { ++painted; }
    bool StopRequested() override { return stopRequested; }
    platform::MessageBox& Messages() override { return messages; }

    bool restored() const { return !runningChanges.isEmpty() && !runningChanges.last(); }
};

}  // namespace tobrane::merge::test
