#pragma once

#include "LibreOfficeOptions.h"
#include "automation/ApplicationFactory.h"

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
    const QString& LastError() const { return lastError_; }

private:
    LibreOfficeOptions options_;
    QString lastError_;
};

}  // namespace tobrane::automation::libreoffice
