/*
 * Keeps the documents of one server in a Workspace, together with the selection and browser that
 * work on it. Adopt registers a loaded document and makes it current; CloseAll closes documents
 * through the server, while Abandon only drops them on this side. Copies of files are remembered
 * apart from the documents and outlast a restart, until ForgetFiles.
 */
#include "LoDocuments.h"

#include "LoDocument.h"
#include "LoInsertAhead.h"
#include "LoOpenDocument.h"
#include "LoSelection.h"
#include "UnoHelpers.h"

#include "automation/AutomationError.h"

namespace tobrane::automation::libreoffice {

// The workspace must stay the first member: the other two are constructed from it, and members are
// built in the order declared and destroyed in reverse.
struct LoDocuments::Impl {
    Impl(UnoLink& s, bool inServerReader)
        : workspace(s, inServerReader), selection(workspace), browser(workspace) {}
    Workspace workspace;
    LoSelection selection;
    LoBrowser browser;
};

LoDocuments::LoDocuments(UnoLink& link, bool inServerReader)
    : d(std::make_unique<Impl>(link, inServerReader)) {}
// Defined here because the unique_ptr needs the complete Impl to delete it.
LoDocuments::~LoDocuments() = default;

// The document is registered only after the guarded construction succeeds, so a failure leaves the
// current document and its selection alone.
std::shared_ptr<Document> LoDocuments::Adopt(
    const css::uno::Reference<css::lang::XComponent>& model, const QString& path,
    const QString& filterName, bool readOnly, bool recordsChanges) {
    std::shared_ptr<OpenDocument> core;
    d->workspace.link.Guarded(QStringLiteral("Open %1").arg(path), [&] {
        core = std::make_shared<OpenDocument>(d->workspace, model, path, filterName, readOnly);
    });
    core->recordsChanges = recordsChanges;
    d->workspace.open.push_back(core);
    d->workspace.current = core;
    d->workspace.selStart = d->workspace.selEnd = 0;
    d->workspace.viewPos = -1;
    return MakeDocument(core);
}

automation::Selection& LoDocuments::Selection() {
    return d->selection;
}
automation::Browser& LoDocuments::Browser() {
    return d->browser;
}

void LoDocuments::CloseAll() {
    Workspace& workspace = d->workspace;
    workspace.DropClipboardOf(nullptr);
    // The copy holds each document alive and keeps the loop independent of the workspace's list.
    const auto open = workspace.open;
    for (const auto& doc : open) {
        doc->closed = true;
        try {
            workspace.link.Guarded(QStringLiteral("Close %1").arg(doc->path),
                                   [&] { CloseOrDispose(doc->component); });
        } catch (const AutomationError& e) {
            // Once the server is lost, the remaining closes could not succeed either. Another
            // error concerns one document, and the next is still tried.
            if (e.serverLost()) {
                break;
            }
        }
    }
    workspace.open.clear();
    workspace.current.reset();
}

bool LoDocuments::AnyOpen() const {
    return !d->workspace.open.empty();
}

// Rescued and plain copies are kept, since they describe files and not the old server.
void LoDocuments::Restarted() {
    Abandon();
    d->workspace.script.Reset();
    d->workspace.selStart = d->workspace.selEnd = 0;
    d->workspace.viewPos = -1;
}

void LoDocuments::ForgetFiles() {
    d->workspace.rescuedCopies.clear();
    d->workspace.plainCopies.clear();
}

void LoDocuments::AddRescuedCopy(const QString& path, const QString& copy) {
    d->workspace.rescuedCopies[path] = copy;
}

// An empty result means that no copy was made, as for a target from another implementation. The
// call gets the deadline for loading.
QString LoDocuments::PrepareInsert(const QString& path, const InsertTarget& target, int order,
                                   const QString& folder) {
    const auto* names = dynamic_cast<const LoInsertTarget*>(&target);
    if (names == nullptr) {
        return {};
    }
    QString copy;
    d->workspace.link.Guarded(
        QStringLiteral("PrepareInsert %1").arg(path), d->workspace.link.LoadDeadline(),
        [&] { copy = libreoffice::PrepareInsert(d->workspace, path, *names, order, folder); });
    return copy;
}

QString LoDocuments::RescuedCopy(const QString& path) const {
    // Looks up with find, as indexing would add an empty entry for an unknown path.
    const auto it = d->workspace.rescuedCopies.find(path);
    return it == d->workspace.rescuedCopies.end() ? QString() : it->second;
}

// Document objects handed out earlier still share these OpenDocuments, so each is marked closed
// before the list lets go of it.
void LoDocuments::Abandon() {
    Workspace& workspace = d->workspace;
    for (const auto& doc : workspace.open) {
        doc->closed = true;
    }
    workspace.clipboard = Clipboard{};
    workspace.open.clear();
    workspace.current.reset();
}

}  // namespace tobrane::automation::libreoffice
