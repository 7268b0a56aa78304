#pragma once
// Copy and paste of a range through the view's transferable, the way Word does it: a range
// that begins or ends inside a table is copied with the whole table and trimmed once pasted.

#include "LoEndnotePages.h"
#include "LoRowCuts.h"
#include "LoSectionCuts.h"
#include "LoTrackedChanges.h"

#include <com/sun/star/datatransfer/XTransferable.hpp>

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace tobrane::automation::libreoffice {

struct OpenDocument;

// What a copy of a range must lose again once pasted: a range that begins or ends inside a
// table is copied with the whole table (the view cannot select part of one together with the
// text around it), and the rows outside the range are removed from the pasted copy.
struct TableTrim {
    int dropHead = 0;  // rows removed from the top
    int dropTail = 0;  // rows removed from the bottom
    bool dropAll = false;
    // Heading rows that the table repeats on every page stay in front of the rows kept: the
    // range's first page shows them too.
    int keepHeading = 0;
    // The range begins or ends inside a row that a page boundary crosses: the row stays, with
    // each cell's share after (head) or before (tail) the boundary.
    std::optional<RowCut> headCut;
    std::optional<RowCut> tailCut;
};

struct Clipboard {
    css::uno::Reference<css::datatransfer::XTransferable> data;
    std::weak_ptr<OpenDocument> source;
    // One entry for every body-level table inside the copied selection, in order.
    std::vector<TableTrim> tables;
    bool trimsNeeded = false;
    // The copy starts with a table: the paragraph the paste opens in front of it is not
    // part of the range.
    bool startsWithTable = false;
    // The copy starts with a paragraph mark that is not part of the range (see FindCopyStart):
    // the empty paragraph it pastes goes again.
    bool startsWithSpareParagraph = false;
    // The copy starts with a paragraph that opens a page in the flow of the text, where its
    // document shows no spacing above it; pasted at the start of a document it shows none.
    bool dropsTopSpacing = false;
    // The copy starts or ends inside a paragraph: there the source's page shows no spacing
    // above or below it, nor the first line's indent, and neither does a document that the
    // paste begins or ends.
    bool startsInsideParagraph = false;
    bool endsInsideParagraph = false;
    // The copy starts inside a paragraph of a list: the rest of it, pasted, shows no bullet or
    // number of its own (as on the page where it goes on).
    bool startsInsideListItem = false;
    // The range ends with a page break (in front of the next page's first paragraph): the
    // paragraph after the pasted text gets it, so that the paste ends with "\f" as in Word.
    bool endsWithBreak = false;
    int breakType = 0;  // css::style::BreakType
    QString breakPageDesc;
    // The copy ends where a paragraph's text begins: what is anchored right there belongs to
    // the page after the range, yet the copy takes it along.
    bool endsAtParagraphStart = false;
    // The copy runs to the end of its document: the paragraph it ends with is the source's own.
    bool endsAtStoryEnd = false;
    // The source's tracked changes, each held by a bookmark that the copy may carry.
    std::vector<TrackedChange> changes;
    // The shares of multi-column sections that the copy begins or ends inside.
    std::vector<SectionCut> sections;
    // Endnotes that do not go with their anchors (LoEndnotePages.h): the pasted anchors become
    // labels, and the endnotes printed on the range's pages follow the pasted text.
    bool notesAsText = false;
    std::vector<NoteParagraph> notes;
    std::vector<QString> noteLabels;     // of the endnotes anchored in the range
    bool notesOnPageOfTheirOwn = false;  // the notes begin on a page of endnotes alone
    // The page style that the range begins in, as the copy brought it along (see
    // BringPageStyle in LoCopyPaste.cpp): the part's first page takes it.
    QString pageStyle;
    QString sourcePageStyle;  // its name in the source
    // The range holds pages of endnotes alone: nothing of the body is pasted.
    bool notesOnly = false;
};

// The document's cross-references to targets it holds become the text they show, once, before
// the server works them out again (its first page walk or copy). Inside a guarded call.
void FreezeReferences(OpenDocument& doc);
// A source's tracked changes get bookmarks, and its deletions become text that a copy keeps,
// once, before its pages are walked or copied (the text and the pages stay as they were). Only
// in a document opened read-only, which is never saved. Inside a guarded call.
void KeepTrackedChanges(OpenDocument& doc);
// Copy [start, end) of doc to the workspace's clipboard. Inside a guarded call.
void CopyRange(OpenDocument& doc, int start, int end);
// Paste the clipboard at [start, end) of doc; returns where it ends. Inside a guarded call.
int PasteInto(OpenDocument& doc, int start, int end);

}  // namespace tobrane::automation::libreoffice
