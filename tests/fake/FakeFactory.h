#pragma once
// The in-memory automation backend: applications whose documents are files in the fake's own
// format (DocLayout.h), with a call log and failure injection for tests.
//
//   fake::FakeFactory factory;
//   factory.Fail({.call = "Document.SaveAs", .kind = ErrorKind::WriteFailed, .occurrence = 2});
//   factory.Fail({.call = "Selection.Paste", .kind = ErrorKind::ServerGone});
//   RunSomething(factory);
//   EXPECT_THAT(factory.Log().Only({"Document."}), ElementsAre(...));
//   EXPECT_EQ(factory.ServersRunning(), 0);

#include "CallLog.h"
#include "automation/ApplicationFactory.h"
#include "automation/AutomationError.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace tobrane::fake {

// Makes matching calls throw. ServerGone and TimedOut also kill the application: that call and
// every later call of it throw ServerGone, as a dead server's would; Quit still works.
struct Fault {
    QString call{};  // a logged name: "Documents.Open", "Document.SaveAs", "Range.InsertFile" ...
    automation::ErrorKind kind = automation::ErrorKind::CallFailed;
    int occurrence = 0;      // 0: every matching call; n: only the n-th one (1-based)
    QString pathContains{};  // when set, only calls whose file path contains it count
};

struct FakeConfig {
    QString path = QStringLiteral("/opt/fakeword");                 // Application.Path
    QString startupPath = QStringLiteral("/opt/fakeword/startup");  // Application.StartupPath
    // Where SaveAs puts a name without a folder; empty: the current folder.
    QString defaultFolder{};
    // Called with every logged call before it runs: what happens outside the server meanwhile
    // (another program writing a file, a slow disk). On the calling application's thread.
    std::function<void(const Call&)> onCall{};
};

struct World;

class FakeFactory : public automation::ApplicationFactory {
public:
    explicit FakeFactory(FakeConfig config = {});
    ~FakeFactory() override;

    std::unique_ptr<automation::Application> Create() override;

    FakeConfig& Config();
    CallLog& Log();
    void Fail(Fault fault);
    void ClearFaults();
    // Create() returns nullptr: every time (occurrence 0) or only the n-th time.
    void FailCreation(int occurrence = 0);
    // Every application that has not quit dies, as servers killed from outside would: their
    // later calls throw ServerGone.
    void KillRunning();

    int Created() const;  // applications handed out
    int Quit() const;     // of those, how many were told to quit
    int ServersRunning() const { return Created() - Quit(); }
    // Documents still open in applications that have not quit.
    int OpenDocuments() const;
    // Files whose change tracking was on when they were opened: the fake switches it off, as
    // the real backend does before any edit.
    QStringList TrackingSwitchedOff() const;
    // Logged calls on files that the run files of their application did not hold (neither the
    // file nor a folder it is in): what a server that may read only those would refuse.
    QStringList CallsOutsideRunFiles() const;
    // The run files each application was created with, in creation order.
    std::vector<QStringList> RunFilesGiven() const;

private:
    std::shared_ptr<World> world_;
};

}  // namespace tobrane::fake
