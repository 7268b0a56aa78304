#include "LoOpenDocument.h"

#include "LoBodyScan.h"
#include "LoBodyScanByCalls.h"
#include "LoErrors.h"

#include <com/sun/star/text/XTextDocument.hpp>

#include <algorithm>

namespace tobrane::automation::libreoffice {

void Workspace::DropClipboardOf(const OpenDocument* doc) {
    auto source = clipboard.source.lock();
    if (doc == nullptr || source.get() == doc) {
        // A transferable that outlives its source document crashes the server when it goes.
        clipboard = Clipboard{};
    }
}

OpenDocument::OpenDocument(Workspace& s, Reference<css::lang::XComponent> c, QString p, QString f,
                           bool ro)
    : workspace(s),
      component(std::move(c)),
      path(std::move(p)),
      filter(std::move(f)),
      readOnly(ro) {
    model.set(component, UNO_QUERY_THROW);
    body = Reference<css::text::XTextDocument>(component, UNO_QUERY_THROW)->getText();
}

void OpenDocument::RequireOpen(const char* what) const {
    if (closed) {
        throw AutomationError(ErrorKind::CallFailed,
                              QStringLiteral("%1: the document is closed").arg(what));
    }
}

const Positions& OpenDocument::BodyPositions() {
    if (!positions_ && before_) {
        // Read again from the last element before the edit on.
        const int from = std::min(unchanged_, int(before_->Elements().size())) - 1;
        if (from >= 0) {
            if (auto tail = ScanBodyFrom(workspace.script, body, from)) {
                positions_ = Positions::Continue(*before_, from, std::move(*tail));
            }
        }
        before_.reset();
    }
    if (!positions_) {
        if (auto scanned = ScanBody(workspace.script, body)) {
            positions_ = Positions::FromScan(body, std::move(*scanned));
        } else {
            positions_ = Positions::FromScan(body, ScanBodyByCalls(body));
        }
    }
    return *positions_;
}

const std::vector<int>* OpenDocument::PageStarts() {
    if (pageStartsVersion_ == version) {
        return pageStarts_ ? &*pageStarts_ : nullptr;
    }
    const Positions& p = BodyPositions();
    pageStarts_.reset();
    pageStartsVersion_ = version;
    const auto starts = ScanPageStarts(workspace.script, model, int(p.Elements().size()));
    if (!starts) {
        return nullptr;
    }
    pageStarts_ = PagePositions(p, *starts);
    return &*pageStarts_;
}

void OpenDocument::EditedFrom(int element) {
    if (positions_ && !before_) {
        before_ = std::move(positions_);
        unchanged_ = element;
    } else {
        before_.reset();
    }
    positions_.reset();
    ++version;
    ++structure;
}

void OpenDocument::Edited() {
    before_.reset();
    positions_.reset();
    ++version;
    ++structure;
}

Reference<css::frame::XController> OpenDocument::Controller() const {
    return model->getCurrentController();
}

void OpenDocument::Patched(int first, int last, const QString& text) {
    before_.reset();
    if (positions_) {
        positions_->Replace(first, last, text);
    }
    ++version;
    if (first != last) {
        ++structure;
    }
}

}  // namespace tobrane::automation::libreoffice
