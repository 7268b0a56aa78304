// What the fake adds to the automation interface: the builder, the call log, failure
// injection and the factory's counts. Document behaviour shared with the real backend is
// checked by the conformance suite (tests/automation/conformance).

#include "fake/DocLayout.h"
#include "fake/FakeFactory.h"
#include "support/TempTree.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace tobrane::fake {
namespace {

using automation::AutomationError;
using automation::ErrorKind;
using ::testing::ElementsAre;

// When nothing is thrown the test is marked as failed here, so the CallFailed returned below
// cannot pass for a real one. Exceptions of other types go through to the test framework.
ErrorKind KindOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const AutomationError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no error";
    return ErrorKind::CallFailed;
}

// Each test gets its own folder and factory, so faults, counts and logs do not carry over. The
// factory is declared after the tree and is therefore destroyed before it.
class FakeTest : public ::testing::Test {
protected:
    QString Doc(const QString& name, const DocLayout& layout) {
        const QString path = tree.file(name);
        WriteDocument(path, layout);
        return path;
    }

    test::TempTree tree;
    FakeFactory factory;
};

// The section entry {3, 0} takes effect from page 3: page 2 still has the layout's orientation 1,
// page 3 has 0. The lists {1, 3} and {2} interleave, so the round trip has to keep each
// paragraph's membership and not just where a list begins and ends.
TEST_F(FakeTest, BuilderRoundTripKeepsPagesSectionsAndLists) {
    const DocLayout layout{.pages = {"1\r2\r\f", "3\r\f", "a\r\ab\r\a\r\a4\r"},
                           .orientation = 1,
                           .sections = {{3, 0}},
                           .lists = {{{1, 3}}, {{2}}},
                           .trackChanges = true,
                           .format = 12};
    const QString path = Doc("a.docx", layout);
    EXPECT_EQ(ReadDocument(path), layout);
    EXPECT_EQ(layout.OrientationOfPage(2), 1);
    EXPECT_EQ(layout.OrientationOfPage(3), 0);
}

TEST_F(FakeTest, BuilderAddsTheFinalMarkAndRefusesBadLayouts) {
    EXPECT_EQ(ReadDocument(Doc("a.docx", {.pages = {"x\f", "y"}})).pages,
              (std::vector<QString>{"x\f", "y\r"}));
    // An empty page is refused. So is a section starting on page 2 when page 1 does not end in the
    // "\f" that would carry the section's end, and a list naming paragraph 2 where there is only
    // one.
    EXPECT_THROW(ToContent({.pages = {"x\r", ""}}), std::invalid_argument);
    EXPECT_THROW(ToContent({.pages = {"x\r", "y\r"}, .sections = {{2, 1}}}), std::invalid_argument);
    EXPECT_THROW(ToContent({.pages = {"x\r"}, .lists = {{{2}}}}), std::invalid_argument);
}

// Runs one call of many kinds and compares the complete log, so an additional or reordered entry
// fails the test too. Constants appear as their numbers, and a read-only open is marked "ro".
TEST_F(FakeTest, LogsEveryCallInOrder) {
    const QString a = Doc("a.docx", {.pages = {"A\r\f", "B\r"}});
    const auto app = factory.Create();
    const auto doc = app->Documents().Open(a, true);
    doc->Select();
    app->Selection().Collapse(automation::wdCollapseStart);
    app->Browser().SetTarget(automation::wdBrowsePage);
    app->Browser().Next();
    doc->Range(0, 2)->PageSetup()->SetOrientation(1);
    doc->SaveAs(tree.file("b.doc"), automation::wdFormatDocument);
    doc->Close(false);
    app->Quit();
    EXPECT_THAT(factory.Log().Entries(),
                ElementsAre("CreateApplication", "Documents.Open(" + a + ",ro)", "Document.Select",
                            "Selection.Collapse(1)", "Browser.SetTarget(1)", "Browser.Next",
                            "Document.Range(0,2)", "Range.PageSetup", "PageSetup.SetOrientation(1)",
                            "Document.SaveAs(" + tree.file("b.doc") + ",0)",
                            "Document.Close(false)", "Application.Quit"));
    // The filter matches the beginning of a name, so "Document.S" finds Select and SaveAs but not
    // "Documents.Open".
    EXPECT_THAT(factory.Log().Only({"Document.S"}),
                ElementsAre("Document.Select", "Document.SaveAs(" + tree.file("b.doc") + ",0)"));
    // The close counts as a call on b.doc, because SaveAs has made that the document's path.
    EXPECT_THAT(
        factory.Log().About(tree.file("b.doc")),
        ElementsAre("Document.SaveAs(" + tree.file("b.doc") + ",0)", "Document.Close(false)"));
    factory.Log().Clear();
    EXPECT_TRUE(factory.Log().Entries().isEmpty());
}

TEST_F(FakeTest, InjectedFaultsHitTheChosenCall) {
    const QString a = Doc("a.docx", {.pages = {"A\r"}});
    const QString b = Doc("b.docx", {.pages = {"B\r"}});
    // Without an occurrence the rule hits every matching call, so b fails to open both times below
    // while a opens normally.
    factory.Fail({.call = "Documents.Open", .kind = ErrorKind::Unreadable, .pathContains = "b."});
    factory.Fail({.call = "Document.Save", .kind = ErrorKind::WriteFailed, .occurrence = 2});
    const auto app = factory.Create();
    EXPECT_EQ(KindOf([&] { app->Documents().Open(b); }), ErrorKind::Unreadable);
    const auto doc = app->Documents().Open(a);
    doc->Save();
    EXPECT_EQ(KindOf([&] { doc->Save(); }), ErrorKind::WriteFailed);
    // The rule names only the second save, so the third one succeeds although the rule is still in
    // place.
    doc->Save();
    EXPECT_EQ(KindOf([&] { app->Documents().Open(b); }), ErrorKind::Unreadable);
    factory.ClearFaults();
    app->Documents().Open(b)->Close();
    app->Quit();
}

// After the fault even calls that match no rule throw ServerGone, because the application itself
// is dead.
TEST_F(FakeTest, ServerGoneKillsTheApplicationButQuitWorks) {
    const QString a = Doc("a.docx", {.pages = {"A\r"}});
    factory.Fail({.call = "Selection.Paste", .kind = ErrorKind::ServerGone});
    const auto app = factory.Create();
    const auto doc = app->Documents().Open(a);
    doc->Content()->Copy();
    EXPECT_EQ(KindOf([&] { app->Selection().Paste(); }), ErrorKind::ServerGone);
    EXPECT_EQ(KindOf([&] { doc->Close(false); }), ErrorKind::ServerGone);
    EXPECT_EQ(KindOf([&] { app->Documents().Open(a); }), ErrorKind::ServerGone);
    // A dead server still counts as running until Quit is called. Its document could not be
    // closed, yet OpenDocuments reports 0 afterwards because it skips applications that have quit.
    EXPECT_EQ(factory.ServersRunning(), 1);
    app->Quit();
    EXPECT_EQ(factory.ServersRunning(), 0);
    EXPECT_EQ(factory.OpenDocuments(), 0);

    // A new application is a new server.
    factory.ClearFaults();
    const auto next = factory.Create();
    next->Documents().Open(a)->Close();
    next->Quit();
}

TEST_F(FakeTest, FactoryCountsServersAndFailsCreationOnRequest) {
    factory.FailCreation(2);
    auto first = factory.Create();
    EXPECT_EQ(factory.Create(), nullptr);
    auto third = factory.Create();
    ASSERT_NE(third, nullptr);
    // Three attempts, of which the second returned nullptr, leave two applications created.
    EXPECT_EQ(factory.Created(), 2);
    first->Quit();
    // A second Quit on the same application must not be counted again, or ServersRunning would
    // drop to 0 here.
    first->Quit();
    EXPECT_EQ(factory.Quit(), 1);
    EXPECT_EQ(factory.ServersRunning(), 1);
    third.reset();  // dropped without Quit: still running, as a real server would be
    EXPECT_EQ(factory.ServersRunning(), 1);
    factory.FailCreation(0);
    EXPECT_EQ(factory.Create(), nullptr);
    // Two successes and two refusals: the log counts attempts, unlike Created().
    EXPECT_EQ(factory.Log().Count("CreateApplication"), 4);
}

TEST_F(FakeTest, ReportsPathsAndCountsOpenDocuments) {
    // The configuration is shared with the applications, so a change made before Create reaches
    // them.
    factory.Config().startupPath = "/opt/Kingsoft/startup";
    const QString a = Doc("a.docx", {.pages = {"A\r"}});
    const auto app = factory.Create();
    EXPECT_EQ(app->StartupPath(), "/opt/Kingsoft/startup");
    EXPECT_EQ(app->Path(), "/opt/fakeword");
    const auto one = app->Documents().Open(a);
    // Opening the same file twice gives two documents, which are counted and closed separately.
    const auto two = app->Documents().Open(a, true);
    EXPECT_EQ(factory.OpenDocuments(), 2);
    one->Close();
    EXPECT_EQ(factory.OpenDocuments(), 1);
    app->Quit();
    EXPECT_EQ(factory.OpenDocuments(), 0);
    // After Quit a leftover document reports ServerGone, whereas an object of a closed document in
    // a live application reports CallFailed.
    EXPECT_EQ(KindOf([&] { two->Content(); }), ErrorKind::ServerGone);
}

TEST_F(FakeTest, OpenFailsLikeAServer) {
    WriteJunk(tree.file("junk.docx"));
    const QString locked = Doc("locked.docx", {.pages = {"A\r"}, .passwordProtected = true});
    tree.mkdir("folder.docx");
    const auto app = factory.Create();
    struct Case {
        QString path;
        ErrorKind kind;
    };
    // A folder counts as a missing file even though its path exists. The path added to the
    // expectation shows which case failed.
    for (const Case& c : {Case{tree.file("missing.docx"), ErrorKind::FileMissing},
                          Case{tree.file("folder.docx"), ErrorKind::FileMissing},
                          Case{tree.file("junk.docx"), ErrorKind::Unreadable},
                          Case{locked, ErrorKind::PasswordProtected}}) {
        EXPECT_EQ(KindOf([&] { app->Documents().Open(c.path, true); }), c.kind) << c.path;
    }
    app->Quit();
}

TEST_F(FakeTest, SavingRecordsTheFormatAndTheReadOnlyState) {
    const QString a = Doc("a.docx", {.pages = {"A\r"}, .trackChanges = true, .format = 12});
    const auto app = factory.Create();
    const auto doc = app->Documents().Open(a, true);
    // The document was opened read-only, so saving it in place fails. The two failing SaveAs calls
    // that follow must leave it usable for the successful one.
    EXPECT_EQ(KindOf([&] { doc->Save(); }), ErrorKind::WriteFailed);
    EXPECT_EQ(KindOf([&] { doc->SaveAs(tree.file("no/such/folder.docx")); }),
              ErrorKind::WriteFailed);
    EXPECT_EQ(KindOf([&] { doc->SaveAs(tree.file("x.docx"), 5); }), ErrorKind::CallFailed);
    // Without a format argument the copy keeps format 12 despite its ".doc" name; the later save
    // with wdFormatDocument records 0. From here on the document belongs to the copy and no longer
    // to a.docx.
    doc->SaveAs(tree.file("own.doc"));
    doc->Save();  // the copy is writable
    doc->SaveAs(tree.file("binary.doc"), automation::wdFormatDocument);
    EXPECT_EQ(doc->FullName(), tree.file("binary.doc"));
    doc->Close();
    app->Quit();
    EXPECT_EQ(ReadDocument(tree.file("own.doc")).format, 12);
    EXPECT_EQ(ReadDocument(tree.file("binary.doc")).format, 0);
    // Opening switched tracking off in memory, so the copy is written without it. The original
    // keeps it because it was never saved over.
    EXPECT_FALSE(ReadDocument(tree.file("own.doc")).trackChanges);
    EXPECT_TRUE(ReadDocument(a).trackChanges);
    EXPECT_THAT(factory.TrackingSwitchedOff(), ElementsAre(a));
}

TEST_F(FakeTest, ABareNameIsSavedInTheDefaultFolder) {
    // Set before the save, so the bare name resolves to this folder and FullName reports the
    // absolute path.
    factory.Config().defaultFolder = tree.mkdir("home");
    const QString a = Doc("a.docx", {.pages = {"A\r"}});
    const auto app = factory.Create();
    const auto doc = app->Documents().Open(a);
    doc->SaveAs("merged.docx");
    EXPECT_EQ(doc->FullName(), tree.file("home/merged.docx"));
    doc->Close();
    app->Quit();
    EXPECT_EQ(ReadDocument(tree.file("home/merged.docx")).Text(), "A\r");
}

// The range and the characters are fetched while the document is open, so the errors come from
// using them after the close and not from fetching them.
TEST_F(FakeTest, ObjectsOfAClosedDocumentThrow) {
    const QString a = Doc("a.docx", {.pages = {"A\r"}});
    const auto app = factory.Create();
    const auto doc = app->Documents().Open(a);
    const auto range = doc->Content();
    const auto chars = doc->Characters();
    doc->Close();
    EXPECT_EQ(KindOf([&] { range->Text(); }), ErrorKind::CallFailed);
    EXPECT_EQ(KindOf([&] { chars->Count(); }), ErrorKind::CallFailed);
    // The selection went with the document.
    EXPECT_EQ(KindOf([&] { app->Selection().Start(); }), ErrorKind::CallFailed);
    app->Quit();
}

TEST_F(FakeTest, ClosingTheDocumentACopyCameFromEmptiesTheClipboard) {
    // As with the real backend, where a copy outliving its document crashes the server.
    const QString a = Doc("a.docx", {.pages = {"A\r"}});
    const QString b = Doc("b.docx", {.pages = {"B\r"}});
    const auto app = factory.Create();
    const auto source = app->Documents().Open(a, true);
    source->Content()->Copy();
    const auto target = app->Documents().Open(b);
    // Opening b has moved the selection to its start, so the paste needs no Select and puts "A\r"
    // before "B\r".
    app->Selection().Paste();
    EXPECT_EQ(target->Content()->Text(), "A\rB\r");
    source->Close();
    // Selects first so that the error comes from the empty clipboard: a missing selection would
    // give CallFailed as well and hide the difference.
    target->Select();
    EXPECT_EQ(KindOf([&] { app->Selection().Paste(); }), ErrorKind::CallFailed);
    app->Quit();
}

}  // namespace
}  // namespace tobrane::fake
