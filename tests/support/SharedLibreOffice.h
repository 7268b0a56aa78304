#pragma once
// One real server for a whole test or benchmark program. Runs that ask for a server get a
// handle on the shared one; their Quit is counted and leaves it running for the next run. A
// server that died is started again. The program ends it once, at its end.

#include "automation/ApplicationFactory.h"
#include "automation/ForwardingApplication.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "support/Processes.h"

#include <QString>

#include <gtest/gtest.h>

#include <exception>
#include <memory>

namespace tobrane::test {

class SharedLibreOffice : public automation::ApplicationFactory {
public:
    SharedLibreOffice()
        : own_(std::make_unique<automation::libreoffice::LibreOfficeFactory>()), real_(*own_) {}
    // Servers come from real (a timing wrapper, say); it must outlive this.
    explicit SharedLibreOffice(automation::ApplicationFactory& real) : real_(real) {}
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
        return std::make_unique<Handle>(*app_, quits);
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
    // Why the last start failed (only when this owns the factory).
    QString LastError() const { return own_ ? own_->LastError() : QString(); }

    int created = 0;
    int quits = 0;

private:
    class Handle : public automation::ForwardingApplication {
    public:
        Handle(automation::Application& app, int& quits)
            : ForwardingApplication(app), quits_(quits) {}
        // The one server of the program is never got ready for another run.
        bool Reset() override { return false; }
        void Quit() override { ++quits_; }

    private:
        int& quits_;
    };

    std::unique_ptr<automation::libreoffice::LibreOfficeFactory> own_;
    automation::ApplicationFactory& real_;
    std::unique_ptr<automation::Application> app_;
};

// The one server of a test program, as its global environment: started before any test, so
// that its profile stays in the system's temporary folder whatever a test points TMP at; ended
// after the last, and then no process this program started may be left running. Register it
// first: ::testing::AddGlobalTestEnvironment(new SharedLibreOfficeEnvironment).
class SharedLibreOfficeEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<SharedLibreOffice>();
        instance_ = server_.get();
        server_->Create();
        server_->created = 0;
    }
    void TearDown() override {
        instance_ = nullptr;
        server_.reset();
        EXPECT_EQ(OurDescendants(), QStringList()) << "no server process outlives the program";
    }
    // The shared server; null outside the program's tests.
    static SharedLibreOffice* Server() { return instance_; }

private:
    std::unique_ptr<SharedLibreOffice> server_;
    static inline SharedLibreOffice* instance_ = nullptr;
};

}  // namespace tobrane::test
