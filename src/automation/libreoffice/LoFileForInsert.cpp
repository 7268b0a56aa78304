/*
 * Readies a loaded file, by editing it in place, to be inserted into a document without their
 * names mixing. Page styles, list styles and bookmarks whose names the document has too get names
 * that neither holds, with links and cross-references made to follow; fields that could show
 * something else later become the text they show; a spare paragraph closes the file. The document
 * is only read, and only for its names. Renames and replacements that the server refuses with a
 * runtime exception are passed over one by one, so some clashes may remain.
 */
#include "LoFileForInsert.h"

#include "LoLists.h"
#include "LoParagraphWalk.h"
#include "UnoHelpers.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/ReferenceFieldSource.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XReferenceMarksSupplier.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextField.hpp>
#include <com/sun/star/text/XTextFieldsSupplier.hpp>
#include <com/sun/star/text/XTextFrame.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <com/sun/star/text/ControlCharacter.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace tobrane::automation::libreoffice {

namespace {

Reference<css::container::XNameAccess> Family(const Reference<css::frame::XModel>& model,
                                              const char* family) {
    Reference<css::style::XStyleFamiliesSupplier> families(model, UNO_QUERY_THROW);
    return Reference<css::container::XNameAccess>(
        families->getStyleFamilies()->getByName(OUString::createFromAscii(family)),
        UNO_QUERY_THROW);
}

// Says no only when both values are read and are empty strings. No property access, or a value
// that is no string, counts as a list, so that in doubt EndWithSpareParagraph does its costly step
// rather than leave a numbered spare.
bool InList(const Reference<css::text::XTextCursor>& at) {
    css::uno::Sequence<OUString> names(2);
    names.getArray()[0] = "NumberingStyleName";
    names.getArray()[1] = "ListId";
    Reference<css::beans::XMultiPropertySet> props(at, UNO_QUERY);
    if (!props.is()) {
        return true;
    }
    for (const Any& value : props->getPropertyValues(names)) {
        OUString s;
        if (!(value >>= s) || !s.isEmpty()) {
            return true;
        }
    }
    return false;
}

// Whether the target a cross-reference names is in the file; one to a caption, a note or the
// like is taken as found.
bool TargetHeld(const Reference<css::frame::XModel>& file,
                const Reference<css::beans::XPropertySet>& field) {
    // Matches neither kind compared below, so a field whose kind cannot be read counts as held and
    // is left alone.
    sal_Int16 source = -1;
    OUString name;
    field->getPropertyValue("ReferenceFieldSource") >>= source;
    field->getPropertyValue("SourceName") >>= name;
    if (source == css::text::ReferenceFieldSource::BOOKMARK) {
        Reference<css::text::XBookmarksSupplier> marks(file, UNO_QUERY);
        return marks.is() && marks->getBookmarks()->hasByName(name);
    }
    if (source == css::text::ReferenceFieldSource::REFERENCE_MARK) {
        Reference<css::text::XReferenceMarksSupplier> marks(file, UNO_QUERY);
        return marks.is() && marks->getReferenceMarks()->hasByName(name);
    }
    return true;
}

// Each field becomes the text it shows; one the server will not replace stays. All are read
// first: an edit makes the server work out the other fields again.
void AsShownText(const std::vector<Reference<css::text::XTextField>>& fields) {
    std::vector<OUString> shown;
    for (const auto& field : fields) {
        shown.push_back(field->getPresentation(false));
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Tried one at a time, so a refusal costs only that field; exceptions of other kinds still
        // reach the caller.
        try {
            const auto anchor = fields[i]->getAnchor();
            anchor->getText()->insertString(anchor, shown[i], true);
        } catch (const css::uno::RuntimeException&) {
            // Left as a field.
        }
    }
}

// Hyperlinks within the file ("#name": a table of contents' entries, links to a heading) to
// a bookmark that was renamed: they follow it. In the body, its cells and its text frames.
void FollowRenamedBookmarks(const Reference<css::frame::XModel>& file,
                            const std::map<OUString, OUString>& renamed) {
    std::vector<std::pair<Reference<css::beans::XPropertySet>, OUString>> links;
    // With "intro" renamed to "intro_2", a portion linked to "#intro" is queued with "#intro_2".
    // The whole text after "#" must be the bookmark's name, so "#intro|table" is left as it is,
    // and so are links to other files and portions without a link.
    auto read = [&](const Any& paragraph) {
        Reference<css::container::XEnumerationAccess> portions(paragraph, UNO_QUERY);
        if (!portions.is()) {
            return;
        }
        auto each = portions->createEnumeration();
        while (each->hasMoreElements()) {
            Reference<css::beans::XPropertySet> portion(each->nextElement(), UNO_QUERY);
            OUString url;
            if (!portion.is() || !(portion->getPropertyValue("HyperLinkURL") >>= url) ||
                !url.startsWith("#")) {
                continue;
            }
            const auto to = renamed.find(url.copy(1));
            if (to != renamed.end()) {
                links.emplace_back(portion, "#" + to->second);
            }
        }
    };
    ForEachParagraph(
        Reference<css::container::XEnumerationAccess>(
            Reference<css::text::XTextDocument>(file, UNO_QUERY_THROW)->getText(), UNO_QUERY_THROW),
        read);
    // Each frame has a text of its own, walked with the same reader so that its links join the one
    // queue.
    Reference<css::text::XTextFramesSupplier> frames(file, UNO_QUERY);
    if (frames.is()) {
        const auto all = frames->getTextFrames();
        for (const OUString& name : all->getElementNames()) {
            Reference<css::text::XTextFrame> frame(all->getByName(name), UNO_QUERY);
            Reference<css::container::XEnumerationAccess> text(
                frame.is() ? frame->getText() : Reference<css::text::XText>(), UNO_QUERY);
            if (text.is()) {
                ForEachParagraph(text, read);
            }
        }
    }
    // Set once all are read: a portion's edit may split the portions after it.
    for (const auto& [portion, url] : links) {
        portion->setPropertyValue("HyperLinkURL", Any(url));
    }
}

}  // namespace

// Splits the file's cross-references by whether TargetHeld finds their target, and returns the
// side asked for. With false come those naming a bookmark or reference mark that the file lacks;
// references to notes or captions count as held and so come only with true. The result is a
// finished list, so callers may edit the fields without disturbing the enumeration.
std::vector<Reference<css::text::XTextField>> CrossReferences(
    const Reference<css::frame::XModel>& file, bool targetHeld) {
    std::vector<Reference<css::text::XTextField>> found;
    Reference<css::text::XTextFieldsSupplier> supplier(file, UNO_QUERY);
    if (!supplier.is()) {
        return found;
    }
    auto fields = supplier->getTextFields()->createEnumeration();
    while (fields->hasMoreElements()) {
        Reference<css::text::XTextField> field(fields->nextElement(), UNO_QUERY);
        Reference<css::lang::XServiceInfo> info(field, UNO_QUERY);
        if (field.is() && info.is() &&
            info->supportsService("com.sun.star.text.textfield.GetReference") &&
            TargetHeld(file, Reference<css::beans::XPropertySet>(field, UNO_QUERY_THROW)) ==
                targetHeld) {
            found.push_back(field);
        }
    }
    return found;
}

// Counts the references found, including one that the server refused to replace.
int FreezeTargetlessReferences(const Reference<css::frame::XModel>& file) {
    const auto targetless = CrossReferences(file, false);
    AsShownText(targetless);
    return int(targetless.size());
}

namespace {
// The families handled both when names are collected and when they are changed; these strings are
// also the keys of StyleNames.
constexpr const char* kRenamedFamilies[] = {"PageStyles", "NumberingStyles"};
}  // namespace

// With userDefined false the built-in names come too. Both families get an entry even when nothing
// qualifies.
StyleNames PageAndListStyleNames(const Reference<css::frame::XModel>& model, bool userDefined) {
    StyleNames names;
    for (const char* family : kRenamedFamilies) {
        const auto styles = Family(model, family);
        auto& into = names[OUString::createFromAscii(family)];
        for (const OUString& name : styles->getElementNames()) {
            if (userDefined) {
                Reference<css::style::XStyle> style(styles->getByName(name), UNO_QUERY);
                if (!style.is() || !style->isUserDefined()) {
                    continue;
                }
            }
            into.insert(name);
        }
    }
    return names;
}

// Reads the document's names afresh; the other overload takes names collected earlier.
void GiveStylesOwnNames(const Reference<css::frame::XModel>& document,
                        const Reference<css::frame::XModel>& file) {
    GiveStylesOwnNames(PageAndListStyleNames(document), file);
}

// If both sides have a list style "Num" and the document also has "Num (2)", the file's becomes
// "Num (3)". Only user-defined styles change; built-in ones keep their names even on a clash.
void GiveStylesOwnNames(const StyleNames& document, const Reference<css::frame::XModel>& file) {
    for (const char* family : kRenamedFamilies) {
        // The names are compared here, not by a call for each: a .docx has dozens.
        const auto theirs = Family(file, family);
        const auto theirNames = theirs->getElementNames();
        // Names of both sides, so a new one clashes with neither the document's nor another of the
        // file's.
        std::set<OUString> taken(theirNames.begin(), theirNames.end());
        // A family missing from the map counts as having no names, so nothing in it is renamed.
        static const std::set<OUString> kNone;
        const auto found = document.find(OUString::createFromAscii(family));
        const std::set<OUString>& ours = found == document.end() ? kNone : found->second;
        taken.insert(ours.begin(), ours.end());
        for (const OUString& name : theirNames) {
            if (ours.count(name) == 0) {
                continue;
            }
            Reference<css::style::XStyle> style(theirs->getByName(name), UNO_QUERY);
            if (!style.is() || !style->isUserDefined()) {
                continue;
            }
            OUString free;
            for (int k = 2;; ++k) {
                free = name + " (" + OUString::number(k) + ")";
                if (taken.count(free) == 0) {
                    break;
                }
            }
            // Renaming carries the paragraphs and styles that name it along.
            try {
                style->setName(free);
                taken.insert(free);
            } catch (const css::uno::RuntimeException&) {
                // A style the server will not rename is inserted as it is.
            }
        }
    }
}

std::set<OUString> BookmarkNames(const Reference<css::frame::XModel>& model) {
    Reference<css::text::XBookmarksSupplier> supplier(model, UNO_QUERY);
    if (!supplier.is()) {
        return {};
    }
    const auto names = supplier->getBookmarks()->getElementNames();
    return std::set<OUString>(names.begin(), names.end());
}

// Works in a fixed order: find the names both sides have, rename them in the file, then repoint
// the links and the cross-references from the old names to the new. The last step depends on the
// renaming, since it looks for references whose target is gone.
void GiveBookmarksOwnNames(const Reference<css::frame::XModel>& document,
                           const Reference<css::frame::XModel>& file) {
    Reference<css::text::XBookmarksSupplier> ours(document, UNO_QUERY);
    Reference<css::text::XBookmarksSupplier> theirs(file, UNO_QUERY);
    if (!ours.is() || !theirs.is()) {
        return;
    }
    const auto marks = theirs->getBookmarks();
    const auto theirNames = marks->getElementNames();
    std::set<OUString> taken(theirNames.begin(), theirNames.end());
    std::set<OUString> clashing;
    for (const OUString& name : ours->getBookmarks()->getElementNames()) {
        taken.insert(name);
        if (marks->hasByName(name)) {
            clashing.insert(name);
        }
    }
    std::map<OUString, OUString> renamed;
    for (const OUString& name : clashing) {
        // Word reads names of 40 characters at most.
        OUString free;
        // "intro" becomes "intro_2", or "intro_3" if that is taken. A name of 40 characters keeps
        // its first 38 before "_2", and 37 before "_10". Two long names that are cut to the same
        // start still come out different, as each new name joins taken.
        for (int k = 2;; ++k) {
            const OUString suffix = "_" + OUString::number(k);
            free = name.copy(0, std::min(name.getLength(), 40 - suffix.getLength())) + suffix;
            if (taken.count(free) == 0) {
                break;
            }
        }
        try {
            Reference<css::container::XNamed>(marks->getByName(name), UNO_QUERY_THROW)
                ->setName(free);
            taken.insert(free);
            // Only renames that went through are recorded, so nothing is pointed at a name that
            // does not exist.
            renamed.emplace(name, free);
        } catch (const css::uno::RuntimeException&) {
            // One the server will not rename keeps its name.
        }
    }
    if (renamed.empty()) {
        return;
    }
    FollowRenamedBookmarks(file, renamed);
    // With its bookmark renamed, a reference by the old name counts as targetless, which is how it
    // is found here. Reference marks were not renamed, so a reference to one of the same name must
    // not follow; hence the check of the source kind.
    for (const auto& field : CrossReferences(file, false)) {
        Reference<css::beans::XPropertySet> props(field, UNO_QUERY_THROW);
        sal_Int16 source = -1;
        OUString name;
        props->getPropertyValue("ReferenceFieldSource") >>= source;
        props->getPropertyValue("SourceName") >>= name;
        const auto to = renamed.find(name);
        if (source == css::text::ReferenceFieldSource::BOOKMARK && to != renamed.end()) {
            props->setPropertyValue("SourceName", Any(to->second));
        }
    }
}

// Turns into text the document-information, author and file-name fields, then the cross-references
// without a target. Other fields stay live.
void KeepFieldsAsShown(const Reference<css::frame::XModel>& file) {
    Reference<css::text::XTextFieldsSupplier> supplier(file, UNO_QUERY);
    if (!supplier.is()) {
        return;
    }
    // Listed first and replaced after, as replacing a field removes it from what is being
    // enumerated.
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
                // One match is enough: a field listed twice would be replaced twice.
                break;
            }
        }
    }
    // Written as text: a field, even a fixed one, is worked out again from the document's
    // properties when the saved file is read.
    AsShownText(own);
    FreezeTargetlessReferences(file);
}

// A break after the last paragraph starts a new, empty one that takes over its attributes. If the
// file ends with item 3 of a list, the spare would show as item 4 unless taken out of it.
void EndWithSpareParagraph(const Reference<css::frame::XModel>& file) {
    Reference<css::text::XText> text =
        Reference<css::text::XTextDocument>(file, UNO_QUERY_THROW)->getText();
    // Follows the break into the new paragraph, which is what InList and TakeOutOfList then act
    // on; the last real paragraph keeps its list.
    Reference<css::text::XTextCursor> end = text->createTextCursor();
    end->gotoEnd(false);
    text->insertControlCharacter(Reference<css::text::XTextRange>(end, UNO_QUERY_THROW),
                                 css::text::ControlCharacter::PARAGRAPH_BREAK, false);
    // Taking a paragraph out of a list renumbers the whole file (tens of milliseconds): only
    // when the spare paragraph took a list from the last one.
    if (InList(end)) {
        TakeOutOfList(end);
    }
}

}  // namespace tobrane::automation::libreoffice
