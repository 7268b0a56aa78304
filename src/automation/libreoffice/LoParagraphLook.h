#pragma once
// A paragraph's own formatting (its style, list, indents, spacing, the formatting of its
// mark), held so that it can be put back on it, or on the same paragraph read back in a copy.

#include "UnoHelpers.h"

#include <com/sun/star/beans/PropertyState.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <vector>

namespace tobrane::automation::libreoffice {

class ParagraphLook {
public:
    explicit ParagraphLook(const Reference<css::beans::XPropertySet>& paragraph);
    // Gives `paragraph` this look: what was set on the held paragraph is set, what was not is
    // reset. Properties it will not take are left as they are.
    void PutOn(const Reference<css::beans::XPropertySet>& paragraph) const;

private:
    css::uno::Sequence<OUString> names_;
    css::uno::Sequence<Any> values_;
    css::uno::Sequence<css::beans::PropertyState> states_;
    OUString listStyle_;
};

// The body paragraph that `range` begins, when the range goes on into a later paragraph; null
// otherwise (and for a range in a table or a frame).
Reference<css::beans::XPropertySet> BodyParagraphBegunAndLeft(
    const Reference<css::frame::XModel>& document, const Reference<css::text::XTextRange>& range);

// A body paragraph's look with its text, to find the same paragraph in a copy of its document.
struct HeldParagraph {
    OUString text;
    ParagraphLook look;
};

// Gives each held paragraph's look back to the paragraph of `document` that shows its text,
// taken in order through the body.
void PutLooksBack(const Reference<css::frame::XModel>& document,
                  const std::vector<HeldParagraph>& held);

}  // namespace tobrane::automation::libreoffice
