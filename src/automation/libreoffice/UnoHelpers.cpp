/*
 * Converts Qt strings, paths and settings into the UNO types a server call takes, and ends
 * components through whichever interface they offer. Strings cross as UTF-16 with an explicit
 * length, and the load arguments are built from single named properties. Closing is layered:
 * CloseQuietly wraps CloseOrDispose, while Dispose insists on a disposable object.
 */
#include "UnoHelpers.h"

#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <QFileInfo>
#include <QUrl>

namespace tobrane::automation::libreoffice {

// Both string types hold UTF-16 code units, so the buffer is only reinterpreted and then copied;
// passing the length keeps embedded null characters.
QString ToQString(const OUString& s) {
    return QString(reinterpret_cast<const QChar*>(s.getStr()), s.getLength());
}

OUString ToOUString(const QString& s) {
    return OUString(reinterpret_cast<const sal_Unicode*>(s.utf16()), s.size());
}

OUString FileUrl(const QString& path) {
    return ToOUString(
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

css::beans::PropertyValue Prop(const char* name, const Any& value) {
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

css::uno::Sequence<css::beans::PropertyValue> Props(
    std::initializer_list<css::beans::PropertyValue> list) {
    return css::uno::Sequence<css::beans::PropertyValue>(list.begin(), sal_Int32(list.size()));
}

css::uno::Sequence<css::beans::PropertyValue> HiddenLoadArgs(
    bool readOnly, const Reference<css::task::XInteractionHandler>& handler) {
    return Props({
        Prop("Hidden", Any(true)),
        Prop("ReadOnly", Any(readOnly)),
        Prop("MacroExecutionMode", Any(css::document::MacroExecMode::NEVER_EXECUTE)),
        Prop("UpdateDocMode", Any(css::document::UpdateDocMode::NO_UPDATE)),
        Prop("InteractionHandler", Any(handler)),
    });
}

void CloseOrDispose(const Reference<css::uno::XInterface>& component) {
    Reference<css::util::XCloseable> closeable(component, UNO_QUERY);
    if (closeable.is()) {
        // Passing true hands ownership to whoever vetoes the close, who must then close the
        // component later; the veto still reaches the caller as an exception.
        closeable->close(true);
        return;
    }
    Reference<css::lang::XComponent> disposable(component, UNO_QUERY);
    if (disposable.is()) {
        disposable->dispose();
    }
}

// Unlike CloseOrDispose, this throws when the reference is null or has no XComponent.
void Dispose(const Reference<css::uno::XInterface>& content) {
    Reference<css::lang::XComponent>(content, css::uno::UNO_QUERY_THROW)->dispose();
}

void CloseQuietly(const Reference<css::uno::XInterface>& component) {
    try {
        CloseOrDispose(component);
    } catch (const css::uno::Exception&) {
    }
}

}  // namespace tobrane::automation::libreoffice
