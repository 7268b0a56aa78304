/*
 * Reports a split run's progress without a screen: FileAt remembers the index last asked for, and
 * SetStep counts from it, so the file must be fetched before its captions are set.
 */
#include "CliSplitWindow.h"

#include "StopSignals.h"

#include <QCoreApplication>

namespace tobrane::cli {

QString CliSplitWindow::FileAt(int index) {
    current_ = index;
    return index >= 0 && index < c_.files.size() ? c_.files[index] : QString();
}

void CliSplitWindow::SetStep(const QString& caption) {
    if (caption.isEmpty()) {
        return;
    }
    // With 5 files and current_ at 1, the caption ends in 2/5 with 3 remaining.
    const int remaining = static_cast<int>(c_.files.size()) - current_ - 1;
    PrintError(caption + QStringLiteral("（%1/%2，还剩%3个）")
                             .arg(current_ + 1)
                             .arg(c_.files.size())
                             .arg(remaining));
}

void CliSplitWindow::ProcessEvents() {
    QCoreApplication::processEvents();
}

bool CliSplitWindow::StopRequested() {
    return StopSignal() != 0;
}

}  // namespace tobrane::cli
