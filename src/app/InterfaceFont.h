#pragma once

namespace tobrane::app {

// Gives the application a font that shows Simplified Chinese well, when one is installed.
void UseInterfaceFont();

}  // namespace tobrane::app
