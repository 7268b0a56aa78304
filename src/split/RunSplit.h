#pragma once

#include "SplitRunWindow.h"
#include "automation/ApplicationFactory.h"
#include "common/RunResult.h"

namespace tobrane::split {

// CmdOp_Click of the split window: the checks, then every entry of the batch cut into parts.
RunResult RunSplit(SplitRunWindow& window, automation::ApplicationFactory& factory);

}  // namespace tobrane::split
