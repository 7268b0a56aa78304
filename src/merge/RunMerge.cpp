#include "RunMerge.h"

#include "AheadWork.h"
#include "MergePaths.h"
#include "MergeTarget.h"
#include "automation/AutomationError.h"
#include "automation/ServerPool.h"
#include "common/MdlPublic.h"
#include "common/NoReplaceMove.h"
#include "common/PathEncoding.h"
#include "common/TempFolder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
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
// How often the run looks at the window while it waits for a helper.
constexpr std::chrono::milliseconds kWindowTick{15};
// How long the target's server waits for a helper to take a source's copy before it does
// the source itself.
constexpr qint64 kHelperGraceMs = 1000;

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
    automation::PageSetup::Page page;  // the orientation as a whole, the first section's rest
    bool read = false;                 // not when the option was off during the pre-scan
};

SourcePage ReadSourcePage(automation::Document& source) {
    SourcePage read;
    automation::PageSetup::Page& page = read.page;
    page.orientation = source.PageSetup()->Orientation();
    const auto first = source.Range(0, 0)->PageSetup();
    page.width = first->PageWidth();
    page.height = first->PageHeight();
    page.top = first->TopMargin();
    page.bottom = first->BottomMargin();
    page.left = first->LeftMargin();
    page.right = first->RightMargin();
    read.read = true;
    return read;
}

void GivePage(automation::PageSetup& setup, const SourcePage& source) {
    // Mixed orientations (Word's 9999999) give a portrait section.
    automation::PageSetup::Page page = source.page;
    page.orientation = page.orientation == automation::wdOrientLandscape
                           ? automation::wdOrientLandscape
                           : automation::wdOrientPortrait;
    if (!source.read) {
        setup.SetOrientation(page.orientation);
        return;
    }
    // In one call: each of the setters on its own makes the section a page style of its own.
    setup.SetPage(page);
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
             automation::ServerKind server, Accepted accepted, int servers)
        : window_(window),
          factory_(factory),
          kind_(server),
          session_(factory, server),
          accepted_(std::move(accepted)),
          servers_(server == automation::ServerKind::Wps ? 1 : servers) {
        tempDir_.emplace(factory_.RunsFolder());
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
    void OpenTargetToEdit();

    // With helpers: the pre-scan of every further source, on the helpers and on the run's
    // own server alike; the first failure in list order is the run's, as without them.
    void ScanOnPool(int count, bool newPage, std::vector<SourcePage>& pages);
    void ScanHere(int index);
    void ScanOnHelper(int index, automation::ServerSession& session);
    void SubmitScan(int index, bool first);
    // Then the copies made ready to insert, in list order, on the helpers only.
    void PrepareOnPool(int count);
    void PrepareOnHelper(int index, automation::ServerSession& session);
    void SubmitCopy(int index, bool first);
    // To the helpers; first: ahead of what is queued (a step handed back).
    void Queue(automation::ServerPool::Job job, bool first);
    // The file to insert for source `index`: the helper's copy, or the source itself when
    // there is none, which this server then reads as it would have without helpers.
    QString PreparedFor(int index, const QString& sourcePath);
    void EndHelpers();

    MergeRunWindow& window_;
    automation::ApplicationFactory& factory_;
    const automation::ServerKind kind_;
    automation::ServerSession session_;
    Accepted accepted_;
    const int servers_;
    std::optional<automation::ServerPool> helpers_;
    std::vector<QString> entries_;  // the list as it stood when the helpers started
    std::unique_ptr<AheadWork> scans_;
    bool scanPages_ = false;                    // the new-page option, as the pre-scan began
    std::vector<SourcePage>* pages_ = nullptr;  // what the pre-scan read, by entry
    std::vector<std::exception_ptr> scanErrors_;
    std::vector<bool> scannedHere_;
    std::unique_ptr<AheadWork> copies_;
    std::shared_ptr<const automation::InsertTarget> insertTarget_;
    std::vector<QString> prepared_;
    QString aheadFolder_;  // where the helpers put the copies: every server of the run reads it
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
        if (servers_ > 1 && window_.FileCount() > 1) {
            // They start side by side with the run's own server.
            helpers_.emplace(factory_, kind_, servers_ - 1);
        }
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
    EndHelpers();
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
    if (helpers_) {
        ScanOnPool(count, newPage, pages);
    }
    for (int i = 1; !helpers_ && i < count && i < window_.FileCount(); ++i) {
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
    if (helpers_) {
        PrepareOnPool(count);
    }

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
    } else if (copies_) {
        insertPath = PreparedFor(index, sourcePath);
    }

    if (!target_) {
        OpenTargetToEdit();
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

void MergeRun::OpenTargetToEdit() {
    if (serverTarget_.isEmpty()) {
        targetPath_ = window_.UnitedFileText();
    }
    current_ = targetPath_;
    target_ = Open(serverTarget_.isEmpty() ? targetPath_ : serverTarget_, false);
    selectionElsewhere_ = false;
}

void MergeRun::ScanOnPool(int count, bool newPage, std::vector<SourcePage>& pages) {
    entries_.assign(static_cast<std::size_t>(count), QString());
    for (int i = 1; i < count; ++i) {
        entries_[static_cast<std::size_t>(i)] = window_.FileAt(i);
    }
    scanErrors_.assign(static_cast<std::size_t>(count), nullptr);
    scannedHere_.assign(static_cast<std::size_t>(count), false);
    scanPages_ = newPage;
    pages_ = &pages;
    scans_ = std::make_unique<AheadWork>(count);
    scans_->ClaimForRun(0);  // the first entry is opened as the target
    scans_->Finish(0);
    for (int i = 1; i < count; ++i) {
        SubmitScan(i, false);
    }
    for (;;) {
        window_.ProcessEvents();
        if (window_.StopRequested()) {
            scans_->Cancel();
            throw Stopped{0};
        }
        if (const std::optional<int> i = scans_->ClaimNextForRun()) {
            ScanHere(*i);
            scans_->Finish(*i);
            continue;
        }
        if (scans_->WaitAllDone(kWindowTick)) {
            break;
        }
    }
    for (int i = 1; i < count; ++i) {
        if (scanErrors_[static_cast<std::size_t>(i)]) {
            current_ = entries_[static_cast<std::size_t>(i)];
            std::rethrow_exception(scanErrors_[static_cast<std::size_t>(i)]);
        }
    }
}

void MergeRun::ScanHere(int index) {
    const auto at = static_cast<std::size_t>(index);
    scannedHere_[at] = true;
    try {
        Refresh();
        current_ = entries_[at];
        source_ = Open(Source(current_), true);
        if (scanPages_) {
            (*pages_)[at] = ReadSourcePage(*source_);
        }
        CloseSource();
    } catch (const AutomationError& e) {
        scanErrors_[at] = std::current_exception();
        source_.reset();
        if (e.serverLost()) {
            session_.Discard();  // a later source may still need a server here
        }
    } catch (...) {
        scanErrors_[at] = std::current_exception();
        source_.reset();
    }
}

void MergeRun::SubmitScan(int index, bool first) {
    Queue(
        [this, index](automation::ServerSession& session) {
            if (scans_->ClaimForHelper(index)) {
                ScanOnHelper(index, session);
            }
        },
        first);
}

void MergeRun::Queue(automation::ServerPool::Job job, bool first) {
    if (first) {
        helpers_->SubmitFirst(std::move(job));
    } else {
        helpers_->Submit(std::move(job));
    }
}

// On a helper's thread: its own server, nothing of the window.
void MergeRun::ScanOnHelper(int index, automation::ServerSession& session) {
    const auto at = static_cast<std::size_t>(index);
    bool lost = false;
    try {
        const QString path = SourcePath(entries_[at]);
        if (!PathIsExact(path)) {
            throw StepFailed{kNotUtf8Reason};
        }
        automation::Application* app = session.App();
        if (app == nullptr) {
            lost = true;
        } else {
            const auto doc = app->Documents().Open(path, true);
            if (scanPages_) {
                (*pages_)[at] = ReadSourcePage(*doc);
            }
            doc->Close();
        }
    } catch (const AutomationError& e) {
        lost = e.serverLost();
        if (!lost) {
            scanErrors_[at] = std::current_exception();
        }
    } catch (...) {
        scanErrors_[at] = std::current_exception();
    }
    if (lost) {
        session.Discard();
        if (scans_->HandBack(index)) {
            SubmitScan(index, true);
        }
        return;
    }
    scans_->Finish(index);
}

void MergeRun::PrepareOnPool(int count) {
    OpenTargetToEdit();
    insertTarget_ = target_->InsertTarget();
    aheadFolder_ = RunFolder();
    if (aheadFolder_.isEmpty()) {
        insertTarget_.reset();  // nowhere every server of the run may read
    }
    prepared_.assign(static_cast<std::size_t>(count), QString());
    copies_ = std::make_unique<AheadWork>(count);
    for (int i = 0; i < count; ++i) {
        const QString path = i > 0 ? SourcePath(entries_[static_cast<std::size_t>(i)]) : QString();
        if (i == 0 || !insertTarget_ || NeedsConversion(targetExt_, MdlPublic::GetFileExt(path))) {
            copies_->ClaimForRun(i);  // nothing to make ready
            copies_->Finish(i);
        } else {
            SubmitCopy(i, false);
        }
    }
}

void MergeRun::SubmitCopy(int index, bool first) {
    Queue(
        [this, index](automation::ServerSession& session) {
            if (copies_->ClaimForHelper(index)) {
                PrepareOnHelper(index, session);
            }
        },
        first);
}

// On a helper's thread. Whatever goes wrong here leaves the source to the run's own server,
// which then fails it or rescues it as it would have without helpers.
void MergeRun::PrepareOnHelper(int index, automation::ServerSession& session) {
    const auto at = static_cast<std::size_t>(index);
    bool lost = false;
    try {
        automation::Application* app = session.App();
        if (app == nullptr) {
            lost = true;
        } else {
            prepared_[at] =
                app->PrepareInsert(SourcePath(entries_[at]), *insertTarget_, index, aheadFolder_);
        }
    } catch (const AutomationError& e) {
        lost = e.serverLost();
    } catch (...) {
    }
    if (lost) {
        session.Discard();
        if (copies_->HandBack(index)) {
            SubmitCopy(index, true);
        }
        return;
    }
    copies_->Finish(index);
}

QString MergeRun::PreparedFor(int index, const QString& sourcePath) {
    // The copies are queued in list order, so a helper that is free takes this one next; one
    // that no helper took in time (none started, say) is done here, by InsertFile.
    QElapsedTimer waiting;
    waiting.start();
    while (!copies_->WaitDone(index, kWindowTick)) {
        if ((copies_->LeftToRun(index) || waiting.elapsed() > kHelperGraceMs) &&
            copies_->ClaimForRun(index)) {
            copies_->Finish(index);
            break;
        }
        window_.ProcessEvents();
        StopIfAsked(index);
    }
    const auto at = static_cast<std::size_t>(index);
    if (SourcePath(entries_[at]) != sourcePath) {
        return sourcePath;  // the list changed since: the copy is of another file
    }
    if (!prepared_[at].isEmpty()) {
        return prepared_[at];
    }
    if (!scannedHere_[at]) {
        // What reading it left on the server that did (a rescued copy) is wanted here.
        source_ = Open(sourcePath, true);
        CloseSource();
    }
    return sourcePath;
}

void MergeRun::EndHelpers() {
    if (!helpers_) {
        return;
    }
    for (AheadWork* work : {scans_.get(), copies_.get()}) {
        if (work != nullptr) {
            work->Cancel();
        }
    }
    helpers_->Close();
    helpers_.reset();
    insertTarget_.reset();  // and the copies that were made for it and not inserted
}

QString MergeRun::ConvertToDocx(const QString& sourcePath) {
    if (!tempDir_) {
        tempDir_.emplace(factory_.RunsFolder());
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
                   automation::ServerKind server, int servers) {
    RunResult result;
    std::optional<Accepted> accepted = RunChecks(window);
    if (!accepted) {
        return result;
    }
    result.started = true;

    // Helpers start on threads of their own: only the run's thread paints.
    const std::thread::id runThread = std::this_thread::get_id();
    const automation::ScopedWhileStarting painting(factory, [&window, runThread] {
        if (std::this_thread::get_id() == runThread) {
            window.KeepPainting();
        }
    });
    const QString target = accepted->target;
    MergeRun run(window, factory, server, std::move(*accepted),
                 std::clamp(servers, 1, automation::kMaxServers));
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
