#include "LoRowCuts.h"

#include "LoErrors.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>

#include <algorithm>

namespace tobrane::automation::libreoffice {

namespace {

Reference<css::text::XText> CellText(const Reference<css::text::XTextTable>& table,
                                     const QString& name) {
    return Reference<css::text::XText>(table->getCellByName(ToOUString(name)), UNO_QUERY_THROW);
}

// A cursor `steps` steps after the start of text (at its end when it has fewer).
Reference<css::text::XTextCursor> CursorAfter(const Reference<css::text::XText>& text, int steps,
                                              bool select) {
    Reference<css::text::XTextCursor> cursor = text->createTextCursorByRange(text->getStart());
    if (!cursor.is()) {
        throw css::uno::RuntimeException("no cursor in the cell");
    }
    while (steps > 0) {
        const int step = std::min(steps, 32767);
        if (!cursor->goRight(sal_Int16(step), select)) {
            if (!select) {
                cursor->gotoEnd(false);
            } else {
                cursor->gotoStart(false);
                cursor->gotoEnd(true);
            }
            break;
        }
        steps -= step;
    }
    return cursor;
}

// The page the view shows the point on.
struct PageFinder {
    Reference<css::text::XTextViewCursor> view;
    Reference<css::text::XPageCursor> pages;

    int operator()(const Reference<css::text::XTextRange>& point) const {
        view->gotoRange(point, false);
        return pages->getPage();
    }
};

// The first step of the cell's text shown on page `page` or later; its string's length when
// all of it lies before that page (a step is never shorter than one character).
int StepsBefore(const PageFinder& pageOf, const Reference<css::text::XText>& text, int page) {
    if (pageOf(text->getStart()) >= page) {
        return 0;
    }
    const int length = text->getString().getLength();
    if (pageOf(text->getEnd()) < page) {
        return length;
    }
    int lo = 0;  // before the page
    int hi = length;
    const Reference<css::text::XTextCursor> at = CursorAfter(text, 0, false);
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        // From the start again: a step beyond the text's end leaves the cursor where it was.
        at->gotoStart(false);
        for (int left = mid; left > 0; left -= 32767) {
            if (!at->goRight(sal_Int16(std::min(left, 32767)), false)) {
                at->gotoEnd(false);
                break;
            }
        }
        if (pageOf(Reference<css::text::XTextRange>(at.get())) >= page) {
            hi = mid;
        } else {
            lo = mid;
        }
    }
    return hi;
}

// Whether the cell holds a table of its own: steps do not count its text alike in every copy.
bool HoldsTable(const Reference<css::text::XText>& text) {
    Reference<css::container::XEnumerationAccess> items(text, UNO_QUERY_THROW);
    auto it = items->createEnumeration();
    while (it->hasMoreElements()) {
        Reference<css::lang::XServiceInfo> info(it->nextElement(), UNO_QUERY);
        if (info.is() && info->supportsService("com.sun.star.text.TextTable")) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<RowCut> FindRowCut(const Reference<css::text::XTextViewCursor>& view,
                                 const BodyElement& el, int row, int page) {
    if (!el.isTable || row < 0 || row >= int(el.rowCells.size())) {
        return std::nullopt;
    }
    const PageFinder pageOf{view, Reference<css::text::XPageCursor>(view, UNO_QUERY_THROW)};
    // The cells of a row begin side by side: where the first begins on the page, all do.
    if (el.rowCells[row].isEmpty() ||
        pageOf(CellText(el.table, el.rowCells[row].front())->getStart()) >= page) {
        return std::nullopt;
    }
    RowCut cut;
    cut.table = ToQString(Reference<css::container::XNamed>(el.table, UNO_QUERY_THROW)->getName());
    cut.row = row;
    bool before = false;
    for (const QString& name : el.rowCells[row]) {
        const Reference<css::text::XText> text = CellText(el.table, name);
        if (HoldsTable(text)) {
            return std::nullopt;
        }
        const int steps = StepsBefore(pageOf, text, page);
        before = before || steps > 0;
        cut.cells.emplace_back(name, steps);
    }
    if (!before) {
        return std::nullopt;
    }
    return cut;
}

int CutPosition(const BodyElement& el, const RowCut& cut, int previous) {
    const int row = cut.row;
    const int rowStart = el.rowStarts[row];
    const int rowEnd = row + 1 < int(el.rowStarts.size()) ? el.rowStarts[row + 1] : el.end();
    // The row's text: each cell's text and its end, in the cells' order, then the row's end.
    int offset = 0;
    int cellStart = rowStart - el.start;
    for (size_t c = 0; c < cut.cells.size(); ++c) {
        const int cellEnd = int(el.text.indexOf(kCellEnd, cellStart));
        const int length = cellEnd < 0 ? 0 : cellEnd - cellStart;
        offset += std::min(cut.cells[c].second, length);
        cellStart = cellEnd + 1;
    }
    const int position = std::max({rowStart + std::max(offset, 1), previous + 1});
    return position < rowEnd ? position : -1;
}

namespace {

// A cell's paragraph cut at the page boundary shows there, as on its page in the source, no
// spacing (and no line break at the end of its last line, which would add an empty line), and
// its rest no first-line indent.
void EndAsOnItsPage(const Reference<css::text::XText>& text,
                    const Reference<css::text::XTextCursor>& at) {
    Reference<css::beans::XPropertySet>(at, UNO_QUERY_THROW)
        ->setPropertyValue("ParaBottomMargin", Any(sal_Int32(0)));
    Reference<css::text::XTextCursor> last = text->createTextCursorByRange(at->getStart());
    if (last->goLeft(1, true) && last->getString() == "\n") {
        last->setString(OUString());
    }
}

void BeginAsOnItsPage(const Reference<css::text::XText>& text) {
    Reference<css::beans::XPropertySet> props(text->createTextCursorByRange(text->getStart()),
                                              UNO_QUERY_THROW);
    props->setPropertyValue("ParaTopMargin", Any(sal_Int32(0)));
    OUString list;
    props->getPropertyValue("ListId") >>= list;
    if (list.isEmpty()) {
        props->setPropertyValue("ParaFirstLineIndent", Any(sal_Int32(0)));
    }
}

}  // namespace

void CutRowCells(const Reference<css::text::XTextTable>& table, const RowCut& cut,
                 bool keepBefore) {
    for (const auto& [name, steps] : cut.cells) {
        const Reference<css::text::XText> text = CellText(table, name);
        Reference<css::text::XTextCursor> cursor = CursorAfter(text, steps, false);
        Reference<css::text::XParagraphCursor> paragraphs(cursor, UNO_QUERY);
        // The page begins inside one of the cell's paragraphs.
        const bool inside = steps > 0 && paragraphs.is() && !paragraphs->isStartOfParagraph() &&
                            !paragraphs->isEndOfParagraph();
        // All of the cell's text lies before the page: only the spacing below its last paragraph
        // ran on, and in the part it would carry the row onto a page of its own.
        const bool spacingRanOn = keepBefore && steps > 0 && paragraphs.is() &&
                                  paragraphs->isEndOfParagraph() &&
                                  !CursorAfter(text, steps, false)->goRight(1, false);
        if (keepBefore) {
            // Where the page begins with a paragraph, the one before ends the cell: an empty
            // paragraph after it would be a line more.
            if (steps > 0 && paragraphs.is() && paragraphs->isStartOfParagraph()) {
                cursor->goLeft(1, false);
            }
            cursor->gotoEnd(true);
        } else {
            cursor = CursorAfter(text, steps, true);
        }
        if (!cursor->isCollapsed()) {
            cursor->setString(OUString());
        }
        if ((inside || spacingRanOn) && keepBefore) {
            EndAsOnItsPage(text, cursor);
        } else if (inside) {
            BeginAsOnItsPage(text);
        }
    }
}

}  // namespace tobrane::automation::libreoffice
