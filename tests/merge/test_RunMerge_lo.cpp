// The merge run on real documents in a real LibreOffice: what the user gets, checked by a
// separate soffice rendering of the results.

#include "MergeFixtures.h"
#include "MergeWindowDouble.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "merge/RunMerge.h"
#include "support/DocumentOracle.h"
#include "support/FileOpenWatch.h"
#include "support/MiniDocx.h"
#include "support/PrivateTemp.h"
#include "support/RequestCounter.h"
#include "support/SharedLibreOffice.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tobrane;
using namespace tobrane::merge::test;
using tobrane::test::DocLayout;
using tobrane::test::Oracle;
using tobrane::test::Render;
using tobrane::test::SharedLibreOffice;

namespace {

const auto* const kServer =
    ::testing::AddGlobalTestEnvironment(new test::SharedLibreOfficeEnvironment);

// Generated sources with a word of their own on each page.
const DocLayout kPortraitA{QStringLiteral("alpha.docx"), {{QStringLiteral("Alpha portrait text")}}};
const DocLayout kLandscapeB{
    QStringLiteral("bravo.docx"), {{QStringLiteral("Bravo landscape text")}}, true};
const DocLayout kPortraitC{QStringLiteral("charlie.doc"),
                           {{QStringLiteral("Charlie binary text")}}};
const DocLayout kLandscapeD{
    QStringLiteral("delta.doc"),
    {{QStringLiteral("Delta landscape binary")}, {QStringLiteral("Delta second page")}},
    true};

// Where the first word of each page of the PDF rendering begins, from the page's left edge
// (points): with left-aligned text, the page's left margin.
QList<double> LeftEdges(const QString& file) {
    QList<double> edges;
    const QString pdf =
        Oracle().Convert({file}, QStringLiteral("pdf"), QStringLiteral(".pdf")).value(file);
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression page(QStringLiteral("<page [^>]*>(.*?)</page>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression word(QStringLiteral("<word xMin=\"([\\d.]+)\""));
    auto pages = page.globalMatch(html);
    while (pages.hasNext()) {
        const auto first = word.match(pages.next().captured(1));
        edges << (first.hasMatch() ? first.captured(1).toDouble() : -1);
    }
    return edges;
}

bool IsLandscape(const QSizeF& page) {
    return page.width() > page.height();
}

QByteArray Head(const QString& path, int bytes) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.read(bytes) : QByteArray();
}

bool IsDocx(const QString& path) {
    return Head(path, 2) == "PK";
}
bool IsBinaryDoc(const QString& path) {
    return Head(path, 4) == QByteArray::fromHex("d0cf11e0");
}

class RunMergeLo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(test::SharedLibreOfficeEnvironment::Server(), nullptr); }
    void TearDown() override {
        EXPECT_EQ(test::ListTree(tmp_.path()), QStringList()) << "temporary files left";
    }

    // The generated documents, made once for the whole program.
    static QStringList Generated() {
        static const test::TempTree folder;
        static const QStringList files =
            Oracle().Make(folder.path(), {kPortraitA, kLandscapeB, kPortraitC, kLandscapeD});
        return files;
    }
    static QString Gen(const DocLayout& layout) {
        for (const QString& f : Generated()) {
            if (f.endsWith(QLatin1Char('/') + layout.name)) {
                return f;
            }
        }
        return {};
    }

    RunResult Merge(const QStringList& files, const QString& target, bool newPage = true) {
        window_.files = files;
        window_.unitedFile = target;
        window_.pageBreakNextPage = newPage;
        const int quitsBefore = test::SharedLibreOfficeEnvironment::Server()->quits;
        const RunResult result = merge::RunMerge(
            window_, *test::SharedLibreOfficeEnvironment::Server(), automation::ServerKind::Word);
        if (result.started) {
            EXPECT_EQ(test::SharedLibreOfficeEnvironment::Server()->quits, quitsBefore + 1)
                << "the run did not end its session";
            EXPECT_TRUE(window_.restored());
            EXPECT_EQ(window_.steps.last(), QString());
        }
        return result;
    }

    // The target holds exactly the sources' texts, in order.
    void ExpectTextOf(const QString& target, const QStringList& sources) {
        const auto got = Oracle().BodyText(target);
        ASSERT_TRUE(got.has_value()) << "target does not open: " << target;
        const auto expected = Oracle().JoinedBodyTexts(sources);
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(*got, *expected);
    }

    test::TempTree out_;
    // The run's private folder goes into a folder of this test, so that leftovers show.
    test::PrivateTemp tmp_;
    MergeWindowDouble window_;
};

TEST_F(RunMergeLo, CorpusDocumentsAreJoinedInListOrder) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    const QStringList sources = CorpusGroup();
    const QString target = out_.file(QStringLiteral("merged.docx"));
    const RunResult result = Merge(sources, target);
    EXPECT_TRUE(result.complete()) << result.failures.join("\n");
    EXPECT_EQ(window_.messages.texts(), QStringList{QStringLiteral("文档合并完成！")});
    EXPECT_TRUE(IsDocx(target));
    ExpectTextOf(target, sources);
}

// A source that crashes the server as the run's first look at it loads it (a fault of our own:
// the server is killed in the middle of the load) is merged all the same, through the
// converter's copy of it. No server, profile or copy is left.
TEST_F(RunMergeLo, SourceThatCrashesTheServerIsMergedThroughAConvertedCopy) {
    const QStringList sources = {Gen(kPortraitA), Gen(kLandscapeB), Gen(kPortraitC)};
    // The servers' profiles and the converter's copies go into a folder of this test.
    QTemporaryDir serverTemp(QDir::tempPath() + QStringLiteral("/tobrane-rescuetest-XXXXXX"));
    const QByteArray savedTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", serverTemp.path().toLocal8Bit());
    auto options = automation::libreoffice::LibreOfficeOptions::FromEnvironment();
    options.crashOnLoad = QStringLiteral("bravo");
    window_.files = sources;
    window_.unitedFile = out_.file(QStringLiteral("merged.docx"));
    window_.pageBreakNextPage = true;
    RunResult result;
    {
        // With the factory goes where its servers' new profiles began.
        automation::libreoffice::LibreOfficeFactory factory(options);
        result = merge::RunMerge(window_, factory, automation::ServerKind::Word);
    }
    qputenv("TMPDIR", savedTmpDir);
    EXPECT_TRUE(result.complete()) << result.failures.join("\n");
    ExpectTextOf(window_.unitedFile, sources);
    EXPECT_EQ(test::ListTree(serverTemp.path()), QStringList());
}

TEST_F(RunMergeLo, NewPageSectionsTakeTheSourceOrientation) {
    const QStringList sources = {Gen(kPortraitA), Gen(kLandscapeB), Gen(kPortraitC),
                                 Gen(kLandscapeD)};
    const QString target = out_.file(QStringLiteral("sections.docx"));
    ASSERT_TRUE(Merge(sources, target).complete());

    const QList<QSizeF> pages = Oracle().PageSizes(target);
    const QStringList texts = Oracle().PageTexts(target);
    ASSERT_EQ(pages.size(), 5);
    const bool landscape[] = {false, true, false, true, true};
    const char* first[] = {"Alpha", "Bravo", "Charlie", "Delta", "Deltasecond"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(IsLandscape(pages[i]), landscape[i]) << "page " << i + 1;
        EXPECT_TRUE(texts[i].startsWith(QLatin1String(first[i])))
            << "page " << i + 1 << ": " << texts[i];
    }
    ExpectTextOf(target, sources);
}

TEST_F(RunMergeLo, WithoutTheOptionNoBreakIsAdded) {
    const QStringList sources = {Gen(kPortraitA), Gen(kLandscapeB), Gen(kPortraitC)};
    const QString target = out_.file(QStringLiteral("flow.docx"));
    ASSERT_TRUE(Merge(sources, target, false).complete());
    const QList<QSizeF> pages = Oracle().PageSizes(target);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_FALSE(IsLandscape(pages[0]));
    ExpectTextOf(target, sources);
}

TEST_F(RunMergeLo, MixedFormatsIntoEitherTargetFormat) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    const struct {
        QString target;
        bool docx;
    } cases[] = {{QStringLiteral("into.docx"), true}, {QStringLiteral("into.doc"), false}};
    const QStringList sources = {Gen(kPortraitC), Gen(kPortraitA),
                                 test::CorpusFile(QStringLiteral("poi__DiffFirstPageHeadFoot.doc")),
                                 Gen(kLandscapeB)};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const QString target = out_.file(c.target);
        ASSERT_TRUE(Merge(sources, target).complete());
        EXPECT_TRUE(c.docx ? IsDocx(target) : IsBinaryDoc(target));
        ExpectTextOf(target, sources);
    }
}

// The server cannot write some documents in its own format (their drawing shapes fail its
// writer), and a source goes in through such a copy: it goes in through a Word copy instead.
TEST_F(RunMergeLo, ASourceTheServerCannotStoreInItsOwnFormatIsMergedAllTheSame) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    const QStringList sources = {test::CorpusFile(QStringLiteral("poi__stress014.docx")),
                                 test::CorpusFile(QStringLiteral("poi__stress015.docx"))};
    for (const char* name : {"shapes.docx", "shapes.doc"}) {
        for (const bool newPage : {true, false}) {
            SCOPED_TRACE(testing::Message() << name << ", new page " << newPage);
            window_ = MergeWindowDouble();
            const QString target = out_.file(QString::number(newPage) + QString::fromLatin1(name));
            const RunResult result = Merge(sources, target, newPage);
            EXPECT_TRUE(result.complete()) << result.failures.join("\n");
            ExpectTextOf(target, sources);
        }
    }
}

// A .doc source into a .docx target goes through its conversion copy; the cells that the
// server's .docx writer drops from this file's tables stay.
TEST_F(RunMergeLo, ADocSourceIntoADocxTargetKeepsItsTableCells) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    const QStringList sources = {Gen(kPortraitA),
                                 test::CorpusFile(QStringLiteral("poi__Bug49933.doc"))};
    for (const bool newPage : {true, false}) {
        SCOPED_TRACE(testing::Message() << "new page " << newPage);
        window_ = MergeWindowDouble();
        const QString target = out_.file(QString::number(newPage) + QStringLiteral("cells.docx"));
        ASSERT_TRUE(Merge(sources, target, newPage).complete());
        ExpectTextOf(target, sources);
    }
}

// Cross-references whose bookmark is gone show what Word last wrote there; the merged
// document shows the same, whether the source comes first or is inserted, and whatever the
// form of the field.
TEST_F(RunMergeLo, CrossReferencesWithoutTargetKeepWhatTheyShow) {
    const QByteArray shown = "<w:r><w:t>Error! Reference source not found.</w:t></w:r>";
    const QString refs = out_.write(
        QStringLiteral("refs.docx"),
        test::MiniDocx("<w:p><w:r><w:t xml:space=\"preserve\">See </w:t></w:r>"
                       "<w:fldSimple w:instr=\" REF goneMark \\h \">" +
                       shown +
                       "</w:fldSimple><w:r><w:t xml:space=\"preserve\"> and </w:t></w:r>"
                       "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
                       "xml:space=\"preserve\"> REF otherGone \\r \\h </w:instrText></w:r>"
                       "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
                       shown + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"));
    const QStringList sources = {refs, Gen(kPortraitA), refs};
    for (const char* name : {"refs.docx", "refs.doc"}) {
        SCOPED_TRACE(name);
        window_ = MergeWindowDouble();
        const QString target = out_.file(QStringLiteral("merged-") + QString::fromLatin1(name));
        ASSERT_TRUE(Merge(sources, target).complete());
        ExpectTextOf(target, sources);
    }
}

// Sources whose bookmarks are named alike: each one's cross-references show its own bookmark,
// wherever it comes in the list (in the server, the inserted bookmark lost its name, and the
// reference showed the first source's).
TEST_F(RunMergeLo, CrossReferencesShowTheirOwnSourcesBookmark) {
    auto source = [&](const char* name) {
        const QByteArray word(name);
        return out_.write(
            QString::fromLatin1(name) + QStringLiteral(".docx"),
            test::MiniDocx("<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Shared\"/><w:r><w:t>" + word +
                           " heading</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p><w:p><w:r><w:t "
                           "xml:space=\"preserve\">See </w:t></w:r><w:r><w:fldChar "
                           "w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
                           "xml:space=\"preserve\"> REF Shared \\h </w:instrText></w:r><w:r>"
                           "<w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>" +
                           word +
                           " heading</w:t></w:r><w:r><w:fldChar "
                           "w:fldCharType=\"end\"/></w:r></w:p>"));
    };
    const QString alpha = source("Alpha");
    const QString bravo = source("Bravo");
    for (const QString name : {"refs.docx", "refs.doc"}) {
        SCOPED_TRACE(name.toStdString());
        window_ = MergeWindowDouble();
        const QString target = out_.file(name);
        ASSERT_TRUE(Merge({alpha, bravo, alpha}, target).complete());
        const QStringList pages = Oracle().PageTexts(target);
        ASSERT_EQ(pages.size(), 3);
        EXPECT_EQ(pages[0], QStringLiteral("AlphaheadingSeeAlphaheading"));
        EXPECT_EQ(pages[1], QStringLiteral("BravoheadingSeeBravoheading"));
        EXPECT_EQ(pages[2], QStringLiteral("AlphaheadingSeeAlphaheading"));
    }
}

// The same sources with hyperlinks to their bookmark ("#Shared", as a table of contents'
// entries are): each link leads to its own source's bookmark, renamed or not.
TEST_F(RunMergeLo, HyperlinksLeadToTheirOwnSourcesBookmark) {
    auto source = [&](const char* name) {
        const QByteArray word(name);
        return out_.write(
            QString::fromLatin1(name) + QStringLiteral("-links.docx"),
            test::MiniDocx("<w:p><w:bookmarkStart w:id=\"0\" w:name=\"Shared\"/><w:r><w:t>" + word +
                           "Heading</w:t></w:r><w:bookmarkEnd w:id=\"0\"/></w:p><w:tbl><w:tr><w:tc>"
                           "<w:p><w:hyperlink w:anchor=\"Shared\"><w:r><w:t>" +
                           word +
                           "Cell</w:t></w:r></w:hyperlink></w:p></w:tc></w:tr></w:tbl><w:p>"
                           "<w:hyperlink w:anchor=\"Shared\"><w:r><w:t>" +
                           word + "Body</w:t></w:r></w:hyperlink></w:p>"));
    };
    const QString alpha = source("Alpha");
    const QString bravo = source("Bravo");
    for (const QString name : {"links.docx", "links.doc"}) {
        SCOPED_TRACE(name.toStdString());
        window_ = MergeWindowDouble();
        const QString target = out_.file(name);
        ASSERT_TRUE(Merge({alpha, bravo, alpha}, target).complete());
        const QString flat = Oracle()
                                 .Convert({target}, QStringLiteral("fodt"), QStringLiteral(".fodt"))
                                 .value(target);
        QFile file(flat);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << flat;
        const QString xml = QString::fromUtf8(file.readAll());
        // Which source's heading each bookmark holds, and where each link leads.
        QHash<QString, QString> headingOf;
        static const QRegularExpression mark(
            QStringLiteral("<text:bookmark(?:-start)? text:name=\"([^\"]+)\"/>(\\w+)Heading"));
        for (auto m = mark.globalMatch(xml); m.hasNext();) {
            const auto found = m.next();
            headingOf.insert(found.captured(1), found.captured(2));
        }
        static const QRegularExpression link(QStringLiteral(
            "<text:a [^>]*xlink:href=\"#([^\"]+)\"[^>]*>(?:<[^>]*>)*(\\w+)(Cell|Body)<"));
        QStringList links;
        for (auto m = link.globalMatch(xml); m.hasNext();) {
            const auto found = m.next();
            links << found.captured(2) + found.captured(3) + "->" +
                         headingOf.value(found.captured(1), QStringLiteral("?"));
        }
        EXPECT_EQ(links, (QStringList{"AlphaCell->Alpha", "AlphaBody->Alpha", "BravoCell->Bravo",
                                      "BravoBody->Bravo", "AlphaCell->Alpha", "AlphaBody->Alpha"}));
    }
}

TEST_F(RunMergeLo, OneEntryGivesACopyInTheTargetFormat) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    const QString source = test::CorpusFile(QStringLiteral("wordextractor__test15.docx"));
    const QString target = out_.file(QStringLiteral("copy.doc"));
    ASSERT_TRUE(Merge({source}, target).complete());
    EXPECT_EQ(window_.steps, (QStringList{QStringLiteral("1/1"), QString()}));
    EXPECT_TRUE(IsBinaryDoc(target));
    ExpectTextOf(target, {source});
}

TEST_F(RunMergeLo, BareTargetNameBecomesTheSavedFullPath) {
    const QString saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(out_.path()));
    const RunResult result =
        Merge({Gen(kPortraitA), Gen(kLandscapeB)}, QStringLiteral("bare.docx"));
    QDir::setCurrent(saved);
    ASSERT_TRUE(result.complete()) << result.failures.join("\n");
    EXPECT_TRUE(QFileInfo(window_.unitedFile).isAbsolute()) << window_.unitedFile;
    EXPECT_EQ(QFileInfo(window_.unitedFile).canonicalFilePath(),
              QFileInfo(out_.file(QStringLiteral("bare.docx"))).canonicalFilePath());
    ExpectTextOf(window_.unitedFile, {Gen(kPortraitA), Gen(kLandscapeB)});
}

TEST_F(RunMergeLo, PlaceholderEntryAndReadOnlySource) {
    const QString named = out_.copyIn(Gen(kLandscapeB), QStringLiteral("b中文.docx"));
    const QString readOnly = out_.copyIn(Gen(kPortraitC), QStringLiteral("readonly.doc"));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    const auto permissions = QFile::permissions(readOnly);
    const QString target = out_.file(QStringLiteral("resolved.docx"));

    const RunResult result =
        Merge({Gen(kPortraitA), out_.file(QStringLiteral("b??.docx")), readOnly}, target);
    ASSERT_TRUE(result.complete()) << result.failures.join("\n");
    EXPECT_EQ(QFile::permissions(readOnly), permissions);
    ExpectTextOf(target, {Gen(kPortraitA), named, readOnly});
    // Nothing appears beside the sources.
    EXPECT_EQ(test::ListTree(out_.path()),
              (QStringList{QStringLiteral("b中文.docx"), QStringLiteral("readonly.doc"),
                           QStringLiteral("resolved.docx")}));
}

// Every source is opened before the target is written, with the new-page option or without
// it: a bad source stops the run with one reason in both modes, and nothing is written.
TEST_F(RunMergeLo, ABadSourceStopsTheRunWithOneReasonInBothModes) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    const QString empty = out_.write(QStringLiteral("empty.docx"), QByteArray());
    QByteArray noise(30000, '\0');
    QRandomGenerator random(12);
    for (char& byte : noise) {
        byte = static_cast<char>(random.bounded(256));
    }
    const QString junk = out_.write(QStringLiteral("random.doc"), noise);
    const QString fifo = out_.file(QStringLiteral("pipe.docx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString missing = QStringLiteral("/nonexistent/missing.docx");
    const QString unreadable = QStringLiteral("文档无法读取或已损坏");
    const QString password = QStringLiteral("文档受密码保护");
    const struct {
        const char* label;
        QString source;
        QString reason;
    } cases[] = {
        {"missing", missing, QStringLiteral("文件不存在")},
        {"corrupt",
         test::CorpusFile(
             QStringLiteral("poi__crash-517626e815e0afa9decd0ebb6d1dee63fb9907dd.docx")),
         unreadable},
        {"damaged .doc",
         test::CorpusFile(QStringLiteral("wordextractor__badfile-01-bad-header.doc")), unreadable},
        {"zero bytes", empty, unreadable},
        {"random bytes", junk, unreadable},
        {"a pipe", fifo, unreadable},
        {"password .doc", test::CorpusFile(QStringLiteral("poi__PasswordProtected.doc")), password},
        {"password .docx",
         test::CorpusFile(QStringLiteral("poi__bug53475-password-is-solrcell.docx")), password},
    };
    for (const auto& c : cases) {
        for (const bool newPage : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.label << ", new page " << newPage);
            window_ = MergeWindowDouble();
            const QString target =
                out_.file(QString::fromLatin1(c.label) + QString::number(newPage) + ".docx");
            const RunResult result = Merge(
                {Gen(kPortraitA), Gen(kLandscapeB), c.source, Gen(kPortraitC)}, target, newPage);
            EXPECT_TRUE(result.started);
            EXPECT_EQ(window_.messages.texts(),
                      QStringList{QStringLiteral("合并失败：") + c.source + QStringLiteral("\r\n") +
                                  c.reason});
            EXPECT_FALSE(QFile::exists(target));
        }
    }
    // The server still works for the next run.
    window_ = MergeWindowDouble();
    EXPECT_TRUE(Merge({Gen(kPortraitA), Gen(kPortraitC)}, out_.file("after.docx")).complete());
}

// Pictures linked to a URL are not fetched, nor ones linked to a file read, while sources are
// read and inserted (a .doc target goes through a conversion copy, a .docx one inserts the
// source itself); the target keeps the first source's links.
TEST_F(RunMergeLo, LinkedPicturesAreNotFetched) {
    test::RequestCounter listener;
    ASSERT_TRUE(listener.listening());
    test::TempTree elsewhere;
    const QString picture = elsewhere.write("picture.png", test::TinyPng());
    const test::TempTree in;
    const QString first = in.path() + QStringLiteral("/first.docx");
    const QString second = in.path() + QStringLiteral("/second.docx");
    for (const QString& path : {first, second}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::LinkedPicturesDocx({listener.url(QFileInfo(path).baseName() + ".png"),
                                             QUrl::fromLocalFile(picture).toString()}));
    }
    test::FileOpenWatch watch(picture);
    ASSERT_TRUE(watch.watching());
    for (const char* target : {"linked.docx", "linked.doc"}) {
        for (const bool newPage : {true, false}) {
            SCOPED_TRACE(testing::Message() << target << ", new page " << newPage);
            window_ = MergeWindowDouble();
            const QString path = out_.file(QString::number(newPage) + QString::fromLatin1(target));
            EXPECT_TRUE(Merge({first, second}, path, newPage).complete());
            EXPECT_TRUE(QFileInfo(path).isFile());
        }
    }
    EXPECT_EQ(listener.requests(), QStringList());
    EXPECT_EQ(watch.opens(), 0) << "the server read a linked file";
    const QByteArray links =
        test::ZipEntry(out_.file(QStringLiteral("1linked.docx")), "word/_rels/document.xml.rels");
    EXPECT_TRUE(links.contains(listener.url(QStringLiteral("first.png")).toUtf8()))
        << links.toStdString();
    EXPECT_TRUE(links.contains("picture.png")) << links.toStdString();
    // The inserted source loses its linked picture on the way in (not a fetch): not checked.
}

// Paper sizes in points, and the page of each source that shows it.
struct ExpectedPage {
    const char* startsWith;
    QSizeF size;
    double leftMargin;
};

TEST_F(RunMergeLo, EverySourceKeepsItsPaperAndMarginsSectionBySection) {
    const QSizeF a4(595.3, 841.9);
    const QSizeF letterLandscape(792, 612);
    const QSizeF custom(943.2, 792);  // 13.1 x 11 in
    const QSizeF letter(612, 792);
    const ExpectedPage expected[] = {
        {"Alphafirst", a4, 56.7},
        {"Alphasecond", a4, 56.7},
        {"Bravofirst", letterLandscape, 72},
        {"Bravosecond", letterLandscape, 72},
        {"Charliefirst", custom, 36},
        {"Charliesecondpage", custom, 36},
        {"Charliesecondsection", letter, 108},
    };
    const struct {
        QString target;
        QString letterExt;  // the formats of the sources vary too
    } cases[] = {{QStringLiteral("paper.docx"), QStringLiteral(".doc")},
                 {QStringLiteral("paper.doc"), QStringLiteral(".docx")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        window_ = MergeWindowDouble();
        const QStringList sources = {
            Fixture(QStringLiteral("a4_portrait"), QStringLiteral(".docx")),
            Fixture(QStringLiteral("letter_landscape"), c.letterExt),
            Fixture(QStringLiteral("custom_two_sections"), QStringLiteral(".docx"))};
        const QString target = out_.file(c.target);
        ASSERT_TRUE(Merge(sources, target).complete());
        const QList<QSizeF> sizes = Oracle().PageSizes(target);
        const QStringList texts = Oracle().PageTexts(target);
        const QList<double> edges = LeftEdges(target);
        ASSERT_EQ(sizes.size(), int(std::size(expected)));
        ASSERT_EQ(edges.size(), sizes.size());
        for (int i = 0; i < sizes.size(); ++i) {
            const ExpectedPage& e = expected[i];
            EXPECT_TRUE(texts[i].startsWith(QLatin1String(e.startsWith)))
                << "page " << i + 1 << ": " << texts[i];
            EXPECT_NEAR(sizes[i].width(), e.size.width(), 1) << "page " << i + 1;
            EXPECT_NEAR(sizes[i].height(), e.size.height(), 1) << "page " << i + 1;
            EXPECT_NEAR(edges[i], e.leftMargin, 1.5) << "page " << i + 1;
        }
        ExpectTextOf(target, sources);
    }
}

TEST_F(RunMergeLo, WithoutTheOptionSourcesFlowIntoTheTargetsPages) {
    const QStringList sources = {
        Fixture(QStringLiteral("a4_portrait"), QStringLiteral(".docx")),
        Fixture(QStringLiteral("letter_landscape"), QStringLiteral(".docx")),
        Fixture(QStringLiteral("custom_two_sections"), QStringLiteral(".docx"))};
    const QString target = out_.file(QStringLiteral("flow.docx"));
    ASSERT_TRUE(Merge(sources, target, false).complete());
    const QList<QSizeF> sizes = Oracle().PageSizes(target);
    ASSERT_GE(sizes.size(), 2);
    for (int i = 0; i + 1 < sizes.size(); ++i) {
        EXPECT_NEAR(sizes[i].width(), 595.3, 1) << "page " << i + 1;
        EXPECT_NEAR(sizes[i].height(), 841.9, 1) << "page " << i + 1;
    }
    // A section inside a source keeps its own page.
    EXPECT_NEAR(sizes.last().width(), 612, 1);
    EXPECT_NEAR(sizes.last().height(), 792, 1);
    ExpectTextOf(target, sources);
}

TEST_F(RunMergeLo, ListsKeepTheLabelsOfTheirSource) {
    // Both list styles are named alike; in .docx every list style is "WWNum1" and on.
    const QString bullets = Fixture(QStringLiteral("list_bullets"), QStringLiteral(".docx"));
    const QString numbers = Fixture(QStringLiteral("list_numbers"), QStringLiteral(".docx"));
    const QString numbersDoc = Fixture(QStringLiteral("list_numbers"), QStringLiteral(".doc"));
    // Lists of one style, restarted: the Word 97 writer counted each on from the one before.
    // Read from .docx they change styles where they restart; from the server's own format
    // (as a .doc reads too) they keep one and restart.
    const QString restarts = Fixture(QStringLiteral("list_restarts"), QStringLiteral(".docx"));
    const QString restartsOwn = test::TestDataFile(QStringLiteral("merge/list_restarts.fodt"));
    // Lists of one style in table cells: the Word 97 writer counts them on as in the body.
    const QString cells = Fixture(QStringLiteral("list_cells"), QStringLiteral(".docx"));
    const QString cellsOwn = test::TestDataFile(QStringLiteral("merge/list_cells.fodt"));
    const struct {
        const char* label;
        QStringList sources;
        QString target;
    } cases[] = {
        {"bullets first", {bullets, numbers, numbersDoc}, QStringLiteral("lists1.docx")},
        {"numbers first", {numbers, bullets, numbers}, QStringLiteral("lists2.docx")},
        {"into .doc", {bullets, numbersDoc, numbers}, QStringLiteral("lists3.doc")},
        {"restarts, into .doc", {restartsOwn, restarts, restartsOwn}, QStringLiteral("lists4.doc")},
        {"restarts, into .docx", {restarts, restartsOwn}, QStringLiteral("lists5.docx")},
        {"in cells, into .doc", {cellsOwn, cells}, QStringLiteral("lists6.doc")},
        {"in cells, into .docx", {cells, cellsOwn}, QStringLiteral("lists7.docx")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        window_ = MergeWindowDouble();
        const QString target = out_.file(c.target);
        ASSERT_TRUE(Merge(c.sources, target).complete());
        QStringList expected;
        for (const QString& source : c.sources) {
            expected << TextLines(source);
        }
        EXPECT_EQ(TextLines(target), expected);
    }
}

// Sources that end inside a section whose last page is full: their pages in the result are
// their own, with no page more for an empty paragraph left after them.
class SourceEndingInASection : public RunMergeLo {
protected:
    void ExpectNoPageMore(const QString& source, const QStringList& targets) {
        const QString first = Fixture(QStringLiteral("a4_portrait"), QStringLiteral(".docx"));
        for (const QString& name : targets) {
            SCOPED_TRACE(name.toStdString());
            window_ = MergeWindowDouble();
            const QString target = out_.file(name);
            ASSERT_TRUE(Merge({first, source}, target).complete());
            ExpectTextOf(target, {first, source});
            EXPECT_EQ(Oracle().PageSizes(target).size(),
                      Oracle().PageSizes(first).size() + Oracle().PageSizes(source).size());
        }
    }
};

TEST_F(SourceEndingInASection, GetsNoPageMore) {
    for (const QString ext : {".docx", ".doc"}) {
        ExpectNoPageMore(Fixture(QStringLiteral("section_end"), ext),
                         {QStringLiteral("section") + ext + QStringLiteral(".docx"),
                          QStringLiteral("section") + ext + QStringLiteral(".doc")});
    }
}

// A form whose sections end with the document gained an empty page of its header.
TEST_F(SourceEndingInASection, RealFormGetsNoPageMore) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    ExpectNoPageMore(test::CorpusFile(QStringLiteral("poi__Bug47958.doc")),
                     {QStringLiteral("form.docx"), QStringLiteral("form.doc")});
}

TEST_F(RunMergeLo, TrackedChangesStayTrackedChanges) {
    const QString tracked = Fixture(QStringLiteral("tracked"), QStringLiteral(".docx"));
    const QString trackedDoc = Fixture(QStringLiteral("tracked"), QStringLiteral(".doc"));
    const QString plain = Fixture(QStringLiteral("a4_portrait"), QStringLiteral(".docx"));
    for (const QString name : {"tracked.docx", "tracked.doc"}) {
        SCOPED_TRACE(name.toStdString());
        window_ = MergeWindowDouble();
        const QString target = out_.file(name);
        const QStringList sources = {plain, tracked, trackedDoc};
        ASSERT_TRUE(Merge(sources, target).complete());
        // The deleted text is still there (the text export shows it) and still a deletion.
        ExpectTextOf(target, sources);
        const QString flat = Oracle()
                                 .Convert({target}, QStringLiteral("fodt"), QStringLiteral(".fodt"))
                                 .value(target);
        QFile file(flat);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << flat;
        const QByteArray xml = file.readAll();
        EXPECT_EQ(xml.count("<text:deletion>"), 2);
        EXPECT_EQ(xml.count("<text:insertion>"), 2);
    }
}

// List items whose text and paragraph mark are tracked deletions show their labels, as in
// their source. Read back through the copy that goes in, the first of them took the look of
// the paragraph after the deletion, where a tracked change of formatting begins.
TEST_F(RunMergeLo, ListItemsDeletedWithTheirMarksKeepTheirLabels) {
    auto item = [](const QByteArray& text, int id) {
        const QByteArray change = " w:author=\"Ann\" w:date=\"2024-01-01T10:00:00Z\"";
        return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>"
               "<w:rPr><w:del w:id=\"" +
               QByteArray::number(id) + "\"" + change + "/></w:rPr></w:pPr><w:del w:id=\"" +
               QByteArray::number(id + 1) + "\"" + change + "><w:r><w:delText>" + text +
               "</w:delText></w:r></w:del></w:p>";
    };
    const QString deleted = out_.write(
        QStringLiteral("deleted-items.docx"),
        test::MiniDocx("<w:p><w:pPr><w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/>"
                       "</w:numPr></w:pPr><w:r><w:t>Kept item</w:t></w:r></w:p>" +
                           item("First deleted item", 1) + item("Second deleted item", 3) +
                           "<w:p><w:pPr><w:spacing w:before=\"0\" w:after=\"0\"/></w:pPr>"
                           "<w:r><w:rPr><w:b/><w:rPrChange w:id=\"5\" w:author=\"Ann\" "
                           "w:date=\"2024-01-01T10:00:00Z\"><w:rPr/></w:rPrChange></w:rPr>"
                           "<w:t>Paragraph after, made bold</w:t></w:r></w:p>",
                       {}, test::BulletNumbering()));
    const QString plain = Fixture(QStringLiteral("a4_portrait"), QStringLiteral(".docx"));
    const QStringList own = TextLines(deleted);
    ASSERT_TRUE(own.contains(QStringLiteral("\u2022 First deleted item")))
        << own.join("\n").toStdString();
    for (const QString name : {"deleted-items.docx", "deleted-items.doc"}) {
        SCOPED_TRACE(name.toStdString());
        window_ = MergeWindowDouble();
        const QString target = out_.file(QStringLiteral("merged-") + name);
        ASSERT_TRUE(Merge({plain, deleted}, target).complete());
        EXPECT_EQ(TextLines(target), TextLines(plain) + own);
    }
}

TEST_F(RunMergeLo, FootnotesStayOnThePagesOfTheirText) {
    const QStringList sources = {Fixture(QStringLiteral("notes_one"), QStringLiteral(".docx")),
                                 Fixture(QStringLiteral("notes_two"), QStringLiteral(".doc"))};
    for (const QString name : {"notes.docx", "notes.doc"}) {
        SCOPED_TRACE(name.toStdString());
        window_ = MergeWindowDouble();
        const QString target = out_.file(name);
        ASSERT_TRUE(Merge(sources, target).complete());
        const QStringList pages = Oracle().PageTexts(target);
        ASSERT_GE(pages.size(), 2);
        EXPECT_TRUE(pages[0].contains(QLatin1String("NotesOnetext")) &&
                    pages[0].contains(QLatin1String("FootnoteofOne")))
            << pages[0];
        EXPECT_TRUE(pages[1].contains(QLatin1String("NotesTwotext")) &&
                    pages[1].contains(QLatin1String("FootnoteofTwo")))
            << pages[1];
        // Endnotes go to the end of the document, as Word's InsertFile puts them.
        const QString all = pages.join(QString());
        EXPECT_EQ(all.count(QLatin1String("EndnoteofOne")), 1) << all;
        EXPECT_EQ(all.count(QLatin1String("EndnoteofTwo")), 1) << all;
        EXPECT_GT(all.lastIndexOf(QLatin1String("EndnoteofOne")),
                  all.indexOf(QLatin1String("FootnoteofTwo")));
        // The endnotes' numbers run on through the merged document ("i", "ii"), as in Word:
        // its text is not the sources' joined.
    }
}

}  // namespace
