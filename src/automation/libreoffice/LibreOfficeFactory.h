#pragma once

#include "automation/ApplicationFactory.h"

namespace tobrane::automation::libreoffice {

// Creates an Application backed by a private headless soffice.
class LibreOfficeFactory : public ApplicationFactory {
public:
    std::unique_ptr<Application> Create() override;
};

}  // namespace tobrane::automation::libreoffice
