#pragma once
// SIGINT, SIGTERM and SIGHUP ask tobrane-cli's run to stop after the call in progress: the
// handler only records the signal, the run reads it through its window's StopRequested.

namespace tobrane::cli {

// Installs the handlers; calling it again changes nothing.
void CatchStopSignals();
// The first stop signal received since the handlers were installed, 0 when none.
int StopSignal();

}  // namespace tobrane::cli
