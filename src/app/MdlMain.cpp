#include "MdlMain.h"

#include "StoredValues.h"
#include "common/Globals.h"

#include <QCoreApplication>

namespace tobrane::app::MdlMain {

namespace {

template <typename F>
QString TextOrEmpty(F&& read) {
    try {
        return read();
    } catch (...) {
        return QString();
    }
}

}  // namespace

bool ServerIsWps(const QString& startupPath, const QString& path) {
    return startupPath.indexOf(QLatin1String("KingSoft"), 0, Qt::CaseInsensitive) > 0 ||
           path.indexOf(QLatin1String("Kingsoft"), 0, Qt::CaseInsensitive) > 0;
}

bool Main(MainWindows& windows) {
    AppServices& services = windows.Services();
    const QString startForm =
        services.settings.Read(kAppName, kSection, keys::StartForm, QStringLiteral("0"));
    if (StartWithMergeWindow(startForm)) {
        windows.ShowUnite();
    } else {
        windows.ShowSplit();
    }
    // The window paints before the server start blocks this thread.
    QCoreApplication::processEvents();

    std::unique_ptr<automation::Application> server;
    try {
        server = services.factory.Create();
    } catch (...) {
        server.reset();
    }
    if (!server) {
        services.messages.Show(kNoServerMessage, platform::MsgIcon::Information);
        return false;
    }
    const QString startupPath = TextOrEmpty([&] { return server->StartupPath(); });
    const QString path = TextOrEmpty([&] { return server->Path(); });
    SetIsWps(ServerIsWps(startupPath, path));
    try {
        server->Quit();
    } catch (...) {
    }
    server.reset();
    return true;
}

}  // namespace tobrane::app::MdlMain
