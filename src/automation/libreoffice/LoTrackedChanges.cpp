/*
 * Carries tracked changes over a copy in steps that share one list of TrackedChange and the
 * bookmark names in it. MarkTrackedChanges comes first and fills the list from the source;
 * RejectDeletions or DeletionsAsInsertions then alters the source so that its deleted text
 * survives copying. After the copy, RestoreTrackedChanges looks the same names up in the receiving
 * document, and what it does not find there it skips. The list keeps the original types
 * throughout, which is how a deletion turned into ordinary or inserted text becomes a deletion
 * again. ParagraphsBegunByDeletions and HasTrackedChanges only read.
 */
#include "LoTrackedChanges.h"

#include "UnoHelpers.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XRedline.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/DateTime.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <QUuid>

namespace tobrane::automation::libreoffice {

namespace {

// A cursor over the text a tracked change covers; none where the change names no range. Throws
// a RuntimeException for a change across cells or frames.
Reference<css::text::XTextCursor> CursorOver(const Reference<css::beans::XPropertySet>& redline) {
    Reference<css::text::XTextRange> start;
    Reference<css::text::XTextRange> end;
    redline->getPropertyValue("RedlineStart") >>= start;
    redline->getPropertyValue("RedlineEnd") >>= end;
    if (!start.is() || !end.is()) {
        return {};
    }
    // The cursor belongs to the text that holds the start, so an end in another text, such as the
    // next cell, cannot be reached; this is where the exception comes from.
    Reference<css::text::XTextCursor> cursor = start->getText()->createTextCursorByRange(start);
    cursor->gotoRange(end, true);
    return cursor;
}

}  // namespace

// The list follows the order of the server's enumeration and holds only the changes that got a
// bookmark. A document without tracked changes is left untouched.
std::vector<TrackedChange> MarkTrackedChanges(const Reference<css::frame::XModel>& file) {
    std::vector<TrackedChange> changes;
    Reference<css::document::XRedlinesSupplier> supplier(file, UNO_QUERY);
    if (!supplier.is()) {
        return changes;
    }
    auto redlines = supplier->getRedlines()->createEnumeration();
    if (!redlines->hasMoreElements()) {
        return changes;
    }
    Reference<css::lang::XMultiServiceFactory> factory(file, UNO_QUERY_THROW);
    // Twelve hex digits of a fresh UUID keep the names of one call apart from the document's own
    // bookmarks and from those of other calls.
    const OUString prefix =
        "__tobrane_change_" +
        OUString::fromUtf8(
            QUuid::createUuid().toString(QUuid::Id128).left(12).toUtf8().constData()) +
        "_";
    while (redlines->hasMoreElements()) {
        Reference<css::beans::XPropertySet> redline(redlines->nextElement(), UNO_QUERY);
        if (!redline.is()) {
            continue;
        }
        TrackedChange change;
        redline->getPropertyValue("RedlineType") >>= change.type;
        if (change.type != "Insert" && change.type != "Delete" && change.type != "Format" &&
            change.type != "ParagraphFormat") {
            continue;  // table row and cell changes: their text stays as the insertion leaves it
        }
        try {
            const Reference<css::text::XTextCursor> cursor = CursorOver(redline);
            // A change that covers no text gives a bookmark nothing to hold.
            if (!cursor.is() || cursor->isCollapsed()) {
                continue;
            }
            // Numbered by the changes kept so far, not by those seen: if the second of three is
            // skipped, the third gets the number 1.
            change.mark = prefix + OUString::number(sal_Int32(changes.size()));
            Reference<css::text::XTextContent> mark(
                factory->createInstance("com.sun.star.text.Bookmark"), UNO_QUERY_THROW);
            Reference<css::container::XNamed>(mark, UNO_QUERY_THROW)->setName(change.mark);
            // The last argument makes the bookmark span the whole range instead of standing at one
            // point; the later steps take the extent of the change from its anchor.
            cursor->getText()->insertTextContent(
                Reference<css::text::XTextRange>(cursor, UNO_QUERY_THROW), mark, true);
            css::util::DateTime date;
            OUString author;
            OUString comment;
            redline->getPropertyValue("RedlineAuthor") >>= author;
            redline->getPropertyValue("RedlineDateTime") >>= date;
            redline->getPropertyValue("RedlineComment") >>= comment;
            // These are the properties that makeRedline reads, under the same names. Without them
            // the change made again would carry the current user and time instead of its own.
            change.info.realloc(3);
            auto* info = change.info.getArray();
            info[0].Name = "RedlineAuthor";
            info[0].Value <<= author;
            info[1].Name = "RedlineDateTime";
            info[1].Value <<= date;
            info[2].Name = "RedlineComment";
            info[2].Value <<= comment;
            // Added last, so a change that throws on the way is not listed.
            changes.push_back(change);
        } catch (const css::uno::RuntimeException& e) {
            // A change across cells or frames: left as the insertion leaves it.
        }
    }
    return changes;
}

std::vector<HeldParagraph> ParagraphsBegunByDeletions(const Reference<css::frame::XModel>& file) {
    std::vector<HeldParagraph> held;
    Reference<css::document::XRedlinesSupplier> supplier(file, UNO_QUERY);
    if (!supplier.is()) {
        return held;
    }
    auto redlines = supplier->getRedlines()->createEnumeration();
    while (redlines->hasMoreElements()) {
        Reference<css::beans::XPropertySet> redline(redlines->nextElement(), UNO_QUERY);
        OUString type;
        // A change whose type cannot be read is passed over like one that is not a deletion.
        if (!redline.is() || !(redline->getPropertyValue("RedlineType") >>= type) ||
            type != "Delete") {
            continue;
        }
        try {
            const Reference<css::text::XTextCursor> cursor = CursorOver(redline);
            if (!cursor.is()) {
                continue;
            }
            // Gives null for a deletion that does not begin a body paragraph and run on past it;
            // such deletions add nothing to the result.
            const auto paragraph = BodyParagraphBegunAndLeft(
                file, Reference<css::text::XTextRange>(cursor, UNO_QUERY_THROW));
            if (paragraph.is()) {
                // Text and look have to be read from the document before it is stored, while the
                // paragraph still has its own look.
                held.push_back(
                    {Reference<css::text::XTextRange>(paragraph, UNO_QUERY_THROW)->getString(),
                     ParagraphLook(paragraph)});
            }
        } catch (const css::uno::RuntimeException&) {
            // A deletion across cells or frames: read back as the copy gives it.
        }
    }
    return held;
}

// Asks only whether there is a first change. It is also true for table row and cell changes, which
// MarkTrackedChanges leaves out, so true does not promise a filled list.
bool HasTrackedChanges(const Reference<css::frame::XModel>& file) {
    Reference<css::document::XRedlinesSupplier> supplier(file, UNO_QUERY);
    return supplier.is() && supplier->getRedlines()->createEnumeration()->hasMoreElements();
}

// Works on `file` itself and leaves the view's selection on the last deletion handled. The
// bookmarks stay, since the copy needs them.
void RejectDeletions(const Reference<css::frame::XModel>& file,
                     const std::vector<TrackedChange>& changes,
                     const Reference<css::uno::XComponentContext>& context) {
    Reference<css::text::XBookmarksSupplier> supplier(file, UNO_QUERY_THROW);
    const auto bookmarks = supplier->getBookmarks();
    auto controller = file->getCurrentController();
    Reference<css::view::XSelectionSupplier> selection(controller, UNO_QUERY_THROW);
    Reference<css::frame::XDispatchProvider> provider(controller->getFrame(), UNO_QUERY_THROW);
    auto dispatcher = css::frame::DispatchHelper::create(context);
    for (const TrackedChange& change : changes) {
        // Only deleted text is lost in a copy, so other types need no help here; a mark that is
        // gone is skipped.
        if (change.type != "Delete" || !bookmarks->hasByName(change.mark)) {
            continue;
        }
        Reference<css::text::XTextContent> mark(bookmarks->getByName(change.mark), UNO_QUERY_THROW);
        // The command takes no arguments and acts on the selection, so the change has to be
        // selected first, one at a time.
        selection->select(Any(mark->getAnchor()));
        dispatcher->executeDispatch(provider, ".uno:RejectTrackedChange", "", 0, {});
    }
}

namespace {

// A tracked change of the given type over the range; false where the server refuses it.
bool MakeRedlineAt(const Reference<css::text::XTextRange>& range, const OUString& type,
                   const css::uno::Sequence<css::beans::PropertyValue>& info) {
    // The query sits inside the try, so a cursor that cannot make redlines also gives false.
    // Callers go on to the next change either way: one refusal does not cost the others.
    try {
        Reference<css::text::XRedline>(range->getText()->createTextCursorByRange(range),
                                       UNO_QUERY_THROW)
            ->makeRedline(type, info);
        return true;
    } catch (const css::uno::Exception&) {
        return false;
    }
}

}  // namespace

void RestoreTrackedChanges(const Reference<css::frame::XModel>& document,
                           const std::vector<TrackedChange>& changes) {
    // Checked before the bookmarks are asked for, so a document that has none to offer does not
    // throw when there is nothing to restore.
    if (changes.empty()) {
        return;
    }
    Reference<css::text::XBookmarksSupplier> supplier(document, UNO_QUERY_THROW);
    const auto bookmarks = supplier->getBookmarks();
    for (const TrackedChange& change : changes) {
        // Both documents are linked by the name alone; text that was not copied brought no
        // bookmark along.
        if (change.mark.isEmpty() || !bookmarks->hasByName(change.mark)) {
            continue;
        }
        Reference<css::text::XTextContent> mark(bookmarks->getByName(change.mark), UNO_QUERY_THROW);
        // Where it cannot be made, the text stays, as plain text.
        MakeRedlineAt(mark->getAnchor(), change.type, change.info);
        // Removed only after the change is made, because its anchor supplies the range. This also
        // happens after a refusal, so no helper bookmark stays behind.
        mark->getAnchor()->getText()->removeTextContent(mark);
    }
}

// Alters `file` but not the list: the entries still say "Delete", and RestoreTrackedChanges makes
// deletions of them in the copy. Author, date and comment are passed along here too.
void DeletionsAsInsertions(const Reference<css::frame::XModel>& file,
                           const std::vector<TrackedChange>& changes) {
    Reference<css::text::XBookmarksSupplier> supplier(file, UNO_QUERY_THROW);
    const auto bookmarks = supplier->getBookmarks();
    for (const TrackedChange& change : changes) {
        if (change.type != "Delete" || !bookmarks->hasByName(change.mark)) {
            continue;
        }
        Reference<css::text::XTextContent> mark(bookmarks->getByName(change.mark), UNO_QUERY_THROW);
        // Where it cannot be made, the deleted text stays deleted, and out of the copy.
        MakeRedlineAt(mark->getAnchor(), "Insert", change.info);
    }
}

}  // namespace tobrane::automation::libreoffice
