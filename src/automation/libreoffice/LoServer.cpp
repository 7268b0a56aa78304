#include "LoServer.h"

#include "LoErrors.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>

#include <QDir>

#include <thread>

namespace tobrane::automation::libreoffice {

LoServer::LoServer(LibreOfficeOptions options)
    : options_(std::move(options)),
      process_(options_.sofficeBinary.isEmpty()
                   ? QDir(options_.programDir).filePath(QStringLiteral("soffice.bin"))
                   : options_.sofficeBinary,
               options_.isolateNetwork, options_.confineReads, options_.readable, options_.seed),
      watchdog_([this] { process_.Kill(); },
                [this] {
                    return options_.memoryLimitMb > 0 &&
                           process_.ResidentBytes() > options_.memoryLimitMb * 1024 * 1024;
                }),
      document_(options_.documentDeadline) {}

LoServer::~LoServer() {
    Stop();
}

bool LoServer::Start(QString* error) {
    const auto started = std::chrono::steady_clock::now();
    const auto until = started + options_.startDeadline;
    auto fail = [&](const QString& why) {
        *error = why;
        lost_ = true;
        bridge_.Dispose();
        process_.KillAndReap();
        process_.RemoveProfile();
        return false;
    };
    if (!process_.Spawn(error)) {
        return fail(*error);
    }
    // The watchdog also covers a server that accepts but never answers.
    watchdog_.Arm(options_.startDeadline);
    struct Disarm {
        Watchdog& w;
        ~Disarm() { w.Disarm(); }
    } disarm{watchdog_};
    for (;;) {
        if (const auto code = process_.PollExit()) {
            // A new profile's first start ends with 81 and wants to be started again.
            if (*code == 81 && restarts_ < 3 && !watchdog_.Fired()) {
                ++restarts_;
                process_.OfferAsSeed();
                if (!process_.Spawn(error)) {
                    return fail(*error);
                }
                continue;
            }
            return fail(watchdog_.Fired()
                            ? QStringLiteral("soffice did not answer within %1 ms")
                                  .arg(options_.startDeadline.count())
                            : QStringLiteral("soffice exited with code %1").arg(*code));
        }
        try {
            if (bridge_.TryConnect(options_.programDir, process_.PipeName())) {
                break;
            }
        } catch (const css::uno::Exception& e) {
            // A server on its way out (81) may break the first connection: the exit decides.
            if (!watchdog_.Fired() && !process_.WaitExit(std::chrono::milliseconds(200))) {
                return fail(
                    QStringLiteral("cannot connect to soffice: %1").arg(ToQString(e.Message)));
            }
        }
        if (std::chrono::steady_clock::now() >= until || watchdog_.Fired()) {
            return fail(QStringLiteral("soffice did not answer within %1 ms")
                            .arg(options_.startDeadline.count()));
        }
        if (whileStarting_) {
            whileStarting_();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    try {
        bridge_.Desktop();
        ConfigureProfile();
        process_.RecordSockets();
    } catch (const css::uno::Exception& e) {
        return fail(QStringLiteral("soffice is not usable: %1").arg(ToQString(e.Message)));
    }
    if (watchdog_.Fired()) {
        return fail(QStringLiteral("soffice did not answer within %1 ms")
                        .arg(options_.startDeadline.count()));
    }
    startTime_ = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    return true;
}

namespace {

void SetConfiguration(const css::uno::Reference<css::uno::XComponentContext>& context,
                      const char* nodePath, const char* name, const css::uno::Any& value) {
    const auto provider = css::configuration::theDefaultProvider::get(context);
    const css::uno::Any node(
        css::beans::NamedValue("nodepath", css::uno::Any(OUString::createFromAscii(nodePath))));
    const css::uno::Sequence<css::uno::Any> args(&node, 1);
    const css::uno::Reference<css::uno::XInterface> access = provider->createInstanceWithArguments(
        "com.sun.star.configuration.ConfigurationUpdateAccess", args);
    css::uno::Reference<css::container::XNameReplace>(access, css::uno::UNO_QUERY_THROW)
        ->replaceByName(OUString::createFromAscii(name), value);
    css::uno::Reference<css::util::XChangesBatch>(access, css::uno::UNO_QUERY_THROW)
        ->commitChanges();
}

}  // namespace

void LoServer::ConfigureProfile() {
    // Lock files would otherwise appear beside every document opened for writing, and a stale
    // one left by a dead server makes later loads of that document fail silently.
    SetConfiguration(bridge_.Context(), "/org.openoffice.Office.Common/Misc", "UseLocking",
                     css::uno::Any(false));
    // Every ODF store would otherwise render the first page for a thumbnail: the copies a
    // file is inserted through are ODF, and nobody looks at their thumbnails.
    SetConfiguration(bridge_.Context(), "/org.openoffice.Office.Common/Save/Document",
                     "GenerateThumbnail", css::uno::Any(false));
    // A linked picture (or object) of a document that has a name is neither read nor fetched
    // on loading, storing or inserting it: its place is no trusted location. The copy of a
    // range still reads it (the copy's own document has no name to judge by): for URLs the
    // server's own network namespace (SofficeProcess) stops that; where the system allows
    // none, every URL goes to a proxy on a port of this machine that nothing listens on, so
    // that no request leaves for the linked host. The links themselves stay in the documents.
    SetConfiguration(bridge_.Context(), "/org.openoffice.Office.Common/Security/Scripting",
                     "BlockUntrustedRefererLinks", css::uno::Any(true));
    for (const char* scheme : {"HTTP", "HTTPS", "FTP"}) {
        const QByteArray prefix = QByteArray("ooInet") + scheme + "Proxy";
        SetConfiguration(bridge_.Context(), "/org.openoffice.Inet/Settings",
                         (prefix + "Name").constData(), css::uno::Any(OUString("127.0.0.1")));
        SetConfiguration(bridge_.Context(), "/org.openoffice.Inet/Settings",
                         (prefix + "Port").constData(), css::uno::Any(sal_Int32(1)));
    }
    SetConfiguration(bridge_.Context(), "/org.openoffice.Inet/Settings", "ooInetNoProxy",
                     css::uno::Any(OUString()));
    SetConfiguration(bridge_.Context(), "/org.openoffice.Inet/Settings", "ooInetProxyType",
                     css::uno::Any(sal_Int32(1)));  // manual
}

void LoServer::Stop() {
    if (stopped_) {
        return;
    }
    stopped_ = true;
    if (Usable()) {
        bool terminated = false;
        watchdog_.Arm(options_.stopDeadline);
        try {
            terminated = bridge_.Desktop()->terminate();
        } catch (const css::uno::Exception&) {
            // The reply may be lost as the server goes away: the wait below decides.
            terminated = true;
        }
        watchdog_.Disarm();
        bridge_.Dispose();
        if (!terminated || !process_.WaitExit(options_.stopDeadline)) {
            process_.KillAndReap();
        }
    }
    lost_ = true;
    bridge_.Dispose();
    process_.KillAndReap();
    process_.RemoveProfile();
}

bool LoServer::Restart(QString* error) {
    Stop();
    stopped_ = false;
    lost_ = false;
    timedOut_ = false;
    restarts_ = 0;
    watchdog_.Reset();
    return Start(error);
}

css::uno::Reference<css::uno::XComponentContext> LoServer::Context() {
    RequireUsable(QStringLiteral("Context"));
    return bridge_.Context();
}

css::uno::Reference<css::frame::XDesktop2> LoServer::Desktop() {
    RequireUsable(QStringLiteral("Desktop"));
    return bridge_.Desktop();
}

void LoServer::ReleaseSeed() {
    options_.seed.reset();
    process_.ReleaseSeed();
}

bool LoServer::Usable() {
    if (!lost_ && (!bridge_.Alive() || process_.PollExit())) {
        MarkLost();
    }
    return !lost_;
}

void LoServer::RequireUsable(const QString& what) {
    if (!Usable()) {
        // The call that hung was TimedOut; every later one finds the server gone.
        throw AutomationError(ErrorKind::ServerGone,
                              what + (timedOut_ ? QStringLiteral(": stopped after a timeout")
                                                : QStringLiteral(": the server is not running")));
    }
}

void LoServer::MarkLost() {
    lost_ = true;
    process_.KillAndReap();
    bridge_.Dispose();
}

void LoServer::Guarded(const QString& what, std::chrono::milliseconds deadline,
                       const std::function<void()>& call) {
    RequireUsable(what);
    std::optional<AutomationError> failure;
    // A call inside another is already counted, and already limited, by the outer one.
    const bool outermost = depth_++ == 0;
    const auto limit = outermost ? document_.Limit(deadline) : deadline;
    const auto started = std::chrono::steady_clock::now();
    watchdog_.Arm(limit);
    try {
        call();
    } catch (const AutomationError& e) {
        failure = e;
    } catch (const css::uno::Exception& e) {
        failure = CurrentUnoException(what, !bridge_.Alive() || process_.PollExit().has_value());
    } catch (const std::exception& e) {
        failure = AutomationError(ErrorKind::CallFailed,
                                  what + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        failure = AutomationError(ErrorKind::CallFailed, what);
    }
    watchdog_.Disarm();
    --depth_;
    if (outermost) {
        document_.Spent(std::chrono::steady_clock::now() - started);
    }
    if (watchdog_.Fired()) {
        // The watchdog killed the server: the call failed for the reason it was killed.
        timedOut_ = true;
        MarkLost();
        if (watchdog_.FiredOverLimit()) {
            throw AutomationError(ErrorKind::TooMuchMemory,
                                  QStringLiteral("%1: more than %2 MB resident, server stopped")
                                      .arg(what)
                                      .arg(options_.memoryLimitMb));
        }
        throw AutomationError(
            ErrorKind::TimedOut,
            limit < deadline
                ? QStringLiteral("%1: %2 took the server more than %3 ms in all, server stopped")
                      .arg(what, document_.Current())
                      .arg(document_.Budget().count())
                : QStringLiteral("%1: no answer within %2 ms, server stopped")
                      .arg(what)
                      .arg(deadline.count()));
    }
    if (failure) {
        if (failure->kind() == ErrorKind::ServerGone || !Usable()) {
            MarkLost();
            if (!failure->serverLost()) {
                throw AutomationError(ErrorKind::ServerGone, failure->detail());
            }
        }
        throw *failure;
    }
}

}  // namespace tobrane::automation::libreoffice
