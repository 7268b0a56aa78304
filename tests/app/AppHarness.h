/*
 * Builds the main windows on top of test doubles, so that a test can preset settings, drive the
 * windows and then inspect what was read, written, shown or quit. StartupFactory hands out
 * StartupServer objects shaped by its public fields, which a test sets before the server is
 * created. AppHarness wires the doubles into the services and the services into the windows.
 */
#pragma once
// The application shell over doubles: every platform service recorded, a settings store that
// also records its reads, and a server factory that can fail.

#include "support/DialogDoubles.h"
#include "support/MessageBoxDouble.h"

#include "app/AppServices.h"
#include "app/MainWindows.h"
#include "automation/AutomationError.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace tobrane::test {

class RecordingStore : public SettingsStoreDouble {
public:
    QString Read(const QString& app, const QString& section, const QString& key,
                 const QString& defaultValue) override {
        // The key is noted without app and section, in call order and with repeats, so tests can
        // check both the order and the number of reads.
        reads.append(key);
        return SettingsStoreDouble::Read(app, section, key, defaultValue);
    }
    // Goes straight into the stored values under the full path, as if left there by an earlier
    // session. Get uses the same prefix and returns an empty string for a missing key.
    void Set(const QString& key, const QString& value) {
        values.insert(QStringLiteral("Tobrane/Controls/") + key, value);
    }
    QString Get(const QString& key) const {
        return values.value(QStringLiteral("Tobrane/Controls/") + key);
    }
    QStringList reads;
};

// A server that answers only what start-up asks.
class StartupServer : public automation::Application {
public:
    std::function<QString()> path = [] { return QStringLiteral("/usr/lib/libreoffice/program"); };
    std::function<QString()> startupPath = [] { return QString(); };
    // Points at a counter outside the server, because the count must outlast the server; the
    // counter's owner has to live longer.
    int* quits = nullptr;

    automation::Documents& Documents() override { throw Unexpected(); }
    automation::Selection& Selection() override { throw Unexpected(); }
    automation::Browser& Browser() override { throw Unexpected(); }
    automation::Options& Options() override { throw Unexpected(); }
    void SetDisplayAlerts(int) override {}
    void SetScreenUpdating(bool) override {}
    void SetAutomationSecurity(int) override {}
    QString Path() override { return path(); }
    QString StartupPath() override { return startupPath(); }
    void Quit() override {
        if (quits) {
            ++*quits;
        }
    }

private:
    static automation::AutomationError Unexpected() {
        return automation::AutomationError(automation::ErrorKind::CallFailed,
                                           QStringLiteral("not used at start-up"));
    }
};

class StartupFactory : public automation::ApplicationFactory {
public:
    enum class Mode { Server, None, Throws };
    Mode mode = Mode::Server;
    QString path = QStringLiteral("/usr/lib/libreoffice/program");
    QString startupPath;
    bool pathThrows = false;
    int created = 0;
    int quits = 0;

    std::unique_ptr<automation::Application> Create() override {
        // Counted before the mode is looked at, so failed attempts count too.
        ++created;
        if (mode == Mode::None) {
            return nullptr;
        }
        if (mode == Mode::Throws) {
            throw automation::AutomationError(automation::ErrorKind::ServerGone,
                                              QStringLiteral("no server"));
        }
        auto server = std::make_unique<StartupServer>();
        // Copies are captured, so changing the factory's fields later leaves servers already
        // handed out as they were.
        const QString p = path;
        const QString s = startupPath;
        const bool fail = pathThrows;
        server->path = [p, fail]() -> QString {
            if (fail) {
                throw automation::AutomationError(automation::ErrorKind::CallFailed, "Path");
            }
            return p;
        };
        server->startupPath = [s] { return s; };
        server->quits = &quits;
        return server;
    }
};

struct AppHarness {
    MessageBoxDouble messages;
    FileDialogsDouble dialogs;
    FolderBrowserDouble folders;
    UrlOpenerDouble urls;
    RecordingStore settings;
    StartupFactory factory;
    app::AppServices services{messages, dialogs, folders, urls, settings, factory};
    // Counts calls of the callback given to the windows; factory.quits counts servers told to
    // quit.
    int quits = 0;
    // Declared last because it needs the services and doubles above, and is therefore destroyed
    // first. The callback captures this, so a harness must stay where it was built.
    app::MainWindows windows{services, [this] { ++quits; }};
};

}  // namespace tobrane::test
