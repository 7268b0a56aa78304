#pragma once

#include "common/platform/UrlOpener.h"

class QWidget;

namespace tobrane::MdlPublic {

// Shows frmAbout modally over the whole program and returns when it is closed.
void ShowAbout(QWidget* owner, platform::UrlOpener& urls);
// The same box, modal over the whole program, but returns at once: a run goes on meanwhile.
void OpenAbout(QWidget* owner, platform::UrlOpener& urls);

}  // namespace tobrane::MdlPublic
