#pragma once

#include "LibreOfficeOptions.h"
#include "automation/ApplicationFactory.h"

#include <mutex>

namespace tobrane::automation::libreoffice {

// Creates an Application backed by a private headless soffice: each Create() starts a new one
// with its own profile. The default options come from the environment
// (LibreOfficeOptions::FromEnvironment).
class LibreOfficeFactory : public ApplicationFactory {
public:
    LibreOfficeFactory();
    explicit LibreOfficeFactory(LibreOfficeOptions options);

    // nullptr when soffice cannot be started; LastError() says why.
    std::unique_ptr<Application> Create() override;
    // A server that may read `readable` beyond the options' own, whatever RunFiles() holds;
    // safe on several threads at once. Calls nothing while it starts.
    std::unique_ptr<Application> CreateReading(const QStringList& readable);
    QString LastError() const;

private:
    std::unique_ptr<Application> Start(const QStringList& readable,
                                       const std::function<void()>& whileStarting);

    LibreOfficeOptions options_;
    // The servers' new profiles begin where the first one's first start left its own.
    std::shared_ptr<ProfileSeed> seed_;
    mutable std::mutex mutex_;
    QString lastError_;
};

}  // namespace tobrane::automation::libreoffice
