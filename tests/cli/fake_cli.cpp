// tobrane-cli's commands over the in-memory backend, for tests that run several processes at
// once. TOBRANE_FAKE_STORE_DELAY_MS makes every store of a document take that long;
// TOBRANE_FAKE_KILL_AT_STORE=1 kills the process as it stores a part or a merge target (not a
// blank or conversion copy, whose names begin with "~"), before the run could move it into
// place.

#include "cli/CliSupport.h"
#include "cli/MergeCommand.h"
#include "cli/SplitCommand.h"
#include "fake/FakeFactory.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <signal.h>

using namespace tobrane;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Before the arguments become text: a name that is no UTF-8 would become another path.
    if (const auto refused = cli::RefuseInexactArguments(argc, argv)) {
        return *refused;
    }
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty()) {
        return cli::kExitRefused;
    }
    const QString command = args.takeFirst();
    fake::FakeFactory factory;
    const int delay = qEnvironmentVariableIntValue("TOBRANE_FAKE_STORE_DELAY_MS");
    const bool killAtStore =
        qEnvironmentVariable("TOBRANE_FAKE_KILL_AT_STORE") == QLatin1String("1");
    factory.Config().onCall = [delay, killAtStore](const fake::Call& call) {
        if (call.name != QLatin1String("Document.SaveAs")) {
            return;
        }
        if (killAtStore && !QFileInfo(call.path).fileName().startsWith('~')) {
            raise(SIGKILL);
        }
        if (delay > 0) {
            QThread::msleep(static_cast<unsigned long>(delay));
        }
    };
    if (command == QLatin1String("split")) {
        return cli::RunSplitCommand(args, factory, automation::ServerKind::Word);
    }
    if (command == QLatin1String("merge")) {
        return cli::RunMergeCommand(args, factory, automation::ServerKind::Word);
    }
    return cli::kExitRefused;
}
