#pragma once

#include "common/platform/MessageBox.h"

namespace tobrane::app {

// QMessageBox with the application title, owned by the window the user is working in.
class QtMessageBox : public platform::MessageBox {
public:
    platform::MsgAnswer Show(const QString& text, platform::MsgIcon icon,
                             platform::MsgButtons buttons = platform::MsgButtons::Ok,
                             platform::MsgAnswer defaultButton = platform::MsgAnswer::Ok) override;
};

}  // namespace tobrane::app
