#include "LoOpenDocument.h"

#include "LoBodyScan.h"
#include "LoBodyScanByCalls.h"
#include "LoErrors.h"
#include "UnoHelpers.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include <QDir>
#include <QTemporaryDir>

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
            if (auto tail = ScanBodyFrom(workspace.script, body, from + leads)) {
                WithInlineObjects(*tail, from + leads);
                positions_ = Positions::Continue(*before_, from, std::move(*tail));
            }
        }
        before_.reset();
    }
    if (!positions_) {
        std::optional<std::vector<ScannedElement>> scanned = ScanBody(workspace.script, body);
        if (!scanned) {
            scanned = ScanBodyByCalls(body);
        }
        WithInlineObjects(*scanned, 0);
        scanned->erase(scanned->begin(),
                       scanned->begin() + std::min<size_t>(leads, scanned->size()));
        positions_ = Positions::FromScan(body, std::move(*scanned));
    }
    return *positions_;
}

void OpenDocument::WithInlineObjects(std::vector<ScannedElement>& scanned, int first) {
    if (const auto objects = ScanInlineObjects(workspace.script, model)) {
        PlaceInlineObjects(scanned, first, *objects);
    }
}

void OpenDocument::SettleLayout() {
    if (settled_) {
        return;
    }
    settled_ = true;
    // The export works fields out again.
    FreezeReferences(*this);
    KeepTrackedChanges(*this);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tobrane-settle-XXXXXX"));
    if (!dir.isValid()) {
        return;
    }
    css::uno::Sequence<css::beans::PropertyValue> filterData(1);
    filterData.getArray()[0].Name = "PageRange";
    filterData.getArray()[0].Value <<= OUString("1");
    css::uno::Sequence<css::beans::PropertyValue> args(2);
    args.getArray()[0].Name = "FilterName";
    args.getArray()[0].Value <<= OUString("writer_pdf_Export");
    args.getArray()[1].Name = "FilterData";
    args.getArray()[1].Value <<= filterData;
    try {
        Reference<css::frame::XStorable>(model, UNO_QUERY_THROW)
            ->storeToURL(FileUrl(dir.filePath(QStringLiteral("page1.pdf"))), args);
    } catch (const css::io::IOException&) {
        // The walk goes on with the layout as it is.
    }
}

const std::vector<int>* OpenDocument::PageStarts() {
    if (pageStartsVersion_ == version) {
        return pageStarts_ ? &*pageStarts_ : nullptr;
    }
    SettleLayout();
    const Positions& p = BodyPositions();
    pageStarts_.reset();
    pageStartsVersion_ = version;
    auto starts = ScanPageStarts(workspace.script, model, int(p.Elements().size()) + leads);
    if (!starts) {
        return nullptr;
    }

    for (PageStart& start : *starts) {
        if (start.element >= 0 && start.element < leads) {
            start = PageStart{leads, 0, {}};  // the table the paragraph stands in front of
        }
        if (start.element >= 0) {
            start.element -= leads;
        }
    }
    pageStarts_ = PagePositions(p, *starts);
    // The first page begins where the body does, whatever the view cursor says (it can stand
    // after a field that opens the text): a later start there would be a page of its own.
    if (!pageStarts_->empty()) {
        pageStarts_->front() = 0;
    }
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
