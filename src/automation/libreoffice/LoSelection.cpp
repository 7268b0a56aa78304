/*
 * Implements the selection and page browsing on top of two integer positions kept in the
 * workspace, which LoSelection and LoBrowser share. Edits go through the open document or the
 * paste and break helpers and then leave the selection collapsed at the resulting position.
 * Browser.Next moves the selection to a later page start, taken from the document's list of page
 * starts when there is one and otherwise by walking the view cursor. The workspace also remembers
 * where that walk left the view cursor and for which document version, so that successive calls
 * can go on from there.
 */
#include "LoSelection.h"

#include "LoCopyPaste.h"
#include "LoErrors.h"
#include "LoTextEdits.h"

#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <algorithm>

namespace tobrane::automation::libreoffice {

namespace {

AutomationError Unsupported(const char* what, int value) {
    return AutomationError(ErrorKind::CallFailed,
                           QStringLiteral("%1(%2): not supported").arg(what).arg(value));
}

}  // namespace

// Every selection call passes through here first, so a missing or closed document is reported
// under the name of the calling method before any state changes.
OpenDocument& LoSelection::Doc(const char* what) {
    if (!workspace_.current) {
        throw AutomationError(ErrorKind::CallFailed,
                              QStringLiteral("%1: no document is selected").arg(what));
    }
    workspace_.current->RequireOpen(what);
    return *workspace_.current;
}

int LoSelection::Count(OpenDocument& doc) {
    int count = 0;
    workspace_.link.Guarded(QStringLiteral("Selection"),
                            [&] { count = doc.BodyPositions().End(); });
    return count;
}

int LoSelection::Start() {
    Doc("Selection.Start");
    return workspace_.selStart;
}

// The selection of a whole story ends at the end of the document, counted only when asked.
constexpr int kStoryEnd = INT32_MAX;

// Replaces the story-end marker with the counted position and stores it. From then on the
// selection is an ordinary range, and Delete no longer recognizes it as the whole story.
int LoSelection::End() {
    OpenDocument& doc = Doc("Selection.End");
    if (workspace_.selEnd == kStoryEnd) {
        workspace_.selEnd = Count(doc);
    }
    return workspace_.selEnd;
}

// Keeps start <= end by pulling the end along. With 100 positions and a selection of 5-10,
// SetStart(20) gives 20-20, SetStart(3) gives 3-10 and SetStart(500) gives 100-100. A story-end
// marker survives, being larger than any position.
void LoSelection::SetStart(int position) {
    OpenDocument& doc = Doc("Selection.SetStart");
    position = std::clamp(position, 0, Count(doc));
    workspace_.selStart = position;
    workspace_.selEnd = std::max(workspace_.selEnd, position);
}

void LoSelection::Collapse(int direction) {
    Doc("Selection.Collapse");
    if (direction == wdCollapseStart) {
        workspace_.selEnd = workspace_.selStart;
    } else {
        // Any direction other than wdCollapseStart ends up here. End() also stores the counted
        // end, so both ends become equal even after WholeStory.
        workspace_.selStart = End();
    }
}

void LoSelection::WholeStory() {
    Doc("Selection.WholeStory");
    workspace_.selStart = 0;
    workspace_.selEnd = kStoryEnd;
}

void LoSelection::Delete(int unit, int count) {
    OpenDocument& doc = Doc("Selection.Delete");
    if (unit != wdCharacter) {
        throw Unsupported("Selection.Delete", unit);
    }
    workspace_.link.Guarded(QStringLiteral("Selection.Delete"), [&] {
        const int start = workspace_.selStart;
        // A selection that is not empty is deleted as it stands and `count` is ignored. An empty
        // one at 12 with count 3 deletes 12-15; a negative count is taken as 0.
        const int end = workspace_.selEnd > start ? workspace_.selEnd : start + std::max(count, 0);
        // Compares the raw marker, not End(), so the whole story can be deleted without counting
        // its positions first.
        if (start == 0 && end == kStoryEnd) {
            doc.DeleteWholeStory();
        } else {
            doc.DeleteRange(start, end);
        }
        // The positions are asked for again after the deletion, because the document may now end
        // before the old start.
        workspace_.selStart = workspace_.selEnd = std::min(start, doc.BodyPositions().End());
    });
}

void LoSelection::Paste() {
    OpenDocument& doc = Doc("Selection.Paste");
    workspace_.link.Guarded(QStringLiteral("Selection.Paste"), [&] {
        // The raw ends are handed over, so after WholeStory the helper receives the story-end
        // marker and not a counted position.
        const int end = PasteInto(doc, workspace_.selStart, workspace_.selEnd);
        workspace_.selStart = workspace_.selEnd = end;
    });
}

void LoSelection::EndKey(int unit) {
    OpenDocument& doc = Doc("Selection.EndKey");
    if (unit != wdStory) {
        throw Unsupported("Selection.EndKey", unit);
    }
    // Before the final paragraph mark, as in Word.
    const int position = std::max(Count(doc) - 1, 0);
    // A document of 120 positions gives 119; an empty one gives 0 rather than -1.
    workspace_.selStart = workspace_.selEnd = position;
}

void LoSelection::InsertBreak(int type) {
    OpenDocument& doc = Doc("Selection.InsertBreak");
    if (type != wdSectionBreakNextPage) {
        throw Unsupported("Selection.InsertBreak", type);
    }
    workspace_.link.Guarded(QStringLiteral("Selection.InsertBreak"), [&] {
        if (workspace_.selEnd > workspace_.selStart) {
            // The selection goes first, so that the break takes its place and its start is still
            // the right position to insert at.
            doc.DeleteRange(workspace_.selStart, workspace_.selEnd);
        }
        const int after = InsertNextPageBreak(doc, workspace_.selStart);
        workspace_.selStart = workspace_.selEnd = after;
        // No selection start equals -1, so the next page walk is forced to place the view cursor
        // anew.
        workspace_.viewPos = -1;
    });
}

// Nothing is stored: browsing by page is the only mode, and Next relies on no setting.
void LoBrowser::SetTarget(int target) {
    if (target != wdBrowsePage) {
        throw Unsupported("Browser.Target", target);
    }
}

// When no later page start is found, the selection stays where it is and no error is raised; a
// caller notices the last page by the unchanged start.
void LoBrowser::Next() {
    if (!workspace_.current) {
        throw AutomationError(ErrorKind::CallFailed,
                              QStringLiteral("Browser.Next: no document is selected"));
    }
    OpenDocument& doc = *workspace_.current;
    doc.RequireOpen("Browser.Next");
    workspace_.link.Guarded(QStringLiteral("Browser.Next"), [&] {
        // The next page is the first that starts after the selection; a page that begins
        // inside a table row that began on an earlier page gives that row's start, and the
        // next page start comes later.
        if (const std::vector<int>* starts = doc.PageStarts()) {
            // Takes the first larger entry, which relies on the list being in ascending order.
            // With starts 0, 400 and 900, a selection at 400 moves to 900, and one at 900 stays.
            const int from = workspace_.selStart;
            for (const int start : *starts) {
                if (start > from) {
                    workspace_.selStart = workspace_.selEnd = start;
                    break;
                }
            }
            // The view cursor was not moved along, so a later walk must not take it to be at the
            // selection.
            workspace_.viewPos = -1;
            return;
        }
        const Positions& p = doc.BodyPositions();
        auto controller = doc.Controller();
        Reference<css::text::XTextViewCursor> view =
            Reference<css::text::XTextViewCursorSupplier>(controller, UNO_QUERY_THROW)
                ->getViewCursor();
        Reference<css::text::XPageCursor> pages(view, UNO_QUERY_THROW);
        const int from = workspace_.selStart;
        // The page walk moves the view cursor page after page; it only has to be placed when
        // the selection was moved by other means.
        if (workspace_.viewPos != from || workspace_.viewVersion != doc.version) {
            if (from == 0) {
                pages->jumpToFirstPage();
                pages->jumpToStartOfPage();
            } else {
                // A position inside a table is placed at the start of the first cell of its row,
                // whatever cell it belongs to.
                const BodyElement& el = p.Elements()[p.ElementAt(from)];
                Reference<css::text::XTextRange> at;
                if (!el.isTable) {
                    at = p.ParagraphRangeAt(from);
                } else {
                    Reference<css::text::XText> cell(
                        el.table->getCellByName(ToOUString(el.rowCells[el.RowAt(from)].value(0))),
                        UNO_QUERY_THROW);
                    at = cell->getStart();
                }
                try {
                    view->gotoRange(at, false);
                } catch (const css::uno::RuntimeException&) {
                    // Selecting the range through the controller is the second way to bring the
                    // view cursor there when gotoRange refuses it.
                    Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)
                        ->select(css::uno::Any(at));
                }
            }
        }
        // Cleared before the cursor starts to move, so that leaving the loop at the last page or
        // by an exception never keeps a stale position.
        workspace_.viewPos = -1;
        for (;;) {
            const sal_Int16 page = pages->getPage();
            // The page number is compared as well as the result, so a jump that reports success
            // without getting further still ends the loop.
            if (!pages->jumpToNextPage() || pages->getPage() <= page) {
                return;  // the last page: the selection stays
            }
            pages->jumpToStartOfPage();
            int position = p.PositionOf(Reference<css::text::XTextRange>(view.get()));
            if (position >= 0) {
                // May replace the position with one inside the row. If the result is not beyond
                // `from`, the walk goes on: from 400, a page that yields 400 is skipped and the
                // next one, at 650, is taken.
                position = doc.CutRowAt(position, from, view);
            }
            // A page that begins inside a table row that began on an earlier page: the row
            // belongs to that page; the next page start comes later.
            if (position > from) {
                doc.NoteWalkedPageStart(position);
                workspace_.selStart = workspace_.selEnd = position;
                workspace_.viewPos = position;
                // The position counts as current only together with this version; once the
                // document's version changes, the next call places the cursor again.
                workspace_.viewVersion = doc.version;
                return;
            }
        }
    });
}

}  // namespace tobrane::automation::libreoffice
