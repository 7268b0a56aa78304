// The merge run against the in-memory backend: the calls it makes, its progress, its
// failures and what it leaves behind.

#include "MergeWindowDouble.h"
#include "common/MdlPublic.h"
#include "fake/DocLayout.h"
#include "fake/FakeFactory.h"
#include "merge/RunMerge.h"
#include "support/RawNames.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tobrane;
using namespace tobrane::merge::test;
using automation::ErrorKind;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

const QString kDone = QStringLiteral("文档合并完成！");

// The names of the one-page sources of these tests, in the order a text holds them.
QStringList SourcesIn(const QString& text) {
    // Matches one lowercase letter, a dot and "doc" with an optional "x", so both b.doc and b.docx
    // are found whole. A longer name is cut to its last letter, "first.doc" to "t.doc", so tests
    // that compare with this list need one-letter source names.
    static const QRegularExpression name(QStringLiteral("[a-z]\\.docx?"));
    QStringList names;
    auto it = name.globalMatch(text);
    while (it.hasNext()) {
        names << it.next().captured();
    }
    return names;
}

// The calls that decide what the target holds.
const QStringList kDocumentCalls = {
    QStringLiteral("CreateApplication"),        QStringLiteral("Documents.Open"),
    QStringLiteral("Document.SaveAs"),          QStringLiteral("Document.Save"),
    QStringLiteral("Document.Close"),           QStringLiteral("Selection.InsertBreak"),
    QStringLiteral("PageSetup.SetOrientation"), QStringLiteral("Range.InsertFile"),
    QStringLiteral("Application.Quit"),
};

// Keeps the user's files in tree_ and the run's temporary files in tmp_, so that anything left
// behind by the run can be told from the sources and the target. The window double and the factory
// last for a whole test; a test with several runs has to reset what it counts.
class RunMergeFake : public ::testing::Test {
protected:
    void SetUp() override {
        // The run finds its temporary folder through TMP. Pointing it at tmp_ lets ExpectCleanEnd
        // list the folder and put whatever is there down to the run; the old value is kept so that
        // later tests do not inherit a deleted folder.
        savedTmp_ = qgetenv("TMP");
        qputenv("TMP", tmp_.path().toLocal8Bit());
    }
    void TearDown() override { qputenv("TMP", savedTmp_); }

    // A one-page source whose text is its name.
    QString Source(const QString& name, int orientation = automation::wdOrientPortrait) {
        // The text is the file name plus a paragraph mark, so the text of a merged document shows
        // which sources went in and in what order.
        const QString path = tree_.file(name);
        fake::WriteDocument(path,
                            {.pages = {name + QStringLiteral("\r")}, .orientation = orientation});
        return path;
    }

    // Sets the list, the target and the option and leaves the rest of window_ alone: recorded
    // steps and messages, queued answers and the onEvents hook carry over. Tests that merge more
    // than once assign a fresh double first. A target that starts with "/" is used as it is, any
    // other name is placed in tree_.
    RunResult Merge(const QStringList& files, const QString& targetName, bool newPage = true) {
        window_.files = files;
        window_.unitedFile =
            targetName.startsWith(QLatin1Char('/')) ? targetName : tree_.file(targetName);
        window_.pageBreakNextPage = newPage;
        return merge::RunMerge(window_, factory_, server_);
    }

    // The server stores the target in the run's folder in the temporary folder (it may read no
    // other besides the sources): "<run>" in its place.
    QStringList InRunFolder(QStringList calls) const {
        // The folder name ends in six characters that differ from run to run.
        // "Document.SaveAs(/x/tobrane-Ab12Cd/t.docx,12)" with /x as the temporary folder becomes
        // "Document.SaveAs(<run>/t.docx,12)". The path is escaped because it is matched as plain
        // text inside a pattern.
        calls.replaceInStrings(QRegularExpression(QRegularExpression::escape(tmp_.path()) +
                                                  QStringLiteral("/tobrane-[A-Za-z0-9]{6}/")),
                               QStringLiteral("<run>/"));
        return calls;
    }
    // Keeps only the calls in kDocumentCalls. The setters for paper size and margins are not among
    // them, so a sequence compared with this list says nothing about them.
    QStringList DocumentCalls() { return InRunFolder(factory_.Log().Only(kDocumentCalls)); }
    QString TargetText() { return fake::ReadDocument(window_.unitedFile).Text(); }

    // Nothing left behind, whatever happened.
    void ExpectCleanEnd() {
        // Holds for servers that are quit at the end of the run. The Wps test cannot use this
        // method, because there no session is quit.
        EXPECT_EQ(factory_.ServersRunning(), 0);
        EXPECT_EQ(factory_.OpenDocuments(), 0);
        EXPECT_TRUE(window_.restored());
        // value() gives a null string if no step was recorded, where last() would fail on the
        // empty list.
        EXPECT_EQ(window_.steps.value(window_.steps.size() - 1), QString());
        // Both the run's own folder and the conversion copy in it must be gone, after a failure or
        // a stop as much as after success.
        EXPECT_EQ(test::ListTree(tmp_.path()), QStringList());
    }

    test::TempTree tree_;
    test::TempTree tmp_;
    QByteArray savedTmp_;
    fake::FakeFactory factory_;
    automation::ServerKind server_ = automation::ServerKind::Word;
    MergeWindowDouble window_;
};

TEST_F(RunMergeFake, NewPageMergeCallSequence) {
    const QString a = Source(QStringLiteral("a.docx"));
    // Only b is landscape, so the expected orientations are 1 for b and 0 for c. The 0 matters:
    // without it c's section would carry on with the landscape of the section before it.
    const QString b = Source(QStringLiteral("b.docx"), automation::wdOrientLandscape);
    const QString c = Source(QStringLiteral("c.docx"));
    const RunResult result = Merge({a, b, c}, QStringLiteral("t.docx"));
    ASSERT_TRUE(result.complete()) << result.failures.join("\n");
    const QString t = window_.unitedFile;

    // Three read-only opens come before the target is opened: b and c in the pre-scan, then a,
    // which is stored as the target. Each later source adds the same four calls in the same order:
    // break, orientation, insert, save. The section has to exist and be set up before the text
    // goes in.
    EXPECT_THAT(DocumentCalls(),
                ElementsAre("CreateApplication",
                            // the orientation of every source after the first
                            "Documents.Open(" + b + ",ro)", "Document.Close",
                            "Documents.Open(" + c + ",ro)", "Document.Close",
                            // the target from the first source, in the target's format
                            "Documents.Open(" + a + ",ro)", "Document.SaveAs(<run>/t.docx,12)",
                            "Document.Close",
                            // the target opened once, saved after every source
                            "Documents.Open(<run>/t.docx)", "Selection.InsertBreak(2)",
                            "PageSetup.SetOrientation(1)", "Range.InsertFile(" + b + ")",
                            "Document.Save", "Selection.InsertBreak(2)",
                            "PageSetup.SetOrientation(0)", "Range.InsertFile(" + c + ")",
                            "Document.Save", "Document.Close", "Application.Quit"));
    // One step per source, counted from 1, and then a last entry that clears the display when the
    // run ends.
    EXPECT_EQ(window_.steps, (QStringList{"1/3", "2/3", "3/3", ""}));
    EXPECT_EQ(window_.runningChanges, (QList<bool>{true, false}));
    EXPECT_EQ(window_.messages.texts(), QStringList{kDone});

    // Read from the path the user gave. The calls above name only the copy in the run's folder, so
    // this also shows that the finished target was put in place.
    const fake::DocLayout merged = fake::ReadDocument(t);
    EXPECT_EQ(merged.format, 12);
    ASSERT_EQ(merged.PageCount(), 3);
    EXPECT_EQ(merged.OrientationOfPage(1), automation::wdOrientPortrait);
    EXPECT_EQ(merged.OrientationOfPage(2), automation::wdOrientLandscape);
    EXPECT_EQ(merged.OrientationOfPage(3), automation::wdOrientPortrait);
    EXPECT_EQ(SourcesIn(merged.Text()), (QStringList{"a.docx", "b.docx", "c.docx"}));
    ExpectCleanEnd();
}

TEST_F(RunMergeFake, NewPageSectionsTakeTheSourcesFirstPaper) {
    // Sizes are in points; 595.3 by 841.9 is A4. The margins differ between the three papers, so a
    // section that took another source's paper would be noticed.
    const fake::Paper a4{595.3, 841.9, 56.7, 56.7, 56.7, 56.7};
    const fake::Paper letterLandscape{792, 612, 72, 72, 72, 72};
    // Wider than it is high although c is not marked as landscape. The calls expected for c are
    // orientation 0 with width 943.2, which shows that orientation and size are copied separately
    // and neither is worked out from the other.
    const fake::Paper custom{943.2, 792, 36, 36, 36, 36};
    const QString a = tree_.file(QStringLiteral("a.docx"));
    fake::WriteDocument(a, {.pages = {QStringLiteral("a.docx\r")}, .paper = a4});
    const QString b = tree_.file(QStringLiteral("b.docx"));
    fake::WriteDocument(b, {.pages = {QStringLiteral("b.docx\r")},
                            .orientation = automation::wdOrientLandscape,
                            .paper = letterLandscape});
    // Two sections: the second comes with the file, as it is.
    const QString c = tree_.file(QStringLiteral("c.docx"));
    fake::WriteDocument(c, {.pages = {QStringLiteral("c.docx\r\f"), QStringLiteral("c2\r")},
                            .paper = custom,
                            .sections = {{2, automation::wdOrientPortrait, a4}}});
    ASSERT_TRUE(Merge({a, b, c}, QStringLiteral("t.docx")).complete());

    const QStringList setup = factory_.Log().Only(
        {QStringLiteral("Range.InsertFile"), QStringLiteral("PageSetup.SetOrientation"),
         QStringLiteral("PageSetup.SetPageWidth"), QStringLiteral("PageSetup.SetPageHeight"),
         QStringLiteral("PageSetup.SetTopMargin"), QStringLiteral("PageSetup.SetBottomMargin"),
         QStringLiteral("PageSetup.SetLeftMargin"), QStringLiteral("PageSetup.SetRightMargin")});
    // Orientation comes before width and height because Word swaps the two when the orientation
    // changes; sizes set earlier would end up turned round. Nothing is set for a, whose paper the
    // target already has from being stored from it, and nothing for c's second section.
    EXPECT_THAT(setup, ElementsAre("PageSetup.SetOrientation(1)", "PageSetup.SetPageWidth(792)",
                                   "PageSetup.SetPageHeight(612)", "PageSetup.SetTopMargin(72)",
                                   "PageSetup.SetBottomMargin(72)", "PageSetup.SetLeftMargin(72)",
                                   "PageSetup.SetRightMargin(72)", "Range.InsertFile(" + b + ")",
                                   "PageSetup.SetOrientation(0)", "PageSetup.SetPageWidth(943.2)",
                                   "PageSetup.SetPageHeight(792)", "PageSetup.SetTopMargin(36)",
                                   "PageSetup.SetBottomMargin(36)", "PageSetup.SetLeftMargin(36)",
                                   "PageSetup.SetRightMargin(36)", "Range.InsertFile(" + c + ")"));
    const fake::DocLayout merged = fake::ReadDocument(window_.unitedFile);
    // Page 1 is a, page 2 is b, and pages 3 and 4 are the two sections of c. Page 4 keeps the A4
    // paper that came with the file, although the section before it was given c's first paper.
    ASSERT_EQ(merged.PageCount(), 4);
    EXPECT_EQ(merged.PaperOfPage(1), a4);
    EXPECT_EQ(merged.PaperOfPage(2), letterLandscape);
    EXPECT_EQ(merged.PaperOfPage(3), custom);
    EXPECT_EQ(merged.PaperOfPage(4), a4);
    ExpectCleanEnd();
}

// A server that may read only the run's files (the real one where the kernel allows) is
// told every file the run has it open, store or insert: the sources and the run's own folder
// in the temporary folder, with the conversion copies and the target before it is put in
// place; never a folder of the user's (a picture may link to a file beside the target or a
// source). The factory forgets them after the run.
TEST_F(RunMergeFake, TheServerIsToldEveryFileItWorksOn) {
    // Two folders for the sources and another for the target, so that access to any folder of the
    // user's would show up as an entry that is neither a source nor in the temporary folder.
    tree_.mkdir(QStringLiteral("in"));
    tree_.mkdir(QStringLiteral("other"));
    tree_.mkdir(QStringLiteral("out"));
    const QStringList sources = {Source(QStringLiteral("in/a.docx")),
                                 Source(QStringLiteral("other/b.doc")),
                                 Source(QStringLiteral("in/c.docx"))};
    // With the .docx target b.doc goes in through a conversion copy, with the .doc target it goes
    // in directly, so both sets of files are covered.
    for (const QString target : {"out/t.docx", "out/t.doc"}) {
        for (const bool newPage : {true, false}) {
            SCOPED_TRACE(target.toStdString() + (newPage ? ", new page" : ""));
            // The pass with the other option has already written this target; left there, it would
            // bring up the overwrite question.
            QFile::remove(tree_.file(target));
            window_ = MergeWindowDouble();
            ASSERT_TRUE(Merge(sources, target, newPage).complete());
            EXPECT_EQ(factory_.CallsOutsideRunFiles(), QStringList());
            EXPECT_EQ(factory_.RunFiles(), QStringList());
            // The factory is not reset between passes, so this list grows and earlier entries are
            // checked again. That does no harm, as the sources are the same in every pass.
            for (const QStringList& given : factory_.RunFilesGiven()) {
                for (const QString& file : given) {
                    // path() is the parent folder, so what is accepted besides the sources is an
                    // entry directly inside the temporary folder: the run's own folder.
                    EXPECT_TRUE(sources.contains(file) || QFileInfo(file).path() == tmp_.path())
                        << file.toStdString();
                }
            }
        }
    }
    ExpectCleanEnd();
}

TEST_F(RunMergeFake, OptionTurnedOnAfterThePreScanGivesOnlyTheOrientation) {
    const QString a = Source(QStringLiteral("a.docx"));
    const QString b = Source(QStringLiteral("b.docx"));
    window_.onEvents = [&] {
        // "2/2" is shown while the second source is being appended, when the pre-scan is over and
        // has run with the option off.
        if (window_.steps.last() == QStringLiteral("2/2")) {
            window_.pageBreakNextPage = true;
        }
    };
    ASSERT_TRUE(Merge({a, b}, QStringLiteral("t.docx"), false).complete());
    // The option is looked at again for the append, so the break and the orientation appear. The
    // paper does not: with the option off during the pre-scan no width is set.
    EXPECT_EQ(factory_.Log().Count(QStringLiteral("Selection.InsertBreak")), 1);
    EXPECT_EQ(factory_.Log().Count(QStringLiteral("PageSetup.SetOrientation")), 1);
    EXPECT_EQ(factory_.Log().Count(QStringLiteral("PageSetup.SetPageWidth")), 0);
    ExpectCleanEnd();
}

TEST_F(RunMergeFake, EverySourceIsOpenedBeforeTheTargetAndBreaksComeOnlyWithTheOption) {
    const struct {
        int sources;
        bool newPage;
        int readOnlyOpens;  // pre-scan opens (with or without the option) plus the first source
        int breaks;
    } cases[] = {{1, true, 1, 0}, {1, false, 1, 0}, {3, false, 3, 0}, {3, true, 3, 2}};
    // Traced for three sources with the option on: s1 and s2 are opened in the pre-scan and s0 to
    // make the target, which gives 3 read-only opens, and a break goes before s1 and before s2,
    // which gives 2. A single source has no pre-scan and no breaks, so 1 and 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sources << " sources, new page " << c.newPage);
        // The counts below are per case, so the calls of the case before have to go.
        factory_.Log().Clear();
        window_ = MergeWindowDouble();
        QStringList files;
        for (int i = 0; i < c.sources; ++i) {
            files << Source(QStringLiteral("s%1.docx").arg(i));
        }
        // Gives t11, t10, t30 and t31, a new name for each case, so no target exists beforehand
        // and no overwrite question is asked.
        const QString target = QStringLiteral("t%1%2.docx").arg(c.sources).arg(c.newPage);
        ASSERT_TRUE(Merge(files, target, c.newPage).complete());
        const QStringList calls = DocumentCalls();
        // The target is opened for writing and its entry has no ",ro", so this pattern leaves it
        // out.
        EXPECT_EQ(calls.filter(QRegularExpression(",ro\\)$")).size(), c.readOnlyOpens);
        EXPECT_EQ(factory_.Log().Count(QStringLiteral("Selection.InsertBreak")), c.breaks);
        EXPECT_EQ(factory_.Log().Count(QStringLiteral("PageSetup.SetOrientation")), c.breaks);
        EXPECT_EQ(factory_.Log().Count(QStringLiteral("Range.InsertFile")), c.sources - 1);
        // Without breaks the sources follow one another on the same page, so three short ones
        // still make one page.
        EXPECT_EQ(fake::ReadDocument(window_.unitedFile).PageCount(), c.newPage ? c.sources : 1);
        if (c.sources == 1) {
            EXPECT_EQ(window_.steps, (QStringList{"1/1", ""}));
        }
        ExpectCleanEnd();
    }
}

TEST_F(RunMergeFake, TargetFormatAndConversionFollowTheExtensions) {
    const struct {
        QString target;
        QString second;  // the extension of the source after the first
        // No value means that SaveAs is called without a format argument, as for .rtf and for a
        // name with no extension.
        std::optional<int> format;
        // True only for a .doc source going into a .docx target, whatever the case of the letters:
        // t2.DocX with .DOC converts, while t4.doc with a .docx source and t6.rtf with a .doc
        // source do not.
        bool converted;
    } cases[] = {
        {"t1.docx", ".doc", 12, true},       {"t2.DocX", ".DOC", 12, true},
        {"t3.docx", ".docx", 12, false},     {"t4.doc", ".docx", 0, false},
        {"t5.DOC", ".doc", 0, false},        {"t6.rtf", ".doc", std::nullopt, false},
        {"t7", ".doc", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString() + " " + c.second.toStdString());
        factory_.Log().Clear();
        window_ = MergeWindowDouble();
        // The first source is a .doc: it is never converted, only saved in the target format.
        const QString first = Source(QStringLiteral("first.doc"));
        const QString second = Source(QStringLiteral("second") + c.second);
        // Converting after the target is open takes the selection away from it.
        const QString between = Source(QStringLiteral("between.docx"));
        ASSERT_TRUE(Merge({first, between, second}, c.target).complete());

        const QStringList saves = factory_.Log().Only({QStringLiteral("Document.SaveAs")});
        // For t1.docx this is "Document.SaveAs(<run>/t1.docx,12)", for t7 just
        // "Document.SaveAs(<run>/t7)".
        const QString targetSave =
            QStringLiteral("Document.SaveAs(<run>/") + c.target +
            (c.format ? QStringLiteral(",%1)").arg(*c.format) : QStringLiteral(")"));
        ASSERT_FALSE(saves.isEmpty());
        EXPECT_EQ(InRunFolder(saves)[0], targetSave);
        EXPECT_EQ(fake::ReadDocument(window_.unitedFile).format, c.format);

        const QStringList inserts = factory_.Log().Only({QStringLiteral("Range.InsertFile")});
        ASSERT_EQ(inserts.size(), 2);
        EXPECT_EQ(inserts[0], "Range.InsertFile(" + between + ")");
        if (c.converted) {
            // The target is stored first and the conversion copy second, so a converted case has
            // exactly one save more than the others.
            ASSERT_EQ(saves.size(), 2);
            // Takes what lies between the first "(" and the next ",", which is the path:
            // "Document.SaveAs(/x/y.docx,12)" gives "/x/y.docx".
            const QString temp = saves[1].section('(', 1).section(',', 0, 0);
            EXPECT_TRUE(temp.endsWith(QStringLiteral("/~quirel_tmp.docx"))) << temp;
            EXPECT_EQ(saves[1], "Document.SaveAs(" + temp + ",12)");
            // In a private folder of this run inside the temporary folder, never beside it.
            EXPECT_TRUE(temp.startsWith(tmp_.path() + "/")) << temp;
            EXPECT_NE(QFileInfo(temp).path(), tmp_.path());
            // The copy is inserted in place of the source. Its text is still the source's own
            // name, which is why the order check below works for converted sources too.
            EXPECT_EQ(inserts[1], "Range.InsertFile(" + temp + ")");
        } else {
            EXPECT_EQ(saves.size(), 1);
            EXPECT_EQ(inserts[1], "Range.InsertFile(" + second + ")");
        }
        const QString text = TargetText();
        EXPECT_EQ(text.indexOf("first.doc"), 0) << text;
        EXPECT_LT(text.indexOf("first.doc"), text.indexOf("between.docx")) << text;
        EXPECT_LT(text.indexOf("between.docx"), text.indexOf("second" + c.second)) << text;
        ExpectCleanEnd();
    }
}

// A file that appears at the target after the checks (another merge, another program) is
// never replaced: the run stops, that file stays as it is, and nothing is left beside it.
TEST_F(RunMergeFake, ATargetMadeMeanwhileIsNeverReplaced) {
    const QString a = Source(QStringLiteral("a.docx"));
    const QString b = Source(QStringLiteral("b.docx"));
    const QString target = tree_.file(QStringLiteral("t.docx"));
    // Plays the other program. The target does not exist during the checks and appears at the
    // server's first store, which goes to the run's folder and so does not touch it. The exists()
    // test keeps the hook from writing it twice.
    factory_.Config().onCall = [&](const fake::Call& call) {
        if (call.name == QLatin1String("Document.SaveAs") && !QFile::exists(target)) {
            fake::WriteDocument(target, {.pages = {QStringLiteral("theirs\r")}});
        }
    };
    const RunResult result = Merge({a, b}, target);
    EXPECT_EQ(result.failures,
              QStringList{target + QStringLiteral("：目标文档已存在（合并开始后才出现），未覆盖")});
    EXPECT_EQ(TargetText(), QStringLiteral("theirs\r"));
    // The target is there as the other program wrote it, with no partial or temporary file next to
    // it in the user's folder.
    EXPECT_EQ(test::ListTree(tree_.path()),
              (QStringList{QStringLiteral("a.docx"), QStringLiteral("b.docx"),
                           QStringLiteral("t.docx")}));
    ExpectCleanEnd();
}

// The server stores the target in the run's folder; the run puts every store over the file the
// user agreed to replace, which keeps its permissions and holds every source merged so far
// after each one.
TEST_F(RunMergeFake, AReplacedTargetKeepsItsPermissionsAndEveryStoreIsInPlace) {
    const QString a = Source(QStringLiteral("a.docx"));
    const QString b = Source(QStringLiteral("b.docx"));
    const QString c = Source(QStringLiteral("c.docx"));
    const QString target = Source(QStringLiteral("t.docx"));
    // Read and write for the owner and read for the group, with nothing for others, so that a
    // target simply created anew with the usual permissions would differ.
    const auto permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(target, permissions));
    // Read back instead of compared with the value set above, because Qt also reports flags for
    // the current user that were not in it.
    const auto kept = QFile::permissions(target);
    QStringList onDisk;  // what the target held as each source was inserted
    // Looks at the user's own file at the moment of each insert. When b goes in it must already
    // hold a in place of its old text, and when c goes in it must hold a and b.
    factory_.Config().onCall = [&](const fake::Call& call) {
        if (call.name == QLatin1String("Range.InsertFile")) {
            onDisk << SourcesIn(fake::ReadDocument(target).Text()).join(' ');
        }
    };
    ASSERT_TRUE(Merge({a, b, c}, target).complete());
    EXPECT_EQ(onDisk, (QStringList{"a.docx", "a.docx b.docx"}));
    EXPECT_EQ(SourcesIn(TargetText()), (QStringList{"a.docx", "b.docx", "c.docx"}));
    EXPECT_EQ(QFile::permissions(target), kept);
    EXPECT_EQ(test::ListTree(tree_.path()), (QStringList{"a.docx", "b.docx", "c.docx", "t.docx"}));
    ExpectCleanEnd();
}

TEST_F(RunMergeFake, PlaceholderEntriesAreResolved) {
    const QString a = Source(QStringLiteral("a.docx"));
    const QString named = Source(QStringLiteral("b中文.docx"));
    // The entry matches this file exactly, and cx.docx would fit it as a pattern. The name as
    // written has to win, or the wrong document would be merged.
    const QString literal = Source(QStringLiteral("c?.docx"));  // exists as written
    Source(QStringLiteral("cx.docx"));
    ASSERT_TRUE(Merge({a, tree_.file(QStringLiteral("b??.docx")), literal}, "t.docx").complete());
    const QStringList inserts = factory_.Log().Only({QStringLiteral("Range.InsertFile")});
    EXPECT_THAT(inserts, ElementsAre("Range.InsertFile(" + named + ")",
                                     "Range.InsertFile(" + literal + ")"));
    ExpectCleanEnd();
}

TEST_F(RunMergeFake, BareTargetNameIsReplacedByTheSavedFullPath) {
    const QString folder = tree_.mkdir(QStringLiteral("documents"));
    factory_.Config().defaultFolder = folder;
    const QString a = Source(QStringLiteral("a.docx"));
    const QString b = Source(QStringLiteral("b.docx"));
    // Set by hand because Merge would put the bare name into tree_ and give it a folder.
    window_.files = {a, b};
    window_.unitedFile = QStringLiteral("bare.docx");
    ASSERT_TRUE(merge::RunMerge(window_, factory_, server_).complete());
    // With no folder given, the server stores the document in its default folder. The run has to
    // write the resulting full path back to the window, as "bare.docx" alone would not say where
    // the file is.
    EXPECT_EQ(window_.unitedFile, folder + QStringLiteral("/bare.docx"));
    EXPECT_THAT(factory_.Log().Only({QStringLiteral("Documents.Open")}),
                ::testing::Contains("Documents.Open(" + folder + "/bare.docx)"));
    EXPECT_EQ(fake::ReadDocument(window_.unitedFile).PageCount(), 2);
    ExpectCleanEnd();
}

TEST_F(RunMergeFake, EditsDuringTheRunAffectLaterSteps) {
    const QString a = Source(QStringLiteral("a.docx"));
    const QString b = Source(QStringLiteral("b.docx"));
    const QString c = Source(QStringLiteral("c.docx"));
    const QString replacement = Source(QStringLiteral("replacement.docx"));
    window_.onEvents = [&] {
        if (window_.steps.last() == QStringLiteral("2/3")) {
            // The pre-scan has already opened c, but the run reads the list again for each append,
            // so the replacement goes in and c does not.
            window_.files[2] = replacement;  // the user edits the list while source 2 goes in
        }
    };
    ASSERT_TRUE(Merge({a, b, c}, "t.docx", false).complete());
    EXPECT_THAT(
        factory_.Log().Only({QStringLiteral("Range.InsertFile")}),
        ElementsAre("Range.InsertFile(" + b + ")", "Range.InsertFile(" + replacement + ")"));

    // Entries removed during the run are not merged, and nothing fails for it.
    factory_.Log().Clear();
    // The new double also drops the hook of the first part, which would otherwise write to the
    // list again.
    window_ = MergeWindowDouble();
    window_.onEvents = [&] {
        if (window_.steps.last() == QStringLiteral("2/3")) {
            // The run began with three sources and now finds two. It ends after b, with one insert
            // and no failure for the third.
            window_.files.removeLast();
        }
    };
    const RunResult result = Merge({a, b, c}, "t2.docx", false);
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(factory_.Log().Count(QStringLiteral("Range.InsertFile")), 1);
    ExpectCleanEnd();
}

TEST_F(RunMergeFake, WithWpsEverySessionIsNewAndNoneIsQuit) {
    server_ = automation::ServerKind::Wps;
    const QString a = Source(QStringLiteral("a.docx"));
    const QString b = Source(QStringLiteral("b.docx"));
    const QString c = Source(QStringLiteral("c.doc"));
    ASSERT_TRUE(Merge({a, b, c}, "t.docx").complete());
    // Start, the refresh after it, one per pre-scanned source, one per appended source.
    EXPECT_EQ(factory_.Created(), 6);
    EXPECT_EQ(factory_.Quit(), 0);
    // The checks of ExpectCleanEnd that still apply are made one by one here, since the sessions
    // are left running.
    EXPECT_EQ(factory_.OpenDocuments(), 0);
    const fake::DocLayout merged = fake::ReadDocument(window_.unitedFile);
    EXPECT_EQ(merged.PageCount(), 3);
    EXPECT_EQ(test::ListTree(tmp_.path()), QStringList());
}

// A stop asked for at any look at the window ends the run there: the target keeps the
// sources appended so far and the others are named.
TEST_F(RunMergeFake, AStopEndsTheRunAfterTheCallInProgress) {
    // A stop takes effect before the step that follows the look. At look 5 only a is in the
    // target, because b is about to be appended; at look 6 both a and b are, and c is left out.
    struct Case {
        const char* name;
        int stopAt;  // looks at the window before the stop: 1 start, 2-3 pre-scan, 4 target, 5-6
                     // appends
        QStringList merged;
        QStringList notMerged;
    };
    const Case cases[] = {
        {"before the server starts", 1, {}, {"a.docx", "b.doc", "c.docx"}},
        {"in the pre-scan", 2, {}, {"a.docx", "b.doc", "c.docx"}},
        {"after the first source", 5, {"a.docx"}, {"b.doc", "c.docx"}},
        {"before the last source", 6, {"a.docx", "b.doc"}, {"c.docx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case that got as far as the target leaves one behind, which would bring up the
        // overwrite question in the next.
        QFile::remove(tree_.file("t.docx"));
        window_ = MergeWindowDouble();
        // With ">=" the request stays on at every later look, as a real stop would, and is not
        // limited to a single one.
        window_.onEvents = [&] { window_.stopRequested = window_.eventsProcessed >= c.stopAt; };
        const QStringList files = {Source("a.docx"), Source("b.doc"), Source("c.docx")};
        const RunResult result = Merge(files, "t.docx");

        EXPECT_TRUE(result.stopped);
        QStringList notMerged;
        for (const QString& name : c.notMerged) {
            notMerged << tree_.file(name);
        }
        // Sources that were not merged are listed by full path, one to a line. The line with the
        // place of the partial result follows only if a target was written, so the user is not
        // sent to a file that does not exist.
        QString text = "合并已停止！\r\n以下文档未合并：\r\n" + notMerged.join("\r\n");
        if (c.merged.isEmpty()) {
            EXPECT_FALSE(QFile::exists(window_.unitedFile));
        } else {
            EXPECT_EQ(SourcesIn(TargetText()), c.merged);
            text += "\r\n已合并的内容保存在：" + window_.unitedFile;
        }
        EXPECT_EQ(window_.messages.texts(), QStringList{text});
        EXPECT_TRUE(window_.restored());
        EXPECT_EQ(window_.steps.last(), "");
        ExpectCleanEnd();
    }
}

// While the server starts the window is already locked, shows the first step and keeps
// painting.
TEST_F(RunMergeFake, TheRunIsGuardedAndPaintsWhileTheServerStarts) {
    // Copies what the window has recorded at the moment the server is asked for. After the run
    // those lists hold the later changes too and could no longer show what came before the start.
    class SlowStart : public fake::FakeFactory {
    public:
        explicit SlowStart(MergeWindowDouble& window) : window_(window) {}
        std::unique_ptr<automation::Application> Create() override {
            running = window_.runningChanges;
            steps = window_.steps;
            // The run's callback for a slow start is called once here, as a server that takes its
            // time would do, so exactly one painting is expected at the end. It may be unset, and
            // calling an empty function would throw.
            if (WhileStarting()) {
                WhileStarting()();
            }
            return FakeFactory::Create();
        }
        QList<bool> running;
        QStringList steps;

    private:
        MergeWindowDouble& window_;
    } slow(window_);
    // The run is started by hand because Merge uses factory_, not this slow one.
    window_.files = {Source(QStringLiteral("a.docx")), Source(QStringLiteral("b.docx"))};
    window_.unitedFile = tree_.file(QStringLiteral("t.docx"));
    const RunResult result = merge::RunMerge(window_, slow, server_);

    ASSERT_TRUE(result.complete()) << result.failures.join("\n");
    EXPECT_EQ(slow.running, QList<bool>{true});
    EXPECT_EQ(slow.steps, QStringList{"1/2"});
    EXPECT_EQ(window_.painted, 1);
}

TEST_F(RunMergeFake, ASessionThatCannotBeSetUpIsReported) {
    const QString a = Source(QStringLiteral("a.docx"));
    // The server can be created but fails at its first setting, so this covers the time between
    // having a server and working on a file.
    factory_.Fail({"Application.SetDisplayAlerts", ErrorKind::CallFailed});
    const RunResult result = Merge({a, a}, "t.docx");
    EXPECT_TRUE(result.started);
    // No source or target is named in the message, since the failure belongs to the session.
    EXPECT_EQ(window_.messages.texts(), QStringList{QStringLiteral("合并失败：") +
                                                    automation::Describe(ErrorKind::CallFailed)});
    EXPECT_FALSE(QFile::exists(window_.unitedFile));
    // The half set up server has to be shut down as well, although the run never got to use it.
    EXPECT_EQ(factory_.ServersRunning(), 0);
    // The controls were locked before the server was created, and given back.
    EXPECT_EQ(window_.runningChanges, (QList<bool>{true, false}));
}

// A source that is no readable document stops the run for one reason, whatever the option,
// before the target is written.
TEST_F(RunMergeFake, ABadSourceHasOneReasonInBothModes) {
    const QString a = Source(QStringLiteral("a.docx"));
    const QString c = Source(QStringLiteral("c.docx"));
    const QString empty = tree_.file(QStringLiteral("empty.docx"));
    fake::WriteJunk(empty, QByteArray());
    const QString junk = tree_.file(QStringLiteral("junk.doc"));
    fake::WriteJunk(junk, QByteArray(4096, '\x9c'));
    const QString password = tree_.file(QStringLiteral("password.docx"));
    fake::WriteDocument(password, {.pages = {"x\r"}, .passwordProtected = true});
    const QString fifo = tree_.file(QStringLiteral("pipe.docx"));
    // Opening a pipe for reading waits until something writes to it, and nothing does here. The
    // run therefore has to recognise it without a plain open, or this test would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A folder with a document's name counts as a missing file, not as an unreadable one.
    const QString folder = tree_.mkdir(QStringLiteral("folder.docx"));

    const struct {
        QString source;
        ErrorKind reason;
    } cases[] = {
        {empty, ErrorKind::Unreadable},
        {junk, ErrorKind::Unreadable},
        {password, ErrorKind::PasswordProtected},
        {fifo, ErrorKind::Unreadable},
        {folder, ErrorKind::FileMissing},
        {tree_.file(QStringLiteral("gone.docx")), ErrorKind::FileMissing},
    };
    for (const auto& k : cases) {
        for (const bool newPage : {true, false}) {
            SCOPED_TRACE(k.source.toStdString() + (newPage ? " new page" : " no new page"));
            const QString target = tree_.file(QStringLiteral("t.docx"));
            QFile::remove(target);
            window_ = MergeWindowDouble();
            // The bad source stands between two good ones. Every source after the first is opened
            // before the target is made, with or without the option, so the error is found while
            // nothing has been written yet.
            const RunResult result = Merge({a, k.source, c}, target, newPage);
            // The same two parts appear twice in different form: joined by a colon in the result,
            // and on separate lines after a heading in the message.
            EXPECT_EQ(result.failures, QStringList{k.source + QStringLiteral("：") +
                                                   automation::Describe(k.reason)});
            EXPECT_EQ(window_.messages.texts(),
                      QStringList{QStringLiteral("合并失败：") + k.source + QStringLiteral("\r\n") +
                                  automation::Describe(k.reason)});
            EXPECT_FALSE(QFile::exists(target));
            EXPECT_EQ(factory_.Log().Count(QStringLiteral("Range.InsertFile")), 0);
            ExpectCleanEnd();
        }
    }
}

// Names that are no UTF-8 reach the run decoded: a source is named as such and stops the run,
// a target is refused; the files the decoded texts name are never opened or written.
TEST_F(RunMergeFake, NamesThatAreNoUtf8AreNeverUsedDecoded) {
    const QByteArray root = QFile::encodeName(tree_.path());
    // Removes the raw names when the test body ends, which is before the fixture's tree_ is
    // destroyed.
    const test::RawEntriesCleanup cleanup(root);
    const QString a = Source(QStringLiteral("a.docx"));
    // The byte 0xff never occurs in UTF-8, and neither does the 0xfe used further down, so
    // decoding these names cannot give back the real ones.
    const QString bad = test::MakeRawEntry(root, "b\xff.docx");
    // A readable document under the decoded name. A run that used that text as a path would find
    // it and merge the wrong file without any error.
    fake::WriteDocument(bad, {.pages = {"decoded\r"}});
    for (const bool newPage : {true, false}) {
        window_ = MergeWindowDouble();
        const RunResult result = Merge({a, bad}, QStringLiteral("t.docx"), newPage);
        EXPECT_EQ(result.failures,
                  QStringList{bad + QStringLiteral("：路径含有不是 UTF-8 编码的字符，无法处理")});
        EXPECT_FALSE(QFile::exists(tree_.file(QStringLiteral("t.docx"))));
        ExpectCleanEnd();
    }
    EXPECT_EQ(factory_.Log().About(bad), QStringList());

    const QString badFolder = test::MakeRawEntry(root, "out\xfe", true);
    const QString target = badFolder + QStringLiteral("/t.docx");
    // The factory's count includes the runs above, so the refusal is checked against its value
    // from before.
    const int created = factory_.Created();
    window_ = MergeWindowDouble();
    // Consent is at hand in case the overwrite question comes, so a declined overwrite cannot be
    // what stops this run.
    window_.messages.answers = {platform::MsgAnswer::Yes};
    EXPECT_FALSE(Merge({a, a}, target).started);
    EXPECT_EQ(window_.messages.texts(),
              QStringList{QStringLiteral("路径含有不是 UTF-8 编码的字符，无法处理：") + target});
    EXPECT_EQ(factory_.Created(), created);
}

// A failure at any step stops the run there: the user is told which file and why, the target
// holds the sources merged before it, and nothing is left open, running or behind.
TEST_F(RunMergeFake, AFailureAtAnyStepStopsTheRunCleanly) {
    const QString a = Source(QStringLiteral("a.docx"));
    const QString b = Source(QStringLiteral("b.doc"));
    const QString c = Source(QStringLiteral("c.docx"));
    const QString target = tree_.file(QStringLiteral("t.docx"));

    const struct {
        const char* label;
        // The call to fail, the error, which matching call it is, and a text for picking the call
        // by its argument. "Documents.Open" runs b, c, a and then b again for the conversion, so 3
        // is the first source and 4 the conversion. The target's reopening is picked by name
        // instead of by number.
        fake::Fault fault;
        QString named;       // the file the message names
        QStringList merged;  // what the target then holds; empty: no target written
    } cases[] = {
        {"pre-scan open", {"Documents.Open", ErrorKind::FileMissing, 0, "c.docx"}, c, {}},
        {"first source open", {"Documents.Open", ErrorKind::Unreadable, 3}, a, {}},
        {"target save", {"Document.SaveAs", ErrorKind::WriteFailed, 1}, target, {}},
        {"target reopen",
         {"Documents.Open", ErrorKind::WriteFailed, 0, "t.docx"},
         target,
         {"a.docx"}},
        {"conversion open", {"Documents.Open", ErrorKind::PasswordProtected, 4}, b, {"a.docx"}},
        {"conversion save", {"Document.SaveAs", ErrorKind::WriteFailed, 2}, b, {"a.docx"}},
        {"break", {"Selection.InsertBreak", ErrorKind::CallFailed, 2}, c, {"a.docx", "b.doc"}},
        {"orientation", {"PageSetup.SetOrientation", ErrorKind::CallFailed, 1}, b, {"a.docx"}},
        {"paper read", {"PageSetup.PageHeight", ErrorKind::CallFailed, 2}, c, {}},
        {"paper", {"PageSetup.SetLeftMargin", ErrorKind::CallFailed, 2}, c, {"a.docx", "b.doc"}},
        {"insert", {"Range.InsertFile", ErrorKind::Unreadable, 2}, c, {"a.docx", "b.doc"}},
        {"save after insert",
         {"Document.Save", ErrorKind::WriteFailed, 2},
         target,
         {"a.docx", "b.doc"}},
        {"server dies", {"Range.InsertFile", ErrorKind::ServerGone, 2}, c, {"a.docx", "b.doc"}},
        {"server hangs", {"Document.Save", ErrorKind::TimedOut, 1}, target, {"a.docx"}},
        {"source takes too much memory",
         {"Range.InsertFile", ErrorKind::TooMuchMemory, 2},
         c,
         {"a.docx", "b.doc"}},
    };
    // In "save after insert" c is already in the open document when the second save fails, yet the
    // target must hold only a and b: what counts is the last store that succeeded.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.label);
        QFile::remove(target);
        // Without this the fault of the case before would still be set, and the count of Quit
        // calls below would include earlier runs.
        factory_.ClearFaults();
        factory_.Log().Clear();
        factory_.Fail(k.fault);
        window_ = MergeWindowDouble();
        const RunResult result = Merge({a, b, c}, target);

        EXPECT_TRUE(result.started);
        ASSERT_EQ(result.failures.size(), 1);
        EXPECT_TRUE(result.failures[0].startsWith(k.named)) << result.failures[0];
        ASSERT_EQ(window_.messages.shown.size(), 1);
        const auto& shown = window_.messages.shown[0];
        EXPECT_EQ(shown.icon, platform::MsgIcon::Exclamation);
        EXPECT_TRUE(shown.text.startsWith(QStringLiteral("合并失败：") + k.named + "\r\n" +
                                          automation::Describe(k.fault.kind)))
            << shown.text;
        // Exactly one attempt to quit is made in every case, even when the fault is that the
        // server has gone or hangs.
        EXPECT_EQ(factory_.Log().Count(QStringLiteral("Application.Quit")), 1);

        if (k.merged.isEmpty()) {
            EXPECT_FALSE(QFile::exists(target));
        } else {
            EXPECT_EQ(SourcesIn(TargetText()), k.merged);
            // When part of the merge was kept, the message also has to say where it is.
            EXPECT_THAT(shown.text.toStdString(), HasSubstr(target.toStdString()));
        }
        // Documents still open when the run stopped are closed without saving.
        for (const QString& close : factory_.Log().Only({QStringLiteral("Document.Close")})) {
            // Closing with true would store a document that was only half changed when the run
            // stopped.
            EXPECT_TRUE(close == "Document.Close" || close == "Document.Close(false)") << close;
        }
        ExpectCleanEnd();
    }
}

}  // namespace
