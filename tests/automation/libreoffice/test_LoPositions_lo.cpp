// Positions on a real LibreOffice: kept true through edits, the page walk, and the readers
// inside the server against the call-by-call read.

#include "LoDocumentFixtures.h"

#include "automation/AutomationError.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "automation/libreoffice/LoApplication.h"
#include "automation/libreoffice/LoBodyScan.h"
#include "automation/libreoffice/LoBodyScanByCalls.h"
#include "automation/libreoffice/LoDocuments.h"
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

TEST(LoPositions, EditsKeepPositionsTrue) {
    TempTree tmp;
    struct Case {
        const char* what;
        int start;
        int end;
        QString expected;
    };
    // alpha\r beta\r \f gamma\r  (positions: a=0, b=6, \f=11, g=12, end=18)
    const std::vector<Case> cases = {
        {"inside a paragraph", 1, 3, QStringLiteral("aha\rbeta\r\fgamma\r")},
        {"joining two", 4, 7, QStringLiteral("alpheta\r\fgamma\r")},
        {"the break", 11, 12, QStringLiteral("alpha\rbeta\rgamma\r")},
        {"across the break", 8, 13, QStringLiteral("alpha\rbeamma\r")},
        {"the last mark", 17, 18, QStringLiteral("alpha\rbeta\r\fgamma\r")},
        {"a paragraph end before a break", 10, 11, QStringLiteral("alpha\rbetagamma\r")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Writer w;
        w.Para(QStringLiteral("alpha"));
        w.Para(QStringLiteral("beta"));
        w.PageBreakPara(QStringLiteral("gamma"));
        const QString path = w.Save(tmp.file("edit.docx"));
        auto doc = App().Documents().Open(path);
        ASSERT_EQ(doc->Content()->Text(), QStringLiteral("alpha\rbeta\r\fgamma\r"));
        doc->Range(c.start, c.end)->Delete();
        const QString patched = doc->Content()->Text();
        doc->Save();
        doc->Close();
        auto again = App().Documents().Open(path, true);
        EXPECT_EQ(again->Content()->Text(), patched);
        again->Close(false);
        EXPECT_EQ(patched, c.expected);
    }
}

TEST(LoPositions, PageWalkCountsThePdfPages) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tmp;
    const QStringList files = {TwoPagesWithBreak(tmp, "two.docx"), LandscapeSecond(tmp, "l.docx"),
                               CorpusFile("docx4j__Headers.docx"),
                               CorpusFile("pythondocx__sct-section-props.docx"),
                               CorpusFile("wordextractor__test15.doc")};
    for (const QString& file : files) {
        auto doc = App().Documents().Open(file, true);
        const auto pages = WalkPages(*doc);
        EXPECT_EQ(int(pages.size()), Pdf(file).pages) << file.toStdString();
        for (size_t i = 0; i + 1 < pages.size(); ++i) {
            EXPECT_LT(pages[i].first, pages[i].second);
            EXPECT_EQ(pages[i].second, pages[i + 1].first);
        }
        doc->Close(false);
    }
}

// A table row that breaks across pages: every page that begins inside it begins at a position
// of its own inside the row, and the walk inside the server and the one that goes call by call
// find the same ones.
TEST(LoPositions, PagesBeginInsideARowThatBreaksAcrossThem) {
    TempTree tmp;
    const QString file = RowAcrossPages(tmp);
    const int printed = Pdf(file).pages;
    ASSERT_EQ(printed, 3);
    const auto walk = [&](Selection& sel, Browser& browser, Document& doc) {
        doc.Select();
        std::vector<int> starts{sel.Start()};
        sel.Collapse(wdCollapseStart);
        browser.SetTarget(wdBrowsePage);
        for (;;) {
            browser.Next();
            if (sel.Start() <= starts.back()) {
                return starts;
            }
            starts.push_back(sel.Start());
        }
    };
    auto inServer = App().Documents().Open(file, true);
    const auto starts = walk(App().Selection(), App().Browser(), *inServer);
    EXPECT_EQ(int(starts.size()), printed);
    // Pages 2 and 3 begin inside the table's second row, not at its start.
    const QString secondPage = inServer->Range(starts[1], starts[2])->Text();
    EXPECT_FALSE(secondPage.contains(QStringLiteral("short"))) << secondPage.toStdString();
    inServer->Close(false);

    LoDocuments byCalls(App().Server(), false);
    Reference<css::lang::XComponent> component = App().Server().Desktop()->loadComponentFromURL(
        FileUrl(file), "_blank", 0,
        Props({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true))}));
    ASSERT_TRUE(component.is());
    auto doc = byCalls.Adopt(component, file, QString::fromLatin1(kWord2007Filter), true);
    EXPECT_EQ(walk(byCalls.Selection(), byCalls.Browser(), *doc), starts);
    doc->Close(false);
}

// The readers that run inside the server must see the body exactly as the call-by-call read
// does, and walk to the pages the view cursor walks to one by one: tables across pages, nested
// tables, lists, sections of both orientations, .doc and .docx.

TEST(LoPositions, ServerReadersAgreeWithTheCallByCallRead) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tmp;
    const QStringList files = {TableAcrossPages(tmp),
                               LandscapeSecond(tmp, "l.docx"),
                               CorpusFile("poi__bug57031.docx"),
                               CorpusFile("poi__60329.docx"),
                               CorpusFile("docx4j__rFonts.docx"),
                               CorpusFile("poi__Bug49933.doc"),
                               CorpusFile("pythondocx__sct-section-props.docx"),
                               CorpusFile("wordextractor__test07.doc")};
    ServerScript script(App().Server(), true);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        Reference<css::lang::XComponent> component = App().Server().Desktop()->loadComponentFromURL(
            FileUrl(file), "_blank", 0,
            Props({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true))}));
        ASSERT_TRUE(component.is());
        Reference<css::frame::XModel> model(component, UNO_QUERY_THROW);
        const auto body = Reference<css::text::XTextDocument>(model, UNO_QUERY_THROW)->getText();

        const Positions bridge = Positions::FromScan(body, ScanBodyByCalls(body));
        auto expectSame = [&](const Positions& server, const char* how) {
            SCOPED_TRACE(how);
            ASSERT_EQ(server.Elements().size(), bridge.Elements().size());
            EXPECT_EQ(server.End(), bridge.End());
            for (size_t i = 0; i < bridge.Elements().size(); ++i) {
                const BodyElement& a = bridge.Elements()[i];
                const BodyElement& b = server.Elements()[i];
                EXPECT_EQ(b.isTable, a.isTable) << i;
                EXPECT_EQ(b.start, a.start) << i;
                EXPECT_EQ(b.breakBefore, a.breakBefore) << i;
                EXPECT_EQ(b.text, a.text) << i;
                EXPECT_EQ(b.pageStyle, a.pageStyle) << i;
                EXPECT_EQ(b.pageDescName, a.pageDescName) << i;
                EXPECT_EQ(b.listId, a.listId) << i;
                EXPECT_EQ(b.listLabel, a.listLabel) << i;
                EXPECT_EQ(b.rowStarts, a.rowStarts) << i;
                EXPECT_EQ(b.rowCells, a.rowCells) << i;
            }
        };
        auto scanned = ScanBody(script, body);
        ASSERT_TRUE(scanned.has_value());
        expectSame(Positions::FromScan(body, std::move(*scanned)), "whole body");
        // Read again from an element on (after a page break, after a table, the last one).
        std::vector<int> from;
        for (int i = 1; i < int(bridge.Elements().size()); ++i) {
            const auto& els = bridge.Elements();
            if (!els[i].isTable &&
                (els[i].breakBefore || els[i - 1].isTable || i + 1 == int(els.size()) || i == 1)) {
                from.push_back(i);
            }
        }
        for (const int i : from) {
            auto tail = ScanBodyFrom(script, body, i);
            ASSERT_TRUE(tail.has_value()) << i;
            expectSame(Positions::Continue(bridge, i, std::move(*tail)),
                       QStringLiteral("from element %1").arg(i).toStdString().c_str());
        }

        // The view cursor, page by page, as the bridge sees it.
        Reference<css::text::XTextViewCursor> view =
            Reference<css::text::XTextViewCursorSupplier>(model->getCurrentController(),
                                                          UNO_QUERY_THROW)
                ->getViewCursor();
        Reference<css::text::XPageCursor> pages(view, UNO_QUERY_THROW);
        std::vector<int> walked;
        pages->jumpToFirstPage();
        pages->jumpToStartOfPage();
        for (;;) {
            walked.push_back(bridge.PositionOf(Reference<css::text::XTextRange>(view.get())));
            const sal_Int16 page = pages->getPage();
            if (!pages->jumpToNextPage() || pages->getPage() <= page) {
                break;
            }
            pages->jumpToStartOfPage();
        }
        const auto starts = ScanPageStarts(script, model, int(bridge.Elements().size()));
        ASSERT_TRUE(starts.has_value());
        EXPECT_EQ(PagePositions(bridge, *starts), walked);
        EXPECT_EQ(int(walked.size()), Pdf(file).pages);
        CloseOrDispose(component);
    }
    // A function the module does not have answers nothing, and the module keeps working.
    EXPECT_FALSE(script.Call("NoSuchFunction", {}).has_value());
    Writer w;
    w.Para("one").PageBreakPara("two");
    auto scanned = ScanBody(script, w.Doc()->getText());
    ASSERT_TRUE(scanned.has_value());
    ASSERT_EQ(scanned->size(), 2u);
    EXPECT_EQ(scanned->at(1).text, "two");
}

// Every part of an every-page split, in order, gives the source's text: nothing lost,
// nothing twice, also where a page begins inside a table.

// Two readers of one server (two workspaces): the second finds our module installed and leaves
// it, so that the scripts the first one holds keep running. Replacing it pulled the functions
// from under the first reader, and the server crashed on its next read.
TEST(LoPositions, SecondReaderOfTheServerLeavesTheFirstOnesScriptsRunning) {
    TempTree tmp;
    const QString file = TableAcrossPages(tmp);
    Reference<css::lang::XComponent> component = App().Server().Desktop()->loadComponentFromURL(
        FileUrl(file), "_blank", 0,
        Props({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true))}));
    ASSERT_TRUE(component.is());
    const auto body = Reference<css::text::XTextDocument>(component, UNO_QUERY_THROW)->getText();

    ServerScript first(App().Server(), true);
    const auto before = ScanBody(first, body);
    ASSERT_TRUE(before.has_value());
    ServerScript second(App().Server(), true);
    ASSERT_TRUE(ScanBody(second, body).has_value());
    const auto after = ScanBody(first, body);
    ASSERT_TRUE(after.has_value()) << "the first reader's scripts no longer run";
    EXPECT_EQ(after->size(), before->size());
    // Turned off, a reader answers nothing and its caller reads call by call.
    ServerScript off(App().Server(), false);
    EXPECT_FALSE(ScanBody(off, body).has_value());
    CloseOrDispose(component);
}

}  // namespace
}  // namespace tobrane::automation::libreoffice::lotest
