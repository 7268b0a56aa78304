#pragma once

#include <QString>
#include <QStringList>

namespace tobrane {

// How a split or merge run ended, for the caller that needs more than the messages shown.
struct RunResult {
    bool started = false;  // false: a check refused the run (its message was shown)
    QStringList failures;  // one line per document or part that failed, with its reason
    bool stopped = false;  // a stop was asked for; failures also name what was not done

    bool complete() const { return started && !stopped && failures.isEmpty(); }
};

}  // namespace tobrane
