/*
 * Lays a document body out as one run of integer positions. FromScan and Continue feed scanned
 * elements to Append, which gives each its text and places it at end_, so every element starts
 * where the one before it ends. Replace and SetBreak keep that true after an edit by shifting what
 * follows, without rereading the body. ElementAt and Text rely on it, searching the ascending
 * starts and cutting stored text by offset.
 */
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

// Letters are skipped, then digits are gathered until something else comes: "B12.1.2" gives 1,
// then 1 * 10 + 2 = 12, and stops at the dot.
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

int BodyElement::RowAt(int pos) const {
    if (rowStarts.empty()) {
        return 0;
    }
    // Finds the first row starting after pos and steps back one. With rows at 10, 25 and 40, pos
    // 25 gives row 1, pos 5 gives row 0 and pos 99 gives row 2.
    auto it = std::upper_bound(rowStarts.begin(), rowStarts.end(), pos);
    return it == rowStarts.begin() ? 0 : int(it - rowStarts.begin()) - 1;
}

// Fills the mutable cache even on a const element. A table gets a null reference.
const Reference<css::text::XTextRange>& BodyElement::Paragraph() const {
    if (!paragraph_.is() && !isTable) {
        paragraph_.set(object, UNO_QUERY_THROW);
    }
    return paragraph_;
}

// The range is half-open: with rows at 10, 25 and 40, from 20 to 40 gives {1, 1}, as the row at 40
// is outside.
std::pair<int, int> BodyElement::RowsStartingIn(int from, int to) const {
    int first = -1;
    int count = 0;
    for (size_t r = 0; r < rowStarts.size(); ++r) {
        if (rowStarts[r] >= from && rowStarts[r] < to) {
            if (first < 0) {
                first = int(r);
            }
            ++count;
        }
    }
    return {first, count};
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
    // Restores what Append would have left behind after the last kept element: the end position,
    // and whether its break falls in front of the next paragraph. With nothing kept, counting
    // starts at 0 as in FromScan.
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
        // Pointers into item.cells stay valid because `item` is this function's own copy and its
        // cells are not changed.
        for (const auto& cell : item.cells) {
            rows[RowNumberOfCell(cell.first)].push_back(&cell);
        }
        // The map yields rows by ascending number. A table at 10 whose first row holds "ab" and
        // "c" takes 2 + 1 + 1 + 1 characters and a row end, so its second row starts at 16.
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
        // A table gets no "\f", and a break pending from the paragraph before it is not carried
        // past it.
        breakPending = false;
    } else {
        el.object = std::move(item.object);
        el.paragraph_ = std::move(item.paragraph);
        el.pageStyle = item.pageStyle;
        el.listId = item.listId;
        el.listLabel = item.listLabel;
        el.breakType = item.breakType;
        const auto breakType = css::style::BreakType(item.breakType);
        const bool first = elements_.empty();
        // Must run before breakPending is overwritten below, as it still tells of the previous
        // element here. The body's first element never counts a break.
        el.breakBefore = !first && (breakPending || !el.pageDescName.isEmpty() ||
                                    breakType == css::style::BreakType_PAGE_BEFORE ||
                                    breakType == css::style::BreakType_PAGE_BOTH);
        breakPending = breakType == css::style::BreakType_PAGE_AFTER ||
                       breakType == css::style::BreakType_PAGE_BOTH;
        QString text = item.text;
        // One character for one, so the count is unchanged. "Hi" with a break at position 10
        // becomes "\f", "Hi", "\r": length 4, next element at 14.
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

// `text` comes without "\f" and mark, which are added here, and is stored as given, so line breaks
// must already be QChar(11). Needs first <= last, both valid indices, with a paragraph at `first`.
void Positions::Replace(int first, int last, const QString& text) {
    BodyElement& el = elements_[first];
    QString full = el.breakBefore ? QStringLiteral("\f") : QString();
    full += text;
    full += QChar('\r');
    // Taken before the erase, while elements_[last] still exists. Merging "ab\r" and "cd\r" into
    // "abcd\r" gives 5 - 6 = -1.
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
    // Erasing moved the later indices, so the list is built anew.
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
    // Must be read before the flag flips, because ParagraphText uses breakBefore to leave out the
    // "\f"; afterwards the "\f" would count as text.
    const QString text = el.ParagraphText();
    el.breakBefore = on;
    Replace(index, index, text);
}

int Positions::ElementAt(int pos) const {
    if (elements_.empty()) {
        return -1;
    }
    // The element before the first one that starts after pos. A pos past the end gives the last
    // element, a negative one the first.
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
    // Also covers an empty body, where both ends clamp to 0 and ElementAt would return -1.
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
    // Done last, since it turns one position into two characters; the result can be longer than
    // end - start.
    out.replace(kCellEnd, QStringLiteral("\r\a"));
    return out;
}

}  // namespace tobrane::automation::libreoffice
