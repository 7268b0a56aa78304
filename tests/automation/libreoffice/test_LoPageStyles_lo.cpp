// Page styles on a real LibreOffice: orientation per range, and a file appended in a new
// section of the other orientation.

#include "LoDocumentFixtures.h"

#include "automation/AutomationError.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "automation/libreoffice/LoApplication.h"
#include "automation/libreoffice/LoBodyScan.h"
#include "automation/libreoffice/LoBodyScanByCalls.h"
#include "automation/libreoffice/LoErrors.h"
#include "automation/libreoffice/LoPageStyles.h"
#include "automation/libreoffice/UnoHelpers.h"
#include "support/TempTree.h"

#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace tobrane::automation::libreoffice::lotest {
namespace {

TEST(LoPageStyles, OrientationIsReadPerRangeAndWrittenToParts) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tmp;
    const QString source = LandscapeSecond(tmp, "orient.docx");
    auto doc = App().Documents().Open(source, true);
    const auto pages = WalkPages(*doc);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(doc->Range(pages[0].first, pages[0].second)->PageSetup()->Orientation(),
              wdOrientPortrait);
    EXPECT_EQ(doc->Range(pages[1].first, pages[1].second)->PageSetup()->Orientation(),
              wdOrientLandscape);
    EXPECT_EQ(doc->Content()->PageSetup()->Orientation(), 9999999);
    EXPECT_EQ(doc->PageSetup()->Orientation(), 9999999);
    doc->Close(false);

    const QStringList parts = Split(source, tmp.mkdir("parts"), 1);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_FALSE(Pdf(parts[0]).firstLandscape);
    EXPECT_TRUE(Pdf(parts[1]).firstLandscape);
    auto part = App().Documents().Open(parts[1], true);
    EXPECT_EQ(part->PageSetup()->Orientation(), wdOrientLandscape);
    part->Close(false);

    // Word sections that give a wide page size without the word "landscape" (the server's
    // own flag then says portrait) are landscape to the reader.
    auto wide = App().Documents().Open(CorpusFile("poi__60329.docx"), true);
    EXPECT_EQ(wide->PageSetup()->Orientation(), wdOrientLandscape);
    wide->Close(false);
}

// The merge run's steps: a next-page break with the source's orientation, then the file.

TEST(LoPageStyles, MergeStepsAppendAFileInANewLandscapeSection) {
    TempTree tmp;
    const QString first = TwoPagesWithBreak(tmp, "first.docx");
    Writer w;
    w.Para(QStringLiteral("wide content"), "PageDescName", Any(OUString("Landscape")));
    const QString second = w.Save(tmp.file("second.doc"));
    const QString target = tmp.file("merged.docx");

    auto& sel = App().Selection();
    auto doc = App().Documents().Open(first);
    doc->SaveAs(target, wdFormatXMLDocument);
    EXPECT_EQ(doc->FullName(), target);
    sel.EndKey(wdStory);
    sel.InsertBreak(wdSectionBreakNextPage);
    sel.SetStart(sel.End() + 1);
    const int s = sel.Start();
    const int e = doc->Content()->End();
    doc->Range(s, e)->PageSetup()->SetOrientation(wdOrientLandscape);
    doc->Range(s, e)->InsertFile(second);
    doc->Save();
    doc->Close();

    EXPECT_EQ(BodyText(target), BodyText(first) + BodyText(second));
    const PdfInfo pdf = Pdf(target);
    EXPECT_EQ(pdf.pages, 3);
    EXPECT_FALSE(pdf.firstLandscape);
    EXPECT_TRUE(pdf.lastLandscape);

    // Without the break the file follows on the last page.
    auto again = App().Documents().Open(target);
    sel.EndKey(wdStory);
    again->Range(sel.Start(), again->Content()->End())->InsertFile(first);
    again->Save();
    again->Close();
    EXPECT_EQ(BodyText(target), BodyText(first) + BodyText(second) + BodyText(first));
}

// The page setup of a new section in one call comes out as the seven calls of the merge leave
// it, as stored too.
TEST(LoPageStyles, APageSetInOneCallIsTheOneTheSevenCallsGive) {
    TempTree tmp;
    const QString first = TwoPagesWithBreak(tmp, "first.docx");
    const struct {
        const char* name;
        PageSetup::Page page;
    } cases[] = {
        {"Letter, landscape", {wdOrientLandscape, 792, 612, 54, 54, 72, 72}},
        {"a size of its own", {wdOrientPortrait, 400, 700, 20, 30, 40, 50}},
    };
    // The last section's orientation, paper and margins.
    const auto lastSection = [](Document& doc) {
        const int end = doc.Content()->End();
        auto setup = doc.Range(end - 1, end)->PageSetup();
        return std::vector<double>{double(setup->Orientation()), setup->PageWidth(),
                                   setup->PageHeight(),          setup->TopMargin(),
                                   setup->BottomMargin(),        setup->LeftMargin(),
                                   setup->RightMargin()};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto run = [&](bool oneCall) {
            const QString target = tmp.file(oneCall ? "one.docx" : "seven.docx");
            auto doc = App().Documents().Open(first);
            doc->SaveAs(target, wdFormatXMLDocument);
            auto& sel = App().Selection();
            sel.EndKey(wdStory);
            sel.InsertBreak(wdSectionBreakNextPage);
            sel.SetStart(sel.End() + 1);
            auto setup = doc->Range(sel.Start(), doc->Content()->End())->PageSetup();
            if (oneCall) {
                setup->SetPage(c.page);
            } else {
                setup->SetOrientation(c.page.orientation);
                setup->SetPageWidth(c.page.width);
                setup->SetPageHeight(c.page.height);
                setup->SetTopMargin(c.page.top);
                setup->SetBottomMargin(c.page.bottom);
                setup->SetLeftMargin(c.page.left);
                setup->SetRightMargin(c.page.right);
            }
            const std::vector<double> set = lastSection(*doc);
            doc->Save();
            doc->Close();
            auto stored = App().Documents().Open(target, true);
            const std::vector<double> reopened = lastSection(*stored);
            stored->Close(false);
            return std::make_pair(set, reopened);
        };
        const auto seven = run(false);
        const auto one = run(true);
        // The server keeps hundredths of a millimetre.
        const std::vector<double> asked{double(c.page.orientation),
                                        c.page.width,
                                        c.page.height,
                                        c.page.top,
                                        c.page.bottom,
                                        c.page.left,
                                        c.page.right};
        ASSERT_EQ(seven.first.size(), asked.size());
        for (std::size_t i = 0; i < asked.size(); ++i) {
            EXPECT_NEAR(seven.first[i], asked[i], 0.05) << i;
        }
        EXPECT_EQ(one, seven);
    }
}

// A file's own sections come along: each of its section breaks still starts a new page with
// that section's page style (the server's Word filters drop them when they insert).

// A copied page style looks like its original in every property that can be set: paper,
// margins, header and footer with their heights and texts, columns, background.

TEST(LoPageStyles, CopyOfAPageStyleHasEveryPropertyOfTheOriginal) {
    Writer w;
    w.Para(QStringLiteral("body"));
    Reference<css::frame::XModel> model(w.Doc(), UNO_QUERY_THROW);
    Reference<css::beans::XPropertySet> original(PageStyles(model)->getByName("Standard"),
                                                 UNO_QUERY_THROW);
    const std::pair<const char*, Any> settings[] = {
        {"Width", Any(sal_Int32(33274))},
        {"Height", Any(sal_Int32(27940))},
        {"IsLandscape", Any(true)},
        {"LeftMargin", Any(sal_Int32(1234))},
        {"RightMargin", Any(sal_Int32(2345))},
        {"TopMargin", Any(sal_Int32(1111))},
        {"BottomMargin", Any(sal_Int32(999))},
        {"HeaderIsOn", Any(true)},
        {"HeaderHeight", Any(sal_Int32(1500))},
        {"FooterIsOn", Any(true)},
        {"FooterBodyDistance", Any(sal_Int32(321))},
        {"BackColor", Any(sal_Int32(0x336699))},
    };
    for (const auto& [name, value] : settings) {
        original->setPropertyValue(OUString::createFromAscii(name), value);
    }
    Reference<css::text::XText>(original->getPropertyValue("HeaderText"), UNO_QUERY_THROW)
        ->setString("header words");
    Reference<css::text::XText>(original->getPropertyValue("FooterText"), UNO_QUERY_THROW)
        ->setString("footer words");

    Reference<css::beans::XPropertySet> copy = CopyPageStyle(model, "Standard", "Copied");
    for (const auto& property : original->getPropertySetInfo()->getProperties()) {
        if ((property.Attributes & css::beans::PropertyAttribute::READONLY) ||
            property.Name == "FollowStyle" || property.Name == "DisplayName") {
            continue;
        }
        // Names of the document's gradient, hatch and bitmap tables, unused without a fill.
        if (property.Name.indexOf("Fill") >= 0 &&
            (property.Name.endsWith("Name") ||
             property.Name.endsWith("FillTransparenceGradient"))) {
            continue;
        }
        SCOPED_TRACE(ToQString(property.Name).toStdString());
        const Any a = original->getPropertyValue(property.Name);
        const Any b = copy->getPropertyValue(property.Name);
        if (a.getValueTypeClass() == css::uno::TypeClass_INTERFACE) {
            Reference<css::text::XText> ta(a, UNO_QUERY);
            Reference<css::text::XText> tb(b, UNO_QUERY);
            if (ta.is() && tb.is()) {
                EXPECT_EQ(ToQString(tb->getString()), ToQString(ta->getString()));
            }
            continue;  // other objects are the style's own
        }
        EXPECT_TRUE(a == b);
    }
}

}  // namespace
}  // namespace tobrane::automation::libreoffice::lotest
