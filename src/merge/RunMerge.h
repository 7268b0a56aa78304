#pragma once

#include "MergeRunWindow.h"
#include "automation/ApplicationFactory.h"
#include "automation/ServerSession.h"
#include "common/RunResult.h"

namespace tobrane::merge {

// CmdOp_Click of the merge window: the checks, then the batch joined into the target.
RunResult RunMerge(MergeRunWindow& window, automation::ApplicationFactory& factory,
                   automation::ServerKind server);

}  // namespace tobrane::merge
