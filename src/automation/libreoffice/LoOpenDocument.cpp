#include "LoOpenDocument.h"

#include "LoBodyScan.h"
#include "LoBodyScanByCalls.h"
#include "LoEndnotePages.h"
#include "LoErrors.h"
#include "UnoHelpers.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>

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
            // Passing over the elements before costs as much as reading them, at every edit
            // near the end of a long document (every source of a merge).
            std::optional<std::vector<ScannedElement>> tail;
            const BodyElement& kept = before_->Elements()[from];
            if (!kept.isTable) {
                tail = ScanBodyAfter(workspace.script, body, kept.Paragraph());
            }
            if (!tail) {
                tail = ScanBodyFrom(workspace.script, body, from + leads);
            }
            if (tail) {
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

void OpenDocument::WalkBeforeLabels() {
    if (!readOnly || (printedStarts_ && printedVersion_ == version)) {
        return;
    }
    SettleLayout();
    const Positions& p = BodyPositions();
    printedStarts_ = ScanPageStarts(workspace.script, model, int(p.Elements().size()) + leads);
    printedVersion_ = version;
    printedCuts_.clear();
    if (!printedStarts_) {
        return;
    }
    // Where a page begins inside a table row, its cells' shares come from this layout too.
    const std::vector<int> at = PagePositions(p, *printedStarts_);
    Reference<css::text::XTextViewCursor> view;
    for (size_t i = 0; i < printedStarts_->size(); ++i) {
        const PageStart& start = (*printedStarts_)[i];
        const int element = start.element - leads;
        if (element < 0 || at[i] < 0 || !p.Elements()[element].isTable || start.cell.isEmpty()) {
            continue;
        }
        const BodyElement& el = p.Elements()[element];
        try {
            if (!view.is()) {
                view = Reference<css::text::XTextViewCursorSupplier>(Controller(), UNO_QUERY_THROW)
                           ->getViewCursor();
            }
            printedCuts_[i] = FindRowCut(view, el, el.RowAt(at[i]), start.page);
        } catch (const css::uno::RuntimeException&) {
            printedCuts_[i] = std::nullopt;  // copied whole, as FindRowCuts does
        }
    }
}

void OpenDocument::LabelInCell(const QString& table) {
    // The steps of a share in that table would count the label: it is found again on the
    // layout as it is then (an empty name: in any table).
    for (auto it = printedCuts_.begin(); it != printedCuts_.end();) {
        it = it->second && (table.isEmpty() || it->second->table == table) ? printedCuts_.erase(it)
                                                                           : std::next(it);
    }
}

void OpenDocument::LabelInserted(int element, int length) {
    if (!printedStarts_) {
        return;
    }
    for (PageStart& start : *printedStarts_) {
        // A page that begins with the paragraph begins with its label.
        if (start.element == element + leads && start.offset > 0) {
            start.offset += length;
        }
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
    // In the server's own folder: it reads what is beside a file it stores.
    QTemporaryDir dir(workspace.link.ScratchTemplate(QStringLiteral("tobrane-settle-")));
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
    rowCuts_.clear();
    notePages_ = 0;
    notePrintedAt_.clear();
    pageStartsVersion_ = version;
    const bool printed = printedStarts_ && printedVersion_ == version;
    auto starts = printed
                      ? printedStarts_
                      : ScanPageStarts(workspace.script, model, int(p.Elements().size()) + leads);
    if (!starts) {
        return nullptr;
    }

    for (PageStart& start : *starts) {
        if (start.element >= 0 && start.element < leads) {
            start =
                PageStart{leads, 0, {}, start.page};  // the table the paragraph stands in front of
        }
        if (start.element >= 0) {
            start.element -= leads;
        }
    }
    pageStarts_ = PagePositions(p, *starts);
    FindRowCuts(*starts, printed ? &printedCuts_ : nullptr);
    // The first page begins where the body does, whatever the view cursor says (it can stand
    // after a field that opens the text): a later start there would be a page of its own.
    if (!pageStarts_->empty()) {
        pageStarts_->front() = 0;
    }
    FindNotePages(*starts);
    return &*pageStarts_;
}

std::shared_ptr<const LoPageWalk> OpenDocument::TakePageWalk() const {
    if (pageStartsVersion_ != version || !pageStarts_ || !positions_) {
        return nullptr;
    }
    auto walk = std::make_shared<LoPageWalk>();
    walk->starts = *pageStarts_;
    walk->rowCuts = rowCuts_;
    walk->elements = int(positions_->Elements().size());
    walk->end = positions_->End();
    return walk;
}

void OpenDocument::AdoptPageWalk(const LoPageWalk& walk) {
    // What the walk does to the document before it walks (frozen references, tracked changes
    // kept) is done here too, so that copies come out as they do from the walked one.
    SettleLayout();
    const Positions& p = BodyPositions();
    if (int(p.Elements().size()) != walk.elements || p.End() != walk.end) {
        return;
    }
    pageStarts_ = walk.starts;
    rowCuts_ = walk.rowCuts;
    pageStartsVersion_ = version;
}

// Pages that begin inside a row that began on an earlier page begin at a position of their
// own inside that row; the row's cells are cut there when a copy begins or ends at it.
void OpenDocument::FindRowCuts(const std::vector<PageStart>& starts,
                               const std::map<size_t, std::optional<RowCut>>* known) {
    const Positions& p = BodyPositions();
    Reference<css::text::XTextViewCursor> view;
    int previous = -1;
    for (size_t i = 0; i < starts.size(); ++i) {
        const PageStart& start = starts[i];
        int& at = (*pageStarts_)[i];
        if (start.element < 0 || at < 0 || !p.Elements()[start.element].isTable ||
            start.cell.isEmpty()) {
            previous = std::max(previous, at);
            continue;
        }
        const BodyElement& el = p.Elements()[start.element];
        const int row = el.RowAt(at);
        try {
            if (!view.is()) {
                view = Reference<css::text::XTextViewCursorSupplier>(Controller(), UNO_QUERY_THROW)
                           ->getViewCursor();
            }
            std::optional<RowCut> cut;
            if (known != nullptr && known->count(i) > 0) {
                cut = known->at(i);
            } else {
                cut = FindRowCut(view, el, row, start.page);
            }
            if (cut) {
                const int position = CutPosition(el, *cut, std::max(previous, at));
                if (position >= 0) {
                    at = position;
                    rowCuts_[position] = std::move(*cut);
                }
            }
        } catch (const css::uno::RuntimeException&) {
            // The page begins at the row's start, as the row is copied whole.
        }
        previous = std::max(previous, at);
    }
}

// Pages that hold endnotes alone follow the body's last page, where the document has any: each
// gets a position past the body's end (a walk that paged on into them found them outside the
// body). Every endnote gets the position where its page starts.
void OpenDocument::FindNotePages(const std::vector<PageStart>& starts) {
    if (!HasEndnotes(model)) {
        return;
    }
    std::vector<int>& at = *pageStarts_;
    size_t bodyPages = at.size();
    while (bodyPages > 1 && at[bodyPages - 1] < 0) {
        --bodyPages;
    }
    if (bodyPages == 0 || at[bodyPages - 1] < 0) {
        return;
    }
    EndnotePages found;
    try {
        found = FindEndnotePages(
            model,
            Reference<css::text::XTextViewCursorSupplier>(Controller(), UNO_QUERY_THROW)
                ->getViewCursor(),
            starts[bodyPages - 1].page);
    } catch (const css::uno::RuntimeException&) {
        return;  // the walk stays as it was
    }
    at.resize(bodyPages);
    const int end = BodyPositions().End();
    for (size_t i = 0; i < found.pages.size(); ++i) {
        at.push_back(end + int(i));
    }
    notePages_ = int(found.pages.size());
    for (const int page : found.printedOn) {
        int printedAt = -1;
        for (size_t i = 0; i < at.size(); ++i) {
            const int number = i < bodyPages ? starts[i].page : found.pages[i - bodyPages];
            if (number == page) {
                printedAt = at[i];
            }
        }
        notePrintedAt_.push_back(printedAt);
    }
}

int OpenDocument::WalkEnd() {
    if (readOnly && HasEndnotes(model)) {
        PageStarts();
    }
    return BodyPositions().End() + WalkedNotePages();
}

int OpenDocument::CutRowAt(int pos, int previous,
                           const Reference<css::text::XTextViewCursor>& view) {
    const Positions& p = BodyPositions();
    const int index = p.ElementAt(pos);
    if (index < 0 || !p.Elements()[index].isTable) {
        return pos;
    }
    const BodyElement& el = p.Elements()[index];
    Reference<css::text::XPageCursor> pages(view, UNO_QUERY_THROW);
    const sal_Int16 page = pages->getPage();
    int at = pos;
    try {
        if (auto cut = FindRowCut(view, el, el.RowAt(pos), page)) {
            const int position = CutPosition(el, *cut, std::max(previous, pos));
            if (position >= 0) {
                at = position;
                rowCuts_[position] = std::move(*cut);
            }
        }
    } catch (const css::uno::RuntimeException&) {
        // The page begins at the row's start, as the row is copied whole.
    }
    pages->jumpToPage(page);
    pages->jumpToStartOfPage();
    return at;
}

bool OpenDocument::IsWalkedPageStart(int pos) const {
    const auto holds = [pos](const std::vector<int>& starts) {
        return std::find(starts.begin(), starts.end(), pos) != starts.end();
    };
    return (pageStartsVersion_ == version && pageStarts_ && holds(*pageStarts_)) ||
           (walkedVersion_ == version && holds(walkedStarts_));
}

void OpenDocument::NoteWalkedPageStart(int pos) {
    if (walkedVersion_ != version) {
        walkedStarts_.clear();
        walkedVersion_ = version;
    }
    walkedStarts_.push_back(pos);
}

const RowCut* OpenDocument::RowCutAt(int pos) {
    const auto it = rowCuts_.find(pos);
    if (it == rowCuts_.end()) {
        return nullptr;
    }
    const Positions& p = BodyPositions();
    const int index = p.ElementAt(pos);
    if (index < 0 || !p.Elements()[index].isTable) {
        return nullptr;
    }
    const BodyElement& el = p.Elements()[index];
    const QString name =
        ToQString(Reference<css::container::XNamed>(el.table, UNO_QUERY_THROW)->getName());
    return name == it->second.table && el.RowAt(pos) == it->second.row ? &it->second : nullptr;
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
