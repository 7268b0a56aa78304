// Positions and the text model's points: a range at a position, the position of a point.

#include "LoPositions.h"

#include "LoErrors.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>

#include <algorithm>

namespace tobrane::automation::libreoffice {

Reference<css::text::XTextRange> Positions::ParagraphRangeAt(int pos) const {
    const int index = ElementAt(pos);
    if (index < 0 || elements_[index].isTable) {
        throw css::uno::RuntimeException("no paragraph at this position");
    }
    const BodyElement& el = elements_[index];
    const int offset = std::clamp(pos - el.textStart(), 0, el.textLength());
    Reference<css::text::XTextCursor> cursor =
        body_->createTextCursorByRange(el.Paragraph()->getStart());
    if (offset == 0) {
        return Reference<css::text::XTextRange>(cursor.get());
    }
    // Fields and anchored objects are one step for the cursor but may be longer in the
    // paragraph's text: walk the portions so that the text offset lands where it belongs.
    Reference<css::container::XEnumerationAccess> portions(el.Paragraph(), UNO_QUERY);
    if (!portions.is()) {
        cursor->goRight(sal_Int16(std::min(offset, 32767)), false);
        return Reference<css::text::XTextRange>(cursor.get());
    }
    auto items = portions->createEnumeration();
    int done = 0;
    while (items->hasMoreElements()) {
        Reference<css::text::XTextRange> portion(items->nextElement(), UNO_QUERY);
        if (!portion.is()) {
            continue;
        }
        const int length = portion->getString().getLength();
        if (done + length > offset || !items->hasMoreElements()) {
            cursor->gotoRange(portion->getStart(), false);
            Reference<css::beans::XPropertySet> props(portion, UNO_QUERY);
            OUString type;
            if (props.is()) {
                props->getPropertyValue("TextPortionType") >>= type;
            }
            if (type == "Text") {
                int left = std::min(offset - done, length);
                while (left > 0) {
                    const int step = std::min(left, 32767);
                    cursor->goRight(sal_Int16(step), false);
                    left -= step;
                }
            }
            return Reference<css::text::XTextRange>(cursor.get());
        }
        done += length;
    }
    return Reference<css::text::XTextRange>(cursor.get());
}

int Positions::ParagraphHolding(const Reference<css::text::XTextRange>& point) const {
    Reference<css::text::XTextRangeCompare> compare(body_, UNO_QUERY_THROW);
    int lo = 0;
    int hi = int(paragraphIndex_.size()) - 1;
    int found = 0;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const auto& para = elements_[paragraphIndex_[mid]].Paragraph();
        // 1: the paragraph starts before the point, 0: at it, -1: after it.
        if (compare->compareRegionStarts(para, point) >= 0) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return paragraphIndex_.empty() ? -1 : paragraphIndex_[found];
}

int Positions::TableIndex(const Reference<css::text::XTextTable>& table) const {
    Reference<css::container::XNamed> named(table, UNO_QUERY);
    if (!named.is()) {
        return -1;
    }
    const OUString name = named->getName();
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (!elements_[i].isTable) {
            continue;
        }
        Reference<css::container::XNamed> other(elements_[i].table, UNO_QUERY);
        if (other.is() && other->getName() == name) {
            return int(i);
        }
    }
    return -1;
}

int Positions::PositionOf(const Reference<css::text::XTextRange>& point) const {
    Reference<css::text::XText> text = point->getText();
    if (text == body_) {
        const int index = ParagraphHolding(point);
        if (index < 0) {
            return -1;
        }
        const BodyElement& el = elements_[index];
        Reference<css::text::XTextCursor> cursor =
            body_->createTextCursorByRange(el.Paragraph()->getStart());
        cursor->gotoRange(point->getStart(), true);
        const int offset = cursor->getString().getLength();
        return el.textStart() + std::clamp(offset, 0, el.textLength());
    }
    Reference<css::beans::XPropertySet> props(point, UNO_QUERY);
    if (!props.is()) {
        return -1;
    }
    Reference<css::text::XTextTable> table;
    Reference<css::table::XCell> cell;
    props->getPropertyValue("TextTable") >>= table;
    props->getPropertyValue("Cell") >>= cell;
    // A nested table: climb to the body's own table through the cells that hold it.
    for (int depth = 0; table.is() && depth < 16; ++depth) {
        const int index = TableIndex(table);
        if (index >= 0) {
            const BodyElement& el = elements_[index];
            OUString cellName;
            Reference<css::beans::XPropertySet> cellProps(cell, UNO_QUERY);
            if (cellProps.is()) {
                cellProps->getPropertyValue("CellName") >>= cellName;
            }
            const QString name = ToQString(cellName);
            for (size_t row = 0; row < el.rowCells.size(); ++row) {
                if (el.rowCells[row].contains(name)) {
                    return el.rowStarts[row];
                }
            }
            return el.start;
        }
        Reference<css::beans::XPropertySet> anchor(table->getAnchor(), UNO_QUERY);
        if (!anchor.is()) {
            break;
        }
        table.clear();
        cell.clear();
        anchor->getPropertyValue("TextTable") >>= table;
        anchor->getPropertyValue("Cell") >>= cell;
    }
    return -1;
}

Reference<css::text::XTextRange> Positions::ParagraphTextEnd(int index) const {
    const BodyElement& el = elements_[index];
    return ParagraphRangeAt(el.textStart() + el.textLength());
}

}  // namespace tobrane::automation::libreoffice
