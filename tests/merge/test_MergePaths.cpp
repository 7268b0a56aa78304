/*
 * Checks how a path with "?" in place of characters is led back to a real file, and which file
 * filter the first list entry selects. FindFileName returns the bare name of a match, or an empty
 * string, while SourcePath returns a whole path. Both are tried on real files in a fresh folder,
 * and the expectations need a file system that tells case apart and allows "?" in names. The
 * filter cases look at the entry's text alone and create no files.
 */
#include "merge/MergePaths.h"
#include "merge/UnitedFileFilter.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

using namespace tobrane;
using namespace tobrane::merge;

namespace {

// An empty expected means that nothing may match.
struct FindCase {
    const char* label;
    QStringList files;  // created in the test folder
    QStringList dirs;
    QString pattern;  // the last path element
    QString expected;
};

class FindFileNameTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindFileNameTest, ResolvesTheFirstMatchInNameOrder) {
    const FindCase& c = GetParam();
    test::TempTree tree;
    for (const QString& f : c.files) {
        tree.write(f);
    }
    for (const QString& d : c.dirs) {
        tree.mkdir(d);
    }
    EXPECT_EQ(FindFileName(tree.file(c.pattern)), c.expected) << c.label;
}

// Among abc, aXc and a9c the last wins, as "9" sorts before "X" and "X" before "b". The emoji
// takes two UTF-16 units yet fills a single "?". The long name has 240 letters, of which the
// pattern replaces the first and spells out 239.
INSTANTIATE_TEST_SUITE_P(
    Patterns, FindFileNameTest,
    ::testing::Values(
        FindCase{
            "one unrepresentable character", {"a中c.docx", "x.docx"}, {}, "a?c.docx", "a中c.docx"},
        FindCase{"several matches: name order, as spelt",
                 {"abc.docx", "aXc.docx", "a9c.docx"},
                 {},
                 "a?c.docx",
                 "a9c.docx"},
        FindCase{"a character outside the BMP is one character",
                 {"a😀c.docx"},
                 {},
                 "a?c.docx",
                 "a😀c.docx"},
        FindCase{"two placeholders", {"报告一.doc"}, {}, "报??.doc", "报告一.doc"},
        FindCase{"? is exactly one character", {"ac.docx", "abbc.docx"}, {}, "a?c.docx", ""},
        FindCase{"case as the file system has it", {"ABC.DOCX"}, {}, "a?c.docx", ""},
        FindCase{"other wildcard characters are literal", {"abc.docx"}, {}, "a*c.docx", ""},
        FindCase{"a folder is no document", {}, {"abc.docx"}, "a?c.docx", ""},
        FindCase{"hidden files are found", {".abc.docx"}, {}, "?abc.docx", ".abc.docx"},
        FindCase{"nothing matches", {"other.docx"}, {}, "a?c.docx", ""},
        FindCase{"a long name comes back whole",
                 {QString(240, QLatin1Char('n')) + ".docx"},
                 {},
                 "?" + QString(239, QLatin1Char('n')) + ".docx",
                 QString(240, QLatin1Char('n')) + ".docx"}));

// "d?r" would fit dir, yet the result is empty; the second call shows that the file itself can be
// found.
TEST(FindFileName, PlaceholderInTheFolderPartIsNotResolved) {
    test::TempTree tree;
    tree.write("dir/abc.docx");
    EXPECT_EQ(FindFileName(tree.file("d?r/a?c.docx")), "");
    EXPECT_EQ(FindFileName(tree.file("dir/a?c.docx")), "abc.docx");
}

TEST(SourcePath, ResolvesOnlyEntriesThatDoNotExistAsWritten) {
    test::TempTree tree;
    tree.write("abc.docx");
    tree.write("q?x.docx");  // "?" is a legal character of a name here
    // Also fits "q?x.docx", so the test shows that a name existing as written wins over a match.
    tree.write("qax.docx");

    // This file does not exist either, but without a placeholder the path comes back unchanged.
    EXPECT_EQ(SourcePath(tree.file("plain.docx")), tree.file("plain.docx"));
    EXPECT_EQ(SourcePath(tree.file("q?x.docx")), tree.file("q?x.docx"));
    EXPECT_EQ(SourcePath(tree.file("a?c.docx")), tree.file("abc.docx"));
    // No match: only the folder is left, and opening it fails in the run.
    EXPECT_EQ(SourcePath(tree.file("z?z.docx")), tree.path() + "/");
}

// Only a final .doc, in any case, puts *.doc first; an empty entry and other endings give the
// .docx order.
TEST(UnitedFileFilter, FirstEntryDecidesThePatternOrder) {
    const QString docFirst = QStringLiteral("合并到新文档(*.doc;*.docx)|*.doc;*.docx");
    const QString docxFirst = QStringLiteral("合并到新文档(*.docx;*.doc)|*.docx;*.doc");
    const struct {
        QString entry;
        QString filter;
    } cases[] = {
        {"", docxFirst},
        {"/d/a.docx", docxFirst},
        {"/d/a.doc", docFirst},
        {"/d/A.DOC", docFirst},
        {"/d/a.Doc", docFirst},
        {"/d/a.rtf", docxFirst},
        {"/d/a.doc.txt", docxFirst},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitedFileFilter(c.entry), c.filter) << c.entry;
    }
}

}  // namespace
