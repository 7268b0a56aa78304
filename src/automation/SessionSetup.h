#pragma once

#include "Word.h"

namespace tobrane::automation {

// The switches every run sets on a new session before any document work, in this order.
void ConfigureSession(Application& app);

}  // namespace tobrane::automation
