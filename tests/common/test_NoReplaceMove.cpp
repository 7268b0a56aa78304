// Moving a finished file under a name without replacing whatever has that name.

#include "common/NoReplaceMove.h"

#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tobrane {
namespace {

using test::TempTree;

// The marker keeps a file that cannot be opened from comparing equal to an empty one.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

using Way = std::function<MoveResult(const QString&, const QString&)>;

// The three ways in move_detail are called directly as well, so each has to keep the same rules by
// itself: Taken leaves both sides alone, Moved empties the old name, Failed creates nothing.
TEST(NoReplaceMove, EveryWayMovesToAFreeNameAndNeverReplaces) {
    const struct {
        const char* name;
        Way move;
    } ways[] = {
        {"MoveNoReplace", [](const QString& f, const QString& t) { return MoveNoReplace(f, t); }},
        {"no-replace rename",
         [](const QString& f, const QString& t) {
             // Only there to fit the signature; the result alone is compared.
             int err = 0;
             return move_detail::ByRenameNoReplace(f, t, err);
         }},
        {"hard link",
         [](const QString& f, const QString& t) {
             int err = 0;
             return move_detail::ByLink(f, t, err);
         }},
        {"placeholder",
         [](const QString& f, const QString& t) {
             int err = 0;
             return move_detail::ByPlaceholder(f, t, err);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        // A new tree for each way, because the successful move uses up the source and fills the
        // free name.
        TempTree tree;
        const QString from = tree.write("part.tmp", "finished part");

        // Whatever has the name stays as it is, and the part stays where it was.
        tree.write("file.docx", "someone's file");
        EXPECT_EQ(way.move(from, tree.file("file.docx")), MoveResult::Taken);
        EXPECT_EQ(Read(tree.file("file.docx")), "someone's file");
        tree.mkdir("folder.docx");
        EXPECT_EQ(way.move(from, tree.file("folder.docx")), MoveResult::Taken);
        EXPECT_TRUE(QFileInfo(tree.file("folder.docx")).isDir());
        // A link to nowhere still occupies its name. A test that follows links, as
        // QFileInfo::exists does, would call the name free.
        ASSERT_TRUE(QFile::link(tree.file("nowhere"), tree.file("dangling.docx")));
        EXPECT_EQ(way.move(from, tree.file("dangling.docx")), MoveResult::Taken);
        EXPECT_TRUE(QFileInfo(tree.file("dangling.docx")).isSymLink());
        // Nothing may be written through the link either, which would create the file it points
        // to.
        EXPECT_FALSE(QFileInfo::exists(tree.file("nowhere")));
        EXPECT_EQ(Read(from), "finished part");

        EXPECT_EQ(way.move(from, tree.file("free.docx")), MoveResult::Moved);
        EXPECT_EQ(Read(tree.file("free.docx")), "finished part");
        EXPECT_FALSE(QFileInfo::exists(from));
        // The complete list shows that no helper file is left over. The empty folder.docx is still
        // there but not listed, as ListTree gives files only.
        EXPECT_EQ(test::ListTree(tree.path()),
                  (QStringList{"dangling.docx", "file.docx", "free.docx"}));

        // Nothing to move: a failure, and nothing appears.
        EXPECT_EQ(way.move(tree.file("gone.tmp"), tree.file("other.docx")), MoveResult::Failed);
        // A way that creates the target name first has to take it back when the move fails.
        EXPECT_FALSE(QFileInfo::exists(tree.file("other.docx")));
    }
}

TEST(NoReplaceMove, FailureGivesTheSystemsReason) {
    TempTree tree;
    QString error;
    EXPECT_EQ(MoveNoReplace(tree.file("gone.tmp"), tree.file("x.docx"), &error),
              MoveResult::Failed);
    EXPECT_FALSE(error.isEmpty());
}

TEST(CreateUniqueFile, NewEmptyFilesOfUnpredictableNames) {
    TempTree tree;
    // The mask decides the mode checked below: 0666 without 022 is 0644. It holds for the whole
    // process, so it is put back before the first ASSERT, which could leave the test early.
    const mode_t mask = ::umask(022);
    const QString a = CreateUniqueFile(tree.path(), ".~p-", ".docx");
    const QString b = CreateUniqueFile(tree.path(), ".~p-", ".docx");
    ::umask(mask);
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    for (const QString& path : {a, b}) {
        const QFileInfo info(path);
        EXPECT_EQ(info.path(), tree.path());
        EXPECT_TRUE(info.fileName().startsWith(".~p-"));
        EXPECT_TRUE(info.fileName().endsWith(".docx"));
        // The prefix ".~p-" has 4 characters, the varying part 8 and ".docx" 5, which makes 17.
        EXPECT_EQ(info.fileName().size(), 4 + 8 + 5);
        EXPECT_EQ(info.size(), 0);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mode of an ordinary new file; the 0600 that mkstemp gives would not do.
        EXPECT_EQ(st.st_mode & 0777, 0644u);
    }

    QString error;
    EXPECT_EQ(CreateUniqueFile(tree.file("missing"), ".~p-", ".docx", &error), QString());
    EXPECT_FALSE(error.isEmpty());

    // Beside a file to come: its folder, hidden, its extension (none when it has none).
    const QString beside = ReserveBeside(tree.file("v1.2/report.DOCX"));
    EXPECT_EQ(beside, QString()) << "no such folder";
    tree.mkdir("v1.2");
    // The folder's name has a dot of its own, which must not be taken for the start of the
    // extension.
    const QFileInfo docx(ReserveBeside(tree.file("v1.2/report.DOCX")));
    EXPECT_EQ(docx.path(), tree.file("v1.2"));
    EXPECT_TRUE(docx.fileName().startsWith(".~tobrane-"));
    EXPECT_TRUE(docx.fileName().endsWith(".DOCX"));
    const QFileInfo bare(ReserveBeside(tree.file("v1.2/target")));
    // The prefix ".~tobrane-" has 10 characters and the varying part 8. The exact size shows that
    // nothing was added from "v1.2".
    EXPECT_EQ(bare.fileName().size(), 10 + 8);
}

}  // namespace
}  // namespace tobrane
