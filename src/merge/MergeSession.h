#pragma once
// The automation server of one merge run.

#include "automation/ApplicationFactory.h"

#include <memory>

namespace tobrane::merge {

class MergeSession {
public:
    explicit MergeSession(automation::ApplicationFactory& factory);
    ~MergeSession();
    MergeSession(const MergeSession&) = delete;
    MergeSession& operator=(const MergeSession&) = delete;

    // A new server, configured, in place of the current one; false when none can be created.
    bool Create();
    // A new server when there is none or the server is Kingsoft WPS (whose old object is then
    // released, never told to quit).
    bool Refresh();
    // The current server; only after Create or Refresh succeeded.
    automation::Application& App() { return *app_; }
    // Quit unless the server is Kingsoft WPS, then released. Quit also reaps a dead server.
    void End();

private:
    automation::ApplicationFactory& factory_;
    std::unique_ptr<automation::Application> app_;
};

}  // namespace tobrane::merge
