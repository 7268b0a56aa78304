#pragma once

#include "common/platform/MessageBox.h"

namespace tobrane::app {

// QMessageBox with the application title, owned by the window the user is working in.
class QtMessageBox : public platform::MessageBox {
public:
    platform::MsgAnswer Show(const QString& text, platform::MsgIcon icon,
                             platform::MsgButtons buttons,
                             platform::MsgAnswer defaultButton) override;
};

}  // namespace tobrane::app
