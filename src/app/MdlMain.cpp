/*
 * Runs the start-up sequence: show the window chosen by the stored setting, let it paint, then
 * create an automation server just to learn its kind and quit it. The order matters because
 * creating the server blocks the thread, and the user should already see a window by then.
 */
#include "MdlMain.h"

#include "StoredValues.h"
#include "frmSplit.h"
#include "frmUnite.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace tobrane::app::MdlMain {

namespace {

template <typename F>
QString TextOrEmpty(F&& read) {
    // A server that fails to report a path yields an empty text, which matches no WPS name, so it
    // counts as Word unless the other path says otherwise.
    try {
        return read();
    } catch (...) {
        return QString();
    }
}

// Lets the first window reach the screen and paint before the server start blocks this thread
// for a second or two. Waits for the window system to expose it, a little while at most.
void LetPaint(QWidget* window) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Stops as soon as the window is exposed, or at once when there is no native window to
        // wait for. Otherwise the loop gives up after about 500 ms.
        if (!window || !window->windowHandle() || window->windowHandle()->isExposed()) {
            break;
        }
        QThread::msleep(5);
    }
    // One more round delivers paint events that the exposure has just queued.
    QCoreApplication::processEvents();
}

}  // namespace

bool ServerIsWps(const QString& startupPath, const QString& path) {
    // A match at index 0 does not count: "C:\Kingsoft\WPS" matches at 3 and is WPS, while
    // "Kingsoft\WPS" matches at 0 and is not.
    return startupPath.indexOf(QLatin1String("KingSoft"), 0, Qt::CaseInsensitive) > 0 ||
           path.indexOf(QLatin1String("Kingsoft"), 0, Qt::CaseInsensitive) > 0;
}

bool Main(MainWindows& windows) {
    AppServices& services = windows.Services();
    const QString startForm =
        services.settings.Read(kAppName, kSection, keys::StartForm, QStringLiteral("0"));
    QWidget* first = nullptr;
    if (StartWithMergeWindow(startForm)) {
        windows.ShowUnite();
        first = windows.Unite();
    } else {
        windows.ShowSplit();
        first = windows.Split();
    }
    LetPaint(first);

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
    windows.SetServer(ServerIsWps(startupPath, path) ? automation::ServerKind::Wps
                                                     : automation::ServerKind::Word);
    try {
        server->Quit();
    } catch (...) {
    }
    server.reset();
    return true;
}

}  // namespace tobrane::app::MdlMain
