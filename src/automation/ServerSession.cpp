/*
 * Holds at most one server, made by the factory and configured when App first needs it, and gives
 * it up through Discard or End.
 */
#include "ServerSession.h"

#include "SessionSetup.h"

namespace tobrane::automation {

ServerSession::ServerSession(ApplicationFactory& factory, ServerKind kind)
    : factory_(factory), kind_(kind) {}

ServerSession::~ServerSession() {
    End();
}

Application* ServerSession::App() {
    if (!app_) {
        app_ = factory_.Create();
        if (app_) {
            ConfigureSession(*app_);
        }
    }
    return app_.get();
}

// Without a current server, End has nothing to do and this equals App.
Application* ServerSession::Renew() {
    End();
    return App();
}

void ServerSession::Discard() {
    if (app_) {
        app_->Quit();
        app_.reset();
    }
}

void ServerSession::End() {
    // A WPS object is released, never told to quit.
    if (app_ && !IsWps()) {
        app_->Quit();
    }
    app_.reset();
}

}  // namespace tobrane::automation
