// The split run and part production against the in-memory backend: exact call sequences,
// what each part holds, and every failure a document can meet.

#include "split/RunSplit.h"
#include "split/SplitPlan.h"

#include "SplitWindowDouble.h"
#include "fake/DocLayout.h"
#include "fake/FakeFactory.h"
#include "support/PrivateTemp.h"
#include "support/RawNames.h"
#include "support/TempTree.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tobrane::split {
namespace {

using automation::ErrorKind;
using fake::DocLayout;
using fake::FakeFactory;
using platform::MsgAnswer;
using platform::MsgIcon;
using test::SplitWindowDouble;
using ::testing::ElementsAre;
using tobrane::test::ListTree;
using tobrane::test::PrivateTemp;
using tobrane::test::TempTree;

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SplitRunFake : public ::testing::Test {
protected:
    void SetUp() override { window.pages = "1"; }

    QString Doc(const QString& name, const DocLayout& layout) {
        const QString path = tree.file(name);
        QDir().mkpath(QFileInfo(path).path());
        fake::WriteDocument(path, layout);
        window.files << path;
        return path;
    }
    RunResult Run() { return RunSplit(window, factory, server); }
    automation::ServerKind server = automation::ServerKind::Word;
    QString Text(const QString& name) { return fake::ReadDocument(tree.file(name)).Text(); }
    // Nothing left in the temporary folder, no server running, no document open.
    void ExpectCleanEnd() {
        EXPECT_EQ(
            QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
        EXPECT_EQ(factory.ServersRunning(), 0);
        EXPECT_EQ(factory.OpenDocuments(), 0);
    }

    TempTree tree;
    // The run's private folder goes here, so that a test sees everything it leaves.
    PrivateTemp temp;
    FakeFactory factory;
    SplitWindowDouble window;
};

const DocLayout kThreePages{.pages = {"Alpha\r\f", "Beta\r\f", "Gamma\r"}};

TEST_F(SplitRunFake, CallSequenceForOneDocument) {
    const QString src = Doc("a.docx", {.pages = {"Ab\r\f", "Cd\r"}});
    const RunResult result = Run();
    ASSERT_TRUE(result.complete()) << result.failures.join('\n').toStdString();

    const QStringList log = factory.Log().Entries();
    // The blank copy's path is the one the first SaveAs names.
    const auto saveAs = factory.Log().Only({"Document.SaveAs"});
    ASSERT_FALSE(saveAs.isEmpty());
    static const QRegularExpression arg(R"(^Document\.SaveAs\((.*)\)$)");
    const QString blank = arg.match(saveAs[0]).captured(1);
    EXPECT_TRUE(QFileInfo(blank).fileName().contains(QRegularExpression(R"(^~\d{1,5}\.docx$)")))
        << blank.toStdString();
    const QString folder = QFileInfo(blank).path();
    EXPECT_EQ(QFileInfo(folder).path(), temp.path());

    // Each part is stored under a reserved name in the run's folder (the server may read no
    // other), then moved to its name.
    const QString reserved = folder + "/<reserved>.docx";
    QStringList calls =
        factory.Log().Without({"Characters.", "Range.Text", "Lists.", "Options.", "Application.Set",
                               "Selection.Start", "Selection.End"});
    calls.replaceInStrings(QRegularExpression(R"(/\.~tobrane-[A-Za-z0-9]{8}\.docx\)$)"),
                           "/<reserved>.docx)");
    EXPECT_THAT(
        calls,
        ElementsAre("CreateApplication",
                    // the blank copy
                    "Documents.Open(" + src + ",ro)", "Document.SaveAs(" + blank + ")",
                    "Selection.WholeStory", "Selection.Delete(1,1)", "Document.Lists",
                    "Document.Save", "Document.Close",
                    // the page walk
                    "Documents.Open(" + src + ",ro)", "Document.Lists", "Document.Select",
                    "Selection.Collapse(1)", "Browser.SetTarget(1)", "Browser.Next", "Browser.Next",
                    // part 1
                    "Document.Range(0,4)", "Range.PageSetup", "PageSetup.Orientation", "Range.Copy",
                    "Documents.Open(" + blank + ")", "Selection.Paste", "Document.Characters",
                    "Range.Delete", "Document.PageSetup", "PageSetup.Orientation",
                    "Document.SaveAs(" + reserved + ")", "Document.Close",
                    // part 2
                    "Document.Range(4,7)", "Range.PageSetup", "PageSetup.Orientation", "Range.Copy",
                    "Documents.Open(" + blank + ")", "Selection.Paste", "Document.Characters",
                    "Range.Delete", "Document.PageSetup", "PageSetup.Orientation",
                    "Document.SaveAs(" + reserved + ")", "Document.Close",
                    // the end
                    "Document.Close(false)", "Application.Quit"));
    EXPECT_EQ(
        factory.Log().Only({"Options.", "Application.Set"}),
        (QStringList{
            "Options.SetCheckGrammarAsYouType(false)", "Options.SetCheckGrammarWithSpelling(false)",
            "Options.SetSaveNormalPrompt(false)", "Options.SetSuggestSpellingCorrections(false)",
            "Options.SetCheckSpellingAsYouType(false)", "Application.SetDisplayAlerts(0)",
            "Application.SetScreenUpdating(false)", "Application.SetAutomationSecurity(3)"}));
    EXPECT_EQ(ListTree(tree.path()), (QStringList{"a.docx", "a1.docx", "a2.docx"}));
    EXPECT_EQ(Text("a1.docx"), "Ab\r\r");
    EXPECT_EQ(Text("a2.docx"), "Cd\r");
    EXPECT_EQ(window.steps, (QStringList{"正在拆分：" + src, "正在拆分：" + src + "（第1/2份）",
                                         "正在拆分：" + src + "（第2/2份）", ""}));
    // Once for the document, then between its calls (four up to the page walk, one before each
    // part), where a stop may be asked for.
    EXPECT_EQ(window.processed, 8);
    EXPECT_EQ(window.messages.texts(), QStringList{"文档分拆完成！"});
    EXPECT_EQ(window.messages.shown[0].icon, MsgIcon::Information);
    // The completion message comes before the server is told to quit.
    EXPECT_EQ(log.last(), "Application.Quit");
    ExpectCleanEnd();
}

TEST_F(SplitRunFake, PartsHoldTheirPagesWithTheTrailingCleanup) {
    struct Case {
        const char* name;
        DocLayout layout;
        QString every;
        QStringList parts;  // the text of part 1, 2, ...
    };
    const Case cases[] = {
        // page break + final mark: the break goes (the final mark cannot).
        {"breaks", kThreePages, "1", {"Alpha\r\r", "Beta\r\r", "Gamma\r"}},
        // paragraph mark + final mark: one mark goes.
        {"marks", {.pages = {"One\r", "Two\r"}}, "1", {"One\r", "Two\r"}},
        // neither: a page ending inside a table keeps its cell end.
        {"table", {.pages = {"x\r\a", "y\r"}}, "1", {"x\r\a\r", "y\r"}},
        {"two per part", kThreePages, "2", {"Alpha\r\fBeta\r\r", "Gamma\r"}},
        {"one page", {.pages = {"Only\rpage\r"}}, "3", {"Only\rpage\r"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.files.clear();
        const QString dir = QString::fromLatin1(c.name) + "/";
        const QString src = Doc(dir + "s.docx", c.layout);
        const QByteArray before = Bytes(src);
        window.pages = c.every;
        ASSERT_TRUE(Run().complete());
        QStringList expectedNames{"s.docx"};
        for (int i = 0; i < c.parts.size(); ++i) {
            EXPECT_EQ(Text(dir + QStringLiteral("s%1.docx").arg(i + 1)), c.parts[i]) << i + 1;
            expectedNames << QStringLiteral("s%1.docx").arg(i + 1);
        }
        expectedNames.sort();
        EXPECT_EQ(ListTree(tree.file(dir)), expectedNames);
        EXPECT_EQ(Bytes(src), before);
        ExpectCleanEnd();
    }
}

TEST_F(SplitRunFake, PartsTakeTheOrientationOfTheirRange) {
    Doc("w.docx",
        {.pages = {"P\r\f", "L\r\f", "Q\r"},
         .sections = {{2, automation::wdOrientLandscape}, {3, automation::wdOrientPortrait}}});
    ASSERT_TRUE(Run().complete());
    EXPECT_EQ(fake::ReadDocument(tree.file("w1.docx")).orientation, automation::wdOrientPortrait);
    EXPECT_EQ(fake::ReadDocument(tree.file("w2.docx")).orientation, automation::wdOrientLandscape);
    EXPECT_EQ(fake::ReadDocument(tree.file("w3.docx")).orientation, automation::wdOrientPortrait);
}

TEST_F(SplitRunFake, ListNumbersBecomeTextBeforeTheCut) {
    struct Case {
        const char* name;
        DocLayout layout;
        QString second;  // part 2's text
    };
    const Case cases[] = {
        {"list inside",
         {.pages = {"One\rTwo\r\f", "Three\rFour\rEnd\r"}, .lists = {{{1, 2, 3, 4}}}},
         "3.\tThree\r4.\tFour\rEnd\r"},
        // The blank copy's one paragraph must not carry the numbering of the last one.
        {"list at the end",
         {.pages = {"One\rTwo\r\f", "Three\rFour\r"}, .lists = {{{1, 2, 3, 4}}}},
         "3.\tThree\r4.\tFour\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.files.clear();
        const QString dir = QString::fromLatin1(c.name) + "/";
        Doc(dir + "l.docx", c.layout);
        ASSERT_TRUE(Run().complete());
        const DocLayout second = fake::ReadDocument(tree.file(dir + "l2.docx"));
        EXPECT_TRUE(second.lists.empty());
        EXPECT_EQ(second.Text(), c.second);
    }
}

TEST_F(SplitRunFake, FirstCharactersNameEachPartFromItsPastedText) {
    Doc("c.docx", {.pages = {"第一章 总则\t\r本章\r\f", "Hello world\r"}});
    window.nameRule = NameRule::FirstWords;
    window.firstWords = "4";
    ASSERT_TRUE(Run().complete());
    EXPECT_EQ(ListTree(tree.path()), (QStringList{"Hell.docx", "c.docx", "第一章总.docx"}));
}

TEST_F(SplitRunFake, RunningNumbersContinueAcrossDocumentsAndSuffixesAvoidExistingFiles) {
    const QString a = Doc("in/a.docx", kThreePages);
    Doc("in/b.doc", {.pages = {"Delta\r\f", "Epsilon\r"}});
    tree.write("out/2.docx", "someone else's");
    window.nameRule = NameRule::RunningNumber;
    window.outputFolder = OutputFolder::Chosen;
    window.outDir = tree.file("out");
    ASSERT_TRUE(Run().complete());
    EXPECT_EQ(window.outDir, tree.file("out/"));
    EXPECT_EQ(ListTree(tree.file("out")),
              (QStringList{"1.docx", "2(2).docx", "2.docx", "3.docx", "4.doc", "5.doc"}));
    EXPECT_EQ(Text("out/2(2).docx"), "Beta\r\r");
    EXPECT_EQ(Bytes(tree.file("out/2.docx")), "someone else's");
    EXPECT_EQ(Text("out/5.doc"), "Epsilon\r");
    // Each source opened read-only, twice; the blank copy read-write once per part.
    EXPECT_EQ(factory.Log().Only({"Documents.Open"}).filter(a + ",ro").size(), 2);
    ExpectCleanEnd();
}

// A server that may read only the run's files (the real one where the kernel allows) is
// told every file the run has it open or store: the sources and the run's own folder in the
// temporary folder, with the blank copies and the parts before they are moved into place;
// never a folder of the user's (a picture may link to a file there, in the output folder or
// beside a source). The factory forgets them after the run.
TEST_F(SplitRunFake, TheServerIsToldEveryFileItWorksOn) {
    for (const int servers : {1, 3}) {
        for (const OutputFolder folder : {OutputFolder::BesideSource, OutputFolder::Chosen}) {
            SCOPED_TRACE(
                testing::Message()
                << servers << " servers, "
                << (folder == OutputFolder::Chosen ? "chosen folder" : "beside the source"));
            window = SplitWindowDouble();
            Doc("in/a.docx", kThreePages);
            Doc("other/b.doc", {.pages = {"Delta\r\f", "Epsilon\r"}});
            window.outputFolder = folder;
            window.outDir = tree.mkdir("out");
            ASSERT_TRUE(RunSplit(window, factory, server, servers).complete());
            EXPECT_EQ(factory.CallsOutsideRunFiles(), QStringList());
            EXPECT_EQ(factory.RunFiles(), QStringList());
            for (const QStringList& given : factory.RunFilesGiven()) {
                for (const QString& file : given) {
                    EXPECT_TRUE(window.files.contains(file) ||
                                QFileInfo(file).path() == temp.path())
                        << file.toStdString();
                }
            }
        }
    }
    ExpectCleanEnd();
}

// Another program (or run) takes a part's name while the part is being stored: its file stays
// as it is, and the part moves on to the next free "(k)".
TEST_F(SplitRunFake, ANameTakenWhileThePartIsStoredMovesOnToTheNextCopy) {
    Doc("a.docx", kThreePages);
    int stores = 0;
    factory.Config().onCall = [&](const fake::Call& call) {
        if (call.name != "Document.SaveAs" || call.path.contains("/~")) {
            return;  // the blank copy
        }
        ++stores;
        if (stores == 1) {
            tree.write("a1.docx", "theirs");
        } else if (stores == 2) {
            tree.write("a2.docx", "theirs");
            tree.write("a2(2).docx", "theirs too");
        }
    };
    ASSERT_TRUE(Run().complete());
    EXPECT_EQ(stores, 3);
    EXPECT_EQ(ListTree(tree.path()), (QStringList{"a.docx", "a1(2).docx", "a1.docx", "a2(2).docx",
                                                  "a2(3).docx", "a2.docx", "a3.docx"}));
    EXPECT_EQ(Bytes(tree.file("a1.docx")), "theirs");
    EXPECT_EQ(Bytes(tree.file("a2.docx")), "theirs");
    EXPECT_EQ(Bytes(tree.file("a2(2).docx")), "theirs too");
    EXPECT_EQ(Text("a1(2).docx"), "Alpha\r\r");
    EXPECT_EQ(Text("a2(3).docx"), "Beta\r\r");
    EXPECT_EQ(Text("a3.docx"), "Gamma\r");
    ExpectCleanEnd();
}

// Names that are no UTF-8 reach the run decoded (through the file dialog, a folder's import or
// a drop): the source is named as such, an output folder refused; no other file is touched.
TEST_F(SplitRunFake, NamesThatAreNoUtf8AreNeverUsedDecoded) {
    const QByteArray root = QFile::encodeName(tree.path());
    const tobrane::test::RawEntriesCleanup cleanup(root);
    const QString bad = tobrane::test::MakeRawEntry(root, "r\xff.docx");
    fake::WriteDocument(bad, {.pages = {"decoded\r"}});  // the file the decoded text names
    const QString good = Doc("g.docx", {.pages = {"G\r"}});
    window.files = {bad, good};
    const RunResult result = Run();
    EXPECT_EQ(result.failures, QStringList{bad + "：路径含有不是 UTF-8 编码的字符，无法处理"});
    EXPECT_EQ(ListTree(tree.path()).filter(QRegularExpression("1\\.docx$")),
              QStringList{"g1.docx"});

    const QString badFolder = tobrane::test::MakeRawEntry(root, "out\xfe", true);
    for (const QString& typed : {badFolder, badFolder + "/sub"}) {
        SCOPED_TRACE(typed.toStdString());
        SplitWindowDouble refused;
        refused.files = {good};
        refused.pages = "1";
        refused.outputFolder = OutputFolder::Chosen;
        refused.outDir = typed;
        refused.messages.answers = {MsgAnswer::Yes};
        EXPECT_FALSE(RunSplit(refused, factory, automation::ServerKind::Word).started);
        EXPECT_EQ(refused.messages.texts(),
                  QStringList{"路径含有不是 UTF-8 编码的字符，无法处理：" + typed + "/"});
        EXPECT_FALSE(QFileInfo::exists(typed));
    }
}

TEST_F(SplitRunFake, TooLongNameClosesThePartUnsavedAndTheBlankCopyStaysBlank) {
    // Part 1's name (99 characters of its text) makes the path too long, part 2's does not.
    const QString deep = QString(150, QLatin1Char('d'));
    const QString src =
        Doc(deep + "/t.docx", {.pages = {QString(120, QLatin1Char('x')) + "\r\f", "B\r"}});
    window.nameRule = NameRule::FirstWords;
    window.firstWords = "99";
    const RunResult result = Run();
    EXPECT_TRUE(result.started);
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures[0].startsWith(src)) << result.failures[0].toStdString();
    EXPECT_TRUE(result.failures[0].contains("第1份"));
    ASSERT_EQ(window.messages.shown.size(), 2);
    EXPECT_EQ(window.messages.shown[0].text, "新文件名长度超出Windows系统最大限制，文件未能保存！");
    EXPECT_EQ(window.messages.shown[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(window.messages.shown[1].text.startsWith("文档分拆完成！\r\n"));
    EXPECT_EQ(ListTree(tree.file(deep)), (QStringList{"B.docx", "t.docx"}));
    EXPECT_EQ(Text(deep + "/B.docx"), "B\r");
    const QStringList docCalls = factory.Log().Only({"Selection.Paste", "Document.", "Documents."});
    const int paste = static_cast<int>(docCalls.indexOf("Selection.Paste"));
    ASSERT_GE(paste, 0);
    EXPECT_EQ(docCalls[paste + 1], "Document.Characters");  // the name read from the part
    EXPECT_EQ(docCalls[paste + 2], "Document.Close(false)");
    ExpectCleanEnd();
}

TEST_F(SplitRunFake, ValuesChangedDuringTheRunCannotBreakIt) {
    Doc("a.docx", kThreePages);
    Doc("b.docx", kThreePages);
    window.pages = "2";
    window.nameRule = NameRule::FirstWords;
    window.firstWords = "3";
    window.onProcessEvents = [&](int entry) {
        if (entry == 1) {
            // What the checks would refuse...
            window.pages = "0";
            window.splitMode = SplitMode::FreeRule;
            window.freeRule = "";
            window.firstWords = "";
            window.outputFolder = OutputFolder::Chosen;
            window.outDir = "";
        }
    };
    ASSERT_TRUE(Run().complete());
    // ...leaves the second document cut like the first, named into the source's folder.
    EXPECT_EQ(ListTree(tree.path()), (QStringList{"Alp(2).docx", "Alp.docx", "Gam(2).docx",
                                                  "Gam.docx", "a.docx", "b.docx"}));
}

TEST_F(SplitRunFake, NamingControlsAreReadForEachPart) {
    Doc("a.docx", kThreePages);
    Doc("b.docx", {.pages = {"X\r\f", "Y\r"}});
    window.onProcessEvents = [&](int entry) {
        if (entry == 1) {
            window.nameRule = NameRule::PaddedNumber;
            window.maskLength = "3";
        }
    };
    ASSERT_TRUE(Run().complete());
    EXPECT_EQ(ListTree(tree.path()), (QStringList{"001.docx", "002.docx", "a.docx", "a1.docx",
                                                  "a2.docx", "a3.docx", "b.docx"}));
}

// A stop asked for at any look at the window ends the run there: the parts made stay, the
// others are named, and nothing else is left.
TEST_F(SplitRunFake, AStopEndsTheRunAfterTheCallInProgress) {
    // The run looks at the window for document a: 0 before it, 1 after opening it for the
    // blank copy, 2 after saving the copy, 3 once the copy is blank, 4 after opening the source,
    // 5 after its lists, 6-8 before each part; 9 before document b.
    struct Case {
        const char* name;
        int stopAt;
        QStringList made;
        QStringList notDone;
        const char* freeRule = nullptr;  // else every page
    };
    const Case cases[] = {
        {"before the first document", 0, {}, {"a.docx：已停止，未拆分", "b.docx：已停止，未拆分"}},
        {"while the blank copy is made",
         2,
         {},
         {"a.docx：已停止，未拆分", "b.docx：已停止，未拆分"}},
        {"after opening the source", 4, {}, {"a.docx：已停止，未拆分", "b.docx：已停止，未拆分"}},
        {"between parts",
         7,
         {"a1.docx"},
         {"a.docx 第2-3份未生成（已停止）", "b.docx：已停止，未拆分"}},
        {"before the last part",
         8,
         {"a1.docx", "a2.docx"},
         {"a.docx 第3份未生成（已停止）", "b.docx：已停止，未拆分"}},
        {"between documents", 9, {"a1.docx", "a2.docx", "a3.docx"}, {"b.docx：已停止，未拆分"}},
        {"before the parts of a free rule with a gap",
         6,
         {},
         {"a.docx 第1、3-4份未生成（已停止）", "b.docx：已停止，未拆分"},
         "1-1,5-9,2-2,3-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree dir;
        fake::WriteDocument(dir.file("a.docx"), kThreePages);
        fake::WriteDocument(dir.file("b.docx"), kThreePages);
        SplitWindowDouble w;
        w.files = {dir.file("a.docx"), dir.file("b.docx")};
        if (c.freeRule) {
            w.splitMode = SplitMode::FreeRule;
            w.freeRule = c.freeRule;
        }
        w.onEveryEvents = [&](int processed) { w.stopRequested = processed >= c.stopAt; };
        const RunResult result = RunSplit(w, factory, automation::ServerKind::Word);

        EXPECT_TRUE(result.stopped);
        QStringList files = QStringList{"a.docx", "b.docx"} + c.made;
        files.sort();
        EXPECT_EQ(ListTree(dir.path()), files);
        QStringList notDone;
        for (const QString& line : c.notDone) {
            notDone << dir.path() + "/" + line;
        }
        EXPECT_EQ(result.failures, notDone);
        ASSERT_EQ(w.messages.texts().size(), 1);
        EXPECT_EQ(w.messages.texts()[0],
                  "拆分已停止！\r\n以下文档或部分未能完成拆分：\r\n" + notDone.join("\r\n"));
        EXPECT_EQ(w.messages.shown[0].icon, MsgIcon::Exclamation);
        EXPECT_EQ(w.running, (QList<bool>{true, false}));
        ExpectCleanEnd();
    }
}

// A server that takes its time to start: the window keeps painting meanwhile, and only during
// the run.
class SlowStart : public FakeFactory {
public:
    std::unique_ptr<automation::Application> Create() override {
        if (WhileStarting()) {
            WhileStarting()();
            WhileStarting()();
        }
        return FakeFactory::Create();
    }
};

TEST_F(SplitRunFake, TheWindowKeepsPaintingWhileTheServerStarts) {
    Doc("a.docx", kThreePages);
    SlowStart slow;
    ASSERT_TRUE(RunSplit(window, slow, automation::ServerKind::Word).complete());
    EXPECT_EQ(window.painted, 2);
    slow.Create();
    EXPECT_EQ(window.painted, 2) << "not after the run";
}

TEST_F(SplitRunFake, FreeRuleGapsKeepPartNumbers) {
    Doc("f.docx", kThreePages);
    window.splitMode = SplitMode::FreeRule;
    window.freeRule = "5-9,2-3,1-1";
    ASSERT_TRUE(Run().complete());
    EXPECT_EQ(ListTree(tree.path()), (QStringList{"f.docx", "f2.docx", "f3.docx"}));
    EXPECT_EQ(Text("f2.docx"), "Beta\r\fGamma\r");
    EXPECT_EQ(Text("f3.docx"), "Alpha\r\r");
}

struct Failure {
    const char* name;
    std::function<void(FakeFactory&, const QString& source)> inject;
    ErrorKind reason;
    QStringList partsOfA;       // what is left of the failing document's parts
    int servers;                // servers created in the run
    bool part3NotMade = false;  // part 2 failed: part 3 is named as not made
};

TEST_F(SplitRunFake, AFailingDocumentIsNamedAndTheOthersAreSplit) {
    const Failure cases[] = {
        {"missing",
         [](FakeFactory&, const QString& a) { QFile::remove(a); },
         ErrorKind::FileMissing,
         {},
         1},
        {"folder",
         [](FakeFactory&, const QString& a) {
             QFile::remove(a);
             QDir().mkdir(a);
         },
         ErrorKind::FileMissing,
         {},
         1},
        {"corrupt",
         [](FakeFactory&, const QString& a) { fake::WriteJunk(a); },
         ErrorKind::Unreadable,
         {},
         1},
        {"empty",
         [](FakeFactory&, const QString& a) { fake::WriteJunk(a, QByteArray()); },
         ErrorKind::Unreadable,
         {},
         1},
        {"password",
         [](FakeFactory&, const QString& a) {
             fake::WriteDocument(a, {.pages = {"x\r"}, .passwordProtected = true});
         },
         ErrorKind::PasswordProtected,
         {},
         1},
        {"blank copy not saved",
         [](FakeFactory& f, const QString&) {
             f.Fail({.call = "Document.SaveAs", .kind = ErrorKind::WriteFailed, .occurrence = 1});
         },
         ErrorKind::WriteFailed,
         {},
         1},
        {"second open",
         [](FakeFactory& f, const QString&) {
             f.Fail({.call = "Documents.Open", .kind = ErrorKind::Unreadable, .occurrence = 2});
         },
         ErrorKind::Unreadable,
         {},
         1},
        {"paste",
         [](FakeFactory& f, const QString&) {
             f.Fail({.call = "Selection.Paste", .kind = ErrorKind::CallFailed, .occurrence = 2});
         },
         ErrorKind::CallFailed,
         {"a1.docx"},
         1,
         true},
        {"part not saved",
         [](FakeFactory& f, const QString&) {
             f.Fail({.call = "Document.SaveAs", .kind = ErrorKind::WriteFailed, .occurrence = 3});
         },
         ErrorKind::WriteFailed,
         {"a1.docx"},
         1,
         true},
        {"server gone while pasting",
         [](FakeFactory& f, const QString&) {
             f.Fail({.call = "Selection.Paste", .kind = ErrorKind::ServerGone, .occurrence = 2});
         },
         ErrorKind::ServerGone,
         {"a1.docx"},
         2,
         true},
        {"server hangs in the page walk",
         [](FakeFactory& f, const QString&) {
             f.Fail({.call = "Browser.Next", .kind = ErrorKind::TimedOut, .occurrence = 2});
         },
         ErrorKind::TimedOut,
         {},
         2},
        {"server over its memory limit while loading",
         [](FakeFactory& f, const QString& a) {
             f.Fail(
                 {.call = "Documents.Open", .kind = ErrorKind::TooMuchMemory, .pathContains = a});
         },
         ErrorKind::TooMuchMemory,
         {},
         2},
        {"server gone while closing the source",
         [](FakeFactory& f, const QString& a) {
             f.Fail({.call = "Document.Close", .kind = ErrorKind::ServerGone, .pathContains = a});
         },
         ErrorKind::ServerGone,
         {"a1.docx", "a2.docx", "a3.docx"},
         2},
    };
    for (const Failure& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree folder;
        FakeFactory factory;
        SplitWindowDouble window;
        window.pages = "1";
        const QString a = folder.file("a.docx");
        const QString b = folder.file("b.docx");
        fake::WriteDocument(a, kThreePages);
        fake::WriteDocument(b, {.pages = {"Delta\r\f", "Epsilon\r"}});
        window.files = {a, b};
        c.inject(factory, a);
        const QByteArray before = Bytes(a);

        const RunResult result = RunSplit(window, factory, automation::ServerKind::Word);
        EXPECT_TRUE(result.started);
        ASSERT_EQ(result.failures.size(), c.part3NotMade ? 2 : 1)
            << result.failures.join('\n').toStdString();
        EXPECT_TRUE(result.failures[0].startsWith(a)) << result.failures[0].toStdString();
        EXPECT_TRUE(result.failures[0].endsWith("：" + automation::Describe(c.reason)))
            << result.failures[0].toStdString();
        if (c.part3NotMade) {
            EXPECT_EQ(result.failures[1], a + " 第3份未生成");
        }

        QStringList expected = c.partsOfA;
        expected << "b1.docx"
                 << "b2.docx";
        if (QFileInfo(a).isFile()) {
            expected << "a.docx";
            EXPECT_EQ(Bytes(a), before);
        }
        expected << "b.docx";
        expected.sort();
        EXPECT_EQ(ListTree(folder.path()), expected);
        EXPECT_EQ(fake::ReadDocument(folder.file("b2.docx")).Text(), "Epsilon\r");

        ASSERT_FALSE(window.messages.shown.isEmpty());
        EXPECT_EQ(
            window.messages.shown.last().text,
            "文档分拆完成！\r\n以下文档或部分未能完成拆分：\r\n" + result.failures.join("\r\n"));
        EXPECT_EQ(factory.Created(), c.servers);
        EXPECT_EQ(factory.ServersRunning(), 0);
        EXPECT_EQ(factory.OpenDocuments(), 0);
        EXPECT_EQ(
            QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }
}

// A part whose save the server confirmed is made, whatever fails after it: it is on disk and
// never named as failed (a second run would add a "(2)" copy of it otherwise); the document is
// named, with the parts after it.
TEST_F(SplitRunFake, APartSavedBeforeTheServerWasLostCountsAsMade) {
    const QString a = Doc("a.docx", kThreePages);
    Doc("b.docx", kThreePages);
    // The second part's close; a part is saved under a reserved name, then moved to its own.
    factory.Fail({.call = "Document.Close",
                  .kind = ErrorKind::ServerGone,
                  .occurrence = 2,
                  .pathContains = ".~tobrane-"});
    const RunResult result = Run();
    EXPECT_EQ(result.failures, (QStringList{a + "：" + automation::Describe(ErrorKind::ServerGone),
                                            a + " 第3份未生成"}));
    EXPECT_EQ(ListTree(tree.path()), (QStringList{"a.docx", "a1.docx", "a2.docx", "b.docx",
                                                  "b1.docx", "b2.docx", "b3.docx"}));
    EXPECT_EQ(Text("a2.docx"), "Beta\r\r");
    ExpectCleanEnd();
}

// A part that fails stops its document there; the parts after it are named as not made, by
// their part numbers, gaps of a free rule left out.
TEST_F(SplitRunFake, PartsAfterAFailingPartAreNamedAsNotMade) {
    std::vector<QString> twelve;
    for (int p = 1; p <= 12; ++p) {
        twelve.push_back(QStringLiteral("P%1\r").arg(p) + (p < 12 ? "\f" : ""));
    }
    const struct {
        const char* what;
        SplitMode mode;
        QString count;
        QString rule;
        int failingSave;  // 1 is the blank copy's
        ErrorKind kind;
        QStringList failures;  // after the entry and a blank
    } cases[] = {
        {"every page, part 9 not saved",
         SplitMode::EveryPages,
         "1",
         "",
         10,
         ErrorKind::WriteFailed,
         {"第9份（第9-9页）：文件无法写入", "第10-12份未生成"}},
        {"server gone saving the last part",
         SplitMode::EveryPages,
         "1",
         "",
         13,
         ErrorKind::ServerGone,
         {"第12份（第12-12页）：文字处理程序意外退出"}},
        {"three parts, the first fails",
         SplitMode::EqualParts,
         "3",
         "",
         2,
         ErrorKind::WriteFailed,
         {"第1份（第1-4页）：文件无法写入", "第2-3份未生成"}},
        {"free rule with gaps",
         SplitMode::FreeRule,
         "",
         "1-1,20-30,2-2,3-3,40-50,4-4",
         2,
         ErrorKind::WriteFailed,
         {"第1份（第1-1页）：文件无法写入", "第3-4、6份未生成"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempTree folder;
        FakeFactory factory;
        SplitWindowDouble window;
        window.splitMode = c.mode;
        window.pages = c.count;
        window.newDocs = c.count;
        window.freeRule = c.rule;
        const QString a = folder.file("a.docx");
        fake::WriteDocument(a, {.pages = twelve});
        window.files = {a};
        factory.Fail({.call = "Document.SaveAs", .kind = c.kind, .occurrence = c.failingSave});
        const RunResult result = RunSplit(window, factory, automation::ServerKind::Word);
        QStringList expected;
        for (const QString& line : c.failures) {
            expected << a + " " + line;
        }
        EXPECT_EQ(result.failures, expected);
        EXPECT_EQ(factory.ServersRunning(), 0);
        EXPECT_EQ(factory.OpenDocuments(), 0);
    }
}

TEST_F(SplitRunFake, ServerThatCannotBeReplacedFailsTheRestWithoutStopping) {
    Doc("a.docx", kThreePages);
    Doc("b.docx", kThreePages);
    Doc("c.docx", kThreePages);
    factory.Fail({.call = "Selection.Paste", .kind = ErrorKind::ServerGone, .occurrence = 1});
    factory.FailCreation(2);
    const RunResult result = Run();
    ASSERT_EQ(result.failures.size(), 3) << result.failures.join('\n').toStdString();
    EXPECT_TRUE(result.failures[0].startsWith(tree.file("a.docx")));
    EXPECT_EQ(result.failures[1], tree.file("a.docx") + " 第2-3份未生成");
    EXPECT_EQ(result.failures[2], tree.file("b.docx") + "：无法启动文字处理程序");
    EXPECT_EQ(ListTree(tree.path()),
              (QStringList{"a.docx", "b.docx", "c.docx", "c1.docx", "c2.docx", "c3.docx"}));
    ExpectCleanEnd();
}

TEST_F(SplitRunFake, WithWpsTheServerIsRenewedAfterEachBlankCopyAndNeverQuit) {
    server = automation::ServerKind::Wps;
    Doc("a.docx", kThreePages);
    Doc("b.docx", kThreePages);
    ASSERT_TRUE(Run().complete());
    EXPECT_EQ(factory.Created(), 3);
    EXPECT_EQ(factory.Quit(), 0);
    EXPECT_EQ(factory.Log().Count("Application.Quit"), 0);
    EXPECT_EQ(ListTree(tree.path()).size(), 8);
}

}  // namespace
}  // namespace tobrane::split
