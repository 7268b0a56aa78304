#include "LoCopyPaste.h"

#include "LoEmbeddedObjects.h"
#include "LoErrors.h"
#include "LoFileForInsert.h"
#include "LoOpenDocument.h"
#include "LoPageStyles.h"
#include "LoTextEdits.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XContentEnumerationAccess.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/datatransfer/XTransferableSupplier.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/style/LineSpacing.hpp>
#include <com/sun/star/style/LineSpacingMode.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/ReferenceFieldSource.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XReferenceMarksSupplier.hpp>
#include <com/sun/star/text/XRelativeTextContentInsert.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <QSet>

#include <algorithm>
#include <atomic>
#include <functional>
#include <vector>

namespace tobrane::automation::libreoffice {

namespace {

// Where a copy begins and ends in the text, and the paragraphs added to the body for it.
struct CopySpan {
    Reference<css::text::XTextRange> from;
    Reference<css::text::XTextRange> to;
    int firstElement = 0;
    int lastElement = 0;
    bool addedAtEnd = false;  // after the last paragraph
};

// The objects anchored to the first character of a paragraph (text boxes, floating pictures):
// a selection that starts right there leaves them out of its copy, one that ends there takes
// them along.
std::vector<Reference<css::text::XTextContent>> AnchoredAtStart(const BodyElement& el) {
    std::vector<Reference<css::text::XTextContent>> found;
    Reference<css::container::XEnumerationAccess> portions(el.Paragraph(), UNO_QUERY);
    if (!portions.is()) {
        return found;
    }
    auto items = portions->createEnumeration();
    while (items->hasMoreElements()) {
        const Any item = items->nextElement();
        Reference<css::beans::XPropertySet> portion(item, UNO_QUERY);
        Reference<css::text::XTextRange> range(item, UNO_QUERY);
        if (!portion.is() || !range.is()) {
            break;
        }
        OUString type;
        portion->getPropertyValue("TextPortionType") >>= type;
        if (type != "Frame") {
            if (range->getString().isEmpty()) {
                continue;  // bookmarks and the like hold no character
            }
            break;
        }
        Reference<css::container::XContentEnumerationAccess> access(item, UNO_QUERY);
        if (!access.is()) {
            continue;
        }
        auto contents = access->createContentEnumeration("com.sun.star.text.TextContent");
        bool asCharacter = false;
        while (contents->hasMoreElements()) {
            Reference<css::text::XTextContent> content(contents->nextElement(), UNO_QUERY);
            Reference<css::beans::XPropertySet> props(content, UNO_QUERY);
            css::text::TextContentAnchorType anchor = css::text::TextContentAnchorType_AS_CHARACTER;
            if (props.is() && (props->getPropertyValue("AnchorType") >>= anchor)) {
                if (anchor == css::text::TextContentAnchorType_AT_CHARACTER) {
                    found.push_back(content);
                } else if (anchor == css::text::TextContentAnchorType_AS_CHARACTER) {
                    asCharacter = true;
                }
            }
        }
        if (asCharacter) {
            break;  // a character: the paragraph's first one
        }
    }
    return found;
}

// A paragraph in front of the body's first table or paragraph, put there for a copy to start
// in (the server cannot select from before the body's start).
Reference<css::text::XTextRange> LeadParagraph(OpenDocument& doc, const Positions& p) {
    if (doc.leads == 0) {
        const auto& first = p.Elements()[0];
        if (first.isTable) {
            Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
            Reference<css::text::XTextContent> paragraph(
                factory->createInstance("com.sun.star.text.Paragraph"), UNO_QUERY_THROW);
            // Deprecated, yet the only call that puts a paragraph in front of a table that
            // opens the document.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            Reference<css::text::XRelativeTextContentInsert>(doc.body, UNO_QUERY_THROW)
                ->insertTextContentBefore(
                    paragraph, Reference<css::text::XTextContent>(first.table, UNO_QUERY_THROW));
#pragma GCC diagnostic pop
        } else {
            // In front of a paragraph only a break at its start makes one (its content, and
            // what is anchored there, stay where they were).
            doc.body->insertControlCharacter(doc.body->getStart(),
                                             css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        }
        ++doc.leads;
    }
    return doc.body->getStart();  // the paragraph an earlier copy put there, or this one
}

// A range that starts in a table starts at the end of the paragraph before the table(s); the
// rows before the range are removed from the pasted copy. One that starts where an object is
// anchored starts at the end of the paragraph before, whose mark the paste takes away again.
void FindCopyStart(OpenDocument& doc, const Positions& p, int start, CopySpan& span,
                   Clipboard& clip) {
    const auto& els = p.Elements();
    span.firstElement = p.ElementAt(start);
    if (!els[span.firstElement].isTable) {
        const BodyElement& el = els[span.firstElement];
        clip.startsInsideParagraph = start > el.textStart();
        clip.startsInsideListItem = !el.listId.isEmpty() && clip.startsInsideParagraph;
        const int k = span.firstElement;
        // At the body's start only a paragraph that holds nothing else: a break in front of
        // text there may land inside what the text starts with (a content control).
        if (start == el.textStart() && (k == 0 ? el.textLength() == 0 : !els[k - 1].isTable) &&
            !AnchoredAtStart(el).empty()) {
            span.from = k == 0 ? LeadParagraph(doc, p) : p.ParagraphTextEnd(k - 1);
            clip.startsWithSpareParagraph = true;
            return;
        }
        span.from = p.ParagraphRangeAt(start);
        return;
    }
    int k = span.firstElement;
    while (k >= 0 && els[k].isTable) {
        --k;
    }
    clip.startsWithTable = true;
    if (k >= 0) {
        span.from = p.ParagraphTextEnd(k);
    } else {
        span.from = LeadParagraph(doc, p);
    }
    span.firstElement = k + 1;
}

// The server lays out no spacing above a paragraph that a page begins with in the flow of the
// text (not after a break), except on a document's first page: at the top of a part the page's
// first paragraph would get its spacing back and push the page's last lines onto another page.
bool DropsTopSpacing(OpenDocument& doc, const Positions& p, int start) {
    if (start <= 0 || !doc.IsWalkedPageStart(start)) {
        return false;
    }
    const BodyElement& el = p.Elements()[p.ElementAt(start)];
    return !el.isTable && !el.breakBefore && start == el.textStart();
}

// A range that ends in a table ends at the start of the paragraph after the table(s); the
// rows from the end of the range on are removed from the pasted copy.
void FindCopyEnd(OpenDocument& doc, const Positions& p, int end, CopySpan& span, Clipboard& clip) {
    const auto& els = p.Elements();
    span.lastElement = end >= p.End() ? int(els.size()) - 1 : p.ElementAt(end);
    if (end < p.End() && els[span.lastElement].isTable) {
        int m = span.lastElement;
        while (m < int(els.size()) && els[m].isTable) {
            ++m;
        }
        if (m >= int(els.size())) {
            throw css::uno::RuntimeException("a table ends the document");
        }
        span.to = p.ParagraphRangeAt(els[m].textStart());
        span.lastElement = m;
    } else if (end >= p.End()) {
        // Up to the end of the story, the last paragraph's mark included: through a paragraph
        // added for the copy, so that the last paragraph keeps its own formatting.
        Reference<css::text::XTextCursor> tail = doc.body->createTextCursor();
        tail->gotoEnd(false);
        doc.body->insertControlCharacter(Reference<css::text::XTextRange>(tail.get()),
                                         css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        span.to = doc.body->getEnd();
        span.addedAtEnd = true;
        clip.endsAtStoryEnd = true;
    } else {
        span.to = p.ParagraphRangeAt(end);
        const BodyElement& next = els[p.ElementAt(end)];
        clip.endsAtParagraphStart = !next.isTable && end == next.textStart();
        clip.endsInsideParagraph = !next.isTable && end > next.textStart();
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
}

// How many rows at the top of the table repeat on every page it runs over.
int RepeatedHeadingRows(const BodyElement& table) {
    Reference<css::beans::XPropertySet> props(table.table, UNO_QUERY_THROW);
    bool repeat = false;
    sal_Int32 rows = 0;
    props->getPropertyValue("RepeatHeadline") >>= repeat;
    props->getPropertyValue("HeaderRowCount") >>= rows;
    return repeat ? std::max(0, int(rows)) : 0;
}

// What each table of the copy keeps of its rows: those starting in [start, end), and a row
// that a page boundary at start or end crosses, cut there.
void AddTableTrims(OpenDocument& doc, const Positions& p, const CopySpan& span, int start, int end,
                   Clipboard& clip) {
    const auto& els = p.Elements();
    const RowCut* head = doc.RowCutAt(start);
    const RowCut* tail = end > start ? doc.RowCutAt(end) : nullptr;
    for (int i = span.firstElement; i <= span.lastElement && i < int(els.size()); ++i) {
        const BodyElement& el = els[i];
        if (!el.isTable) {
            continue;
        }
        TableTrim trim;
        const int rows = int(el.rowStarts.size());
        auto [row, count] = el.RowsStartingIn(start, end);
        if (head != nullptr && start > el.start && start < el.end()) {
            trim.headCut = *head;
            if (count == 0) {
                count = 1;
            } else {
                ++count;
            }
            row = head->row;
        }
        if (tail != nullptr && end > el.start && end < el.end()) {
            trim.tailCut = *tail;
        }
        if (count == 0) {
            trim.dropAll = true;
        } else {
            trim.dropHead = row;
            trim.dropTail = rows - row - count;
            if (row > 0) {
                trim.keepHeading = std::min(RepeatedHeadingRows(el), row);
            }
        }
        clip.trimsNeeded = clip.trimsNeeded || trim.dropAll || trim.dropHead || trim.dropTail ||
                           trim.headCut || trim.tailCut;
        clip.tables.push_back(trim);
    }
}

// A pasted paragraph takes the target's list style of the same name, and documents of one
// family name theirs alike (a .docx names them WWNum1, WWNum2 ..., in another order once saved
// and read again, as the blank copy of a split is): a bulleted list came out numbered. The
// lists of a document copied from get names of their own, once.
void GiveListStylesOwnNames(OpenDocument& doc) {
    if (doc.listStylesRenamed) {
        return;
    }
    doc.listStylesRenamed = true;
    static std::atomic<int> documents{0};
    const OUString suffix = ToOUString(QStringLiteral(" ~%1").arg(++documents));
    Reference<css::style::XStyleFamiliesSupplier> families(doc.model, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> styles(
        families->getStyleFamilies()->getByName("NumberingStyles"), UNO_QUERY_THROW);
    for (const OUString& name : styles->getElementNames()) {
        Reference<css::style::XStyle> style(styles->getByName(name), UNO_QUERY);
        if (style.is() && style->isUserDefined() && style->isInUse()) {
            Reference<css::container::XNamed>(style, UNO_QUERY_THROW)->setName(name + suffix);
        }
    }
}

void RemoveAddedParagraphs(OpenDocument& doc, const CopySpan& span) {
    if (span.addedAtEnd) {
        Reference<css::text::XTextCursor> tail = doc.body->createTextCursor();
        tail->gotoEnd(false);
        tail->goLeft(1, true);
        tail->setString(OUString());
        // The server keeps the added paragraph's node and drops the last one's: its object,
        // which the positions hold, is gone.
        doc.Edited();
    }
}

QString TableName(const BodyElement& table) {
    return ToQString(Reference<css::container::XNamed>(table.table, UNO_QUERY_THROW)->getName());
}

// Where the paste goes in: at pos in a paragraph, or at the start of the row's first cell.
Reference<css::text::XTextRange> PastePoint(const Positions& p, int pos) {
    const BodyElement& holder = p.Elements()[p.ElementAt(pos)];
    if (!holder.isTable) {
        return p.ParagraphRangeAt(pos);
    }
    const int row = holder.RowAt(pos);
    Reference<css::text::XText> cell(
        holder.table->getCellByName(ToOUString(holder.rowCells[row].value(0))), UNO_QUERY_THROW);
    return cell->getStart();
}

// Removes count rows from index on. The table's own call finds the rows from the text of their
// first cells, and where such a cell opens with a table of its own it lands in that one and
// removes nothing: those cells get an empty paragraph in front first (they go anyway).
void RemoveRows(OpenDocument& doc, const Reference<css::text::XTextTable>& table, int index,
                int count) {
    Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
    for (const int row : {index, index + count - 1}) {
        const OUString name = ToOUString(QStringLiteral("A%1").arg(row + 1));
        Reference<css::container::XEnumerationAccess> cell(table->getCellByName(name), UNO_QUERY);
        if (!cell.is()) {
            continue;
        }
        auto items = cell->createEnumeration();
        Reference<css::text::XTextContent> opening(
            items->hasMoreElements() ? items->nextElement() : Any(), UNO_QUERY);
        Reference<css::lang::XServiceInfo> info(opening, UNO_QUERY);
        if (info.is() && info->supportsService("com.sun.star.text.TextTable")) {
            Reference<css::text::XTextContent> paragraph(
                factory->createInstance("com.sun.star.text.Paragraph"), UNO_QUERY_THROW);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            Reference<css::text::XRelativeTextContentInsert>(cell, UNO_QUERY_THROW)
                ->insertTextContentBefore(paragraph, opening);
#pragma GCC diagnostic pop
        }
    }
    table->getRows()->removeByIndex(index, count);
}

// The pasted tables lose the rows outside the copied range. The paragraph the paste opened in
// front of a leading table (empty, and where the paste began) goes, its page style to the
// table.
void TrimPastedTables(OpenDocument& doc, const Clipboard& clip, const QSet<QString>& tablesBefore,
                      int holderStart) {
    const Positions& after = doc.BodyPositions();
    std::vector<int> pasted;
    for (size_t i = 0; i < after.Elements().size(); ++i) {
        const auto& el = after.Elements()[i];
        if (el.isTable && !tablesBefore.contains(TableName(el))) {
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
        // The cells are cut while the rows are still those of the source (the cut names them).
        if (trim.tailCut) {
            CutRowCells(el.table, *trim.tailCut, true);
        }
        if (trim.headCut) {
            CutRowCells(el.table, *trim.headCut, false);
        }
        const int rows = el.table->getRows()->getCount();
        if (trim.dropTail > 0) {
            RemoveRows(doc, el.table, rows - trim.dropTail, trim.dropTail);
        }
        if (trim.dropHead > trim.keepHeading) {
            RemoveRows(doc, el.table, trim.keepHeading, trim.dropHead - trim.keepHeading);
        }
    }
    if (clip.startsWithTable && !pasted.empty()) {
        const int lead = pasted.front() - 1;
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

// The empty paragraph that a copy starting with a spare paragraph mark pasted at a paragraph's
// start goes again.
void DropSpareParagraph(OpenDocument& doc, int start, int holderStart) {
    const Positions& now = doc.BodyPositions();
    const auto& els = now.Elements();
    const int index = now.ElementAt(start);
    if (start != holderStart || index + 1 >= int(els.size()) || els[index].isTable ||
        els[index].textLength() != 0 || els[index + 1].isTable) {
        return;
    }
    RemoveEmptyParagraph(doc, index);
}

// Objects anchored where the copy ended came along with it, yet belong to the page after the
// range (and to the part that begins there).
void DropObjectsOfNextPage(OpenDocument& doc, int pasteEnd,
                           const std::vector<Reference<css::text::XTextContent>>& keep) {
    const Positions& now = doc.BodyPositions();
    const BodyElement& next = now.Elements()[now.ElementAt(pasteEnd)];
    if (next.isTable || pasteEnd != next.textStart()) {
        return;
    }
    for (const auto& content : AnchoredAtStart(next)) {
        const bool kept = std::any_of(keep.begin(), keep.end(), [&](const auto& k) {
            return Reference<css::uno::XInterface>(k, UNO_QUERY) ==
                   Reference<css::uno::XInterface>(content, UNO_QUERY);
        });
        if (!kept) {
            Dispose(content);
        }
    }
}

// A copy that ended with a page break gives it to the paragraph after the pasted text;
// returns where the paste now ends.
int RestoreEndingBreak(OpenDocument& doc, const Clipboard& clip, int pasteEnd) {
    const Positions& now = doc.BodyPositions();
    const int index = now.ElementAt(pasteEnd);
    const BodyElement& next = now.Elements()[index];
    if (index <= 0 || next.isTable || next.breakBefore || pasteEnd != next.textStart()) {
        return pasteEnd;
    }
    Reference<css::beans::XPropertySet> props(next.Paragraph(), UNO_QUERY_THROW);
    if (!clip.breakPageDesc.isEmpty()) {
        props->setPropertyValue("PageDescName", Any(ToOUString(clip.breakPageDesc)));
    } else {
        props->setPropertyValue("BreakType", Any(css::style::BreakType(clip.breakType)));
    }
    doc.BreakChanged(index, true);
    return pasteEnd + 1;
}

// A paste at a document's start: its first paragraph shows no spacing above it where the
// source's page showed none, and a paragraph's rest no first-line indent (in a list the list
// places its lines).
void FirstParagraphAsOnItsPage(OpenDocument& doc, const Clipboard& clip) {
    if (!clip.dropsTopSpacing && !clip.startsInsideParagraph) {
        return;
    }
    const BodyElement& first = doc.BodyPositions().Elements()[0];
    if (first.isTable) {
        return;
    }
    Reference<css::beans::XPropertySet> props(first.Paragraph(), UNO_QUERY_THROW);
    props->setPropertyValue("ParaTopMargin", Any(sal_Int32(0)));
    if (clip.startsInsideParagraph && first.listId.isEmpty()) {
        props->setPropertyValue("ParaFirstLineIndent", Any(sal_Int32(0)));
    }
}

// A paste that ends inside a paragraph and ends its document: the source's page showed no
// spacing below that paragraph (it went on), and the server would need room for it; a line
// break the page's last line ended with would add an empty line. Returns where the paste ends.
int EndAsOnItsPage(OpenDocument& doc, int pasteEnd) {
    const Positions& p = doc.BodyPositions();
    const int index = p.ElementAt(pasteEnd);
    const BodyElement& el = p.Elements()[index];
    if (index != int(p.Elements().size()) - 1 || el.isTable || pasteEnd != el.end() - 1) {
        return pasteEnd;
    }
    const Reference<css::text::XTextRange> paragraph = el.Paragraph();
    Reference<css::beans::XPropertySet>(paragraph, UNO_QUERY_THROW)
        ->setPropertyValue("ParaBottomMargin", Any(sal_Int32(0)));
    QString text = el.ParagraphText();
    if (!text.endsWith(QChar(11))) {
        return pasteEnd;
    }
    Reference<css::text::XTextCursor> tail =
        paragraph->getText()->createTextCursorByRange(paragraph->getEnd());
    tail->goLeft(1, true);
    if (tail->getString() != "\n") {
        return pasteEnd;
    }
    tail->setString(OUString());
    text.chop(1);
    doc.Patched(index, index, text);
    return pasteEnd - 1;
}

// A copy that ends where a paragraph begins brings that paragraph's start along, empty, and
// still in its list it would show a lone bullet in the part.
void EmptyEndLeavesItsList(OpenDocument& doc, int pasteEnd) {
    const Positions& p = doc.BodyPositions();
    const int index = p.ElementAt(pasteEnd);
    const BodyElement& el = p.Elements()[index];
    if (el.isTable || el.textLength() != 0 || el.listId.isEmpty()) {
        return;
    }
    Reference<css::beans::XPropertySet> props(el.Paragraph(), UNO_QUERY_THROW);
    props->setPropertyValue("NumberingStyleName", Any(OUString()));
    props->setPropertyValue("NumberingRules", Any());
    doc.LeftList(index);
}

// A paste that ends where the next page begins leaves the document's last paragraph after it,
// empty: what the paste brought of that page's first paragraph (its style, its page break,
// which the trailing cleanup takes away), or the paragraph a table cannot end a text without.
// On a page that the pasted pages fill, it alone would make one page more than the range: it is
// made as small as a paragraph can be (a table row cut at a page's end fills its page to the
// last line). A paste that ends with its source's own last paragraph keeps it as it was.
void ShrinkEmptyEnd(OpenDocument& doc, const Clipboard& clip, int pasteEnd) {
    const Positions& p = doc.BodyPositions();
    const auto& els = p.Elements();
    const int index = p.ElementAt(pasteEnd);
    if (clip.endsAtStoryEnd || index <= 0 || index != int(els.size()) - 1 || els[index].isTable ||
        els[index].textLength() != 0) {
        return;
    }
    Reference<css::beans::XPropertySet> props(els[index].Paragraph(), UNO_QUERY_THROW);
    for (const char* name : {"CharHeight", "CharHeightAsian", "CharHeightComplex"}) {
        props->setPropertyValue(OUString::createFromAscii(name), Any(1.0f));
    }
    props->setPropertyValue("ParaTopMargin", Any(sal_Int32(0)));
    props->setPropertyValue("ParaBottomMargin", Any(sal_Int32(0)));
    // A fixed line height as well: a .docx read back gives an empty paragraph the font size of
    // its style, whatever its mark had.
    css::style::LineSpacing spacing;
    spacing.Mode = css::style::LineSpacingMode::FIX;
    spacing.Height = 2;  // 1/100 mm
    props->setPropertyValue("ParaLineSpacing", Any(spacing));
}

// A change that crosses the copy's start or end would lose its bookmark in the copy: the part of
// it inside the copy gets a bookmark of its own while the copy is made. Returns those marks.
std::vector<Reference<css::text::XTextContent>> MarkChangesCut(
    OpenDocument& doc, const Reference<css::text::XTextRange>& from,
    const Reference<css::text::XTextRange>& to, Clipboard& clip) {
    std::vector<Reference<css::text::XTextContent>> added;
    if (doc.trackedChanges.empty()) {
        return added;
    }
    Reference<css::text::XBookmarksSupplier> supplier(doc.model, UNO_QUERY_THROW);
    const auto bookmarks = supplier->getBookmarks();
    Reference<css::lang::XMultiServiceFactory> factory(doc.model, UNO_QUERY_THROW);
    for (const TrackedChange& change : doc.trackedChanges) {
        if (!bookmarks->hasByName(change.mark)) {
            continue;
        }
        // In a cell, a frame or a note there is no share: the part keeps it as plain text.
        const auto cut = ShareCutBy(
            doc.body,
            Reference<css::text::XTextContent>(bookmarks->getByName(change.mark), UNO_QUERY_THROW)
                ->getAnchor(),
            from, to, false);
        if (!cut.is()) {
            continue;
        }
        TrackedChange piece = change;
        piece.mark = change.mark + "_cut";
        Reference<css::text::XTextContent> mark(
            factory->createInstance("com.sun.star.text.Bookmark"), UNO_QUERY_THROW);
        Reference<css::container::XNamed>(mark, UNO_QUERY_THROW)->setName(piece.mark);
        doc.body->insertTextContent(Reference<css::text::XTextRange>(cut, UNO_QUERY_THROW), mark,
                                    true);
        added.push_back(mark);
        clip.changes.push_back(piece);
    }
    return added;
}

// Where the body's paragraphs are in more than one page style, a copy brings the page style
// that its range begins in along, under a name of its own (the blank copy may hold another
// style of the same name: in a .docx its one paragraph takes the source's last section's):
// while the transferable is made, the style has that name and the range's first paragraph
// names it. Returns the name, empty where nothing was brought.
QString BringPageStyle(OpenDocument& doc, const Positions& p, int start,
                       const std::function<void()>& copy) {
    const auto& els = p.Elements();
    const BodyElement& el = els[p.ElementAt(start)];
    const bool several = std::any_of(els.begin(), els.end(), [&](const BodyElement& e) {
        return !e.isTable && !e.pageStyle.isEmpty() && e.pageStyle != el.pageStyle;
    });
    const auto styles = PageStyles(doc.model);
    const OUString style = ToOUString(el.pageStyle);
    const OUString brought = style + " ~source";
    if (el.isTable || el.pageStyle.isEmpty() || !several ||
        (!el.pageDescName.isEmpty() && el.pageDescName != el.pageStyle) ||
        !styles->hasByName(style) || styles->hasByName(brought)) {
        copy();
        return {};
    }
    Reference<css::container::XNamed> named(styles->getByName(style), UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> paragraph(el.Paragraph(), UNO_QUERY_THROW);
    try {
        named->setName(brought);
    } catch (const css::uno::RuntimeException&) {
        // The server's own styles keep their names: the paste brings none.
        copy();
        return {};
    }
    const bool namesIt = !el.pageDescName.isEmpty();
    try {
        if (!namesIt) {
            paragraph->setPropertyValue("PageDescName", Any(brought));
        }
        copy();
    } catch (...) {
        if (!namesIt) {
            Reference<css::beans::XPropertyState>(paragraph, UNO_QUERY_THROW)
                ->setPropertyToDefault("PageDescName");
        }
        named->setName(style);
        throw;
    }
    if (!namesIt) {
        Reference<css::beans::XPropertyState>(paragraph, UNO_QUERY_THROW)
            ->setPropertyToDefault("PageDescName");
    }
    named->setName(style);
    return ToQString(brought);
}

// The part's first page takes the page style that the copy brought, where the one it is in has
// other paper or margins; where the copy brought none (the source's style is one of the
// server's own, or the only one), a copy of the source's, where the paper differs.
void FirstPageAsInSource(OpenDocument& doc, const Clipboard& clip) {
    const BodyElement& first = doc.BodyPositions().Elements()[0];
    const QString current = first.pageDescName.isEmpty() ? first.pageStyle : first.pageDescName;
    const auto styles = PageStyles(doc.model);
    const auto source = clip.source.lock();
    if (first.isTable || current.isEmpty() || !styles->hasByName(ToOUString(current)) ||
        clip.sourcePageStyle.isEmpty() || !source || source->closed) {
        return;
    }
    const auto sourceStyles = PageStyles(source->model);
    const bool brought = !clip.pageStyle.isEmpty() && styles->hasByName(ToOUString(clip.pageStyle));
    if (!brought &&
        (!clip.pageStyle.isEmpty() || !sourceStyles->hasByName(ToOUString(clip.sourcePageStyle)))) {
        return;
    }
    const auto style = [](const Reference<css::container::XNameContainer>& in, const QString& n) {
        return Reference<css::beans::XPropertySet>(in->getByName(ToOUString(n)), UNO_QUERY_THROW);
    };
    const PageGeometry should = brought ? GeometryOf(style(styles, clip.pageStyle))
                                        : GeometryOf(style(sourceStyles, clip.sourcePageStyle));
    // A copy from the source gives its headers and footers as plain text: only for other paper.
    const PageGeometry has = GeometryOf(style(styles, current));
    if (brought ? has == should : has.width == should.width && has.height == should.height) {
        return;
    }
    QString name = clip.pageStyle;
    if (!brought) {
        name = clip.sourcePageStyle + QStringLiteral(" ~source");
        if (!styles->hasByName(ToOUString(name))) {
            CopyPageStyle(doc.model, source->model, clip.sourcePageStyle, name)
                ->setPropertyValue("FollowStyle", Any(ToOUString(name)));
        }
    }
    Reference<css::beans::XPropertySet>(first.Paragraph(), UNO_QUERY_THROW)
        ->setPropertyValue("PageDescName", Any(ToOUString(name)));
    doc.Edited();
    doc.PageStylesEdited();
}

// The endnotes that a copy takes as text go in at pos, after a page break when they follow
// pasted text; returns where they end.
int PasteNotes(OpenDocument& doc, const Clipboard& clip, int pos, bool newPage) {
    if (clip.notes.empty()) {
        return pos;
    }
    const Positions& before = doc.BodyPositions();
    const int countBefore = before.End();
    InsertNoteParagraphs(doc.body, PastePoint(before, pos), clip.notes, newPage);
    doc.Edited();
    return pos + (doc.BodyPositions().End() - countBefore);
}

}  // namespace

// A cross-reference is worked out again where it is pasted, and one whose target lies in
// another part becomes "Error: Reference source not found". Before a document is first copied
// from, the cross-references whose targets it holds become the text they show (its texts read
// as before, so its positions hold); those without a target stay fields, which the server
// shows as it shows them in the source.
void FreezeReferences(OpenDocument& doc) {
    if (doc.referencesFrozen) {
        return;
    }
    doc.referencesFrozen = true;
    for (const auto& field : CrossReferences(doc.model, true)) {
        const Reference<css::text::XTextRange> anchor = field->getAnchor();
        anchor->getText()->insertString(anchor, anchor->getString(), true);
    }
}

void KeepTrackedChanges(OpenDocument& doc) {
    if (doc.changesKept || !doc.readOnly) {
        return;
    }
    doc.changesKept = true;
    if (!HasTrackedChanges(doc.model)) {
        return;
    }
    doc.trackedChanges = MarkTrackedChanges(doc.model);
    DeletionsAsInsertions(doc.model, doc.trackedChanges);
}

void CopyRange(OpenDocument& doc, int start, int end) {
    Workspace& workspace = doc.workspace;
    workspace.clipboard = Clipboard{};
    workspace.viewPos = -1;
    const Positions& p = doc.BodyPositions();
    start = std::clamp(start, 0, p.End() + doc.WalkedNotePages());
    end = std::clamp(end, start, p.End() + doc.WalkedNotePages());
    Clipboard clip;
    for (const auto& open : workspace.open) {
        if (open.get() == &doc) {
            clip.source = open;
        }
    }
    if (!doc.EndnotesPrintedAt().empty()) {
        NotesOfRange notes = NotesOf(doc.model, p, doc.EndnotesPrintedAt(), start, end);
        clip.notesAsText = notes.asText;
        clip.notes = std::move(notes.printed);
        clip.noteLabels = std::move(notes.labels);
        clip.notesOnPageOfTheirOwn = notes.onPageOfTheirOwn;
        end = std::min(end, p.End());
        if (start >= end) {
            clip.notesOnly = true;
            workspace.clipboard = std::move(clip);
            return;
        }
    }
    GiveListStylesOwnNames(doc);
    FreezeReferences(doc);
    KeepTrackedChanges(doc);
    clip.changes = doc.trackedChanges;
    clip.dropsTopSpacing = DropsTopSpacing(doc, p, start);
    CopySpan span;
    FindCopyStart(doc, p, start, span, clip);
    FindCopyEnd(doc, p, end, span, clip);
    AddTableTrims(doc, p, span, start, end, clip);
    Reference<css::text::XTextCursor> cursor = doc.body->createTextCursorByRange(span.from);
    cursor->gotoRange(span.to, true);
    auto cuts = MarkChangesCut(doc, span.from, span.to, clip);
    if (!doc.columnSections) {
        doc.columnSections = SectionsInColumns(doc.model, doc.body);
    }
    clip.sections =
        MarkSectionsCut(doc.model, doc.body, *doc.columnSections, span.from, span.to, cuts);
    auto controller = doc.Controller();
    Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)->select(Any(cursor));
    clip.sourcePageStyle = p.Elements()[p.ElementAt(start)].pageStyle;
    clip.pageStyle = BringPageStyle(doc, p, start, [&] {
        clip.data = Reference<css::datatransfer::XTransferableSupplier>(controller, UNO_QUERY_THROW)
                        ->getTransferable();
    });
    for (const auto& mark : cuts) {
        doc.body->removeTextContent(mark);
    }
    RemoveAddedParagraphs(doc, span);
    workspace.clipboard = std::move(clip);
}

int PasteInto(OpenDocument& doc, int start, int end) {
    Workspace& workspace = doc.workspace;
    const Clipboard clip = workspace.clipboard;
    if (!clip.data.is() && !clip.notesOnly) {
        throw AutomationError(ErrorKind::CallFailed, QStringLiteral("Paste: nothing copied"));
    }
    if (end > start) {
        doc.DeleteRange(start, end);
    }
    workspace.viewPos = -1;
    if (clip.notesOnly) {
        return PasteNotes(doc, clip, std::clamp(start, 0, doc.BodyPositions().End()), false);
    }
    std::vector<Reference<css::uno::XInterface>> notesBefore;
    if (clip.notesAsText) {
        notesBefore = Endnotes(doc.model);
    }
    const Positions& before = doc.BodyPositions();
    start = std::clamp(start, 0, before.End());
    const int countBefore = before.End();
    const int holderStart = before.Elements()[before.ElementAt(start)].start;
    QSet<QString> tablesBefore;
    for (const auto& el : before.Elements()) {
        if (el.isTable) {
            tablesBefore.insert(TableName(el));
        }
    }
    // What is anchored at the start of the text after the paste point stays.
    std::vector<Reference<css::text::XTextContent>> anchoredBefore;
    if (clip.endsAtParagraphStart) {
        const BodyElement& holder = before.Elements()[before.ElementAt(start)];
        if (!holder.isTable) {
            anchoredBefore = AnchoredAtStart(holder);
        }
    }
    const QSet<QString> objectsBefore = EmbeddedObjectNames(doc.model);
    const Reference<css::text::XTextRange> at = PastePoint(before, start);
    auto controller = doc.Controller();
    Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)->select(Any(at));
    Reference<css::datatransfer::XTransferableSupplier>(controller, UNO_QUERY_THROW)
        ->insertTransferable(clip.data);
    if (const auto source = clip.source.lock(); source && !source->closed) {
        RestoreEmbeddedObjects(doc.model, objectsBefore, source->model,
                               doc.workspace.link.Context());
    }
    // Around whole paragraphs, adding no character: the trims and mends below find what
    // they work on as before.
    RestoreSectionsCut(doc.model, clip.sections);
    doc.Edited();
    if (clip.trimsNeeded || clip.startsWithTable) {
        TrimPastedTables(doc, clip, tablesBefore, holderStart);
    }
    if (clip.startsWithSpareParagraph) {
        DropSpareParagraph(doc, start, holderStart);
    }
    if (start == 0) {
        FirstParagraphAsOnItsPage(doc, clip);
        FirstPageAsInSource(doc, clip);
    }
    if (clip.startsInsideListItem) {
        const Positions& now = doc.BodyPositions();
        const BodyElement& first = now.Elements()[now.ElementAt(start)];
        if (!first.isTable) {
            Reference<css::beans::XPropertySet>(first.Paragraph(), UNO_QUERY_THROW)
                ->setPropertyValue("NumberingIsNumber", Any(false));
        }
    }
    int pasteEnd = start + (doc.BodyPositions().End() - countBefore);
    if (clip.endsWithBreak) {
        pasteEnd = RestoreEndingBreak(doc, clip, pasteEnd);
    }
    if (clip.endsAtParagraphStart) {
        DropObjectsOfNextPage(doc, pasteEnd, anchoredBefore);
    }
    if (clip.endsInsideParagraph) {
        pasteEnd = EndAsOnItsPage(doc, pasteEnd);
    }
    EmptyEndLeavesItsList(doc, pasteEnd);
    ShrinkEmptyEnd(doc, clip, pasteEnd);
    // Bookmarks and redlines add no character: the positions hold.
    RestoreTrackedChanges(doc.model, clip.changes);
    if (clip.notesAsText) {
        EndnotesToLabels(doc.model, notesBefore, clip.noteLabels);
        doc.Edited();
        pasteEnd = PasteNotes(doc, clip, pasteEnd, clip.notesOnPageOfTheirOwn);
    }
    return pasteEnd;
}

}  // namespace tobrane::automation::libreoffice
