/*
 * Deletes ranges from a document's body text and splits paragraphs to start a new page, working on
 * the live document over UNO. Callers give integer positions; BodyPositions() maps them to
 * paragraphs and tables, whose UNO ranges are then edited. DeleteRange picks the way: one empty
 * paragraph, the whole story, or a mix of table rows, text and a page break. The positions
 * describe the body before the edit, so what is needed from them is read first. Afterwards the
 * document is told how much changed, through Patched, BreakChanged, EditedFrom or Edited.
 */
#include "LoTextEdits.h"

#include "LoErrors.h"
#include "LoLists.h"
#include "LoOpenDocument.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/NoSuchElementException.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>

#include <algorithm>

namespace tobrane::automation::libreoffice {

namespace {

// A new page can come from either property, so both are emptied. An element without properties is
// left as it is.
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

}  // namespace

void OpenDocument::DeleteWholeStory() {
    // Only the body's tables (those of headers and frames stay), found without reading the
    // whole text; the first page style stays, as the document's formatting.
    Reference<css::container::XEnumerationAccess> access(body, UNO_QUERY_THROW);
    auto items = access->createEnumeration();
    OUString firstStyle;
    // The first `leads` elements are passed over, so that the page style is read from the element
    // behind them.
    for (int i = 0; i < leads && items->hasMoreElements(); ++i) {
        items->nextElement();
    }
    if (items->hasMoreElements()) {
        Reference<css::beans::XPropertySet> props(items->nextElement(), UNO_QUERY);
        if (props.is()) {
            // A void value leaves firstStyle empty, and then no page style is set again at the
            // end.
            props->getPropertyValue("PageDescName") >>= firstStyle;
        }
    }
    Reference<css::text::XTextTablesSupplier> tables(model, UNO_QUERY);
    // Walking the body costs calls for each element, so it is skipped when the model reports no
    // tables at all. A model that cannot be asked is walked.
    if (!tables.is() || tables->getTextTables()->hasElements()) {
        items = access->createEnumeration();
        for (;;) {
            Any item;
            try {
                // Running into the exception ends the loop: asking hasMoreElements() first would
                // double the calls across the bridge.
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
    // false drops the selection and true extends it, so the cursor spans the text from start to
    // end before it is emptied.
    cursor->gotoStart(false);
    cursor->gotoEnd(true);
    cursor->setString(OUString());
    // A fresh enumeration, because the earlier ones began before the text was deleted. The
    // paragraph that is left loses its break but gets back the page style saved above.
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
    leads = 0;  // cleared with the rest
    Edited();
}

namespace {

// The text part of [start, end), from `from` to `to`, both in paragraphs: a table at either
// end loses rows instead. fromElement: the paragraph `from` lies in (-1: none).
struct TextPart {
    // Both ends stay null when no paragraph is found for them; DeleteRange then deletes no text.
    Reference<css::text::XTextRange> from;
    Reference<css::text::XTextRange> to;
    int fromElement = -1;
};

// first and last hold the characters at start and end - 1. With a paragraph at [0, 6), a table at
// [6, 12) and the range [2, 8), `from` is position 2 and `to` moves back to the end of the
// paragraph's text; the table is left to DeleteTableRows.
TextPart TextPartOf(const Positions& p, int start, int end, int first, int last) {
    const auto& els = p.Elements();
    TextPart part;
    if (!els[first].isTable) {
        part.from = p.ParagraphRangeAt(start);
        part.fromElement = first;
    } else {
        for (int i = first + 1; i <= last; ++i) {
            if (!els[i].isTable) {
                part.from = p.ParagraphRangeAt(els[i].start);
                part.fromElement = i;
                break;
            }
        }
    }
    // When the range stops exactly at an element's end, this is the element after last. `to` is
    // then the start of that paragraph, so the mark between the two is deleted and they join.
    const int endElement = p.ElementAt(end);
    if (end >= p.End()) {
        part.to = p.ParagraphTextEnd(int(els.size()) - 1);
    } else if (!els[endElement].isTable) {
        part.to = p.ParagraphRangeAt(end);
    } else {
        for (int i = endElement - 1; i >= first; --i) {
            if (!els[i].isTable) {
                part.to = p.ParagraphTextEnd(i);
                break;
            }
        }
    }
    return part;
}

// The rows that start inside [start, end) go; a table wholly inside goes whole.
void DeleteTableRows(const Positions& p, int start, int end, int first, int last) {
    for (int i = first; i <= last; ++i) {
        const BodyElement& el = p.Elements()[i];
        if (!el.isTable) {
            continue;
        }
        // With rows starting at 10, 14 and 18, the range [12, 19) gives row 1 and count 2: the
        // first row stays, and the last goes although the range ends inside it.
        const auto [row, count] = el.RowsStartingIn(start, end);
        const bool wholeTable = el.start >= start && el.end() <= end;
        // If every row starts in the range, the table is disposed of even when its end lies beyond
        // it, rather than being emptied row by row.
        if (wholeTable || (row == 0 && count == int(el.rowStarts.size()))) {
            Dispose(el.table);
        } else if (count > 0) {
            el.table->getRows()->removeByIndex(row, count);
        }
    }
}

}  // namespace

// Needs a paragraph at index and another right after it, which DeleteRange checks before calling.
// Whatever is anchored in the empty paragraph moves to the next one first, since disposing of the
// paragraph would take it along.
void RemoveEmptyParagraph(OpenDocument& doc, int index) {
    const Positions& p = doc.BodyPositions();
    const auto& els = p.Elements();
    // Collected first and attached later, so that the paragraph does not change while its portions
    // are enumerated.
    std::vector<Reference<css::text::XTextContent>> anchored;
    Reference<css::container::XEnumerationAccess> portions(els[index].Paragraph(), UNO_QUERY);
    if (portions.is()) {
        auto items = portions->createEnumeration();
        while (items->hasMoreElements()) {
            Reference<css::container::XContentEnumerationAccess> access(items->nextElement(),
                                                                        UNO_QUERY);
            if (!access.is()) {
                continue;
            }
            auto contents = access->createContentEnumeration("com.sun.star.text.TextContent");
            while (contents->hasMoreElements()) {
                Reference<css::text::XTextContent> content(contents->nextElement(), UNO_QUERY);
                if (content.is()) {
                    anchored.push_back(content);
                }
            }
        }
    }
    const Reference<css::text::XTextRange> nextStart = els[index + 1].Paragraph()->getStart();
    for (const auto& content : anchored) {
        content->attach(nextStart);
    }
    // The page style it starts goes on with the paragraph after it.
    if (!els[index].pageDescName.isEmpty() && els[index + 1].pageDescName.isEmpty()) {
        Reference<css::beans::XPropertySet>(els[index + 1].Paragraph(), UNO_QUERY_THROW)
            ->setPropertyValue("PageDescName", Any(ToOUString(els[index].pageDescName)));
    }
    Dispose(els[index].Paragraph());
    doc.Edited();
}

void OpenDocument::DeleteRange(int start, int end) {
    const Positions& p = BodyPositions();
    // Out-of-range input is clamped, not refused: a negative start becomes 0, and an end before
    // start becomes start, which makes the range empty.
    start = std::clamp(start, 0, p.End());
    end = std::clamp(end, start, p.End());
    if (start >= end) {
        return;
    }
    const auto& els = p.Elements();
    const int first = p.ElementAt(start);
    const int last = p.ElementAt(end - 1);
    const int endElement = p.ElementAt(end);
    // A whole empty paragraph, as the trailing cleanup deletes it (its mark, in front of the
    // last paragraph): never the whole story, which takes what is anchored in the rest along.
    if (first == last && endElement == first + 1 && !els[first].isTable &&
        !els[endElement].isTable && !els[first].breakBefore && els[first].textLength() == 0 &&
        start == els[first].start && end == els[first].end()) {
        RemoveEmptyParagraph(*this, first);
        return;
    }
    // The last position may be missing from the range and it still counts as the whole story. With
    // p.End() at 2, the range [0, 1) passes this test too, so the empty paragraph has to be tested
    // for first.
    if (start == 0 && end >= p.End() - 1) {
        DeleteWholeStory();
        return;
    }
    // Looked up before any rows go, while the positions still match the document.
    const TextPart part = TextPartOf(p, start, end, first, last);
    // A page break whose paragraph stays: the break goes, the paragraph keeps its text.
    Reference<css::uno::XInterface> breakToClear;
    int breakIndex = -1;
    for (int i = first; i <= last; ++i) {
        const BodyElement& el = els[i];
        // A break is cleared only on the paragraph the deletion starts in. With paragraphs at 0
        // and 10 and a break at 10, [10, 15) clears it; [5, 15) does not, as that paragraph is
        // joined to the one before.
        if (!el.isTable && el.breakBefore && el.start >= start && el.start < end &&
            (start >= el.start || part.fromElement < 0 || part.fromElement == i)) {
            breakToClear = el.Paragraph();
            breakIndex = i;
        }
    }
    DeleteTableRows(p, start, end, first, last);
    bool tables = false;
    // endElement counts as well: a table there rules out patching and leads to Edited(), even if
    // none of its rows went.
    for (int i = first; i <= std::max(last, endElement); ++i) {
        tables = tables || els[i].isTable;
    }
    // Text deleted inside paragraphs only (the common case: a few characters, or two
    // paragraphs joined): the positions are patched instead of read again.
    const int toElement = end >= p.End() ? int(els.size()) - 1 : endElement;
    // start may lie in front of the paragraph's text, on its break; the clamp turns that into
    // offset 0.
    const int fromOffset = std::clamp(start - els[first].textStart(), 0, els[first].textLength());
    const int toOffset = end >= p.End() ? els[toElement].textLength()
                                        : std::clamp(end - els[toElement].textStart(), 0,
                                                     els[toElement].textLength());
    // A deletion from offset 0 into another paragraph is not patched, because the first paragraph
    // then keeps none of its text.
    const bool patchable = !tables && !breakToClear.is() && part.fromElement == first &&
                           (fromOffset > 0 || first == toElement);
    QString joined;
    if (patchable) {
        // Built before the deletion. "Hello" cut at offset 3 and "World" resumed at offset 2 give
        // "Helrld".
        joined = els[first].ParagraphText().left(fromOffset) +
                 els[toElement].ParagraphText().mid(toOffset);
    }
    bool changed = tables || breakToClear.is();
    bool changedText = false;
    // compareRegionStarts returns 1 when its first argument starts earlier, so this asks for a
    // part that is not empty. A range from the end of a paragraph's text into a table gives equal
    // ends, and the mark before the table stays.
    if (part.from.is() && part.to.is() &&
        Reference<css::text::XTextRangeCompare>(body, UNO_QUERY_THROW)
                ->compareRegionStarts(part.from, part.to) > 0) {
        Reference<css::text::XTextCursor> cursor = body->createTextCursorByRange(part.from);
        cursor->gotoRange(part.to, true);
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
        // With only the break gone, updating that one element is enough; otherwise Edited() below
        // covers the break too.
        if (!tables && !changedText) {
            BreakChanged(breakIndex, false);
            return;
        }
    }
    if (changed) {
        Edited();
    }
}

int InsertNextPageBreak(OpenDocument& doc, int pos) {
    const Positions& p = doc.BodyPositions();
    pos = std::clamp(pos, 0, p.End());
    int index = p.ElementAt(pos);
    // A position inside a table moves to the start of the text of the next paragraph, past further
    // tables if need be.
    while (index < int(p.Elements().size()) && p.Elements()[index].isTable) {
        ++index;
        pos = index < int(p.Elements().size()) ? p.Elements()[index].textStart() : pos;
    }
    if (index >= int(p.Elements().size())) {
        throw AutomationError(ErrorKind::CallFailed, QStringLiteral("InsertBreak: no paragraph"));
    }
    // Read before the split, so that the new page goes on with the page style in force at this
    // place.
    const QString style = p.Elements()[index].pageStyle;
    Reference<css::text::XTextCursor> cursor =
        doc.body->createTextCursorByRange(p.ParagraphRangeAt(pos));
    doc.body->insertControlCharacter(Reference<css::text::XTextRange>(cursor.get()),
                                     css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    Reference<css::beans::XPropertySet> props(cursor, UNO_QUERY_THROW);
    // Naming a page style already starts a new page, so no break type is set beside it. "Standard"
    // is the programmatic name of Writer's default page style.
    props->setPropertyValue("BreakType", Any(css::style::BreakType_NONE));
    props->setPropertyValue("PageDescName",
                            Any(ToOUString(style.isEmpty() ? QStringLiteral("Standard") : style)));
    // A new section's paragraph does not carry on the list it was split from.
    if (!p.Elements()[index].listId.isEmpty()) {
        TakeOutOfList(cursor);
    }
    // Elements before index are untouched by the split. p is not used after this; the positions
    // are fetched again.
    doc.EditedFrom(index);
    const Positions& now = doc.BodyPositions();
    // The split leaves the first half at index, possibly empty, and the new page's paragraph at
    // index + 1. Splitting element 2 returns the text start of element 3.
    return now.Elements()[index + 1].textStart();
}

}  // namespace tobrane::automation::libreoffice
