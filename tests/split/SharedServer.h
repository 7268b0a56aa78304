#pragma once
// One real server for a whole test or benchmark program: runs that ask their factory for a
// server get a handle on the shared one, and their Quit leaves it running for the next run.
// The program ends it once, at its end.

#include "automation/ApplicationFactory.h"

#include <memory>

namespace tobrane::split::test {

class SharedServerFactory : public automation::ApplicationFactory {
public:
    explicit SharedServerFactory(automation::ApplicationFactory& real) : real_(real) {}
    ~SharedServerFactory() override { End(); }

    std::unique_ptr<automation::Application> Create() override {
        if (!app_) {
            app_ = real_.Create();
        }
        if (!app_) {
            return nullptr;
        }
        ++created;
        return std::make_unique<Handle>(*app_);
    }
    // The shared server, for work outside a run (nullptr before the first Create).
    automation::Application* Shared() { return app_.get(); }
    void End() {
        if (app_) {
            app_->Quit();
            app_.reset();
        }
    }
    int created = 0;

private:
    class Handle : public automation::Application {
    public:
        explicit Handle(automation::Application& app) : app_(app) {}
        automation::Documents& Documents() override { return app_.Documents(); }
        automation::Selection& Selection() override { return app_.Selection(); }
        automation::Browser& Browser() override { return app_.Browser(); }
        automation::Options& Options() override { return app_.Options(); }
        void SetDisplayAlerts(int level) override { app_.SetDisplayAlerts(level); }
        void SetScreenUpdating(bool on) override { app_.SetScreenUpdating(on); }
        void SetAutomationSecurity(int level) override { app_.SetAutomationSecurity(level); }
        QString Path() override { return app_.Path(); }
        QString StartupPath() override { return app_.StartupPath(); }
        void Quit() override {}

    private:
        automation::Application& app_;
    };

    automation::ApplicationFactory& real_;
    std::unique_ptr<automation::Application> app_;
};

}  // namespace tobrane::split::test
