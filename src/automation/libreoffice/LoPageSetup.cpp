/*
 * Reads and writes paper size, margins and orientation for a stretch of the body or for the whole
 * document, by way of the page styles its elements use. Both kinds take the element list from
 * BodyPositions, pick page styles from it and do their server work inside a guarded call. The
 * range kind finds the section holding its start, derives a style with the new values and hangs it
 * on the section's first element. The document kind alters the styles in place, so no section
 * changes its style name. Callers deal in points, the styles in server units.
 */
#include "LoPageSetup.h"

#include "LoErrors.h"
#include "LoPageStyles.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>

#include <QSet>

#include <algorithm>

namespace tobrane::automation::libreoffice {

namespace {

// An empty set counts as portrait, since neither flag gets set. With one wide style and one tall
// style both flags are set and the answer is kMixedOrientation.
int Combine(OpenDocument& doc, const QSet<QString>& styles) {
    bool landscape = false;
    bool portrait = false;
    for (const QString& style : styles) {
        (doc.IsLandscape(style) ? landscape : portrait) = true;
    }
    if (landscape && portrait) {
        return kMixedOrientation;
    }
    return landscape ? wdOrientLandscape : wdOrientPortrait;
}

// The page styles of the paragraphs in [first, last]; a range of table rows only takes the
// style of the paragraph after the table.
QSet<QString> StylesOf(const Positions& p, int first, int last) {
    QSet<QString> styles;
    const auto& els = p.Elements();
    for (int i = first; i <= last; ++i) {
        if (!els[i].isTable && !els[i].pageStyle.isEmpty()) {
            styles.insert(els[i].pageStyle);
        }
    }
    // Runs only while nothing was found, so it stops at the first later paragraph that names a
    // style. Where the body ends in the range's tables the set stays empty, and callers must cope
    // with that.
    for (int i = last + 1; styles.isEmpty() && i < int(els.size()); ++i) {
        if (!els[i].isTable && !els[i].pageStyle.isEmpty()) {
            styles.insert(els[i].pageStyle);
        }
    }
    return styles;
}

// The element that starts the section holding element `at`, and its page style.
std::pair<int, QString> SectionStyle(const Positions& p, int at) {
    // A section begins at an element that names a page style of its own. With names at elements 0
    // and 5, element 8 walks back 7, 6, 5 and stops there; element 3 ends at 0, which counts as a
    // start even without a name.
    const auto& els = p.Elements();
    int section = at;
    while (section > 0 && els[section].pageDescName.isEmpty()) {
        --section;
    }
    QString style = els[section].pageDescName;
    // Element 0 may carry no name. Then the style its page is laid out with stands in, or for a
    // table that of the first paragraph after it. StylesOf returns at most one name for a single
    // element, so begin() is the whole answer.
    if (style.isEmpty()) {
        const auto styles = StylesOf(p, section, section);
        style = styles.isEmpty() ? QStringLiteral("Standard") : *styles.begin();
    }
    return {section, style};
}

// Throws where the document has no style of that name, so a name that may be missing is checked
// with hasByName first.
Reference<css::beans::XPropertySet> StyleNamed(OpenDocument& doc, const QString& name) {
    return Reference<css::beans::XPropertySet>(PageStyles(doc.model)->getByName(ToOUString(name)),
                                               UNO_QUERY_THROW);
}

// Every page style the body uses, with the styles of the pages after their first.
QSet<QString> UsedStyles(OpenDocument& doc, const Positions& p) {
    QSet<QString> styles = StylesOf(p, 0, int(p.Elements().size()) - 1);
    auto pageStyles = PageStyles(doc.model);
    // Goes over a copy because the loop inserts into `styles`. A first-page style followed by
    // another brings that other one in, though no paragraph may name it.
    for (const QString& style : QSet<QString>(styles)) {
        if (!pageStyles->hasByName(ToOUString(style))) {
            continue;
        }
        OUString follow;
        StyleNamed(doc, style)->getPropertyValue("FollowStyle") >>= follow;
        if (!follow.isEmpty() && pageStyles->hasByName(follow)) {
            styles.insert(ToQString(follow));
        }
    }
    // Names without a style behind them are dropped here, so that the callers can look each one up
    // without an exception cutting their loop short.
    QSet<QString> existing;
    for (const QString& style : styles) {
        if (pageStyles->hasByName(ToOUString(style))) {
            existing.insert(style);
        }
    }
    return existing;
}

// ValueOf hands out a reference into the geometry, hence the local copy that is not const. Margins
// come out with header or footer included, as GeometryOf adds them.
double ValueIn(OpenDocument& doc, const QString& style, PageValue value) {
    PageGeometry g = GeometryOf(StyleNamed(doc, style));
    return ToPoints(ValueOf(g, value));
}

// Word's paper and margin members, each through one reader and one writer.
class PageValues : public PageSetup {
public:
    double PageWidth() override { return Get("PageSetup.PageWidth", PageValue::Width); }
    double PageHeight() override { return Get("PageSetup.PageHeight", PageValue::Height); }
    double TopMargin() override { return Get("PageSetup.TopMargin", PageValue::Top); }
    double BottomMargin() override { return Get("PageSetup.BottomMargin", PageValue::Bottom); }
    double LeftMargin() override { return Get("PageSetup.LeftMargin", PageValue::Left); }
    double RightMargin() override { return Get("PageSetup.RightMargin", PageValue::Right); }
    void SetPageWidth(double v) override { Set("PageSetup.SetPageWidth", PageValue::Width, v); }
    void SetPageHeight(double v) override { Set("PageSetup.SetPageHeight", PageValue::Height, v); }
    void SetTopMargin(double v) override { Set("PageSetup.SetTopMargin", PageValue::Top, v); }
    void SetBottomMargin(double v) override {
        Set("PageSetup.SetBottomMargin", PageValue::Bottom, v);
    }
    void SetLeftMargin(double v) override { Set("PageSetup.SetLeftMargin", PageValue::Left, v); }
    void SetRightMargin(double v) override { Set("PageSetup.SetRightMargin", PageValue::Right, v); }

protected:
    // `what` is the member's name as RequireOpen and the guarded call receive it. Values cross
    // this boundary in points; the subclasses convert.
    virtual double Get(const char* what, PageValue value) = 0;
    virtual void Set(const char* what, PageValue value, double points) = 0;
};

// Holds the document and two body positions as given at construction. They are not moved along by
// later edits, so each use clamps them to the body as it then stands.
class RangePageSetup : public PageValues {
public:
    RangePageSetup(std::shared_ptr<OpenDocument> doc, int start, int end)
        : doc_(std::move(doc)), start_(start), end_(end) {}

    int Orientation() override {
        doc_->RequireOpen("PageSetup.Orientation");
        int result = wdOrientPortrait;
        doc_->workspace.link.Guarded(QStringLiteral("PageSetup.Orientation"), [&] {
            const Positions& p = doc_->BodyPositions();
            // The range is half open, so its last position is end_ - 1. For an empty range, say 10
            // to 10, max(9, 10) keeps the lookup at 10 instead of the position before it.
            const int first = p.ElementAt(std::clamp(start_, 0, p.End()));
            int last = p.ElementAt(std::clamp(std::max(end_ - 1, start_), 0, p.End()));
            // A page ends with the break in front of the next page's paragraph: that paragraph
            // is not on it.
            const auto& els = p.Elements();
            // If a paragraph's text starts at 41 and the range ends at 41, position 40 already
            // lies in that paragraph, but none of its text is covered, so it is left out. The test
            // last > first keeps at least one element.
            if (last > first && !els[last].isTable && end_ <= els[last].textStart()) {
                --last;
            }
            result = Combine(*doc_, StylesOf(p, first, last));
        });
        return result;
    }

    void SetOrientation(int orientation) override {
        doc_->RequireOpen("PageSetup.SetOrientation");
        // Any value other than wdOrientLandscape is taken as portrait.
        const bool landscape = orientation == wdOrientLandscape;
        doc_->workspace.link.Guarded(QStringLiteral("PageSetup.SetOrientation"), [&] {
            const Positions& p = doc_->BodyPositions();
            // Both parts are copies, so they stay valid when UseStyle reports an edit and the
            // positions change.
            const auto [section, style] =
                SectionStyle(p, p.ElementAt(std::clamp(start_, 0, p.End())));
            UseStyle(section, doc_->StyleWithOrientation(style, landscape));
        });
    }

private:
    // Answers for the section holding the start alone; unlike Orientation, it does not compare the
    // sections a range runs through.
    double Get(const char* what, PageValue value) override {
        doc_->RequireOpen(what);
        double result = 0;
        doc_->workspace.link.Guarded(QString::fromLatin1(what), [&] {
            const Positions& p = doc_->BodyPositions();
            const auto [section, style] =
                SectionStyle(p, p.ElementAt(std::clamp(start_, 0, p.End())));
            result = ValueIn(*doc_, style, value);
        });
        return result;
    }

    // The section gets a page style of its own with the new value; other sections that
    // shared its style keep theirs.
    void Set(const char* what, PageValue value, double points) override {
        doc_->RequireOpen(what);
        doc_->workspace.link.Guarded(QString::fromLatin1(what), [&] {
            const Positions& p = doc_->BodyPositions();
            const auto [section, style] =
                SectionStyle(p, p.ElementAt(std::clamp(start_, 0, p.End())));
            PageGeometry g = GeometryOf(StyleNamed(*doc_, style));
            // Compared after rounding to server units, so 72 and 72.01 points are both 2540 and
            // the second one makes no new style. The return leaves just the lambda.
            const sal_Int32 units = ToServerUnits(points);
            if (ValueOf(g, value) == units) {
                return;
            }
            ValueOf(g, value) = units;
            UseStyle(section, StyleWithGeometry(doc_->model, style, g));
        });
    }

    // The style the seven calls end with, made once: one at a time, each made a style of its
    // own (headers and footers copied) and read the section again.
    void SetPage(const Page& page) override {
        doc_->RequireOpen("PageSetup.SetPage");
        const bool landscape = page.orientation == wdOrientLandscape;
        doc_->workspace.link.Guarded(QStringLiteral("PageSetup.SetPage"), [&] {
            const Positions& p = doc_->BodyPositions();
            const auto [section, style] =
                SectionStyle(p, p.ElementAt(std::clamp(start_, 0, p.End())));
            // Orientation comes first, so the sizes are compared with the style already turned. If
            // they match, that style is used as it is. If not, a style is derived from it, and its
            // landscape flag then follows the given width and height.
            const QString oriented = doc_->StyleWithOrientation(style, landscape);
            const PageGeometry now = GeometryOf(StyleNamed(*doc_, oriented));
            PageGeometry g = now;
            g.width = ToServerUnits(page.width);
            g.height = ToServerUnits(page.height);
            g.top = ToServerUnits(page.top);
            g.bottom = ToServerUnits(page.bottom);
            g.left = ToServerUnits(page.left);
            g.right = ToServerUnits(page.right);
            UseStyle(section, g == now ? oriented : StyleWithGeometry(doc_->model, oriented, g));
        });
    }

    // Puts the style on the section's first element. Writing PageDescName is an edit that costs
    // the positions from there on, so it is left out where the name is already in place.
    void UseStyle(int section, const QString& target) {
        const auto& els = doc_->BodyPositions().Elements();
        if (target != els[section].pageDescName) {
            Reference<css::beans::XPropertySet> props(
                els[section].isTable
                    ? Reference<css::uno::XInterface>(els[section].table, UNO_QUERY)
                    : Reference<css::uno::XInterface>(els[section].Paragraph(), UNO_QUERY),
                UNO_QUERY_THROW);
            props->setPropertyValue("PageDescName", Any(ToOUString(target)));
            // The section's elements change page style; those before it do not.
            doc_->EditedFrom(section);
        }
        // Needed even when the name stayed the same: StyleWithOrientation may have turned an
        // existing style in place, which outdates the cached orientations and the walked page
        // starts.
        doc_->PageStylesEdited();
    }

    std::shared_ptr<OpenDocument> doc_;
    int start_;
    int end_;
};

// Works on the styles themselves and leaves the elements alone, so the positions need no new
// reading after a change.
class DocumentPageSetup : public PageValues {
public:
    explicit DocumentPageSetup(std::shared_ptr<OpenDocument> doc) : doc_(std::move(doc)) {}

    int Orientation() override {
        doc_->RequireOpen("PageSetup.Orientation");
        int result = wdOrientPortrait;
        doc_->workspace.link.Guarded(QStringLiteral("PageSetup.Orientation"), [&] {
            const Positions& p = doc_->BodyPositions();
            result = Combine(*doc_, StylesOf(p, 0, int(p.Elements().size()) - 1));
        });
        return result;
    }

    void SetOrientation(int orientation) override {
        doc_->RequireOpen("PageSetup.SetOrientation");
        const bool landscape = orientation == wdOrientLandscape;
        doc_->workspace.link.Guarded(QStringLiteral("PageSetup.SetOrientation"), [&] {
            // UsedStyles brings in the follow styles too; without them the pages after a section's
            // first could keep their old orientation.
            for (const QString& style : UsedStyles(*doc_, doc_->BodyPositions())) {
                doc_->SetStyleOrientation(style, landscape);
            }
            // The styles changed in place: the paragraphs keep their style names.
            doc_->PageStylesEdited();
        });
    }

private:
    // The first section's value.
    double Get(const char* what, PageValue value) override {
        doc_->RequireOpen(what);
        double result = 0;
        doc_->workspace.link.Guarded(QString::fromLatin1(what), [&] {
            result = ValueIn(*doc_, SectionStyle(doc_->BodyPositions(), 0).second, value);
        });
        return result;
    }

    // Every section: their styles change in place.
    void Set(const char* what, PageValue value, double points) override {
        doc_->RequireOpen(what);
        doc_->workspace.link.Guarded(QString::fromLatin1(what), [&] {
            // Each style's geometry is read afresh and one field replaced, so sections of unlike
            // size keep their other values. SetGeometry skips styles that already have the value.
            for (const QString& style : UsedStyles(*doc_, doc_->BodyPositions())) {
                const auto props = StyleNamed(*doc_, style);
                PageGeometry g = GeometryOf(props);
                ValueOf(g, value) = ToServerUnits(points);
                SetGeometry(props, g);
            }
            doc_->PageStylesEdited();
        });
    }

    std::shared_ptr<OpenDocument> doc_;
};

}  // namespace

// The positions are taken unchecked here; they are clamped when a member is called.
std::unique_ptr<PageSetup> MakeRangePageSetup(std::shared_ptr<OpenDocument> doc, int start,
                                              int end) {
    return std::make_unique<RangePageSetup>(std::move(doc), start, end);
}

std::unique_ptr<PageSetup> MakeDocumentPageSetup(std::shared_ptr<OpenDocument> doc) {
    return std::make_unique<DocumentPageSetup>(std::move(doc));
}

}  // namespace tobrane::automation::libreoffice
