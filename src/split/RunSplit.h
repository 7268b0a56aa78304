#pragma once

#include "SplitRunWindow.h"
#include "automation/ApplicationFactory.h"
#include "automation/ServerSession.h"
#include "common/RunResult.h"

namespace tobrane::split {

// CmdOp_Click of the split window: the checks, then every entry of the batch cut into parts.
RunResult RunSplit(SplitRunWindow& window, automation::ApplicationFactory& factory,
                   automation::ServerKind server);

}  // namespace tobrane::split
