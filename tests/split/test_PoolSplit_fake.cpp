// The split run on several servers against the in-memory backend: whatever the number of
// servers, the same files under the same names with the same content, the same messages in the
// same order and the same failures; work of a server that was lost is finished on another.

#include "split/RunSplit.h"

#include "SplitWindowDouble.h"
#include "fake/DocLayout.h"
#include "fake/FakeFactory.h"
#include "support/PrivateTemp.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace tobrane::split {
namespace {

using automation::ErrorKind;
using fake::DocLayout;
using fake::FakeFactory;
using test::SplitWindowDouble;
using tobrane::test::ListTree;
using tobrane::test::PrivateTemp;
using tobrane::test::TempTree;

DocLayout Pages(const QString& prefix, int count) {
    DocLayout layout;
    for (int p = 1; p <= count; ++p) {
        layout.pages.push_back(prefix + QString::number(p) + (p < count ? "\r\f" : "\r"));
    }
    return layout;
}

// What a run left: every file of the tree with its text (or bytes, for what is no fake
// document), the failures and the messages, the tree's root written as "<root>".
struct Outcome {
    std::map<QString, QString> files;
    QStringList failures;
    QStringList messages;
    bool stopped = false;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
    for (const auto& [name, text] : o.files) {
        *os << "\n  " << name.toStdString() << ": " << text.toStdString();
    }
    *os << "\n  failures: " << o.failures.join(" | ").toStdString();
    *os << "\n  messages: " << o.messages.join(" | ").toStdString();
}

// The same batch built in a tree of its own for every run, so that the runs can be compared:
// documents in two folders (two of the same name), two with enough pages for two-digit
// numbers, output into one folder so deep that names of more than 7 characters do not fit
// and that already holds names the parts want.
class PoolBatchFixture {
public:
    explicit PoolBatchFixture(NameRule rule) {
        window.nameRule = rule;
        window.firstWords = "2";
        window.maskLength = "2";
        window.pages = "1";
        Add("in1/a.docx", Pages("Alpha", 3));
        Add("in2/a.docx", Pages("Alpha", 2));
        Add("in1/b.doc", Pages("Beta", 11));
        window.files << QString();  // an empty entry of the list is passed over
        Add("in1/x.docx", Pages("Xi", 11));
        Add("in2/c.docx", Pages("Gamma", 2));

        const int folderLength = 254 - 7;
        const QString root = tree.path() + "/";
        QString out;
        while (root.size() + out.size() + 1 < folderLength) {
            const int room = folderLength - static_cast<int>(root.size() + out.size()) - 1;
            out += QString(std::min(room, 100), QLatin1Char('d')) + "/";
        }
        window.outputFolder = OutputFolder::Chosen;
        window.outDir = tree.file(out);
        for (const char* taken : {"a1.docx", "2.docx", "07.doc", "Al.docx"}) {
            tree.write(out + taken, "theirs");
        }
    }

    Outcome Run(FakeFactory& factory, int servers) {
        const RunResult result = RunSplit(window, factory, automation::ServerKind::Word, servers);
        EXPECT_TRUE(result.started);
        Outcome o;
        o.stopped = result.stopped;
        for (const QString& name : ListTree(tree.path())) {
            const QString path = tree.file(name);
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            const QByteArray bytes = f.readAll();
            o.files[Rooted(name)] =
                bytes == "theirs" ? QString("theirs") : fake::ReadDocument(path).Text();
        }
        for (const QString& line : result.failures) {
            o.failures << Rooted(line);
        }
        for (const QString& text : window.messages.texts()) {
            o.messages << Rooted(text);
        }
        return o;
    }

    TempTree tree;
    SplitWindowDouble window;

private:
    void Add(const QString& relative, const DocLayout& layout) {
        const QString path = tree.file(relative);
        QDir().mkpath(QFileInfo(path).path());
        fake::WriteDocument(path, layout);
        window.files << path;
    }
    QString Rooted(QString text) const { return text.replace(tree.path(), "<root>"); }
};

class PoolSplitFake : public ::testing::Test {
protected:
    // Nothing left in the temporary folder, no server running, no document open.
    void ExpectCleanEnd(const FakeFactory& factory) {
        EXPECT_EQ(
            QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
        EXPECT_EQ(factory.ServersRunning(), 0);
        EXPECT_EQ(factory.OpenDocuments(), 0);
    }
    PrivateTemp temp;
};

TEST_F(PoolSplitFake, SeveralServersGiveWhatOneGivesForEveryNamingRule) {
    const NameRule rules[] = {NameRule::PageRange, NameRule::FirstWords, NameRule::RunningNumber,
                              NameRule::PaddedNumber, NameRule::PartNumber};
    for (const NameRule rule : rules) {
        SCOPED_TRACE(static_cast<int>(rule));
        FakeFactory one;
        PoolBatchFixture single(rule);
        const Outcome expected = single.Run(one, 1);
        // The batch meets the collisions and the length limit under every rule.
        EXPECT_FALSE(expected.failures.isEmpty());
        EXPECT_GT(expected.messages.size(), 1);
        EXPECT_EQ(one.Created(), 1);

        for (const int servers : {2, 3, 8}) {
            SCOPED_TRACE(servers);
            FakeFactory several;
            PoolBatchFixture pooled(rule);
            EXPECT_EQ(pooled.Run(several, servers), expected);
            // One for each document at once, more only to share the parts of one.
            EXPECT_GE(several.Created(), std::min(servers, 5));
            EXPECT_LE(several.Created(), servers);
            ExpectCleanEnd(several);
        }
    }
}

// A server lost in the middle of a document (killed from outside, say) hands the rest of the
// document back; it is made on the next free server, and the result is complete. A document
// that takes every server down fails as it does with one server.
TEST_F(PoolSplitFake, WorkOfALostServerIsFinishedOnAnother) {
    struct Case {
        const char* name;
        fake::Fault fault;
        bool complete;
    };
    const Case cases[] = {
        {"lost at a paste",
         {.call = "Selection.Paste", .kind = ErrorKind::ServerGone, .occurrence = 4},
         true},
        {"hung at a save",
         {.call = "Document.SaveAs", .kind = ErrorKind::TimedOut, .occurrence = 6},
         true},
        {"lost while the blank copy is made",
         {.call = "Selection.WholeStory", .kind = ErrorKind::ServerGone, .occurrence = 2},
         true},
        {"a document that takes every server down",
         {.call = "Documents.Open", .kind = ErrorKind::ServerGone, .pathContains = "c.docx"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFactory one;
        one.Fail(c.fault);
        PoolBatchFixture single(NameRule::PartNumber);
        const Outcome withOne = single.Run(one, 1);

        FakeFactory several;
        several.Fail(c.fault);
        PoolBatchFixture pooled(NameRule::PartNumber);
        const Outcome withThree = pooled.Run(several, 3);
        ExpectCleanEnd(several);

        FakeFactory healthy;
        PoolBatchFixture reference(NameRule::PartNumber);
        const Outcome whole = reference.Run(healthy, 1);
        if (c.complete) {
            EXPECT_EQ(withThree, whole);
            EXPECT_NE(withOne, whole);
        } else {
            EXPECT_EQ(withThree, withOne);
            EXPECT_FALSE(withThree.failures.filter("<root>/in2/c.docx：").isEmpty())
                << withThree.failures.join('\n').toStdString();
        }
    }
}

// Servers that cannot be started leave the pool; the run goes on with the others, and with
// none at all every document fails as with one server that cannot be started.
TEST_F(PoolSplitFake, ServersThatCannotStartLeaveThePool) {
    FakeFactory healthy;
    PoolBatchFixture reference(NameRule::RunningNumber);
    const Outcome whole = reference.Run(healthy, 1);
    {
        FakeFactory factory;
        factory.FailCreation(2);
        PoolBatchFixture pooled(NameRule::RunningNumber);
        EXPECT_EQ(pooled.Run(factory, 3), whole);
        ExpectCleanEnd(factory);
    }
    {
        FakeFactory one;
        one.FailCreation();
        PoolBatchFixture single(NameRule::RunningNumber);
        const Outcome none = single.Run(one, 1);
        FakeFactory factory;
        factory.FailCreation();
        PoolBatchFixture pooled(NameRule::RunningNumber);
        EXPECT_EQ(pooled.Run(factory, 3), none);
        EXPECT_EQ(none.failures.size(), 5);
    }
}

// A stop while the servers work: every entry is either split whole, or named as not done;
// nothing is left of the parts that were made but not yet named.
TEST_F(PoolSplitFake, AStopLeavesOnlyNamedPartsAndNamesTheRest) {
    for (const int stopAt : {0, 1, 3, 6, 12, 25}) {
        SCOPED_TRACE(stopAt);
        FakeFactory factory;
        PoolBatchFixture pooled(NameRule::PartNumber);
        pooled.window.onEveryEvents = [&](int processed) {
            pooled.window.stopRequested = processed >= stopAt;
        };
        const Outcome o = pooled.Run(factory, 3);
        EXPECT_TRUE(o.stopped);
        ExpectCleanEnd(factory);
        for (const auto& [name, text] : o.files) {
            EXPECT_FALSE(name.contains("/.~tobrane-")) << name.toStdString();
        }
        ASSERT_FALSE(o.failures.isEmpty());
        EXPECT_TRUE(o.failures.last().contains("已停止")) << o.failures.last().toStdString();
        EXPECT_TRUE(o.messages.last().startsWith("拆分已停止！"));
    }
}

// One long document on three servers: the two that would wait join it, each checks its own
// walk against the first and makes some of its parts; the run names them in plan order.
TEST_F(PoolSplitFake, TheServersShareThePartsOfOneDocument) {
    // early: the first server's load of the source takes long, as that of a long document
    // does, and the others join before its walk (which waits until they have opened the
    // source, unless the source changes under them: then they open it once it has been read).
    const auto run = [](FakeFactory& factory, int servers, bool otherVersion, bool early) {
        TempTree tree;
        const QString source = tree.file("long.docx");
        fake::WriteDocument(source, Pages("Page", 60));
        tree.write("out/3.docx", "theirs");
        SplitWindowDouble window;
        window.files = {source};
        window.pages = "1";
        window.nameRule = NameRule::RunningNumber;
        window.outputFolder = OutputFolder::Chosen;
        window.outDir = tree.file("out");
        // The first server is slow enough for the others to take their share. With another
        // version, the others walk another document than the first server did (it changes
        // once the first server has read it).
        std::once_flag changed;
        std::once_flag slowLoad;
        std::atomic<int> othersOpened{0};
        std::atomic<int> othersOpening{0};
        std::atomic<bool> firstWalks{false};
        factory.Config().onCall = [&, source](const fake::Call& call) {
            if (call.name == "Selection.Paste" && call.application == 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            const bool opens = call.name == "Documents.Open" && call.path == source;
            if (early && opens && call.application == 1) {
                // Long enough for the run to let the others join during the load, and until
                // one of them loads it too (to make the blank copy).
                std::call_once(slowLoad, [&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                    for (int i = 0; i < 500 && othersOpening == 0; ++i) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                });
            }
            if (early && call.name == "Browser.SetTarget" && call.application == 1) {
                firstWalks = true;
                for (int i = 0; i < 500 && !otherVersion && othersOpened < servers - 1; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (opens && call.application > 1) {
                ++othersOpening;
                for (int i = 0; i < 500 && early && otherVersion && !firstWalks; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                ++othersOpened;
                if (otherVersion) {
                    std::call_once(changed, [&] {
                        DocLayout other = Pages("Page", 60);
                        other.pages[0] = "A longer first page\r\f";
                        fake::WriteDocument(source, other);
                    });
                }
            }
        };
        const RunResult result = RunSplit(window, factory, automation::ServerKind::Word, servers);
        factory.Config().onCall = {};
        std::map<QString, QString> files;
        for (const QString& name : ListTree(tree.file("out"))) {
            QFile f(tree.file("out/" + name));
            f.open(QIODevice::ReadOnly);
            files[name] = f.readAll() == "theirs"
                              ? QString("theirs")
                              : fake::ReadDocument(tree.file("out/" + name)).Text();
        }
        EXPECT_TRUE(result.complete()) << result.failures.join('\n').toStdString();
        // The window shows every part in order, whichever server made it.
        QStringList progress;
        for (int k = 1; k <= 60; ++k) {
            progress << QStringLiteral("正在拆分：%1（第%2/60份）").arg(source).arg(k);
        }
        EXPECT_EQ(window.steps.filter("份）"), progress);
        return files;
    };
    const auto pastesBy = [](FakeFactory& factory) {
        std::set<int> apps;
        for (const fake::Call& call : factory.Log().Calls()) {
            if (call.name == "Selection.Paste") {
                apps.insert(call.application);
            }
        }
        return apps;
    };

    FakeFactory one;
    const auto expected = run(one, 1, false, false);
    ASSERT_EQ(expected.size(), 61u);
    EXPECT_EQ(expected.at("3(2).docx"), "Page3\r\r");

    const struct {
        const char* name;
        std::optional<fake::Fault> fault;
        bool otherVersion;
        bool early;
        std::set<int> pasting;
    } cases[] = {
        {"shared", std::nullopt, false, false, {1, 2, 3}},
        {"a server lost at a paste",
         fake::Fault{.call = "Selection.Paste", .kind = ErrorKind::ServerGone, .occurrence = 12},
         false,
         false,
         {1, 2, 3}},
        {"the helpers' walks disagree", std::nullopt, true, false, {1}},
        {"joined early", std::nullopt, false, true, {1, 2, 3}},
        {"joined early, the helpers' walks disagree", std::nullopt, true, true, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFactory three;
        if (c.fault) {
            three.Fail(*c.fault);
        }
        EXPECT_EQ(run(three, 3, c.otherVersion, c.early), expected);
        EXPECT_EQ(pastesBy(three), c.pasting);
        ExpectCleanEnd(three);
        if (c.fault) {
            continue;
        }
        // Early, the others opened the source before the first server walked it, and one of
        // them made the blank copy: the first server loaded the source once. Otherwise the
        // first server made the blank copy, and the others opened it.
        std::map<int, int> sourceOpens;
        std::set<int> blankSaved;
        bool firstWalked = false;
        for (const fake::Call& call : three.Log().Calls()) {
            firstWalked = firstWalked || (call.name == "Browser.Next" && call.application == 1);
            if (call.name == "Documents.Open" && call.path.endsWith("long.docx")) {
                // (The one that makes the blank copy loads the source again later.)
                EXPECT_TRUE(call.application == 1 || sourceOpens[call.application] > 0 ||
                            !firstWalked || !c.early || c.otherVersion)
                    << call.application;
                ++sourceOpens[call.application];
            }
            if (call.name == "Document.Save") {
                blankSaved.insert(call.application);
            }
        }
        if (c.early) {
            EXPECT_EQ(sourceOpens[1], 1);
            EXPECT_EQ(sourceOpens[2] + sourceOpens[3], 3);
            EXPECT_EQ(blankSaved.size(), 1u);
            EXPECT_EQ(blankSaved.count(1), 0u);
        } else {
            EXPECT_EQ(sourceOpens, (std::map<int, int>{{1, 2}, {2, 1}, {3, 1}}));
            EXPECT_EQ(blankSaved, std::set<int>{1});
        }
        // The others take over the first walk where they loaded the same bytes, never where
        // the file changed under them.
        std::set<int> adopted;
        for (const fake::Call& call : three.Log().Calls()) {
            if (call.name == "Document.AdoptPageWalk") {
                adopted.insert(call.application);
            }
        }
        EXPECT_EQ(adopted, c.otherVersion ? std::set<int>{} : (std::set<int>{2, 3}));
    }
}

// A server freed by a short document joins a long one as soon as its first load shows it is
// long, before its walk, and makes its blank copy: the first server keeps its load as the
// source. Where that server dies making the copy, or the one that would join cannot start, the
// document is split all the same.
TEST_F(PoolSplitFake, ServersJoinALongDocumentWheneverTheyAreFree) {
    const auto run = [](FakeFactory& factory, int servers, bool slowBlank, bool handed) {
        TempTree tree;
        const QString shortOne = tree.file("short.docx");
        const QString longOne = tree.file("long.docx");
        fake::WriteDocument(shortOne, Pages("Short", 2));
        fake::WriteDocument(longOne, Pages("Long", 12));
        SplitWindowDouble window;
        window.files = slowBlank ? QStringList{shortOne, longOne} : QStringList{longOne};
        window.pages = "1";
        window.nameRule = NameRule::RunningNumber;
        window.outputFolder = OutputFolder::Chosen;
        window.outDir = tree.file("out");
        // The long document's first load takes long; where another server is free to join,
        // the first walk waits for it to open the source.
        std::mutex mutex;
        int longOwner = 0;
        std::atomic<bool> joined{false};
        std::atomic<bool> shortDone{false};
        factory.Config().onCall = [&](const fake::Call& call) {
            if (call.name == "Document.Close" && call.path == shortOne) {
                shortDone = true;  // its parts are made: its server is about to be free
            }
            std::unique_lock lock(mutex);
            bool firstLoad = false;
            if (call.name == "Documents.Open" && call.path == longOne) {
                if (longOwner == 0) {
                    longOwner = call.application;
                    firstLoad = true;
                } else if (call.application != longOwner) {
                    joined = true;
                }
            }
            const bool owner = call.application == longOwner;
            lock.unlock();
            if (firstLoad) {
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                // A busy machine may make the short document take longer than that.
                for (int i = 0; i < 500 && slowBlank && !shortDone; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                if (slowBlank) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                }
            }
            if (owner && slowBlank && servers > 1 && call.name == "Browser.SetTarget") {
                for (int i = 0; i < 500 && !joined; ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
        };
        const RunResult result = RunSplit(window, factory, automation::ServerKind::Word, servers);
        factory.Config().onCall = {};
        EXPECT_TRUE(result.complete()) << result.failures.join('\n').toStdString();
        std::map<QString, QString> files;
        for (const QString& name : ListTree(tree.file("out"))) {
            files[name] = fake::ReadDocument(tree.file("out/" + name)).Text();
        }
        if (slowBlank && servers > 1) {
            // Another server opened the long document before its first server walked it.
            bool walked = false;
            bool before = false;
            std::map<int, int> opens;  // of the long document, by server
            std::set<int> blankSaved;  // the servers that saved a blank copy
            std::set<int> adopted;
            bool joinerBlank = false;
            for (const fake::Call& call : factory.Log().Calls()) {
                walked = walked || (call.name == "Browser.Next" && call.application == longOwner);
                before = before || (call.name == "Documents.Open" && call.path == longOne &&
                                    call.application != longOwner && !walked);
                if (call.name == "Documents.Open" && call.path == longOne) {
                    ++opens[call.application];
                }
                if (call.name == "Document.Save") {
                    blankSaved.insert(call.application);
                }
                if (call.name == "Document.AdoptPageWalk") {
                    adopted.insert(call.application);
                }
                // The blank copy of the server that joins is the third one named.
                joinerBlank =
                    joinerBlank || (call.name == "Document.SaveAs" && call.path.contains("/~3-") &&
                                    call.application != longOwner);
            }
            EXPECT_TRUE(before);
            EXPECT_TRUE(joinerBlank);
            if (handed) {
                // Loaded once by its first server, which never made the blank copy: the other
                // made it, loaded the source again and took the first walk over.
                EXPECT_EQ(opens[longOwner], 1);
                EXPECT_EQ(blankSaved.count(longOwner), 0u);
                EXPECT_EQ(adopted.size(), 1u);
                EXPECT_EQ(adopted.count(longOwner), 0u);
            }
        }
        return files;
    };
    const struct {
        const char* name;
        bool slowBlank;  // a short document comes first and frees its server
        std::optional<fake::Fault> fault;
        bool handed;  // the blank copy is made by the server that joins
    } cases[] = {
        {"freed by a short document", true, std::nullopt, true},
        {"the server that joins dies making the blank copy", true,
         // The third blank copy named: the one of the server that joins the long document.
         fake::Fault{.call = "Document.SaveAs",
                     .kind = ErrorKind::ServerGone,
                     .occurrence = 1,
                     .pathContains = "/~3-"},
         false},
        {"the other server never starts", false, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFactory one;
        const auto expected = run(one, 1, c.slowBlank, false);
        EXPECT_EQ(expected.size(), c.slowBlank ? 14u : 12u);
        FakeFactory two;
        if (!c.slowBlank) {
            two.FailCreation(2);
        }
        if (c.fault) {
            two.Fail(*c.fault);
        }
        EXPECT_EQ(run(two, 2, c.slowBlank, c.handed), expected);
        ExpectCleanEnd(two);
    }
}

}  // namespace
}  // namespace tobrane::split
