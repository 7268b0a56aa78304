// The merge run with helper servers against the in-memory backend: whatever the helpers do or
// suffer, the target's server makes the same calls, the run ends the same way and the target
// holds the same as with one server.

#include "MergeWindowDouble.h"
#include "fake/DocLayout.h"
#include "fake/FakeFactory.h"
#include "merge/RunMerge.h"
#include "support/TempTree.h"

#include <QFile>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace tobrane;
using namespace tobrane::merge::test;
using automation::ErrorKind;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// What decides the target: the calls of its server that build it.
const QStringList kTargetCalls = {
    QStringLiteral("Range.InsertFile"), QStringLiteral("Document.Save"),
    QStringLiteral("Document.SaveAs"), QStringLiteral("Selection.InsertBreak"),
    QStringLiteral("PageSetup.SetOrientation")};

// What one run leaves behind, gathered so that runs with different numbers of servers can be
// compared field by field. The exception is prepared, which has to be zero with one server and may
// vary with more.
struct Outcome {
    bool complete = false;
    QStringList failures;
    QStringList messages;
    QString targetText;  // empty when there is no target
    QStringList targetCalls;
    int prepared = 0;  // copies a helper made
};

// One row of the parameter table. The same faults and the same stop are applied to the one-server
// run and to the runs with helpers, so a row describes a disturbance and not an expected result.
struct Case {
    const char* name;
    std::vector<fake::Fault> faults;
    int stopAtStep = 0;  // a stop asked for as step N/M shows; 0: none
};

// Gives every case five sources and a temporary folder of its own. The sources and the target lie
// in tree_, so whatever is found in tmp_ after a run was left there by the run.
class MergeHelpersFake : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        savedTmp_ = qgetenv("TMP");
        // Has to happen before the first run, because Merge lists tmp_ afterwards to find
        // leftovers.
        qputenv("TMP", tmp_.path().toLocal8Bit());
        for (const char* name : {"a.docx", "b.docx", "c.docx", "d.docx", "e.docx"}) {
            const QString path = tree_.file(QString::fromLatin1(name));
            // Each document holds its own file name as text, so the target's text shows which
            // sources went in and in what order. Only c.docx is landscape, which makes the
            // orientation change at c and change back at d.
            fake::WriteDocument(path,
                                {.pages = {QString::fromLatin1(name) + QStringLiteral("\r")},
                                 .orientation = name[0] == 'c' ? automation::wdOrientLandscape
                                                               : automation::wdOrientPortrait});
            files_ << path;
        }
    }
    void TearDown() override { qputenv("TMP", savedTmp_); }

    // Performs one whole run and checks what must hold however it ends. Window and factory are new
    // on each call, while the sources and the target's path stay the same, so messages and calls
    // that name a path can be compared between runs.
    Outcome Merge(int servers) {
        const Case& c = GetParam();
        fake::FakeFactory factory;
        for (const fake::Fault& fault : c.faults) {
            factory.Fail(fault);
        }
        MergeWindowDouble window;
        window.files = files_;
        window.unitedFile = tree_.file(QStringLiteral("t.docx"));
        // An earlier call in the same test used this path. Without the removal, a run that writes
        // no target would report the previous run's text.
        QFile::remove(window.unitedFile);
        // With stopAtStep 3 and five files the awaited caption is "3/5". The stop is raised from
        // within ProcessEvents, while that caption is the latest one shown.
        if (c.stopAtStep > 0) {
            const QString step = QStringLiteral("%1/%2").arg(c.stopAtStep).arg(files_.size());
            window.onEvents = [&window, step] {
                // Before the first caption the index is -1, for which value() gives an empty
                // string, so the comparison is simply false.
                if (window.steps.value(window.steps.size() - 1) == step) {
                    window.stopRequested = true;
                }
            };
        }
        const RunResult result =
            merge::RunMerge(window, factory, automation::ServerKind::Word, servers);

        Outcome o;
        o.complete = result.complete();
        o.failures = result.failures;
        o.messages = window.messages.texts();
        if (QFile::exists(window.unitedFile)) {
            o.targetText = fake::ReadDocument(window.unitedFile).Text();
        }
        // The target's server is the one that stores.
        std::set<int> target;
        // The log is read twice: which server is the target's is known only once a store has been
        // found, and the calls that server made before storing have to be collected as well.
        for (const fake::Call& call : factory.Log().Calls()) {
            if (call.name == QStringLiteral("Document.Save") ||
                call.name == QStringLiteral("Document.SaveAs")) {
                target.insert(call.application);
            }
            // The comparison adds 1 or 0, whichever server made the call.
            o.prepared += call.name == QStringLiteral("Application.PrepareInsert");
        }
        // Zero is allowed, since a run may end before anything is stored; targetCalls then stays
        // empty.
        EXPECT_LE(target.size(), 1U);
        for (const fake::Call& call : factory.Log().Calls()) {
            if (target.count(call.application) != 0 &&
                std::any_of(kTargetCalls.begin(), kTargetCalls.end(),
                            [&](const QString& name) { return call.name == name; })) {
                o.targetCalls << call.ToString();
            }
        }
        // The server stores the target in the run's own folder, named anew for every run.
        o.targetCalls.replaceInStrings(QRegularExpression(QStringLiteral("\\(/[^,]*/")),
                                       QStringLiteral("(<folder>/"));

        // These hold after faults and stops too, and being checked here they cover the one-server
        // run as well as those with helpers.
        EXPECT_EQ(factory.ServersRunning(), 0);
        EXPECT_EQ(factory.OpenDocuments(), 0);
        EXPECT_TRUE(window.restored());
        EXPECT_EQ(test::ListTree(tmp_.path()), QStringList());
        return o;
    }

    test::TempTree tree_;
    test::TempTree tmp_;
    QByteArray savedTmp_;
    QStringList files_;
};

// The one-server run is the reference, so a case needs no expected values of its own. That helpers
// really make copies is not checked here but in CopiesAreMadeOnHelpersOnly.
TEST_P(MergeHelpersFake, HelpersChangeNothingOfTheResult) {
    const Outcome one = Merge(1);
    EXPECT_EQ(one.prepared, 0);
    for (const int servers : {2, 3}) {
        SCOPED_TRACE(servers);
        const Outcome many = Merge(servers);
        EXPECT_EQ(many.complete, one.complete);
        EXPECT_EQ(many.failures, one.failures);
        EXPECT_EQ(many.messages, one.messages);
        EXPECT_EQ(many.targetText, one.targetText);
        EXPECT_EQ(many.targetCalls, one.targetCalls);
    }
}

// Limits a fault to calls whose path contains the given file name, so a case can pick out one of
// the five sources.
fake::Fault OnFile(const char* call, ErrorKind kind, const char* file, int occurrence = 0) {
    return {.call = QString::fromLatin1(call),
            .kind = kind,
            .occurrence = occurrence,
            .pathContains = QString::fromLatin1(file)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeHelpersFake,
    ::testing::Values(Case{"NothingWrong", {}},
                      Case{"HelperLostMakingACopy",
                           {OnFile("Application.PrepareInsert", ErrorKind::ServerGone, "c.docx",
                                   1)}},
                      Case{"EveryHelperLostAtEveryCopy",
                           {{.call = "Application.PrepareInsert", .kind = ErrorKind::ServerGone}}},
                      Case{"HelperTimedOutMakingACopy",
                           {OnFile("Application.PrepareInsert", ErrorKind::TimedOut, "d.docx", 1)}},
                      Case{"SourceFailsOnAHelperOnly",
                           {OnFile("Application.PrepareInsert", ErrorKind::Unreadable, "c.docx")}},
                      Case{"SourceFailsOnEveryServer",
                           {OnFile("Application.PrepareInsert", ErrorKind::Unreadable, "c.docx"),
                            OnFile("Range.InsertFile", ErrorKind::Unreadable, "c.docx")}},
                      Case{"FirstUnreadableInListOrderStopsThePreScan",
                           {OnFile("Documents.Open", ErrorKind::Unreadable, "e.docx"),
                            OnFile("Documents.Open", ErrorKind::PasswordProtected, "c.docx")}},
                      Case{"StoppedDuringTheRun", {}, 3}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The copies are made on the helpers, not on the target's server, which then opens no source
// again.
TEST(MergeHelpersCalls, CopiesAreMadeOnHelpersOnly) {
    test::TempTree tree;
    QStringList files;
    for (const char* name : {"a.docx", "b.docx", "c.docx"}) {
        files << tree.file(QString::fromLatin1(name));
        fake::WriteDocument(files.last(), {.pages = {QString::fromLatin1(name) + "\r"}});
    }
    fake::FakeFactory factory;
    MergeWindowDouble window;
    window.files = files;
    window.unitedFile = tree.file(QStringLiteral("t.docx"));
    // Fatal on failure, because the checks below need a Document.Save in the log to tell which
    // server is the target's.
    ASSERT_TRUE(merge::RunMerge(window, factory, automation::ServerKind::Word, 3).complete());

    int target = 0;
    for (const fake::Call& call : factory.Log().Calls()) {
        if (call.name == QStringLiteral("Document.Save")) {
            target = call.application;
        }
    }
    QStringList prepared;
    bool targetOpened = false;
    for (const fake::Call& call : factory.Log().Calls()) {
        if (call.name == QStringLiteral("Application.PrepareInsert")) {
            EXPECT_NE(call.application, target);
            prepared << call.path;
        }
        // From the moment the target's server opens t.docx, its later Documents.Open calls may
        // name only that path. Opens it made earlier are not judged.
        if (call.application == target && call.name == QStringLiteral("Documents.Open") &&
            call.path == window.unitedFile) {
            targetOpened = true;
        } else if (targetOpened && call.application == target) {
            EXPECT_NE(call.name, QStringLiteral("Documents.Open")) << call.ToString();
        }
    }
    // The order in which the helpers log their copies is not part of the rule, so it is sorted
    // away.
    std::sort(prepared.begin(), prepared.end());
    // Of a, b and c only b and c may be prepared, once each: a copy of the first source or a
    // second copy of another would make the lists differ.
    EXPECT_EQ(prepared, files.mid(1));
}

}  // namespace
