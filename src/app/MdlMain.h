#pragma once
// Start-up: the first window by the stored StartForm, then the check that a word-processor
// automation server exists and whether it is Kingsoft WPS.

#include "MainWindows.h"

#include <QString>

namespace tobrane::app::MdlMain {

inline const QString kNoServerMessage = QStringLiteral(
    "本软件只能在安装了Microsoft Word（2000及以上版本）的系统中使用。\r\n"
    "系统检测未发现安装了上述版本的Microsoft Word软件！");

// "KingSoft" in the startup path or "Kingsoft" in the program path, after the first
// character, in any case.
bool ServerIsWps(const QString& startupPath, const QString& path);

// Shows the first window, lets it paint, checks the server and tells the windows whether it is
// WPS. Returns false when
// no server could be created: the message has been shown and the program must end at once,
// without closing the windows (so no settings are written).
bool Main(MainWindows& windows);

}  // namespace tobrane::app::MdlMain
