// The merge run with helper servers in real LibreOffice: the sources made ready on other
// servers give the target exactly what one server gives, list labels and tracked changes
// included. The program's three servers start once and are lent to every run.

#include "MergeFixtures.h"
#include "MergeWindowDouble.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "merge/RunMerge.h"
#include "support/DocumentOracle.h"
#include "support/PrivateTemp.h"
#include "support/Processes.h"
#include "support/TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <mutex>
#include <vector>

using namespace tobrane;
using namespace tobrane::merge::test;
using tobrane::test::Oracle;
using tobrane::test::Render;

namespace {

// Both the number of servers started and the number the runs with helpers ask for. Asking for more
// than are started would make Create return null.
constexpr int kServers = 3;

// Servers started once, on the program's main thread (a server ends with the thread that
// started it), and lent to the runs: a run's Quit gives its server back.
class LentServers : public automation::ApplicationFactory {
public:
    // Must finish before the first Create: a handle keeps a reference to its element of servers_,
    // and a growing vector could move the elements. On failure the last entry has no application,
    // which End and Create both skip.
    bool Start() {
        for (int i = 0; i < kServers; ++i) {
            servers_.push_back({real_.Create(), false});
            if (!servers_.back().app) {
                return false;
            }
        }
        return true;
    }
    // Stops the real servers, which a handle's Quit does not do. No handle may be in use any more,
    // because clear() destroys the entries they refer to.
    void End() {
        for (Server& s : servers_) {
            if (s.app) {
                s.app->Quit();
            }
        }
        servers_.clear();
    }

    // Lends the first free server in starting order. Search and marking happen under one lock, so
    // two threads asking at once cannot be given the same server.
    std::unique_ptr<automation::Application> Create() override {
        const std::lock_guard lock(mutex_);
        for (Server& s : servers_) {
            if (!s.lent && s.app) {
                s.lent = true;
                return std::make_unique<Handle>(s, mutex_);
            }
        }
        return nullptr;  // every server is lent
    }

private:
    // The lent flag is read and changed under mutex_ once runs begin; app stays the same from
    // Start to End.
    struct Server {
        std::unique_ptr<automation::Application> app;
        bool lent = false;
    };
    // Passes calls on to the lent server, except Quit. PrepareInsert has to be forwarded as well:
    // the base class has a version of its own, and without the override a helper's request would
    // end there and not reach LibreOffice.
    class Handle : public automation::Application {
    public:
        Handle(Server& s, std::mutex& mutex) : s_(s), mutex_(mutex) {}
        // Gives the server back when a run drops its handle without having called Quit.
        ~Handle() override { Quit(); }
        automation::Documents& Documents() override { return s_.app->Documents(); }
        automation::Selection& Selection() override { return s_.app->Selection(); }
        automation::Browser& Browser() override { return s_.app->Browser(); }
        automation::Options& Options() override { return s_.app->Options(); }
        void SetDisplayAlerts(int level) override { s_.app->SetDisplayAlerts(level); }
        void SetScreenUpdating(bool on) override { s_.app->SetScreenUpdating(on); }
        void SetAutomationSecurity(int level) override { s_.app->SetAutomationSecurity(level); }
        QString Path() override { return s_.app->Path(); }
        QString StartupPath() override { return s_.app->StartupPath(); }
        QString PrepareInsert(const QString& fileName, const automation::InsertTarget& target,
                              int order, const QString& folder) override {
            return s_.app->PrepareInsert(fileName, target, order, folder);
        }
        // Only clears the flag. The process keeps running, and settings made through the handle
        // are not reset here, so the next run must not count on a freshly started server.
        void Quit() override {
            const std::lock_guard lock(mutex_);
            s_.lent = false;
        }

    private:
        Server& s_;
        std::mutex& mutex_;
    };

    // Members are destroyed in reverse order, so the applications go before the mutex and the
    // factory that made them.
    automation::libreoffice::LibreOfficeFactory real_;
    std::mutex mutex_;
    std::vector<Server> servers_;
};

// Starts the servers before the first test and ends them after the last one. instance_ is set only
// when all of them started; otherwise Servers() stays null and each MergeHelpersLo test fails in
// its SetUp instead of running with fewer.
class ServersEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        servers_ = std::make_unique<LentServers>();
        if (servers_->Start()) {
            instance_ = servers_.get();
        }
    }
    // End is called even after a failed Start, so that servers which did come up are stopped too.
    // The check for child processes has to come after it.
    void TearDown() override {
        instance_ = nullptr;
        servers_->End();
        servers_.reset();
        EXPECT_EQ(test::OurDescendants(), QStringList()) << "no server outlives the program";
    }
    static LentServers* Servers() { return instance_; }

private:
    std::unique_ptr<LentServers> servers_;
    static inline LentServers* instance_ = nullptr;
};

// GoogleTest wants environments registered before RUN_ALL_TESTS; initialising a namespace-scope
// variable does that without a main of our own. GoogleTest owns the object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServersEnvironment);

// Tracked deletions and insertions in the file.
std::pair<qsizetype, qsizetype> TrackedChanges(const QString& file) {
    // Flat ODF is a single XML file, so the change marks can be counted as plain text without
    // unpacking anything.
    const QString flat =
        Oracle().Convert({file}, QStringLiteral("fodt"), QStringLiteral(".fodt")).value(file);
    QFile in(flat);
    // A conversion that gave nothing leaves an empty path, which cannot be opened. -1 is never a
    // real count.
    if (!in.open(QIODevice::ReadOnly)) {
        return {-1, -1};
    }
    const QByteArray xml = in.readAll();
    // One deletion and two insertions give {1, 2}. Body text cannot add to the counts, since XML
    // escapes a "<" in it.
    return {xml.count("<text:deletion>"), xml.count("<text:insertion>")};
}

class MergeHelpersLo : public ::testing::Test {
protected:
    // The assertion is fatal, so GoogleTest skips the test body, where Servers() is dereferenced.
    void SetUp() override { ASSERT_NE(ServersEnvironment::Servers(), nullptr); }
    void TearDown() override {
        EXPECT_EQ(test::ListTree(tmp_.path()), QStringList()) << "temporary files left";
    }

    // Merges into out_ under the given name. The results of one test lie side by side for
    // comparison, so each call needs a name of its own.
    QString Merge(const QStringList& sources, const QString& name, int servers) {
        MergeWindowDouble window;
        window.files = sources;
        window.unitedFile = out_.file(name);
        const RunResult result = merge::RunMerge(window, *ServersEnvironment::Servers(),
                                                 automation::ServerKind::Word, servers);
        // EXPECT and not ASSERT, because GoogleTest's fatal assertions work only in functions that
        // return void.
        EXPECT_TRUE(result.complete()) << result.failures.join("\n").toStdString();
        EXPECT_TRUE(window.restored());
        return window.unitedFile;
    }

    // Kept apart from tmp_, so that results do not count as temporary files left behind.
    test::TempTree out_;
    test::PrivateTemp tmp_;
};

TEST_F(MergeHelpersLo, HelpersGiveTheTargetWhatOneServerGives) {
    const QString bullets = Fixture(QStringLiteral("list_bullets"), QStringLiteral(".docx"));
    const QString numbers = Fixture(QStringLiteral("list_numbers"), QStringLiteral(".docx"));
    const QString numbersDoc = Fixture(QStringLiteral("list_numbers"), QStringLiteral(".doc"));
    const QString tracked = Fixture(QStringLiteral("tracked"), QStringLiteral(".docx"));
    const QString trackedDoc = Fixture(QStringLiteral("tracked"), QStringLiteral(".doc"));
    const QString notes = Fixture(QStringLiteral("notes_one"), QStringLiteral(".docx"));
    const QString letter = Fixture(QStringLiteral("letter_landscape"), QStringLiteral(".docx"));
    const QString sections = Fixture(QStringLiteral("custom_two_sections"), QStringLiteral(".doc"));
    // The extensions of the two cases differ, which also keeps their results apart: one.docx and
    // many.docx, then one.doc and many.doc.
    const struct {
        const char* label;
        QStringList sources;
        const char* ext;
    } cases[] = {
        // List styles named alike in every source: copies made ahead that would take the
        // target's are made again by the target's server.
        {"lists", {numbers, bullets, numbers, numbersDoc, bullets}, ".docx"},
        {"tracked changes, notes and sections",
         {letter, tracked, notes, sections, trackedDoc, numbers},
         ".doc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString one = Merge(c.sources, QStringLiteral("one") + c.ext, 1);
        const QString many = Merge(c.sources, QStringLiteral("many") + c.ext, kServers);
        const auto text = Oracle().BodyText(many);
        // Needed before the comparisons, since two empty optionals would compare equal.
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text, Oracle().BodyText(one));
        // Ties the result to the sources themselves; comparing the two merges alone would miss
        // text that both had lost.
        EXPECT_EQ(text, Oracle().JoinedBodyTexts(c.sources));
        // BodyText drops digits and whitespace, so "1. x" and "3. x" look alike to it. The lines
        // keep their numbers and show a list that counts on where it should restart.
        EXPECT_EQ(TextLines(many), TextLines(one));
        EXPECT_EQ(TrackedChanges(many), TrackedChanges(one));
    }
}

// Compares only the two merges with each other, not with the joined texts of the sources.
TEST_F(MergeHelpersLo, CorpusGroupGivesTheSameText) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    const QStringList sources = {
        test::CorpusFile(QStringLiteral("wordextractor__test15.docx")),
        test::CorpusFile(QStringLiteral("poi__TestChineseProperties.doc")),
        test::CorpusFile(QStringLiteral("docxcompose__next_page_section_break.docx")),
        test::CorpusFile(QStringLiteral("pythondocx__having-images.docx")),
        test::CorpusFile(QStringLiteral("poi__60329.docx")),
    };
    const QString one = Merge(sources, QStringLiteral("corpus-one.docx"), 1);
    const QString many = Merge(sources, QStringLiteral("corpus-many.docx"), kServers);
    EXPECT_EQ(TextLines(many), TextLines(one));
    EXPECT_EQ(Oracle().BodyText(many), Oracle().BodyText(one));
}

}  // namespace
