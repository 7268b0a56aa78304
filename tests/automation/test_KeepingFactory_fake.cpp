// Servers kept from one run for the next, against the in-memory backend: a second run of the
// same documents gets the same servers and the same result; a server that died, hung or cannot
// read the next run's files is replaced; kept servers go after their time, beyond the number
// chosen, and with the factory, leaving nothing behind.

#include "automation/KeepingFactory.h"

#include "fake/DocLayout.h"
#include "fake/FakeFactory.h"
#include "merge/MergeWindowDouble.h"
#include "merge/RunMerge.h"
#include "split/RunSplit.h"
#include "split/SplitWindowDouble.h"
#include "support/PrivateTemp.h"
#include "support/TempTree.h"

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace tobrane::automation {
namespace {

using fake::FakeFactory;
using namespace std::chrono_literals;

fake::DocLayout Pages(const QString& prefix, int count) {
    fake::DocLayout layout;
    for (int p = 1; p <= count; ++p) {
        layout.pages.push_back(prefix + QString::number(p) + (p < count ? "\r\f" : "\r"));
    }
    return layout;
}

// A fake whose applications are created with the files the keeper asks for.
class Kept {
public:
    explicit Kept(std::chrono::milliseconds keptFor = KeepingFactory::kKeptFor,
                  std::chrono::milliseconds checkEvery = KeepingFactory::kCheckEvery)
        : keeper(
              [this](const QStringList& readable) {
                  const std::lock_guard lock(mutex);
                  fake.SetRunFiles(readable);
                  return fake.Create();
              },
              keptFor, checkEvery) {}

    std::mutex mutex;
    FakeFactory fake;
    KeepingFactory keeper;
};

// Waits until `done` holds (the keeper ends servers on their own threads).
template <typename F>
bool Eventually(F done) {
    for (int i = 0; i < 500 && !done(); ++i) {
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

class KeptServers : public ::testing::Test {
protected:
    KeptServers() {
        Add("a.docx", Pages("Alpha", 3));
        Add("b.docx", Pages("Beta", 4));
        Add("c.docx", Pages("Gamma", 2));
    }

    void Add(const QString& name, const fake::DocLayout& layout) {
        fake::WriteDocument(tree.file(name), layout);
    }

    // Every page of `names` split into a fresh folder: the parts' names and texts, and the
    // failures.
    std::map<QString, QString> Split(ApplicationFactory& factory, const QStringList& names,
                                     int servers) {
        const QString out = tree.file(QStringLiteral("out%1/").arg(++runs_));
        QDir().mkpath(out);
        split::test::SplitWindowDouble window;
        for (const QString& name : names) {
            window.files << tree.file(name);
        }
        window.pages = "1";
        window.outputFolder = split::OutputFolder::Chosen;
        window.outDir = out;
        const RunResult result = split::RunSplit(window, factory, ServerKind::Word, servers);
        EXPECT_TRUE(result.complete()) << result.failures.join("; ").toStdString();
        std::map<QString, QString> parts;
        for (const QString& name : QDir(out).entryList(QDir::Files)) {
            parts[name] = fake::ReadDocument(out + name).Text();
        }
        return parts;
    }

    test::PrivateTemp temp;
    test::TempTree tree;

private:
    int runs_ = 0;
};

// K = 1 runs on the window's thread, K > 1 on the pool's: both keep their servers.
TEST_F(KeptServers, ASecondRunOfTheSameDocumentsReusesTheServers) {
    for (const int servers : {1, 3}) {
        SCOPED_TRACE(servers);
        FakeFactory plain;
        const auto expected = Split(plain, {"a.docx", "b.docx", "c.docx"}, servers);
        {
            Kept kept;
            EXPECT_EQ(Split(kept.keeper, {"a.docx", "b.docx", "c.docx"}, servers), expected);
            const int started = kept.fake.Created();
            EXPECT_EQ(kept.fake.ServersRunning(), started);
            EXPECT_EQ(kept.fake.OpenDocuments(), 0);
            // Again, and with fewer documents: what the servers may read covers them.
            EXPECT_EQ(Split(kept.keeper, {"a.docx", "b.docx", "c.docx"}, servers), expected);
            Split(kept.keeper, {"b.docx"}, servers);
            EXPECT_EQ(kept.fake.Created(), started);
            EXPECT_EQ(kept.fake.CallsOutsideRunFiles(), QStringList());
        }
        EXPECT_EQ(
            QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }
}

TEST_F(KeptServers, AMergeReusesTheServersOfTheRunBefore) {
    Kept kept;
    const auto merge = [&](const QString& target) {
        merge::test::MergeWindowDouble window;
        window.files = {tree.file("a.docx"), tree.file("b.docx"), tree.file("c.docx")};
        window.unitedFile = tree.file(target);
        const RunResult result = merge::RunMerge(window, kept.keeper, ServerKind::Word, 2);
        EXPECT_TRUE(result.complete()) << result.failures.join("; ").toStdString();
        return fake::ReadDocument(tree.file(target)).Text();
    };
    const QString first = merge("one.docx");
    const int started = kept.fake.Created();
    EXPECT_EQ(merge("two.docx"), first);
    EXPECT_EQ(kept.fake.Created(), started);
    EXPECT_EQ(kept.fake.CallsOutsideRunFiles(), QStringList());
}

// A server that died or hung since the last run is found out before the next run gets it.
TEST_F(KeptServers, AServerThatDiedOrHungMeanwhileIsReplaced) {
    const struct {
        const char* name;
        bool kill;
        fake::Fault fault;
    } cases[] = {
        {"killed from outside", true, {}},
        {"hung",
         false,
         {.call = "Application.Reset", .kind = ErrorKind::TimedOut, .occurrence = 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kept kept;
        const auto expected = Split(kept.keeper, {"a.docx", "b.docx"}, 2);
        EXPECT_EQ(kept.fake.Created(), 2);
        if (c.kill) {
            kept.fake.KillRunning();
        } else {
            kept.fake.Fail(c.fault);  // the check of the second run's first server
        }
        EXPECT_EQ(Split(kept.keeper, {"a.docx", "b.docx"}, 2), expected);
        EXPECT_EQ(kept.fake.Created(), c.kill ? 4 : 3);
        EXPECT_TRUE(Eventually([&] { return kept.fake.ServersRunning() == 2; }));
    }
}

TEST_F(KeptServers, ServersThatCannotReadTheNextRunsDocumentsMakeRoomForNewOnes) {
    Add("d.docx", Pages("Delta", 2));
    Kept kept;
    Split(kept.keeper, {"a.docx", "b.docx"}, 2);
    Split(kept.keeper, {"c.docx", "d.docx"}, 2);
    EXPECT_EQ(kept.fake.Created(), 4);
    EXPECT_TRUE(Eventually([&] { return kept.fake.ServersRunning() == 2; }));
    EXPECT_EQ(kept.keeper.Servers(), 2);
    EXPECT_EQ(kept.fake.CallsOutsideRunFiles(), QStringList());
}

TEST_F(KeptServers, KeptServersGo) {
    const struct {
        const char* name;
        std::chrono::milliseconds keptFor;
        std::chrono::milliseconds checkEvery;
        int left;  // servers running after what the case does
        std::function<void(Kept&)> then;
    } cases[] = {
        {"after their time", 50ms, 10ms, 0, [](Kept&) {}},
        {"beyond a smaller number chosen", KeepingFactory::kKeptFor, KeepingFactory::kCheckEvery, 1,
         [](Kept& k) { k.keeper.KeepAtMost(1); }},
        {"when they die while kept", KeepingFactory::kKeptFor, 10ms, 0,
         [](Kept& k) { k.fake.KillRunning(); }},
        {"when told to", KeepingFactory::kKeptFor, KeepingFactory::kCheckEvery, 0,
         [](Kept& k) { k.keeper.EndKept(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Kept kept(c.keptFor, c.checkEvery);
        Split(kept.keeper, {"a.docx", "b.docx", "c.docx"}, 3);
        c.then(kept);
        EXPECT_TRUE(Eventually([&] { return kept.fake.ServersRunning() == c.left; }));
        EXPECT_EQ(kept.keeper.Servers(), c.left);
    }
}

// The server the program starts to see which word processor answers is not kept: no run gave
// it files to read.
TEST(KeepingFactory, AServerStartedOutsideARunIsNotKept) {
    test::PrivateTemp temp;
    Kept kept;
    kept.keeper.Create()->Quit();
    EXPECT_TRUE(Eventually([&] { return kept.fake.ServersRunning() == 0; }));
}

TEST(KeepingFactory, CoversFilesInsideItsFoldersOnly) {
    const QStringList readable = {"/r/run", "/s/a.docx"};
    EXPECT_TRUE(Covers(readable, {"/r/run", "/r/run/x/y.docx", "/s/a.docx", "/s/./a.docx"}));
    EXPECT_FALSE(Covers(readable, {"/r/runs/x.docx"}));
    EXPECT_FALSE(Covers(readable, {"/s/b.docx"}));
    EXPECT_FALSE(Covers(readable, {"/r/run/../other"}));
}

}  // namespace
}  // namespace tobrane::automation
