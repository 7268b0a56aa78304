#include "LoDocuments.h"

#include "LoDocument.h"
#include "LoSelection.h"

#include "automation/AutomationError.h"

#include <com/sun/star/util/XCloseable.hpp>

namespace tobrane::automation::libreoffice {

struct LoDocuments::Impl {
    explicit Impl(LoSession& s) : state(s), selection(state), browser(state) {}
    LoState state;
    LoSelection selection;
    LoBrowser browser;
};

LoDocuments::LoDocuments(LoSession& session) : d(std::make_unique<Impl>(session)) {}
LoDocuments::~LoDocuments() = default;

std::shared_ptr<Document> LoDocuments::Adopt(
    const css::uno::Reference<css::lang::XComponent>& model, const QString& path,
    const QString& filterName, bool readOnly) {
    std::shared_ptr<DocCore> core;
    d->state.session.Guarded(QStringLiteral("Open %1").arg(path), [&] {
        core = std::make_shared<DocCore>(d->state, model, path, filterName, readOnly);
    });
    d->state.open.push_back(core);
    d->state.current = core;
    d->state.selStart = d->state.selEnd = 0;
    d->state.viewPos = -1;
    return MakeDocument(core);
}

automation::Selection& LoDocuments::Selection() {
    return d->selection;
}
automation::Browser& LoDocuments::Browser() {
    return d->browser;
}

void LoDocuments::CloseAll() {
    LoState& state = d->state;
    state.DropClipboardOf(nullptr);
    const auto open = state.open;
    for (const auto& doc : open) {
        doc->closed = true;
        try {
            state.session.Guarded(QStringLiteral("Close %1").arg(doc->path), [&] {
                css::uno::Reference<css::util::XCloseable> closeable(doc->component,
                                                                     css::uno::UNO_QUERY);
                if (closeable.is()) {
                    closeable->close(true);
                } else {
                    doc->component->dispose();
                }
            });
        } catch (const AutomationError& e) {
            if (e.serverLost()) {
                break;
            }
        }
    }
    state.open.clear();
    state.current.reset();
}

bool LoDocuments::AnyOpen() const {
    return !d->state.open.empty();
}

void LoDocuments::Restarted() {
    Abandon();
    d->state.script.Reset();
    d->state.selStart = d->state.selEnd = 0;
    d->state.viewPos = -1;
}

void LoDocuments::AddRescuedCopy(const QString& path, const QString& copy) {
    d->state.rescuedCopies[path] = copy;
}

QString LoDocuments::RescuedCopy(const QString& path) const {
    const auto it = d->state.rescuedCopies.find(path);
    return it == d->state.rescuedCopies.end() ? QString() : it->second;
}

void LoDocuments::Abandon() {
    LoState& state = d->state;
    for (const auto& doc : state.open) {
        doc->closed = true;
    }
    state.clipboard = Clipboard{};
    state.open.clear();
    state.current.reset();
}

}  // namespace tobrane::automation::libreoffice
