#pragma once

#include "automation/ApplicationFactory.h"
#include "automation/ServerSession.h"

#include <QStringList>

namespace tobrane::cli {

// tobrane-cli split ARGS...: the arguments after "split"; returns the exit status.
int RunSplitCommand(const QStringList& args, automation::ApplicationFactory& factory,
                    automation::ServerKind server);

// The usage lines of the split subcommand.
QString SplitUsage();

}  // namespace tobrane::cli
