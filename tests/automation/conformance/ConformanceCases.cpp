/*
 * Holds the behaviour the program expects of a document server, as one set of parameterised tests
 * run against the backend that TheBackend returns. A test writes fixture documents into its own
 * folder, opens them through OpenDoc, acts on them, and compares text, page positions, page setup
 * or the files on disk. The page tests first walk the document with WalkPages and then use the
 * recorded starts and ends as ranges. The application has one selection, which follows the
 * document opened or selected last, so the order of opening decides where Paste, Delete and
 * InsertBreak act.
 */
#include "Backend.h"
#include "FixtureTexts.h"
#include "automation/AutomationError.h"
#include "support/TempTree.h"

#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace tobrane::automation {

// Failing comparisons name the kind.
static void PrintTo(ErrorKind kind, std::ostream* os) {
    *os << static_cast<int>(kind) << " (" << Describe(kind).toStdString() << ")";
}

}  // namespace tobrane::automation

namespace tobrane::conformance {

using automation::AutomationError;
using automation::ErrorKind;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

constexpr int kLandscape = automation::wdOrientLandscape;
constexpr int kPortrait = automation::wdOrientPortrait;

// An open document that is closed without saving when the test leaves, so that one failing
// case leaves nothing open in the shared server.
class OpenDoc {
public:
    // Opening also moves the application's selection to this document, which is why the tests can
    // use App().Selection() straight after building an OpenDoc.
    OpenDoc(automation::Application& app, const QString& path, bool readOnly)
        : doc_(app.Documents().Open(path, readOnly)) {}
    // Runs too when a failed ASSERT leaves the test early. An exception must not get out of a
    // destructor, as that would end the whole test program, so a failing close is dropped here.
    // After Close() the pointer is empty and there is nothing left to do.
    ~OpenDoc() {
        if (doc_) {
            try {
                doc_->Close(false);
            } catch (const std::exception&) {
            }
        }
    }
    OpenDoc(const OpenDoc&) = delete;
    OpenDoc& operator=(const OpenDoc&) = delete;

    // Neither operator may be used after Close(), which leaves doc_ empty.
    automation::Document* operator->() const { return doc_.get(); }
    automation::Document& operator*() const { return *doc_; }
    void Close(std::optional<bool> saveChanges = std::nullopt) {
        // The pointer is moved out before the call, so the destructor does not close the document
        // a second time, even when this close throws. For the same reason Close() can be called
        // once only.
        auto doc = std::move(doc_);
        doc->Close(saveChanges);
    }

private:
    std::shared_ptr<automation::Document> doc_;
};

// One entry per page in both vectors, as half-open character ranges: the page at index p holds the
// characters from start[p] up to but not including end[p]. WalkPages adds to both in each round,
// so they keep the same length.
struct PageTable {
    std::vector<int> start;
    std::vector<int> end;
    int Count() const { return static_cast<int>(start.size()); }
};

// The page walk of a split: browse page by page until the selection stops moving.
PageTable WalkPages(automation::Application& app, automation::Document& doc) {
    automation::Selection& selection = app.Selection();
    doc.Select();
    int prev = selection.Start();
    int pos = prev;
    // Read while the whole document is still selected. After the collapse End() equals Start(),
    // and the loop below would not run at all.
    const int docEnd = selection.End();
    selection.Collapse(automation::wdCollapseStart);
    app.Browser().SetTarget(automation::wdBrowsePage);
    PageTable pages;
    // The limit of 1000 pages ends the walk on a backend whose browsing never comes to rest; the
    // table is then cut short instead of the test hanging.
    while (pos < docEnd && pages.Count() < 1000) {
        pages.start.push_back(pos);
        app.Browser().Next();
        pos = selection.End();
        // On the last page Next() leaves the selection in place, so no movement means that this
        // page runs to the end of the document. With pages starting at 0, 50 and 90 in a document
        // of 120 characters, the third Next() stays at 90 and the last entry becomes 90 to 120.
        if (pos == prev) {
            pos = docEnd;
        }
        pages.end.push_back(pos);
        prev = selection.End();
    }
    return pages;
}

QStringList PageTexts(automation::Document& doc, const PageTable& pages) {
    QStringList texts;
    for (int p = 0; p < pages.Count(); ++p) {
        texts << doc.Range(pages.start[p], pages.end[p])->Text();
    }
    return texts;
}

// Both ends are included. Pages count from 1 and the vector from 0, so pages 2 to 3 are the
// elements 1 and 2.
QString Concat(const std::vector<QString>& pages, int first, int last) {  // 1-based
    QString text;
    for (int p = first; p <= last; ++p) {
        text += pages[p - 1];
    }
    return text;
}

void ConvertLists(automation::Document& doc) {
    const auto lists = doc.Lists();
    // Goes from the last list to the first, because a converted list drops out of the collection.
    // Counting upwards, the lists behind it would move down one place and some would be skipped.
    for (int i = lists->Count(); i >= 1; --i) {
        lists->Item(i)->ConvertNumbersToText();
    }
}

// Control characters shown, so that a failing comparison can be read.
std::string Shown(const QString& text) {
    QString shown;
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '\r':
                shown += QStringLiteral("\\r");
                break;
            case '\f':
                shown += QStringLiteral("\\f");
                break;
            case '\a':
                shown += QStringLiteral("\\a");
                break;
            case '\t':
                shown += QStringLiteral("\\t");
                break;
            default:
                shown += c;
        }
    }
    return shown.toStdString();
}

std::vector<std::string> Shown(const QStringList& texts) {
    std::vector<std::string> shown;
    for (const QString& text : texts) {
        shown.push_back(Shown(text));
    }
    return shown;
}

std::vector<std::string> Shown(const std::vector<QString>& texts) {
    return Shown(QStringList(texts.begin(), texts.end()));
}

// For long texts: where the first difference is, with some context.
::testing::AssertionResult SameText(const QString& actual, const QString& expected) {
    if (actual == expected) {
        return ::testing::AssertionSuccess();
    }
    qsizetype at = 0;
    // Stops at the end of the shorter text too. When one text is the beginning of the other, the
    // position is the shorter length, and the two lengths in the message tell the difference.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        ++at;
    }
    // Starts up to 40 characters before the difference, so about 60 of the 100 printed lie from it
    // onwards. For a difference at 10 the excerpt starts at 0.
    const qsizetype from = std::max<qsizetype>(0, at - 40);
    return ::testing::AssertionFailure()
           << "texts differ at " << at << " (lengths " << actual.size() << ", " << expected.size()
           << ")\n  actual:   ..." << Shown(actual.mid(from, 100)) << "\n  expected: ..."
           << Shown(expected.mid(from, 100));
}

// Paragraph marks at the very end say nothing about the text before them; the cases that
// check the end of a paste compare them exactly.
QString WithoutTrailingMarks(QString text) {
    while (text.endsWith('\r')) {
        text.chop(1);
    }
    return text;
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a test that
    // compares bytes before and after should first check that it has any.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs the call and returns the kind of its AutomationError. Another type of exception is not
// caught and fails the test by itself. If the call succeeds, the failure is recorded before the
// fallback value is returned, so the test fails even where CallFailed was the expected kind.
ErrorKind KindOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const AutomationError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "the call did not fail";
    return ErrorKind::CallFailed;
}

class Conformance : public ::testing::TestWithParam<Backend*> {
protected:
    automation::Application& App() { return GetParam()->App(); }
    // The fixture written into the test's folder, under its own name or another.
    QString Fixture(const QString& name, const QString& as = {}) {
        // The second name changes only the file name; the first still picks the document. Two open
        // documents made from one fixture need different names, because writing again to a path
        // replaces the file there.
        const QString path = tree.file(as.isEmpty() ? name : as);
        GetParam()->Fixture(name, path);
        return path;
    }
    // Copies pages [first, last] of an open document and pastes them into a fresh empty
    // document; returns that document's text.
    QString PastedPages(automation::Document& source, const PageTable& pages, int first, int last,
                        QString* lastTwo = nullptr) {
        // Pages count from 1 here, so pages 2 to 3 copy from start[1] to end[2].
        source.Range(pages.start[first - 1], pages.end[last - 1])->Copy();
        const QString target = Fixture("empty.docx", QStringLiteral("part%1.docx").arg(++parts_));
        // The target is opened after the copy and becomes the selection's document, so the paste
        // goes into it and not into the source.
        OpenDoc part(App(), target, false);
        App().Selection().Paste();
        if (lastTwo != nullptr) {
            const auto chars = part->Characters();
            // Items count from 1, so c - 1 and c are the last two characters. This needs a
            // document of at least two, which holds after a paste of any text before the final
            // mark.
            const int c = chars->Count();
            *lastTwo = chars->Item(c - 1)->Text() + chars->Item(c)->Text();
        }
        // The text is fetched before part goes out of scope and closes the document without
        // saving.
        return part->Content()->Text();
    }

    test::TempTree tree;

private:
    int parts_ = 0;
};

TEST_P(Conformance, OpensADocumentAndReadsItsCharacters) {
    const FixtureText& fixture = FixtureNamed("three_pages");
    for (const QString name : {"three_pages.docx", "three_pages.doc"}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = Fixture(name);
        OpenDoc doc(App(), path, true);
        EXPECT_EQ(doc->FullName(), path);
        const auto content = doc->Content();
        EXPECT_EQ(content->Start(), 0);
        EXPECT_EQ(Shown(content->Text()), Shown(fixture.Text()));
        const auto chars = doc->Characters();
        // Positions count from 0 and items from 1. With n characters the content runs from 0 to n
        // and the items from 1 to n, so item n + 1 is the first that must fail.
        const int count = chars->Count();
        EXPECT_EQ(count, fixture.Text().size());
        EXPECT_EQ(content->End(), count);
        EXPECT_EQ(chars->Item(1)->Text(), "P");
        EXPECT_EQ(chars->Item(count)->Text(), "\r");
        EXPECT_EQ(KindOf([&] { chars->Item(count + 1); }), ErrorKind::CallFailed);
    }
}

TEST_P(Conformance, OpenFailuresNameTheirKind) {
    QFile junk(tree.file("junk.docx"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A broken zip, as a damaged .docx is: plain text would open as a text document.
    junk.write(QByteArray("PK\x03\x04", 4) + QByteArray(200, '\x5a'));
    junk.close();
    // A folder whose name looks like a document must be reported as missing, not as unreadable.
    tree.mkdir("folder.docx");
    EXPECT_EQ(KindOf([&] { App().Documents().Open(tree.file("missing.docx"), true); }),
              ErrorKind::FileMissing);
    EXPECT_EQ(KindOf([&] { App().Documents().Open(tree.file("folder.docx"), true); }),
              ErrorKind::FileMissing);
    EXPECT_EQ(KindOf([&] { App().Documents().Open(tree.file("junk.docx"), true); }),
              ErrorKind::Unreadable);
    // Some backends or machines cannot make a protected document, so this part runs only where the
    // fixture is available.
    if (GetParam()->HasFixture("password_protected.docx")) {
        const QString locked = Fixture("password_protected.docx");
        EXPECT_EQ(KindOf([&] { App().Documents().Open(locked, true); }),
                  ErrorKind::PasswordProtected);
    }
    // The server is still usable.
    OpenDoc doc(App(), Fixture("empty.docx"), true);
    EXPECT_EQ(Shown(doc->Content()->Text()), Shown("\r"));
}

TEST_P(Conformance, TheSelectionFollowsTheDocumentOpenedOrSelectedLast) {
    OpenDoc three(App(), Fixture("three_pages.docx"), true);
    const int threeEnd = three->Content()->End();
    OpenDoc empty(App(), Fixture("empty.docx"), true);
    // The empty document was opened last, so WholeStory() selects in it although the other one is
    // still open.
    App().Selection().WholeStory();
    EXPECT_EQ(App().Selection().End(), empty->Content()->End());
    three->Select();
    EXPECT_EQ(App().Selection().Start(), 0);
    EXPECT_EQ(App().Selection().End(), threeEnd);
    // Closing the selection's document leaves no selection.
    three.Close(false);
    // The empty document is still open, but the selection does not fall back to it. Code that goes
    // on after a close has to open or select a document before it uses the selection.
    EXPECT_EQ(KindOf([&] { App().Selection().Start(); }), ErrorKind::CallFailed);
}

TEST_P(Conformance, BrowsingByPageFindsEveryPageStart) {
    for (const FixtureText& fixture : FixtureTexts()) {
        if (fixture.passwordProtected) {
            continue;
        }
        SCOPED_TRACE(fixture.name.toStdString());
        OpenDoc doc(App(), Fixture(fixture.name + ".docx"), true);
        const PageTable pages = WalkPages(App(), *doc);
        const QStringList texts = PageTexts(*doc, pages);
        // Fixtures with exact pages are compared page by page. For the others the page breaks may
        // fall differently, so only the general rules are checked: at least two pages, none of
        // them empty, and all of them joined giving the whole text.
        if (fixture.exactPages) {
            EXPECT_THAT(Shown(texts), ElementsAreArray(Shown(fixture.pages)));
        } else {
            EXPECT_GE(pages.Count(), 2);
            EXPECT_TRUE(SameText(texts.join(QString()), fixture.Text()));
            for (const QString& text : texts) {
                EXPECT_FALSE(text.isEmpty());
            }
        }
        ASSERT_GE(pages.Count(), 1);
        // Together with the end below, this shows that the table covers the document from its
        // first character to its last.
        EXPECT_EQ(pages.start.front(), 0);
        EXPECT_EQ(pages.end.back(), doc->Content()->End());
    }
}

TEST_P(Conformance, OnTheLastPageBrowsingStaysWhereItIs) {
    OpenDoc doc(App(), Fixture("three_pages.docx"), true);
    const PageTable pages = WalkPages(App(), *doc);
    ASSERT_EQ(pages.Count(), 3);
    automation::Selection& selection = App().Selection();
    // Two characters into the last page, so that a Next() that jumps to the start of the page or
    // to the end of the document would be noticed. WalkPages relies on this standstill to find the
    // last page.
    selection.SetStart(pages.start[2] + 2);
    selection.Collapse(automation::wdCollapseStart);
    App().Browser().Next();
    EXPECT_EQ(selection.Start(), pages.start[2] + 2);
    EXPECT_EQ(selection.End(), pages.start[2] + 2);
}

TEST_P(Conformance, PastedPagesAreExactlyThePagesText) {
    const FixtureText& fixture = FixtureNamed("three_pages");
    OpenDoc source(App(), Fixture("three_pages.docx"), true);
    const PageTable pages = WalkPages(App(), *source);
    ASSERT_EQ(pages.Count(), 3);
    struct Case {
        int first;
        int last;
        QString lastTwo;  // the two characters before the pasted document ends
    };
    // Pages one and two end in a page break, so a paste that ends with them has a form feed before
    // the final mark. Page three ends in its own paragraph mark, which gives two marks in a row.
    for (const Case& c : {Case{1, 1, "\f\r"}, Case{1, 2, "\f\r"}, Case{2, 3, "\r\r"},
                          Case{3, 3, "\r\r"}, Case{1, 3, "\r\r"}}) {
        SCOPED_TRACE(testing::Message() << "pages " << c.first << "-" << c.last);
        QString lastTwo;
        // The extra mark at the end belongs to the empty target document and stays behind whatever
        // is pasted.
        EXPECT_EQ(Shown(PastedPages(*source, pages, c.first, c.last, &lastTwo)),
                  Shown(Concat(fixture.pages, c.first, c.last) + "\r"));
        EXPECT_EQ(Shown(lastTwo), Shown(c.lastTwo));
    }
}

TEST_P(Conformance, PasteReplacesTheSelectionAndEndsAfterThePastedText) {
    OpenDoc source(App(), Fixture("three_pages.docx"), true);
    source->Range(0, 4)->Copy();  // "Page"
    OpenDoc target(App(), Fixture("landscape.docx"), false);
    automation::Selection& selection = App().Selection();
    selection.SetStart(0);
    selection.Collapse(automation::wdCollapseStart);
    selection.Paste();
    // Four characters went in at position 0, so both ends are at 4: the selection is collapsed
    // behind the paste, and another paste would follow the first instead of replacing it.
    EXPECT_EQ(selection.Start(), 4);
    EXPECT_EQ(selection.End(), 4);
    EXPECT_EQ(Shown(target->Content()->Text()), Shown("PageLandscape only\r"));
}

TEST_P(Conformance, DeletingLeavesTheFinalParagraphMark) {
    const QString text = FixtureNamed("three_pages").Text();
    {
        OpenDoc doc(App(), Fixture("three_pages.docx"), false);
        App().Selection().WholeStory();
        // With a whole range selected, the count of 1 removes the selection and not a single
        // character. Only the final mark is left.
        App().Selection().Delete(automation::wdCharacter, 1);
        EXPECT_EQ(Shown(doc->Content()->Text()), Shown("\r"));
        EXPECT_EQ(doc->Characters()->Count(), 1);
    }
    {
        OpenDoc doc(App(), Fixture("three_pages.docx", "b.docx"), false);
        doc->Characters()->Item(1)->Delete();
        EXPECT_EQ(Shown(doc->Content()->Text()), Shown(text.mid(1)));
        const int count = doc->Characters()->Count();
        doc->Characters()->Item(count)->Delete();  // the final mark stays
        EXPECT_EQ(Shown(doc->Content()->Text()), Shown(text.mid(1)));
        // Takes three more characters. One was deleted before and the attempt on the final mark
        // took none, so the text now lacks its first four.
        doc->Range(0, 3)->Delete();
        EXPECT_EQ(Shown(doc->Content()->Text()), Shown(text.mid(4)));
    }
}

TEST_P(Conformance, ListNumbersBecomeTextThatACopyKeeps) {
    OpenDoc source(App(), Fixture("numbered_list.docx"), true);
    EXPECT_GE(source->Lists()->Count(), 1);
    // The source was opened read-only, yet its numbers can be converted in the open document. The
    // conversion comes before the page walk because it adds characters and so moves the positions
    // of what follows.
    ConvertLists(*source);
    EXPECT_EQ(source->Lists()->Count(), 0);
    const PageTable pages = WalkPages(App(), *source);
    ASSERT_EQ(pages.Count(), 2);
    // Each number and its tab are now ordinary characters, and the second page goes on with 3
    // instead of starting again at 1. That is what lets a page copied alone keep its numbers.
    const std::vector<QString> converted{"Intro\r1.\tAlpha\r2.\tBeta\r\f",
                                         "3.\tGamma\r4.\tDelta\r5.\tEpsilon\r"};
    EXPECT_THAT(Shown(PageTexts(*source, pages)), ElementsAreArray(Shown(converted)));

    source->Range(pages.start[1], pages.end[1])->Copy();
    OpenDoc part(App(), Fixture("empty.docx", "part.docx"), false);
    App().Selection().Paste();
    EXPECT_EQ(Shown(WithoutTrailingMarks(part->Content()->Text())),
              Shown(WithoutTrailingMarks(converted[1])));
    EXPECT_EQ(part->Lists()->Count(), 0);
}

TEST_P(Conformance, OrientationIsReadPerRangeAndWrittenPerSection) {
    {
        OpenDoc doc(App(), Fixture("landscape.docx"), true);
        EXPECT_EQ(doc->PageSetup()->Orientation(), kLandscape);
    }
    {
        OpenDoc doc(App(), Fixture("two_orientations.docx"), false);
        const PageTable pages = WalkPages(App(), *doc);
        ASSERT_EQ(pages.Count(), 2);
        const auto page = [&](int p) { return doc->Range(pages.start[p - 1], pages.end[p - 1]); };
        EXPECT_EQ(page(1)->PageSetup()->Orientation(), kPortrait);
        EXPECT_EQ(page(2)->PageSetup()->Orientation(), kLandscape);
        // With both orientations in one document the answer is neither constant, so a caller has
        // to treat any other value as mixed.
        EXPECT_NE(doc->PageSetup()->Orientation(), kPortrait);
        EXPECT_NE(doc->PageSetup()->Orientation(), kLandscape);

        // Turning the second section makes the document uniform, and the whole-document value
        // becomes a real orientation again. The next step turns the first section alone, to show
        // that the second does not follow.
        page(2)->PageSetup()->SetOrientation(kPortrait);
        EXPECT_EQ(doc->PageSetup()->Orientation(), kPortrait);
        page(1)->PageSetup()->SetOrientation(kLandscape);
        EXPECT_EQ(page(1)->PageSetup()->Orientation(), kLandscape);
        EXPECT_EQ(page(2)->PageSetup()->Orientation(), kPortrait);
    }
    const QString path = Fixture("three_pages.docx");
    {
        OpenDoc doc(App(), path, false);
        doc->PageSetup()->SetOrientation(kLandscape);
        EXPECT_EQ(doc->PageSetup()->Orientation(), kLandscape);
        doc.Close(true);
    }
    // Opened again from disk, to show that the orientation was written to the file and not only
    // held in the open document.
    OpenDoc doc(App(), path, true);
    const PageTable pages = WalkPages(App(), *doc);
    ASSERT_EQ(pages.Count(), 3);
    EXPECT_EQ(doc->Range(pages.start[1], pages.end[1])->PageSetup()->Orientation(), kLandscape);
    EXPECT_EQ(doc->PageSetup()->Orientation(), kLandscape);
}

TEST_P(Conformance, InsertFileAtTheEndAppendsTheWholeFile) {
    // Word inserts the whole file, its last paragraph mark included, where the insertion point
    // is: after the text of the last paragraph, whose mark stays the last character.
    const QString three = FixtureNamed("three_pages").Text();
    for (const QString name : {"numbered_list.docx", "three_pages.doc", "three_pages_ooxml.docx"}) {
        SCOPED_TRACE(name.toStdString());
        const QString inserted = Fixture(name, "inserted-" + name);
        OpenDoc doc(App(), Fixture("three_pages.docx"), false);
        App().Selection().EndKey(automation::wdStory);
        const int start = App().Selection().Start();
        doc->Range(start, doc->Content()->End())->InsertFile(inserted);
        const FixtureText& file = FixtureNamed(QFileInfo(name).completeBaseName());
        // The inserted text goes in before the old final mark and brings its own. A document
        // "abc\r" that takes in "xy\r" becomes "abcxy\r\r".
        EXPECT_EQ(Shown(doc->Content()->Text()), Shown(three.chopped(1) + file.Text() + "\r"));
        EXPECT_EQ(doc->Lists()->Count(), file.lists.empty() ? 0 : 1);
    }
    OpenDoc doc(App(), Fixture("three_pages.docx"), false);
    EXPECT_EQ(KindOf([&] { doc->Content()->InsertFile(tree.file("missing.docx")); }),
              ErrorKind::FileMissing);
}

TEST_P(Conformance, ANextPageBreakStartsASectionWithItsOwnOrientation) {
    const FixtureText& three = FixtureNamed("three_pages");
    const QString path = Fixture("three_pages.docx");
    // A second copy under another name, since the first file is itself open for writing while this
    // one is inserted.
    const QString inserted = Fixture("three_pages.docx", "inserted.docx");
    {
        OpenDoc doc(App(), path, false);
        automation::Selection& selection = App().Selection();
        selection.EndKey(automation::wdStory);
        selection.InsertBreak(automation::wdSectionBreakNextPage);
        // Moves the start past the break, so the range made from it lies in the new section. A
        // range that reached back before the break would turn the old pages to landscape as well.
        selection.SetStart(selection.End() + 1);
        const int start = selection.Start();
        const auto range = doc->Range(start, doc->Content()->End());
        range->PageSetup()->SetOrientation(kLandscape);
        range->InsertFile(inserted);
        doc.Close(true);
    }
    OpenDoc doc(App(), path, true);
    const PageTable pages = WalkPages(App(), *doc);
    // Three old pages and three inserted ones. A break that did not start a new page would give
    // fewer.
    ASSERT_EQ(pages.Count(), 6);
    const QStringList texts = PageTexts(*doc, pages);
    // The old pages and the inserted file's, each section starting on a page of its own.
    const QStringList first{three.pages[0], three.pages[1]};
    EXPECT_EQ(Shown(texts.mid(0, 2)), Shown(first));
    EXPECT_EQ(Shown(texts.mid(3, 2)), Shown(first));
    // The third page now ends in the section break, so only its beginning is compared with the old
    // text.
    EXPECT_TRUE(texts[2].startsWith("Page three")) << Shown(texts[2]);
    EXPECT_TRUE(texts[5].startsWith("Page three\r")) << Shown(texts[5]);
    for (int p = 1; p <= 6; ++p) {
        EXPECT_EQ(doc->Range(pages.start[p - 1], pages.end[p - 1])->PageSetup()->Orientation(),
                  p <= 3 ? kPortrait : kLandscape)
            << "page " << p;
    }
}

TEST_P(Conformance, PaperAndMarginsAreWrittenPerSection) {
    const QString path = Fixture("three_pages.docx");
    // All six numbers differ, so a setter that writes the wrong side or swaps two values is
    // caught. The lambda below reads in the same order, which lets the loop compare by index.
    const double set[] = {700, 500, 50, 60, 40, 30};  // width, height, top, bottom, left, right
    const auto values = [](automation::PageSetup& p) {
        return std::vector<double>{p.PageWidth(),    p.PageHeight(), p.TopMargin(),
                                   p.BottomMargin(), p.LeftMargin(), p.RightMargin()};
    };
    std::vector<double> before;
    {
        OpenDoc doc(App(), path, false);
        // Read before the break is inserted, as the values that the first section must still have
        // after the save.
        before = values(*doc->PageSetup());
        automation::Selection& selection = App().Selection();
        selection.EndKey(automation::wdStory);
        selection.InsertBreak(automation::wdSectionBreakNextPage);
        selection.SetStart(selection.End() + 1);
        const auto setup = doc->Range(selection.Start(), doc->Content()->End())->PageSetup();
        setup->SetPageWidth(set[0]);
        setup->SetPageHeight(set[1]);
        setup->SetTopMargin(set[2]);
        setup->SetBottomMargin(set[3]);
        setup->SetLeftMargin(set[4]);
        setup->SetRightMargin(set[5]);
        doc.Close(true);
    }
    OpenDoc doc(App(), path, true);
    // An empty range at position 0 lies in the first section and the last character lies in the
    // last, so each reads the setup of one section only.
    const auto first = values(*doc->Range(0, 0)->PageSetup());
    const auto last =
        values(*doc->Range(doc->Content()->End() - 1, doc->Content()->End())->PageSetup());
    for (size_t i = 0; i < std::size(set); ++i) {
        // Allows a tenth of a unit, as lengths may be rounded when they are written to the file
        // and read back.
        EXPECT_NEAR(first[i], before[i], 0.1) << "value " << i;
        EXPECT_NEAR(last[i], set[i], 0.1) << "value " << i;
    }
}

TEST_P(Conformance, SavesInEachFormatAndReopens) {
    const QString text = FixtureNamed("three_pages").Text();
    struct Case {
        QString source;
        std::optional<int> format;
        QString target;
        int onDisk;
    };
    // Without a format the document keeps the one it was opened from, whatever the new name says:
    // "three_pages.docx" saved as "e.doc" is still 12 on disk. To change the format the caller has
    // to pass it, as the first two cases do.
    for (const Case& c : {Case{"three_pages.docx", automation::wdFormatDocument, "a.doc", 0},
                          Case{"three_pages.doc", automation::wdFormatXMLDocument, "b.docx", 12},
                          Case{"three_pages.docx", std::nullopt, "c.docx", 12},
                          Case{"three_pages.doc", std::nullopt, "d.doc", 0},
                          Case{"three_pages.docx", std::nullopt, "e.doc", 12}}) {
        SCOPED_TRACE(c.target.toStdString());
        const QString target = tree.file(c.target);
        {
            OpenDoc doc(App(), Fixture(c.source), true);
            // A document opened read-only can still be saved under a new name, and from then on
            // FullName() is that name. Only Save(), which would write to the original path, is
            // refused further down.
            doc->SaveAs(target, c.format);
            EXPECT_EQ(doc->FullName(), target);
            doc.Close();
        }
        EXPECT_EQ(GetParam()->FormatOnDisk(target), c.onDisk);
        OpenDoc doc(App(), target, true);
        EXPECT_EQ(Shown(doc->Content()->Text()), Shown(text));
    }
    OpenDoc doc(App(), Fixture("three_pages.docx"), true);
    EXPECT_EQ(KindOf([&] { doc->Save(); }), ErrorKind::WriteFailed);  // opened read-only
    EXPECT_EQ(KindOf([&] { doc->SaveAs(tree.file("no/such/folder/x.docx")); }),
              ErrorKind::WriteFailed);
    // The failed save must not have created the folders that were missing from its path.
    EXPECT_FALSE(QFileInfo::exists(tree.file("no")));
}

TEST_P(Conformance, ClosingWithoutSavingLeavesTheFileByteIdentical) {
    const QString path = Fixture("three_pages.docx");
    const QByteArray before = Bytes(path);
    ASSERT_FALSE(before.isEmpty());
    // A close without an argument must discard the changes just as an explicit false does. The
    // four rounds use the same file, so any round that wrote to it would also spoil the start of
    // the next.
    for (const std::optional<bool> save : {std::optional<bool>(false), std::optional<bool>()}) {
        for (const bool readOnly : {false, true}) {
            OpenDoc doc(App(), path, readOnly);
            App().Selection().WholeStory();
            App().Selection().Delete(automation::wdCharacter, 1);
            doc->PageSetup()->SetOrientation(kLandscape);
            doc.Close(save);
            EXPECT_EQ(Bytes(path), before) << "read-only " << readOnly;
        }
    }
    // Also shows that opening, editing and closing left no other file in the folder.
    EXPECT_THAT(test::ListTree(tree.path()), ElementsAre("three_pages.docx"));
}

TEST_P(Conformance, WithChangeTrackingOnADeletionReallyDeletes) {
    const QString saved = tree.file("saved.docx");
    {
        OpenDoc doc(App(), Fixture("tracked.docx"), false);
        EXPECT_EQ(Shown(doc->Content()->Text()), Shown(FixtureNamed("tracked").Text()));
        App().Selection().WholeStory();
        App().Selection().Delete(automation::wdCharacter, 1);
        EXPECT_EQ(Shown(doc->Content()->Text()), Shown("\r"));
        // Saved and opened again, because tracking could keep the deleted text in the file as a
        // marked change even when the open document no longer returns it.
        doc->SaveAs(saved);
        doc.Close();
    }
    OpenDoc doc(App(), saved, true);
    EXPECT_EQ(Shown(doc->Content()->Text()), Shown("\r"));
}

TEST_P(Conformance, PagesOnEitherSideOfABoundaryInATableLoseAndDuplicateNothing) {
    const QString text = FixtureNamed("table_across_pages").Text();
    OpenDoc source(App(), Fixture("table_across_pages.docx"), true);
    const PageTable pages = WalkPages(App(), *source);
    ASSERT_GE(pages.Count(), 2);
    const int n = pages.Count();
    // Splits once at each boundary between two pages: with three pages, into 1 and 2-3, then into
    // 1-2 and 3. At least two pages are needed for the loop to test anything, hence the ASSERT
    // above.
    for (int k = 1; k < n; ++k) {
        SCOPED_TRACE(testing::Message() << "split after page " << k);
        const QString head = PastedPages(*source, pages, 1, k);
        const QString tail = PastedPages(*source, pages, k + 1, n);
        // Each pasted part ends in the mark of its empty target. chopped(1) removes it from the
        // head so that the two parts join as in the source; the one behind the tail falls away
        // with the other trailing marks.
        EXPECT_TRUE(
            SameText(WithoutTrailingMarks(head.chopped(1) + tail), WithoutTrailingMarks(text)));
    }
}

TEST_P(Conformance, AStaleLockFileDoesNotStopTheLoadAndNothingAppearsBesideASource) {
    const QString path = Fixture("three_pages.docx");
    const QString lock = tree.write(".~lock.three_pages.docx#", "stale,user,host,01.01.2020;\n");
    // Listed after the stale lock file is written, so that file is expected to stay. The list is
    // compared while the document is open and again after the close, which catches a lock or
    // temporary file that exists only in between.
    const QStringList before = test::ListTree(tree.path());
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "read-write");
        OpenDoc doc(App(), path, readOnly);
        EXPECT_EQ(Shown(doc->Content()->Text()), Shown(FixtureNamed("three_pages").Text()));
        EXPECT_EQ(test::ListTree(tree.path()), before);
        doc.Close(false);
        EXPECT_EQ(test::ListTree(tree.path()), before);
    }
    // The old lock file is neither removed nor rewritten by the two loads.
    EXPECT_EQ(Bytes(lock), "stale,user,host,01.01.2020;\n");
}

INSTANTIATE_TEST_SUITE_P(Backend, Conformance, ::testing::Values(&TheBackend()),
                         [](const ::testing::TestParamInfo<Backend*>& info) {
                             // The name becomes part of each test's name, and GoogleTest accepts
                             // only letters, digits and underscores there, so Name() has to keep
                             // to these.
                             return info.param->Name();
                         });

}  // namespace
}  // namespace tobrane::conformance
