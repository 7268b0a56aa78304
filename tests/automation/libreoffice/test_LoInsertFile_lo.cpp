// InsertFile on a real LibreOffice: the file keeps its sections, its styles where the
// document has some of the same name, and the document keeps its properties.

#include "LoDocumentFixtures.h"

#include "automation/AutomationError.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "automation/libreoffice/LoApplication.h"
#include "automation/libreoffice/LoBodyScan.h"
#include "automation/libreoffice/LoBodyScanByCalls.h"
#include "automation/libreoffice/LoErrors.h"
#include "automation/libreoffice/UnoHelpers.h"
#include "support/TempTree.h"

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

TEST(LoInsertFile, InsertFileKeepsTheFileSections) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tmp;
    const QString first = tmp.copyIn(CorpusFile("wordextractor__test15.doc"), "first.doc");
    const QString sections = CorpusFile("docx4j__Headers.docx");
    const QString target = tmp.file("merged.docx");
    auto doc = App().Documents().Open(first);
    doc->SaveAs(target, wdFormatXMLDocument);
    App().Selection().EndKey(wdStory);
    doc->Range(App().Selection().Start(), doc->Content()->End())->InsertFile(sections);
    doc->Save();
    doc->Close();
    EXPECT_EQ(BodyText(target), BodyText(first) + BodyText(sections));
    EXPECT_EQ(Pdf(target).pages, Pdf(first).pages + Pdf(sections).pages);
}

// Every .docx names its sections' page styles alike: a file's section keeps its own style
// even where the document has one of the same name.

TEST(LoInsertFile, InsertFileKeepsStylesThatShareADocumentsName) {
    TempTree tmp;
    // A document whose second section uses the page style "Section", portrait or landscape.
    auto withSection = [&](const QString& name, bool landscape) {
        Writer w;
        Reference<css::lang::XMultiServiceFactory> factory(w.Doc(), UNO_QUERY_THROW);
        Reference<css::beans::XPropertySet> style(
            factory->createInstance("com.sun.star.style.PageStyle"), UNO_QUERY_THROW);
        Reference<css::style::XStyleFamiliesSupplier>(w.Doc(), UNO_QUERY_THROW)
            ->getStyleFamilies()
            ->getByName("PageStyles")
            .get<Reference<css::container::XNameContainer>>()
            ->insertByName("Section", Any(style));
        style->setPropertyValue("IsLandscape", Any(landscape));
        style->setPropertyValue("Width", Any(sal_Int32(landscape ? 29700 : 21000)));
        style->setPropertyValue("Height", Any(sal_Int32(landscape ? 21000 : 29700)));
        w.Para(QStringLiteral("first section of ") + name);
        w.Para(QStringLiteral("second section of ") + name, "PageDescName",
               Any(OUString("Section")));
        return w.Save(tmp.file(name));
    };
    const QString first = withSection("first.docx", false);
    const QString second = withSection("second.docx", true);
    const QString target = tmp.file("merged.docx");
    auto doc = App().Documents().Open(first);
    doc->SaveAs(target, wdFormatXMLDocument);
    App().Selection().EndKey(wdStory);
    App().Selection().InsertBreak(wdSectionBreakNextPage);
    App().Selection().SetStart(App().Selection().End() + 1);
    doc->Range(App().Selection().Start(), doc->Content()->End())->InsertFile(second);
    doc->Save();
    doc->Close();

    EXPECT_EQ(BodyText(target), BodyText(first) + BodyText(second));
    const PdfInfo pdf = Pdf(target);
    EXPECT_EQ(pdf.pages, 4);
    EXPECT_FALSE(pdf.firstLandscape);
    EXPECT_TRUE(pdf.lastLandscape);  // the file's own "Section", not the document's
}

// The target keeps its own author and title whatever the inserted files say.

TEST(LoInsertFile, InsertFileKeepsTheDocumentProperties) {
    TempTree tmp;
    auto titled = [&](const QString& name, const char* title, const char* author) {
        Writer w;
        w.Para(QStringLiteral("text of ") + name);
        Reference<css::document::XDocumentProperties> props =
            Reference<css::document::XDocumentPropertiesSupplier>(w.Doc(), UNO_QUERY_THROW)
                ->getDocumentProperties();
        props->setTitle(OUString::createFromAscii(title));
        props->setAuthor(OUString::createFromAscii(author));
        return w.Save(tmp.file(name));
    };
    const QString target = titled("target.docx", "Target title", "Target author");
    const QString docx = titled("source.docx", "Source title", "Source author");
    const QString doc = titled("source.doc", "Old title", "Old author");

    auto merged = App().Documents().Open(target);
    for (const QString& source : {docx, doc}) {
        App().Selection().EndKey(wdStory);
        merged->Range(App().Selection().Start(), merged->Content()->End())->InsertFile(source);
    }
    merged->Save();
    merged->Close();

    Reference<css::lang::XComponent> reread = App().Server().Desktop()->loadComponentFromURL(
        FileUrl(target), "_blank", 0,
        Props({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true))}));
    ASSERT_TRUE(reread.is());
    Reference<css::document::XDocumentProperties> props =
        Reference<css::document::XDocumentPropertiesSupplier>(reread, UNO_QUERY_THROW)
            ->getDocumentProperties();
    EXPECT_EQ(ToQString(props->getTitle()), "Target title");
    EXPECT_EQ(ToQString(props->getAuthor()), "Target author");
    CloseOrDispose(reread);
    EXPECT_EQ(BodyText(target),
              QStringLiteral("textoftarget.docxtextofsource.docxtextofsource.doc"));
}

// The file inserted at the end of the target, which is saved.
void AppendFile(const QString& target, const QString& file) {
    auto merged = App().Documents().Open(target);
    App().Selection().EndKey(wdStory);
    merged->Range(App().Selection().Start(), merged->Content()->End())->InsertFile(file);
    merged->Save();
    merged->Close();
}

// A .doc saved as .docx and inserted unchanged goes in from the .doc: the server's .docx writer
// loses cells of this file's tables (zero-width cells of rows with unlike boundaries).
TEST(LoInsertFile, AnUnchangedConversionGoesInFromItsSource) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tmp;
    const QString source = CorpusFile("poi__Bug49933.doc");
    const QString copy = tmp.file("converted.docx");
    auto converted = App().Documents().Open(source, true);
    converted->SaveAs(copy, wdFormatXMLDocument);
    converted->Close();

    const QString target = Writer().Para("Target").Save(tmp.file("target.docx"));
    AppendFile(target, copy);
    ExpectSameText(BodyText(target), QStringLiteral("Target") + BodyText(source));
}

// A copy changed after its save-as is no plain conversion any more: it goes in as it is now.
TEST(LoInsertFile, AConversionChangedSinceGoesInAsItIs) {
    TempTree tmp;
    const QString source =
        Writer().Para("Dropped words").Para("Kept words").Save(tmp.file("source.doc"));
    const QString copy = tmp.file("converted.docx");
    auto converted = App().Documents().Open(source, true);
    converted->SaveAs(copy, wdFormatXMLDocument);
    converted->Close();
    auto edited = App().Documents().Open(copy);
    edited->Range(0, int(QStringLiteral("Dropped words").size()) + 1)->Delete();
    edited->Save();
    edited->Close();

    const QString target = Writer().Para("Target").Save(tmp.file("target.docx"));
    AppendFile(target, copy);
    EXPECT_EQ(BodyText(target), QStringLiteral("TargetKeptwords"));
}

// Files of the kinds a merge list takes besides .doc and .docx, each read by the filter of its
// own kind (a web page by the web filter, which another kind of document reads).

TEST(LoInsertFile, InsertFileReadsPlainTextRtfAndWebPages) {
    struct Case {
        const char* name;
        QByteArray content;
    };
    const Case cases[] = {
        {"source.txt", "plain words\nsecond line\n"},
        {"source.rtf", "{\\rtf1\\ansi plain words\\par second line\\par}"},
        {"source.html", "<html><body><p>plain words</p><p>second line</p></body></html>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tmp;
        Writer w;
        w.Para(QStringLiteral("target text"));
        const QString target = w.Save(tmp.file("target.docx"));
        const QString source = tmp.file(c.name);
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
        file.close();

        AppendFile(target, source);
        EXPECT_EQ(BodyText(target), QStringLiteral("targettextplainwordssecondline"));
    }
}

}  // namespace
}  // namespace tobrane::automation::libreoffice::lotest
