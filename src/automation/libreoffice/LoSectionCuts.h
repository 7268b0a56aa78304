#pragma once
// Text sections that a copied range cuts. The view's copy takes a section along only when the
// selection holds all of it; of one that the range begins or ends inside (a page boundary in a
// two-column section, the document's last section) only the text comes, and the part lays it
// out in one column. Such a share is held by a bookmark across the copy and gets a section of
// the source's look again where the bookmark lands.

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextSection.hpp>

#include <rtl/ustring.hxx>

#include <vector>

namespace tobrane::automation::libreoffice {

// The share of a section inside a copy: the bookmark that holds it, the section's look.
struct SectionCut {
    rtl::OUString mark;
    css::uno::Sequence<css::beans::PropertyValue> look;
};

// The part of `anchor` inside [from, to) of `body`, where anchor begins before from or ends
// after to (or with it, endingWithToIsCut) and overlaps the range; null otherwise, and for an
// anchor outside the body.
css::uno::Reference<css::text::XTextCursor> ShareCutBy(
    const css::uno::Reference<css::text::XText>& body,
    const css::uno::Reference<css::text::XTextRange>& anchor,
    const css::uno::Reference<css::text::XTextRange>& from,
    const css::uno::Reference<css::text::XTextRange>& to, bool endingWithToIsCut);

// The body's outermost sections whose text runs in more than one column: those whose layout a
// cut loses. Read once per document.
std::vector<css::uno::Reference<css::text::XTextSection>> SectionsInColumns(
    const css::uno::Reference<css::frame::XModel>& file,
    const css::uno::Reference<css::text::XText>& body);

// Bookmarks the shares of `sections` that [from, to) cuts (a copy takes a section along only
// when it goes on past the section's end, which one ending the document never does); `added` gets
// the bookmarks, which the caller removes once the copy is made.
std::vector<SectionCut> MarkSectionsCut(
    const css::uno::Reference<css::frame::XModel>& file,
    const css::uno::Reference<css::text::XText>& body,
    const std::vector<css::uno::Reference<css::text::XTextSection>>& sections,
    const css::uno::Reference<css::text::XTextRange>& from,
    const css::uno::Reference<css::text::XTextRange>& to,
    std::vector<css::uno::Reference<css::text::XTextContent>>& added);

// Puts every marked share of `document` into a section of its own look and removes the
// bookmarks (no character added: positions hold). A mark that did not come through is left.
void RestoreSectionsCut(const css::uno::Reference<css::frame::XModel>& document,
                        const std::vector<SectionCut>& cuts);

}  // namespace tobrane::automation::libreoffice
