/*
 * Refuses what the server asks by selecting a continuation, and keeps a record that the loading
 * code can read afterwards. Both entry points end in handleInteractionRequest; the mutex guards
 * the record because calls may arrive on another thread than the reader's.
 */
#include "InteractionHandler.h"

#include "LoErrors.h"

#include <com/sun/star/task/PasswordRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionDisapprove.hpp>

namespace tobrane::automation::libreoffice {

void InteractionHandler::handle(
    const css::uno::Reference<css::task::XInteractionRequest>& request) {
    handleInteractionRequest(request);
}

sal_Bool InteractionHandler::handleInteractionRequest(
    const css::uno::Reference<css::task::XInteractionRequest>& request) {
    if (!request.is()) {
        return false;
    }
    const css::uno::Any what = request->getRequest();
    // Every kind of password request (.doc, OOXML, ODF) derives from PasswordRequest.
    css::task::PasswordRequest password;
    const bool isPassword = (what >>= password);
    {
        std::lock_guard lock(mutex_);
        requests_ << ToQString(what.getValueTypeName());
        // Stays true once set, so a later request of another kind doesn't hide the password one.
        passwordAsked_ = passwordAsked_ || isPassword;
    }
    const auto continuations = request->getContinuations();
    for (const auto& c : continuations) {
        css::uno::Reference<css::task::XInteractionAbort> abort(c, css::uno::UNO_QUERY);
        if (abort.is()) {
            abort->select();
            return true;
        }
    }
    // A second pass, so that an abort anywhere in the list is preferred to a disapproval listed
    // before it.
    for (const auto& c : continuations) {
        css::uno::Reference<css::task::XInteractionDisapprove> no(c, css::uno::UNO_QUERY);
        if (no.is()) {
            no->select();
            return true;
        }
    }
    // Neither continuation was offered, so nothing is selected; the request is still in the
    // record.
    return false;
}

bool InteractionHandler::PasswordAsked() const {
    std::lock_guard lock(mutex_);
    return passwordAsked_;
}

QStringList InteractionHandler::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

}  // namespace tobrane::automation::libreoffice
