#pragma once
// Answers every request the server makes while loading (password, repair, filter choice...) by
// aborting it, so that nothing ever waits for a dialog, and records what was asked.

#include <com/sun/star/task/XInteractionHandler2.hpp>
#include <cppuhelper/implbase1.hxx>

#include <QString>
#include <QStringList>

#include <mutex>

namespace tobrane::automation::libreoffice {

class InteractionHandler : public cppu::WeakImplHelper1<css::task::XInteractionHandler2> {
public:
    void SAL_CALL
    handle(const css::uno::Reference<css::task::XInteractionRequest>& request) override;
    sal_Bool SAL_CALL handleInteractionRequest(
        const css::uno::Reference<css::task::XInteractionRequest>& request) override;

    // A password was asked for.
    bool PasswordAsked() const;
    // The type names of every request, in order.
    QStringList Requests() const;

private:
    mutable std::mutex mutex_;
    bool passwordAsked_ = false;
    QStringList requests_;
};

}  // namespace tobrane::automation::libreoffice
