#pragma once
// The split run's documents spread over several servers. The servers make and store the parts;
// this thread names them in plan order, puts them in place, shows the progress and the
// messages, and keeps the window alive meanwhile, so that the result is the one a single
// server gives.

#include "PartNaming.h"
#include "ProduceParts.h"
#include "SplitRunWindow.h"
#include "automation/ServerPool.h"
#include "common/RunResult.h"

#include <QStringList>

#include <functional>

namespace tobrane::split {

struct PoolBatch {
    QStringList entries;  // the batch, in list order
    SplitSettings split;
    // The naming controls as they stand, for an entry.
    std::function<NamingOptions(const QString& entry)> naming;
    // A blank copy's path for an entry, different for every call.
    std::function<QString(const QString& entry)> tempPath;
    // The run's locked folder, where names reserved beside the user's documents are noted.
    QString runFolder;
};

// Splits the batch on the pool; failures and a stop go into result as the single-server run
// puts them. The pool is closed before this returns.
void SplitOnPool(automation::ServerPool& pool, SplitRunWindow& window, const PoolBatch& batch,
                 RunResult& result);

}  // namespace tobrane::split
