#include "LibreOfficeFactory.h"

namespace tobrane::automation::libreoffice {

std::unique_ptr<Application> LibreOfficeFactory::Create() { return nullptr; }

}  // namespace tobrane::automation::libreoffice
