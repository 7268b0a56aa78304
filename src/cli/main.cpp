// tobrane-cli: the split and merge runs without windows.

#include "CliSupport.h"
#include "MergeCommand.h"
#include "SplitCommand.h"
#include "StopSignals.h"
#include "automation/libreoffice/LibreOfficeFactory.h"

#include <QCoreApplication>
#include <QStringList>

using namespace tobrane;

namespace {

// Joins both usage texts under one heading: the seven characters of "usage: " in the merge text
// become seven spaces, so its command lines up below that of split.
QString Usage() {
    QString merge = cli::MergeUsage();
    merge.replace(QStringLiteral("usage: "), QStringLiteral("       "));
    return cli::SplitUsage() + QLatin1Char('\n') + merge +
           QStringLiteral(
               "\nexit status: 0 all done, 1 some documents or parts failed, "
               "2 refused to start, 128 + N stopped by signal N (SIGINT, SIGTERM, SIGHUP)");
}

}  // namespace

int main(int argc, char** argv) {
    // Has to exist before arguments() is called, and while a run processes events.
    QCoreApplication app(argc, argv);
    // Before the arguments become text: a name that is no UTF-8 would become another path.
    if (const auto refused = cli::RefuseInexactArguments(argc, argv)) {
        return *refused;
    }
    // The first argument is the program's own name.
    QStringList args = QCoreApplication::arguments().mid(1);
    // No command at all is a refusal, while asking for help below counts as done; both print the
    // same text.
    if (args.isEmpty()) {
        cli::PrintError(Usage());
        return cli::kExitRefused;
    }
    const QString command = args.takeFirst();
    if (command == QStringLiteral("--help") || command == QStringLiteral("-h") ||
        command == QStringLiteral("help")) {
        cli::PrintError(Usage());
        return cli::kExitDone;
    }
    // From here on the three signals no longer end the process by themselves; a run has to poll
    // StopSignal. Help and an empty command line have already returned.
    cli::CatchStopSignals();
    // Lent to the commands by reference, so it has to outlive the run.
    automation::libreoffice::LibreOfficeFactory factory;
    // The LibreOffice backend is never Kingsoft WPS.
    constexpr auto server = automation::ServerKind::Word;
    if (command == QStringLiteral("split")) {
        return cli::RunSplitCommand(args, factory, server);
    }
    if (command == QStringLiteral("merge")) {
        return cli::RunMergeCommand(args, factory, server);
    }
    cli::PrintError(QStringLiteral("tobrane-cli: 未知命令：") + command);
    cli::PrintError(Usage());
    return cli::kExitRefused;
}
