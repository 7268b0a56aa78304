/*
 * Pins down how paths are cut into folder, base name and extension, purely as text, and which
 * characters a file name may hold.
 */
#include "common/MdlPublic.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace tobrane::MdlPublic;

// Without a dot the whole text comes back, not an empty one. A dot in a folder's name counts as
// well, so "/d/old.doc/name" gives ".doc/name".
TEST(GetFileExt, TakesEverythingFromTheLastDot) {
    const struct {
        const char* path;
        const char* ext;
    } cases[] = {
        {"a.b.doc", ".doc"},        {"README", "README"},         {"", ""},
        {"x.docx", ".docx"},        {"/d/Report.DOCX", ".DOCX"}, {"/d/old.doc/name", ".doc/name"},
        {"/d/trailing.", "."},      {"报告.doc", ".doc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetFileExt(QString::fromUtf8(c.path)), QString::fromUtf8(c.ext)) << c.path;
    }
}

TEST(PathParts, FolderAndBaseName) {
    const struct {
        const char* path;
        const char* folder;
        const char* base;
    } cases[] = {
        {"/a/报告.doc", "/a/", "报告"},
        {"/a/b.c/报告.tar.doc", "/a/b.c/", "报告.tar"},
        {"name.doc", "", "name"},
        {"/a/README", "/a/", ""},
        {"/", "/", ""},
        {"", "", ""},
    };
    // The folder keeps its last slash. The base name ends at the last dot, so a name without a
    // dot, such as README, gives an empty one.
    for (const auto& c : cases) {
        EXPECT_EQ(GetFolderPart(QString::fromUtf8(c.path)), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(GetFileBaseName(QString::fromUtf8(c.path)), QString::fromUtf8(c.base)) << c.path;
    }
}

TEST(IsValidFileNameText, RefusesExactlyThirteenCharacters) {
    const QString refused = QStringLiteral("\\/;*?\"<>|\r\n\t ");
    ASSERT_EQ(refused.size(), 13);
    for (const QChar c : refused) {
        EXPECT_FALSE(IsValidFileNameText(QString(c))) << int(c.unicode());
        EXPECT_FALSE(IsValidFileNameText(QStringLiteral("ab") + c));
    }
    // The colon and the full-width characters pass, and so does the empty text: callers that need
    // a name must check for that themselves.
    for (const char* ok : {"a", "报", ":", "\f", "\a", ",", "-", "", "（", "　"}) {
        EXPECT_TRUE(IsValidFileNameText(QString::fromUtf8(ok))) << ok;
    }
}
