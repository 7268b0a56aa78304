// The split run on several real servers at once: real documents give the same parts under the
// same names as with one server, page by page as soffice itself renders them, also when a
// server is killed in the middle; nothing is left behind.

#include "SplitWindowDouble.h"
#include "automation/KeepingFactory.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "split/RunSplit.h"
#include "support/DocumentOracle.h"
#include "support/PrivateTemp.h"
#include "support/Processes.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

#include <csignal>
#include <optional>

#include <gtest/gtest.h>

namespace tobrane::split {
namespace {

using test::SplitWindowDouble;
using tobrane::test::CorpusFile;
using tobrane::test::ListTree;
using tobrane::test::TempTree;

// Documents of a few pages each: tables, sections of both orientations, a .doc.
const char* const kSources[] = {"poi__60329.docx", "docx4j__toc.docx", "wordextractor__test15.doc",
                                "pythondocx__sct-section-props.docx"};

struct Parts {
    QStringList names;
    QStringList failures;
    QMap<QString, QString> paths;  // name -> path
};

// The batch split every `every` pages into one folder, named by a running number across
// documents, on `servers` servers; onEvents runs at every look the run takes at the window.
// Servers of its own unless it is given a factory.
Parts Split(const TempTree& tree, const QStringList& sources, int every, const QString& folder,
            int servers, const std::function<void(int)>& onEvents = {},
            automation::ApplicationFactory* given = nullptr) {
    const QString out = tree.file(folder);
    QDir().mkpath(out);
    SplitWindowDouble window;
    window.files = sources;
    window.pages = QString::number(every);
    window.nameRule = NameRule::RunningNumber;
    window.outputFolder = OutputFolder::Chosen;
    window.outDir = out;
    window.onEveryEvents = onEvents;
    automation::libreoffice::LibreOfficeFactory own;
    automation::ApplicationFactory& factory = given ? *given : own;
    const RunResult result = RunSplit(window, factory, automation::ServerKind::Word, servers);
    EXPECT_TRUE(result.started);
    Parts parts;
    parts.failures = result.failures;
    parts.failures.replaceInStrings(tree.path(), "<root>");
    parts.names = ListTree(out);
    for (const QString& name : parts.names) {
        parts.paths[name] = out + "/" + name;
    }
    return parts;
}

class PoolSplitLo : public ::testing::Test {
protected:
    QStringList CorpusSources() {
        QStringList sources;
        for (const char* name : kSources) {
            sources << tree.copyIn(CorpusFile(name), QStringLiteral("in/") + name);
        }
        return sources;
    }
    // No server, no profile, no temporary file of the runs left.
    void ExpectNothingLeft() {
        EXPECT_EQ(tobrane::test::OurDescendants(), QStringList());
        for (const auto* temp : {&tmp, &tmpdir}) {
            EXPECT_EQ(QDir(temp->path())
                          .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList());
        }
    }
    // Each part's pages as soffice renders them, by name.
    QMap<QString, QStringList> Pages(const Parts& parts) {
        if (!oracle) {
            oracle.emplace();
        }
        const QMap<QString, tobrane::test::Rendering> rendered =
            oracle->Render(parts.paths.values());
        QMap<QString, QStringList> pages;
        for (auto it = parts.paths.cbegin(); it != parts.paths.cend(); ++it) {
            const tobrane::test::Rendering r = rendered.value(it.value());
            EXPECT_TRUE(r.ok) << it.key().toStdString();
            pages[it.key()] = r.pages;
        }
        return pages;
    }

    TempTree tree;
    // The runs' temporary folder, and the servers' profiles (soffice reads TMPDIR).
    tobrane::test::PrivateTemp tmp{"TMP"};
    tobrane::test::PrivateTemp tmpdir{"TMPDIR"};
    std::optional<tobrane::test::DocumentOracle> oracle;  // once the runs are checked
};

TEST_F(PoolSplitLo, ThreeServersGiveThePartsOneGives) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    const QStringList sources = CorpusSources();
    const Parts one = Split(tree, sources, 2, "one", 1);
    const Parts three = Split(tree, sources, 2, "three", 3);
    ExpectNothingLeft();
    ASSERT_GT(one.names.size(), 8);
    EXPECT_EQ(three.names, one.names);
    EXPECT_EQ(three.failures, one.failures);

    // A server killed from outside while the run works: its document is finished on another.
    int kills = 0;
    const Parts killed = Split(tree, sources, 2, "killed", 3, [&](int processed) {
        if (processed == 40 && kills == 0) {
            for (const qint64 pid : tobrane::test::OurDescendantPids("soffice.bin")) {
                ::kill(static_cast<pid_t>(pid), SIGKILL);
                ++kills;
                break;
            }
        }
    });
    ExpectNothingLeft();
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(killed.names, one.names);
    EXPECT_EQ(killed.failures, one.failures);

    const QMap<QString, QStringList> expected = Pages(one);
    for (const Parts* parts : {&three, &killed}) {
        const QMap<QString, QStringList> pages = Pages(*parts);
        for (const QString& name : one.names) {
            EXPECT_TRUE(pages.value(name) == expected.value(name)) << name.toStdString();
        }
    }
}

// A document long enough to share: the two servers that would wait join it, and its one-page
// parts come out as with one server.
TEST_F(PoolSplitLo, ServersShareTheOnePageCutsOfALongDocument) {
    QStringList source;
    {
        tobrane::test::DocumentOracle maker;
        tobrane::test::DocLayout layout{QStringLiteral("long.docx"), {}, false};
        for (int p = 1; p <= 70; ++p) {
            layout.pages << QStringList{QStringLiteral("Page %1 begins here.").arg(p),
                                        QStringLiteral("Page %1 goes on.").arg(p)};
        }
        source = maker.Make(tree.mkdir("long"), {layout});
    }
    ASSERT_TRUE(QFileInfo::exists(source.value(0)));
    const Parts one = Split(tree, source, 1, "one", 1);
    const Parts three = Split(tree, source, 1, "three", 3);
    ExpectNothingLeft();
    ASSERT_EQ(one.names.size(), 70);
    EXPECT_EQ(three.names, one.names);
    EXPECT_EQ(three.failures, one.failures);
    const QMap<QString, QStringList> expected = Pages(one);
    const QMap<QString, QStringList> pages = Pages(three);
    for (const QString& name : one.names) {
        EXPECT_TRUE(pages.value(name) == expected.value(name)) << name.toStdString();
        EXPECT_EQ(expected.value(name).size(), 1) << name.toStdString();
    }
}

// The window's servers kept between runs: the second run is served by the same processes and
// gives the same parts; a server killed between runs is replaced; nothing is left once the
// keeper goes.
TEST_F(PoolSplitLo, KeptServersServeTheNextRunAndLeaveNothingAfter) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    const QStringList sources = CorpusSources();
    {
        automation::libreoffice::LibreOfficeFactory lo;
        automation::KeepingFactory kept(
            [&lo](const QStringList& readable) { return lo.CreateReading(readable); });
        const Parts first = Split(tree, sources, 2, "first", 2, {}, &kept);
        ASSERT_GT(first.names.size(), 8);
        const auto servers = tobrane::test::OurDescendantPids("soffice.bin");
        EXPECT_EQ(servers.size(), 2u);

        const Parts second = Split(tree, sources, 2, "second", 2, {}, &kept);
        EXPECT_EQ(second.names, first.names);
        EXPECT_EQ(second.failures, first.failures);
        EXPECT_EQ(tobrane::test::OurDescendantPids("soffice.bin"), servers);

        ::kill(static_cast<pid_t>(servers.front()), SIGKILL);
        const Parts third = Split(tree, sources, 2, "third", 2, {}, &kept);
        EXPECT_EQ(third.names, first.names);
        EXPECT_EQ(third.failures, first.failures);
        const auto now = tobrane::test::OurDescendantPids("soffice.bin");
        EXPECT_EQ(now.size(), 2u);
        EXPECT_EQ(std::count(now.cbegin(), now.cend(), servers.front()), 0);

        const QMap<QString, QStringList> expected = Pages(first);
        const QMap<QString, QStringList> pages = Pages(second);
        for (const QString& name : first.names) {
            EXPECT_TRUE(pages.value(name) == expected.value(name)) << name.toStdString();
        }
    }
    oracle.reset();
    ExpectNothingLeft();
}

}  // namespace
}  // namespace tobrane::split
