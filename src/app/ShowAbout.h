#pragma once

#include "common/platform/UrlOpener.h"

class QWidget;

namespace tobrane::MdlPublic {

// Shows frmAbout modally over the whole program and returns when it is closed.
void ShowAbout(QWidget* owner, platform::UrlOpener& urls);

}  // namespace tobrane::MdlPublic
