/*
 * Checks the two scans that add a folder's Word documents to a list: AddDocsOfFolder for the
 * folder alone, AddFolderDocs with its subfolders. The fixture builds a tree with links, hidden
 * entries and misleading names; Flat and Recursive run a scan on a fresh list and return the
 * entries, which are mostly compared in exact order. The closing tests take up the order of names,
 * the rule for a document's name, and events that are pending when a scan starts.
 */
#include "filelist/FolderScan.h"
#include "filelist/StringBatchList.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace tobrane::filelist {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A folder with documents, look-alikes, hidden entries, a folder named like a document, nested
// folders, links to folders (one a loop) and links to files.
class FolderScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"a.doc", "B.DOCX", "~$a.doc", "c.rtf", "notes.doc.bak", ".x.doc",
                                 "old.doc/inner.doc", "sub/z.docx", "sub/deeper/d.doc",
                                 "sub/deeper/~$d.doc", ".hid/h.doc", "empty/readme.txt"}) {
            tree.write(name);
        }
        // QFile::link takes the target first and the new link second. loop points back to the top
        // of the tree, so a scan that followed folder links would go round in it. link.doc leads
        // to a folder and dangling.doc to nothing; filelink.doc is the one link that counts as a
        // document.
        ASSERT_TRUE(QFile::link(tree.path(), tree.file("loop")));
        ASSERT_TRUE(QFile::link(tree.file("sub"), tree.file("link.doc")));
        ASSERT_TRUE(QFile::link(tree.file("a.doc"), tree.file("filelink.doc")));
        ASSERT_TRUE(QFile::link(tree.file("missing.doc"), tree.file("dangling.doc")));
        root = tree.path() + "/";
    }

    // Takes the text by value because the scan adds a separator to the string it is given.
    QStringList Flat(QString folder) {
        StringBatchList list;
        AddDocsOfFolder(list, folder);
        return list.entries;
    }
    QStringList Recursive(QString folder) {
        StringBatchList list;
        MdlPublic::AddFolderDocs(list, folder);
        return list.entries;
    }

    test::TempTree tree;
    QString root;
};

// The dot sorts before letters and case is ignored, hence .x.doc, a.doc, B.DOCX. The folder
// old.doc is no entry in spite of its name. The result is the same with or without a closing
// separator on the folder.
TEST_F(FolderScanTest, ThisFolderOnlyTakesItsOwnDocumentsInNameOrder) {
    const QStringList expected{root + ".x.doc", root + "a.doc", root + "B.DOCX",
                               root + "filelink.doc"};
    EXPECT_THAT(Flat(root), ElementsAreArray(expected));
    EXPECT_THAT(Flat(tree.path()), ElementsAreArray(expected));
}

// A folder gives its own files before its subfolders are entered, so sub/z.docx comes before
// sub/deeper/d.doc. The hidden folder .hid is entered too, and so is old.doc.
TEST_F(FolderScanTest, WithSubfoldersFilesComeFirstThenEachSubfolderDepthFirst) {
    const QStringList expected{
        root + ".x.doc",     root + "a.doc",
        root + "B.DOCX",     root + "filelink.doc",
        root + ".hid/h.doc", root + "old.doc/inner.doc",
        root + "sub/z.docx", root + "sub/deeper/d.doc",
    };
    EXPECT_THAT(Recursive(root), ElementsAreArray(expected));
    EXPECT_THAT(Recursive(tree.path()), ElementsAreArray(expected));
}

TEST_F(FolderScanTest, TheCallersFolderTextGetsTheSeparator) {
    for (const bool recursive : {false, true}) {
        QString folder = tree.path();
        StringBatchList list;
        if (recursive) {
            MdlPublic::AddFolderDocs(list, folder);
        } else {
            AddDocsOfFolder(list, folder);
        }
        EXPECT_EQ(folder, root) << "recursive " << recursive;
    }
}

// The last text is the path of a real document: it exists but is no folder, so it adds nothing
// either.
TEST_F(FolderScanTest, BlankMissingAndFileTextsAddNothing) {
    for (const QString& folder :
         {QString(), QStringLiteral("   "), tree.file("nowhere"), tree.file("a.doc")}) {
        EXPECT_THAT(Flat(folder), IsEmpty()) << folder;
        EXPECT_THAT(Recursive(folder), IsEmpty()) << folder;
    }
}

TEST_F(FolderScanTest, APipeNamedLikeADocumentIsNoDocument) {
    // Handing a pipe to the word processor would block it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.file("sub/pipe.doc")).constData(), 0600), 0);
    EXPECT_THAT(Flat(root + "sub"), ElementsAre(root + "sub/z.docx"));
    EXPECT_FALSE(Recursive(root).contains(root + "sub/pipe.doc"));
}

TEST_F(FolderScanTest, BlankTextIsLeftAlone) {
    QString folder = "  ";
    StringBatchList list;
    MdlPublic::AddFolderDocs(list, folder);
    EXPECT_EQ(folder, "  ");  // not turned into the root folder
}

TEST_F(FolderScanTest, UnreadableSubfolderIsSkippedAndTheScanGoesOn) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every folder";
    }
    tree.write("locked/l.doc");
    // sub sorts after locked, so finding this file shows that the scan went on past the closed
    // folder.
    tree.write("sub/deeper/after.doc");
    QFile::setPermissions(tree.file("locked"), QFileDevice::Permissions{});
    const QStringList entries = Recursive(root);
    // Given back before the checks, because a folder without these rights can be neither listed
    // nor emptied.
    QFile::setPermissions(tree.file("locked"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(entries.contains(root + "locked/l.doc"));
    EXPECT_TRUE(entries.contains(root + "sub/deeper/after.doc"));
}

// A.doc and a.doc tie once case is ignored, so the exact name decides: A (0x41) comes before a
// (0x61). ~$x.doc is in the result because this function orders names and does not filter out
// owner files.
TEST(FolderEntryNamesTest, OrderIgnoresCaseThenTakesTheExactName) {
    test::TempTree tree;
    for (const char* name : {"b.doc", "a.doc", "A.doc", "_u.doc", "C.doc", "~$x.doc", "10.doc"}) {
        tree.write(name);
    }
    // Upper-cased, "_" (0x5F) sorts after the letters and "~" last.
    EXPECT_THAT(FolderEntryNames(tree.path()),
                ElementsAre("10.doc", "A.doc", "a.doc", "b.doc", "C.doc", "_u.doc", "~$x.doc"));
}

// Unlike a drop, a folder scan refuses .rtf. The ~$ mark shuts a name out when it comes first, so
// x~$a.doc is taken.
TEST(FolderDocumentTest, ExtensionAndOwnerFileRules) {
    struct Case {
        const char* name;
        bool taken;
    } cases[] = {
        {"a.doc", true},    {"B.DOCX", true}, {"c.Doc", true},      {"~$a.doc", false},
        {"x~$a.doc", true}, {"c.rtf", false}, {"a.doc.bak", false}, {"doc", false},
        {"a.docm", false},  {".doc", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsFolderDocument(c.name), c.taken) << c.name;
    }
}

TEST(FolderScanEventsTest, PendingEventsRunDuringTheRecursiveScan) {
    test::TempTree tree;
    tree.write("a.doc");
    tree.write("b.doc");
    StringBatchList list;
    // Posted before the scan: runs at the first entry, not after the scan.
    QTimer::singleShot(0, [&list] { list.Append("event"); });
    QString folder = tree.path();
    MdlPublic::AddFolderDocs(list, folder);
    // The test runs no event loop of its own, so "event" can have got into the list just through
    // the scan. folder already ends in the separator that the scan added.
    EXPECT_THAT(list.entries, ElementsAre("event", folder + "a.doc", folder + "b.doc"));
}

}  // namespace
}  // namespace tobrane::filelist
