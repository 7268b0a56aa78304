/*
 * Turns the window's controls into one split run and reports how it ended. RunSplit first passes
 * the controls through a chain of checks that fills an Accepted value; a refused check ends the
 * run before a server or temporary folder exists. It then either hands the batch to a server pool
 * or walks the entries on one session, and both paths collect their failures in the same
 * RunResult. The split settings are fixed once accepted, while the naming controls are read again
 * through ReadNaming during the run, with the accepted values as fallback. The window is set to
 * running only inside an inner scope, so it is restored before the completion message appears.
 */
#include "RunSplit.h"

#include "PartNaming.h"
#include "PoolSplit.h"
#include "ProduceParts.h"
#include "SplitPlan.h"
#include "common/MdlPublic.h"
#include "common/PathEncoding.h"
#include "common/TempFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

#include <optional>

namespace tobrane::split {

using platform::MsgIcon;

namespace {

const QString kDone = QStringLiteral("文档分拆完成！");
const QString kStopped = QStringLiteral("拆分已停止！");
const QString kOutDirNotFolder = QStringLiteral("输出目录不是文件夹：");

// How the checks ended: the settings when the run may start.
struct Accepted {
    SplitSettings split;
    int firstWords = 0;  // accepted txtFirstWords count, 0 unless FirstWords was selected
    QString outFolder;   // accepted txtOutDir, empty with output beside the source
};

// Normalises and checks the chosen folder, offering to create it when it is missing. Each refusal
// shows its message and sends the user back to the folder, and accepted is written only at the
// very end, so a refused check leaves it untouched.
bool CheckOutDir(SplitRunWindow& window, Accepted& accepted) {
    platform::MessageBox& messages = window.Messages();
    QString text = window.OutDirText();
    if (text.trimmed().isEmpty()) {
        messages.Information(QStringLiteral("请输入新文档输出文件夹！"));
        window.BrowseOutDir();
        return false;
    }
    // The separator is added before the other tests and written back to the window, so the user
    // sees the path that is really used. Later code relies on outFolder ending with it.
    if (!text.endsWith(MdlPublic::PathSeparator())) {
        text += MdlPublic::PathSeparator();
        window.SetOutDirText(text);
    }
    if (!PathIsExact(text)) {
        messages.Information(kNotUtf8Reason + QStringLiteral("：") + text);
        window.Focus(SplitControl::TxtOutDir, true);
        return false;
    }
    if (!QFileInfo(text).isDir()) {
        // A file (or anything but a folder) of that name: no folder can be made there.
        const QString name = text.chopped(1);
        // Without its separator the name can match a plain file. isSymLink is asked as well
        // because exists() follows links and is false for one whose target is gone, yet such a
        // link still occupies the name.
        const QFileInfo existing(name);
        if (!name.isEmpty() && (existing.exists() || existing.isSymLink())) {
            messages.Information(kOutDirNotFolder + name);
            window.Focus(SplitControl::TxtOutDir, true);
            return false;
        }
        if (!messages.AskYesNo(QStringLiteral("输出目录不存在，是否创建新目录？"))) {
            window.Focus(SplitControl::TxtOutDir, true);
            return false;
        }
        // mkdir makes only the last folder of the path, so a path whose parent is missing too ends
        // here with the message.
        if (!QDir().mkdir(text) || !QFileInfo(text).isDir()) {
            messages.Information(QStringLiteral("无法创建输出目录：") + text);
            window.Focus(SplitControl::TxtOutDir, true);
            return false;
        }
    }
    accepted.outFolder = text;
    return true;
}

// The count of the every-pages and equal-parts modes. A text that is no whole number is
// treated as a missing count.
bool CheckCount(SplitRunWindow& window, const QString& text, const QString& missing,
                SplitControl control, Accepted& accepted) {
    const auto count = ParseWholeNumber(text.trimmed());
    if (!count) {
        window.Messages().Show(missing, MsgIcon::Question);
        window.Focus(control);
        return false;
    }
    // Zero parses as a number, so it does not count as missing: the run is refused without a
    // message or a change of focus.
    if (*count == 0) {
        return false;
    }
    accepted.split.count = *count;
    return true;
}

// Stores the mode together with the one value it needs: a count for the two counting modes, ranges
// for the free rule. The value not used keeps its default from SplitSettings. With no mode
// selected the run is refused silently.
bool CheckSplitMode(SplitRunWindow& window, Accepted& accepted) {
    const std::optional<SplitMode> mode = window.SelectedSplitMode();
    if (!mode) {
        return false;
    }
    accepted.split.mode = *mode;
    switch (*mode) {
        case SplitMode::EveryPages:
            return CheckCount(window, window.PagesText(),
                              QStringLiteral("请输入每几页分拆为一个新文件？"),
                              SplitControl::TxtPages, accepted);
        case SplitMode::EqualParts:
            return CheckCount(window, window.NewDocsText(),
                              QStringLiteral("请输入分拆为几个新文件？"), SplitControl::TxtNewDocs,
                              accepted);
        case SplitMode::FreeRule: {
            const QString rule = window.FreeRuleText();
            if (rule.trimmed().isEmpty()) {
                window.Messages().Show(QStringLiteral("请输入分拆分规则！"), MsgIcon::Question);
                window.Focus(SplitControl::TxtFreeRule);
                return false;
            }
            auto ranges = ParseFreeRule(rule);
            if (!ranges) {
                window.Messages().Information(QStringLiteral("拆分规则输入错误！"));
                window.Focus(SplitControl::TxtFreeRule);
                return false;
            }
            accepted.split.ruleRanges = std::move(*ranges);
            return true;
        }
    }
    // Reached only by a mode value that none of the cases handles; the run is then refused.
    return false;
}

// Under any other naming rule the field is not looked at and firstWords stays 0, which ReadNaming
// must be ready for if the rule is switched during the run.
bool CheckFirstWords(SplitRunWindow& window, Accepted& accepted) {
    if (window.SelectedNameRule() != NameRule::FirstWords) {
        return true;
    }
    const auto count = ParseWholeNumber(window.FirstWordsText().trimmed());
    if (!count || *count == 0) {
        window.Messages().Information(QStringLiteral("新文件名不能为空！"));
        window.Focus(SplitControl::TxtFirstWords);
        return false;
    }
    accepted.firstWords = *count;
    return true;
}

// The checks run in order and the first refusal ends them, so the user deals with one problem at a
// time. The folder check comes first and may already have created the folder when a later check
// refuses.
std::optional<Accepted> RunChecks(SplitRunWindow& window) {
    if (window.FileCount() <= 0) {
        window.Messages().Information(QStringLiteral("没有需要拆分的文档！"));
        return std::nullopt;
    }
    Accepted accepted;
    if (window.SelectedOutputFolder() == OutputFolder::Chosen && !CheckOutDir(window, accepted)) {
        return std::nullopt;
    }
    if (!CheckSplitMode(window, accepted) || !CheckFirstWords(window, accepted)) {
        return std::nullopt;
    }
    return accepted;
}

// The naming controls as they stand now; a value the checks would have refused gives way to
// the accepted one, so that a change made during the run cannot break it.
NamingOptions ReadNaming(SplitRunWindow& window, const Accepted& accepted, const QString& entry) {
    NamingOptions options;
    options.rule = window.SelectedNameRule();

    const auto words = ParseWholeNumber(window.FirstWordsText().trimmed());
    // With 5 accepted, a field changed to "abc" or 0 still gives 5. If the run began under another
    // rule, accepted.firstWords is 0 and max raises it to 1, so the count is at least 1 in every
    // case.
    options.firstWords = words && *words > 0 ? *words : std::max(accepted.firstWords, 1);

    const auto mask = ParseWholeNumber(window.MaskLengthText().trimmed());
    // The length is held between 2 and 9: 1 becomes 2, 12 becomes 9, and a text that is no number
    // gives 2.
    options.maskLength = mask ? std::clamp<int>(*mask, 2, 9) : 2;

    // The folder text may have been edited since the checks, so it is tested again, this time
    // without a message and without writing it back. An unusable folder gives way to the accepted
    // one. The source's own folder is the last resort, for a run that started with output beside
    // the source and so has no accepted folder.
    if (window.SelectedOutputFolder() == OutputFolder::Chosen) {
        QString folder = window.OutDirText();
        if (!folder.trimmed().isEmpty() && !folder.endsWith(MdlPublic::PathSeparator())) {
            folder += MdlPublic::PathSeparator();
        }
        if (!folder.trimmed().isEmpty() && QFileInfo(folder).isDir()) {
            options.outFolder = folder;
        } else if (!accepted.outFolder.isEmpty()) {
            options.outFolder = accepted.outFolder;
        } else {
            options.outFolder = MdlPublic::GetFolderPart(entry);
        }
    } else {
        options.outFolder = MdlPublic::GetFolderPart(entry);
    }
    return options;
}

// Gives a name such as "~4821.docx", with a number from 0 to 10000. Numbers can repeat: the
// single-server loop copes because ProduceParts deletes its blank copy before the next document,
// while the pool run adds a counter of its own.
QString TempFileName(const QString& entry) {
    const int number = static_cast<int>(QRandomGenerator::global()->bounded(10001));
    const QString ext = MdlPublic::GetFileExt(entry) == QStringLiteral(".docx")
                            ? QStringLiteral(".docx")
                            : QStringLiteral(".doc");
    return QStringLiteral("~") + QString::number(number) + ext;
}

// The stopped heading needs at least one failure line: a stop that left nothing undone still reads
// as done.
QString CompletionText(const RunResult& result) {
    if (result.failures.isEmpty()) {
        return kDone;
    }
    return (result.stopped ? kStopped : kDone) +
           QStringLiteral("\r\n以下文档或部分未能完成拆分：\r\n") +
           result.failures.join(QStringLiteral("\r\n"));
}

// The entries from first on are not split: the run was stopped.
void NameNotSplit(SplitRunWindow& window, int first, int count, RunResult& result) {
    // Set even when no entry follows. After a stop inside the last document, first equals count
    // and the loop adds nothing, but the completion text must still say that the run was stopped.
    result.stopped = true;
    for (int i = first; i < count; ++i) {
        const QString entry = window.FileAt(i);
        if (!entry.isEmpty()) {
            result.failures << DocumentFailure(entry, kStoppedReason);
        }
    }
}

// Restores the window however the loop ends.
class RunningState {
public:
    explicit RunningState(SplitRunWindow& window) : window_(window) { window_.SetRunning(true); }
    ~RunningState() {
        window_.SetStep(QString());
        window_.SetRunning(false);
    }
    // A copy's destructor would end the running state while the run is still going on.
    RunningState(const RunningState&) = delete;
    RunningState& operator=(const RunningState&) = delete;

private:
    SplitRunWindow& window_;
};

// What the server may read: the sources (the files, not their folders: a picture may link to
// a file beside one) and the run's folder, where it keeps the blank copies and stores the
// parts before the run puts them in place.
QStringList RunFiles(SplitRunWindow& window, const RunTempDir& tempDir) {
    QStringList files = {tempDir.path()};
    for (int i = 0; i < window.FileCount(); ++i) {
        files << window.FileAt(i);
    }
    return files;
}

// Every entry fails: the run has no folder for its temporary files.
void NoTempFolder(SplitRunWindow& window, RunResult& result) {
    const int count = window.FileCount();
    for (int i = 0; i < count; ++i) {
        result.failures << DocumentFailure(
            window.FileAt(i), QStringLiteral("无法创建临时文件夹：") + GetTempFolder());
    }
}

void ShowCompletion(SplitRunWindow& window, const RunResult& result) {
    window.Messages().Show(CompletionText(result),
                           result.failures.isEmpty() ? MsgIcon::Information : MsgIcon::Exclamation);
}

// How many servers: one for a batch without a document. A single document may take several:
// they share its parts.
int ServersFor(SplitRunWindow& window, int servers) {
    const int count = window.FileCount();
    for (int i = 0; i < count; ++i) {
        if (!window.FileAt(i).isEmpty()) {
            // One entry with a path is enough to decide. The requested number is not limited by
            // how many documents there are, only held between 1 and kMaxServers, so a request for
            // 0 gives 1.
            return std::clamp(servers, 1, automation::kMaxServers);
        }
    }
    return 1;
}

// The batch run on several servers. It takes over the result with started already set, and returns
// it with the failures and a possible stop added by SplitOnPool.
RunResult RunOnPool(SplitRunWindow& window, automation::ApplicationFactory& factory,
                    automation::ServerKind server, int servers, const Accepted& accepted,
                    RunResult result) {
    // Declared first and therefore destroyed last: the folder must outlive the pool, whose servers
    // keep their blank copies in it.
    const RunTempDir tempDir(factory.RunsFolder());
    const automation::ScopedRunFiles runFiles(factory, RunFiles(window, tempDir));
    {
        const RunningState running(window);
        if (!tempDir.isValid()) {
            NoTempFolder(window, result);
        } else {
            PoolBatch batch;
            const int count = window.FileCount();
            for (int i = 0; i < count; ++i) {
                batch.entries << window.FileAt(i);
            }
            batch.split = accepted.split;
            batch.runFolder = tempDir.path();
            // Reads the window's controls at every call, so it belongs on the window's thread.
            // Both references outlive the batch, which ends with this block.
            batch.naming = [&window, &accepted](const QString& entry) {
                return ReadNaming(window, accepted, entry);
            };
            int made = 0;
            // The third call might turn "~4821.docx" into "~3-4821.docx"; the counter keeps names
            // apart even when the random numbers agree. It is a plain int, so calls must not
            // overlap.
            batch.tempPath = [&tempDir, &made](const QString& entry) {
                // A name of its own for every blank copy: the servers work side by side.
                return tempDir.filePath(
                    QStringLiteral("~%1-%2").arg(++made).arg(TempFileName(entry).mid(1)));
            };
            // A server for every document starts at once, each on its own thread (the window
            // is kept alive by the run meanwhile, so no start callback is wanted); the others
            // only when the parts of a document are shared with them.
            const auto documents = static_cast<int>(
                std::count_if(batch.entries.cbegin(), batch.entries.cend(),
                              [](const QString& entry) { return !entry.isEmpty(); }));
            automation::ServerPool pool(factory, server, servers, documents);
            SplitOnPool(pool, window, batch, result);
        }
    }
    ShowCompletion(window, result);
    return result;
}

}  // namespace

// A result with started still false means that a check refused the run and nothing was split. From
// there on every outcome, including a missing temporary folder, ends with the completion message.
RunResult RunSplit(SplitRunWindow& window, automation::ApplicationFactory& factory,
                   automation::ServerKind server, int servers) {
    RunResult result;
    const std::optional<Accepted> accepted = RunChecks(window);
    if (!accepted) {
        return result;
    }
    result.started = true;
    if (const int k = ServersFor(window, servers); k > 1) {
        return RunOnPool(window, factory, server, k, *accepted, std::move(result));
    }

    // The order of these four locals matters: they are destroyed in reverse, so the session goes
    // before the factory's scoped settings, and the temporary folder goes last.
    const RunTempDir tempDir(factory.RunsFolder());
    const automation::ScopedWhileStarting painting(factory, [&window] { window.KeepPainting(); });
    const automation::ScopedRunFiles runFiles(factory, RunFiles(window, tempDir));
    automation::ServerSession session(factory, server);
    {
        const RunningState running(window);
        if (!tempDir.isValid()) {
            NoTempFolder(window, result);
        } else {
            // Starts the server ahead of the first document. The result can be ignored because
            // ProduceParts asks for a usable server again and records a failure for each document
            // that gets none.
            UsableServer(session);
            // Lives outside the loop so that the same number is handed to the naming of every
            // document instead of starting again at 1 for each.
            int runningNumber = 1;
            const int count = window.FileCount();
            // Events are processed before the flag is read; otherwise a click on stop still
            // waiting in the queue would go unnoticed until a later check.
            const StopCheck stopCheck = [&window] {
                window.ProcessEvents();
                return window.StopRequested();
            };
            for (int i = 0; i < count; ++i) {
                const QString entry = window.FileAt(i);
                window.SetStep(QStringLiteral("正在拆分：") + entry);
                window.ProcessEvents();
                if (window.StopRequested()) {
                    // Entry i has not been begun, so it is named along with those after it.
                    NameNotSplit(window, i, count, result);
                    break;
                }
                if (entry.isEmpty()) {
                    continue;
                }
                if (!PathIsExact(entry)) {
                    result.failures << DocumentFailure(entry, kNotUtf8Reason);
                    continue;
                }
                // The blank copy must lie directly in the run's folder: ProduceParts takes the
                // parent of this path as the place to store parts before moving them to their
                // names.
                const QString tempPath = tempDir.filePath(TempFileName(entry));
                // ReadNaming runs for every part, so a change to the naming controls takes effect
                // from the next part, even in the middle of a document.
                const PartNamer namePart = [&](int partNumber, const PageRange& range,
                                               automation::Document& part) {
                    return MakePartName(entry, partNumber, range, runningNumber, part,
                                        ReadNaming(window, *accepted, entry), window.Messages());
                };
                const PartProgress progress = [&window, &entry](int ordinal, int parts) {
                    window.SetStep(QStringLiteral("正在拆分：%1（第%2/%3份）")
                                       .arg(entry)
                                       .arg(ordinal)
                                       .arg(parts));
                };
                // False means a stop and nothing else. A document that failed returns true with
                // its lines already in failures, and the loop goes on to the next.
                if (!ProduceParts(session, entry, tempPath, accepted->split, namePart,
                                  result.failures, stopCheck, progress)) {
                    // ProduceParts has already reported the stopped document itself, so naming
                    // starts one further on: a stop at i = 2 of 5 entries adds 3 and 4 here.
                    NameNotSplit(window, i + 1, count, result);
                    break;
                }
            }
        }
    }
    ShowCompletion(window, result);
    session.End();
    return result;
}

}  // namespace tobrane::split
