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
    for (int i = last + 1; styles.isEmpty() && i < int(els.size()); ++i) {
        if (!els[i].isTable && !els[i].pageStyle.isEmpty()) {
            styles.insert(els[i].pageStyle);
        }
    }
    return styles;
}

class RangePageSetup : public PageSetup {
public:
    RangePageSetup(std::shared_ptr<OpenDocument> doc, int start, int end)
        : doc_(std::move(doc)), start_(start), end_(end) {}

    int Orientation() override {
        doc_->RequireOpen("PageSetup.Orientation");
        int result = wdOrientPortrait;
        doc_->workspace.link.Guarded(QStringLiteral("PageSetup.Orientation"), [&] {
            const Positions& p = doc_->BodyPositions();
            const int first = p.ElementAt(std::clamp(start_, 0, p.End()));
            int last = p.ElementAt(std::clamp(std::max(end_ - 1, start_), 0, p.End()));
            // A page ends with the break in front of the next page's paragraph: that paragraph
            // is not on it.
            const auto& els = p.Elements();
            if (last > first && !els[last].isTable && end_ <= els[last].textStart()) {
                --last;
            }
            result = Combine(*doc_, StylesOf(p, first, last));
        });
        return result;
    }

    void SetOrientation(int orientation) override {
        doc_->RequireOpen("PageSetup.SetOrientation");
        const bool landscape = orientation == wdOrientLandscape;
        doc_->workspace.link.Guarded(QStringLiteral("PageSetup.SetOrientation"), [&] {
            const Positions& p = doc_->BodyPositions();
            const auto& els = p.Elements();
            int at = p.ElementAt(std::clamp(start_, 0, p.End()));
            // The section begins where a page style is set, or at the start of the document.
            int section = at;
            while (section > 0 && els[section].pageDescName.isEmpty()) {
                --section;
            }
            QString style = els[section].pageDescName;
            if (style.isEmpty()) {
                const auto styles = StylesOf(p, section, section);
                style = styles.isEmpty() ? QStringLiteral("Standard") : *styles.begin();
            }
            const QString target = doc_->StyleWithOrientation(style, landscape);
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
            doc_->PageStylesEdited();
        });
    }

private:
    std::shared_ptr<OpenDocument> doc_;
    int start_;
    int end_;
};

class DocumentPageSetup : public PageSetup {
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
            const Positions& p = doc_->BodyPositions();
            QSet<QString> styles = StylesOf(p, 0, int(p.Elements().size()) - 1);
            // The pages after a first page use its follow style.
            Reference<css::style::XStyleFamiliesSupplier> families(doc_->model, UNO_QUERY_THROW);
            Reference<css::container::XNameAccess> pageStyles(
                families->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
            for (const QString& style : QSet<QString>(styles)) {
                if (!pageStyles->hasByName(ToOUString(style))) {
                    continue;
                }
                OUString follow;
                Reference<css::beans::XPropertySet>(pageStyles->getByName(ToOUString(style)),
                                                    UNO_QUERY_THROW)
                    ->getPropertyValue("FollowStyle") >>= follow;
                if (!follow.isEmpty() && pageStyles->hasByName(follow)) {
                    styles.insert(ToQString(follow));
                }
            }
            for (const QString& style : styles) {
                if (pageStyles->hasByName(ToOUString(style))) {
                    doc_->SetStyleOrientation(style, landscape);
                }
            }
            // The styles changed in place: the paragraphs keep their style names.
            doc_->PageStylesEdited();
        });
    }

private:
    std::shared_ptr<OpenDocument> doc_;
};

}  // namespace

std::unique_ptr<PageSetup> MakeRangePageSetup(std::shared_ptr<OpenDocument> doc, int start,
                                              int end) {
    return std::make_unique<RangePageSetup>(std::move(doc), start, end);
}

std::unique_ptr<PageSetup> MakeDocumentPageSetup(std::shared_ptr<OpenDocument> doc) {
    return std::make_unique<DocumentPageSetup>(std::move(doc));
}

}  // namespace tobrane::automation::libreoffice
