#include "MergeCommand.h"

#include "CliSupport.h"

namespace tobrane::cli {

int RunMergeCommand(const QStringList&, automation::ApplicationFactory&) {
    PrintError(QStringLiteral("tobrane-cli merge: not available yet"));
    return kExitRefused;
}

}  // namespace tobrane::cli
