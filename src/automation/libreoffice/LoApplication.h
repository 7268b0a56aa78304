#pragma once
// automation::Application on a private headless soffice: opens documents and hands them to
// LoDocuments, maps the Word switches that have no LibreOffice equivalent, and ends the server.

#include "LoServer.h"
#include "automation/AutomationError.h"
#include "automation/Word.h"

#include <memory>
#include <optional>

namespace tobrane::automation::libreoffice {

class LoDocuments;
class RescueConverter;

class LoApplication : public Application {
public:
    // server: started.
    explicit LoApplication(std::unique_ptr<LoServer> server);
    ~LoApplication() override;  // Quit()

    automation::Documents& Documents() override;
    automation::Selection& Selection() override;
    automation::Browser& Browser() override;
    automation::Options& Options() override;
    void SetDisplayAlerts(int level) override;
    void SetScreenUpdating(bool on) override;
    void SetAutomationSecurity(int level) override;
    QString Path() override;
    QString StartupPath() override;
    QString PrepareInsert(const QString& fileName, const InsertTarget& target, int order,
                          const QString& folder) override;
    bool Reset() override;
    void Quit() override;

    // Documents::Open
    std::shared_ptr<Document> Open(const QString& fileName, bool readOnly);

    // What the switches were set to (nothing in LibreOffice depends on them: the load
    // arguments already keep alerts, screen updates and macros out).
    std::optional<int> DisplayAlerts() const { return displayAlerts_; }
    std::optional<bool> ScreenUpdating() const { return screenUpdating_; }
    std::optional<int> AutomationSecurity() const { return automationSecurity_; }

    LoServer& Server() { return *server_; }

private:
    class Opener;
    class LoOptions;

    // rescuable: set when the failure is one the converter may get round (null: no fault, no
    // rescue, for a converted copy).
    std::shared_ptr<Document> Load(const QString& path, bool readOnly, const QString& what,
                                   bool* rescuable);
    std::shared_ptr<Document> Rescue(const QString& path, bool readOnly, const QString& what,
                                     const AutomationError& failure);
    std::unique_ptr<RescueConverter> MakeRescue() const;

    std::unique_ptr<LoServer> server_;
    std::unique_ptr<LoDocuments> documents_;
    std::unique_ptr<Opener> opener_;
    std::unique_ptr<LoOptions> options_;
    QString profilePath_;
    std::unique_ptr<RescueConverter> rescue_;
    bool quit_ = false;
    std::optional<int> displayAlerts_;
    std::optional<bool> screenUpdating_;
    std::optional<int> automationSecurity_;
};

}  // namespace tobrane::automation::libreoffice
