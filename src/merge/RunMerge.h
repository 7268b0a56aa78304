#pragma once

#include "MergeRunWindow.h"
#include "automation/ApplicationFactory.h"
#include "automation/ServerSession.h"
#include "common/RunResult.h"

namespace tobrane::merge {

// CmdOp_Click of the merge window: the checks, then the batch joined into the target. With
// more than one server, the target is still built on one of them; the others read the
// sources and make them ready to insert ahead of it.
RunResult RunMerge(MergeRunWindow& window, automation::ApplicationFactory& factory,
                   automation::ServerKind server, int servers = 1);

}  // namespace tobrane::merge
