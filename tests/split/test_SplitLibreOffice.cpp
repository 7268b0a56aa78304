// The split run on real documents with a real LibreOffice: what users get. Checked against
// renderings made by soffice itself (DocumentOracle), never against our own reading.

#include "DocumentOracle.h"
#include "SharedServer.h"
#include "SplitFixtures.h"
#include "SplitWindowDouble.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "common/PageRange.h"
#include "split/RunSplit.h"
#include "support/TempTree.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tobrane::split {
namespace {

using test::Rendering;
using test::SplitWindowDouble;
using tobrane::test::CorpusFile;
using tobrane::test::ListTree;
using tobrane::test::TempTree;

// One server for the whole program; the fixtures made once.
class LibreOffice : public ::testing::Environment {
public:
    void SetUp() override {
        // The run's temporary files go into a folder of this program's own, to be checked.
        qputenv("TMP", runTemp.path().toLocal8Bit());
        fixtures = test::MakeFixtures(fixtureDir.path());
    }
    void TearDown() override { shared.End(); }

    static inline QTemporaryDir runTemp{QDir::tempPath() + "/tobrane-splittmp-XXXXXX"};
    static inline QTemporaryDir fixtureDir{QDir::tempPath() + "/tobrane-splitfix-XXXXXX"};
    static inline QStringList fixtures;
    static inline automation::libreoffice::LibreOfficeFactory real;
    static inline test::SharedServerFactory shared{real};
};

QString Fixture(const QString& fileName) {
    return LibreOffice::fixtureDir.filePath(fileName);
}

QByteArray Digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A split of copies of the sources in a folder of the test's own, output beside them or into
// out/, with what the sources held before.
struct SplitCase {
    TempTree tree;
    QStringList sources;
    QMap<QString, QByteArray> digests;
    SplitWindowDouble window;

    void add(const QString& original, const QString& as = {}) {
        const QString name = as.isEmpty() ? QFileInfo(original).fileName() : as;
        const QString copy = tree.copyIn(original, "in/" + name);
        sources << copy;
        digests[copy] = Digest(copy);
        window.files << copy;
    }
    QString out() const { return tree.path() + "/out/"; }
    RunResult run(automation::ApplicationFactory& factory = LibreOffice::shared) {
        QDir().mkpath(out());
        window.outDirMode = 1;
        window.outDir = out();
        return RunSplit(window, factory);
    }
    QStringList outputs() const { return ListTree(out()); }
};

// Sources byte for byte as before, nothing new beside them (no lock file), no temporary file.
void ExpectNothingElseTouched(const SplitCase& c) {
    for (const QString& s : c.sources) {
        EXPECT_EQ(Digest(s), c.digests[s]) << "source changed: " << s.toStdString();
    }
    QStringList expected;
    for (const QString& s : c.sources) {
        expected << QFileInfo(s).fileName();
    }
    expected.removeDuplicates();
    expected.sort();
    QStringList beside = ListTree(c.tree.path() + "/in");
    EXPECT_EQ(beside, expected);
    EXPECT_EQ(ListTree(LibreOffice::runTemp.path()), QStringList());
    EXPECT_EQ(QDir(LibreOffice::runTemp.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

// Each part holds the text of its pages in the source, and the parts together the source's
// body text; where pages end at paragraph boundaries each part has as many pages as its range.
void ExpectPartsMatchPages(const QString& source, const QList<PageRange>& ranges,
                           const QStringList& parts, bool pageCounts) {
    ASSERT_EQ(parts.size(), ranges.size());
    const auto rendered = test::Render(QStringList{source} + parts);
    const Rendering& src = rendered[source];
    ASSERT_TRUE(src.ok) << source.toStdString();
    QString tiled;
    for (int i = 0; i < parts.size(); ++i) {
        const Rendering& part = rendered[parts[i]];
        ASSERT_TRUE(part.ok) << parts[i].toStdString();
        const PageRange r = ranges[i];
        QString expected;
        for (int p = r.first; p <= r.last && p <= src.pages.size(); ++p) {
            expected += src.pages[p - 1];
        }
        EXPECT_EQ(part.joinedPages(), expected)
            << "part " << parts[i].toStdString() << " pages " << r.first << "-" << r.last;
        if (pageCounts) {
            EXPECT_EQ(part.pages.size(), r.last - r.first + 1) << parts[i].toStdString();
        }
        for (int p = r.first; p <= r.last && pageCounts; ++p) {
            EXPECT_EQ(part.landscape(p - r.first), src.landscape(p - 1))
                << parts[i].toStdString() << " page " << p;
        }
        tiled += part.body;
    }
    EXPECT_EQ(tiled, src.body) << "the parts do not add up to " << source.toStdString();
}

TEST(SplitLibreOffice, FixturesAreWhatTheTestsAssume) {
    const auto rendered = test::Render(LibreOffice::fixtures);
    ASSERT_EQ(LibreOffice::fixtures.size(), 2 * test::Fixtures().size());
    for (const test::Fixture& f : test::Fixtures()) {
        for (const char* ext : {".docx", ".doc"}) {
            const Rendering& r = rendered[Fixture(f.name + ext)];
            ASSERT_TRUE(r.ok) << f.name.toStdString() << ext;
            EXPECT_EQ(r.pages.size(), f.pages) << f.name.toStdString() << ext;
        }
    }
    const Rendering& wide = rendered[Fixture("landscape.docx")];
    EXPECT_FALSE(wide.landscape(1));
    EXPECT_TRUE(wide.landscape(2));
    EXPECT_TRUE(wide.landscape(3));
    EXPECT_FALSE(wide.landscape(4));
}

}  // namespace
}  // namespace tobrane::split

namespace {
const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new tobrane::split::LibreOffice);
}
