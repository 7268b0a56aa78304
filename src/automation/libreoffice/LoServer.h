#pragma once
// A started soffice and its bridge: the UnoLink that documents use. Guards every call with a
// deadline and turns failures into AutomationError. Once the server is lost (died, bridge
// broken, or killed after a deadline) every later call throws ServerGone; there is no restart
// inside one server: a new Application starts a new one.

#include "DocumentDeadline.h"
#include "LibreOfficeOptions.h"
#include "SofficeProcess.h"
#include "UnoBridge.h"
#include "UnoLink.h"
#include "Watchdog.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace tobrane::automation::libreoffice {

class LoServer : public UnoLink {
public:
    explicit LoServer(LibreOfficeOptions options);
    ~LoServer() override;  // Stop()

    // Starts soffice and connects, within the start deadline; false (with the reason) when it
    // cannot, leaving no process and no profile behind.
    bool Start(QString* error);
    // Called between the connection attempts of Start.
    void SetWhileStarting(std::function<void()> callback) { whileStarting_ = std::move(callback); }
    // terminate(), wait, kill after the stop deadline, reap, remove the profile. Never throws.
    void Stop();
    // Stop(), then Start() with a new profile: for a server that was lost.
    bool Restart(QString* error);
    // The server will not be started again: where its new profiles began is let go (and goes
    // once the factory and its other servers let it go too).
    void ReleaseSeed();

    css::uno::Reference<css::uno::XComponentContext> Context() override;
    css::uno::Reference<css::frame::XDesktop2> Desktop() override;
    using UnoLink::Guarded;
    void Guarded(const QString& what, std::chrono::milliseconds deadline,
                 const std::function<void()>& call) override;
    void FileRead(const QString& path) override { document_.Read(path); }
    // What is left of the current document's time in calls.
    std::chrono::milliseconds DocumentTimeLeft() const {
        return document_.Limit(std::chrono::milliseconds::max());
    }
    void FileWritten(const QString& path) override { document_.Written(path); }
    qint64 ServerPid() const override { return process_.Pid(); }
    QString ScratchFolder() const override { return process_.ScratchFolder(); }
    std::chrono::milliseconds LoadDeadline() const override { return options_.loadDeadline; }
    std::chrono::milliseconds StoreDeadline() const override { return options_.storeDeadline; }
    std::chrono::milliseconds CallDeadline() const override { return options_.callDeadline; }

    // False once the server died, the bridge broke or a deadline killed it.
    bool Usable();
    // Throws ServerGone unless Usable().
    void RequireUsable(const QString& what);
    // The server is lost: kill what is left and reap it; the bridge is let go.
    void MarkLost();

    const LibreOfficeOptions& Options() const { return options_; }
    pid_t Pid() const { return process_.Pid(); }
    qint64 ResidentBytes() const { return process_.ResidentBytes(); }
    // How soffice ended, once it has (see SofficeProcess::PollExit).
    std::optional<int> LastExit() const { return process_.LastExit(); }
    QString ProfilePath() const { return process_.ProfilePath(); }
    // The socket files the server listens on.
    std::vector<QByteArray> Sockets() const { return process_.Sockets(); }
    // Whether the server reads only what its options allow (false where the kernel cannot).
    bool ReadsConfined() const { return process_.ReadsConfined(); }
    // How long Start took to connect.
    std::chrono::milliseconds StartTime() const { return startTime_; }
    // How often Start had to start soffice again (exit code 81).
    int Restarts() const { return restarts_; }

private:
    // Settings of the private profile that keep documents from acting on their own.
    void ConfigureProfile();

    LibreOfficeOptions options_;
    SofficeProcess process_;
    UnoBridge bridge_;
    Watchdog watchdog_;
    DocumentDeadline document_;
    int depth_ = 0;  // guarded calls running (one inside another)
    bool lost_ = false;
    bool timedOut_ = false;
    bool stopped_ = false;
    std::chrono::milliseconds startTime_{0};
    int restarts_ = 0;
    std::function<void()> whileStarting_;
};

}  // namespace tobrane::automation::libreoffice
