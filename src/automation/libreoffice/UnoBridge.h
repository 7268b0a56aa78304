#pragma once
// The URP bridge from this process to one soffice, over its named pipe. Knows when the bridge
// is lost: soffice died, or the connection broke.

#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <QString>

#include <atomic>
#include <memory>

namespace tobrane::automation::libreoffice {

class UnoBridge {
public:
    UnoBridge() = default;
    ~UnoBridge();  // disposes the bridge
    UnoBridge(const UnoBridge&) = delete;
    UnoBridge& operator=(const UnoBridge&) = delete;

    // This process's own UNO context, bootstrapped once from the LibreOffice program folder.
    // Throws css::uno::Exception when the installation is unusable.
    static css::uno::Reference<css::uno::XComponentContext> LocalContext(const QString& programDir);

    // One attempt to connect; false while nobody accepts on the pipe yet. Throws
    // css::uno::Exception on other failures.
    bool TryConnect(const QString& programDir, const QString& pipeName);

    bool Connected() const { return remote_.is(); }
    // False once the bridge has been disposed (server died, connection lost, or Dispose()).
    bool Alive() const { return remote_.is() && !state_->lost.load(); }

    css::uno::Reference<css::uno::XComponentContext> Context() const { return remote_; }
    // Made once, on first use; must run inside a guarded call.
    css::uno::Reference<css::frame::XDesktop2> Desktop();

    void Dispose();

    // Shared with the bridge's disposing listener, which may outlive this object.
    struct State {
        std::atomic<bool> lost{false};
    };

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
    css::uno::Reference<css::bridge::XBridge> bridge_;
    css::uno::Reference<css::uno::XComponentContext> remote_;
    css::uno::Reference<css::frame::XDesktop2> desktop_;
};

}  // namespace tobrane::automation::libreoffice
