/*
 * Checks the split command from its arguments to the files it writes. The argument tests use a
 * factory that never yields a server but counts the requests, which tells a command refused early
 * from one that went ahead and failed. The FolderDocuments tests need no factory, as they only
 * look at which paths are collected and in what order. The last tests run whole splits against the
 * fake server and read the parts back from disk.
 */
#include "cli/CliSupport.h"
#include "cli/SplitCommand.h"

#include "fake/DocLayout.h"
#include "fake/FakeFactory.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace tobrane::cli {
namespace {

using tobrane::test::TempTree;

// A server that can never be created: every document fails, nothing is touched.
class NoServer : public automation::ApplicationFactory {
public:
    // The count goes up before the null is returned, so it holds the requests made, not the
    // servers that exist.
    std::unique_ptr<automation::Application> Create() override {
        ++created;
        return nullptr;
    }
    int created = 0;
};

TEST(SplitCommandArguments, RefusedBeforeAnyServerStarts) {
    TempTree tree;
    const QString doc = tree.write("a.docx");
    // Together with the runs further down, the rows mark the limits: first:0 and first:100 are
    // refused while first:99 works, and counter:1 and counter:10 are refused while counter:3
    // works. The long count 99999999999 is above 2147483647, the largest 32-bit int.
    const QStringList refused[] = {
        {doc},                                  // no mode
        {"--every", "2", "--parts", "3", doc},  // two modes
        {"--every", "0", doc},                  // not a positive count
        {"--every", "x", doc},
        {"--every", "99999999999", doc},
        {"--parts"},       // value missing
        {"--every", "2"},  // no path
        {"--every", "2", "--name", "first:0", doc},
        {"--every", "2", "--name", "first:100", doc},  // the window's box takes two digits
        {"--every", "2", "--name", "counter:10", doc},
        {"--every", "2", "--name", "counter:1", doc},
        {"--every", "2", "--name", "title", doc},
        {"--every", "2", "--create-out", doc},  // --create-out without --out
        {"--every", "2", "--bogus", doc},
        {"--every", "2", "--jobs", "0", doc},
        {"--every", "2", "--jobs", "17", doc},  // more servers than the program starts
        {"--every", "2", "--jobs", doc},        // value missing
        {"--ranges", "-5,5-", doc},             // the run's own check refuses the rule
        {"--ranges", "", doc},
        {"--every", "2", "--out", tree.file("missing"), doc},  // no folder made without a flag
        {"--every", "2", "--out", doc, "--create-out", doc},   // a file is no output folder
        {"--every", "2", tree.mkdir("empty")},  // a folder without documents: empty batch
    };
    for (const QStringList& args : refused) {
        NoServer factory;
        EXPECT_EQ(RunSplitCommand(args, factory, automation::ServerKind::Word), kExitRefused)
            << args.join(' ').toStdString();
        EXPECT_EQ(factory.created, 0) << args.join(' ').toStdString();
    }
    // A refusal must not have made the output folder on its way.
    EXPECT_FALSE(QFileInfo::exists(tree.file("missing")));
}

TEST(SplitCommandArguments, CreateOutMakesTheFolderAndFailuresGiveStatusOne) {
    TempTree tree;
    const QString doc = tree.write("a.docx");
    NoServer factory;
    // The status is that of failed documents and not of a refusal, and the folder exists although
    // no server ever came.
    EXPECT_EQ(RunSplitCommand({"--every=2", "--out", tree.file("made"), "--create-out", doc},
                              factory, automation::ServerKind::Word),
              kExitSomeFailed);
    EXPECT_TRUE(QFileInfo(tree.file("made")).isDir());
    // Only the lower limit is checked, so the command is free to ask again after a failed attempt.
    EXPECT_GE(factory.created, 1);
}

TEST(FolderDocuments, AsTheAddFolderCommandTakesThem) {
    TempTree tree;
    tree.write("b.DOCX");
    tree.write("a.doc");
    // Word gives names with this start to the owner files it keeps beside open documents. They end
    // in a document's extension but are not collected.
    tree.write("~$a.doc");
    tree.write("c.rtf");
    tree.write("notes.doc.bak");
    tree.write(".hidden.docx");
    tree.write("sub/inner.doc");
    tree.write("sub/deeper/deep.docx");
    tree.write("old.doc/x.doc");  // a folder with a document's name
    tree.write("Z.doc");
    // A link to a folder is not followed, even with recursion: the files in sub are listed once,
    // under their real path. The link to a file below is taken under its own name.
    QFile::link(tree.file("sub"), tree.file("link"));
    QFile::link(tree.file("a.doc"), tree.file("alias.doc"));

    QStringList flat;
    AddFolderDocuments(tree.path(), false, flat);
    const QString p = tree.path() + "/";
    // The order ignores case: by plain character codes "Z.doc" would come before "a.doc".
    // Extensions ignore it too, so b.DOCX is taken.
    EXPECT_EQ(flat, (QStringList{p + ".hidden.docx", p + "a.doc", p + "alias.doc", p + "b.DOCX",
                                 p + "Z.doc"}));

    QStringList deep;
    AddFolderDocuments(tree.path() + "/", true, deep);
    // The documents of a folder come before those of its subfolders, which is why Z.doc precedes
    // old.doc/x.doc. The slash at the end of the given path must not be doubled in the results.
    EXPECT_EQ(deep, (QStringList{p + ".hidden.docx", p + "a.doc", p + "alias.doc", p + "b.DOCX",
                                 p + "Z.doc", p + "old.doc/x.doc", p + "sub/inner.doc",
                                 p + "sub/deeper/deep.docx"}));
}

TEST(FolderDocuments, BatchKeepsPathOrderAndMakesPathsAbsolute) {
    TempTree tree;
    tree.write("dir/one.doc");
    const QString file = tree.write("x.docx");
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(tree.path()));
    // The folder is replaced by its documents at its own place in the list. The missing file stays
    // in the batch instead of being dropped silently.
    const QStringList batch = CollectBatch({"x.docx", "dir", "gone.doc"}, false);
    QDir::setCurrent(cwd);
    EXPECT_EQ(batch, (QStringList{file, tree.file("dir/one.doc"), tree.file("gone.doc")}));
}

TEST(SplitCommandRuns, FolderBatchIntoACreatedFolderWithPaddedNumbers) {
    TempTree tree;
    tree.mkdir("in/sub");
    // The form feed ends the first page, so one page for each part makes two parts here and one
    // from b.doc. The counter runs on across the documents, and each part keeps the extension of
    // its source: 001.docx, 002.docx, 003.doc.
    fake::WriteDocument(tree.file("in/a.docx"), {.pages = {"A\r\f", "B\r"}});
    fake::WriteDocument(tree.file("in/sub/b.doc"), {.pages = {"C\r"}});
    // The number of servers changes nothing of the result; --jobs 2 starts two.
    for (const QString jobs : {"1", "2"}) {
        SCOPED_TRACE(jobs.toStdString());
        // Without this the second round would find the folder and the parts of the first, and
        // neither --create-out nor the numbering would start afresh.
        QDir(tree.file("out")).removeRecursively();
        fake::FakeFactory factory;
        EXPECT_EQ(RunSplitCommand({"--every", "1", "--name", "counter:3", "--out", tree.file("out"),
                                   "--create-out", "--recursive", "--jobs", jobs, tree.file("in")},
                                  factory, automation::ServerKind::Word),
                  kExitDone);
        EXPECT_EQ(tobrane::test::ListTree(tree.file("out")),
                  (QStringList{"001.docx", "002.docx", "003.doc"}));
        EXPECT_EQ(fake::ReadDocument(tree.file("out/003.doc")).Text(), "C\r");
        EXPECT_EQ(factory.Created(), jobs.toInt());
        EXPECT_EQ(factory.ServersRunning(), 0);
    }
}

TEST(SplitCommandRuns, FirstCharactersTakeTheWindowsLargestCount) {
    TempTree tree;
    // Longer than the limit, so that the cut at 99 characters can be seen in the name.
    fake::WriteDocument(tree.file("a.docx"), {.pages = {QString(120, QLatin1Char('x')) + "\r"}});
    fake::FakeFactory factory;
    EXPECT_EQ(RunSplitCommand({"--every", "1", "--name", "first:99", tree.file("a.docx")}, factory,
                              automation::ServerKind::Word),
              kExitDone);
    EXPECT_EQ(tobrane::test::ListTree(tree.path()),
              (QStringList{"a.docx", QString(99, QLatin1Char('x')) + ".docx"}));
}

TEST(SplitCommandRuns, SomeDocumentsFailedGivesStatusOneAndTheRestIsDone) {
    TempTree tree;
    fake::WriteDocument(tree.file("a.docx"), {.pages = {"A\r\f", "B\r"}});
    fake::WriteJunk(tree.file("bad.docx"));
    fake::FakeFactory factory;
    // The unreadable document comes first, so the part from a.docx proves that the run went on
    // after a failure.
    EXPECT_EQ(RunSplitCommand({"--ranges", "2-2", tree.file("bad.docx"), tree.file("a.docx"),
                               tree.file("gone.doc")},
                              factory, automation::ServerKind::Word),
              kExitSomeFailed);
    // Without --out the part lands beside its source. The two failed documents leave nothing new.
    EXPECT_EQ(tobrane::test::ListTree(tree.path()), (QStringList{"a.docx", "a1.docx", "bad.docx"}));
    EXPECT_EQ(fake::ReadDocument(tree.file("a1.docx")).Text(), "B\r");
}

}  // namespace
}  // namespace tobrane::cli
