/*
 * Finds the pages that a document's endnotes are printed on, and turns endnotes into plain text
 * where a copied range and its pages do not hold the same ones. FindEndnotePages drives the view
 * cursor to read page numbers; NotesOf compares where each endnote is printed with where its
 * anchor stands, both as positions of the walk. Where these disagree, its labels suit
 * EndnotesToLabels and its paragraphs suit InsertNoteParagraphs. Per-endnote lists are matched by
 * index alone, so the endnotes must not change between the calls that fill and read them.
 */
#include "LoEndnotePages.h"

#include "LoPositions.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XEndnotesSupplier.hpp>
#include <com/sun/star/text/XFootnote.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XText.hpp>

#include <algorithm>
#include <set>
#include <utility>

namespace tobrane::automation::libreoffice {

namespace {

Reference<css::container::XIndexAccess> EndnoteList(const Reference<css::frame::XModel>& model) {
    Reference<css::text::XEndnotesSupplier> supplier(model, UNO_QUERY);
    return supplier.is() ? supplier->getEndnotes() : Reference<css::container::XIndexAccess>();
}

Reference<css::text::XFootnote> EndnoteAt(const Reference<css::container::XIndexAccess>& notes,
                                          int i) {
    return Reference<css::text::XFootnote>(notes->getByIndex(i), UNO_QUERY_THROW);
}

// The paragraphs of an endnote; the first begins with its label as the anchor shows it.
void AppendParagraphs(const Reference<css::text::XFootnote>& note,
                      std::vector<NoteParagraph>& out) {
    const QString label = ToQString(note->getAnchor()->getString());
    Reference<css::container::XEnumerationAccess> access(note, UNO_QUERY_THROW);
    auto items = access->createEnumeration();
    // Stays true past a leading table, so the label goes to the first real paragraph: an anchor
    // "ii" and the text "See above" give "ii", a tab, "See above".
    bool first = true;
    while (items->hasMoreElements()) {
        const Any item = items->nextElement();
        Reference<css::lang::XServiceInfo> info(item, UNO_QUERY);
        Reference<css::text::XTextRange> range(item, UNO_QUERY);
        if (!info.is() || !range.is() || !info->supportsService("com.sun.star.text.Paragraph")) {
            continue;  // a table in an endnote: its text is left out
        }
        NoteParagraph paragraph;
        paragraph.text = ToQString(range->getString());
        if (first) {
            paragraph.text = label + QLatin1Char('\t') + paragraph.text;
            first = false;
        }
        OUString style;
        Reference<css::beans::XPropertySet>(item, UNO_QUERY_THROW)
            ->getPropertyValue("ParaStyleName") >>= style;
        paragraph.style = ToQString(style);
        out.push_back(std::move(paragraph));
    }
}

}  // namespace

bool HasEndnotes(const Reference<css::frame::XModel>& model) {
    const auto notes = EndnoteList(model);
    return notes.is() && notes->getCount() > 0;
}

EndnotePages FindEndnotePages(const Reference<css::frame::XModel>& model,
                              const Reference<css::text::XTextViewCursor>& view, int lastBodyPage) {
    EndnotePages found;
    const auto notes = EndnoteList(model);
    if (!notes.is()) {
        return found;
    }
    // The view cannot page on from the body into them: each endnote's start and end are
    // looked up instead, and the pages between them count too (an endnote runs on). Pages that
    // the layout leaves blank hold neither.
    Reference<css::text::XPageCursor> pages(view, UNO_QUERY_THROW);
    // A set, since endnotes share pages: it drops repeats and gives the pages in ascending order.
    std::set<int> printed;
    for (sal_Int32 i = 0; i < notes->getCount(); ++i) {
        const Reference<css::text::XText> text(notes->getByIndex(i), UNO_QUERY_THROW);
        view->gotoRange(text->getStart(), false);
        const int first = pages->getPage();
        view->gotoRange(text->getEnd(), false);
        const int last = std::max(first, int(pages->getPage()));
        // One entry for each endnote, even one printed on a body page, so that indexes match the
        // endnote list.
        found.printedOn.push_back(first);
        // With lastBodyPage 5, an endnote from page 5 to 7 adds 6 and 7, and one that stays on
        // page 5 adds nothing.
        for (int page = std::max(first, lastBodyPage + 1); page <= last; ++page) {
            printed.insert(page);
        }
    }
    found.pages.assign(printed.begin(), printed.end());
    return found;
}

NotesOfRange NotesOf(const Reference<css::frame::XModel>& model, const Positions& p,
                     const std::vector<int>& printedAt, int start, int end) {
    NotesOfRange result;
    const auto notes = EndnoteList(model);
    if (!notes.is()) {
        return result;
    }
    // Anchors are sought only in the body, while end may lie past it. With a body end of 1000 and
    // a range [900, 1002), anchors count from 900 to 999, and endnote pages at 1000 and 1001 count
    // as the range's.
    const int bodyTo = std::min(end, p.End());
    const int count = std::min<int>(notes->getCount(), int(printedAt.size()));
    std::vector<Reference<css::text::XFootnote>> printed;
    for (int i = 0; i < count; ++i) {
        const auto note = EndnoteAt(notes, i);
        const bool onPages = printedAt[i] >= start && printedAt[i] < end;
        // An anchor in a frame has no position: it counts as outside the range.
        const int anchor = p.PositionOf(note->getAnchor());
        const bool anchored = anchor >= start && anchor < bodyTo;
        // One endnote whose anchor and text fall on different sides of the range is enough to turn
        // them all to text: an anchor at 950 printed at 1000 does so for [900, 1000). A page not
        // known decides nothing.
        if (printedAt[i] >= 0 && onPages != anchored) {
            result.asText = true;
        }
        // Gathered whatever asText says so far, since a later endnote may still set it.
        if (anchored) {
            result.labels.push_back(ToQString(note->getAnchor()->getString()));
        }
        if (onPages) {
            if (printed.empty()) {
                result.onPageOfTheirOwn = printedAt[i] >= p.End();
            }
            printed.push_back(note);
        }
    }
    if (result.asText) {
        for (const auto& note : printed) {
            AppendParagraphs(note, result.printed);
        }
    }
    return result;
}

std::vector<Reference<css::uno::XInterface>> Endnotes(const Reference<css::frame::XModel>& model) {
    std::vector<Reference<css::uno::XInterface>> out;
    const auto notes = EndnoteList(model);
    for (sal_Int32 i = 0; notes.is() && i < notes->getCount(); ++i) {
        out.emplace_back(notes->getByIndex(i), UNO_QUERY);
    }
    return out;
}

void EndnotesToLabels(const Reference<css::frame::XModel>& model,
                      const std::vector<Reference<css::uno::XInterface>>& before,
                      const std::vector<QString>& labels) {
    // Collected in full before the first edit: replacing an anchor removes its endnote, which
    // would shift the indexes of the list being read. Telling the new endnotes apart needs
    // `before` taken from Endnotes ahead of the paste.
    std::vector<Reference<css::text::XFootnote>> pasted;
    for (const auto& note : Endnotes(model)) {
        if (std::find(before.begin(), before.end(), note) == before.end()) {
            pasted.emplace_back(note, UNO_QUERY_THROW);
        }
    }
    for (size_t k = 0; k < pasted.size(); ++k) {
        const Reference<css::text::XTextRange> anchor = pasted[k]->getAnchor();
        // The part numbers its endnotes anew.
        const OUString label = k < labels.size() ? ToOUString(labels[k]) : anchor->getString();
        const Reference<css::text::XText> text = anchor->getText();
        Reference<css::text::XTextCursor> at = text->createTextCursorByRange(anchor);
        // The label takes the anchor's place and its look; the endnote goes.
        text->insertString(Reference<css::text::XTextRange>(at.get()), label, true);
        Reference<css::beans::XPropertySet> props(at, UNO_QUERY_THROW);
        props->setPropertyValue("CharEscapement", Any(sal_Int16(14000)));  // automatic superscript
        props->setPropertyValue("CharEscapementHeight", Any(sal_Int8(58)));
    }
}

// Each round splits off an empty paragraph before the one at the cursor, steps back to fill it and
// steps forward again. For A and B before P this gives A P, then A B P, so the order holds.
void InsertNoteParagraphs(const Reference<css::text::XText>& body,
                          const Reference<css::text::XTextRange>& at,
                          const std::vector<NoteParagraph>& paragraphs, bool newPage) {
    Reference<css::text::XTextCursor> cursor = body->createTextCursorByRange(at->getStart());
    Reference<css::text::XParagraphCursor> paragraphCursor(cursor, UNO_QUERY_THROW);
    // The same object as the cursor, so each insertion goes where the cursor has moved to.
    const Reference<css::text::XTextRange> here(cursor.get());
    // In mid-paragraph the text is split first, so that the notes stand between its halves and not
    // inside one.
    if (!paragraphCursor->isStartOfParagraph()) {
        body->insertControlCharacter(here, css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    }
    bool first = true;
    for (const NoteParagraph& paragraph : paragraphs) {
        // A paragraph of its own in front of the one at the cursor, which keeps its own
        // attributes.
        body->insertControlCharacter(here, css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        paragraphCursor->gotoPreviousParagraph(false);
        Reference<css::beans::XPropertySet> props(cursor, UNO_QUERY_THROW);
        if (!paragraph.style.isEmpty()) {
            try {
                props->setPropertyValue("ParaStyleName", Any(ToOUString(paragraph.style)));
            } catch (const css::uno::Exception&) {
                // A style the part does not have: the paragraph keeps the one it has.
            }
        }
        // Written for each paragraph, so that a break carried over from the split one does not add
        // a page; only the first may ask for one.
        props->setPropertyValue(
            "BreakType",
            Any(newPage && first ? css::style::BreakType_PAGE_BEFORE : css::style::BreakType_NONE));
        body->insertString(here, ToOUString(paragraph.text), false);
        paragraphCursor->gotoNextParagraph(false);
        first = false;
    }
}

}  // namespace tobrane::automation::libreoffice
