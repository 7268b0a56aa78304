// Documents on a real LibreOffice: positions, page walk, copy and paste of page ranges (tables
// across pages included), cleanup characters, lists, orientation, insert file, next-page
// breaks, saving and closing. One server for the whole program.

#include "automation/AutomationError.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "automation/libreoffice/LoApplication.h"
#include "automation/libreoffice/LoBodyScan.h"
#include "automation/libreoffice/LoErrors.h"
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
#include <com/sun/star/util/XCloseable.hpp>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace tobrane::automation::libreoffice {
namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;
using test::CorpusFile;
using test::ListTree;
using test::TempTree;

class SharedServer : public ::testing::Environment {
public:
    static LoApplication* app;
    void SetUp() override {
        auto options = LibreOfficeOptions::FromEnvironment();
        LibreOfficeFactory factory(options);
        owned_ = factory.Create();
        app = dynamic_cast<LoApplication*>(owned_.get());
        ASSERT_NE(app, nullptr) << factory.LastError().toStdString();
    }
    void TearDown() override {
        if (owned_) {
            owned_->Quit();
        }
        owned_.reset();
        app = nullptr;
    }

private:
    std::unique_ptr<Application> owned_;
};
LoApplication* SharedServer::app = nullptr;
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SharedServer);

LoApplication& App() {
    if (!SharedServer::app) {
        throw std::runtime_error("no shared soffice");
    }
    return *SharedServer::app;
}

css::beans::PropertyValue Prop(const char* name, const Any& value) {
    css::beans::PropertyValue p;
    p.Name = OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

OUString Url(const QString& path) {
    return ToOUString(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString());
}

css::uno::Sequence<css::beans::PropertyValue> Args(
    std::initializer_list<css::beans::PropertyValue> list) {
    css::uno::Sequence<css::beans::PropertyValue> s(int(list.size()));
    int i = 0;
    for (const auto& p : list) {
        s.getArray()[i++] = p;
    }
    return s;
}

// Builds a fixture through the server's own API, independent of the code under test.
class Writer {
public:
    Writer() {
        doc_.set(App().Server().Desktop()->loadComponentFromURL(
                     "private:factory/swriter", "_blank", 0, Args({Prop("Hidden", Any(true))})),
                 UNO_QUERY_THROW);
        text_ = doc_->getText();
        cursorImpl_ = text_->createTextCursor();
        cursorImpl_->gotoEnd(false);
        cursor_.set(cursorImpl_.get());
    }
    ~Writer() { Reference<css::util::XCloseable>(doc_, UNO_QUERY_THROW)->close(true); }
    // Appends a paragraph (the first call fills the empty first paragraph).
    Writer& Para(const QString& content, const char* property = nullptr, const Any& value = Any()) {
        if (!first_) {
            text_->insertControlCharacter(cursor_, css::text::ControlCharacter::PARAGRAPH_BREAK,
                                          false);
        }
        first_ = false;
        Reference<css::beans::XPropertySet> props(cursor_, UNO_QUERY_THROW);
        props->setPropertyValue("BreakType", Any(css::style::BreakType_NONE));
        if (property) {
            props->setPropertyValue(OUString::createFromAscii(property), value);
        }
        text_->insertString(cursor_, ToOUString(content), false);
        return *this;
    }
    Writer& PageBreakPara(const QString& content) {
        return Para(content, "BreakType", Any(css::style::BreakType_PAGE_BEFORE));
    }
    // A table of `rows` rows and two columns whose cells read name(row, column).
    Writer& Table(int rows, const std::function<QString(int, int)>& name) {
        Reference<css::lang::XMultiServiceFactory> factory(doc_, UNO_QUERY_THROW);
        Reference<css::text::XTextTable> table(
            factory->createInstance("com.sun.star.text.TextTable"), UNO_QUERY_THROW);
        table->initialize(rows, 2);
        text_->insertControlCharacter(cursor_, css::text::ControlCharacter::PARAGRAPH_BREAK, false);
        text_->insertTextContent(cursor_, Reference<css::text::XTextContent>(table.get()), false);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 2; ++c) {
                const QString cell = QStringLiteral("%1%2").arg(QChar('A' + c)).arg(r + 1);
                Reference<css::text::XText>(table->getCellByName(ToOUString(cell)), UNO_QUERY_THROW)
                    ->setString(ToOUString(name(r, c)));
            }
        }
        cursorImpl_->gotoEnd(false);
        first_ = true;  // the table leaves an empty paragraph after it
        return *this;
    }
    Reference<css::text::XTextDocument> Doc() const { return doc_; }
    QString Save(const QString& path) {
        const bool doc = path.endsWith(".doc");
        Reference<css::frame::XStorable>(doc_, UNO_QUERY_THROW)
            ->storeToURL(Url(path),
                         Args({Prop("FilterName", Any(OUString::createFromAscii(
                                                      doc ? "MS Word 97" : "MS Word 2007 XML")))}));
        return path;
    }

private:
    Reference<css::text::XTextDocument> doc_;
    Reference<css::text::XText> text_;
    Reference<css::text::XTextCursor> cursorImpl_;
    Reference<css::text::XTextRange> cursor_;
    bool first_ = true;
};

// Letters only: the body-text comparison ignores digits (page numbers).
QString Word(int n) {
    QString s;
    do {
        s += QChar('a' + n % 26);
        n /= 26;
    } while (n > 0);
    return s;
}

// The independent oracle: LibreOffice's plain-text export of a file, without whitespace and
// digits (page numbers legitimately differ between a part and its pages in the source).
QString BodyText(const QString& path, bool raw = false) {
    TempTree tmp;
    const QString out = tmp.file("body.txt");
    auto desktop = App().Server().Desktop();
    Reference<css::lang::XComponent> doc = desktop->loadComponentFromURL(
        Url(path), "_blank", 0, Args({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true))}));
    Reference<css::frame::XStorable>(doc, UNO_QUERY_THROW)
        ->storeToURL(Url(out), Args({Prop("FilterName", Any(OUString("Text (encoded)"))),
                                     Prop("FilterOptions", Any(OUString("UTF8")))}));
    Reference<css::util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    QString text = QString::fromUtf8(f.readAll());
    text.remove(QChar(0xFEFF));
    if (raw) {
        return text;
    }
    text.remove(QRegularExpression(QStringLiteral("[\\s\\d]+"),
                                   QRegularExpression::UseUnicodePropertiesOption));
    // A cross-reference whose target lies in another part shows the server's own error text.
    text.remove(QRegularExpression(QStringLiteral("Error[!:]Referencesourcenotfound\\.?")));
    return text;
}

struct PdfInfo {
    int pages = 0;
    bool lastLandscape = false;
    bool firstLandscape = false;
};

PdfInfo Pdf(const QString& path) {
    TempTree tmp;
    const QString out = tmp.file("doc.pdf");
    Reference<css::lang::XComponent> doc = App().Server().Desktop()->loadComponentFromURL(
        Url(path), "_blank", 0, Args({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true))}));
    Reference<css::frame::XStorable>(doc, UNO_QUERY_THROW)
        ->storeToURL(Url(out), Args({Prop("FilterName", Any(OUString("writer_pdf_Export")))}));
    Reference<css::util::XCloseable>(doc, UNO_QUERY_THROW)->close(true);
    PdfInfo info;
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), QStringLiteral("9999"), out});
    p.waitForFinished();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QRegularExpression size(QStringLiteral("Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+)"));
    for (auto it = size.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const bool landscape = m.captured(2).toDouble() > m.captured(3).toDouble();
        if (m.captured(1).toInt() == 1) {
            info.firstLandscape = landscape;
        }
        info.lastLandscape = landscape;
        info.pages = std::max(info.pages, m.captured(1).toInt());
    }
    return info;
}

// The page table of the split run: browse from the start, page by page.
std::vector<std::pair<int, int>> WalkPages(Document& doc) {
    auto& sel = App().Selection();
    doc.Select();
    int prev = sel.Start();
    int pos = prev;
    const int docEnd = sel.End();
    sel.Collapse(wdCollapseStart);
    App().Browser().SetTarget(wdBrowsePage);
    std::vector<std::pair<int, int>> pages;
    while (pos < docEnd) {
        const int start = pos;
        App().Browser().Next();
        pos = sel.End();
        if (pos == prev) {
            pos = docEnd;
        }
        pages.emplace_back(start, pos);
        prev = sel.End();
    }
    return pages;
}

// The split run's steps for one source, `every` pages per part; returns the parts in order.
QStringList Split(const QString& source, const QString& outDir, int every) {
    auto& app = App();
    auto& sel = app.Selection();
    const QString ext = source.endsWith(".doc") ? QStringLiteral(".doc") : QStringLiteral(".docx");
    const QString blank = outDir + QStringLiteral("/~blank") + ext;
    {
        auto doc = app.Documents().Open(source, true);
        doc->SaveAs(blank);
        sel.WholeStory();
        sel.Delete(wdCharacter, 1);
        doc->Save();
        doc->Close();
    }
    auto src = app.Documents().Open(source, true);
    auto lists = src->Lists();
    for (int i = 1; i <= lists->Count(); ++i) {
        lists->Item(i)->ConvertNumbersToText();
    }
    const auto pages = WalkPages(*src);
    QStringList parts;
    for (size_t first = 0; first < pages.size(); first += every) {
        const size_t last = std::min(pages.size(), first + every) - 1;
        auto range = src->Range(pages[first].first, pages[last].second);
        const int orientation = range->PageSetup()->Orientation();
        range->Copy();
        range.reset();
        auto part = app.Documents().Open(blank);
        sel.Paste();
        auto chars = part->Characters();
        const int c = chars->Count();
        if (c >= 2) {
            const QString before = chars->Item(c - 1)->Text();
            if ((before == "\f" || before == "\r") && chars->Item(c)->Text() == "\r") {
                chars->Item(c)->Delete();
                chars->Item(c - 1)->Delete();
            }
        }
        part->PageSetup()->SetOrientation(orientation);
        const QString out =
            QStringLiteral("%1/part%2%3").arg(outDir).arg(parts.size() + 1).arg(ext);
        part->SaveAs(out);
        part->Close();
        parts << out;
    }
    src->Close(false);
    QFile::remove(blank);
    return parts;
}

QString Concat(const QStringList& files) {
    QString all;
    for (const QString& f : files) {
        all += BodyText(f);
    }
    return all;
}

// The source's text once its list numbers are text, as the split run sees it before cutting.
QString ConvertedText(const QString& source, const QString& dir) {
    auto doc = App().Documents().Open(source, true);
    auto lists = doc->Lists();
    for (int i = 1; i <= lists->Count(); ++i) {
        lists->Item(i)->ConvertNumbersToText();
    }
    const QString copy = dir + QStringLiteral("/converted.") + QFileInfo(source).suffix();
    doc->SaveAs(copy);
    doc->Close(false);
    const QString text = BodyText(copy);
    QFile::remove(copy);
    return text;
}

QString SaveCopy(Document& doc, const QString& path) {
    doc.SaveAs(path);
    return path;
}

// Where two long texts part, with some context.
void ExpectSameText(const QString& got, const QString& want) {
    if (got == want) {
        return;
    }
    int i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) {
        ++i;
    }
    ADD_FAILURE() << "texts differ at " << i << " (lengths " << got.size() << ", " << want.size()
                  << ")\n got: ..." << got.mid(std::max(0, i - 40), 120).toStdString()
                  << "\nwant: ..." << want.mid(std::max(0, i - 40), 120).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Fixtures

QString TableAcrossPages(const TempTree& tmp) {
    Writer w;
    w.Para(QStringLiteral("Before the table"));
    w.Table(90, [](int r, int c) { return QStringLiteral("row %1 col %2").arg(Word(r), Word(c)); });
    w.Para(QStringLiteral("After the table"));
    return w.Save(tmp.file("table.docx"));
}

QString LandscapeSecond(const TempTree& tmp, const QString& name) {
    Writer w;
    w.Para(QStringLiteral("Portrait page"));
    w.Para(QStringLiteral("Landscape page"), "PageDescName", Any(OUString("Landscape")));
    return w.Save(tmp.file(name));
}

QString ListAcrossPages(const TempTree& tmp) {
    Writer w;
    w.Para(QStringLiteral("Intro"));
    for (int i = 0; i < 5; ++i) {
        if (i == 2) {
            // Numbered like the item before it, on a new page.
            w.PageBreakPara(QStringLiteral("item %1").arg(Word(i)));
        } else {
            w.Para(QStringLiteral("item %1").arg(Word(i)), "NumberingStyleName",
                   Any(OUString("Numbering 123")));
        }
    }
    return w.Save(tmp.file("list.docx"));
}

QString TwoPagesWithBreak(const TempTree& tmp, const QString& name) {
    Writer w;
    w.Para(QStringLiteral("first page"));
    w.PageBreakPara(QStringLiteral("second page"));
    return w.Save(tmp.file(name));
}

// ---------------------------------------------------------------------------------------------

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
TEST(LoDocument, EditsKeepPositionsTrue) {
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

TEST(LoDocument, PageWalkCountsThePdfPages) {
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

// The readers that run inside the server must see the body exactly as the call-by-call read
// does, and walk to the pages the view cursor walks to one by one: tables across pages, nested
// tables, lists, sections of both orientations, .doc and .docx.
TEST(LoDocument, ServerReadersAgreeWithTheCallByCallRead) {
    TempTree tmp;
    const QStringList files = {TableAcrossPages(tmp),
                               LandscapeSecond(tmp, "l.docx"),
                               CorpusFile("poi__bug57031.docx"),
                               CorpusFile("poi__60329.docx"),
                               CorpusFile("docx4j__rFonts.docx"),
                               CorpusFile("poi__Bug49933.doc"),
                               CorpusFile("pythondocx__sct-section-props.docx"),
                               CorpusFile("wordextractor__test07.doc")};
    ServerScript script(App().Server());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        Reference<css::lang::XComponent> component = App().Server().Desktop()->loadComponentFromURL(
            Url(file), "_blank", 0, Args({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true))}));
        ASSERT_TRUE(component.is());
        Reference<css::frame::XModel> model(component, UNO_QUERY_THROW);
        const auto body = Reference<css::text::XTextDocument>(model, UNO_QUERY_THROW)->getText();

        const Positions bridge = Positions::Build(body);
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
        Reference<css::util::XCloseable>(component, UNO_QUERY_THROW)->close(true);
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
TEST(LoDocument, SplitPartsTogetherGiveTheSourceText) {
    TempTree tmp;
    struct Case {
        QString file;
        int every;
    };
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
        ExpectSameText(Concat(parts), ConvertedText(c.file, out));
    }
}

TEST(LoDocument, PageStartingInsideATableCopiesWholeRows) {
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

TEST(LoDocument, PastedPageEndsWithItsMarkBeforeTheFinalOne) {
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

TEST(LoDocument, ListNumbersBecomeTextAndSurviveTheSplit) {
    TempTree tmp;
    const QString source = ListAcrossPages(tmp);
    {
        auto doc = App().Documents().Open(source, true);
        auto lists = doc->Lists();
        ASSERT_EQ(lists->Count(), 1);
        lists->Item(1)->ConvertNumbersToText();
        EXPECT_EQ(doc->Lists()->Count(), 0);
        const QString text = doc->Content()->Text();
        EXPECT_TRUE(text.contains(QStringLiteral("1.\titem a"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("3.\titem c"))) << text.toStdString();
        doc->Close(false);
    }
    const QStringList parts = Split(source, tmp.mkdir("parts"), 1);
    ASSERT_EQ(parts.size(), 2);
    auto second = App().Documents().Open(parts[1], true);
    const QString text = second->Content()->Text();
    EXPECT_TRUE(text.contains(QStringLiteral("3.\titem c"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("5.\titem e"))) << text.toStdString();
    EXPECT_EQ(second->Lists()->Count(), 0);
    second->Close(false);
}

TEST(LoDocument, OrientationIsReadPerRangeAndWrittenToParts) {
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
TEST(LoDocument, MergeStepsAppendAFileInANewLandscapeSection) {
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

// A file's own sections come along: each of its section breaks still starts a new page with
// that section's page style (the server's Word filters drop them when they insert).
TEST(LoDocument, InsertFileKeepsTheFileSections) {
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
TEST(LoDocument, InsertFileKeepsStylesThatShareADocumentsName) {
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
TEST(LoDocument, InsertFileKeepsTheDocumentProperties) {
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
        Url(target), "_blank", 0, Args({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true))}));
    ASSERT_TRUE(reread.is());
    Reference<css::document::XDocumentProperties> props =
        Reference<css::document::XDocumentPropertiesSupplier>(reread, UNO_QUERY_THROW)
            ->getDocumentProperties();
    EXPECT_EQ(ToQString(props->getTitle()), "Target title");
    EXPECT_EQ(ToQString(props->getAuthor()), "Target author");
    Reference<css::util::XCloseable>(reread, UNO_QUERY_THROW)->close(true);
    EXPECT_EQ(BodyText(target),
              QStringLiteral("textoftarget.docxtextofsource.docxtextofsource.doc"));
}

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
}  // namespace tobrane::automation::libreoffice
