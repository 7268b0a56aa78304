/*
 * Visits a text's paragraphs depth first: Walk enumerates the text, hands over whatever is not a
 * table, and calls itself on each table cell that can be enumerated.
 */
#include "LoParagraphWalk.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/text/XTextTable.hpp>

namespace tobrane::automation::libreoffice {

namespace {

// The outer text has depth 0 and its tables' cells depth 1, so cells are read down to depth 8 and
// a table found there is skipped whole.
constexpr int kDeepestTable = 8;

void Walk(const Reference<css::container::XEnumerationAccess>& text,
          const std::function<void(const Any&)>& visit, int depth) {
    auto items = text->createEnumeration();
    while (items->hasMoreElements()) {
        const Any item = items->nextElement();
        Reference<css::text::XTextTable> table(item, UNO_QUERY);
        if (!table.is()) {
            visit(item);
            continue;
        }
        if (depth >= kDeepestTable) {
            continue;
        }
        for (const OUString& name : table->getCellNames()) {
            Reference<css::container::XEnumerationAccess> cell(table->getCellByName(name),
                                                               UNO_QUERY);
            // A cell that offers no enumeration is passed over.
            if (cell.is()) {
                Walk(cell, visit, depth + 1);
            }
        }
    }
}

}  // namespace

void ForEachParagraph(const Reference<css::container::XEnumerationAccess>& text,
                      const std::function<void(const Any& paragraph)>& visit) {
    Walk(text, visit, 0);
}

}  // namespace tobrane::automation::libreoffice
