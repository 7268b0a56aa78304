#pragma once

#include "SplitRunWindow.h"
#include "automation/ApplicationFactory.h"
#include "automation/ServerSession.h"
#include "common/RunResult.h"

namespace tobrane::split {

// CmdOp_Click of the split window: the checks, then every entry of the batch cut into parts,
// on `servers` servers at once (the documents spread over them, and the parts of a document
// over those that would wait); the result is the same for any number.
RunResult RunSplit(SplitRunWindow& window, automation::ApplicationFactory& factory,
                   automation::ServerKind server, int servers = 1);

}  // namespace tobrane::split
