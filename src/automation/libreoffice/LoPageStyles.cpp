/*
 * Translates between Word's page geometry and the server's page styles, and derives new styles
 * from existing ones. Word measures a margin to the body text, while the server splits it into an
 * outer margin and a header or footer height; GeometryOf adds the two and SetGeometry divides them
 * again. A derived style is a full copy whose name tells what was changed, so a later request for
 * the same thing finds it by name. The OpenDocument members handle orientation and keep a cache of
 * it per style, which has to be cleared when a style is turned.
 */
#include "LoPageStyles.h"

#include "LoErrors.h"
#include "LoOpenDocument.h"

#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XTextCopy.hpp>
#include <com/sun/star/text/XTextRange.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tobrane::automation::libreoffice {

namespace {

// A header or footer lies inside Word's margin: the server's margin ends where it begins.
sal_Int32 Furniture(const Reference<css::beans::XPropertySet>& style, const char* on,
                    const char* height) {
    bool isOn = false;
    style->getPropertyValue(OUString::createFromAscii(on)) >>= isOn;
    sal_Int32 value = 0;
    // The height counts only while the header or footer is on; whatever the style reports for one
    // that is off takes no room on the page.
    if (isOn) {
        style->getPropertyValue(OUString::createFromAscii(height)) >>= value;
    }
    return value;
}

// A property without a number leaves the value at 0, because a failed extraction does not touch
// its target.
sal_Int32 Int(const Reference<css::beans::XPropertySet>& style, const char* name) {
    sal_Int32 value = 0;
    style->getPropertyValue(OUString::createFromAscii(name)) >>= value;
    return value;
}

// Word's margin `value` with a header or footer of `furniture` in it: the server's margin and
// the furniture's height (which holds its distance to the body).
void SetMargin(const Reference<css::beans::XPropertySet>& style, const char* margin, const char* on,
               const char* height, sal_Int32 value) {
    constexpr sal_Int32 kLeast = 100;  // 1 mm: the least height the server gives furniture
    bool isOn = false;
    style->getPropertyValue(OUString::createFromAscii(on)) >>= isOn;
    if (!isOn) {
        style->setPropertyValue(OUString::createFromAscii(margin), Any(value));
        return;
    }
    // The outer margin stays if it can, so the header keeps its place on the paper and its height
    // takes up the change. With an outer margin of 1250, a Word margin of 2540 gives a height of
    // 1290. A Word margin of 1300 would leave 50, under the least, so the outer margin drops to
    // 1200 and the height becomes 100.
    sal_Int32 edge = Int(style, margin);
    if (value - edge < kLeast) {
        edge = std::max<sal_Int32>(0, value - kLeast);
    }
    style->setPropertyValue(OUString::createFromAscii(margin), Any(edge));
    style->setPropertyValue(OUString::createFromAscii(height), Any(value - edge));
}

// Width, height, top, bottom, left and right in server units, such as " {21000x29700 2540 2540
// 2540 2540}". RootOf looks for the opening space and brace and the closing brace, so the two must
// change together.
QString Suffix(const PageGeometry& g) {
    return QStringLiteral(" {%1x%2 %3 %4 %5 %6}")
        .arg(g.width)
        .arg(g.height)
        .arg(g.top)
        .arg(g.bottom)
        .arg(g.left)
        .arg(g.right);
}

// The style a derived one was made from.
QString RootOf(const QString& style) {
    // "Standard {21000x29700 2540 2540 2540 2540}" gives "Standard". A name with more text after
    // the brace is its own root, and so is one that begins with the brace part, which would
    // otherwise leave an empty name.
    const int at = style.lastIndexOf(QStringLiteral(" {"));
    return at > 0 && style.endsWith(QLatin1Char('}')) ? style.left(at) : style;
}

}  // namespace

// Server units are hundredths of a millimetre, 2540 to the inch of 72 points: 90 points become
// 3175. One unit is about 0.03 points, so a value read with ToPoints and written back unrounded
// lands on the same unit.
sal_Int32 ToServerUnits(double points) {
    return sal_Int32(std::lround(points * 2540.0 / 72.0));
}

double ToPoints(sal_Int32 serverUnits) {
    return serverUnits * 72.0 / 2540.0;
}

// Returns a reference into the caller's geometry, so the same function serves for reading and for
// assigning. Right is returned after the switch, which leaves no path without a result.
sal_Int32& ValueOf(PageGeometry& geometry, PageValue value) {
    switch (value) {
        case PageValue::Width:
            return geometry.width;
        case PageValue::Height:
            return geometry.height;
        case PageValue::Top:
            return geometry.top;
        case PageValue::Bottom:
            return geometry.bottom;
        case PageValue::Left:
            return geometry.left;
        case PageValue::Right:
            break;
    }
    return geometry.right;
}

Reference<css::container::XNameContainer> PageStyles(const Reference<css::frame::XModel>& model) {
    Reference<css::style::XStyleFamiliesSupplier> families(model, UNO_QUERY_THROW);
    return Reference<css::container::XNameContainer>(
        families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
}

// With an outer top margin of 1250 and a header 1250 high, top comes out as 2500; with the header
// off it is 1250.
PageGeometry GeometryOf(const Reference<css::beans::XPropertySet>& style) {
    PageGeometry g;
    g.width = Int(style, "Width");
    g.height = Int(style, "Height");
    g.top = Int(style, "TopMargin") + Furniture(style, "HeaderIsOn", "HeaderHeight");
    g.bottom = Int(style, "BottomMargin") + Furniture(style, "FooterIsOn", "FooterHeight");
    g.left = Int(style, "LeftMargin");
    g.right = Int(style, "RightMargin");
    return g;
}

// Writes nothing when the geometry already matches, which spares the server a new layout. The
// landscape flag is taken from the shape, and a square page counts as portrait.
void SetGeometry(const Reference<css::beans::XPropertySet>& style, const PageGeometry& g) {
    if (GeometryOf(style) == g) {
        return;
    }
    style->setPropertyValue("IsLandscape", Any(g.width > g.height));
    style->setPropertyValue("Width", Any(g.width));
    style->setPropertyValue("Height", Any(g.height));
    style->setPropertyValue("LeftMargin", Any(g.left));
    style->setPropertyValue("RightMargin", Any(g.right));
    SetMargin(style, "TopMargin", "HeaderIsOn", "HeaderHeight", g.top);
    SetMargin(style, "BottomMargin", "FooterIsOn", "FooterHeight", g.bottom);
}

// Source and target are the same model here, so headers and footers are copied with copyText and
// not as bare text.
Reference<css::beans::XPropertySet> CopyPageStyle(const Reference<css::frame::XModel>& model,
                                                  const QString& from, const QString& name) {
    return CopyPageStyle(model, model, from, name);
}

Reference<css::beans::XPropertySet> CopyPageStyle(const Reference<css::frame::XModel>& model,
                                                  const Reference<css::frame::XModel>& fromModel,
                                                  const QString& from, const QString& name) {
    auto styles = PageStyles(model);
    Reference<css::beans::XPropertySet> source(PageStyles(fromModel)->getByName(ToOUString(from)),
                                               UNO_QUERY_THROW);
    Reference<css::lang::XMultiServiceFactory> factory(model, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> copy(
        factory->createInstance("com.sun.star.style.PageStyle"), UNO_QUERY_THROW);
    const OUString uname = ToOUString(name);
    // A name already taken makes the insertion throw; the two callers below look for the name
    // first. The style is then fetched back by name, and all later writes go to the object the
    // document holds.
    styles->insertByName(uname, Any(copy));
    copy.set(styles->getByName(uname), UNO_QUERY_THROW);
    std::vector<OUString> names;
    for (const auto& property : source->getPropertySetInfo()->getProperties()) {
        if (property.Attributes & css::beans::PropertyAttribute::READONLY) {
            continue;
        }
        // The copy has its own name, and what follows it is for the caller to decide: a plain copy
        // of FollowStyle would lead from the derived style back to an unchanged one.
        if (property.Name == "FollowStyle" || property.Name == "DisplayName") {
            continue;
        }
        names.push_back(property.Name);
    }
    // A header's or footer's height and distances are kept only once it is on.
    std::stable_partition(names.begin(), names.end(),
                          [](const OUString& name) { return name.endsWith("IsOn"); });
    // All in one call each way (a page style has over a hundred properties); one at a time
    // where the server refuses one of them.
    bool copied = false;
    Reference<css::beans::XMultiPropertySet> in(source, UNO_QUERY);
    Reference<css::beans::XMultiPropertySet> out(copy, UNO_QUERY);
    if (in.is() && out.is()) {
        const css::uno::Sequence<OUString> all(names.data(), sal_Int32(names.size()));
        // RuntimeException derives from Exception, so it has to be caught first. It is passed on
        // because it can mean a lost connection, which trying the properties singly would not
        // help.
        try {
            out->setPropertyValues(all, in->getPropertyValues(all));
            copied = true;
        } catch (const css::uno::RuntimeException&) {
            throw;
        } catch (const css::uno::Exception&) {
        }
    }
    // Runs only when the single call did not go through. It writes again whatever that call may
    // have set, and keeps the order with the switches for headers and footers first.
    for (std::size_t i = 0; !copied && i < names.size(); ++i) {
        try {
            copy->setPropertyValue(names[i], source->getPropertyValue(names[i]));
        } catch (const css::uno::Exception&) {
            // Properties that only make sense on the original (names, links) stay default.
        }
    }
    // Headers and footers are texts of their own: copy their content (from another document
    // only their text: a copy across documents crashes the server).
    for (const char* text : {"HeaderText", "HeaderTextLeft", "HeaderTextFirst", "FooterText",
                             "FooterTextLeft", "FooterTextFirst"}) {
        // Done after the properties, since a header has a text only once it is on. A text that is
        // absent on either side gives an empty reference and is passed over, and a failure with
        // one text does not stop the others.
        try {
            Reference<css::text::XTextCopy> in(
                source->getPropertyValue(OUString::createFromAscii(text)), UNO_QUERY);
            Reference<css::text::XTextCopy> out(
                copy->getPropertyValue(OUString::createFromAscii(text)), UNO_QUERY);
            if (in.is() && out.is() && model != fromModel) {
                Reference<css::text::XTextRange>(out, UNO_QUERY_THROW)
                    ->setString(Reference<css::text::XTextRange>(in, UNO_QUERY_THROW)->getString());
            } else if (in.is() && out.is()) {
                out->copyText(in);
            }
        } catch (const css::uno::Exception&) {
        }
    }
    return copy;
}

QString StyleWithGeometry(const Reference<css::frame::XModel>& model, const QString& style,
                          const PageGeometry& geometry) {
    auto styles = PageStyles(model);
    // Starting from the root keeps suffixes from piling up: a second change to "Standard {...}"
    // gives another style made from "Standard", not a copy of the copy.
    const QString root = RootOf(style);
    if (!styles->hasByName(ToOUString(root))) {
        return style;
    }
    Reference<css::beans::XPropertySet> rootStyle(styles->getByName(ToOUString(root)),
                                                  UNO_QUERY_THROW);
    // Going back to the root's own measures gives the root again, not a derived twin.
    if (GeometryOf(rootStyle) == geometry) {
        return root;
    }
    const QString name = root + Suffix(geometry);
    // Also ends the recursion below. If A is followed by B and B by A, the copy of A is in the
    // document before B is handled, so the way back to A finds it here.
    if (styles->hasByName(ToOUString(name))) {
        return name;
    }
    Reference<css::beans::XPropertySet> copy = CopyPageStyle(model, root, name);
    SetGeometry(copy, geometry);
    OUString follow;
    rootStyle->getPropertyValue("FollowStyle") >>= follow;
    // A style that follows itself must have a copy that follows itself, or the second page would
    // fall back to the old measures. Another follow style gets the same geometry, so a first page
    // and the pages after it change together.
    if (follow.isEmpty() || ToQString(follow) == root || !styles->hasByName(follow)) {
        copy->setPropertyValue("FollowStyle", Any(ToOUString(name)));
    } else {
        copy->setPropertyValue(
            "FollowStyle", Any(ToOUString(StyleWithGeometry(model, ToQString(follow), geometry))));
    }
    return name;
}

// A name the document does not have is answered, and cached, as portrait.
bool OpenDocument::IsLandscape(const QString& pageStyle) {
    auto it = landscape_.find(pageStyle);
    if (it != landscape_.end()) {
        return it->second;
    }
    bool landscape = false;
    auto styles = PageStyles(model);
    const OUString name = ToOUString(pageStyle);
    if (styles->hasByName(name)) {
        Reference<css::beans::XPropertySet> style(styles->getByName(name), UNO_QUERY_THROW);
        // The page's shape decides: a Word section may give a wide page size without saying
        // "landscape", and the server then reports it as portrait.
        sal_Int32 width = 0;
        sal_Int32 height = 0;
        style->getPropertyValue("Width") >>= width;
        style->getPropertyValue("Height") >>= height;
        style->getPropertyValue("IsLandscape") >>= landscape;
        // On a square page the shape says nothing, so the style's own flag stands.
        if (width != height) {
            landscape = width > height;
        }
    }
    landscape_[pageStyle] = landscape;
    return landscape;
}

void OpenDocument::SetStyleOrientation(const QString& styleName, bool landscape) {
    auto styles = PageStyles(model);
    Reference<css::beans::XPropertySet> style(styles->getByName(ToOUString(styleName)),
                                              UNO_QUERY_THROW);
    sal_Int32 width = 0;
    sal_Int32 height = 0;
    bool was = false;
    style->getPropertyValue("Width") >>= width;
    style->getPropertyValue("Height") >>= height;
    style->getPropertyValue("IsLandscape") >>= was;
    // Flag and shape must both agree already; for a square page the flag is enough.
    if (was == landscape && ((width > height) == landscape || width == height)) {
        return;  // nothing to lay out again
    }
    style->setPropertyValue("IsLandscape", Any(landscape));
    // Portrait 21000 by 29700 becomes 29700 by 21000. A page already wide but flagged portrait
    // gets the flag alone, since a swap would make it tall. Margins stay on their sides.
    if ((width > height) != landscape && width != height) {
        style->setPropertyValue("Width", Any(height));
        style->setPropertyValue("Height", Any(width));
    }
    // The cached answer is out of date now, and the walked page starts no longer count as those of
    // this version.
    landscape_.erase(styleName);
    pageStartsVersion_ = -1;
}

QString OpenDocument::StyleWithOrientation(const QString& styleName, bool landscape) {
    if (IsLandscape(styleName) == landscape) {
        return styleName;
    }
    auto styles = PageStyles(model);
    const QString name =
        styleName + (landscape ? QStringLiteral(" Landscape") : QStringLiteral(" Portrait"));
    const OUString uname = ToOUString(name);
    // A style of that name may have been turned since it was made, so its orientation is set again
    // before use. As with geometry, this also stops styles that follow one another in a circle
    // from recursing for ever.
    if (styles->hasByName(uname)) {
        SetStyleOrientation(name, landscape);
        return name;
    }
    Reference<css::beans::XPropertySet> source(styles->getByName(ToOUString(styleName)),
                                               UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> copy = CopyPageStyle(model, styleName, name);
    OUString follow;
    source->getPropertyValue("FollowStyle") >>= follow;
    // A copy of a self-following style follows itself; otherwise the follow style is turned as
    // well, so that the section's later pages match its first.
    if (follow.isEmpty() || ToQString(follow) == styleName) {
        copy->setPropertyValue("FollowStyle", Any(uname));
    } else if (styles->hasByName(follow)) {
        copy->setPropertyValue("FollowStyle",
                               Any(ToOUString(StyleWithOrientation(ToQString(follow), landscape))));
    }
    // Up to here the copy has the source's orientation; this turns it and swaps its sides.
    SetStyleOrientation(name, landscape);
    return name;
}

}  // namespace tobrane::automation::libreoffice
