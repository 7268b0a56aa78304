#pragma once

#include <QIcon>

namespace tobrane::app {

// The program's icon: two pages, one cut from the other, drawn here.
QIcon AppIcon();

}  // namespace tobrane::app
