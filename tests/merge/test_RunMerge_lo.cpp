// The merge run on real documents in a real LibreOffice: what the user gets, checked by a
// separate soffice rendering of the results.

#include "MergeWindowDouble.h"
#include "merge/RunMerge.h"
#include "support/DocumentOracle.h"
#include "support/MiniDocx.h"
#include "support/RequestCounter.h"
#include "support/PrivateTemp.h"
#include "support/SharedLibreOffice.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace tobrane;
using namespace tobrane::merge::test;
using tobrane::test::DocLayout;
using tobrane::test::Oracle;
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
    const QStringList sources = {
        test::CorpusFile(QStringLiteral("wordextractor__test15.docx")),
        test::CorpusFile(QStringLiteral("poi__TestChineseProperties.doc")),
        test::CorpusFile(QStringLiteral("docxcompose__next_page_section_break.docx")),
        test::CorpusFile(QStringLiteral("pythondocx__having-images.docx")),
        test::CorpusFile(QStringLiteral("poi__60329.docx")),
    };
    const QString target = out_.file(QStringLiteral("merged.docx"));
    const RunResult result = Merge(sources, target);
    EXPECT_TRUE(result.complete()) << result.failures.join("\n");
    EXPECT_EQ(window_.messages.texts(), QStringList{QStringLiteral("文档合并完成！")});
    EXPECT_TRUE(IsDocx(target));
    ExpectTextOf(target, sources);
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

// Pictures linked to a URL are not fetched while sources are read and inserted (a .doc target
// goes through a conversion copy, a .docx one inserts the source itself); the target keeps
// the first source's link.
TEST_F(RunMergeLo, LinkedPicturesAreNotFetched) {
    test::RequestCounter listener;
    ASSERT_TRUE(listener.listening());
    const test::TempTree in;
    const QString first = in.path() + QStringLiteral("/first.docx");
    const QString second = in.path() + QStringLiteral("/second.docx");
    for (const QString& path : {first, second}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(test::LinkedPicturesDocx({listener.url(QFileInfo(path).baseName() + ".png")}));
    }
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
    const QByteArray links =
        test::ZipEntry(out_.file(QStringLiteral("1linked.docx")), "word/_rels/document.xml.rels");
    EXPECT_TRUE(links.contains(listener.url(QStringLiteral("first.png")).toUtf8()))
        << links.toStdString();
    // The inserted source loses its linked picture on the way in (not a fetch): not checked.
}

}  // namespace
