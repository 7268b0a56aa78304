/*
 * Owns the run's one automation server, replaces it on request and ends it at the latest on
 * destruction.
 */
#include "MergeSession.h"

#include "automation/SessionSetup.h"
#include "common/Globals.h"

namespace tobrane::merge {

MergeSession::MergeSession(automation::ApplicationFactory& factory) : factory_(factory) {}

MergeSession::~MergeSession() {
    End();
}

bool MergeSession::Create() {
    // The old server goes first, so a failed Create leaves none and App() must not be called.
    End();
    app_ = factory_.Create();
    if (!app_) {
        return false;
    }
    automation::ConfigureSession(*app_);
    return true;
}

bool MergeSession::Refresh() {
    if (!app_ || IsWps()) {
        return Create();
    }
    return true;
}

void MergeSession::End() {
    if (app_ && !IsWps()) {
        app_->Quit();
    }
    app_.reset();
}

}  // namespace tobrane::merge
