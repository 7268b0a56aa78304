#include "LoPositions.h"

#include "LoErrors.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>

#include <algorithm>
#include <map>

namespace tobrane::automation::libreoffice {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// "B12" and "B12.1.2" (a split cell) lie in row 12; 0 when the name has no row.
int RowNumberOfCell(const QString& name) {
    int i = 0;
    while (i < name.size() && name[i].isLetter()) {
        ++i;
    }
    int row = 0;
    while (i < name.size() && name[i].isDigit()) {
        row = row * 10 + name[i].digitValue();
        ++i;
    }
    return row;
}

QString CellText(const Reference<css::text::XTextTable>& table, const QString& name) {
    Reference<css::text::XText> cell(table->getCellByName(ToOUString(name)), UNO_QUERY);
    if (!cell.is()) {
        return {};
    }
    QString text = ToQString(cell->getString());
    text.replace(QChar('\n'), QChar('\r'));
    return text;
}

// The text of every cell, row by row. A table of plain rows and columns answers in one
// call; merged or split cells, and cells holding numbers, are read one by one.
std::vector<std::vector<QString>> TableTexts(const Reference<css::text::XTextTable>& table,
                                             const std::map<int, QStringList>& rows) {
    std::vector<std::vector<QString>> texts;
    bool grid = !rows.empty();
    const int columns = rows.empty() ? 0 : int(rows.begin()->second.size());
    for (const auto& [number, cells] : rows) {
        grid = grid && number > 0 && int(cells.size()) == columns;
        for (const QString& cell : cells) {
            grid = grid && !cell.contains(QChar('.'));
        }
    }
    css::uno::Sequence<css::uno::Sequence<css::uno::Any>> data;
    if (grid) {
        Reference<css::sheet::XCellRangeData> range(table, UNO_QUERY);
        try {
            if (range.is()) {
                data = range->getDataArray();
            }
        } catch (const css::uno::RuntimeException&) {
            data = {};
        }
    }
    const bool whole = data.getLength() == int(rows.size());
    size_t r = 0;
    for (const auto& [number, cells] : rows) {
        std::vector<QString> row;
        const bool rowWhole = whole && data[r].getLength() == int(cells.size());
        for (int c = 0; c < int(cells.size()); ++c) {
            OUString value;
            if (rowWhole && (data[r][c] >>= value)) {
                QString text = ToQString(value);
                text.replace(QChar('\n'), QChar('\r'));
                row.push_back(text);
            } else {
                row.push_back(CellText(table, cells[c]));
            }
        }
        texts.push_back(std::move(row));
        ++r;
    }
    return texts;
}

}  // namespace

int BodyElement::RowAt(int pos) const {
    if (rowStarts.empty()) {
        return 0;
    }
    auto it = std::upper_bound(rowStarts.begin(), rowStarts.end(), pos);
    return it == rowStarts.begin() ? 0 : int(it - rowStarts.begin()) - 1;
}

const Reference<css::text::XTextRange>& BodyElement::Paragraph() const {
    if (!paragraph_.is() && !isTable) {
        paragraph_.set(object, UNO_QUERY_THROW);
    }
    return paragraph_;
}

Positions Positions::Build(const Reference<css::text::XText>& body, int skip) {
    Reference<css::container::XEnumerationAccess> access(body, UNO_QUERY_THROW);
    auto items = access->createEnumeration();
    for (int i = 0; i < skip && items->hasMoreElements(); ++i) {
        items->nextElement();
    }
    css::uno::Sequence<OUString> paragraphProperties(5);
    paragraphProperties.getArray()[0] = "BreakType";
    paragraphProperties.getArray()[1] = "PageDescName";
    paragraphProperties.getArray()[2] = "PageStyleName";
    paragraphProperties.getArray()[3] = "ListId";
    paragraphProperties.getArray()[4] = "ListLabelString";
    std::vector<ScannedElement> scanned;
    std::vector<Reference<css::text::XTextRange>> ranges;
    // Every call crosses to the server: ask as little per paragraph as possible (the end of
    // the enumeration is its exception; only paragraphs have multi-property access).
    for (;;) {
        css::uno::Any item;
        try {
            item = items->nextElement();
        } catch (const css::container::NoSuchElementException&) {
            break;
        }
        ScannedElement el;
        Reference<css::beans::XMultiPropertySet> multi(item, UNO_QUERY);
        if (!multi.is()) {
            Reference<css::text::XTextTable> table(item, UNO_QUERY);
            if (!table.is()) {
                continue;
            }
            el.isTable = true;
            el.object = table;
            Reference<css::beans::XPropertySet> props(table, UNO_QUERY);
            OUString desc;
            if (props.is()) {
                props->getPropertyValue("PageDescName") >>= desc;
            }
            el.pageDescName = ToQString(desc);
            std::map<int, QStringList> rows;
            for (const OUString& name : table->getCellNames()) {
                const QString n = ToQString(name);
                rows[RowNumberOfCell(n)].append(n);
            }
            const std::vector<std::vector<QString>> texts = TableTexts(table, rows);
            size_t r = 0;
            for (const auto& [number, cells] : rows) {
                for (int c = 0; c < int(cells.size()); ++c) {
                    el.cells.emplace_back(cells[c], texts[r][c]);
                }
                ++r;
            }
            scanned.push_back(std::move(el));
            ranges.emplace_back();
            continue;
        }
        Reference<css::text::XTextRange> paragraph(item, UNO_QUERY);
        if (!paragraph.is()) {
            continue;
        }
        el.object = paragraph;
        const auto values = multi->getPropertyValues(paragraphProperties);
        css::style::BreakType breakType = css::style::BreakType_NONE;
        OUString desc;
        OUString style;
        OUString listId;
        OUString label;
        values[0] >>= breakType;
        values[1] >>= desc;
        values[2] >>= style;
        values[3] >>= listId;
        values[4] >>= label;
        el.breakType = int(breakType);
        el.pageDescName = ToQString(desc);
        el.pageStyle = ToQString(style);
        el.listId = ToQString(listId);
        el.listLabel = ToQString(label);
        el.text = ToQString(paragraph->getString());
        scanned.push_back(std::move(el));
        ranges.push_back(paragraph);
    }
    Positions p = FromScan(body, std::move(scanned));
    for (size_t i = 0; i < p.elements_.size(); ++i) {
        p.elements_[i].paragraph_ = ranges[i];
    }
    return p;
}

Positions Positions::FromScan(const Reference<css::text::XText>& body,
                              std::vector<ScannedElement> scanned) {
    Positions p;
    p.body_ = body;
    bool breakPending = false;
    for (ScannedElement& item : scanned) {
        p.Append(std::move(item), breakPending);
    }
    return p;
}

Positions Positions::Continue(const Positions& before, int keep, std::vector<ScannedElement> tail) {
    Positions p;
    p.body_ = before.body_;
    keep = std::clamp(keep, 0, int(before.elements_.size()));
    p.elements_.assign(before.elements_.begin(), before.elements_.begin() + keep);
    bool breakPending = false;
    for (int i = 0; i < keep; ++i) {
        if (!p.elements_[i].isTable) {
            p.paragraphIndex_.push_back(i);
        }
    }
    if (keep > 0) {
        const BodyElement& last = p.elements_.back();
        p.end_ = last.end();
        const auto type = css::style::BreakType(last.breakType);
        breakPending = !last.isTable && (type == css::style::BreakType_PAGE_AFTER ||
                                         type == css::style::BreakType_PAGE_BOTH);
    }
    for (ScannedElement& item : tail) {
        p.Append(std::move(item), breakPending);
    }
    return p;
}

void Positions::Append(ScannedElement item, bool& breakPending) {
    BodyElement el;
    const int pos = end_;
    el.start = pos;
    el.pageDescName = item.pageDescName;
    if (item.isTable) {
        el.isTable = true;
        el.table.set(item.object, UNO_QUERY_THROW);
        // Cells by row ("B12" and "B12.1.2" lie in row 12), in the server's order.
        std::map<int, std::vector<const std::pair<QString, QString>*>> rows;
        for (const auto& cell : item.cells) {
            rows[RowNumberOfCell(cell.first)].push_back(&cell);
        }
        for (const auto& [number, cells] : rows) {
            el.rowStarts.push_back(pos + int(el.text.size()));
            QStringList names;
            for (const auto* cell : cells) {
                QString text = cell->second;
                text.replace(QChar('\n'), QChar('\r'));
                el.text += text;
                el.text += kCellEnd;
                names.append(cell->first);
            }
            el.text += kCellEnd;
            el.rowCells.push_back(names);
        }
        breakPending = false;
    } else {
        el.object = std::move(item.object);
        el.pageStyle = item.pageStyle;
        el.listId = item.listId;
        el.listLabel = item.listLabel;
        el.breakType = item.breakType;
        const auto breakType = css::style::BreakType(item.breakType);
        const bool first = elements_.empty();
        el.breakBefore = !first && (breakPending || !el.pageDescName.isEmpty() ||
                                    breakType == css::style::BreakType_PAGE_BEFORE ||
                                    breakType == css::style::BreakType_PAGE_BOTH);
        breakPending = breakType == css::style::BreakType_PAGE_AFTER ||
                       breakType == css::style::BreakType_PAGE_BOTH;
        QString text = item.text;
        text.replace(QChar('\n'), QChar(11));
        if (el.breakBefore) {
            el.text = QStringLiteral("\f");
        }
        el.text += text;
        el.text += QChar('\r');
        paragraphIndex_.push_back(int(elements_.size()));
    }
    el.length = int(el.text.size());
    end_ = pos + el.length;
    elements_.push_back(std::move(el));
}

void Positions::Replace(int first, int last, const QString& text) {
    BodyElement& el = elements_[first];
    QString full = el.breakBefore ? QStringLiteral("\f") : QString();
    full += text;
    full += QChar('\r');
    const int shift = int(full.size()) - (elements_[last].end() - el.start);
    el.text = full;
    el.length = int(full.size());
    elements_.erase(elements_.begin() + first + 1, elements_.begin() + last + 1);
    for (size_t i = first + 1; i < elements_.size(); ++i) {
        elements_[i].start += shift;
        for (int& row : elements_[i].rowStarts) {
            row += shift;
        }
    }
    end_ += shift;
    paragraphIndex_.clear();
    for (size_t i = 0; i < elements_.size(); ++i) {
        if (!elements_[i].isTable) {
            paragraphIndex_.push_back(int(i));
        }
    }
}

void Positions::SetBreak(int index, bool on) {
    BodyElement& el = elements_[index];
    if (el.isTable || el.breakBefore == on) {
        return;
    }
    const QString text = el.text.mid(el.breakBefore ? 1 : 0, el.textLength());
    el.breakBefore = on;
    Replace(index, index, text);
}

int Positions::ElementAt(int pos) const {
    if (elements_.empty()) {
        return -1;
    }
    auto it = std::upper_bound(elements_.begin(), elements_.end(), pos,
                               [](int v, const BodyElement& e) { return v < e.start; });
    if (it == elements_.begin()) {
        return 0;
    }
    return int(it - elements_.begin()) - 1;
}

QString Positions::Text(int start, int end) const {
    start = std::clamp(start, 0, end_);
    end = std::clamp(end, start, end_);
    QString out;
    if (start == end) {
        return out;
    }
    for (int i = ElementAt(start); i < int(elements_.size()); ++i) {
        const BodyElement& el = elements_[i];
        if (el.start >= end) {
            break;
        }
        const int from = std::max(start, el.start) - el.start;
        const int to = std::min(end, el.end()) - el.start;
        out += el.text.mid(from, to - from);
    }
    out.replace(kCellEnd, QStringLiteral("\r\a"));
    return out;
}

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

}  // namespace tobrane::automation::libreoffice
