#include "UnoBridge.h"

#include "LoErrors.h"

#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/implbase1.hxx>
#include <osl/file.hxx>
#include <rtl/bootstrap.hxx>

#include <QDir>

#include <mutex>

#include <csignal>

namespace tobrane::automation::libreoffice {

namespace {

class DisposeListener : public cppu::WeakImplHelper1<css::lang::XEventListener> {
public:
    explicit DisposeListener(std::shared_ptr<UnoBridge::State> state) : state_(std::move(state)) {}
    void SAL_CALL disposing(const css::lang::EventObject&) override { state_->lost = true; }

private:
    std::shared_ptr<UnoBridge::State> state_;
};

// A server that dies while the bridge writes to it must end that call with an error, not end
// this process: a broken pipe is ignored unless the program already handles it.
void IgnoreBrokenPipes() {
    struct sigaction current {};
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        (current.sa_flags & SA_SIGINFO) == 0) {
        std::signal(SIGPIPE, SIG_IGN);
    }
}

}  // namespace

UnoBridge::~UnoBridge() {
    Dispose();
}

css::uno::Reference<css::uno::XComponentContext> UnoBridge::LocalContext(
    const QString& programDir) {
    static std::mutex mutex;
    static css::uno::Reference<css::uno::XComponentContext> context;
    std::lock_guard lock(mutex);
    if (!context.is()) {
        IgnoreBrokenPipes();
        // unorc names the types and services; it finds the rest through URE_BOOTSTRAP.
        const QDir dir(programDir);
        rtl::Bootstrap::set(
            "URE_BOOTSTRAP",
            "vnd.sun.star.pathname:" + ToOUString(dir.filePath(QStringLiteral("fundamentalrc"))));
        OUString ini;
        osl::FileBase::getFileURLFromSystemPath(ToOUString(dir.filePath(QStringLiteral("unorc"))),
                                                ini);
        context = cppu::defaultBootstrap_InitialComponentContext(ini);
    }
    return context;
}

bool UnoBridge::TryConnect(const QString& programDir, const QString& pipeName) {
    const auto local = LocalContext(programDir);
    css::uno::Reference<css::connection::XConnection> connection;
    try {
        connection =
            css::connection::Connector::create(local)->connect("pipe,name=" + ToOUString(pipeName));
    } catch (const css::connection::NoConnectException&) {
        return false;
    }
    auto bridge = css::bridge::BridgeFactory::create(local)->createBridge(OUString(), "urp",
                                                                          connection, nullptr);
    css::uno::Reference<css::uno::XComponentContext> remote(
        bridge->getInstance("StarOffice.ComponentContext"), css::uno::UNO_QUERY);
    if (!remote.is()) {
        // Accepting already, but not serving yet.
        css::uno::Reference<css::lang::XComponent>(bridge, css::uno::UNO_QUERY_THROW)->dispose();
        return false;
    }
    // A state of its own: the bridge to a server started before may still report its end.
    state_ = std::make_shared<State>();
    css::uno::Reference<css::lang::XComponent>(bridge, css::uno::UNO_QUERY_THROW)
        ->addEventListener(new DisposeListener(state_));
    bridge_ = bridge;
    remote_ = remote;
    return true;
}

css::uno::Reference<css::frame::XDesktop2> UnoBridge::Desktop() {
    if (!desktop_.is() && remote_.is()) {
        desktop_ = css::frame::Desktop::create(remote_);
    }
    return desktop_;
}

void UnoBridge::Dispose() {
    desktop_.clear();
    remote_.clear();
    if (bridge_.is()) {
        try {
            css::uno::Reference<css::lang::XComponent>(bridge_, css::uno::UNO_QUERY_THROW)
                ->dispose();
        } catch (const css::uno::Exception&) {
            // Already gone with the server.
        }
        bridge_.clear();
    }
    state_->lost = true;
}

}  // namespace tobrane::automation::libreoffice
