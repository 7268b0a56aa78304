// Names whose bytes are no UTF-8: told apart from the names their decoded text would give.

#include "common/PathEncoding.h"

#include "support/RawNames.h"
#include "support/TempTree.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tobrane {
namespace {

using test::MakeRawEntry;
using test::TempTree;

TEST(PathEncoding, NamesOfBytesThatAreNoUtf8AreNotExact) {
    TempTree tree;
    const QByteArray root = QFile::encodeName(tree.path());
    const test::RawEntriesCleanup cleanup(root);
    const QString badFile = MakeRawEntry(root, "a\xff.docx", false);
    const QString badFolder = MakeRawEntry(root, "d\xfe\xfe", true);
    const QString inBadFolder = MakeRawEntry(root + "/d\xfe\xfe", "b.docx", false);
    // A name that really holds U+FFFD (its UTF-8 bytes EF BF BD) is a name like any other.
    const QString realReplacement = MakeRawEntry(root, "r\xef\xbf\xbd.docx", false);

    EXPECT_TRUE(badFile.contains(QChar::ReplacementCharacter));
    EXPECT_FALSE(QFile::exists(badFile)) << "the decoded text names another file";
    EXPECT_FALSE(PathIsExact(badFile));
    EXPECT_FALSE(PathIsExact(badFolder));
    EXPECT_FALSE(PathIsExact(badFolder + "/"));
    EXPECT_FALSE(PathIsExact(inBadFolder));
    EXPECT_FALSE(PathIsExact(badFolder + "/new-folder"));

    EXPECT_TRUE(QFile::exists(realReplacement));
    EXPECT_TRUE(PathIsExact(realReplacement));
    EXPECT_TRUE(PathIsExact(tree.file("plain.docx")));
    EXPECT_TRUE(PathIsExact(tree.file(QString(QChar::ReplacementCharacter) + "new.docx")));
    EXPECT_TRUE(PathIsExact(tree.file("中文/新.docx")));
}

TEST(PathEncoding, BytesAndTheirDisplay) {
    const struct {
        QByteArray bytes;
        bool exact;
        QString shown;
    } cases[] = {
        {"plain.docx", true, "plain.docx"},
        {"\xe4\xb8\xad.docx", true, QString::fromUtf8("中.docx")},
        {"a\xff.docx", false, "a\\xFF.docx"},
        {"\xc3(", false, "\\xC3("},                  // a lead byte without its follower
        {"\xc0\xaf", false, "\\xC0\\xAF"},           // overlong
        {"\xed\xa0\x80", false, "\\xED\\xA0\\x80"},  // a surrogate
        {"\xe4\xb8", false, "\\xE4\\xB8"},           // cut short
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        EXPECT_EQ(IsExactName(c.bytes), c.exact);
        EXPECT_EQ(DisplayBytes(c.bytes), c.shown);
    }
}

}  // namespace
}  // namespace tobrane
