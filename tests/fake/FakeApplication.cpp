/*
 * Plays a word processor's automation server in memory. The objects handed to the caller are thin:
 * the state lies in an AppCore per application (open documents, one selection, one clipboard) and
 * in a World with the log, the injected faults and the settings, which applications share under
 * its mutex. Calls pass through AppCore::Enter, which logs them and may throw, before they read or
 * change a document; Quit alone logs without it. Documents are read from disk in AppCore::Load and
 * written in WriteFile. After a close, Reset or Quit, objects still held for a document throw when
 * used.
 */
#include "FakeApplication.h"

#include "automation/AutomationError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace tobrane::fake {

using automation::AutomationError;
using automation::ErrorKind;

namespace {

QString Bool(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}
QString Num(int n) {
    return QString::number(n);
}

[[noreturn]] void Throw(ErrorKind kind, const QString& detail) {
    throw AutomationError(kind, detail);
}

void RequireOrientation(int orientation) {
    if (orientation != automation::wdOrientPortrait &&
        orientation != automation::wdOrientLandscape) {
        Throw(ErrorKind::CallFailed, QStringLiteral("bad orientation %1").arg(orientation));
    }
}

// Handed-out objects hold the application and the document they belong to; a closed document
// makes them throw.
class DocObject {
public:
    DocObject(std::shared_ptr<AppCore> app, std::shared_ptr<DocState> doc)
        : app_(std::move(app)), doc_(std::move(doc)) {}

protected:
    // Returns the live content, not a copy: edits through the reference change the document for
    // every object that shares it.
    Content& Enter(const QString& name, const QString& args = {}) {
        return EnterFor(name, args, doc_->path);
    }
    // Logs under a path that need not be the document's own, for calls that concern another file.
    // The order matters: a call on a closed document is logged first; after Quit it throws
    // ServerGone from Enter, while after Close or Reset it throws CallFailed here.
    Content& EnterFor(const QString& name, const QString& args, const QString& path) {
        app_->Enter(name, args, path);
        if (!doc_->open) {
            Throw(ErrorKind::CallFailed, name + QStringLiteral(": the document is closed"));
        }
        return doc_->content;
    }

    // Shared ownership keeps both states alive after the application object is gone or the
    // document is closed, so a late call throws instead of reaching freed memory.
    std::shared_ptr<AppCore> app_;
    std::shared_ptr<DocState> doc_;
};

// start_ and end_ are copied when the object is made and do not follow later edits. For the whole
// document they are ignored and the length is read anew at each call, so text added since is
// covered too.
class FakePageSetup : public automation::PageSetup, DocObject {
public:
    // A range's page setup, or the whole document's when whole is set.
    FakePageSetup(std::shared_ptr<AppCore> app, std::shared_ptr<DocState> doc, int start, int end,
                  bool whole)
        : DocObject(std::move(app), std::move(doc)), start_(start), end_(end), whole_(whole) {}

    int Orientation() override {
        Content& c = Enter(QStringLiteral("PageSetup.Orientation"));
        return whole_ ? c.Orientation(0, c.Count()) : c.Orientation(start_, end_);
    }
    void SetOrientation(int orientation) override {
        Content& c = Enter(QStringLiteral("PageSetup.SetOrientation"), Num(orientation));
        RequireOrientation(orientation);
        if (whole_) {
            c.SetOrientation(0, c.Count(), orientation);
        } else {
            c.SetOrientation(start_, end_, orientation);
        }
    }
    // The six measures share Get and Set; each passes its log name and a pointer to its member of
    // Paper.
    double PageWidth() override {
        return Get(QStringLiteral("PageSetup.PageWidth"), &Paper::width);
    }
    void SetPageWidth(double points) override {
        Set(QStringLiteral("PageSetup.SetPageWidth"), &Paper::width, points);
    }
    double PageHeight() override {
        return Get(QStringLiteral("PageSetup.PageHeight"), &Paper::height);
    }
    void SetPageHeight(double points) override {
        Set(QStringLiteral("PageSetup.SetPageHeight"), &Paper::height, points);
    }
    double TopMargin() override { return Get(QStringLiteral("PageSetup.TopMargin"), &Paper::top); }
    void SetTopMargin(double points) override {
        Set(QStringLiteral("PageSetup.SetTopMargin"), &Paper::top, points);
    }
    double BottomMargin() override {
        return Get(QStringLiteral("PageSetup.BottomMargin"), &Paper::bottom);
    }
    void SetBottomMargin(double points) override {
        Set(QStringLiteral("PageSetup.SetBottomMargin"), &Paper::bottom, points);
    }
    double LeftMargin() override {
        return Get(QStringLiteral("PageSetup.LeftMargin"), &Paper::left);
    }
    void SetLeftMargin(double points) override {
        Set(QStringLiteral("PageSetup.SetLeftMargin"), &Paper::left, points);
    }
    double RightMargin() override {
        return Get(QStringLiteral("PageSetup.RightMargin"), &Paper::right);
    }
    void SetRightMargin(double points) override {
        Set(QStringLiteral("PageSetup.SetRightMargin"), &Paper::right, points);
    }

private:
    // The first section's.
    double Get(const QString& name, double Paper::*value) {
        // One section answers even if the range spans several: the one holding start_, or the one
        // at position 0 for the whole document.
        Content& c = Enter(name);
        return c.SectionPaper(c.SectionAt(whole_ ? 0 : start_)).*value;
    }
    void Set(const QString& name, double Paper::*value, double points) {
        Content& c = Enter(name, QString::number(points));
        // Zero is refused like a negative number, for margins too, before anything is stored. The
        // call is already logged by then.
        if (points <= 0) {
            Throw(ErrorKind::CallFailed, name + QStringLiteral(": %1").arg(points));
        }
        if (whole_) {
            c.SetPaperValue(0, c.Count(), value, points);
        } else {
            c.SetPaperValue(start_, end_, value, points);
        }
    }

    int start_;
    int end_;
    bool whole_;
};

class FakeRange : public automation::Range, DocObject {
public:
    FakeRange(std::shared_ptr<AppCore> app, std::shared_ptr<DocState> doc, int start, int end)
        : DocObject(std::move(app), std::move(doc)) {
        // Positions outside the document are pulled in, not refused. With 5 characters, 7 to 9
        // becomes 5 to 5, and 3 to 1 becomes 3 to 3, because the clamped start is the lower bound
        // for the end.
        const int count = doc_->content.Count();
        start_ = std::clamp(start, 0, count);
        end_ = std::clamp(end, start_, count);
    }

    int Start() override {
        Enter(QStringLiteral("Range.Start"));
        return start_;
    }
    int End() override {
        Enter(QStringLiteral("Range.End"));
        return end_;
    }
    QString Text() override { return Enter(QStringLiteral("Range.Text")).Text(start_, end_); }
    std::unique_ptr<automation::PageSetup> PageSetup() override {
        Enter(QStringLiteral("Range.PageSetup"));
        // Gets the positions as they are now; a later Delete or InsertFile on this range does not
        // reach it.
        return std::make_unique<FakePageSetup>(app_, doc_, start_, end_, false);
    }
    void Copy() override {
        Content& c = Enter(QStringLiteral("Range.Copy"));
        app_->clipboard = c.Slice(start_, end_);
        // The source is noted because Forget empties the clipboard when that document closes, so
        // pasting has to come before closing it.
        app_->clipboardSource = doc_;
    }
    void Delete() override {
        Content& c = Enter(QStringLiteral("Range.Delete"));
        c.Delete(start_, end_);
        // The range shrinks to an insertion point where the text was, held within the shortened
        // document.
        end_ = start_ = std::min(start_, c.Count());
    }
    void InsertFile(const QString& fileName) override {
        Content& c = EnterFor(QStringLiteral("Range.InsertFile"), fileName, fileName);
        // Loaded before the old text is deleted: a missing, unreadable or protected file throws
        // here and leaves the document as it was.
        Content inserted = app_->Load(fileName);
        // The whole file, its final paragraph mark included, as Word inserts it.
        c.Delete(start_, end_);
        // Read after the deletion, which can remove section breaks, and before the insertion,
        // which can add some.
        const int section = c.SectionAt(start_);
        const int held = c.SectionOrientation(section);
        const Paper heldPaper = c.SectionPaper(section);
        // Has to precede the move of inserted.chars below, since the section breaks are among
        // those characters.
        const int sections = inserted.SectionCount();
        end_ = c.Insert(start_, std::move(inserted.chars));
        // For a file of 3 sections put into section 0, section 0 gets the held setup, section 1
        // keeps what its own break says, and section 2, which also holds the text behind the
        // insertion, gets the file's final setup. A file of one section brings no break, so
        // nothing is adjusted.
        if (sections > 1) {
            // The file's first section takes the setup of the section it goes into, its last
            // keeps its own, as the section that now ends after it.
            c.SetSectionOrientation(section, held);
            c.SetSectionPaper(section, heldPaper);
            c.SetSectionOrientation(section + sections - 1, inserted.finalOrientation);
            c.SetSectionPaper(section + sections - 1, inserted.finalPaper);
        }
    }

private:
    int start_ = 0;
    int end_ = 0;
};

class FakeCharacters : public automation::Characters, DocObject {
public:
    using DocObject::DocObject;
    int Count() override { return Enter(QStringLiteral("Characters.Count")).Count(); }
    // Indexes count from 1 while positions count from 0: Item(3) is the range 2 to 3. Unlike
    // Document.Range, an index outside the document throws.
    std::unique_ptr<automation::Range> Item(int index) override {
        Content& c = Enter(QStringLiteral("Characters.Item"), Num(index));
        if (index < 1 || index > c.Count()) {
            Throw(ErrorKind::CallFailed, QStringLiteral("no character %1").arg(index));
        }
        return std::make_unique<FakeRange>(app_, doc_, index - 1, index);
    }
};

class FakeList : public automation::List, DocObject {
public:
    FakeList(std::shared_ptr<AppCore> app, std::shared_ptr<DocState> doc, int list)
        : DocObject(std::move(app), std::move(doc)), list_(list) {}
    void ConvertNumbersToText() override {
        Enter(QStringLiteral("List.ConvertNumbersToText")).ConvertNumbersToText(list_);
    }

private:
    int list_;
};

// The lists as they were when the collection was taken, as the real backend hands them out:
// converting one does not move the others' indexes.
class FakeLists : public automation::Lists, DocObject {
public:
    FakeLists(std::shared_ptr<AppCore> app, std::shared_ptr<DocState> doc)
        : DocObject(std::move(app), std::move(doc)), lists_(doc_->content.Lists()) {}
    // Fixed for this collection: after one of three lists is converted it still gives 3, so a loop
    // from 1 to Count() stays valid.
    int Count() override {
        Enter(QStringLiteral("Lists.Count"));
        return static_cast<int>(lists_.size());
    }
    std::unique_ptr<automation::List> Item(int index) override {
        Enter(QStringLiteral("Lists.Item"), Num(index));
        if (index < 1 || index > static_cast<int>(lists_.size())) {
            Throw(ErrorKind::CallFailed, QStringLiteral("no list %1").arg(index));
        }
        return std::make_unique<FakeList>(app_, doc_, lists_[index - 1]);
    }

private:
    std::vector<int> lists_;
};

// Checks the folder first, then writes through QSaveFile, which puts the new bytes in place only
// on commit; a failed write leaves an earlier file as it was.
void WriteFile(const QString& path, const Content& content) {
    const QFileInfo info(path);
    if (info.isDir() || !info.dir().exists()) {
        Throw(ErrorKind::WriteFailed, QStringLiteral("cannot write ") + path);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content.Serialize()) < 0 || !file.commit()) {
        Throw(ErrorKind::WriteFailed, QStringLiteral("cannot write ") + path);
    }
}

class FakeDocument : public automation::Document, DocObject {
public:
    using DocObject::DocObject;

    // The log shows fileName as passed and carries the resolved target as the call's path. Without
    // a format the document keeps the one it has.
    void SaveAs(const QString& fileName, std::optional<int> fileFormat) override {
        const QString target = app_->Absolute(fileName);
        EnterFor(QStringLiteral("Document.SaveAs"),
                 fileFormat ? fileName + ',' + Num(*fileFormat) : fileName, target);
        if (fileFormat && *fileFormat != automation::wdFormatDocument &&
            *fileFormat != automation::wdFormatXMLDocument) {
            Throw(ErrorKind::CallFailed, QStringLiteral("unknown format %1").arg(*fileFormat));
        }
        // Works on a copy, so that a failed write leaves the open document's format, path and
        // read-only state untouched. The fake:: is needed because the method Content() hides the
        // type inside this class.
        fake::Content saved = doc_->content;
        if (fileFormat) {
            saved.format = fileFormat;
        }
        WriteFile(target, saved);
        // From here on the document is the new file: a later Save writes to target, even if the
        // document was opened read-only.
        doc_->content.format = saved.format;
        doc_->path = target;
        doc_->readOnly = false;
    }
    void Save() override {
        Enter(QStringLiteral("Document.Save"));
        Store();
    }
    // No argument counts as false and is logged without parentheses. When saving fails, Store
    // throws before the document is marked closed, so it stays open and can be closed again.
    void Close(std::optional<bool> saveChanges) override {
        Enter(QStringLiteral("Document.Close"), saveChanges ? Bool(*saveChanges) : QString());
        if (saveChanges.value_or(false)) {
            Store();
        }
        doc_->open = false;
        app_->Forget(*doc_);
    }
    void Select() override {
        fake::Content& c = Enter(QStringLiteral("Document.Select"));
        app_->Select(doc_, 0, c.Count());
    }
    std::unique_ptr<automation::Range> Range(int start, int end) override {
        Enter(QStringLiteral("Document.Range"), Num(start) + ',' + Num(end));
        return std::make_unique<FakeRange>(app_, doc_, start, end);
    }
    std::unique_ptr<automation::Range> Content() override {
        const int count = Enter(QStringLiteral("Document.Content")).Count();
        return std::make_unique<FakeRange>(app_, doc_, 0, count);
    }
    std::unique_ptr<automation::PageSetup> PageSetup() override {
        Enter(QStringLiteral("Document.PageSetup"));
        return std::make_unique<FakePageSetup>(app_, doc_, 0, 0, true);
    }
    std::unique_ptr<automation::Characters> Characters() override {
        Enter(QStringLiteral("Document.Characters"));
        return std::make_unique<FakeCharacters>(app_, doc_);
    }
    std::unique_ptr<automation::Lists> Lists() override {
        Enter(QStringLiteral("Document.Lists"));
        // The collection reads the lists at once, so lists changed after this call show up only in
        // a fresh Lists().
        return std::make_unique<FakeLists>(app_, doc_);
    }
    QString FullName() override {
        Enter(QStringLiteral("Document.FullName"));
        return doc_->path;
    }
    std::shared_ptr<const automation::InsertTarget> InsertTarget() override {
        Enter(QStringLiteral("Document.InsertTarget"));
        // PrepareInsert ignores the target it is given, so an empty one is enough.
        return std::make_shared<const automation::InsertTarget>();
    }
    // The fake's walk costs nothing: another server that adopts it walks all the same.
    std::shared_ptr<const automation::PageWalk> PageWalk() override {
        Enter(QStringLiteral("Document.PageWalk"));
        return std::make_shared<const automation::PageWalk>();
    }
    void AdoptPageWalk(const automation::PageWalk&) override {
        Enter(QStringLiteral("Document.AdoptPageWalk"));
    }

private:
    void Store() {
        // SaveAs clears readOnly, so a document opened read-only can be stored here once it has
        // been saved that way.
        if (doc_->readOnly) {
            Throw(ErrorKind::WriteFailed,
                  QStringLiteral("opened read-only, cannot save ") + doc_->path);
        }
        WriteFile(doc_->path, doc_->content);
    }
};

class FakeDocuments : public automation::Documents {
public:
    // The weak pointer becomes a shared one for each opened document, which can then outlive the
    // application object. FakeApplication owns the core, so lock() succeeds as long as that
    // application exists.
    explicit FakeDocuments(AppCore& app, const std::shared_ptr<AppCore>& shared)
        : app_(app), shared_(shared) {}

    std::shared_ptr<automation::Document> Open(const QString& fileName, bool readOnly) override {
        const QString path = app_.Absolute(fileName);
        app_.Enter(QStringLiteral("Documents.Open"),
                   readOnly ? fileName + QStringLiteral(",ro") : fileName, path);
        auto doc = std::make_shared<DocState>();
        // Load throws before the document is registered, so a failed open changes neither the open
        // documents nor the selection.
        doc->content = app_.Load(fileName);
        doc->path = path;
        doc->readOnly = readOnly;
        // Tracking is switched off in memory; the file itself changes when the document is next
        // saved over it. The path is noted in the World, which other applications use too, hence
        // the lock.
        if (doc->content.trackChanges) {
            doc->content.trackChanges = false;
            const std::lock_guard lock(app_.world->mutex);
            app_.world->trackingSwitchedOff << path;
        }
        app_.docs.push_back(doc);
        // The newest document takes over the selection, with the insertion point at its start.
        app_.Select(doc, 0, 0);
        return std::make_shared<FakeDocument>(shared_.lock(), doc);
    }

private:
    AppCore& app_;
    std::weak_ptr<AppCore> shared_;
};

// Works on whichever document was opened or selected last, as the selection is held once per
// application in AppCore. Positions are offsets into that document's characters, and each method
// here leaves selStart at or before selEnd.
class FakeSelection : public automation::Selection {
public:
    explicit FakeSelection(AppCore& app) : app_(app) {}

    int Start() override {
        Enter(QStringLiteral("Selection.Start"));
        return app_.selStart;
    }
    void SetStart(int position) override {
        Content& c = Enter(QStringLiteral("Selection.SetStart"), Num(position));
        app_.selStart = c.Clamp(position);
        // Moving the start past the end drags the end along: in a long enough document, 2 to 4
        // with a new start of 6 becomes 6 to 6.
        app_.selEnd = std::max(app_.selEnd, app_.selStart);
    }
    int End() override {
        Enter(QStringLiteral("Selection.End"));
        return app_.selEnd;
    }
    void Collapse(int direction) override {
        Enter(QStringLiteral("Selection.Collapse"), Num(direction));
        if (direction == automation::wdCollapseEnd) {
            app_.selStart = app_.selEnd;
        } else {
            app_.selEnd = app_.selStart;
        }
    }
    void WholeStory() override {
        Content& c = Enter(QStringLiteral("Selection.WholeStory"));
        app_.selStart = 0;
        app_.selEnd = c.Count();
    }
    void Delete(int unit, int count) override {
        Content& c = Enter(QStringLiteral("Selection.Delete"), Num(unit) + ',' + Num(count));
        if (unit != automation::wdCharacter) {
            Throw(ErrorKind::CallFailed, QStringLiteral("unit %1 not supported").arg(unit));
        }
        // A selected stretch is deleted whole and count is not used. With nothing selected, the
        // characters after the insertion point go: at 3 with count 2 that is 3 to 5. A negative
        // count is taken as 0.
        if (app_.selEnd > app_.selStart) {
            c.Delete(app_.selStart, app_.selEnd);
        } else {
            c.Delete(app_.selStart, app_.selStart + std::max(count, 0));
        }
        // Held in front of the last character, so the insertion point does not end up behind the
        // final paragraph mark.
        app_.selEnd = app_.selStart = std::min(app_.selStart, c.Count() - 1);
    }
    void Paste() override {
        Content& c = Enter(QStringLiteral("Selection.Paste"));
        // Checked before the deletion, so a paste with an empty clipboard keeps the selected text.
        if (!app_.clipboard) {
            Throw(ErrorKind::CallFailed, QStringLiteral("nothing to paste"));
        }
        c.Delete(app_.selStart, app_.selEnd);
        // The clipboard stays filled, so the same text can be pasted again.
        app_.selEnd = app_.selStart = c.Insert(app_.selStart, *app_.clipboard);
    }
    void EndKey(int unit) override {
        Content& c = Enter(QStringLiteral("Selection.EndKey"), Num(unit));
        if (unit != automation::wdStory) {
            Throw(ErrorKind::CallFailed, QStringLiteral("unit %1 not supported").arg(unit));
        }
        // Before the final paragraph mark, as Word puts the insertion point.
        app_.selEnd = app_.selStart = c.Count() - 1;
    }
    void InsertBreak(int type) override {
        Content& c = Enter(QStringLiteral("Selection.InsertBreak"), Num(type));
        if (type != automation::wdSectionBreakNextPage) {
            Throw(ErrorKind::CallFailed, QStringLiteral("break %1 not supported").arg(type));
        }
        c.Delete(app_.selStart, app_.selEnd);
        // As the real backend does it: the paragraph ends, and a new one opens the new section
        // on a new page; the break reads "\r\f".
        Char brk{kPageBreak};
        // Looked up after the deletion, which may have removed a break. The new break carries the
        // setup of the section it splits, so both parts keep the same orientation and paper until
        // one is changed.
        brk.sectionEnd = c.SectionOrientation(c.SectionAt(app_.selStart));
        brk.paper = c.SectionPaper(c.SectionAt(app_.selStart));
        app_.selEnd = app_.selStart = c.Insert(app_.selStart, {Char{kParagraphMark}, brk});
    }

private:
    // The path is empty when no document holds the selection; the call is logged all the same, and
    // SelectionDoc throws afterwards.
    Content& Enter(const QString& name, const QString& args = {}) {
        const auto doc = app_.selectionDoc.lock();
        app_.Enter(name, args, doc ? doc->path : QString());
        return app_.SelectionDoc().content;
    }

    AppCore& app_;
};

class FakeBrowser : public automation::Browser {
public:
    explicit FakeBrowser(AppCore& app) : app_(app) {}

    void SetTarget(int target) override {
        app_.Enter(QStringLiteral("Browser.SetTarget"), Num(target));
        if (target != automation::wdBrowsePage) {
            Throw(ErrorKind::CallFailed, QStringLiteral("target %1 not supported").arg(target));
        }
        app_.browseTarget = target;
    }
    // Jumps to the first page start strictly behind selStart: with starts 0, 3 and 9, a selection
    // at 3 moves to 9. A caller can tell the last page by Selection.Start not changing.
    void Next() override {
        const auto doc = app_.selectionDoc.lock();
        app_.Enter(QStringLiteral("Browser.Next"), {}, doc ? doc->path : QString());
        const Content& c = app_.SelectionDoc().content;
        for (const int start : c.PageStarts()) {
            if (start > app_.selStart) {
                app_.selEnd = app_.selStart = start;
                return;
            }
        }
        // The last page: Word leaves the selection where it is.
    }

private:
    AppCore& app_;
};

// The options change nothing in the fake; each setter is there for its log entry and for faults
// injected on its name.
class FakeOptions : public automation::Options {
public:
    explicit FakeOptions(AppCore& app) : app_(app) {}
    void SetCheckGrammarAsYouType(bool on) override {
        app_.Enter(QStringLiteral("Options.SetCheckGrammarAsYouType"), Bool(on));
    }
    void SetCheckGrammarWithSpelling(bool on) override {
        app_.Enter(QStringLiteral("Options.SetCheckGrammarWithSpelling"), Bool(on));
    }
    void SetSaveNormalPrompt(bool on) override {
        app_.Enter(QStringLiteral("Options.SetSaveNormalPrompt"), Bool(on));
    }
    void SetSuggestSpellingCorrections(bool on) override {
        app_.Enter(QStringLiteral("Options.SetSuggestSpellingCorrections"), Bool(on));
    }
    void SetCheckSpellingAsYouType(bool on) override {
        app_.Enter(QStringLiteral("Options.SetCheckSpellingAsYouType"), Bool(on));
    }

private:
    AppCore& app_;
};

class FakeApplication : public automation::Application {
public:
    // core_ is declared first and so initialized first, which the other members need: they keep
    // references to *core_. The core must not be null.
    explicit FakeApplication(std::shared_ptr<AppCore> core)
        : core_(std::move(core)),
          documents_(*core_, core_),
          selection_(*core_),
          browser_(*core_),
          options_(*core_) {}

    automation::Documents& Documents() override { return documents_; }
    automation::Selection& Selection() override { return selection_; }
    automation::Browser& Browser() override { return browser_; }
    automation::Options& Options() override { return options_; }
    void SetDisplayAlerts(int level) override {
        core_->Enter(QStringLiteral("Application.SetDisplayAlerts"), Num(level));
    }
    void SetScreenUpdating(bool on) override {
        core_->Enter(QStringLiteral("Application.SetScreenUpdating"), Bool(on));
    }
    void SetAutomationSecurity(int level) override {
        core_->Enter(QStringLiteral("Application.SetAutomationSecurity"), Num(level));
    }
    QString Path() override {
        core_->Enter(QStringLiteral("Application.Path"));
        return core_->world->config.path;
    }
    QString StartupPath() override {
        core_->Enter(QStringLiteral("Application.StartupPath"));
        return core_->world->config.startupPath;
    }
    // The fake inserts files as they are: making one ready is reading it, and the file to
    // insert is the file itself.
    QString PrepareInsert(const QString& fileName, const automation::InsertTarget&, int,
                          const QString&) override {
        core_->Enter(QStringLiteral("Application.PrepareInsert"), fileName,
                     core_->Absolute(fileName));
        // The result is dropped; the call is made for its exceptions, so a missing or protected
        // file is reported here and not first at InsertFile.
        core_->Load(fileName);
        return fileName;
    }
    // Logged; false for a server that died or quit. The documents still open are closed.
    bool Reset() override {
        try {
            core_->Enter(QStringLiteral("Application.Reset"));
        } catch (const automation::AutomationError&) {
            // An injected fault on this call ends here as well, whatever its kind, and the
            // documents then stay as they are.
            return false;
        }
        // Locked only now, because Enter takes the same mutex itself.
        const std::lock_guard lock(core_->world->mutex);
        for (const auto& doc : core_->docs) {
            doc->open = false;
        }
        core_->docs.clear();
        core_->selectionDoc.reset();
        core_->clipboard.reset();
        core_->clipboardSource.reset();
        return true;
    }
    // Goes around Enter, so it works on a dead server, runs no onCall callback and meets no
    // injected fault. A second Quit is logged again but not counted again, and other logged calls
    // after it throw ServerGone.
    void Quit() override {
        const std::lock_guard lock(core_->world->mutex);
        core_->world->log.Append(Call{QStringLiteral("Application.Quit"), {}, {}, core_->number});
        if (!core_->quit) {
            core_->quit = true;
            ++core_->world->quit;
        }
        core_->dead = true;
        for (const auto& doc : core_->docs) {
            doc->open = false;
        }
        core_->docs.clear();
        core_->selectionDoc.reset();
    }

private:
    std::shared_ptr<AppCore> core_;
    FakeDocuments documents_;
    FakeSelection selection_;
    FakeBrowser browser_;
    FakeOptions options_;
};

}  // namespace

// Logs the call, runs the callback, checks for a dead server and applies the injected faults, in
// that order. A call that fails is therefore in the log too.
void AppCore::Enter(const QString& name, const QString& args, const QString& path) {
    std::unique_lock lock(world->mutex);
    world->log.Append(Call{name, args, path, number});
    if (world->config.onCall) {
        // Without the lock: the callback may take its time (a slow disk) while the other
        // applications go on.
        const Call call = world->log.Calls().back();
        // The call and the callback are copies made under the lock: once it is released, another
        // thread may append to the log, which can move its entries and leave a reference dangling.
        const auto onCall = world->config.onCall;
        lock.unlock();
        onCall(call);
        lock.lock();
    }
    // Checked once the lock is back, since the server may have died during the callback.
    if (dead) {
        Throw(ErrorKind::ServerGone, name + QStringLiteral(": the server is gone"));
    }
    for (World::Rule& rule : world->rules) {
        // A rule without pathContains matches the call for any file. seen counts matching calls
        // only, over all applications that share the World.
        if (rule.fault.call != name ||
            (!rule.fault.pathContains.isEmpty() && !path.contains(rule.fault.pathContains))) {
            continue;
        }
        ++rule.seen;
        // Occurrence 0 fails each matching call. With 2, the first match passes, the second throws
        // and the third passes again. Rules after the one that throws do not count the call.
        if (rule.fault.occurrence != 0 && rule.seen != rule.fault.occurrence) {
            continue;
        }
        // A throwaway error answers whether this kind means a lost server; if so, later calls
        // throw ServerGone even when no rule matches them.
        if (AutomationError(rule.fault.kind, {}).serverLost()) {
            dead = true;
        }
        Throw(rule.fault.kind, name + QStringLiteral(": injected failure"));
    }
}

// The selection does not keep its document alive, so the document may be gone or closed by now.
DocState& AppCore::SelectionDoc() {
    const auto doc = selectionDoc.lock();
    if (!doc || !doc->open) {
        Throw(ErrorKind::CallFailed, QStringLiteral("no document holds the selection"));
    }
    return *doc;
}

void AppCore::Select(const std::shared_ptr<DocState>& doc, int start, int end) {
    selectionDoc = doc;
    selStart = start;
    selEnd = end;
}

// No other document inherits the selection: if the closed one held it, selection calls throw until
// Open or Document.Select sets a new one.
void AppCore::Forget(const DocState& doc) {
    std::erase_if(docs, [&](const auto& d) { return d.get() == &doc; });
    const auto selected = selectionDoc.lock();
    if (selected.get() == &doc) {
        selectionDoc.reset();
    }
    // Text copied from another document stays on the clipboard.
    if (clipboardSource.lock().get() == &doc) {
        clipboard.reset();
        clipboardSource.reset();
    }
}

Content AppCore::Load(const QString& path) const {
    const QString absolute = Absolute(path);
    const QFileInfo info(absolute);
    // A folder counts as missing, not as unreadable.
    if (!info.exists() || info.isDir()) {
        Throw(ErrorKind::FileMissing, QStringLiteral("no such file: ") + path);
    }
    // A pipe or a device is there but is no document, as the real backend sees it.
    if (!info.isFile()) {
        Throw(ErrorKind::Unreadable, QStringLiteral("not a regular file: ") + path);
    }
    // Just regular files get this far; opening a pipe could block until something writes to it.
    QFile file(absolute);
    if (!file.open(QIODevice::ReadOnly)) {
        Throw(ErrorKind::Unreadable, QStringLiteral("cannot read ") + path);
    }
    std::optional<Content> content = Content::Parse(file.readAll());
    if (!content) {
        Throw(ErrorKind::Unreadable, QStringLiteral("not a document: ") + path);
    }
    if (content->passwordProtected) {
        Throw(ErrorKind::PasswordProtected, QStringLiteral("password asked for ") + path);
    }
    return *content;
}

// An absolute or empty path comes back unchanged, without cleaning. With a default folder of
// /work, ./a.docx becomes /work/a.docx and ../t/a.docx becomes /t/a.docx.
QString AppCore::Absolute(const QString& path) const {
    if (path.isEmpty() || QFileInfo(path).isAbsolute()) {
        return path;
    }
    const QString folder =
        world->config.defaultFolder.isEmpty() ? QDir::currentPath() : world->config.defaultFolder;
    return QDir::cleanPath(QDir(folder).absoluteFilePath(path));
}

// FakeApplication sits in the unnamed namespace, so other source files can create one only through
// this function and see it as the interface.
std::unique_ptr<automation::Application> MakeApplication(std::shared_ptr<AppCore> core) {
    return std::make_unique<FakeApplication>(std::move(core));
}

}  // namespace tobrane::fake
