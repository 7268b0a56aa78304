#pragma once
// UNO exceptions as the closed set of AutomationError kinds.

#include "UnoHelpers.h"
#include "automation/AutomationError.h"

#include <QString>

namespace tobrane::automation::libreoffice {

// Only inside a catch handler of a css::uno::Exception: what the exception being handled means
// for call `what`. serverLost: the bridge is gone, so any failure is the server's death
// whatever the exception says.
AutomationError CurrentUnoException(const QString& what, bool serverLost);

}  // namespace tobrane::automation::libreoffice
