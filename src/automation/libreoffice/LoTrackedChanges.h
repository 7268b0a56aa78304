#pragma once
// Tracked changes across a copy into another document. The server's insertion of a file and
// its copy of a range both drop tracked deletions and turn tracked insertions into plain text:
// each change is held by a bookmark across the copy and made again where the bookmark lands.

#include "LoParagraphLook.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <vector>

namespace tobrane::automation::libreoffice {

// A tracked change, held by a bookmark across a copy.
struct TrackedChange {
    rtl::OUString mark;  // the bookmark's name
    rtl::OUString type;  // "Insert", "Delete", "Format", "ParagraphFormat"
    css::uno::Sequence<css::beans::PropertyValue> info;  // author, date, comment
};

bool HasTrackedChanges(const css::uno::Reference<css::frame::XModel>& file);
// The body paragraphs that a tracked deletion begins and goes on past. Stored in the server's
// own format and read back, the first of them takes the look of the paragraph after the
// deletion (a list item loses its label): PutLooksBack on the copy mends that.
std::vector<HeldParagraph> ParagraphsBegunByDeletions(
    const css::uno::Reference<css::frame::XModel>& file);
// Marks every tracked change of `file` with a bookmark (no character added: positions hold).
// The copy keeps inserted text (as plain text) and drops deleted text: RejectDeletions or
// DeletionsAsInsertions then make deleted text text that the copy keeps. A bookmark inside
// deleted text is not stored.
std::vector<TrackedChange> MarkTrackedChanges(const css::uno::Reference<css::frame::XModel>& file);
// Through the view, which must be one that can be edited; `context` is the server's.
void RejectDeletions(const css::uno::Reference<css::frame::XModel>& file,
                     const std::vector<TrackedChange>& changes,
                     const css::uno::Reference<css::uno::XComponentContext>& context);
// Without the view (a read-only one rejects nothing): the marked deleted text becomes
// tracked inserted text, which a copy keeps. Its text and layout stay as they were.
void DeletionsAsInsertions(const css::uno::Reference<css::frame::XModel>& file,
                           const std::vector<TrackedChange>& changes);

// Makes tracked changes again of the marked text in `document` and removes the bookmarks;
// a change whose mark did not come through stays plain text.
void RestoreTrackedChanges(const css::uno::Reference<css::frame::XModel>& document,
                           const std::vector<TrackedChange>& changes);

}  // namespace tobrane::automation::libreoffice
