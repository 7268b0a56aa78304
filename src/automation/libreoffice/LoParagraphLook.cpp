/*
 * Takes a snapshot of a paragraph's writable properties and later brings a paragraph to the same
 * state. The constructor fills three sequences that share one index (name, value, state), and
 * PutOn walks them in that order, so the order chosen at capture is also the order of writing.
 * BodyParagraphBegunAndLeft picks the paragraph whose look is worth holding, and PutLooksBack
 * finds held paragraphs again by their text and calls PutOn on each. Failures are mostly absorbed
 * per property or per paragraph, so one refusal does not stop the rest.
 */
#include "LoParagraphLook.h"

#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>

#include <algorithm>

namespace tobrane::automation::libreoffice {

namespace {

// The result lines up with `names` index by index. One bulk call is tried first; if it throws,
// each property is read alone, and one that cannot be read leaves a void Any in its slot.
css::uno::Sequence<Any> ValuesOf(const Reference<css::beans::XPropertySet>& paragraph,
                                 const css::uno::Sequence<OUString>& names) {
    Reference<css::beans::XMultiPropertySet> multi(paragraph, UNO_QUERY);
    try {
        if (multi.is()) {
            return multi->getPropertyValues(names);
        }
    } catch (const css::uno::RuntimeException&) {
        // One at a time below.
    }
    css::uno::Sequence<Any> values(names.getLength());
    for (sal_Int32 i = 0; i < names.getLength(); ++i) {
        try {
            values.getArray()[i] = paragraph->getPropertyValue(names[i]);
        } catch (const css::uno::Exception&) {
            // Left void.
        }
    }
    return values;
}

css::uno::Sequence<css::beans::PropertyState> StatesOf(
    const Reference<css::beans::XPropertySet>& paragraph,
    const css::uno::Sequence<OUString>& names) {
    // Outside the try on purpose of the result: an object without property states throws to the
    // caller instead of yielding made-up ones.
    Reference<css::beans::XPropertyState> state(paragraph, UNO_QUERY_THROW);
    try {
        return state->getPropertyStates(names);
    } catch (const css::uno::Exception&) {
        // One at a time below.
    }
    css::uno::Sequence<css::beans::PropertyState> states(names.getLength());
    for (sal_Int32 i = 0; i < names.getLength(); ++i) {
        try {
            states.getArray()[i] = state->getPropertyState(names[i]);
        } catch (const css::uno::Exception&) {
            // Any state but DIRECT_VALUE works as "not set here": PutOn neither writes a held
            // value with this state nor resets a property whose current state is this.
            states.getArray()[i] = css::beans::PropertyState_AMBIGUOUS_VALUE;
        }
    }
    return states;
}

// A null element gives false, so callers may pass the result of a failed query.
bool IsParagraph(const Reference<css::uno::XInterface>& element) {
    Reference<css::lang::XServiceInfo> info(element, UNO_QUERY);
    return info.is() && info->supportsService("com.sun.star.text.Paragraph");
}

}  // namespace

// Read-only properties are dropped at once, since PutOn could not write them back.
ParagraphLook::ParagraphLook(const Reference<css::beans::XPropertySet>& paragraph) {
    std::vector<OUString> names;
    for (const auto& p : paragraph->getPropertySetInfo()->getProperties()) {
        if ((p.Attributes & css::beans::PropertyAttribute::READONLY) == 0) {
            names.push_back(p.Name);
        }
    }
    // The style first (its formatting under what the paragraph sets itself), a list style
    // before the list that it holds.
    auto rank = [](const OUString& name) {
        // For example ListId, ParaAdjust, NumberingStyleName, ParaStyleName have ranks 2, 3, 1, 0
        // and come out as ParaStyleName, NumberingStyleName, ListId, ParaAdjust. The stable sort
        // leaves all names of rank 3 in the server's order.
        return name == "ParaStyleName"        ? 0
               : name == "NumberingStyleName" ? 1
               : name == "ListId"             ? 2
                                              : 3;
    };
    std::stable_sort(names.begin(), names.end(),
                     [&](const OUString& a, const OUString& b) { return rank(a) < rank(b); });
    names_ = css::uno::Sequence<OUString>(names.data(), sal_Int32(names.size()));
    values_ = ValuesOf(paragraph, names_);
    states_ = StatesOf(paragraph, names_);
    for (sal_Int32 i = 0; i < names_.getLength(); ++i) {
        if (names_[i] == "NumberingStyleName") {
            // A void or non-string value leaves listStyle_ empty, which PutOn reads as "no list
            // style".
            values_[i] >>= listStyle_;
        }
    }
}

void ParagraphLook::PutOn(const Reference<css::beans::XPropertySet>& paragraph) const {
    // Read once, before the first write, so the resets below are decided by how the paragraph
    // looked on entry.
    const auto now = StatesOf(paragraph, names_);
    Reference<css::beans::XPropertyState> state(paragraph, UNO_QUERY_THROW);
    for (sal_Int32 i = 0; i < names_.getLength(); ++i) {
        const OUString& name = names_[i];
        // Objects of the other document (frames, sections) are not the paragraph's to set; a
        // list style's rules, set on the paragraph, would make its list one of its own.
        if (values_[i].getValueTypeClass() == css::uno::TypeClass_INTERFACE &&
            (name != "NumberingRules" || !listStyle_.isEmpty())) {
            continue;
        }
        try {
            // Held as direct: written, but only when the value differs. Held as not direct but
            // direct now: reset. Direct in neither: left alone, so the value keeps coming from the
            // style.
            if (states_[i] == css::beans::PropertyState_DIRECT_VALUE) {
                if (paragraph->getPropertyValue(name) != values_[i]) {
                    paragraph->setPropertyValue(name, values_[i]);
                }
            } else if (now[i] == css::beans::PropertyState_DIRECT_VALUE) {
                state->setPropertyToDefault(name);
            }
        } catch (const css::uno::Exception&) {
            // One the paragraph will not take: the rest still comes back.
        }
    }
}

Reference<css::beans::XPropertySet> BodyParagraphBegunAndLeft(
    const Reference<css::frame::XModel>& document, const Reference<css::text::XTextRange>& range) {
    const Reference<css::text::XText> body =
        Reference<css::text::XTextDocument>(document, UNO_QUERY_THROW)->getText();
    const Reference<css::text::XText> text = range->getText();
    // A range in a table cell or a frame has that cell or frame as its text, so this comparison
    // turns it away.
    if (text != body) {
        return {};
    }
    Reference<css::text::XParagraphCursor> cursor(text->createTextCursorByRange(range->getStart()),
                                                  UNO_QUERY);
    Reference<css::text::XTextRangeCompare> compare(text, UNO_QUERY);
    if (!cursor.is() || !compare.is() || !cursor->isStartOfParagraph()) {
        return {};
    }
    // Passing true extends the selection, so the cursor now spans the whole paragraph and its
    // region end is the paragraph's end.
    cursor->gotoEndOfParagraph(true);
    // 1: the paragraph ends before the range does.
    if (compare->compareRegionEnds(Reference<css::text::XTextRange>(cursor, UNO_QUERY_THROW),
                                   range) != 1) {
        return {};
    }
    // Enumerating the cursor gives the paragraphs it spans, which is how the paragraph's property
    // set is reached from a mere text position.
    Reference<css::container::XEnumerationAccess> paragraphs(cursor, UNO_QUERY);
    if (!paragraphs.is()) {
        return {};
    }
    const auto found = paragraphs->createEnumeration();
    return found->hasMoreElements()
               ? Reference<css::beans::XPropertySet>(found->nextElement(), UNO_QUERY)
               : Reference<css::beans::XPropertySet>();
}

void PutLooksBack(const Reference<css::frame::XModel>& document,
                  const std::vector<HeldParagraph>& held) {
    if (held.empty()) {
        return;
    }
    Reference<css::container::XEnumerationAccess> body(
        Reference<css::text::XTextDocument>(document, UNO_QUERY_THROW)->getText(), UNO_QUERY_THROW);
    auto elements = body->createEnumeration();
    // `next` moves on only after a match, and the body is passed through once. With "A" and "B"
    // held and a body of "X", "A", "Y", "B", the looks go to the second and fourth paragraphs.
    // Among equal texts the earliest one not yet passed is taken.
    std::size_t next = 0;
    while (next < held.size() && elements->hasMoreElements()) {
        Reference<css::text::XTextRange> element(elements->nextElement(), UNO_QUERY);
        // A table in the enumeration may leave `element` null; IsParagraph comes first so that
        // getString is not called on it.
        if (!IsParagraph(element) || element->getString() != held[next].text) {
            continue;
        }
        try {
            held[next].look.PutOn(Reference<css::beans::XPropertySet>(element, UNO_QUERY_THROW));
        } catch (const css::uno::RuntimeException&) {
            // This one keeps the look the copy gave it.
        }
        // Also reached when PutOn threw, so a look that failed is not tried again on a later
        // paragraph with the same text.
        ++next;
    }
}

}  // namespace tobrane::automation::libreoffice
