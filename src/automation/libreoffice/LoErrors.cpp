#include "LoErrors.h"

#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>

namespace tobrane::automation::libreoffice {

AutomationError CurrentUnoException(const QString& what, bool serverLost) {
    auto detail = [&](const css::uno::Exception& e) {
        const QString message = ToQString(e.Message);
        return message.isEmpty() ? what : what + QStringLiteral(": ") + message;
    };
    // UNO exceptions are not polymorphic: the handler chain tells them apart.
    try {
        throw;
    } catch (const css::lang::DisposedException& e) {
        return AutomationError(ErrorKind::ServerGone, detail(e));
    } catch (const css::io::IOException& e) {
        // Storing is the only call that raises IOException on its own; a call that reads a
        // file catches it itself.
        return AutomationError(serverLost ? ErrorKind::ServerGone : ErrorKind::WriteFailed,
                               detail(e));
    } catch (const css::uno::Exception& e) {
        return AutomationError(serverLost ? ErrorKind::ServerGone : ErrorKind::CallFailed,
                               detail(e));
    }
}

}  // namespace tobrane::automation::libreoffice
