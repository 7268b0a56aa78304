#include "RunMerge.h"

#include "MergePaths.h"
#include "MergeTarget.h"
#include "automation/AutomationError.h"
#include "common/MdlPublic.h"
#include "common/NoReplaceMove.h"
#include "common/PathEncoding.h"
#include "common/TempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <memory>
#include <optional>
#include <vector>

namespace tobrane::merge {

using automation::AutomationError;
using automation::ErrorKind;
using platform::MsgAnswer;
using platform::MsgButtons;
using platform::MsgIcon;

namespace {

const QString kNoFiles = QStringLiteral("请添加需要合并到同一个文档的多个文件！");
const QString kBadTarget = QStringLiteral("请输入正确的要合成的目标文档名！");
const QString kOverwrite = QStringLiteral("输出的文件已经存在，是否覆盖？");
const QString kTargetIsSource = QStringLiteral("目标文档不能是要合并的文件之一：");
const QString kDone = QStringLiteral("文档合并完成！");
const QString kStopped = QStringLiteral("合并已停止！");
const QString kNotMerged = QStringLiteral("以下文档未合并：");
const QString kFailed = QStringLiteral("合并失败：");
const QString kKept = QStringLiteral("已合并的内容保存在：");
const QString kNoServerReason = QStringLiteral("无法启动文字处理程序");
const QString kNoTempReason = QStringLiteral("无法创建临时文件夹");
const QString kTargetTaken = QStringLiteral("目标文档已存在（合并开始后才出现），未覆盖");
const QString kConversionName = QStringLiteral("~quirel_tmp.docx");

// What the checks accepted: the target as it was checked, and whether the user agreed to
// replace the file that stood there.
struct Accepted {
    QString target;
    bool overwrite = false;
};

std::optional<Accepted> RunChecks(MergeRunWindow& window) {
    platform::MessageBox& messages = window.Messages();
    if (window.FileCount() <= 0) {
        messages.Information(kNoFiles);
        return std::nullopt;
    }
    const QString target = window.UnitedFileText();
    if (IsBadTargetName(target)) {
        messages.Information(kBadTarget);
        window.ChooseUnitedFile();
        return std::nullopt;
    }
    if (!PathIsExact(target.trimmed())) {
        messages.Show(kNotUtf8Reason + QStringLiteral("：") + target, MsgIcon::Exclamation,
                      MsgButtons::Ok, MsgAnswer::Ok);
        return std::nullopt;
    }
    // Overwriting a source would lose it: the target is written before the later sources
    // are read.
    for (int i = 0; i < window.FileCount(); ++i) {
        if (TargetIsSource(target, SourcePath(window.FileAt(i)))) {
            messages.Show(kTargetIsSource + window.FileAt(i), MsgIcon::Exclamation, MsgButtons::Ok,
                          MsgAnswer::Ok);
            return std::nullopt;
        }
    }
    Accepted accepted{target};
    if (TargetExists(target)) {
        if (messages.Show(kOverwrite, MsgIcon::Question, MsgButtons::YesNo, MsgAnswer::No) !=
            MsgAnswer::Yes) {
            return std::nullopt;
        }
        accepted.overwrite = true;
    }
    return accepted;
}

// Why the run stopped: the file it was working on (as the user knows it) and the reason.
struct Failure {
    QString file;
    QString reason;
};

// Thrown by the run's own steps; automation errors are turned into one at the top.
struct StepFailed {
    QString reason;
};

// How a source's pages look: its orientation as a whole (what Word reports for the document)
// and its first section's paper and margins, which the new section it goes into takes on.
struct SourcePage {
    int orientation = automation::wdOrientPortrait;
    bool read = false;  // not when the option was off during the pre-scan
    double width = 0;
    double height = 0;
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
};

SourcePage ReadSourcePage(automation::Document& source) {
    SourcePage page;
    page.orientation = source.PageSetup()->Orientation();
    const auto first = source.Range(0, 0)->PageSetup();
    page.width = first->PageWidth();
    page.height = first->PageHeight();
    page.top = first->TopMargin();
    page.bottom = first->BottomMargin();
    page.left = first->LeftMargin();
    page.right = first->RightMargin();
    page.read = true;
    return page;
}

void GivePage(automation::PageSetup& setup, const SourcePage& page) {
    setup.SetOrientation(page.orientation == automation::wdOrientLandscape
                             ? automation::wdOrientLandscape
                             : automation::wdOrientPortrait);
    if (!page.read) {
        return;
    }
    setup.SetPageWidth(page.width);
    setup.SetPageHeight(page.height);
    setup.SetTopMargin(page.top);
    setup.SetBottomMargin(page.bottom);
    setup.SetLeftMargin(page.left);
    setup.SetRightMargin(page.right);
}

// Thrown where a stop was asked for: the sources from the given index on are not merged.
struct Stopped {
    int firstNotMerged = 0;
};

void RemoveIfThere(const QString& path) {
    if (!path.isEmpty() && QFile::exists(path)) {
        QFile::remove(path);
    }
}

// One merge run once the checks have passed. The target is kept open across the append steps
// and saved after each one, so the file on disk always holds every source appended so far
// without the cost of reopening it for every source.
class MergeRun {
public:
    MergeRun(MergeRunWindow& window, automation::ApplicationFactory& factory,
             automation::ServerKind server, Accepted accepted)
        : window_(window), session_(factory, server), accepted_(std::move(accepted)) {
        tempDir_.emplace();
    }

    std::optional<Failure> Execute();
    // Stopped on request: the first entry not merged (every entry when no target was written).
    std::optional<int> StoppedAt() const { return stoppedAt_; }
    bool TargetWritten() const { return targetWritten_; }
    const QString& TargetPath() const { return targetPath_; }
    // The run's own folder, where the server keeps its copy of the target and the conversion
    // copies (empty when it could not be made).
    QString RunFolder() const {
        return tempDir_ && tempDir_->isValid() ? tempDir_->path() : QString();
    }

private:
    void Steps();
    void StopIfAsked(int firstNotMerged);
    void Refresh();
    void ShowStep(int number, int count);
    std::shared_ptr<automation::Document> Open(const QString& path, bool readOnly);
    void CloseSource();
    QString Source(const QString& entry);
    void CreateTarget();
    void StoreTarget(const QString& targetText, bool replace);
    void PlaceTarget(bool mustBeNew);
    void AppendSource(int index, const SourcePage& page);
    QString ConvertToDocx(const QString& sourcePath);
    void CloseAllUnsaved();

    MergeRunWindow& window_;
    automation::ServerSession session_;
    Accepted accepted_;
    std::optional<RunTempDir> tempDir_;
    std::shared_ptr<automation::Document> target_;
    std::shared_ptr<automation::Document> source_;  // a source open for reading
    QString current_;                               // the file the current step works on
    QString targetExt_;
    QString targetPath_;
    QString tempPath_;
    QString reservedTarget_;  // a store of the target on its way to the target's name
    // The file the server stores the target in, in the run's folder (empty for a bare name,
    // which the server places itself): the run puts it in place after every store.
    QString serverTarget_;
    bool targetWritten_ = false;
    bool selectionElsewhere_ = false;  // another document was opened since the target
    std::optional<int> stoppedAt_;
};

std::optional<Failure> MergeRun::Execute() {
    std::optional<Failure> failure;
    try {
        // The run is guarded and shows its step before the server starts, which takes a while.
        window_.SetRunning(true);
        ShowStep(1, window_.FileCount());
        StopIfAsked(0);
        if (session_.App() == nullptr) {
            throw StepFailed{kNoServerReason};
        }
        Steps();
    } catch (const Stopped& e) {
        stoppedAt_ = targetWritten_ ? e.firstNotMerged : 0;
        CloseAllUnsaved();  // the target was saved after its last source
    } catch (const AutomationError& e) {
        failure = Failure{current_, automation::Describe(e.kind())};
    } catch (const StepFailed& e) {
        failure = Failure{current_, e.reason};
    } catch (...) {
        failure = Failure{current_, automation::Describe(ErrorKind::CallFailed)};
    }
    if (failure) {
        CloseAllUnsaved();
    }
    session_.End();
    RemoveIfThere(tempPath_);
    RemoveIfThere(reservedTarget_);
    tempDir_.reset();
    window_.SetStep(QString());
    window_.SetRunning(false);
    return failure;
}

void MergeRun::StopIfAsked(int firstNotMerged) {
    if (window_.StopRequested()) {
        throw Stopped{firstNotMerged};
    }
}

void MergeRun::Steps() {
    Refresh();
    const int count = window_.FileCount();

    // Every further source is opened once before the target is written, with the new-page
    // option (for its orientation and paper) or without it: a source that is no readable
    // document stops the run for the same reason either way, before anything is written.
    // Inserting reads files more leniently than opening (an empty file goes in as nothing).
    std::vector<SourcePage> pages(static_cast<std::size_t>(count));
    const bool newPage = window_.PageBreakNextPage();
    for (int i = 1; i < count && i < window_.FileCount(); ++i) {
        current_ = window_.FileAt(i);
        source_ = Open(Source(current_), true);
        if (newPage) {
            pages[static_cast<std::size_t>(i)] = ReadSourcePage(*source_);
        }
        CloseSource();
        Refresh();
        window_.ProcessEvents();
        StopIfAsked(0);
    }
    window_.ProcessEvents();
    StopIfAsked(0);

    CreateTarget();

    for (int i = 1; i < count && i < window_.FileCount(); ++i) {
        ShowStep(i + 1, count);
        StopIfAsked(i);
        AppendSource(i, pages[static_cast<std::size_t>(i)]);
    }
    if (target_) {
        // Everything is saved already.
        current_ = targetPath_;
        target_->Close();
        target_.reset();
    }
}

void MergeRun::Refresh() {
    if (session_.IsWps() && target_) {
        // A new WPS object cannot reach documents of the old one: the target is saved, so it
        // is closed here and opened again by the next step.
        current_ = targetPath_;
        target_->Close();
        target_.reset();
    }
    // With WPS a fresh server at every refresh point; otherwise one for the whole run.
    if ((session_.IsWps() ? session_.Renew() : session_.App()) == nullptr) {
        throw StepFailed{kNoServerReason};
    }
}

void MergeRun::ShowStep(int number, int count) {
    window_.SetStep(QString::number(number) + QLatin1Char('/') + QString::number(count));
    window_.ProcessEvents();
}

std::shared_ptr<automation::Document> MergeRun::Open(const QString& path, bool readOnly) {
    auto doc = session_.App()->Documents().Open(path, readOnly);
    selectionElsewhere_ = true;
    return doc;
}

// The file an entry stands for; a name that is no UTF-8 fails here rather than open another.
QString MergeRun::Source(const QString& entry) {
    const QString path = SourcePath(entry);
    if (!PathIsExact(path)) {
        throw StepFailed{kNotUtf8Reason};
    }
    return path;
}

void MergeRun::CloseSource() {
    if (source_) {
        source_->Close();
        source_.reset();
    }
}

void MergeRun::CreateTarget() {
    current_ = window_.FileAt(0);
    target_ = Open(Source(current_), true);

    QString targetText = window_.UnitedFileText();
    targetExt_ = MdlPublic::GetFileExt(targetText);
    current_ = targetText;
    const bool replace = accepted_.overwrite && targetText == accepted_.target;
    if (QFileInfo(targetText).isAbsolute()) {
        targetPath_ = targetText;
        StoreTarget(targetText, replace);
        return;
    }
    // A bare name the server places itself.
    target_->SaveAs(targetText, TargetFormat(targetExt_));
    targetWritten_ = true;
    if (!targetText.contains(MdlPublic::PathSeparator())) {
        targetText = target_->FullName();
        window_.SetUnitedFileText(targetText);
    }
    targetPath_ = targetText;
    // Opened read-only as a source: it is opened again, writable, as the target.
    target_->Close();
    target_.reset();
}

// The server stores the target in the run's folder (the only one it may read beside the
// sources: it reads what is beside a file it stores, and a picture may link to a file there),
// and the run puts each store in place.
void MergeRun::StoreTarget(const QString& targetText, bool replace) {
    if (RunFolder().isEmpty()) {
        throw StepFailed{kNoTempReason + QStringLiteral("：") + GetTempFolder()};
    }
    serverTarget_ = tempDir_->filePath(QFileInfo(targetText).fileName());
    target_->SaveAs(serverTarget_, TargetFormat(targetExt_));
    target_->Close();
    target_.reset();
    PlaceTarget(!replace);
}

// Puts the server's store of the target under the target's name: copied beside it under a
// reserved name (a link where one file system holds both), then renamed over it in one step,
// so that the file there always holds every source merged so far. A target that was not
// there at the check is moved to its name only while nothing has it: a file made there since
// (by another merge, another program) is never replaced.
void MergeRun::PlaceTarget(bool mustBeNew) {
    QString error;
    reservedTarget_ = CopyBeside(serverTarget_, targetPath_, &error);
    if (reservedTarget_.isEmpty()) {
        throw AutomationError(ErrorKind::WriteFailed,
                              QStringLiteral("cannot write beside %1: %2").arg(targetPath_, error));
    }
    // Noted in the run's folder: a run killed before the target is in place leaves nothing.
    NoteReserved(tempDir_->path(), reservedTarget_);
    if (!mustBeNew) {
        // A file the user agreed to replace keeps who may read and write it.
        if (QFileInfo::exists(targetPath_)) {
            QFile::setPermissions(reservedTarget_, QFile::permissions(targetPath_));
        }
        if (std::rename(QFile::encodeName(reservedTarget_).constData(),
                        QFile::encodeName(targetPath_).constData()) != 0) {
            throw AutomationError(ErrorKind::WriteFailed,
                                  QStringLiteral("cannot move to %1: %2")
                                      .arg(targetPath_, QString::fromLocal8Bit(strerror(errno))));
        }
        reservedTarget_.clear();
        targetWritten_ = true;
        return;
    }
    switch (MoveNoReplace(reservedTarget_, targetPath_, &error)) {
        case MoveResult::Moved:
            reservedTarget_.clear();
            targetWritten_ = true;
            return;
        case MoveResult::Taken:
            throw StepFailed{kTargetTaken};
        case MoveResult::Failed:
            throw AutomationError(ErrorKind::WriteFailed,
                                  QStringLiteral("cannot move to %1: %2").arg(targetPath_, error));
    }
}

void MergeRun::AppendSource(int index, const SourcePage& page) {
    Refresh();
    const QString entry = window_.FileAt(index);
    current_ = entry;
    const QString sourcePath = Source(entry);

    // Before the target is positioned: opening another document takes the selection.
    QString insertPath = sourcePath;
    if (NeedsConversion(targetExt_, MdlPublic::GetFileExt(sourcePath))) {
        insertPath = ConvertToDocx(sourcePath);
    }

    if (!target_) {
        if (serverTarget_.isEmpty()) {
            targetPath_ = window_.UnitedFileText();
        }
        current_ = targetPath_;
        target_ = Open(serverTarget_.isEmpty() ? targetPath_ : serverTarget_, false);
        selectionElsewhere_ = false;
        current_ = entry;
    }
    if (selectionElsewhere_) {
        // Selecting costs a whole-story selection: only when the selection went elsewhere.
        target_->Select();
        selectionElsewhere_ = false;
    }
    automation::Selection& selection = session_.App()->Selection();
    selection.EndKey(automation::wdStory);
    std::unique_ptr<automation::Range> range;
    if (window_.PageBreakNextPage()) {
        selection.InsertBreak(automation::wdSectionBreakNextPage);
        selection.SetStart(selection.End() + 1);
        const int start = selection.Start();
        range = target_->Range(start, target_->Content()->End());
        GivePage(*range->PageSetup(), page);
    } else {
        const int start = selection.Start();
        range = target_->Range(start, target_->Content()->End());
    }
    range->InsertFile(insertPath);
    range.reset();

    current_ = targetPath_;
    target_->Save();
    if (!serverTarget_.isEmpty()) {
        PlaceTarget(false);
    }
    RemoveIfThere(tempPath_);
    tempPath_.clear();
}

QString MergeRun::ConvertToDocx(const QString& sourcePath) {
    if (!tempDir_) {
        tempDir_.emplace();
    }
    if (!tempDir_->isValid()) {
        throw StepFailed{kNoTempReason + QStringLiteral("：") + GetTempFolder()};
    }
    tempPath_ = tempDir_->filePath(kConversionName);
    RemoveIfThere(tempPath_);
    source_ = Open(sourcePath, true);
    source_->SaveAs(tempPath_, automation::wdFormatXMLDocument);
    CloseSource();
    return tempPath_;
}

void MergeRun::CloseAllUnsaved() {
    for (auto* doc : {&source_, &target_}) {
        if (*doc) {
            try {
                (*doc)->Close(false);
            } catch (...) {
                // A dead server has nothing left to close.
            }
            doc->reset();
        }
    }
}

QString StoppedText(MergeRunWindow& window, int firstNotMerged, const MergeRun& run,
                    RunResult& result) {
    result.stopped = true;
    QString text = kStopped;
    QStringList notMerged;
    for (int i = firstNotMerged; i < window.FileCount(); ++i) {
        notMerged << window.FileAt(i);
        result.failures << window.FileAt(i) + QStringLiteral("：已停止，未合并");
    }
    if (!notMerged.isEmpty()) {
        text += QStringLiteral("\r\n") + kNotMerged + QStringLiteral("\r\n") +
                notMerged.join(QStringLiteral("\r\n"));
    }
    if (run.TargetWritten() && QFile::exists(run.TargetPath())) {
        text += QStringLiteral("\r\n") + kKept + run.TargetPath();
    }
    return text;
}

QString FailureText(const Failure& failure, const MergeRun& run) {
    QString text = kFailed;
    if (!failure.file.isEmpty()) {
        text += failure.file + QStringLiteral("\r\n");
    }
    text += failure.reason;
    if (run.TargetWritten() && QFile::exists(run.TargetPath())) {
        text += QStringLiteral("\r\n") + kKept + run.TargetPath();
    }
    return text;
}

// What the server may read: the sources (the files, not their folders: a picture may link to
// a file beside one) and the run's folder, where it stores the target and the conversion
// copies. A bare target name is placed by the server itself: its folder too.
QStringList RunFiles(MergeRunWindow& window, const QString& target, const QString& runFolder) {
    QStringList files = {runFolder};
    if (!QFileInfo(target).isAbsolute()) {
        files << QFileInfo(target).absolutePath();
    }
    for (int i = 0; i < window.FileCount(); ++i) {
        files << SourcePath(window.FileAt(i));
    }
    return files;
}

}  // namespace

RunResult RunMerge(MergeRunWindow& window, automation::ApplicationFactory& factory,
                   automation::ServerKind server) {
    RunResult result;
    std::optional<Accepted> accepted = RunChecks(window);
    if (!accepted) {
        return result;
    }
    result.started = true;

    const automation::ScopedWhileStarting painting(factory, [&window] { window.KeepPainting(); });
    const QString target = accepted->target;
    MergeRun run(window, factory, server, std::move(*accepted));
    const automation::ScopedRunFiles runFiles(factory, RunFiles(window, target, run.RunFolder()));
    const std::optional<Failure> failure = run.Execute();
    if (const std::optional<int> stoppedAt = run.StoppedAt()) {
        window.Messages().Show(StoppedText(window, *stoppedAt, run, result), MsgIcon::Exclamation);
    } else if (failure) {
        result.failures << (failure->file.isEmpty()
                                ? failure->reason
                                : failure->file + QStringLiteral("：") + failure->reason);
        window.Messages().Show(FailureText(*failure, run), MsgIcon::Exclamation);
    } else {
        window.Messages().Information(kDone);
    }
    return result;
}

}  // namespace tobrane::merge
