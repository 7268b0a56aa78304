#pragma once

namespace tobrane::app {

// Qt's own texts (file dialogs, the text boxes' context menu) in Simplified Chinese, like the
// rest of the interface. Returns false when Qt's translations are not installed.
bool UseChineseQtTexts();

}  // namespace tobrane::app
