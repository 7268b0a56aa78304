/*
 * Keeps a running total of call time for the current document, which a file neither current nor
 * written meanwhile resets.
 */
#include "DocumentDeadline.h"

#include <QFileInfo>

#include <algorithm>

namespace tobrane::automation::libreoffice {

void DocumentDeadline::Read(const QString& path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    if (file == current_ || written_.contains(file)) {
        return;
    }
    current_ = file;
    written_.clear();
    spent_ = {};
}

void DocumentDeadline::Written(const QString& path) {
    written_.insert(QFileInfo(path).absoluteFilePath());
}

// With a budget of 1800000 ms, 1790000 spent and a call deadline of 60000, the call gets 10000. An
// overspent budget gives 0, not a negative time.
std::chrono::milliseconds DocumentDeadline::Limit(std::chrono::milliseconds callDeadline) const {
    const auto left = budget_ - std::chrono::duration_cast<std::chrono::milliseconds>(spent_);
    return std::clamp(left, std::chrono::milliseconds(0), callDeadline);
}

void DocumentDeadline::Spent(std::chrono::steady_clock::duration time) {
    spent_ += time;
}

}  // namespace tobrane::automation::libreoffice
