/*
 * Holds one process-wide flag, false until SetIsWps changes it.
 */
#include "Globals.h"

namespace tobrane {

namespace {
bool g_isWps = false;
}

bool IsWps() { return g_isWps; }
void SetIsWps(bool wps) { g_isWps = wps; }

}  // namespace tobrane
