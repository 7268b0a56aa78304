/*
 * Runs the merge command in process against a fake document server and checks three things: the
 * exit status, the calls the server logged and the files left on disk. Doc writes the sources into
 * a temporary tree, and each run gets its own factory, so the counts and the log belong to that
 * run alone. Refused arguments must cost no server and change no file; accepted ones are checked
 * by the order of the insertions and the start of the target's text.
 */
#include "cli/CliSupport.h"
#include "cli/MergeCommand.h"
#include "fake/DocLayout.h"
#include "fake/FakeFactory.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tobrane::cli {
namespace {

using ::testing::ElementsAre;
using tobrane::test::TempTree;

// The page's text is the name itself, so the start of a merged text tells which source came first.
// The folder is made beforehand because a name such as "folder/sub/c.docx" lies below the tree's
// root.
QString Doc(TempTree& tree, const QString& name) {
    const QString path = tree.file(name);
    QDir().mkpath(QFileInfo(path).path());
    fake::WriteDocument(path, {.pages = {name + QStringLiteral("\r")}});
    return path;
}

TEST(MergeCommand, ArgumentsAndChecksRefuseBeforeAnyServerStarts) {
    TempTree tree;
    const QString a = Doc(tree, "a.docx");
    const QString existing = Doc(tree, "existing.docx");
    const QString hardLink = tree.file("hard.docx");
    // Two names for one file: the paths differ as text, so only a check of the file itself can
    // find that the target is also the source a.docx.
    ASSERT_EQ(::link(QFile::encodeName(a).constData(), QFile::encodeName(hardLink).constData()), 0);
    const QStringList refused[] = {
        {a},                             // no target
        {"--out"},                       // target missing
        {"--out", tree.file("t.docx")},  // nothing to merge
        {"--out", tree.file("t.docx"), "--bogus", a},
        {"--out", "   ", a},  // the run's own checks
        {"--out", tree.file("t?.docx"), a},
        {"--out", tree.path() + "/", a},
        {"--out", existing, a},                               // exists, and no --overwrite
        {"--overwrite", "--out", hardLink, existing, a},      // the target is a source
        {"--out", tree.file("t.docx"), tree.mkdir("empty")},  // a folder without documents
        {"--jobs", "0", "--out", tree.file("t.docx"), a, a},
        {"--jobs", "17", "--out", tree.file("t.docx"), a, a},  // more than the program starts
        {"--jobs", "2x", "--out", tree.file("t.docx"), a, a},
        {"--out", tree.file("t.docx"), a, a, "--jobs"},  // value missing
    };
    for (const QStringList& args : refused) {
        // A new factory for each row, so that a server started for one row cannot hide in the
        // count of another.
        fake::FakeFactory factory;
        EXPECT_EQ(RunMergeCommand(args, factory, automation::ServerKind::Word), kExitRefused)
            << args.join(' ').toStdString();
        EXPECT_EQ(factory.Created(), 0) << args.join(' ').toStdString();
    }
    // A write through the hard link would show up in a.docx, since both names share the same data.
    EXPECT_EQ(fake::ReadDocument(existing).Text(), "existing.docx\r");
    EXPECT_EQ(fake::ReadDocument(a).Text(), "a.docx\r");
    EXPECT_FALSE(QFile::exists(tree.file("t.docx")));
}

TEST(MergeCommand, FoldersAndFilesAreMergedInTheirOrder) {
    TempTree tree;
    const QString first = Doc(tree, "first.docx");
    // Written before a.doc but expected after it: the documents of a folder come in the order of
    // their names, not of their creation.
    Doc(tree, "folder/b.docx");
    Doc(tree, "folder/a.doc");
    Doc(tree, "folder/sub/c.docx");  // only with --recursive
    tree.write("folder/notes.txt");
    const QString target = tree.file("out/t.docx");
    QDir().mkpath(tree.file("out"));

    // The first source is missing from each inserted list because the target starts out with its
    // text; only the later sources are inserted. There is one break for each insertion, so two
    // files give 2 and three give 3, and --no-new-page gives 0.
    const struct {
        QStringList extra;
        QStringList inserted;
        int breaks;
        int servers = 0;  // started; 0: not checked
    } cases[] = {
        {{}, {"a.doc", "b.docx"}, 2},
        {{"--no-new-page"}, {"a.doc", "b.docx"}, 0},
        {{"--recursive"}, {"a.doc", "b.docx", "c.docx"}, 3},
        // The number of servers changes nothing of the result; --jobs 3 starts three.
        {{"--jobs", "1", "--recursive"}, {"a.doc", "b.docx", "c.docx"}, 3, 1},
        {{"--jobs=3", "--recursive"}, {"a.doc", "b.docx", "c.docx"}, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra.join(' ').toStdString());
        fake::FakeFactory factory;
        // The target of the previous row would get this one refused, as no row passes --overwrite.
        QFile::remove(target);
        const QStringList args =
            QStringList{"--out", target} + c.extra + QStringList{first, tree.file("folder")};
        EXPECT_EQ(RunMergeCommand(args, factory, automation::ServerKind::Word), kExitDone);
        QStringList inserted;
        for (const QString& call : factory.Log().Only({"Range.InsertFile"})) {
            // Takes what follows the first bracket and drops the closing one:
            // "Range.InsertFile(/t/folder/b.docx)" gives "/t/folder/b.docx" and then "b.docx".
            // Brackets within the path itself do no harm.
            inserted << QFileInfo(call.section('(', 1).chopped(1)).fileName();
        }
        // ".doc" sources into a ".docx" target go through their converted copy.
        inserted.replaceInStrings(QRegularExpression("^~quirel_tmp\\.docx$"), "a.doc");
        // The order counts too, so with three servers the insertions must still follow the order
        // of the sources.
        EXPECT_EQ(inserted, c.inserted);
        EXPECT_EQ(factory.Log().Count("Selection.InsertBreak"), c.breaks);
        if (c.servers > 0) {
            EXPECT_EQ(factory.Created(), c.servers);
        }
        EXPECT_EQ(factory.ServersRunning(), 0);
        EXPECT_TRUE(fake::ReadDocument(target).Text().startsWith("first.docx"));
    }
}

TEST(MergeCommand, OverwriteFlagRelativeTargetAndFailureStatus) {
    TempTree tree;
    const QString a = Doc(tree, "a.docx");
    const QString b = Doc(tree, "b.docx");
    const QString existing = Doc(tree, "existing.docx");
    {
        fake::FakeFactory factory;
        EXPECT_EQ(RunMergeCommand({"--overwrite", "--out", existing, a, b}, factory,
                                  automation::ServerKind::Word),
                  kExitDone);
        // The text starts with the first source, so the old content was replaced and not added to.
        EXPECT_TRUE(fake::ReadDocument(existing).Text().startsWith("a.docx"));
    }
    {
        // A relative target is taken from where the command runs.
        const QString saved = QDir::currentPath();
        // The current folder belongs to the whole process. It is put back before the checks, and
        // the status waits in a variable until then.
        QDir::setCurrent(tree.path());
        fake::FakeFactory factory;
        const int status =
            RunMergeCommand({"--out=relative.docx", a, b}, factory, automation::ServerKind::Word);
        QDir::setCurrent(saved);
        EXPECT_EQ(status, kExitDone);
        EXPECT_TRUE(QFile::exists(tree.file("relative.docx")));
    }
    {
        fake::FakeFactory factory;
        // Without the new page too, every source is opened before the target is written.
        EXPECT_EQ(RunMergeCommand(
                      {"--no-new-page", "--out", tree.file("f.docx"), a, tree.file("missing.docx")},
                      factory, automation::ServerKind::Word),
                  kExitSomeFailed);
        EXPECT_EQ(factory.ServersRunning(), 0);
        // One readable source is not enough: a missing one leaves no partly merged target behind.
        EXPECT_FALSE(QFile::exists(tree.file("f.docx")));
    }
}

}  // namespace
}  // namespace tobrane::cli
