#include "LoWord97Lists.h"

#include "LoParagraphWalk.h"
#include "UnoHelpers.h"

#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XIndexReplace.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace tobrane::automation::libreoffice {

namespace {

bool AnyListStyleInUse(const Reference<css::container::XNameContainer>& styles) {
    for (const OUString& name : styles->getElementNames()) {
        Reference<css::style::XStyle> style(styles->getByName(name), UNO_QUERY);
        if (style.is() && style->isInUse()) {
            return true;
        }
    }
    return false;
}

// A new list style with the rules of `original`, its first level beginning at `start` (the
// rules' own start when negative); its name, or `original` where no copy could be made.
OUString CopyOfListStyle(const Reference<css::frame::XModel>& document,
                         const Reference<css::container::XNameContainer>& styles,
                         const OUString& original, sal_Int16 start) {
    OUString name;
    for (int k = 2;; ++k) {
        name = original + " (" + OUString::number(k) + ")";
        if (!styles->hasByName(name)) {
            break;
        }
    }
    Reference<css::beans::XPropertySet> from(styles->getByName(original), UNO_QUERY_THROW);
    Reference<css::container::XIndexReplace> rules;
    from->getPropertyValue("NumberingRules") >>= rules;
    Reference<css::lang::XMultiServiceFactory> factory(document, UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> copy(
        factory->createInstance("com.sun.star.style.NumberingStyle"), UNO_QUERY_THROW);
    styles->insertByName(name, Any(copy));
    // Level by level into the copy's own rules: given the original's rules whole, the copy
    // kept its default numbers (a bulleted list came out numbered).
    Reference<css::container::XIndexReplace> own;
    copy->getPropertyValue("NumberingRules") >>= own;
    if (!rules.is() || !own.is()) {
        styles->removeByName(name);
        return original;
    }
    try {
        for (sal_Int32 i = 0; i < std::min(rules->getCount(), own->getCount()); ++i) {
            css::uno::Sequence<css::beans::PropertyValue> level;
            rules->getByIndex(i) >>= level;
            for (sal_Int32 k = 0; i == 0 && start >= 0 && k < level.getLength(); ++k) {
                if (level[k].Name == "StartWith") {
                    level.getArray()[k].Value <<= start;
                }
            }
            own->replaceByIndex(i, Any(level));
        }
        copy->setPropertyValue("NumberingRules", Any(own));
    } catch (const css::lang::IllegalArgumentException&) {
        // Rules the copy will not take: the list stays as it is.
        styles->removeByName(name);
        return original;
    }
    return name;
}

// What a level of a list style shows, as text: its label's form, not its indents.
OUString LevelLook(const Reference<css::container::XNameContainer>& styles, const OUString& style,
                   sal_Int16 level) {
    Reference<css::beans::XPropertySet> props(styles->getByName(style), UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> rules;
    props->getPropertyValue("NumberingRules") >>= rules;
    if (!rules.is() || level < 0 || level >= rules->getCount()) {
        return {};
    }
    css::uno::Sequence<css::beans::PropertyValue> values;
    rules->getByIndex(level) >>= values;
    OUString look;
    for (const auto& p : values) {
        if (p.Name == "NumberingType" || p.Name == "ParentNumbering") {
            sal_Int16 n = 0;
            p.Value >>= n;
            look += p.Name + "=" + OUString::number(n) + ";";
        } else if (p.Name == "Prefix" || p.Name == "Suffix" || p.Name == "BulletChar" ||
                   p.Name == "ListFormat") {
            OUString text;
            p.Value >>= text;
            look += p.Name + "=" + text + ";";
        }
    }
    return look;
}

}  // namespace

int KeepListsApartForWord97(const Reference<css::frame::XModel>& document) {
    Reference<css::style::XStyleFamiliesSupplier> families(document, UNO_QUERY_THROW);
    Reference<css::container::XNameContainer> styles(
        families->getStyleFamilies()->getByName("NumberingStyles"), UNO_QUERY_THROW);
    if (!AnyListStyleInUse(styles)) {
        return 0;
    }
    css::uno::Sequence<OUString> names(5);
    auto* n = names.getArray();
    n[0] = "NumberingStyleName";
    n[1] = "ListId";
    n[2] = "NumberingLevel";
    n[3] = "ParaIsNumberingRestart";
    n[4] = "NumberingStartValue";
    std::map<OUString, int> restarts;    // per list: restarts of its first level so far
    std::set<OUString> stylesWithAList;  // styles whose first list keeps them
    // Per part of a list: the style it is written with, and the style that was copied from.
    std::map<OUString, std::pair<OUString, OUString>> styleOfPart;
    int given = 0;
    Reference<css::container::XEnumerationAccess> body(
        Reference<css::text::XTextDocument>(document, UNO_QUERY_THROW)->getText(), UNO_QUERY_THROW);
    // In reading order, cells included: the writer counts a list on through tables.
    ForEachParagraph(body, [&](const Any& item) {
        Reference<css::lang::XServiceInfo> info(item, UNO_QUERY);
        if (!info.is() || !info->supportsService("com.sun.star.text.Paragraph")) {
            return;
        }
        Reference<css::beans::XMultiPropertySet> props(info, UNO_QUERY_THROW);
        const auto values = props->getPropertyValues(names);
        OUString style;
        OUString list;
        sal_Int16 level = 0;
        bool restart = false;
        sal_Int16 start = -1;
        values[0] >>= style;
        values[1] >>= list;
        values[2] >>= level;
        values[3] >>= restart;
        values[4] >>= start;
        if (style.isEmpty() || list.isEmpty()) {
            return;
        }
        const bool restartsList = restart && level == 0;
        if (restartsList) {
            ++restarts[list];
        }
        // A part of a list is written with the style of its first paragraph: a list read
        // from a .docx may change styles at a restart.
        const OUString part = list + "\n" + OUString::number(restarts[list]);
        auto it = styleOfPart.find(part);
        if (it == styleOfPart.end()) {
            // The style's first list keeps it, unless it restarts at a number of its own.
            const bool keeps =
                stylesWithAList.insert(style).second && !(restartsList && start >= 0);
            const OUString written =
                keeps ? style : CopyOfListStyle(document, styles, style, restartsList ? start : -1);
            it = styleOfPart.emplace(part, std::make_pair(written, style)).first;
            given += written == style ? 0 : 1;
        }
        const auto& [written, copiedFrom] = it->second;
        Reference<css::beans::XPropertySet> paragraph(info, UNO_QUERY_THROW);
        // A paragraph whose level the part's style shows otherwise keeps its own style.
        if (written != style && (style == copiedFrom || LevelLook(styles, copiedFrom, level) ==
                                                            LevelLook(styles, style, level))) {
            paragraph->setPropertyValue("NumberingStyleName", Any(written));
            stylesWithAList.insert(written);
        }
        if (restartsList) {
            // Its list begins here now: a restart would be written as a list of its own again.
            paragraph->setPropertyValue("ParaIsNumberingRestart", Any(false));
        }
    });
    return given;
}

}  // namespace tobrane::automation::libreoffice
