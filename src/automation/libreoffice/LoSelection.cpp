#include "LoSelection.h"

#include "LoErrors.h"

#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <algorithm>

namespace tobrane::automation::libreoffice {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

AutomationError Unsupported(const char* what, int value) {
    return AutomationError(ErrorKind::CallFailed,
                           QStringLiteral("%1(%2): not supported").arg(what).arg(value));
}

}  // namespace

DocCore& LoSelection::Doc(const char* what) {
    if (!state_.current) {
        throw AutomationError(ErrorKind::CallFailed,
                              QStringLiteral("%1: no document is selected").arg(what));
    }
    state_.current->RequireOpen(what);
    return *state_.current;
}

int LoSelection::Count(DocCore& doc) {
    int count = 0;
    state_.session.Guarded(QStringLiteral("Selection"), [&] { count = doc.Pos().End(); });
    return count;
}

int LoSelection::Start() {
    Doc("Selection.Start");
    return state_.selStart;
}

// The selection of a whole story ends at the end of the document, counted only when asked.
constexpr int kStoryEnd = INT32_MAX;

int LoSelection::End() {
    DocCore& doc = Doc("Selection.End");
    if (state_.selEnd == kStoryEnd) {
        state_.selEnd = Count(doc);
    }
    return state_.selEnd;
}

void LoSelection::SetStart(int position) {
    DocCore& doc = Doc("Selection.SetStart");
    position = std::clamp(position, 0, Count(doc));
    state_.selStart = position;
    state_.selEnd = std::max(state_.selEnd, position);
}

void LoSelection::Collapse(int direction) {
    Doc("Selection.Collapse");
    if (direction == wdCollapseStart) {
        state_.selEnd = state_.selStart;
    } else {
        state_.selStart = End();
    }
}

void LoSelection::WholeStory() {
    Doc("Selection.WholeStory");
    state_.selStart = 0;
    state_.selEnd = kStoryEnd;
}

void LoSelection::Delete(int unit, int count) {
    DocCore& doc = Doc("Selection.Delete");
    if (unit != wdCharacter) {
        throw Unsupported("Selection.Delete", unit);
    }
    state_.session.Guarded(QStringLiteral("Selection.Delete"), [&] {
        const int start = state_.selStart;
        const int end = state_.selEnd > start ? state_.selEnd : start + std::max(count, 0);
        if (start == 0 && end == kStoryEnd) {
            doc.DeleteWholeStory();
        } else {
            doc.DeleteRange(start, end);
        }
        state_.selStart = state_.selEnd = std::min(start, doc.Pos().End());
    });
}

void LoSelection::Paste() {
    DocCore& doc = Doc("Selection.Paste");
    state_.session.Guarded(QStringLiteral("Selection.Paste"), [&] {
        const int end = PasteInto(doc, state_.selStart, state_.selEnd);
        state_.selStart = state_.selEnd = end;
    });
}

void LoSelection::EndKey(int unit) {
    DocCore& doc = Doc("Selection.EndKey");
    if (unit != wdStory) {
        throw Unsupported("Selection.EndKey", unit);
    }
    // Before the final paragraph mark, as in Word.
    const int position = std::max(Count(doc) - 1, 0);
    state_.selStart = state_.selEnd = position;
}

void LoSelection::InsertBreak(int type) {
    DocCore& doc = Doc("Selection.InsertBreak");
    if (type != wdSectionBreakNextPage) {
        throw Unsupported("Selection.InsertBreak", type);
    }
    state_.session.Guarded(QStringLiteral("Selection.InsertBreak"), [&] {
        if (state_.selEnd > state_.selStart) {
            doc.DeleteRange(state_.selStart, state_.selEnd);
        }
        const int after = InsertNextPageBreak(doc, state_.selStart);
        state_.selStart = state_.selEnd = after;
        state_.viewPos = -1;
    });
}

void LoBrowser::SetTarget(int target) {
    if (target != wdBrowsePage) {
        throw Unsupported("Browser.Target", target);
    }
}

void LoBrowser::Next() {
    if (!state_.current) {
        throw AutomationError(ErrorKind::CallFailed,
                              QStringLiteral("Browser.Next: no document is selected"));
    }
    DocCore& doc = *state_.current;
    doc.RequireOpen("Browser.Next");
    state_.session.Guarded(QStringLiteral("Browser.Next"), [&] {
        // The next page is the first that starts after the selection; a page that begins
        // inside a table row that began on an earlier page gives that row's start, and the
        // next page start comes later.
        if (const std::vector<int>* starts = doc.PageStarts()) {
            const int from = state_.selStart;
            for (const int start : *starts) {
                if (start > from) {
                    state_.selStart = state_.selEnd = start;
                    break;
                }
            }
            state_.viewPos = -1;
            return;
        }
        const Positions& p = doc.Pos();
        auto controller = doc.Controller();
        Reference<css::text::XTextViewCursor> view =
            Reference<css::text::XTextViewCursorSupplier>(controller, UNO_QUERY_THROW)
                ->getViewCursor();
        Reference<css::text::XPageCursor> pages(view, UNO_QUERY_THROW);
        const int from = state_.selStart;
        // The page walk moves the view cursor page after page; it only has to be placed when
        // the selection was moved by other means.
        if (state_.viewPos != from || state_.viewVersion != doc.version) {
            if (from == 0) {
                pages->jumpToFirstPage();
                pages->jumpToStartOfPage();
            } else {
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
                    Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)
                        ->select(css::uno::Any(at));
                }
            }
        }
        state_.viewPos = -1;
        for (;;) {
            const sal_Int16 page = pages->getPage();
            if (!pages->jumpToNextPage() || pages->getPage() <= page) {
                return;  // the last page: the selection stays
            }
            pages->jumpToStartOfPage();
            const int position = p.PositionOf(Reference<css::text::XTextRange>(view.get()));
            // A page that begins inside a table row that began on an earlier page: the row
            // belongs to that page; the next page start comes later.
            if (position > from) {
                state_.selStart = state_.selEnd = position;
                state_.viewPos = position;
                state_.viewVersion = doc.version;
                return;
            }
        }
    });
}

}  // namespace tobrane::automation::libreoffice
