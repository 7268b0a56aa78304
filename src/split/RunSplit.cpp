#include "RunSplit.h"

namespace tobrane::split {

RunResult RunSplit(SplitRunWindow&, automation::ApplicationFactory&) { return {}; }

}  // namespace tobrane::split
