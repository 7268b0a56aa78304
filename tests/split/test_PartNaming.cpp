/*
 * Checks how a split part gets its file name: the text each naming rule composes, the characters
 * taken from the part's own text, the suffix for a name already in use, and the refusal of names
 * that are too long. Most tests go through the fixture's Name(), which calls MakePartName with a
 * temporary output folder and a message box double. The running number is shared state that a call
 * may advance, so tests set it before a case that depends on it. Collisions are arranged by
 * writing files into the temporary folder between calls.
 */
#include "split/PartNaming.h"

#include "TextDocument.h"
#include "support/MessageBoxDouble.h"
#include "support/TempTree.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tobrane::split {
namespace {

using platform::MsgIcon;
using test::TextDocument;
using tobrane::test::MessageBoxDouble;
using tobrane::test::TempTree;

// Returns the joined path, or nullopt where the name was refused. The messages gather over the
// calls of one test, so a count of shown boxes covers all earlier calls too.
class PartNamingTest : public ::testing::Test {
protected:
    // Names a part of source into the temporary folder.
    std::optional<QString> Name(const QString& source, NameRule rule, int partNumber,
                                PageRange range, TextDocument* doc = nullptr, int firstWords = 1,
                                int maskLength = 2) {
        TextDocument empty = TextDocument::FromText("\r");
        NamingOptions options;
        options.rule = rule;
        options.firstWords = firstWords;
        options.maskLength = maskLength;
        options.outFolder = out;
        // Both arms are lvalues, so the caller's document is passed on without a copy and its read
        // records can be checked afterwards.
        const auto name =
            MakePartName(source, partNumber, range, running, doc ? *doc : empty, options, messages);
        return name ? std::optional(name->Path()) : std::nullopt;
    }

    // Must be declared before the output folder, whose initializer reads its path.
    TempTree tree;
    QString out = tree.path() + "/";
    int running = 5;
    MessageBoxDouble messages;
};

TEST_F(PartNamingTest, EachRuleForTheReportExample) {
    struct Case {
        NameRule rule;
        int maskLength;
        QString name;
        int runningAfter;
    };
    // The mask length is the total number of digits: 5 with 4 gives 0005, with 9 gives 000000005.
    // Only the two rules that use the running number move it from 5 to 6; the others leave it
    // alone.
    const Case cases[] = {
        {NameRule::PageRange, 2, "报告4页-6页.doc", 5},  {NameRule::PartNumber, 2, "报告2.doc", 5},
        {NameRule::RunningNumber, 2, "5.doc", 6},        {NameRule::PaddedNumber, 4, "0005.doc", 6},
        {NameRule::PaddedNumber, 9, "000000005.doc", 6},
    };
    for (const Case& c : cases) {
        // The counter lives in the fixture, so without this reset a case would start from the
        // number its predecessor left.
        running = 5;
        EXPECT_EQ(Name("/d/a/报告.doc", c.rule, 2, {4, 6}, nullptr, 1, c.maskLength), out + c.name)
            << static_cast<int>(c.rule);
        EXPECT_EQ(running, c.runningAfter) << static_cast<int>(c.rule);
    }
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The mask is a minimum width, so 123 with length 2 is not cut. A part of a single page still
// prints both ends of its range, and the extension keeps the case of the source, as in DOCX.
TEST_F(PartNamingTest, NumbersAndRangesAsPrinted) {
    running = 123;
    EXPECT_EQ(Name("/d/a/报告.doc", NameRule::PaddedNumber, 1, {1, 1}, nullptr, 1, 2),
              out + "123.doc");
    EXPECT_EQ(Name("/d/a/报告.doc", NameRule::PageRange, 1, {3, 3}), out + "报告3页-3页.doc");
    EXPECT_EQ(Name("/d/a/报告.doc", NameRule::PageRange, 2, {8, 20}), out + "报告8页-20页.doc");
    EXPECT_EQ(Name("/d/a/报告.DOCX", NameRule::PartNumber, 1, {1, 2}), out + "报告1.DOCX");
    EXPECT_EQ(Name("/d/a/报告.docx", NameRule::PartNumber, 12, {1, 2}), out + "报告12.docx");
}

// The extension is looked for after the last slash only, otherwise "v1.2/report" would yield
// ".2/report". Within the file name the last dot decides: a.b.doc becomes a.b plus the part
// number. A name that is nothing but an extension has an empty base.
TEST_F(PartNamingTest, DotsInFolderNamesStayOutOfThePartName) {
    EXPECT_EQ(Name("/d/v1.2/report", NameRule::PartNumber, 1, {1, 1}), out + "report1");
    EXPECT_EQ(Name("/d/v1.2/a.b.doc", NameRule::PartNumber, 1, {1, 1}), out + "a.b1.doc");
    EXPECT_EQ(SourceExtension("/d/v1.2/report"), "");
    EXPECT_EQ(SourceBaseName("/d/a/.doc"), "");
}

TEST_F(PartNamingTest, FirstCharactersSkipRefusedOnesAndNeverTheFinalMark) {
    struct Case {
        QString text;  // the part's characters, the last one its final paragraph mark
        int count;
        QString name;
    };
    // Skipped characters do not use up the count: the first text yields ten kept characters
    // although blanks, a tab and a mark lie between them. The colon is kept while the slash, quote
    // and other listed signs are dropped. A text with nothing usable leaves the bare extension as
    // the name.
    const Case cases[] = {
        // A heading, a tab, a new paragraph: tab, mark and spaces skipped, ten counted.
        {"第一章 总则\t\r本章 规定了 适用范围。\r", 10, "第一章总则本章规定了"},
        {"ab\r", 10, "ab"},
        {"abc", 10, "ab"},  // the last character is never looked at
        {"a/b\\c;d*e?f\"g<h>i|j k\r", 20, "abcdefghijk"},
        {"A:b\r", 3, "A:b"},
        {" \t\r\r", 5, ""},
        {"\r", 5, ""},
    };
    for (const Case& c : cases) {
        TextDocument doc = TextDocument::FromText(c.text);
        EXPECT_EQ(Name("/d/a/报告.doc", NameRule::FirstWords, 1, {1, 1}, &doc, c.count),
                  out + c.name + ".doc")
            << c.text.toStdString();
        // Items are one-based, so the list's size is the index of the last one.
        EXPECT_FALSE(doc.itemsRead.contains(static_cast<int>(doc.chars_.size())))
            << "read the final paragraph mark of " << c.text.toStdString();
    }
}

TEST_F(PartNamingTest, FirstCharactersTakeWholeCharactersThatANameCanHold) {
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    struct Case {
        const char* what;
        QString text;  // the part's characters, the last one its final paragraph mark
        int count;
        QString name;
    };
    // FromText stores an emoji as two items, so the naming code has to join the halves again and
    // count them once: "ab", the emoji and a count of 3 give four UTF-16 units. A half without its
    // partner is dropped. Dots are refused only until the first kept character, so ".hidden" gives
    // "hid" but "a.b" stays whole.
    const Case cases[] = {
        {"page break", "ab\f\r", 5, "ab"},
        {"line break", "a\vb\r", 5, "ab"},
        {"other controls",
         QString("a") + QChar(0) + QChar(0x1b) + QChar(0x7f) + QChar(0x85) + "b\r", 5, "ab"},
        {"bidi override", "ab" + QString(QChar(0x202E)) + "cd\r", 4, "abcd"},
        {"format characters",
         QString(QChar(0x200B)) + "a" + QChar(0xFEFF) + "b" + QChar(0x2066) + "c" + QChar(0xAD) +
             "\r",
         5, "abc"},
        {"line and paragraph separators", "a" + QString(QChar(0x2028)) + "b" + QChar(0x2029) + "\r",
         5, "ab"},
        {"emoji counts as one", "ab" + emoji + "c\r", 3, "ab" + emoji},
        {"emoji is never cut at the count", "a" + emoji + "b\r", 2, "a" + emoji},
        {"lone high surrogate", "a" + QString(QChar(0xD83D)) + "b\r", 5, "ab"},
        {"lone low surrogate", "a" + QString(QChar(0xDE00)) + "b\r", 5, "ab"},
        // The pair's second half would be the final mark's place: never read, so left out.
        {"high surrogate before the final mark", "a" + QString(QChar(0xD83D)) + "\r", 5, "a"},
        {"leading dot", ".hidden\r", 3, "hid"},
        {"leading dots and blanks", ". ..\t.x.y\r", 3, "x.y"},
        {"dots inside stay", "a.b\r", 3, "a.b"},
        {"nothing left", ".\f\v" + QString(QChar(0x202E)) + QChar(0xD83D) + ". \r", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextDocument doc = TextDocument::FromText(c.text);
        const auto path = Name("/d/a/报告.doc", NameRule::FirstWords, 1, {1, 1}, &doc, c.count);
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(*path, out + c.name + ".doc");
        // What goes to disk is exactly this name.
        EXPECT_EQ(QFile::decodeName(QFile::encodeName(*path)), *path);
    }
}

TEST_F(PartNamingTest, FirstCharactersStopAtTheCountAndReadTheCountEachStep) {
    TextDocument doc = TextDocument::FromText("abcdefgh\r");
    EXPECT_EQ(FirstCharactersName(doc, 3), "abc");
    // Exactly the first three items, in order: reading ahead after the count is reached would add
    // a fourth entry.
    EXPECT_EQ(doc.itemsRead, (QList<int>{1, 2, 3}));
    EXPECT_GE(doc.countReads, 3);
}

TEST_F(PartNamingTest, TableCellEndsAreSkipped) {
    // Built from a list because "\r\a" has to arrive as one item, which must be skipped whole.
    TextDocument doc({"a", "\r\a", "b", "\r\a", "\r"});
    EXPECT_EQ(FirstCharactersName(doc, 5), "ab");
}

// Each name is put on disk before the next call, so the search moves on by one: no suffix, then
// (2), (3) and (4). There is no (1), as the file without a suffix counts as the first.
TEST_F(PartNamingTest, ExistingFilesGetNumberedSuffixes) {
    const QString first = *Name("/d/a/报告.doc", NameRule::PartNumber, 1, {1, 1});
    EXPECT_EQ(first, out + "报告1.doc");
    tree.write("报告1.doc");
    EXPECT_EQ(Name("/d/a/报告.doc", NameRule::PartNumber, 1, {1, 1}), out + "报告1(2).doc");
    tree.write("报告1(2).doc");
    EXPECT_EQ(Name("/d/a/报告.doc", NameRule::PartNumber, 1, {1, 1}), out + "报告1(3).doc");
    // A folder of that name is in the way just as a file is.
    tree.mkdir("报告1(3).doc");
    EXPECT_EQ(Name("/d/a/报告.doc", NameRule::PartNumber, 1, {1, 1}), out + "报告1(4).doc");
    // The suffix never stacks: it starts again from the composed name.
    tree.write("7.doc");
    running = 7;
    EXPECT_EQ(Name("/d/a/7.doc", NameRule::RunningNumber, 1, {1, 1}), out + "7(2).doc");
}

TEST_F(PartNamingTest, PathLengthLimit) {
    // Rule 1 gives folder + base + "1" + ".doc".
    const int fixed = static_cast<int>(out.size()) + 1 + 4;
    const QString base254(254 - fixed, QLatin1Char('x'));
    const QString base255(255 - fixed, QLatin1Char('x'));
    const auto ok = Name("/d/" + base254 + ".doc", NameRule::PartNumber, 1, {1, 1});
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->size(), 254);
    EXPECT_TRUE(messages.shown.isEmpty());

    EXPECT_EQ(Name("/d/" + base255 + ".doc", NameRule::PartNumber, 1, {1, 1}), std::nullopt);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, "新文件名长度超出Windows系统最大限制，文件未能保存！");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Exclamation);
}

// The composed path is exactly 254 characters and would fit, but it is taken. Adding "(2)" makes
// it 257, so the length has to be checked after the suffix is chosen.
TEST_F(PartNamingTest, SuffixCanPushAPathOverTheLimit) {
    const int fixed = static_cast<int>(out.size()) + 1 + 4;
    const QString base(254 - fixed, QLatin1Char('y'));
    tree.write(base + "1.doc");
    EXPECT_EQ(Name("/d/" + base + ".doc", NameRule::PartNumber, 1, {1, 1}), std::nullopt);
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(PartNamingTest, FileNameLongerThanTheFileSystemTakes) {
    // 83 Chinese characters are 249 bytes; with "1.doc" 254 bytes: saved. 84 give 257.
    EXPECT_TRUE(Name("/d/" + QString(83, QChar(0x62A5)) + ".doc", NameRule::PartNumber, 1, {1, 1}));
    EXPECT_TRUE(messages.shown.isEmpty());
    running = 1;
    // The page rule adds "1页-1页.doc", 13 bytes in UTF-8, to the 252 of the base: 265 for the file
    // name. It is the bytes of the name that count here, not the characters of the path.
    EXPECT_EQ(Name("/d/" + QString(84, QChar(0x62A5)) + ".doc", NameRule::PageRange, 1, {1, 1}),
              std::nullopt);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Exclamation);
}

// The folder alone is over 254 characters, 200 and 60 plus slashes on top of the temporary path,
// so no name can fit. The number is used up all the same: a refused part leaves a gap instead of
// passing its number to the next one.
TEST_F(PartNamingTest, RunningNumberAdvancesForRefusedNames) {
    running = 1;
    const QString longFolder = out + QString(200, QLatin1Char('d')) + "/";
    NamingOptions options;
    options.rule = NameRule::RunningNumber;
    options.outFolder = longFolder + QString(60, QLatin1Char('e')) + "/";
    TextDocument doc = TextDocument::FromText("\r");
    EXPECT_EQ(MakePartName("/d/a.doc", 1, {1, 1}, running, doc, options, messages), std::nullopt);
    EXPECT_EQ(running, 2);
}

}  // namespace
}  // namespace tobrane::split
