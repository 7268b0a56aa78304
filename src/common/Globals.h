#pragma once

namespace tobrane {

// True when the automation server found at start-up is Kingsoft WPS. Set once by start-up.
bool IsWps();
void SetIsWps(bool wps);

}  // namespace tobrane
