#pragma once
// The split run as the window would start it: files split every N pages into one folder.

#include "automation/ApplicationFactory.h"
#include "common/RunResult.h"

#include <QString>
#include <QStringList>

namespace tobrane::bench {

// On up to `servers` servers of factory at once.
RunResult SplitEvery(automation::ApplicationFactory& factory, const QStringList& files,
                     const QString& out, int every, int servers = 1);

}  // namespace tobrane::bench
