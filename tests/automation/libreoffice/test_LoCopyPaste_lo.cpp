// Copy and paste of page ranges on a real LibreOffice: the parts of a split give the source
// again (a part that begins inside a table with repeated heading rows holds them once more, as
// its first page shows them), tables across pages, the paragraph marks at a part's end.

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

// A document split every `every` pages.
struct Case {
    QString file;
    int every;
};

TEST(LoCopyPaste, SplitPartsTogetherGiveTheSourceText) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tmp;
    const std::vector<Case> cases = {
        {TableAcrossPages(tmp), 1},
        {CorpusFile("poi__bug57031.docx"), 1},
        {CorpusFile("docx4j__rFonts.docx"), 2},
        {CorpusFile("docx4j__headers_footers.docx"), 4},
        {CorpusFile("poi__Bug49933.doc"), 1},
        {CorpusFile("pythondocx__sct-section-props.docx"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString out = tmp.mkdir(QFileInfo(c.file).completeBaseName());
        const auto start = std::chrono::steady_clock::now();
        const QStringList parts = Split(c.file, out, c.every);
        std::printf("%s: %lld parts in %lld ms\n", qPrintable(QFileInfo(c.file).fileName()),
                    static_cast<long long>(parts.size()),
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - start)
                                               .count()));
        ASSERT_GT(parts.size(), 1);
        for (const QString& part : parts) {
            EXPECT_FALSE(BodyText(part, true).trimmed().isEmpty()) << part.toStdString();
        }
        const QString source = ConvertedText(c.file, out);
        ExpectSameText(ConcatWithoutRepeatedHeadings(parts, source), source);
    }
}

// Another server that loaded the same file takes the first one's walk over instead of walking:
// its parts, rows cut at page ends included, are those its own walk gives.
TEST(LoCopyPaste, APageWalkTakenOverCutsAsTheWalkItself) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tmp;
    const std::vector<Case> cases = {
        {TableAcrossPages(tmp), 1},
        {CorpusFile("poi__bug57031.docx"), 1},
        {CorpusFile("docx4j__headers_footers.docx"), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString name = QFileInfo(c.file).completeBaseName();
        std::shared_ptr<const PageWalk> walk;
        const QStringList walked =
            Split(c.file, tmp.mkdir(name + "-walked"), c.every, nullptr, &walk);
        ASSERT_NE(walk, nullptr);
        // Taken over: the document holds a walk before it is walked.
        {
            auto doc = App().Documents().Open(c.file, true);
            auto lists = doc->Lists();
            for (int i = 1; i <= lists->Count(); ++i) {
                lists->Item(i)->ConvertNumbersToText();
            }
            EXPECT_EQ(doc->PageWalk(), nullptr);
            doc->AdoptPageWalk(*walk);
            EXPECT_NE(doc->PageWalk(), nullptr);
            doc->Close(false);
        }
        const QStringList adopted =
            Split(c.file, tmp.mkdir(name + "-adopted"), c.every, walk.get());
        ASSERT_EQ(adopted.size(), walked.size());
        for (qsizetype i = 0; i < walked.size(); ++i) {
            EXPECT_EQ(BodyText(adopted[i], true), BodyText(walked[i], true)) << i + 1;
        }
    }
}

TEST(LoCopyPaste, PageStartingInsideATableCopiesWholeRows) {
    TempTree tmp;
    const QString source = TableAcrossPages(tmp);
    auto src = App().Documents().Open(source, true);
    const auto pages = WalkPages(*src);
    ASSERT_GE(pages.size(), 2u);
    // The second page begins inside the table, at a row start.
    const QString second = src->Range(pages[1].first, pages[1].second)->Text();
    ASSERT_TRUE(second.startsWith(QStringLiteral("row "))) << second.left(40).toStdString();
    int rows = 0;
    for (const auto& page : pages) {
        auto range = src->Range(page.first, page.second);
        range->Copy();
        auto target = App().Documents().Open(TwoPagesWithBreak(tmp, "t.docx"));
        App().Selection().Paste();
        const QString text = target->Content()->Text();
        rows += int(text.count(QStringLiteral(" col a\r\a")));
        // The pasted rows are the page's rows, and the target's own text follows.
        EXPECT_EQ(text.count(QStringLiteral(" col a\r\a")), range->Text().count(" col a\r\a"));
        EXPECT_TRUE(text.contains(QStringLiteral("first page")));
        target->Close(false);
    }
    EXPECT_EQ(rows, 90);
    src->Close(false);
}

TEST(LoCopyPaste, PastedPageEndsWithItsMarkBeforeTheFinalOne) {
    TempTree tmp;
    const QString source = TwoPagesWithBreak(tmp, "src.docx");
    auto src = App().Documents().Open(source, true);
    const auto pages = WalkPages(*src);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(src->Range(pages[0].first, pages[0].second)->Text(),
              QStringLiteral("first page\r\f"));
    src->Range(pages[0].first, pages[0].second)->Copy();
    Writer blank;
    const QString blankPath = blank.Save(tmp.file("blank.docx"));
    auto part = App().Documents().Open(blankPath);
    App().Selection().Paste();
    auto chars = part->Characters();
    const int c = chars->Count();
    // As in Word: the page's break comes along, in front of the part's final mark.
    EXPECT_EQ(part->Content()->Text(), QStringLiteral("first page\r\f\r"));
    EXPECT_EQ(chars->Item(c - 1)->Text(), QStringLiteral("\f"));
    EXPECT_EQ(chars->Item(c)->Text(), QStringLiteral("\r"));
    chars->Item(c)->Delete();
    chars->Item(c - 1)->Delete();
    EXPECT_EQ(part->Content()->Text(), QStringLiteral("first page\r\r"));
    EXPECT_EQ(Pdf(SaveCopy(*part, tmp.file("part.docx"))).pages, 1);
    part->Close(false);
    src->Close(false);
}

}  // namespace
}  // namespace tobrane::automation::libreoffice::lotest
