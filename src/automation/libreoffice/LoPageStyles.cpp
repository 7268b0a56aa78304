#include "LoPageStyles.h"

#include "LoErrors.h"
#include "LoOpenDocument.h"

#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XTextCopy.hpp>

namespace tobrane::automation::libreoffice {

Reference<css::container::XNameContainer> PageStyles(const Reference<css::frame::XModel>& model) {
    Reference<css::style::XStyleFamiliesSupplier> families(model, UNO_QUERY_THROW);
    return Reference<css::container::XNameContainer>(
        families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
}

void GiveStylesOwnNames(const Reference<css::frame::XModel>& document,
                        const Reference<css::frame::XModel>& file) {
    const auto ours = PageStyles(document);
    const auto theirs = PageStyles(file);
    const auto names = theirs->getElementNames();
    for (const OUString& name : names) {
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
        // Renaming carries the paragraphs and follow-on styles that name it along.
        try {
            style->setName(free);
        } catch (const css::uno::RuntimeException&) {
            // A style the server will not rename is inserted as it is.
        }
    }
}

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
    if (was == landscape && ((width > height) == landscape || width == height)) {
        return;  // nothing to lay out again
    }
    style->setPropertyValue("IsLandscape", Any(landscape));
    if ((width > height) != landscape && width != height) {
        style->setPropertyValue("Width", Any(height));
        style->setPropertyValue("Height", Any(width));
    }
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
    if (styles->hasByName(uname)) {
        SetStyleOrientation(name, landscape);
        return name;
    }
    Reference<css::beans::XPropertySet> source(styles->getByName(ToOUString(styleName)),
                                               UNO_QUERY_THROW);
    Reference<css::lang::XMultiServiceFactory> factory(model, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> copy(
        factory->createInstance("com.sun.star.style.PageStyle"), UNO_QUERY_THROW);
    styles->insertByName(uname, Any(copy));
    copy.set(styles->getByName(uname), UNO_QUERY_THROW);
    for (const auto& property : source->getPropertySetInfo()->getProperties()) {
        if (property.Attributes & css::beans::PropertyAttribute::READONLY) {
            continue;
        }
        if (property.Name == "FollowStyle" || property.Name == "DisplayName") {
            continue;
        }
        try {
            copy->setPropertyValue(property.Name, source->getPropertyValue(property.Name));
        } catch (const css::uno::Exception&) {
            // Properties that only make sense on the original (names, links) stay default.
        }
    }
    // Headers and footers are texts of their own: copy their content.
    for (const char* text : {"HeaderText", "HeaderTextLeft", "HeaderTextFirst", "FooterText",
                             "FooterTextLeft", "FooterTextFirst"}) {
        try {
            Reference<css::text::XTextCopy> from(
                source->getPropertyValue(OUString::createFromAscii(text)), UNO_QUERY);
            Reference<css::text::XTextCopy> to(
                copy->getPropertyValue(OUString::createFromAscii(text)), UNO_QUERY);
            if (from.is() && to.is()) {
                to->copyText(from);
            }
        } catch (const css::uno::Exception&) {
        }
    }
    OUString follow;
    source->getPropertyValue("FollowStyle") >>= follow;
    if (follow.isEmpty() || ToQString(follow) == styleName) {
        copy->setPropertyValue("FollowStyle", Any(uname));
    } else if (styles->hasByName(follow)) {
        copy->setPropertyValue("FollowStyle",
                               Any(ToOUString(StyleWithOrientation(ToQString(follow), landscape))));
    }
    SetStyleOrientation(name, landscape);
    return name;
}

}  // namespace tobrane::automation::libreoffice
