/*
 * Owns at most one automation server, created lazily by App and dropped by Discard, Renew or End.
 * End clears app_, so the destructor's second call does nothing.
 */
#include "SplitSession.h"

#include "automation/AutomationError.h"
#include "automation/SessionSetup.h"
#include "common/Globals.h"

#include <exception>

namespace tobrane::split {

SplitSession::SplitSession(automation::ApplicationFactory& factory) : factory_(factory) {}

SplitSession::~SplitSession() {
    End();
}

automation::Application* SplitSession::App() {
    if (app_) {
        return app_.get();
    }
    try {
        app_ = factory_.Create();
        if (app_) {
            automation::ConfigureSession(*app_);
        }
    } catch (const std::exception&) {
        // If configuring threw, app_ is already set and that server is told to quit; if Create
        // threw, app_ is still empty.
        Discard();
    }
    return app_.get();
}

void SplitSession::Discard() {
    if (app_) {
        app_->Quit();
        app_.reset();
    }
}

automation::Application* SplitSession::Renew() {
    // With WPS the old object is released, never told to quit.
    if (IsWps()) {
        app_.reset();
    } else {
        Discard();
    }
    return App();
}

void SplitSession::End() {
    if (app_ && !IsWps()) {
        app_->Quit();
    }
    app_.reset();
}

}  // namespace tobrane::split
