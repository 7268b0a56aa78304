#include "RunMerge.h"

namespace tobrane::merge {

RunResult RunMerge(MergeRunWindow&, automation::ApplicationFactory&) { return {}; }

}  // namespace tobrane::merge
