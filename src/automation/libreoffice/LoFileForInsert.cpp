#include "LoFileForInsert.h"

#include "LoLists.h"
#include "UnoHelpers.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/document/XRedlinesSupplier.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XRedline.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/DateTime.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include <com/sun/star/text/ControlCharacter.hpp>

#include <QUuid>

namespace tobrane::automation::libreoffice {

namespace {

Reference<css::container::XNameAccess> Family(const Reference<css::frame::XModel>& model,
                                              const char* family) {
    Reference<css::style::XStyleFamiliesSupplier> families(model, UNO_QUERY_THROW);
    return Reference<css::container::XNameAccess>(
        families->getStyleFamilies()->getByName(OUString::createFromAscii(family)),
        UNO_QUERY_THROW);
}

}  // namespace

void GiveStylesOwnNames(const Reference<css::frame::XModel>& document,
                        const Reference<css::frame::XModel>& file) {
    for (const char* family : {"PageStyles", "NumberingStyles"}) {
        const auto ours = Family(document, family);
        const auto theirs = Family(file, family);
        for (const OUString& name : theirs->getElementNames()) {
            Reference<css::style::XStyle> style(theirs->getByName(name), UNO_QUERY);
            if (!style.is() || !style->isUserDefined() || !ours->hasByName(name)) {
                continue;
            }
            OUString free;
            for (int k = 2;; ++k) {
                free = name + " (" + OUString::number(k) + ")";
                if (!ours->hasByName(free) && !theirs->hasByName(free)) {
                    break;
                }
            }
            // Renaming carries the paragraphs and styles that name it along.
            try {
                style->setName(free);
            } catch (const css::uno::RuntimeException&) {
                // A style the server will not rename is inserted as it is.
            }
        }
    }
}

void KeepFieldsAsShown(const Reference<css::frame::XModel>& file) {
    Reference<css::text::XTextFieldsSupplier> supplier(file, UNO_QUERY);
    if (!supplier.is()) {
        return;
    }
    std::vector<Reference<css::text::XTextField>> own;
    auto fields = supplier->getTextFields()->createEnumeration();
    while (fields->hasMoreElements()) {
        Reference<css::text::XTextField> field(fields->nextElement(), UNO_QUERY);
        Reference<css::lang::XServiceInfo> info(field, UNO_QUERY);
        if (!field.is() || !info.is()) {
            continue;
        }
        for (const OUString& service : info->getSupportedServiceNames()) {
            if (service.startsWithIgnoreAsciiCase("com.sun.star.text.textfield.docinfo.") ||
                service.equalsIgnoreAsciiCase("com.sun.star.text.textfield.Author") ||
                service.equalsIgnoreAsciiCase("com.sun.star.text.textfield.FileName")) {
                own.push_back(field);
                break;
            }
        }
    }
    // Written as text: a field, even a fixed one, is worked out again from the document's
    // properties when the saved file is read.
    for (const auto& field : own) {
        try {
            const OUString shown = field->getPresentation(false);
            const auto anchor = field->getAnchor();
            anchor->getText()->insertString(anchor, shown, true);
        } catch (const css::uno::RuntimeException&) {
            // Left as a field: it shows the document's value.
        }
    }
}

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
            Reference<css::text::XTextRange> start;
            Reference<css::text::XTextRange> end;
            redline->getPropertyValue("RedlineStart") >>= start;
            redline->getPropertyValue("RedlineEnd") >>= end;
            if (!start.is() || !end.is()) {
                continue;
            }
            Reference<css::text::XTextCursor> cursor =
                start->getText()->createTextCursorByRange(start);
            cursor->gotoRange(end, true);
            if (cursor->isCollapsed()) {
                continue;
            }
            change.mark = prefix + OUString::number(sal_Int32(changes.size()));
            Reference<css::text::XTextContent> mark(
                factory->createInstance("com.sun.star.text.Bookmark"), UNO_QUERY_THROW);
            Reference<css::container::XNamed>(mark, UNO_QUERY_THROW)->setName(change.mark);
            start->getText()->insertTextContent(
                Reference<css::text::XTextRange>(cursor, UNO_QUERY_THROW), mark, true);
            css::util::DateTime date;
            OUString author;
            OUString comment;
            redline->getPropertyValue("RedlineAuthor") >>= author;
            redline->getPropertyValue("RedlineDateTime") >>= date;
            redline->getPropertyValue("RedlineComment") >>= comment;
            change.info.realloc(3);
            auto* info = change.info.getArray();
            info[0].Name = "RedlineAuthor";
            info[0].Value <<= author;
            info[1].Name = "RedlineDateTime";
            info[1].Value <<= date;
            info[2].Name = "RedlineComment";
            info[2].Value <<= comment;
            changes.push_back(change);
        } catch (const css::uno::RuntimeException& e) {
            // A change across cells or frames: left as the insertion leaves it.
        }
    }
    return changes;
}

bool HasTrackedChanges(const Reference<css::frame::XModel>& file) {
    Reference<css::document::XRedlinesSupplier> supplier(file, UNO_QUERY);
    return supplier.is() && supplier->getRedlines()->createEnumeration()->hasMoreElements();
}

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
        if (change.type != "Delete" || !bookmarks->hasByName(change.mark)) {
            continue;
        }
        Reference<css::text::XTextContent> mark(bookmarks->getByName(change.mark), UNO_QUERY_THROW);
        selection->select(Any(mark->getAnchor()));
        dispatcher->executeDispatch(provider, ".uno:RejectTrackedChange", "", 0, {});
    }
}

void EndWithSpareParagraph(const Reference<css::frame::XModel>& file) {
    Reference<css::text::XText> text =
        Reference<css::text::XTextDocument>(file, UNO_QUERY_THROW)->getText();
    Reference<css::text::XTextCursor> end = text->createTextCursor();
    end->gotoEnd(false);
    text->insertControlCharacter(Reference<css::text::XTextRange>(end, UNO_QUERY_THROW),
                                 css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    TakeOutOfList(end);
}

void RestoreTrackedChanges(const Reference<css::frame::XModel>& document,
                           const std::vector<TrackedChange>& changes) {
    if (changes.empty()) {
        return;
    }
    Reference<css::text::XBookmarksSupplier> supplier(document, UNO_QUERY_THROW);
    const auto bookmarks = supplier->getBookmarks();
    for (const TrackedChange& change : changes) {
        if (change.mark.isEmpty() || !bookmarks->hasByName(change.mark)) {
            continue;
        }
        Reference<css::text::XTextContent> mark(bookmarks->getByName(change.mark), UNO_QUERY_THROW);
        const auto anchor = mark->getAnchor();
        try {
            Reference<css::text::XRedline>(anchor->getText()->createTextCursorByRange(anchor),
                                           UNO_QUERY_THROW)
                ->makeRedline(change.type, change.info);
        } catch (const css::uno::Exception&) {
            // The text stays, as plain text.
        }
        anchor->getText()->removeTextContent(mark);
    }
}

}  // namespace tobrane::automation::libreoffice
