#include "StopSignals.h"

#include <csignal>
#include <initializer_list>

#include <signal.h>

namespace tobrane::cli {

namespace {

volatile std::sig_atomic_t received = 0;

extern "C" void OnStopSignal(int signal) {
    if (received == 0) {
        received = signal;
    }
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // The bridge's reads and the waits for soffice go on where the signal broke in.
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
    }
}

int StopSignal() {
    return received;
}

}  // namespace tobrane::cli
