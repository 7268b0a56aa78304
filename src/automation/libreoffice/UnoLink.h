#pragma once
// One running soffice and the UNO bridge to it, as the document code sees it.

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QDir>
#include <QString>

#include <chrono>
#include <functional>

namespace tobrane::automation::libreoffice {

class UnoLink {
public:
    virtual ~UnoLink() = default;

    virtual css::uno::Reference<css::uno::XComponentContext> Context() = 0;  // the server's
    virtual css::uno::Reference<css::frame::XDesktop2> Desktop() = 0;

    // Runs one call against the server. When it has not returned by the deadline, the server is
    // killed by its pid and TimedOut is thrown. UNO exceptions become AutomationError: a lost
    // bridge or a disposed object ServerGone, anything else CallFailed (or the kind the caller's
    // call threw itself). `what` names the call in the error's detail.
    virtual void Guarded(const QString& what, std::chrono::milliseconds deadline,
                         const std::function<void()>& call) = 0;
    void Guarded(const QString& what, const std::function<void()>& call) {
        Guarded(what, CallDeadline(), call);
    }

    // A file of the user's that the calls that follow work on (a source opened read-only, a
    // file inserted), and a file the server stored: they tell one document's calls from the
    // next one's, whose time together has a deadline of its own (DocumentDeadline).
    virtual void FileRead(const QString& path) = 0;
    virtual void FileWritten(const QString& path) = 0;

    // The server's process id while it runs, else 0.
    virtual qint64 ServerPid() const = 0;
    // A folder of the server's own for files it writes and reads back for us (it may read no
    // other temporary folder).
    virtual QString ScratchFolder() const = 0;
    // A QTemporaryDir template there (in the system's temporary folder before the server runs).
    QString ScratchTemplate(const QString& prefix) const {
        const QString scratch = ScratchFolder();
        return (scratch.isEmpty() ? QDir::tempPath() : scratch) + QLatin1Char('/') + prefix +
               QStringLiteral("XXXXXX");
    }

    virtual std::chrono::milliseconds LoadDeadline() const = 0;
    virtual std::chrono::milliseconds StoreDeadline() const = 0;
    virtual std::chrono::milliseconds CallDeadline() const = 0;
};

}  // namespace tobrane::automation::libreoffice
