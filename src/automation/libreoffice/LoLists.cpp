#include "LoLists.h"

#include "LoErrors.h"
#include "LoOpenDocument.h"
#include "LoParagraphWalk.h"

#include <com/sun/star/awt/FontDescriptor.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/TabStop.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/LabelFollow.hpp>
#include <com/sun/star/text/PositionAndSpaceMode.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>

#include <algorithm>
#include <map>
#include <optional>

namespace tobrane::automation::libreoffice {

namespace {

OUString LabelOf(const Reference<css::beans::XPropertySet>& para);

// Every paragraph of a text that carries a list label, nested texts (cells) included.
void CollectNumbered(const Reference<css::container::XEnumerationAccess>& text,
                     std::vector<std::pair<QString, Reference<css::text::XTextRange>>>& out) {
    css::uno::Sequence<OUString> names(2);
    names.getArray()[0] = "ListId";
    names.getArray()[1] = "ListLabelString";
    ForEachParagraph(text, [&](const Any& item) {
        Reference<css::beans::XMultiPropertySet> props(item, UNO_QUERY);
        Reference<css::text::XTextRange> para(item, UNO_QUERY);
        if (!props.is() || !para.is()) {
            return;
        }
        const auto values = props->getPropertyValues(names);
        OUString id;
        OUString label;
        values[0] >>= id;
        values[1] >>= label;
        if (label.isEmpty() && !id.isEmpty()) {
            label = LabelOf(Reference<css::beans::XPropertySet>(item, UNO_QUERY_THROW));
        }
        if (!label.isEmpty()) {
            out.emplace_back(ToQString(id), para);
        }
    });
}

// The label a paragraph shows: its rendered number, or the bullet of its list level (which
// the server does not report as a label).
OUString LabelOf(const Reference<css::beans::XPropertySet>& para) {
    OUString label;
    para->getPropertyValue("ListLabelString") >>= label;
    if (!label.isEmpty()) {
        return label;
    }
    bool counted = false;
    para->getPropertyValue("NumberingIsNumber") >>= counted;
    Reference<css::container::XIndexAccess> rules;
    sal_Int16 level = 0;
    para->getPropertyValue("NumberingRules") >>= rules;
    para->getPropertyValue("NumberingLevel") >>= level;
    if (!counted || !rules.is() || level < 0 || level >= rules->getCount()) {
        return label;
    }
    css::uno::Sequence<css::beans::PropertyValue> properties;
    rules->getByIndex(level) >>= properties;
    sal_Int16 type = -1;
    OUString bullet;
    for (const auto& p : properties) {
        if (p.Name == "NumberingType") {
            p.Value >>= type;
        } else if (p.Name == "BulletChar") {
            p.Value >>= bullet;
        }
    }
    return type == css::style::NumberingType::CHAR_SPECIAL ? bullet : label;
}

// A bullet (or picture) reads the same wherever a part begins: it stays the list's, drawn as
// the source draws it, in front of an empty paragraph too. As text, a bullet of a symbol font
// is a private character of that font, which the exports give otherwise than the source's.
// Only the paragraph a cleared document keeps loses it (it would show a lone bullet).
bool KeepsBullet(const Reference<css::beans::XPropertySet>& para, bool cleared) {
    Reference<css::container::XIndexAccess> rules;
    sal_Int16 level = 0;
    para->getPropertyValue("NumberingRules") >>= rules;
    para->getPropertyValue("NumberingLevel") >>= level;
    if (!rules.is() || level < 0 || level >= rules->getCount()) {
        return false;
    }
    css::uno::Sequence<css::beans::PropertyValue> properties;
    rules->getByIndex(level) >>= properties;
    for (const auto& p : properties) {
        sal_Int16 type = -1;
        if (p.Name == "NumberingType" && (p.Value >>= type)) {
            return (type == css::style::NumberingType::CHAR_SPECIAL ||
                    type == css::style::NumberingType::BITMAP) &&
                   !cleared;
        }
    }
    return false;
}

// The font of a bullet drawn from a symbol font's private characters, else empty.
QString SymbolBulletFont(const Reference<css::beans::XPropertySet>& para, const OUString& label) {
    bool privateUse = false;
    for (sal_Int32 i = 0; i < label.getLength(); ++i) {
        privateUse = privateUse || (label[i] >= 0xF000 && label[i] <= 0xF0FF);
    }
    if (!privateUse) {
        return {};
    }
    Reference<css::container::XIndexAccess> rules;
    sal_Int16 level = 0;
    para->getPropertyValue("NumberingRules") >>= rules;
    para->getPropertyValue("NumberingLevel") >>= level;
    if (!rules.is() || level < 0 || level >= rules->getCount()) {
        return {};
    }
    css::uno::Sequence<css::beans::PropertyValue> properties;
    rules->getByIndex(level) >>= properties;
    for (const auto& p : properties) {
        css::awt::FontDescriptor font;
        if (p.Name == "BulletFont" && (p.Value >>= font)) {
            return ToQString(font.Name);
        }
    }
    return {};
}

// The name of the body's table that holds a paragraph of a cell, through the tables it nests
// in; empty where none is found.
QString BodyTableOf(const Reference<css::beans::XPropertySet>& para) {
    Reference<css::beans::XPropertySet> table(para->getPropertyValue("TextTable"), UNO_QUERY);
    for (int depth = 0; table.is() && depth < 16; ++depth) {
        Reference<css::text::XTextContent> content(table, UNO_QUERY);
        Reference<css::beans::XPropertySet> anchor(
            content.is() ? content->getAnchor() : Reference<css::text::XTextRange>(), UNO_QUERY);
        Reference<css::beans::XPropertySet> outer(
            anchor.is() ? anchor->getPropertyValue("TextTable") : Any(), UNO_QUERY);
        if (!outer.is()) {
            return ToQString(Reference<css::container::XNamed>(table, UNO_QUERY_THROW)->getName());
        }
        table = outer;
    }
    return {};
}

// Where a list in label alignment places a paragraph it indents: its left and first-line
// indents, and where the tab after the label takes the text.
struct ListPlace {
    sal_Int32 left = 0;
    sal_Int32 firstLine = 0;
    sal_Int32 tab = 0;
};

bool SetsHere(const Reference<css::beans::XPropertyState>& state, const char* name) {
    return state->getPropertyState(OUString::createFromAscii(name)) ==
           css::beans::PropertyState_DIRECT_VALUE;
}

// Whether the server lays the paragraph out with its list level's indents: not where the
// paragraph has indents of its own; yes where it names its list itself; else the first of its
// styles, from its own up, that sets indents or a list decides.
bool ListIndentsApply(const Reference<css::frame::XModel>& model,
                      const Reference<css::beans::XPropertySet>& para) {
    Reference<css::beans::XPropertyState> state(para, UNO_QUERY);
    if (!state.is() || SetsHere(state, "ParaLeftMargin") ||
        SetsHere(state, "ParaFirstLineIndent")) {
        return false;
    }
    if (SetsHere(state, "NumberingStyleName")) {
        return true;
    }
    Reference<css::style::XStyleFamiliesSupplier> families(model, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> styles(
        families->getStyleFamilies()->getByName("ParagraphStyles"), UNO_QUERY_THROW);
    OUString name;
    para->getPropertyValue("ParaStyleName") >>= name;
    for (int depth = 0; depth < 32 && !name.isEmpty() && styles->hasByName(name); ++depth) {
        Reference<css::style::XStyle> style(styles->getByName(name), UNO_QUERY_THROW);
        Reference<css::beans::XPropertyState> own(style, UNO_QUERY_THROW);
        if (SetsHere(own, "ParaLeftMargin") || SetsHere(own, "ParaFirstLineIndent")) {
            return false;
        }
        if (SetsHere(own, "NumberingStyleName")) {
            return true;
        }
        name = style->getParentStyle();
    }
    return true;
}

std::optional<ListPlace> ListPlaceOf(const Reference<css::frame::XModel>& model,
                                     const Reference<css::beans::XPropertySet>& para) {
    if (!ListIndentsApply(model, para)) {
        return std::nullopt;
    }
    Reference<css::container::XIndexAccess> rules;
    sal_Int16 level = 0;
    para->getPropertyValue("NumberingRules") >>= rules;
    para->getPropertyValue("NumberingLevel") >>= level;
    if (!rules.is() || level < 0 || level >= rules->getCount()) {
        return std::nullopt;
    }
    css::uno::Sequence<css::beans::PropertyValue> properties;
    rules->getByIndex(level) >>= properties;
    sal_Int16 mode = -1;
    sal_Int16 follow = -1;
    sal_Int32 tab = 0;
    ListPlace place;
    for (const auto& p : properties) {
        if (p.Name == "PositionAndSpaceMode") {
            p.Value >>= mode;
        } else if (p.Name == "LabelFollowedBy") {
            p.Value >>= follow;
        } else if (p.Name == "ListtabStopPosition") {
            p.Value >>= tab;
        } else if (p.Name == "IndentAt") {
            p.Value >>= place.left;
        } else if (p.Name == "FirstLineIndent") {
            p.Value >>= place.firstLine;
        }
    }
    // A label that a space or nothing follows gets a tab all the same, as text: where it
    // takes the text nobody knows here, and the paragraph keeps the indents of its style.
    if (mode != css::text::PositionAndSpaceMode::LABEL_ALIGNMENT ||
        follow != css::text::LabelFollow::LISTTAB) {
        return std::nullopt;
    }
    // Without a list tab the label's tab goes to the indent, as in Word.
    place.tab = tab > place.left + place.firstLine ? tab : place.left;
    return place;
}

// The paragraph, out of its list, placed where the list placed it: its label (now text) at the
// first line's indent and its tab to where the list's went, so that its lines break as before.
void PlaceAsInList(const Reference<css::beans::XPropertySet>& para, const ListPlace& place,
                   bool tabsRelativeToIndent) {
    para->setPropertyValue("ParaLeftMargin", Any(place.left));
    para->setPropertyValue("ParaFirstLineIndent", Any(place.firstLine));
    const sal_Int32 labelAt = place.left + place.firstLine;
    const sal_Int32 origin = tabsRelativeToIndent ? place.left : 0;
    css::uno::Sequence<css::style::TabStop> stops;
    para->getPropertyValue("ParaTabStops") >>= stops;
    std::vector<css::style::TabStop> kept;
    for (const auto& stop : stops) {
        // The list's tab passed over the paragraph's stops between the label and its own.
        const sal_Int32 at = stop.Position + origin;
        if (at <= labelAt || at >= place.tab) {
            kept.push_back(stop);
        }
    }
    css::style::TabStop own;
    own.Position = place.tab - origin;
    own.Alignment = css::style::TabAlign_LEFT;
    own.DecimalChar = '.';
    own.FillChar = ' ';
    kept.push_back(own);
    std::sort(kept.begin(), kept.end(),
              [](const auto& a, const auto& b) { return a.Position < b.Position; });
    para->setPropertyValue("ParaTabStops", Any(css::uno::Sequence<css::style::TabStop>(
                                               kept.data(), sal_Int32(kept.size()))));
}

bool TabsRelativeToIndent(const Reference<css::frame::XModel>& model) {
    bool relative = true;
    try {
        Reference<css::lang::XMultiServiceFactory> factory(model, UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> settings(
            factory->createInstance("com.sun.star.document.Settings"), UNO_QUERY_THROW);
        settings->getPropertyValue("TabsRelativeToIndent") >>= relative;
    } catch (const css::uno::Exception&) {
    }
    return relative;
}

class LoList : public List {
public:
    // elements: the body element of each paragraph, -1 for one inside a table.
    LoList(std::shared_ptr<OpenDocument> doc,
           std::vector<Reference<css::text::XTextRange>> paragraphs, std::vector<int> elements,
           int structure)
        : doc_(std::move(doc)),
          paragraphs_(std::move(paragraphs)),
          elements_(std::move(elements)),
          structure_(structure) {}
    void ConvertNumbersToText() override {
        doc_->RequireOpen("List.ConvertNumbersToText");
        doc_->workspace.link.Guarded(QStringLiteral("List.ConvertNumbersToText"), [&] {
            doc_->WalkBeforeLabels();
            // Labels first: they are counted over the whole list, and change as it loses them.
            const Positions& body = doc_->BodyPositions();
            const bool cleared = body.Elements().size() == 1 && !body.Elements()[0].isTable &&
                                 body.Elements()[0].textLength() == 0;
            std::vector<OUString> labels;
            for (const auto& para : paragraphs_) {
                Reference<css::beans::XPropertySet> props(para, UNO_QUERY_THROW);
                labels.push_back(KeepsBullet(props, cleared) ? OUString() : LabelOf(props));
            }
            std::optional<bool> relativeTabs;
            for (size_t i = 0; i < paragraphs_.size(); ++i) {
                if (labels[i].isEmpty()) {
                    continue;
                }
                const auto& para = paragraphs_[i];
                Reference<css::beans::XPropertySet> props(para, UNO_QUERY_THROW);
                // Keep the indent the list gave the paragraph.
                const std::optional<ListPlace> place = ListPlaceOf(doc_->model, props);
                Any left = props->getPropertyValue("ParaLeftMargin");
                Any firstLine = props->getPropertyValue("ParaFirstLineIndent");
                const QString bulletFont = SymbolBulletFont(props, labels[i]);
                para->getText()->insertString(para->getStart(), labels[i] + "\t", false);
                if (!bulletFont.isEmpty()) {
                    // A bullet from a symbol font reads as that font's character.
                    Reference<css::text::XTextCursor> label =
                        para->getText()->createTextCursorByRange(para->getStart());
                    label->goRight(sal_Int16(labels[i].getLength()), true);
                    Reference<css::beans::XPropertySet>(label, UNO_QUERY_THROW)
                        ->setPropertyValue("CharFontName", Any(ToOUString(bulletFont)));
                }
                TakeOutOfList(props);
                if (!LabelOf(props).isEmpty()) {
                    props->setPropertyValue("NumberingIsNumber", Any(false));
                }
                if (place) {
                    if (!relativeTabs) {
                        relativeTabs = TabsRelativeToIndent(doc_->model);
                    }
                    PlaceAsInList(props, *place, *relativeTabs);
                } else {
                    props->setPropertyValue("ParaLeftMargin", left);
                    props->setPropertyValue("ParaFirstLineIndent", firstLine);
                }
                if (elements_[i] >= 0) {
                    doc_->LabelInserted(elements_[i], labels[i].getLength() + 1);
                } else {
                    doc_->LabelInCell(BodyTableOf(props));
                }
            }
            // Body paragraphs only gained their labels: patch them in rather than read the
            // whole document again.
            const bool patch = doc_->HasPositions() && doc_->structure == structure_ &&
                               std::find(elements_.begin(), elements_.end(), -1) == elements_.end();
            if (!patch) {
                doc_->Edited();
                doc_->LabelsDone();
                return;
            }
            for (size_t i = 0; i < paragraphs_.size(); ++i) {
                if (labels[i].isEmpty()) {
                    continue;
                }
                const BodyElement& el = doc_->BodyPositions().Elements()[elements_[i]];
                const QString text = el.ParagraphText();
                doc_->Patched(elements_[i], elements_[i],
                              ToQString(labels[i]) + QChar('\t') + text);
                doc_->LeftList(elements_[i]);
            }
            doc_->LabelsDone();
        });
    }

private:
    std::shared_ptr<OpenDocument> doc_;
    std::vector<Reference<css::text::XTextRange>> paragraphs_;
    std::vector<int> elements_;
    int structure_;
};

bool AnyListStyleInUse(const Reference<css::frame::XModel>& model) {
    Reference<css::style::XStyleFamiliesSupplier> families(model, UNO_QUERY_THROW);
    Reference<css::container::XIndexAccess> styles(
        families->getStyleFamilies()->getByName("NumberingStyles"), UNO_QUERY);
    if (!styles.is()) {
        return true;
    }
    for (sal_Int32 i = 0; i < styles->getCount(); ++i) {
        Reference<css::style::XStyle> style(styles->getByIndex(i), UNO_QUERY);
        if (style.is() && style->isInUse()) {
            return true;
        }
    }
    return false;
}

class LoLists : public Lists {
public:
    explicit LoLists(std::shared_ptr<OpenDocument> doc) : doc_(std::move(doc)) {
        doc_->workspace.link.Guarded(QStringLiteral("Lists"), [&] {
            // Body paragraphs come with the positions; only table cells are read here.
            const Positions& p = doc_->BodyPositions();
            structure_ = doc_->structure;
            std::map<QString, size_t> index;
            auto add = [&](const QString& id, const Reference<css::text::XTextRange>& para,
                           int element) {
                auto it = index.find(id);
                if (it == index.end()) {
                    it = index.emplace(id, lists_.size()).first;
                    lists_.emplace_back();
                    elements_.emplace_back();
                }
                lists_[it->second].push_back(para);
                elements_[it->second].push_back(element);
            };
            // Reading every cell is slow: only when some list style is in use at all.
            const bool cellsMayHoldLists = AnyListStyleInUse(doc_->model);
            for (size_t i = 0; i < p.Elements().size(); ++i) {
                const BodyElement& el = p.Elements()[i];
                if (el.isTable && !cellsMayHoldLists) {
                    continue;
                }
                if (el.isTable) {
                    std::vector<std::pair<QString, Reference<css::text::XTextRange>>> inCells;
                    for (const QStringList& row : el.rowCells) {
                        for (const QString& name : row) {
                            Reference<css::container::XEnumerationAccess> cell(
                                el.table->getCellByName(ToOUString(name)), UNO_QUERY);
                            if (cell.is()) {
                                CollectNumbered(cell, inCells);
                            }
                        }
                    }
                    for (auto& [id, para] : inCells) {
                        add(id, para, -1);
                    }
                    continue;
                }
                QString label = el.listLabel;
                if (label.isEmpty() && !el.listId.isEmpty()) {
                    label = ToQString(LabelOf(
                        Reference<css::beans::XPropertySet>(el.Paragraph(), UNO_QUERY_THROW)));
                }
                if (!label.isEmpty()) {
                    add(el.listId, el.Paragraph(), int(i));
                }
            }
        });
    }
    int Count() override {
        doc_->RequireOpen("Lists.Count");
        return int(lists_.size());
    }
    std::unique_ptr<automation::List> Item(int index) override {
        doc_->RequireOpen("Lists.Item");
        if (index < 1 || index > int(lists_.size())) {
            throw AutomationError(ErrorKind::CallFailed,
                                  QStringLiteral("Lists.Item(%1): out of range").arg(index));
        }
        return std::make_unique<LoList>(doc_, lists_[index - 1], elements_[index - 1], structure_);
    }

private:
    std::shared_ptr<OpenDocument> doc_;
    std::vector<std::vector<Reference<css::text::XTextRange>>> lists_;
    std::vector<std::vector<int>> elements_;
    int structure_ = 0;
};

}  // namespace

void TakeOutOfList(const Reference<css::uno::XInterface>& paragraph) {
    Reference<css::beans::XPropertySet> props(paragraph, UNO_QUERY_THROW);
    props->setPropertyValue("NumberingStyleName", Any(OUString()));
    props->setPropertyValue("NumberingRules", Any());
}

std::unique_ptr<Lists> MakeLists(std::shared_ptr<OpenDocument> doc) {
    return std::make_unique<LoLists>(std::move(doc));
}

}  // namespace tobrane::automation::libreoffice
