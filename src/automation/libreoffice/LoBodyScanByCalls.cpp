/*
 * Builds the list of body elements by walking the body's enumeration from the client, in document
 * order. A paragraph costs one call for its five properties and another for its text. A table's
 * cells are grouped by row first, then TableTexts reads them, in one call where it can and through
 * CellText where it cannot. Apart from the end of the enumeration and a refused table read,
 * exceptions go through to the caller.
 */
#include "LoBodyScanByCalls.h"

#include "LoErrors.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/style/BreakType.hpp>

#include <map>

namespace tobrane::automation::libreoffice {

namespace {

// A name without a cell gives an empty text. Line ends become \r, as in the texts taken from the
// data array, so a cell reads the same whichever way it was fetched.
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
    // Holds only if every row has a positive number and as many cells as the first, and no name
    // has a dot, which the cells of a split one have (A1.1.1). Rows of A1, B1 and A2 alone are no
    // grid: 2 cells against 1.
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
            // A table that refuses to give its data is no failure of the scan: with no data, every
            // cell is read by itself below.
            data = {};
        }
    }
    // Guards the indexing of data by row. Without a grid data is empty, so its length differs from
    // the number of rows and no row counts as whole.
    const bool whole = data.getLength() == int(rows.size());
    size_t r = 0;
    for (const auto& [number, cells] : rows) {
        std::vector<QString> row;
        const bool rowWhole = whole && data[r].getLength() == int(cells.size());
        for (int c = 0; c < int(cells.size()); ++c) {
            OUString value;
            // Only a string is taken from the array. A cell holding a number comes as a double,
            // which does not go into an OUString, and is read by CellText for the text it shows.
            // In a row of "Sum" and 12.5 only the second cell costs a call of its own.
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

std::vector<ScannedElement> ScanBodyByCalls(const Reference<css::text::XText>& body) {
    Reference<css::container::XEnumerationAccess> access(body, UNO_QUERY_THROW);
    auto items = access->createEnumeration();
    // The values come back in the order of these names and are read by index below, so a change
    // here needs the same change there.
    css::uno::Sequence<OUString> paragraphProperties(5);
    paragraphProperties.getArray()[0] = "BreakType";
    paragraphProperties.getArray()[1] = "PageDescName";
    paragraphProperties.getArray()[2] = "PageStyleName";
    paragraphProperties.getArray()[3] = "ListId";
    paragraphProperties.getArray()[4] = "ListLabelString";
    std::vector<ScannedElement> scanned;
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
                // What is neither paragraph nor table gets no entry, so an index into the result
                // counts only those two.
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
                // Keyed by number, not by name, so that row 10 comes after row 2. Within a row the
                // cells keep the order in which the table names them.
                rows[RowNumberOfCell(n)].append(n);
            }
            const std::vector<std::vector<QString>> texts = TableTexts(table, rows);
            size_t r = 0;
            // TableTexts went through the same map, so r and c find each cell's text in the same
            // place.
            for (const auto& [number, cells] : rows) {
                for (int c = 0; c < int(cells.size()); ++c) {
                    el.cells.emplace_back(cells[c], texts[r][c]);
                }
                ++r;
            }
            scanned.push_back(std::move(el));
            continue;
        }
        Reference<css::text::XTextRange> paragraph(item, UNO_QUERY);
        if (!paragraph.is()) {
            continue;
        }
        el.object = paragraph;
        el.paragraph = paragraph;
        const auto values = multi->getPropertyValues(paragraphProperties);
        // The defaults matter: a property that comes back without a value leaves its variable as
        // it is, here no break, and empty strings for the others.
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
        // Kept as a plain number, the form in which the in-server read delivers it too.
        el.breakType = int(breakType);
        el.pageDescName = ToQString(desc);
        el.pageStyle = ToQString(style);
        el.listId = ToQString(listId);
        el.listLabel = ToQString(label);
        el.text = ToQString(paragraph->getString());
        scanned.push_back(std::move(el));
    }
    return scanned;
}

}  // namespace tobrane::automation::libreoffice
