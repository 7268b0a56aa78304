#pragma once

#include "automation/ApplicationFactory.h"

#include <QStringList>

namespace tobrane::cli {

// tobrane-cli merge ARGS...: the arguments after "merge"; returns the exit status.
int RunMergeCommand(const QStringList& args, automation::ApplicationFactory& factory);

QString MergeUsage();

}  // namespace tobrane::cli
