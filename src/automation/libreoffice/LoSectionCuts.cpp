/*
 * Carries the column layout of a text section across a copy that takes only part of it.
 * SectionsInColumns lists the candidates once; for a copied range MarkSectionsCut gets each
 * overlap from ShareCutBy, lays a bookmark over it and records the section's look.
 * RestoreSectionsCut later looks the bookmarks up by name in the document that received the copy
 * and wraps the text of each in a new section. The bookmark name is the only tie between the two
 * halves, so the list of cuts has to be kept until then.
 */
#include "LoSectionCuts.h"

#include "UnoHelpers.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XBookmarksSupplier.hpp>
#include <com/sun/star/text/XTextColumns.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextSectionsSupplier.hpp>

#include <QStringLiteral>

#include <atomic>

namespace tobrane::automation::libreoffice {

namespace {

// What a section's look is made of; links, conditions and protection stay the source's.
constexpr const char* kLook[] = {"TextColumns",       "DontBalanceTextColumns",
                                 "SectionLeftMargin", "SectionRightMargin",
                                 "BackColor",         "BackTransparent"};

// Reads the properties named in kLook from the live section, in that order. A name the section
// does not offer is left out, since getPropertyValue throws for an unknown property, so the result
// can be shorter than kLook.
css::uno::Sequence<css::beans::PropertyValue> LookOf(
    const Reference<css::text::XTextSection>& section) {
    Reference<css::beans::XPropertySet> props(section, UNO_QUERY_THROW);
    const auto info = props->getPropertySetInfo();
    std::vector<css::beans::PropertyValue> look;
    for (const char* name : kLook) {
        const OUString n = OUString::createFromAscii(name);
        if (info->hasPropertyByName(n)) {
            look.push_back(Prop(name, props->getPropertyValue(n)));
        }
    }
    return css::uno::Sequence<css::beans::PropertyValue>(look.data(), sal_Int32(look.size()));
}

}  // namespace

// Takes the later of the two starts and the earlier of the two ends. For a range from 20 to 40, an
// anchor 10-30 gives 20-30, 10-50 gives 20-40, and 25-35 gives null because it lies whole inside
// the range. An anchor 25-40 ends exactly with the range and gives 25-40 only when
// endingWithToIsCut is set.
Reference<css::text::XTextCursor> ShareCutBy(const Reference<css::text::XText>& body,
                                             const Reference<css::text::XTextRange>& anchor,
                                             const Reference<css::text::XTextRange>& from,
                                             const Reference<css::text::XTextRange>& to,
                                             bool endingWithToIsCut) {
    try {
        Reference<css::text::XTextRangeCompare> order(body, UNO_QUERY_THROW);
        // compareRegionStarts(a, b) > 0: a lies before b. Outside the body it throws.
        const bool startsBefore = order->compareRegionStarts(anchor, from) > 0;
        // Positive when `to` ends before the anchor does, zero when both end at the same point.
        const sal_Int16 ends = order->compareRegionEnds(to, anchor);
        const bool endsAfter = ends > 0 || (ends == 0 && endingWithToIsCut);
        // Both comparisons are strict: an anchor that merely touches the range, ending at `from`
        // or starting at `to`, shares no text with it.
        const bool overlaps = order->compareRegionStarts(anchor, to->getStart()) > 0 &&
                              order->compareRegionEnds(from->getEnd(), anchor) > 0;
        if (!overlaps || (!startsBefore && !endsAfter)) {
            return {};
        }
        Reference<css::text::XTextCursor> cut =
            body->createTextCursorByRange(startsBefore ? from->getStart() : anchor->getStart());
        // Passing true extends the cursor from the start set above instead of moving it, so it
        // spans the share.
        cut->gotoRange(endsAfter ? to->getStart() : anchor->getEnd(), true);
        return cut->isCollapsed() ? Reference<css::text::XTextCursor>() : cut;
    } catch (const css::uno::Exception&) {
        return {};  // in a cell, a frame or a note
    }
}

std::vector<Reference<css::text::XTextSection>> SectionsInColumns(
    const Reference<css::frame::XModel>& file, const Reference<css::text::XText>& body) {
    std::vector<Reference<css::text::XTextSection>> found;
    Reference<css::text::XTextSectionsSupplier> supplier(file, UNO_QUERY);
    if (!supplier.is()) {
        return found;
    }
    Reference<css::container::XIndexAccess> sections(supplier->getTextSections(), UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < sections->getCount(); ++i) {
        Reference<css::text::XTextSection> section(sections->getByIndex(i), UNO_QUERY);
        // A section inside another is passed over even if it has columns of its own; only the
        // outermost one is considered.
        if (!section.is() || section->getParentSection().is()) {
            continue;
        }
        Reference<css::text::XTextColumns> columns;
        Reference<css::beans::XPropertySet>(section, UNO_QUERY_THROW)
            ->getPropertyValue("TextColumns") >>= columns;
        // The comparison with the body drops sections that stand in table cells, frames or
        // headers, where ShareCutBy could not compare them with a body range.
        if (columns.is() && columns->getColumnCount() > 1 &&
            section->getAnchor()->getText() == body) {
            found.push_back(section);
        }
    }
    return found;
}

// Changes the source document by inserting the bookmarks. Sections the range misses or holds whole
// give no entry, so the result may be shorter than `sections`.
std::vector<SectionCut> MarkSectionsCut(
    const Reference<css::frame::XModel>& file, const Reference<css::text::XText>& body,
    const std::vector<Reference<css::text::XTextSection>>& sections,
    const Reference<css::text::XTextRange>& from, const Reference<css::text::XTextRange>& to,
    std::vector<Reference<css::text::XTextContent>>& added) {
    std::vector<SectionCut> cuts;
    // Shared by all calls in the process, and atomic, so no two marks get the same name even when
    // several documents or threads are at work.
    static std::atomic<int> marks{0};
    Reference<css::lang::XMultiServiceFactory> factory(file, UNO_QUERY_THROW);
    for (const auto& section : sections) {
        const auto share = ShareCutBy(body, section->getAnchor(), from, to, true);
        if (!share.is()) {
            continue;
        }
        SectionCut cut;
        cut.mark = ToOUString(QStringLiteral("_tobrane_section_%1").arg(++marks));
        cut.look = LookOf(section);
        // Where the section goes on past the copy, the copy's last page had its columns full:
        // ending the part, balanced, they would be written with a paragraph after them (the
        // Word 2007 writer's way to keep them balanced), a line more than the page holds.
        Reference<css::text::XTextRangeCompare> order(body, UNO_QUERY_THROW);
        if (order->compareRegionEnds(to, section->getAnchor()) > 0) {
            // getArray gives write access to the sequence's own elements, so the change reaches
            // the recorded look while the source section keeps its setting. Without the property
            // in the look, the loop changes nothing.
            css::beans::PropertyValue* values = cut.look.getArray();
            for (sal_Int32 i = 0; i < cut.look.getLength(); ++i) {
                if (values[i].Name == "DontBalanceTextColumns") {
                    values[i].Value <<= true;
                }
            }
        }
        Reference<css::text::XTextContent> mark(
            factory->createInstance("com.sun.star.text.Bookmark"), UNO_QUERY_THROW);
        Reference<css::container::XNamed>(mark, UNO_QUERY_THROW)->setName(cut.mark);
        // With true the bookmark spans the share rather than standing at a point, which is what
        // lets its anchor give the text back later.
        body->insertTextContent(Reference<css::text::XTextRange>(share, UNO_QUERY_THROW), mark,
                                true);
        // Recorded right after the insertion: should a later section throw, the cuts are lost but
        // the caller still holds every bookmark inserted so far.
        added.push_back(mark);
        cuts.push_back(cut);
    }
    return cuts;
}

// Works on the text each bookmark is found in, so it does not depend on where in the document the
// copy was placed.
void RestoreSectionsCut(const Reference<css::frame::XModel>& document,
                        const std::vector<SectionCut>& cuts) {
    if (cuts.empty()) {
        return;
    }
    Reference<css::text::XBookmarksSupplier> supplier(document, UNO_QUERY_THROW);
    const auto bookmarks = supplier->getBookmarks();
    Reference<css::lang::XMultiServiceFactory> factory(document, UNO_QUERY_THROW);
    for (const SectionCut& cut : cuts) {
        if (!bookmarks->hasByName(cut.mark)) {
            continue;
        }
        Reference<css::text::XTextContent> mark(bookmarks->getByName(cut.mark), UNO_QUERY_THROW);
        const auto text = mark->getAnchor()->getText();
        // The cursor has to be made before the bookmark is removed, as it alone keeps the range
        // afterwards.
        const Reference<css::text::XTextRange> share(
            text->createTextCursorByRange(mark->getAnchor()), UNO_QUERY_THROW);
        text->removeTextContent(mark);
        Reference<css::text::XTextContent> section(
            factory->createInstance("com.sun.star.text.TextSection"), UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> props(section, UNO_QUERY_THROW);
        // The look is set while the section is still a descriptor, so it is inserted with its
        // columns already in place.
        for (const auto& value : cut.look) {
            props->setPropertyValue(value.Name, value.Value);
        }
        // With true the new section encloses the share's text instead of being inserted beside it.
        text->insertTextContent(share, section, true);
    }
}

}  // namespace tobrane::automation::libreoffice
