#include "LoDocument.h"

#include "InteractionHandler.h"
#include "LoBodyScan.h"
#include "LoDocumentProperties.h"
#include "LoErrors.h"
#include "LoFileForInsert.h"
#include "LoPageSetup.h"
#include "LoPageStyles.h"

#include <rtl/ref.hxx>

#include <com/sun/star/awt/FontDescriptor.hpp>
#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/document/XDocumentInsertable.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XRelativeTextContentInsert.hpp>
#include <com/sun/star/text/XTextCopy.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tobrane::automation::libreoffice {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

css::beans::PropertyValue Prop(const char* name, const Any& value) {
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

OUString FileUrl(const QString& path) {
    return ToOUString(
        QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

void ClearBreak(const Reference<css::uno::XInterface>& element) {
    Reference<css::beans::XPropertySet> props(element, UNO_QUERY);
    if (!props.is()) {
        return;
    }
    props->setPropertyValue("BreakType", Any(css::style::BreakType_NONE));
    // Resetting PageDescName to its default leaves a direct value in place; only an empty name
    // removes the page style change (and with it the new page).
    props->setPropertyValue("PageDescName", Any(OUString()));
}

void ClearNumbering(const Reference<css::uno::XInterface>& paragraph) {
    Reference<css::beans::XPropertySet> props(paragraph, UNO_QUERY_THROW);
    props->setPropertyValue("NumberingStyleName", Any(OUString()));
    props->setPropertyValue("NumberingRules", Any());
}

void Dispose(const Reference<css::uno::XInterface>& element) {
    Reference<css::lang::XComponent>(element, UNO_QUERY_THROW)->dispose();
}

// The rows of a table whose start lies in [start, end).
std::pair<int, int> RowsStartingIn(const BodyElement& table, int start, int end) {
    int first = -1;
    int count = 0;
    for (size_t r = 0; r < table.rowStarts.size(); ++r) {
        if (table.rowStarts[r] >= start && table.rowStarts[r] < end) {
            if (first < 0) {
                first = int(r);
            }
            ++count;
        }
    }
    return {first, count};
}

Reference<css::text::XTextRange> ParagraphTextEnd(const Positions& p, int index) {
    const BodyElement& el = p.Elements()[index];
    return p.ParagraphRangeAt(el.textStart() + el.textLength());
}

}  // namespace

void LoState::DropClipboardOf(const DocCore* doc) {
    auto source = clipboard.source.lock();
    if (doc == nullptr || source.get() == doc) {
        // A transferable that outlives its source document crashes the server when it goes.
        clipboard = Clipboard{};
    }
}

DocCore::DocCore(LoState& s, Reference<css::lang::XComponent> c, QString p, QString f, bool ro)
    : state(s), component(std::move(c)), path(std::move(p)), filter(std::move(f)), readOnly(ro) {
    model.set(component, UNO_QUERY_THROW);
    body = Reference<css::text::XTextDocument>(component, UNO_QUERY_THROW)->getText();
}

void DocCore::RequireOpen(const char* what) const {
    if (closed) {
        throw AutomationError(ErrorKind::CallFailed,
                              QStringLiteral("%1: the document is closed").arg(what));
    }
}

const Positions& DocCore::Pos() {
    if (!positions_ && before_) {
        // Read again from the last element before the edit on.
        const int from = std::min(unchanged_, int(before_->Elements().size())) - 1;
        if (from >= 0) {
            if (auto tail = ScanBodyFrom(state.script, body, from)) {
                positions_ = Positions::Continue(*before_, from, std::move(*tail));
            }
        }
        before_.reset();
    }
    if (!positions_) {
        if (auto scanned = ScanBody(state.script, body)) {
            positions_ = Positions::FromScan(body, std::move(*scanned));
        } else {
            positions_ = Positions::Build(body);
        }
    }
    return *positions_;
}

const std::vector<int>* DocCore::PageStarts() {
    if (pageStartsVersion_ == version) {
        return pageStarts_ ? &*pageStarts_ : nullptr;
    }
    const Positions& p = Pos();
    pageStarts_.reset();
    pageStartsVersion_ = version;
    const auto starts = ScanPageStarts(state.script, model, int(p.Elements().size()));
    if (!starts) {
        return nullptr;
    }
    pageStarts_ = PagePositions(p, *starts);
    return &*pageStarts_;
}

void DocCore::EditedFrom(int element) {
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

void DocCore::Edited() {
    before_.reset();
    positions_.reset();
    ++version;
    ++structure;
}

Reference<css::frame::XController> DocCore::Controller() const {
    return model->getCurrentController();
}

bool DocCore::IsLandscape(const QString& pageStyle) {
    auto it = landscape_.find(pageStyle);
    if (it != landscape_.end()) {
        return it->second;
    }
    bool landscape = false;
    auto styles = PageStyles(model);
    const OUString name = ToOUString(pageStyle);
    if (styles->hasByName(name)) {
        Reference<css::beans::XPropertySet> style(styles->getByName(name), UNO_QUERY_THROW);
        // The page's shape decides: a Word section may give a wide page size without saying
        // "landscape", and the server then reports it as portrait.
        sal_Int32 width = 0;
        sal_Int32 height = 0;
        style->getPropertyValue("Width") >>= width;
        style->getPropertyValue("Height") >>= height;
        style->getPropertyValue("IsLandscape") >>= landscape;
        if (width != height) {
            landscape = width > height;
        }
    }
    landscape_[pageStyle] = landscape;
    return landscape;
}

void DocCore::SetStyleOrientation(const QString& styleName, bool landscape) {
    auto styles = PageStyles(model);
    Reference<css::beans::XPropertySet> style(styles->getByName(ToOUString(styleName)),
                                              UNO_QUERY_THROW);
    sal_Int32 width = 0;
    sal_Int32 height = 0;
    bool was = false;
    style->getPropertyValue("Width") >>= width;
    style->getPropertyValue("Height") >>= height;
    style->getPropertyValue("IsLandscape") >>= was;
    if (was == landscape && ((width > height) == landscape || width == height)) {
        return;  // nothing to lay out again
    }
    style->setPropertyValue("IsLandscape", Any(landscape));
    if ((width > height) != landscape && width != height) {
        style->setPropertyValue("Width", Any(height));
        style->setPropertyValue("Height", Any(width));
    }
    landscape_.erase(styleName);
    pageStartsVersion_ = -1;
}

QString DocCore::StyleWithOrientation(const QString& styleName, bool landscape) {
    if (IsLandscape(styleName) == landscape) {
        return styleName;
    }
    auto styles = PageStyles(model);
    const QString name =
        styleName + (landscape ? QStringLiteral(" Landscape") : QStringLiteral(" Portrait"));
    const OUString uname = ToOUString(name);
    if (styles->hasByName(uname)) {
        SetStyleOrientation(name, landscape);
        return name;
    }
    Reference<css::beans::XPropertySet> source(styles->getByName(ToOUString(styleName)),
                                               UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> copy = CopyPageStyle(model, styleName, name);
    OUString follow;
    source->getPropertyValue("FollowStyle") >>= follow;
    if (follow.isEmpty() || ToQString(follow) == styleName) {
        copy->setPropertyValue("FollowStyle", Any(uname));
    } else if (styles->hasByName(follow)) {
        copy->setPropertyValue("FollowStyle",
                               Any(ToOUString(StyleWithOrientation(ToQString(follow), landscape))));
    }
    SetStyleOrientation(name, landscape);
    return name;
}

void DocCore::DeleteWholeStory() {
    // Only the body's tables (those of headers and frames stay), found without reading the
    // whole text; the first page style stays, as the document's formatting.
    Reference<css::container::XEnumerationAccess> access(body, UNO_QUERY_THROW);
    auto items = access->createEnumeration();
    OUString firstStyle;
    if (items->hasMoreElements()) {
        Reference<css::beans::XPropertySet> props(items->nextElement(), UNO_QUERY);
        if (props.is()) {
            props->getPropertyValue("PageDescName") >>= firstStyle;
        }
    }
    Reference<css::text::XTextTablesSupplier> tables(model, UNO_QUERY);
    if (!tables.is() || tables->getTextTables()->hasElements()) {
        items = access->createEnumeration();
        for (;;) {
            Any item;
            try {
                item = items->nextElement();
            } catch (const css::container::NoSuchElementException&) {
                break;
            }
            // Paragraphs answer to multi-property access, tables do not.
            if (Reference<css::beans::XMultiPropertySet>(item, UNO_QUERY).is()) {
                continue;
            }
            Reference<css::text::XTextTable> table(item, UNO_QUERY);
            if (table.is()) {
                Dispose(table);
            }
        }
    }
    Reference<css::text::XTextCursor> cursor = body->createTextCursor();
    cursor->gotoStart(false);
    cursor->gotoEnd(true);
    cursor->setString(OUString());
    items = access->createEnumeration();
    if (items->hasMoreElements()) {
        Reference<css::beans::XPropertySet> props(items->nextElement(), UNO_QUERY);
        if (props.is()) {
            props->setPropertyValue("BreakType", Any(css::style::BreakType_NONE));
            if (!firstStyle.isEmpty()) {
                props->setPropertyValue("PageDescName", Any(firstStyle));
            }
        }
    }
    Edited();
}

void DocCore::Patched(int first, int last, const QString& text) {
    before_.reset();
    if (positions_) {
        positions_->Replace(first, last, text);
    }
    ++version;
    if (first != last) {
        ++structure;
    }
}

void DocCore::DeleteRange(int start, int end) {
    const Positions& p = Pos();
    start = std::clamp(start, 0, p.End());
    end = std::clamp(end, start, p.End());
    if (start >= end) {
        return;
    }
    const auto& els = p.Elements();
    if (start == 0 && end >= p.End() - 1) {
        DeleteWholeStory();
        return;
    }
    const int first = p.ElementAt(start);
    const int last = p.ElementAt(end - 1);
    // The text part runs from `from` to `to`; both lie in paragraphs.
    Reference<css::text::XTextRange> from;
    Reference<css::text::XTextRange> to;
    int fromElement = -1;
    if (!els[first].isTable) {
        from = p.ParagraphRangeAt(start);
        fromElement = first;
    } else {
        for (int i = first + 1; i <= last; ++i) {
            if (!els[i].isTable) {
                from = p.ParagraphRangeAt(els[i].start);
                fromElement = i;
                break;
            }
        }
    }
    const int endElement = p.ElementAt(end);
    if (end >= p.End()) {
        to = ParagraphTextEnd(p, int(els.size()) - 1);
    } else if (!els[endElement].isTable) {
        to = p.ParagraphRangeAt(end);
    } else {
        for (int i = endElement - 1; i >= first; --i) {
            if (!els[i].isTable) {
                to = ParagraphTextEnd(p, i);
                break;
            }
        }
    }
    // A page break whose paragraph stays: the break goes, the paragraph keeps its text.
    Reference<css::uno::XInterface> breakToClear;
    int breakIndex = -1;
    for (int i = first; i <= last; ++i) {
        const BodyElement& el = els[i];
        if (!el.isTable && el.breakBefore && el.start >= start && el.start < end &&
            (start >= el.start || fromElement < 0 || fromElement == i)) {
            breakToClear = el.Paragraph();
            breakIndex = i;
        }
    }
    for (int i = first; i <= last; ++i) {
        const BodyElement& el = els[i];
        if (!el.isTable) {
            continue;
        }
        const auto [row, count] = RowsStartingIn(el, start, end);
        const bool wholeTable = el.start >= start && el.end() <= end;
        if (wholeTable || (row == 0 && count == int(el.rowStarts.size()))) {
            Dispose(el.table);
        } else if (count > 0) {
            el.table->getRows()->removeByIndex(row, count);
        }
    }
    bool tables = false;
    for (int i = first; i <= std::max(last, endElement); ++i) {
        tables = tables || els[i].isTable;
    }
    // Text deleted inside paragraphs only (the common case: a few characters, or two
    // paragraphs joined): the positions are patched instead of read again.
    const int toElement = end >= p.End() ? int(els.size()) - 1 : endElement;
    const int fromOffset = std::clamp(start - els[first].textStart(), 0, els[first].textLength());
    const int toOffset = end >= p.End() ? els[toElement].textLength()
                                        : std::clamp(end - els[toElement].textStart(), 0,
                                                     els[toElement].textLength());
    const bool patchable = !tables && !breakToClear.is() && fromElement == first &&
                           (fromOffset > 0 || first == toElement);
    QString joined;
    if (patchable) {
        auto textOf = [&](int i) {
            return els[i].text.mid(els[i].breakBefore ? 1 : 0, els[i].textLength());
        };
        joined = textOf(first).left(fromOffset) + textOf(toElement).mid(toOffset);
    }
    bool changed = tables || breakToClear.is();
    bool changedText = false;
    if (from.is() && to.is() &&
        Reference<css::text::XTextRangeCompare>(body, UNO_QUERY_THROW)
                ->compareRegionStarts(from, to) > 0) {
        Reference<css::text::XTextCursor> cursor = body->createTextCursorByRange(from);
        cursor->gotoRange(to, true);
        cursor->setString(OUString());
        if (patchable) {
            Patched(first, toElement, joined);
            return;
        }
        changed = true;
        changedText = true;
    }
    if (breakToClear.is()) {
        ClearBreak(breakToClear);
        if (!tables && !changedText) {
            BreakChanged(breakIndex, false);
            return;
        }
    }
    if (changed) {
        Edited();
    }
}

void CopyRange(DocCore& doc, int start, int end) {
    LoState& state = doc.state;
    state.clipboard = Clipboard{};
    state.viewPos = -1;
    const Positions& p = doc.Pos();
    start = std::clamp(start, 0, p.End());
    end = std::clamp(end, start, p.End());
    const auto& els = p.Elements();
    Clipboard clip;
    for (const auto& open : state.open) {
        if (open.get() == &doc) {
            clip.source = open;
        }
    }
    Reference<css::text::XTextRange> from;
    Reference<css::text::XTextRange> to;
    bool temporary = false;
    bool temporaryAtEnd = false;
    int firstElement = p.ElementAt(start);
    if (!els[firstElement].isTable) {
        from = p.ParagraphRangeAt(start);
    } else {
        // Start at the end of the paragraph before the table(s); the rows before the range
        // are removed from the pasted copy.
        int k = firstElement;
        while (k >= 0 && els[k].isTable) {
            --k;
        }
        clip.startsWithTable = true;
        if (k >= 0) {
            from = ParagraphTextEnd(p, k);
        } else {
            Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
            Reference<css::text::XTextContent> paragraph(
                factory->createInstance("com.sun.star.text.Paragraph"), UNO_QUERY_THROW);
            // Deprecated, yet the only call that puts a paragraph in front of a table that
            // opens the document.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            Reference<css::text::XRelativeTextContentInsert>(doc.body, UNO_QUERY_THROW)
                ->insertTextContentBefore(
                    paragraph, Reference<css::text::XTextContent>(els[0].table, UNO_QUERY_THROW));
#pragma GCC diagnostic pop
            temporary = true;
            from = doc.body->getStart();
        }
        firstElement = k + 1;
    }
    int lastElement = end >= p.End() ? int(els.size()) - 1 : p.ElementAt(end);
    if (end < p.End() && els[lastElement].isTable) {
        // End at the start of the paragraph after the table(s); the rows from the end of the
        // range on are removed from the pasted copy.
        int m = lastElement;
        while (m < int(els.size()) && els[m].isTable) {
            ++m;
        }
        if (m >= int(els.size())) {
            throw css::uno::RuntimeException("a table ends the document");
        }
        to = p.ParagraphRangeAt(els[m].textStart());
        lastElement = m;
    } else if (end >= p.End()) {
        // Up to the end of the story, the last paragraph's mark included: through a paragraph
        // added for the copy, so that the last paragraph keeps its own formatting.
        Reference<css::text::XTextCursor> tail = doc.body->createTextCursor();
        tail->gotoEnd(false);
        doc.body->insertControlCharacter(Reference<css::text::XTextRange>(tail.get()),
                                         css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        to = doc.body->getEnd();
        temporaryAtEnd = true;
    } else {
        to = p.ParagraphRangeAt(end);
        const BodyElement& next = els[p.ElementAt(end)];
        if (!next.isTable && next.breakBefore && end == next.textStart()) {
            css::style::BreakType type = css::style::BreakType_NONE;
            Reference<css::beans::XPropertySet>(next.Paragraph(), UNO_QUERY_THROW)
                ->getPropertyValue("BreakType") >>= type;
            clip.endsWithBreak = true;
            clip.breakType =
                int(type == css::style::BreakType_NONE ? css::style::BreakType_PAGE_BEFORE : type);
            clip.breakPageDesc = next.pageDescName;
        }
    }
    for (int i = firstElement; i <= lastElement && i < int(els.size()); ++i) {
        const BodyElement& el = els[i];
        if (!el.isTable) {
            continue;
        }
        TableTrim trim;
        const int rows = int(el.rowStarts.size());
        const auto [row, count] = RowsStartingIn(el, start, end);
        if (count == 0) {
            trim.dropAll = true;
        } else {
            trim.dropHead = row;
            trim.dropTail = rows - row - count;
        }
        clip.trimsNeeded = clip.trimsNeeded || trim.dropAll || trim.dropHead || trim.dropTail;
        clip.tables.push_back(trim);
    }
    Reference<css::text::XTextCursor> cursor = doc.body->createTextCursorByRange(from);
    cursor->gotoRange(to, true);
    auto controller = doc.Controller();
    Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)->select(Any(cursor));
    clip.data = Reference<css::datatransfer::XTransferableSupplier>(controller, UNO_QUERY_THROW)
                    ->getTransferable();
    if (temporaryAtEnd) {
        Reference<css::text::XTextCursor> tail = doc.body->createTextCursor();
        tail->gotoEnd(false);
        tail->goLeft(1, true);
        tail->setString(OUString());
        // The server keeps the added paragraph's node and drops the last one's: its object,
        // which the positions hold, is gone.
        doc.Edited();
    }
    if (temporary) {
        Reference<css::container::XEnumerationAccess> access(doc.body, UNO_QUERY_THROW);
        Dispose(Reference<css::uno::XInterface>(access->createEnumeration()->nextElement(),
                                                UNO_QUERY_THROW));
    }
    state.clipboard = std::move(clip);
}

int PasteInto(DocCore& doc, int start, int end) {
    LoState& state = doc.state;
    const Clipboard clip = state.clipboard;
    if (!clip.data.is()) {
        throw AutomationError(ErrorKind::CallFailed, QStringLiteral("Paste: nothing copied"));
    }
    if (end > start) {
        doc.DeleteRange(start, end);
    }
    state.viewPos = -1;
    const Positions& before = doc.Pos();
    start = std::clamp(start, 0, before.End());
    const int countBefore = before.End();
    const int holder = before.ElementAt(start);
    const int holderStart = before.Elements()[holder].start;
    QSet<QString> tablesBefore;
    for (const auto& el : before.Elements()) {
        if (el.isTable) {
            tablesBefore.insert(
                ToQString(Reference<css::container::XNamed>(el.table, UNO_QUERY_THROW)->getName()));
        }
    }
    Reference<css::text::XTextRange> at;
    if (!before.Elements()[holder].isTable) {
        at = before.ParagraphRangeAt(start);
    } else {
        const BodyElement& table = before.Elements()[holder];
        const int row = table.RowAt(start);
        Reference<css::text::XText> cell(
            table.table->getCellByName(ToOUString(table.rowCells[row].value(0))), UNO_QUERY_THROW);
        at = cell->getStart();
    }
    auto controller = doc.Controller();
    Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)->select(Any(at));
    Reference<css::datatransfer::XTransferableSupplier>(controller, UNO_QUERY_THROW)
        ->insertTransferable(clip.data);
    doc.Edited();
    if (clip.trimsNeeded || clip.startsWithTable) {
        const Positions& after = doc.Pos();
        std::vector<int> pasted;
        for (size_t i = 0; i < after.Elements().size(); ++i) {
            const auto& el = after.Elements()[i];
            if (el.isTable &&
                !tablesBefore.contains(ToQString(
                    Reference<css::container::XNamed>(el.table, UNO_QUERY_THROW)->getName()))) {
                pasted.push_back(int(i));
            }
        }
        if (pasted.size() != clip.tables.size()) {
            throw AutomationError(ErrorKind::CallFailed,
                                  QStringLiteral("Paste: the pasted tables differ from the copy"));
        }
        int firstKept = -1;
        for (size_t t = 0; t < pasted.size(); ++t) {
            const TableTrim& trim = clip.tables[t];
            const BodyElement& el = after.Elements()[pasted[t]];
            if (trim.dropAll) {
                Dispose(el.table);
                continue;
            }
            if (firstKept < 0) {
                firstKept = pasted[t];
            }
            auto rows = el.table->getRows();
            if (trim.dropTail > 0) {
                rows->removeByIndex(rows->getCount() - trim.dropTail, trim.dropTail);
            }
            if (trim.dropHead > 0) {
                rows->removeByIndex(0, trim.dropHead);
            }
        }
        // The paragraph the paste opened in front of a leading table: empty, and where the
        // paste began. Its page style goes to the table.
        if (clip.startsWithTable && !pasted.empty()) {
            int lead = pasted.front() - 1;
            if (lead >= 0 && !after.Elements()[lead].isTable &&
                after.Elements()[lead].start == holderStart &&
                after.Elements()[lead].textLength() == 0) {
                const BodyElement& para = after.Elements()[lead];
                if (firstKept >= 0 && !para.pageDescName.isEmpty()) {
                    Reference<css::beans::XPropertySet>(after.Elements()[firstKept].table,
                                                        UNO_QUERY_THROW)
                        ->setPropertyValue("PageDescName", Any(ToOUString(para.pageDescName)));
                }
                if (firstKept >= 0) {
                    Dispose(para.Paragraph());
                }
            }
        }
        doc.Edited();
    }
    int pasteEnd = start + (doc.Pos().End() - countBefore);
    if (clip.endsWithBreak) {
        const Positions& now = doc.Pos();
        const int index = now.ElementAt(pasteEnd);
        const BodyElement& next = now.Elements()[index];
        if (index > 0 && !next.isTable && !next.breakBefore && pasteEnd == next.textStart()) {
            Reference<css::beans::XPropertySet> props(next.Paragraph(), UNO_QUERY_THROW);
            if (!clip.breakPageDesc.isEmpty()) {
                props->setPropertyValue("PageDescName", Any(ToOUString(clip.breakPageDesc)));
            } else {
                props->setPropertyValue("BreakType", Any(css::style::BreakType(clip.breakType)));
            }
            doc.BreakChanged(index, true);
            ++pasteEnd;
        }
    }
    return pasteEnd;
}

int InsertNextPageBreak(DocCore& doc, int pos) {
    const Positions& p = doc.Pos();
    pos = std::clamp(pos, 0, p.End());
    int index = p.ElementAt(pos);
    while (index < int(p.Elements().size()) && p.Elements()[index].isTable) {
        ++index;
        pos = index < int(p.Elements().size()) ? p.Elements()[index].textStart() : pos;
    }
    if (index >= int(p.Elements().size())) {
        throw AutomationError(ErrorKind::CallFailed, QStringLiteral("InsertBreak: no paragraph"));
    }
    const QString style = p.Elements()[index].pageStyle;
    Reference<css::text::XTextCursor> cursor =
        doc.body->createTextCursorByRange(p.ParagraphRangeAt(pos));
    doc.body->insertControlCharacter(Reference<css::text::XTextRange>(cursor.get()),
                                     css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    Reference<css::beans::XPropertySet> props(cursor, UNO_QUERY_THROW);
    props->setPropertyValue("BreakType", Any(css::style::BreakType_NONE));
    props->setPropertyValue("PageDescName",
                            Any(ToOUString(style.isEmpty() ? QStringLiteral("Standard") : style)));
    // A new section's paragraph does not carry on the list it was split from.
    if (!p.Elements()[index].listId.isEmpty()) {
        ClearNumbering(cursor);
    }
    doc.EditedFrom(index);
    const Positions& now = doc.Pos();
    return now.Elements()[index + 1].textStart();
}

// ---------------------------------------------------------------------------------------------

namespace {

class LoRange : public Range {
public:
    LoRange(std::shared_ptr<DocCore> doc, int start, int end)
        : doc_(std::move(doc)), start_(start), end_(end) {}

    int Start() override {
        doc_->RequireOpen("Range.Start");
        return start_;
    }
    int End() override {
        doc_->RequireOpen("Range.End");
        return end_;
    }
    QString Text() override {
        QString text;
        Guarded("Range.Text", [&] { text = doc_->Pos().Text(start_, end_); });
        return text;
    }
    std::unique_ptr<automation::PageSetup> PageSetup() override {
        doc_->RequireOpen("Range.PageSetup");
        return MakeRangePageSetup(doc_, start_, end_);
    }
    void Copy() override {
        Guarded("Range.Copy", [&] { CopyRange(*doc_, start_, end_); });
    }
    void Delete() override {
        Guarded("Range.Delete", [&] {
            doc_->DeleteRange(start_, end_);
            end_ = start_ = std::min(start_, doc_->Pos().End());
        });
    }
    void InsertFile(const QString& fileName) override {
        doc_->RequireOpen("Range.InsertFile");
        const QFileInfo info(fileName);
        if (!info.isFile()) {
            throw AutomationError(ErrorKind::FileMissing,
                                  QStringLiteral("InsertFile: %1").arg(fileName));
        }
        const QString what = QStringLiteral("InsertFile %1").arg(fileName);
        QString failure;
        doc_->state.session.Guarded(what, doc_->state.session.LoadDeadline(), [&] {
            if (end_ > start_) {
                doc_->DeleteRange(start_, end_);
            }
            const Positions& p = doc_->Pos();
            int at = std::clamp(start_, 0, p.End());
            int index = p.ElementAt(at);
            while (index + 1 < int(p.Elements().size()) && p.Elements()[index].isTable) {
                ++index;
                at = p.Elements()[index].textStart();
            }
            Reference<css::text::XTextCursor> cursor =
                doc_->body->createTextCursorByRange(p.ParagraphRangeAt(at));
            const BodyElement& holder = p.Elements()[index];
            const int offset = std::clamp(at - holder.textStart(), 0, holder.textLength());
            const bool wasEmpty = holder.textLength() == 0;
            const QString holderDesc = holder.pageDescName;
            const int countBefore = p.End();
            const int elementsAfter = int(p.Elements().size()) - index - 1;
            const QString tail =
                holder.text.mid(holder.breakBefore ? 1 : 0, holder.textLength()).mid(offset);
            doc_->state.viewPos = -1;
            KeptDocumentProperties properties(doc_->model);
            auto insert = [&](const QString& file) {
                try {
                    Reference<css::document::XDocumentInsertable>(cursor, UNO_QUERY_THROW)
                        ->insertDocumentFromURL(FileUrl(file),
                                                css::uno::Sequence<css::beans::PropertyValue>());
                } catch (const css::io::IOException& e) {
                    failure = ToQString(e.Message);
                } catch (const css::lang::IllegalArgumentException& e) {
                    failure = ToQString(e.Message);
                }
                // The file goes in at the holder: what lies before it stays.
                doc_->EditedFrom(index);
            };
            // Inserting, the server's Word filters drop the file's own sections (their page
            // styles, breaks and headers), and the strict OOXML one inserts nothing at all.
            // The server's own format keeps all of it: the file goes in through such a copy.
            QTemporaryDir dir;
            const QString copy = dir.filePath(QStringLiteral("insert.odt"));
            if (!dir.isValid() || !ConvertForInsert(info.absoluteFilePath(), copy)) {
                failure = QStringLiteral("the file could not be read");
                return;
            }
            insert(copy);
            RestoreTrackedChanges(doc_->model, changes_);
            if (failure.isNull() && doc_->Pos().End() == countBefore && info.size() > 0) {
                failure = QStringLiteral("nothing could be inserted from the file");
            }
            properties.Restore();
            if (failure.isNull()) {
                PlainSpareParagraph(elementsAfter, tail);
                SplitInsertedEnd(elementsAfter, tail, countBefore);
                JoinInsertedStart(index, offset, wasEmpty, holderDesc, countBefore);
            }
        });
        if (!failure.isNull()) {
            throw AutomationError(
                passwordAsked_ ? ErrorKind::PasswordProtected : ErrorKind::Unreadable,
                what + QStringLiteral(": ") + failure);
        }
    }

private:
    // Loads the file on its own (every question it raises refused) and stores it in the
    // server's own format at `copy`, ready to be inserted; false when it cannot.
    bool ConvertForInsert(const QString& file, const QString& copy) {
        rtl::Reference<InteractionHandler> handler(new InteractionHandler);
        Reference<css::lang::XComponent> loaded = LoadHidden(file, true, handler.get());
        passwordAsked_ = handler->PasswordAsked();
        if (!loaded.is()) {
            return false;
        }
        changes_.clear();
        bool tracked = false;
        try {
            const Reference<css::frame::XModel> model(loaded, UNO_QUERY_THROW);
            GiveStylesOwnNames(doc_->model, model);
            KeepFieldsAsShown(model);
            EndWithSpareParagraph(model);
            tracked = HasTrackedChanges(model);
        } catch (const css::lang::DisposedException&) {
            throw;
        } catch (const css::uno::Exception&) {
            // Not a text document, or no styles to speak of: inserted as it is.
        }
        bool stored = StoreCopy(loaded, copy);
        Reference<css::util::XCloseable>(loaded, UNO_QUERY_THROW)->close(true);
        if (stored && tracked) {
            // A source is read read-only, and its view then rejects no change: the copy is ours.
            rtl::Reference<InteractionHandler> again(new InteractionHandler);
            Reference<css::lang::XComponent> editable = LoadHidden(copy, false, again.get());
            if (editable.is()) {
                try {
                    const Reference<css::frame::XModel> model(editable, UNO_QUERY_THROW);
                    changes_ = MarkTrackedChanges(model);
                    RejectDeletions(model, changes_, doc_->state.session.Context());
                    stored = StoreCopy(editable, copy);
                } catch (const css::lang::DisposedException&) {
                    throw;
                } catch (const css::uno::Exception&) {
                    changes_.clear();
                    // The deleted text is lost, as before; the rest goes in.
                }
                Reference<css::util::XCloseable>(editable, UNO_QUERY_THROW)->close(true);
            }
        }
        return stored && QFileInfo(copy).isFile();
    }

    Reference<css::lang::XComponent> LoadHidden(const QString& file, bool readOnly,
                                                InteractionHandler* handler) {
        css::uno::Sequence<css::beans::PropertyValue> args(5);
        args.getArray()[0] = Prop("Hidden", Any(true));
        args.getArray()[1] = Prop("ReadOnly", Any(readOnly));
        args.getArray()[2] = Prop("MacroExecutionMode", Any(sal_Int16(0)));
        args.getArray()[3] = Prop("UpdateDocMode", Any(sal_Int16(0)));
        args.getArray()[4] =
            Prop("InteractionHandler", Any(Reference<css::task::XInteractionHandler>(handler)));
        try {
            return doc_->state.session.Desktop()->loadComponentFromURL(FileUrl(file), "_blank", 0,
                                                                       args);
        } catch (const css::io::IOException&) {
            return {};
        } catch (const css::lang::IllegalArgumentException&) {
            return {};
        }
    }

    static bool StoreCopy(const Reference<css::lang::XComponent>& doc, const QString& copy) {
        try {
            css::uno::Sequence<css::beans::PropertyValue> store(2);
            store.getArray()[0] = Prop("FilterName", Any(OUString("writer8")));
            store.getArray()[1] = Prop("Overwrite", Any(true));
            Reference<css::frame::XStorable>(doc, UNO_QUERY_THROW)
                ->storeToURL(FileUrl(copy), store);
        } catch (const css::io::IOException&) {
            return false;
        }
        return true;
    }

    // The spare paragraph that ends the inserted file (EndWithSpareParagraph) took the rest of
    // the paragraph the file went into, and its formatting: a list label there, on an empty
    // paragraph, is one that no source had.
    void PlainSpareParagraph(int elementsAfter, const QString& tail) {
        const Positions& p = doc_->Pos();
        const auto& els = p.Elements();
        const int rest = int(els.size()) - elementsAfter - 1;
        if (!tail.isEmpty() || rest < 1 || els[rest].isTable || els[rest].textLength() != 0 ||
            els[rest].listId.isEmpty()) {
            return;
        }
        ClearNumbering(els[rest].Paragraph());
        doc_->EditedFrom(rest);
    }

    // Some filters (Word 97) join the file's last paragraph to the text after the insertion
    // point; in Word the file ends with its own paragraph mark.
    void SplitInsertedEnd(int elementsAfter, const QString& tail, int countBefore) {
        const Positions& p = doc_->Pos();
        const auto& els = p.Elements();
        const int at = int(els.size()) - elementsAfter - 1;
        if (p.End() == countBefore || at < 0 || els[at].isTable) {
            return;
        }
        const BodyElement& last = els[at];
        const QString text = last.text.mid(last.breakBefore ? 1 : 0, last.textLength());
        if (text == tail || !text.endsWith(tail)) {
            return;
        }
        Reference<css::text::XTextCursor> cursor = doc_->body->createTextCursorByRange(
            p.ParagraphRangeAt(last.textStart() + int(text.size() - tail.size())));
        doc_->body->insertControlCharacter(Reference<css::text::XTextRange>(cursor.get()),
                                           css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        doc_->EditedFrom(at);
    }

    // The server inserts a file as paragraphs of their own after the insertion point's
    // paragraph; Word inserts it at the point, the file's first paragraph joining the text
    // before it. An empty paragraph there (a new section's) gives the file's first paragraph
    // its page style and goes.
    void JoinInsertedStart(int index, int offset, bool wasEmpty, const QString& holderDesc,
                           int countBefore) {
        const Positions& p = doc_->Pos();
        const auto& els = p.Elements();
        if (p.End() == countBefore || index + 1 >= int(els.size()) || els[index].isTable ||
            els[index + 1].isTable || els[index].textLength() != offset) {
            return;
        }
        if (wasEmpty) {
            Reference<css::beans::XPropertySet> next(els[index + 1].Paragraph(), UNO_QUERY_THROW);
            if (!holderDesc.isEmpty()) {
                next->setPropertyValue("PageDescName", Any(ToOUString(holderDesc)));
            } else if (els[index].breakBefore) {
                next->setPropertyValue("BreakType", Any(css::style::BreakType_PAGE_BEFORE));
            }
            Dispose(els[index].Paragraph());
        } else {
            Reference<css::text::XTextCursor> mark =
                doc_->body->createTextCursorByRange(ParagraphTextEnd(p, index));
            mark->goRight(1, true);
            mark->setString(OUString());
        }
        doc_->EditedFrom(index);
    }

    void Guarded(const char* what, const std::function<void()>& call) {
        doc_->RequireOpen(what);
        doc_->state.session.Guarded(QString::fromLatin1(what), call);
    }

    std::shared_ptr<DocCore> doc_;
    int start_;
    int end_;
    bool passwordAsked_ = false;          // by the last file InsertFile loaded
    std::vector<TrackedChange> changes_;  // of the last file InsertFile loaded
};

class LoCharacters : public Characters {
public:
    explicit LoCharacters(std::shared_ptr<DocCore> doc) : doc_(std::move(doc)) {}
    int Count() override {
        doc_->RequireOpen("Characters.Count");
        int count = 0;
        doc_->state.session.Guarded(QStringLiteral("Characters.Count"),
                                    [&] { count = doc_->Pos().End(); });
        return count;
    }
    std::unique_ptr<automation::Range> Item(int index) override {
        const int count = Count();
        if (index < 1 || index > count) {
            throw AutomationError(ErrorKind::CallFailed,
                                  QStringLiteral("Characters.Item(%1): out of range").arg(index));
        }
        return MakeRange(doc_, index - 1, index);
    }

private:
    std::shared_ptr<DocCore> doc_;
};

struct ListParagraph {
    Reference<css::text::XTextRange> paragraph;
};

OUString LabelOf(const Reference<css::beans::XPropertySet>& para);

// Every paragraph of a text that carries a list label, nested texts (cells) included.
void CollectNumbered(const Reference<css::container::XEnumerationAccess>& text,
                     std::vector<std::pair<QString, Reference<css::text::XTextRange>>>& out,
                     int depth) {
    auto items = text->createEnumeration();
    css::uno::Sequence<OUString> names(2);
    names.getArray()[0] = "ListId";
    names.getArray()[1] = "ListLabelString";
    while (items->hasMoreElements()) {
        const Any item = items->nextElement();
        Reference<css::text::XTextTable> table(item, UNO_QUERY);
        if (table.is()) {
            if (depth > 8) {
                continue;
            }
            for (const OUString& name : table->getCellNames()) {
                Reference<css::container::XEnumerationAccess> cell(table->getCellByName(name),
                                                                   UNO_QUERY);
                if (cell.is()) {
                    CollectNumbered(cell, out, depth + 1);
                }
            }
            continue;
        }
        Reference<css::beans::XMultiPropertySet> props(item, UNO_QUERY);
        Reference<css::text::XTextRange> para(item, UNO_QUERY);
        if (!props.is() || !para.is()) {
            continue;
        }
        const auto values = props->getPropertyValues(names);
        OUString id;
        OUString label;
        values[0] >>= id;
        values[1] >>= label;
        if (label.isEmpty() && !id.isEmpty()) {
            label = LabelOf(Reference<css::beans::XPropertySet>(item, UNO_QUERY_THROW));
        }
        if (!label.isEmpty()) {
            out.emplace_back(ToQString(id), para);
        }
    }
}

// The label a paragraph shows: its rendered number, or the bullet of its list level (which
// the server does not report as a label).
OUString LabelOf(const Reference<css::beans::XPropertySet>& para) {
    OUString label;
    para->getPropertyValue("ListLabelString") >>= label;
    if (!label.isEmpty()) {
        return label;
    }
    bool counted = false;
    para->getPropertyValue("NumberingIsNumber") >>= counted;
    Reference<css::container::XIndexAccess> rules;
    sal_Int16 level = 0;
    para->getPropertyValue("NumberingRules") >>= rules;
    para->getPropertyValue("NumberingLevel") >>= level;
    if (!counted || !rules.is() || level < 0 || level >= rules->getCount()) {
        return label;
    }
    css::uno::Sequence<css::beans::PropertyValue> properties;
    rules->getByIndex(level) >>= properties;
    sal_Int16 type = -1;
    OUString bullet;
    for (const auto& p : properties) {
        if (p.Name == "NumberingType") {
            p.Value >>= type;
        } else if (p.Name == "BulletChar") {
            p.Value >>= bullet;
        }
    }
    return type == css::style::NumberingType::CHAR_SPECIAL ? bullet : label;
}

// The font of a bullet drawn from a symbol font's private characters, else empty.
QString SymbolBulletFont(const Reference<css::beans::XPropertySet>& para, const OUString& label) {
    bool privateUse = false;
    for (sal_Int32 i = 0; i < label.getLength(); ++i) {
        privateUse = privateUse || (label[i] >= 0xF000 && label[i] <= 0xF0FF);
    }
    if (!privateUse) {
        return {};
    }
    Reference<css::container::XIndexAccess> rules;
    sal_Int16 level = 0;
    para->getPropertyValue("NumberingRules") >>= rules;
    para->getPropertyValue("NumberingLevel") >>= level;
    if (!rules.is() || level < 0 || level >= rules->getCount()) {
        return {};
    }
    css::uno::Sequence<css::beans::PropertyValue> properties;
    rules->getByIndex(level) >>= properties;
    for (const auto& p : properties) {
        css::awt::FontDescriptor font;
        if (p.Name == "BulletFont" && (p.Value >>= font)) {
            return ToQString(font.Name);
        }
    }
    return {};
}

class LoList : public List {
public:
    // elements: the body element of each paragraph, -1 for one inside a table.
    LoList(std::shared_ptr<DocCore> doc, std::vector<Reference<css::text::XTextRange>> paragraphs,
           std::vector<int> elements, int structure)
        : doc_(std::move(doc)),
          paragraphs_(std::move(paragraphs)),
          elements_(std::move(elements)),
          structure_(structure) {}
    void ConvertNumbersToText() override {
        doc_->RequireOpen("List.ConvertNumbersToText");
        doc_->state.session.Guarded(QStringLiteral("List.ConvertNumbersToText"), [&] {
            // Labels first: they are counted over the whole list, and change as it loses them.
            std::vector<OUString> labels;
            for (const auto& para : paragraphs_) {
                labels.push_back(
                    LabelOf(Reference<css::beans::XPropertySet>(para, UNO_QUERY_THROW)));
            }
            for (size_t i = 0; i < paragraphs_.size(); ++i) {
                if (labels[i].isEmpty()) {
                    continue;
                }
                const auto& para = paragraphs_[i];
                Reference<css::beans::XPropertySet> props(para, UNO_QUERY_THROW);
                // Keep the indent the list gave the paragraph.
                Any left = props->getPropertyValue("ParaLeftMargin");
                Any firstLine = props->getPropertyValue("ParaFirstLineIndent");
                const QString bulletFont = SymbolBulletFont(props, labels[i]);
                para->getText()->insertString(para->getStart(), labels[i] + "\t", false);
                if (!bulletFont.isEmpty()) {
                    // A bullet from a symbol font reads as that font's character.
                    Reference<css::text::XTextCursor> label =
                        para->getText()->createTextCursorByRange(para->getStart());
                    label->goRight(sal_Int16(labels[i].getLength()), true);
                    Reference<css::beans::XPropertySet>(label, UNO_QUERY_THROW)
                        ->setPropertyValue("CharFontName", Any(ToOUString(bulletFont)));
                }
                props->setPropertyValue("NumberingStyleName", Any(OUString()));
                props->setPropertyValue("NumberingRules", Any());
                if (!LabelOf(props).isEmpty()) {
                    props->setPropertyValue("NumberingIsNumber", Any(false));
                }
                props->setPropertyValue("ParaLeftMargin", left);
                props->setPropertyValue("ParaFirstLineIndent", firstLine);
            }
            // Body paragraphs only gained their labels: patch them in rather than read the
            // whole document again.
            const bool patch = doc_->HasPositions() && doc_->structure == structure_ &&
                               std::find(elements_.begin(), elements_.end(), -1) == elements_.end();
            if (!patch) {
                doc_->Edited();
                return;
            }
            for (size_t i = 0; i < paragraphs_.size(); ++i) {
                if (labels[i].isEmpty()) {
                    continue;
                }
                const BodyElement& el = doc_->Pos().Elements()[elements_[i]];
                const QString text = el.text.mid(el.breakBefore ? 1 : 0, el.textLength());
                doc_->Patched(elements_[i], elements_[i],
                              ToQString(labels[i]) + QChar('\t') + text);
                doc_->LeftList(elements_[i]);
            }
        });
    }

private:
    std::shared_ptr<DocCore> doc_;
    std::vector<Reference<css::text::XTextRange>> paragraphs_;
    std::vector<int> elements_;
    int structure_;
};

bool AnyListStyleInUse(const Reference<css::frame::XModel>& model) {
    Reference<css::style::XStyleFamiliesSupplier> families(model, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> styles(
        families->getStyleFamilies()->getByName("NumberingStyles"), UNO_QUERY);
    if (!styles.is()) {
        return true;
    }
    for (sal_Int32 i = 0; i < styles->getCount(); ++i) {
        Reference<css::style::XStyle> style(styles->getByIndex(i), UNO_QUERY);
        if (style.is() && style->isInUse()) {
            return true;
        }
    }
    return false;
}

class LoLists : public Lists {
public:
    explicit LoLists(std::shared_ptr<DocCore> doc) : doc_(std::move(doc)) {
        doc_->state.session.Guarded(QStringLiteral("Lists"), [&] {
            // Body paragraphs come with the positions; only table cells are read here.
            const Positions& p = doc_->Pos();
            structure_ = doc_->structure;
            std::map<QString, size_t> index;
            auto add = [&](const QString& id, const Reference<css::text::XTextRange>& para,
                           int element) {
                auto it = index.find(id);
                if (it == index.end()) {
                    it = index.emplace(id, lists_.size()).first;
                    lists_.emplace_back();
                    elements_.emplace_back();
                }
                lists_[it->second].push_back(para);
                elements_[it->second].push_back(element);
            };
            // Reading every cell is slow: only when some list style is in use at all.
            const bool cellsMayHoldLists = AnyListStyleInUse(doc_->model);
            for (size_t i = 0; i < p.Elements().size(); ++i) {
                const BodyElement& el = p.Elements()[i];
                if (el.isTable && !cellsMayHoldLists) {
                    continue;
                }
                if (el.isTable) {
                    std::vector<std::pair<QString, Reference<css::text::XTextRange>>> inCells;
                    for (const QStringList& row : el.rowCells) {
                        for (const QString& name : row) {
                            Reference<css::container::XEnumerationAccess> cell(
                                el.table->getCellByName(ToOUString(name)), UNO_QUERY);
                            if (cell.is()) {
                                CollectNumbered(cell, inCells, 1);
                            }
                        }
                    }
                    for (auto& [id, para] : inCells) {
                        add(id, para, -1);
                    }
                    continue;
                }
                QString label = el.listLabel;
                if (label.isEmpty() && !el.listId.isEmpty()) {
                    label = ToQString(LabelOf(
                        Reference<css::beans::XPropertySet>(el.Paragraph(), UNO_QUERY_THROW)));
                }
                if (!label.isEmpty()) {
                    add(el.listId, el.Paragraph(), int(i));
                }
            }
        });
    }
    int Count() override {
        doc_->RequireOpen("Lists.Count");
        return int(lists_.size());
    }
    std::unique_ptr<automation::List> Item(int index) override {
        doc_->RequireOpen("Lists.Item");
        if (index < 1 || index > int(lists_.size())) {
            throw AutomationError(ErrorKind::CallFailed,
                                  QStringLiteral("Lists.Item(%1): out of range").arg(index));
        }
        return std::make_unique<LoList>(doc_, lists_[index - 1], elements_[index - 1], structure_);
    }

private:
    std::shared_ptr<DocCore> doc_;
    std::vector<std::vector<Reference<css::text::XTextRange>>> lists_;
    std::vector<std::vector<int>> elements_;
    int structure_ = 0;
};

class LoDocument : public Document {
public:
    explicit LoDocument(std::shared_ptr<DocCore> core) : core_(std::move(core)) {}

    void SaveAs(const QString& fileName, std::optional<int> fileFormat) override {
        core_->RequireOpen("SaveAs");
        QString filter = core_->filter;
        // Word 6 and Word 95 files are read but not written: their own format is Word 97's.
        if (filter.startsWith(QStringLiteral("MS WinWord")) ||
            filter.startsWith(QStringLiteral("MS Word 95"))) {
            filter = QStringLiteral("MS Word 97");
        }
        if (fileFormat) {
            if (*fileFormat == wdFormatDocument) {
                filter = QStringLiteral("MS Word 97");
            } else if (*fileFormat == wdFormatXMLDocument) {
                filter = QStringLiteral("MS Word 2007 XML");
            } else {
                throw AutomationError(ErrorKind::CallFailed,
                                      QStringLiteral("SaveAs: file format %1").arg(*fileFormat));
            }
        }
        const QString path = QFileInfo(fileName).absoluteFilePath();
        const QFileInfo folder(QFileInfo(path).absolutePath());
        if (!folder.isDir() || !folder.isWritable()) {
            throw AutomationError(
                ErrorKind::WriteFailed,
                QStringLiteral("SaveAs %1: the folder cannot be written").arg(path));
        }
        Store(QStringLiteral("SaveAs %1").arg(path), path, filter, true);
        core_->path = path;
        core_->filter = filter;
        core_->readOnly = false;
    }

    void Save() override {
        core_->RequireOpen("Save");
        if (core_->readOnly) {
            throw AutomationError(ErrorKind::WriteFailed,
                                  QStringLiteral("Save %1: opened read-only").arg(core_->path));
        }
        // The server refuses to write over the file a document loaded read-only now stands
        // for, even after a save-as: write a copy beside it and move it into place.
        const QFileInfo info(core_->path);
        QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                 QStringLiteral(".XXXXXX"));
        if (!temporary.open()) {
            throw AutomationError(
                ErrorKind::WriteFailed,
                QStringLiteral("Save %1: %2").arg(core_->path, temporary.errorString()));
        }
        temporary.close();
        Store(QStringLiteral("Save %1").arg(core_->path), temporary.fileName(), core_->filter,
              false);
        const auto permissions = info.exists() ? QFile::permissions(core_->path)
                                               : QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ReadGroup | QFile::ReadOther;
        QFile::setPermissions(temporary.fileName(), permissions);
        if (::rename(QFile::encodeName(temporary.fileName()).constData(),
                     QFile::encodeName(core_->path).constData()) != 0) {
            throw AutomationError(
                ErrorKind::WriteFailed,
                QStringLiteral("Save %1: %2")
                    .arg(core_->path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        temporary.setAutoRemove(false);
    }

    void Close(std::optional<bool> saveChanges) override {
        core_->RequireOpen("Close");
        if (saveChanges.value_or(false)) {
            Save();
        }
        LoState& state = core_->state;
        state.DropClipboardOf(core_.get());
        core_->closed = true;
        std::erase(state.open, core_);
        const bool wasCurrent = state.current == core_;
        if (wasCurrent) {
            state.current.reset();
            state.viewPos = -1;
        }
        state.session.Guarded(QStringLiteral("Close %1").arg(core_->path), [&] {
            Reference<css::util::XCloseable> closeable(core_->component, UNO_QUERY);
            if (closeable.is()) {
                closeable->close(true);
            } else {
                core_->component->dispose();
            }
        });
    }

    void Select() override {
        core_->RequireOpen("Select");
        LoState& state = core_->state;
        int end = 0;
        state.session.Guarded(QStringLiteral("Select"), [&] { end = core_->Pos().End(); });
        if (state.current != core_) {
            state.viewPos = -1;
        }
        state.current = core_;
        state.selStart = 0;
        state.selEnd = end;
    }

    std::unique_ptr<automation::Range> Range(int start, int end) override {
        core_->RequireOpen("Range");
        int count = 0;
        core_->state.session.Guarded(QStringLiteral("Range"), [&] { count = core_->Pos().End(); });
        start = std::clamp(start, 0, count);
        end = std::clamp(end, start, count);
        return MakeRange(core_, start, end);
    }

    std::unique_ptr<automation::Range> Content() override { return Range(0, INT32_MAX); }

    std::unique_ptr<automation::PageSetup> PageSetup() override {
        core_->RequireOpen("PageSetup");
        return MakeDocumentPageSetup(core_);
    }

    std::unique_ptr<automation::Characters> Characters() override {
        core_->RequireOpen("Characters");
        return std::make_unique<LoCharacters>(core_);
    }

    std::unique_ptr<automation::Lists> Lists() override {
        core_->RequireOpen("Lists");
        return std::make_unique<LoLists>(core_);
    }

    QString FullName() override {
        core_->RequireOpen("FullName");
        return core_->path;
    }

private:
    void Store(const QString& what, const QString& path, const QString& filter, bool saveAs) {
        auto& session = core_->state.session;
        session.Guarded(what, session.StoreDeadline(), [&] {
            Reference<css::frame::XStorable> storable(core_->component, UNO_QUERY_THROW);
            css::uno::Sequence<css::beans::PropertyValue> args(2);
            args.getArray()[0] = Prop("FilterName", Any(ToOUString(filter)));
            args.getArray()[1] = Prop("Overwrite", Any(true));
            if (saveAs) {
                storable->storeAsURL(FileUrl(path), args);
            } else {
                storable->storeToURL(FileUrl(path), args);
            }
        });
    }

    std::shared_ptr<DocCore> core_;
};

}  // namespace

std::unique_ptr<Range> MakeRange(std::shared_ptr<DocCore> doc, int start, int end) {
    return std::make_unique<LoRange>(std::move(doc), start, end);
}

std::shared_ptr<Document> MakeDocument(std::shared_ptr<DocCore> core) {
    return std::make_shared<LoDocument>(std::move(core));
}

}  // namespace tobrane::automation::libreoffice
