/*
 * Runs the merge subcommand, from its raw arguments to an exit status. RunMergeCommand reads
 * options and paths through an ArgReader and turns bad usage away before a run starts. What it
 * gathered then goes into a CliMergeWindow, which stands in for the window the merge run expects:
 * the run reads files, target and page-break choice from it, and sends its captions and messages
 * back to it. A stop signal reaches the run by the same way, through StopRequested.
 */
#include "MergeCommand.h"

#include "CliSupport.h"
#include "StopSignals.h"
#include "automation/ServerPool.h"
#include "merge/MergeRunWindow.h"
#include "merge/RunMerge.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>

namespace tobrane::cli {

namespace {

// --overwrite hands this text to AllowYes, so the yes is tied to the wording and not to a kind of
// question.
const QString kOverwriteQuestion = QStringLiteral("输出的文件已经存在，是否覆盖？");

// The merge window of tobrane-cli: its controls hold what the command line gave; messages and
// progress go to standard error.
class CliMergeWindow : public merge::MergeRunWindow {
public:
    CliMergeWindow(QStringList files, QString target, bool newPage)
        : files_(std::move(files)), target_(std::move(target)), newPage_(newPage) {}

    // Gives the same object as Messages(), but by its own type, so that RunMergeCommand can reach
    // AllowYes before the run starts.
    StderrMessages& messages() { return messages_; }

    int FileCount() override { return static_cast<int>(files_.size()); }
    // Zero-based, unlike the step numbers of SetStep; an index outside the list gives an empty
    // name.
    QString FileAt(int index) override {
        return index >= 0 && index < files_.size() ? files_[index] : QString();
    }
    QString UnitedFileText() override { return target_; }
    void SetUnitedFileText(const QString& text) override { target_ = text; }
    void ChooseUnitedFile() override {}  // no chooser without a window: give --out TARGET
    bool PageBreakNextPage() override { return newPage_; }
    // Turns a caption into a progress line. With five files, "2/5" gives number 2, so the line
    // names files_[1] and says that 3 are left.
    void SetStep(const QString& caption) override {
        // "k/N": source k is being worked on.
        const int number = caption.section(QLatin1Char('/'), 0, 0).toInt();
        // toInt gives 0 for text that is no number, so a caption without a leading number ends
        // here too and is not printed. The check also keeps files_[number - 1] within the list.
        if (number < 1 || number > files_.size()) {
            return;
        }
        PrintError(QStringLiteral("正在合并：%1（%2，还剩%3个）")
                       .arg(files_[number - 1], caption)
                       .arg(files_.size() - number));
    }
    void SetRunning(bool) override {}
    void ProcessEvents() override { QCoreApplication::processEvents(); }
    void KeepPainting() override {}
    // The handler merely records the signal; the run stops when it next asks here.
    bool StopRequested() override { return StopSignal() != 0; }
    platform::MessageBox& Messages() override { return messages_; }

private:
    QStringList files_;
    QString target_;
    bool newPage_;
    StderrMessages messages_;
};

// --jobs: digits only, from 1 to the program's largest.
bool ServerCountText(const QString& text) {
    // The length limit keeps toInt below from overflowing. The digit test is needed as well,
    // because toInt alone would accept a sign or surrounding blanks, as in "+4".
    if (text.isEmpty() || text.size() > 3 ||
        !std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return false;
    }
    const int n = text.toInt();
    return n >= 1 && n <= automation::kMaxServers;
}

// Returns the exit status, so that a caller can report and leave in one statement.
int Refuse(const QString& why) {
    PrintError(QStringLiteral("tobrane-cli merge: ") + why);
    PrintError(MergeUsage());
    return kExitRefused;
}

}  // namespace

QString MergeUsage() {
    return QStringLiteral(
        "usage: tobrane-cli merge --out TARGET [--no-new-page] [--overwrite] [--recursive] "
        "[--jobs K] PATH...");
}

int RunMergeCommand(const QStringList& args, automation::ApplicationFactory& factory,
                    automation::ServerKind server) {
    QString target;
    // Kept apart from the text of target, so that a target given as empty is not reported as a
    // missing option.
    bool haveTarget = false;
    bool newPage = true;
    bool overwrite = false;
    bool recursive = false;
    int servers = automation::DefaultServerCount();
    QStringList paths;

    ArgReader reader(args);
    bool optionsEnded = false;
    while (!reader.atEnd()) {
        const QString arg = reader.next();
        // After "--" even a name that starts with dashes is a path. A single dash never starts an
        // option here: "-x" is taken as a path.
        if (optionsEnded || !arg.startsWith(QStringLiteral("--"))) {
            paths << arg;
        } else if (arg == QStringLiteral("--")) {
            // The "--" itself is dropped; a second one would be a path.
            optionsEnded = true;
        } else if (arg == QStringLiteral("--out") || arg.startsWith(QStringLiteral("--out="))) {
            // Matching "--out=" with its equals sign keeps a longer word such as "--output" out of
            // this branch; it ends as an unknown option. When --out is repeated, the last value
            // counts.
            if (!reader.value(arg, QStringLiteral("--out"), target)) {
                return Refuse(QStringLiteral("--out 需要目标文档名"));
            }
            haveTarget = true;
        } else if (arg == QStringLiteral("--no-new-page")) {
            newPage = false;
        } else if (arg == QStringLiteral("--overwrite")) {
            overwrite = true;
        } else if (arg == QStringLiteral("--recursive")) {
            recursive = true;
        } else if (arg == QStringLiteral("--jobs") || arg.startsWith(QStringLiteral("--jobs="))) {
            QString value;
            if (!reader.value(arg, QStringLiteral("--jobs"), value) || !ServerCountText(value)) {
                return Refuse(
                    QStringLiteral("--jobs 需要 1 到 %1 之间的整数").arg(automation::kMaxServers));
            }
            servers = value.toInt();
        } else {
            return Refuse(QStringLiteral("未知选项：") + arg);
        }
    }
    if (!haveTarget) {
        return Refuse(QStringLiteral("请用 --out 给出合并后的目标文档"));
    }
    if (paths.isEmpty()) {
        return Refuse(QStringLiteral("请给出要合并的文档或文件夹"));
    }
    // Relative to where the command runs; a name the run refuses stays as it is for its check.
    if (!target.trimmed().isEmpty() && !target.endsWith(QLatin1Char('/')) &&
        !QDir::isAbsolutePath(target)) {
        // Run in /work, "all.docx" becomes "/work/all.docx".
        target = QDir::current().absoluteFilePath(target);
    }

    CliMergeWindow window(CollectBatch(paths, recursive), target, newPage);
    if (overwrite) {
        // Has to come before RunMerge, which puts its questions to this same message object.
        window.messages().AllowYes(kOverwriteQuestion);
    }
    const RunResult result = merge::RunMerge(window, factory, server, servers);
    return ExitStatus(result);
}

}  // namespace tobrane::cli
