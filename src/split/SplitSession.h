#pragma once
// The automation server of one split run: created on demand, replaced when it died or hung
// (or, with Kingsoft WPS, at the points the run asks for), ended with the run.

#include "automation/ApplicationFactory.h"

#include <memory>

namespace tobrane::split {

class SplitSession {
public:
    explicit SplitSession(automation::ApplicationFactory& factory);
    ~SplitSession();
    SplitSession(const SplitSession&) = delete;
    SplitSession& operator=(const SplitSession&) = delete;

    // The current server, configured; a new one when there is none. nullptr when none can be
    // created (or configuring it failed).
    automation::Application* App();
    // Gives up the current server; the next App() creates a fresh one. A server that is lost
    // is told to quit all the same: its backend cleans up the process.
    void Discard();
    // Replaces the server at once (the WPS path).
    automation::Application* Renew();
    // The end of the run: Quit unless the server is Kingsoft WPS, then released.
    void End();

private:
    automation::ApplicationFactory& factory_;
    std::unique_ptr<automation::Application> app_;
};

}  // namespace tobrane::split
