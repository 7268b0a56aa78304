/*
 * Fills a window double with the settings of a split by page count and runs RunSplit on it,
 * without a user interface.
 */
#include "SplitRun.h"

#include "split/RunSplit.h"
#include "split/SplitWindowDouble.h"

#include <QDir>

namespace tobrane::bench {

RunResult SplitEvery(automation::ApplicationFactory& factory, const QStringList& files,
                     const QString& out, int every, int servers) {
    // Creates missing parent folders too, and accepts a folder that exists.
    QDir().mkpath(out);
    split::test::SplitWindowDouble window;
    window.files = files;
    window.splitMode = split::SplitMode::EveryPages;
    window.pages = QString::number(every);
    window.outputFolder = split::OutputFolder::Chosen;
    window.outDir = out + QLatin1Char('/');
    return split::RunSplit(window, factory, automation::ServerKind::Word, servers);
}

}  // namespace tobrane::bench
