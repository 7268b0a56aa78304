// Documents on a real LibreOffice: Word's characters, saving in each format, closing, and
// the objects of a closed document. One server for the whole program (LoDocumentFixtures).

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

TEST(LoDocument, CharactersFollowWordConventions) {
    TempTree tmp;
    Writer w;
    w.Para(QStringLiteral("ab"));
    w.PageBreakPara(QStringLiteral("c"));
    w.Table(1, [](int, int c) { return c == 0 ? QStringLiteral("x") : QString(); });
    w.Para(QStringLiteral("z"));
    const QString path = w.Save(tmp.file("chars.docx"));
    auto doc = App().Documents().Open(path, true);
    // a b \r \f c \r | x \a \a \a(row) | z \r
    EXPECT_EQ(doc->Content()->Text(), QStringLiteral("ab\r\fc\rx\r\a\r\a\r\az\r"));
    auto chars = doc->Characters();
    ASSERT_EQ(chars->Count(), 12);
    EXPECT_EQ(chars->Item(4)->Text(), QStringLiteral("\f"));
    EXPECT_EQ(chars->Item(8)->Text(), QStringLiteral("\r\a"));
    EXPECT_EQ(chars->Item(12)->Text(), QStringLiteral("\r"));
    EXPECT_EQ(doc->Content()->Start(), 0);
    EXPECT_EQ(doc->Content()->End(), 12);
    // Deleting the final paragraph mark does nothing; deleting the page break joins nothing.
    chars->Item(12)->Delete();
    EXPECT_EQ(doc->Characters()->Count(), 12);
    doc->Characters()->Item(4)->Delete();
    EXPECT_EQ(doc->Content()->Text(), QStringLiteral("ab\rc\rx\r\a\r\a\r\az\r"));
    doc->Close(false);
}

// Small edits patch the positions instead of reading the text again: the patched text must be
// what the document holds, read afresh after saving.

TEST(LoDocument, SavesInEachFormatAndReopens) {
    TempTree tmp;
    const QString docx = TwoPagesWithBreak(tmp, "src.docx");
    struct Case {
        QString name;
        std::optional<int> format;
        QByteArray magic;
    };
    const std::vector<Case> cases = {
        {"as97.doc", wdFormatDocument, QByteArray::fromHex("d0cf11e0")},
        {"asxml.docx", wdFormatXMLDocument, "PK"},
        // Its own format: a .docx saved under a .doc name stays a .docx inside.
        {"own.doc", std::nullopt, "PK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        auto doc = App().Documents().Open(docx, true);
        const QString out = tmp.file(c.name);
        doc->SaveAs(out, c.format);
        EXPECT_EQ(doc->FullName(), out);
        // Saving again after the save-as of a read-only document writes the new file.
        App().Selection().WholeStory();
        App().Selection().Delete(wdCharacter, 1);
        doc->Save();
        doc->Close(false);
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.read(4).startsWith(c.magic));
        auto reopened = App().Documents().Open(out, true);
        EXPECT_EQ(reopened->Characters()->Count(), 1);
        reopened->Close(false);
    }
    auto doc = App().Documents().Open(docx, true);
    try {
        doc->Save();
        ADD_FAILURE() << "saved a read-only document over its source";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::WriteFailed);
    }
    doc->Close(false);
}

TEST(LoDocument, CloseWithoutSavingLeavesTheFileAndNoLockFile) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tmp;
    const QString path = tmp.copyIn(CorpusFile("poi__bug57031.docx"), "src/doc.docx");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    for (std::optional<bool> save : {std::optional<bool>(false), std::optional<bool>()}) {
        auto doc = App().Documents().Open(path);
        doc->Range(0, 20)->Delete();
        doc->PageSetup()->SetOrientation(wdOrientLandscape);
        EXPECT_EQ(ListTree(tmp.file("src")), QStringList{"doc.docx"});
        doc->Close(save);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), bytes);
        f.close();
    }
    EXPECT_EQ(ListTree(tmp.file("src")), QStringList{"doc.docx"});
}

TEST(LoDocument, BlankCopyOfATrackedDocumentIsBlank) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tmp;
    const QString blank = tmp.file("~1.docx");
    auto doc = App().Documents().Open(CorpusFile("docx4j__sample-docx.docx"), true);
    doc->SaveAs(blank);
    App().Selection().WholeStory();
    App().Selection().Delete(wdCharacter, 1);
    doc->Save();
    doc->Close();
    EXPECT_TRUE(BodyText(blank).isEmpty()) << BodyText(blank).left(80).toStdString();
    auto again = App().Documents().Open(blank, true);
    EXPECT_EQ(again->Characters()->Count(), 1);
    again->Close(false);
}

TEST(LoDocument, ObjectsOfAClosedDocumentThrow) {
    TempTree tmp;
    auto doc = App().Documents().Open(TwoPagesWithBreak(tmp, "a.docx"), true);
    auto range = doc->Content();
    auto chars = doc->Characters();
    doc->Close(false);
    const std::vector<std::function<void()>> calls = {
        [&] { range->Text(); },          [&] { chars->Count(); },
        [&] { doc->FullName(); },        [&] { App().Selection().Start(); },
        [&] { App().Browser().Next(); },
    };
    for (const auto& call : calls) {
        EXPECT_THROW(call(), AutomationError);
    }
}

}  // namespace
}  // namespace tobrane::automation::libreoffice::lotest
