#pragma once

class QWidget;

namespace tobrane::app {

// The window a dialog opened now belongs to: the open modal dialog, else the active window.
QWidget* DialogOwner();

}  // namespace tobrane::app
