#pragma once
// One real server for a whole test or benchmark program. Runs get a handle on it; their Quit
// is counted and leaves it running for the next run. A server that died is started again.

#include "automation/ApplicationFactory.h"
#include "automation/libreoffice/LibreOfficeFactory.h"

#include <exception>
#include <memory>

namespace tobrane::merge::test {

class SharedLibreOffice : public automation::ApplicationFactory {
public:
    ~SharedLibreOffice() override { End(); }

    std::unique_ptr<automation::Application> Create() override {
        if (app_) {
            try {
                app_->Path();
            } catch (const std::exception&) {
                End();
            }
        }
        if (!app_) {
            app_ = real_.Create();
        }
        if (!app_) {
            return nullptr;
        }
        ++created;
        return std::make_unique<Handle>(*this);
    }
    // The shared server, started when needed, for work outside a run.
    automation::Application& Shared() {
        if (!app_) {
            Create();
        }
        return *app_;
    }
    void End() {
        if (app_) {
            app_->Quit();
            app_.reset();
        }
    }
    const QString& LastError() const { return real_.LastError(); }

    int created = 0;
    int quits = 0;

private:
    class Handle : public automation::Application {
    public:
        explicit Handle(SharedLibreOffice& owner) : owner_(owner), app_(*owner.app_) {}
        automation::Documents& Documents() override { return app_.Documents(); }
        automation::Selection& Selection() override { return app_.Selection(); }
        automation::Browser& Browser() override { return app_.Browser(); }
        automation::Options& Options() override { return app_.Options(); }
        void SetDisplayAlerts(int level) override { app_.SetDisplayAlerts(level); }
        void SetScreenUpdating(bool on) override { app_.SetScreenUpdating(on); }
        void SetAutomationSecurity(int level) override { app_.SetAutomationSecurity(level); }
        QString Path() override { return app_.Path(); }
        QString StartupPath() override { return app_.StartupPath(); }
        void Quit() override { ++owner_.quits; }

    private:
        SharedLibreOffice& owner_;
        automation::Application& app_;
    };

    automation::libreoffice::LibreOfficeFactory real_;
    std::unique_ptr<automation::Application> app_;
};

}  // namespace tobrane::merge::test
