// Positions and the text model's points: a range at a position, the position of a point.

#include "LoPositions.h"

#include "LoErrors.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>

#include <algorithm>

namespace tobrane::automation::libreoffice {

namespace {

// Objects anchored as characters in a "Frame" portion: one position each.
int AsCharObjectsOf(const Reference<css::container::XContentEnumerationAccess>& portion) {
    // Null portions and portions without such objects count 0, so a caller can pass the result of
    // a query unchecked.
    int count = 0;
    if (!portion.is()) {
        return count;
    }
    auto contents = portion->createContentEnumeration("com.sun.star.text.TextContent");
    while (contents->hasMoreElements()) {
        Reference<css::beans::XPropertySet> content(contents->nextElement(), UNO_QUERY);
        css::text::TextContentAnchorType anchor = css::text::TextContentAnchorType_AT_PARAGRAPH;
        // Objects anchored to the paragraph or to a character can turn up here too; they take no
        // position in the text and are passed over.
        if (content.is() && (content->getPropertyValue("AnchorType") >>= anchor) &&
            anchor == css::text::TextContentAnchorType_AS_CHARACTER) {
            ++count;
        }
    }
    return count;
}

// A portion without properties leaves the type empty and so counts as no frame.
bool PortionIsFrame(const Reference<css::beans::XPropertySet>& props) {
    OUString type;
    if (props.is()) {
        props->getPropertyValue("TextPortionType") >>= type;
    }
    return type == "Frame";
}

// The objects anchored as characters within a range of one paragraph.
int AsCharObjectsIn(const Reference<css::text::XTextRange>& range) {
    // Walks two levels, the range's paragraphs and then their portions, because only a portion
    // tells which objects sit in it. A range that cannot be enumerated counts 0.
    Reference<css::container::XEnumerationAccess> paragraphs(range, UNO_QUERY);
    if (!paragraphs.is()) {
        return 0;
    }
    int count = 0;
    auto items = paragraphs->createEnumeration();
    while (items->hasMoreElements()) {
        Reference<css::container::XEnumerationAccess> portions(items->nextElement(), UNO_QUERY);
        if (!portions.is()) {
            continue;
        }
        auto each = portions->createEnumeration();
        while (each->hasMoreElements()) {
            const Any portion = each->nextElement();
            if (PortionIsFrame(Reference<css::beans::XPropertySet>(portion, UNO_QUERY))) {
                count += AsCharObjectsOf(
                    Reference<css::container::XContentEnumerationAccess>(portion, UNO_QUERY));
            }
        }
    }
    return count;
}

}  // namespace

// Returns a collapsed cursor in the body. Positions in a table, or outside every element, throw
// rather than land somewhere near.
Reference<css::text::XTextRange> Positions::ParagraphRangeAt(int pos) const {
    const int index = ElementAt(pos);
    if (index < 0 || elements_[index].isTable) {
        throw css::uno::RuntimeException("no paragraph at this position");
    }
    const BodyElement& el = elements_[index];
    // A position outside the paragraph's text is pulled to its nearer end: with text starting at
    // 10 and 5 long, position 20 gives offset 5.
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
    // Portion types are asked for only when the text holds an inline object; other paragraphs are
    // spared that call for each portion.
    const bool inlineObjects = el.text.contains(kInlineObject);
    auto items = portions->createEnumeration();
    int done = 0;
    while (items->hasMoreElements()) {
        Reference<css::text::XTextRange> portion(items->nextElement(), UNO_QUERY);
        if (!portion.is()) {
            continue;
        }
        // Lengths must be counted the way the paragraph's text counts them, or done drifts away
        // from offset. A frame portion therefore counts its objects instead of its string.
        int length = portion->getString().getLength();
        if (inlineObjects &&
            PortionIsFrame(Reference<css::beans::XPropertySet>(portion, UNO_QUERY))) {
            length = AsCharObjectsOf(
                Reference<css::container::XContentEnumerationAccess>(portion, UNO_QUERY));
        }
        // The comparison is strict, so a point between two portions belongs to the start of the
        // later one. With lengths 4 and 3, offset 4 passes the first (4 > 4 fails) and stops at
        // the second with nothing left to step. Offset 7 exceeds neither and is settled by the
        // last portion, whose end it is.
        if (done + length > offset || !items->hasMoreElements()) {
            cursor->gotoRange(portion->getStart(), false);
            Reference<css::beans::XPropertySet> props(portion, UNO_QUERY);
            OUString type;
            if (props.is()) {
                props->getPropertyValue("TextPortionType") >>= type;
            }
            // Only plain text can be entered character by character. For a field, a point inside
            // it lands at its start: with a field from 2 to 12, offset 5 gives the field's start,
            // and offset 12, if nothing follows, its end.
            if (type == "Text") {
                int left = std::min(offset - done, length);
                while (left > 0) {
                    // goRight takes a 16-bit count, so long runs go in several steps: 40000
                    // characters as 32767 and then 7233.
                    const int step = std::min(left, 32767);
                    cursor->goRight(sal_Int16(step), false);
                    left -= step;
                }
            } else if (length > 0 && offset - done >= length) {
                // Past the paragraph's last object.
                cursor->gotoRange(portion->getEnd(), false);
            }
            return Reference<css::text::XTextRange>(cursor.get());
        }
        done += length;
    }
    // Reached when no portion settled the offset, as with an empty enumeration; the cursor still
    // stands at the paragraph's start.
    return Reference<css::text::XTextRange>(cursor.get());
}

// Binary search for the last paragraph that does not start after the point, so paragraphIndex_
// must be in document order. With paragraphs at 0, 10 and 20, a point at 15 settles on the second.
// A point before the first paragraph gives the first. The result indexes elements_, not
// paragraphIndex_; it is -1 without paragraphs. The point must lie in the body's own text, since
// starts in different texts cannot be compared.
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

// Tables are matched by name, not by reference. A table that is not an element of the body, such
// as a nested one, gives -1, which PositionOf takes as the sign to climb outwards.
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

// The way back from ParagraphRangeAt. Points in the body are exact to the character, those in a
// table only to the row; -1 means the point belongs to neither.
int Positions::PositionOf(const Reference<css::text::XTextRange>& point) const {
    Reference<css::text::XText> text = point->getText();
    if (text == body_) {
        const int index = ParagraphHolding(point);
        if (index < 0) {
            return -1;
        }
        const BodyElement& el = elements_[index];
        // The offset is measured, not looked up: a cursor is stretched from the paragraph's start
        // to the point, and its string counted. Objects anchored as characters are added on top.
        // With text starting at 30, a string of 5 and one object give 36.
        Reference<css::text::XTextCursor> cursor =
            body_->createTextCursorByRange(el.Paragraph()->getStart());
        cursor->gotoRange(point->getStart(), true);
        int offset = cursor->getString().getLength();
        if (el.text.contains(kInlineObject)) {
            offset += AsCharObjectsIn(Reference<css::text::XTextRange>(cursor.get()));
        }
        return el.textStart() + std::clamp(offset, 0, el.textLength());
    }
    Reference<css::beans::XPropertySet> props(point, UNO_QUERY);
    if (!props.is()) {
        return -1;
    }
    Reference<css::text::XTextTable> table;
    Reference<css::table::XCell> cell;
    // Outside a table these properties hold nothing, the references stay null and the loop below
    // is never entered.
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
            // Each row keeps the names of its cells, and the row's start stands for every point in
            // it. A cell name found in no row falls back to the table's start.
            for (size_t row = 0; row < el.rowCells.size(); ++row) {
                if (el.rowCells[row].contains(name)) {
                    return el.rowStarts[row];
                }
            }
            return el.start;
        }
        // The anchor of a nested table lies in the cell around it, so its properties name the next
        // table outwards.
        Reference<css::beans::XPropertySet> anchor(table->getAnchor(), UNO_QUERY);
        if (!anchor.is()) {
            break;
        }
        // Cleared first, because extracting from an empty value leaves the target as it was; the
        // loop would then look at the same table again instead of ending.
        table.clear();
        cell.clear();
        anchor->getPropertyValue("TextTable") >>= table;
        anchor->getPropertyValue("Cell") >>= cell;
    }
    return -1;
}

// The index must be that of a paragraph. It goes through a position, so ElementAt has to give this
// same element for the place right after its text.
Reference<css::text::XTextRange> Positions::ParagraphTextEnd(int index) const {
    const BodyElement& el = elements_[index];
    return ParagraphRangeAt(el.textStart() + el.textLength());
}

}  // namespace tobrane::automation::libreoffice
