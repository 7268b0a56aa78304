#pragma once
// An application that passes every call on to one it does not own: the holders of a server lent
// out derive from it and change only what they do differently (Quit, above all).

#include "Word.h"

namespace tobrane::automation {

class ForwardingApplication : public Application {
public:
    explicit ForwardingApplication(Application& to) : to_(to) {}

    automation::Documents& Documents() override { return to_.Documents(); }
    automation::Selection& Selection() override { return to_.Selection(); }
    automation::Browser& Browser() override { return to_.Browser(); }
    automation::Options& Options() override { return to_.Options(); }
    void SetDisplayAlerts(int level) override { to_.SetDisplayAlerts(level); }
    void SetScreenUpdating(bool on) override { to_.SetScreenUpdating(on); }
    void SetAutomationSecurity(int level) override { to_.SetAutomationSecurity(level); }
    QString Path() override { return to_.Path(); }
    QString StartupPath() override { return to_.StartupPath(); }
    QString PrepareInsert(const QString& fileName, const InsertTarget& target, int order,
                          const QString& folder) override {
        return to_.PrepareInsert(fileName, target, order, folder);
    }
    bool Reset() override { return to_.Reset(); }

private:
    Application& to_;
};

}  // namespace tobrane::automation
