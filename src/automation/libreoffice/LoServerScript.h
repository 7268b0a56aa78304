#pragma once
// Our own Basic module, installed in the server on first use and run there: one round trip
// for reads that would cost thousands of calls across the bridge. A server that cannot run it
// (no Basic, a script error) answers nothing, and callers read the slow way.

#include "UnoLink.h"

#include <com/sun/star/script/provider/XScript.hpp>
#include <com/sun/star/script/provider/XScriptProvider.hpp>

#include <optional>

namespace tobrane::automation::libreoffice {

class ServerScript {
public:
    // enabled false: the module is never installed and every call answers nothing.
    ServerScript(UnoLink& link, bool enabled)
        : link_(link), state_(enabled ? State::Unknown : State::Unavailable) {}

    // The function's result; empty when the module is not available or the function failed.
    // Inside a guarded call; a lost server still throws.
    std::optional<css::uno::Any> Call(const char* function,
                                      const css::uno::Sequence<css::uno::Any>& args);
    // The server was started again: the module is installed anew on next use.
    void Reset() {
        if (state_ == State::Ready) {
            state_ = State::Unknown;
        }
        provider_.clear();
    }

private:
    css::uno::Reference<css::script::provider::XScript> Script(const char* function);
    bool Install();

    UnoLink& link_;
    enum class State { Unknown, Ready, Unavailable } state_;
    css::uno::Reference<css::script::provider::XScriptProvider> provider_;
};

}  // namespace tobrane::automation::libreoffice
