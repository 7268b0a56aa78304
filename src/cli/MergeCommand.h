#pragma once

#include "automation/ApplicationFactory.h"
#include "automation/ServerSession.h"

#include <QStringList>

namespace tobrane::cli {

// tobrane-cli merge ARGS...: the arguments after "merge"; returns the exit status.
int RunMergeCommand(const QStringList& args, automation::ApplicationFactory& factory,
                    automation::ServerKind server);

QString MergeUsage();

}  // namespace tobrane::cli
