/*
 * Implements the Range, Characters and Document objects over one shared OpenDocument, which each
 * of them keeps alive. They call RequireOpen before working, and Close sets the flag that ends
 * their use. Text, copies, deletions and stores run inside the workspace link's Guarded call.
 * Select and Close also change the workspace's current document, selection and view position,
 * which all the documents of a server share. Both ways of saving meet in Store: SaveAs has the
 * server write straight to the new path, while Save writes a temporary file and renames it over
 * the old one.
 */
#include "LoDocument.h"

#include "LoCopyPaste.h"
#include "LoErrors.h"
#include "LoFileForInsert.h"
#include "LoInsertAhead.h"
#include "LoInsertFile.h"
#include "LoLists.h"
#include "LoPageSetup.h"
#include "LoTextEdits.h"
#include "LoWord97Lists.h"
#include "StoreLeftovers.h"
#include "UnoHelpers.h"

#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>

namespace tobrane::automation::libreoffice {

namespace {

// A pair of plain offsets into the body, half-open: start_ is inside the range, end_ is not. Edits
// made through other objects do not move the offsets, so a range held across such an edit may
// cover different text afterwards.
class LoRange : public Range {
public:
    LoRange(std::shared_ptr<OpenDocument> doc, int start, int end)
        : doc_(std::move(doc)), start_(start), end_(end) {}

    int Start() override {
        doc_->RequireOpen("Range.Start");
        return start_;
    }
    int End() override {
        doc_->RequireOpen("Range.End");
        return end_;
    }
    QString Text() override {
        QString text;
        Guarded("Range.Text", [&] { text = doc_->BodyPositions().Text(start_, end_); });
        return text;
    }
    // The type is qualified because inside this class the bare name PageSetup means the method.
    // The same goes for the methods of LoDocument that are named after the type they return.
    std::unique_ptr<automation::PageSetup> PageSetup() override {
        doc_->RequireOpen("Range.PageSetup");
        return MakeRangePageSetup(doc_, start_, end_);
    }
    void Copy() override {
        Guarded("Range.Copy", [&] { CopyRange(*doc_, start_, end_); });
    }
    // Collapses the range to its start once the text is gone. The minimum matters when the
    // deletion reached the end of the body: if the range began at 90 and the body now ends at 89,
    // both offsets become 89 instead of pointing past the end.
    void Delete() override {
        Guarded("Range.Delete", [&] {
            doc_->DeleteRange(start_, end_);
            end_ = start_ = std::min(start_, doc_->BodyPositions().End());
        });
    }
    // Not wrapped in Guarded here, unlike Copy and Delete. The qualified name selects the free
    // function; without it the call would find this method.
    void InsertFile(const QString& fileName) override {
        doc_->RequireOpen("Range.InsertFile");
        libreoffice::InsertFile(*doc_, start_, end_, fileName);
    }

private:
    // The open check comes first, so that a closed document is refused before anything is sent to
    // the server. The name in what labels both the check and the call.
    void Guarded(const char* what, const std::function<void()>& call) {
        doc_->RequireOpen(what);
        doc_->workspace.link.Guarded(QString::fromLatin1(what), call);
    }

    std::shared_ptr<OpenDocument> doc_;
    int start_;
    int end_;
    bool passwordAsked_ = false;  // by the last file InsertFile loaded
};

// Characters count from 1 while range offsets count from 0, so Item(1) is the range [0, 1) and, in
// a body of 10, Item(10) is [9, 10). The count is the body's end alone, without the pages of
// endnotes that Document::Range adds.
class LoCharacters : public Characters {
public:
    explicit LoCharacters(std::shared_ptr<OpenDocument> doc) : doc_(std::move(doc)) {}
    int Count() override {
        doc_->RequireOpen("Characters.Count");
        int count = 0;
        doc_->workspace.link.Guarded(QStringLiteral("Characters.Count"),
                                     [&] { count = doc_->BodyPositions().End(); });
        return count;
    }
    // Counts anew on each call, so the check uses the body's present length. In an empty body no
    // index is valid, and Item(1) throws as well.
    std::unique_ptr<automation::Range> Item(int index) override {
        const int count = Count();
        if (index < 1 || index > count) {
            throw AutomationError(ErrorKind::CallFailed,
                                  QStringLiteral("Characters.Item(%1): out of range").arg(index));
        }
        return MakeRange(doc_, index - 1, index);
    }

private:
    std::shared_ptr<OpenDocument> doc_;
};

class LoDocument : public Document {
public:
    explicit LoDocument(std::shared_ptr<OpenDocument> core) : core_(std::move(core)) {}

    // Picks the filter, checks the folder, prepares the text and stores. The path, filter and
    // read-only flag of the document change only after the store has succeeded, so a failed save
    // leaves them describing the file it came from.
    void SaveAs(const QString& fileName, std::optional<int> fileFormat) override {
        core_->RequireOpen("SaveAs");
        QString filter = core_->filter;
        // Word 6 and Word 95 files are read but not written: their own format is Word 97's.
        if (filter.startsWith(QStringLiteral("MS WinWord")) ||
            filter.startsWith(QStringLiteral("MS Word 95"))) {
            filter = QString::fromLatin1(kWord97Filter);
        }
        // An explicit format overrides the document's own filter. Only two formats are known here;
        // another value throws before the document or the disk is touched.
        if (fileFormat) {
            if (*fileFormat == wdFormatDocument) {
                filter = QString::fromLatin1(kWord97Filter);
            } else if (*fileFormat == wdFormatXMLDocument) {
                filter = QString::fromLatin1(kWord2007Filter);
            } else {
                throw AutomationError(ErrorKind::CallFailed,
                                      QStringLiteral("SaveAs: file format %1").arg(*fileFormat));
            }
        }
        const QString path = QFileInfo(fileName).absoluteFilePath();
        const QFileInfo folder(QFileInfo(path).absolutePath());
        // Found out here, a bad folder gives a clear WriteFailed error before the document is
        // edited and before the server is asked to store.
        if (!folder.isDir() || !folder.isWritable()) {
            throw AutomationError(
                ErrorKind::WriteFailed,
                QStringLiteral("SaveAs %1: the folder cannot be written").arg(path));
        }
        // Has to be asked before the preparations below, which may edit the document themselves.
        // Those edits are the save's own and should not make an untouched document count as
        // changed. An empty string means that it was edited.
        const QString loadedFrom = Unedited() ? core_->path : QString();
        core_->workspace.link.Guarded(QStringLiteral("SaveAs %1").arg(path), [&] {
            // Both preparations return how many places they changed, and Edited is called only
            // when that is above zero. The list step is for the Word 97 filter alone, so it
            // depends on the final choice of filter.
            if (FreezeTargetlessReferences(core_->model) > 0) {
                core_->Edited();
            }
            if (filter == QLatin1String(kWord97Filter) &&
                KeepListsApartForWord97(core_->model) > 0) {
                core_->Edited();
            }
        });
        Store(QStringLiteral("SaveAs %1").arg(path), path, filter, true);
        auto& copies = core_->workspace.plainCopies;
        const QFileInfo saved(path);
        // Records that the new file holds the unedited content of the old one, with its size and
        // time as written. Saving onto the same path, or when the old file no longer exists, gives
        // no such pair, and an older entry for the path must go because the file has just been
        // replaced.
        if (!loadedFrom.isEmpty() && loadedFrom != path && QFileInfo(loadedFrom).isFile()) {
            copies[path] = {loadedFrom, saved.size(), saved.lastModified()};
        } else {
            copies.erase(path);
        }
        core_->path = path;
        core_->filter = filter;
        // A save-as gives even a document opened read-only a file of its own, so Save is allowed
        // from here on.
        core_->readOnly = false;
    }

    void Save() override {
        core_->RequireOpen("Save");
        if (core_->readOnly) {
            throw AutomationError(ErrorKind::WriteFailed,
                                  QStringLiteral("Save %1: opened read-only").arg(core_->path));
        }
        // The server refuses to write over the file a document loaded read-only now stands
        // for, even after a save-as: write a copy beside it and move it into place.
        const QFileInfo info(core_->path);
        // Created in the target's own folder, so that the rename stays within one file system and
        // replaces the old file in a single step. Until setAutoRemove(false) below, each early
        // exit deletes the temporary file.
        QTemporaryFile temporary(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                 QStringLiteral(".XXXXXX"));
        if (!temporary.open()) {
            throw AutomationError(
                ErrorKind::WriteFailed,
                QStringLiteral("Save %1: %2").arg(core_->path, temporary.errorString()));
        }
        // Closing keeps the file and its name; the server then writes to it by path.
        temporary.close();
        Store(QStringLiteral("Save %1").arg(core_->path), temporary.fileName(), core_->filter,
              false);
        // A temporary file is created for its owner alone. The old file's permissions carry over
        // to the new one; if the old file has gone, the owner may read and write and everyone else
        // on the usual terms may read.
        const auto permissions = info.exists() ? QFile::permissions(core_->path)
                                               : QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ReadGroup | QFile::ReadOther;
        QFile::setPermissions(temporary.fileName(), permissions);
        if (::rename(QFile::encodeName(temporary.fileName()).constData(),
                     QFile::encodeName(core_->path).constData()) != 0) {
            throw AutomationError(
                ErrorKind::WriteFailed,
                QStringLiteral("Save %1: %2")
                    .arg(core_->path, QString::fromLocal8Bit(std::strerror(errno))));
        }
        // After the rename the temporary name no longer exists, so there is nothing left to
        // remove.
        temporary.setAutoRemove(false);
    }

    // Saving comes first: if it throws, the document is still open and registered. No value for
    // saveChanges means closing without saving.
    void Close(std::optional<bool> saveChanges) override {
        core_->RequireOpen("Close");
        if (saveChanges.value_or(false)) {
            Save();
        }
        Workspace& workspace = core_->workspace;
        workspace.DropClipboardOf(core_.get());
        // Set before the server call, so that the object counts as closed even if that call fails.
        // The core_ pointer still keeps the OpenDocument alive after it leaves the list.
        core_->closed = true;
        std::erase(workspace.open, core_);
        const bool wasCurrent = workspace.current == core_;
        if (wasCurrent) {
            workspace.current.reset();
            workspace.viewPos = -1;
        }
        workspace.link.Guarded(QStringLiteral("Close %1").arg(core_->path),
                               [&] { CloseOrDispose(core_->component); });
    }

    // The selection runs from 0 to the end that WalkEnd reports. The workspace is changed only
    // after that call returns, so a failure leaves the previous selection in place. The view
    // position is reset only on a change of document.
    void Select() override {
        core_->RequireOpen("Select");
        Workspace& workspace = core_->workspace;
        int end = 0;
        workspace.link.Guarded(QStringLiteral("Select"), [&] { end = core_->WalkEnd(); });
        if (workspace.current != core_) {
            workspace.viewPos = -1;
        }
        workspace.current = core_;
        workspace.selStart = 0;
        workspace.selEnd = end;
    }

    std::unique_ptr<automation::Range> Range(int start, int end) override {
        core_->RequireOpen("Range");
        int count = 0;
        // Past the body's end: pages of endnotes alone, as the last page walk found them.
        core_->workspace.link.Guarded(QStringLiteral("Range"), [&] {
            // With a body that ends at 500 and 2 walked note pages, offsets up to 502 are
            // accepted.
            count = core_->BodyPositions().End() + core_->WalkedNotePages();
        });
        // The start is clamped first and then bounds the end, so a range never runs backwards.
        // With a count of 100, (-5, 250) becomes [0, 100) and (80, 20) becomes the empty range at
        // 80.
        start = std::clamp(start, 0, count);
        end = std::clamp(end, start, count);
        return MakeRange(core_, start, end);
    }

    // The large end is cut down to the real one by the clamp in Range.
    std::unique_ptr<automation::Range> Content() override { return Range(0, INT32_MAX); }

    std::unique_ptr<automation::PageSetup> PageSetup() override {
        core_->RequireOpen("PageSetup");
        return MakeDocumentPageSetup(core_);
    }

    std::unique_ptr<automation::Characters> Characters() override {
        core_->RequireOpen("Characters");
        return std::make_unique<LoCharacters>(core_);
    }

    std::unique_ptr<automation::Lists> Lists() override {
        core_->RequireOpen("Lists");
        return MakeLists(core_);
    }

    QString FullName() override {
        core_->RequireOpen("FullName");
        return core_->path;
    }

    // Takes the names and the filter as they are now, in an object of its own.
    // LoDocuments::PrepareInsert casts it back to LoInsertTarget.
    std::shared_ptr<const automation::InsertTarget> InsertTarget() override {
        core_->RequireOpen("InsertTarget");
        auto target = std::make_shared<LoInsertTarget>();
        core_->workspace.link.Guarded(QStringLiteral("InsertTarget"), [&] {
            target->names = PageAndListStyleNames(core_->model);
            target->filter = core_->filter;
        });
        return target;
    }

    std::shared_ptr<const automation::PageWalk> PageWalk() override {
        core_->RequireOpen("PageWalk");
        return core_->TakePageWalk();
    }

    void AdoptPageWalk(const automation::PageWalk& walk) override {
        core_->RequireOpen("AdoptPageWalk");
        // A walk made by another implementation is ignored without an error.
        const auto* ours = dynamic_cast<const LoPageWalk*>(&walk);
        if (ours == nullptr) {
            return;
        }
        core_->workspace.link.Guarded(QStringLiteral("AdoptPageWalk"),
                                      [&] { core_->AdoptPageWalk(*ours); });
    }

private:
    // A document loaded recording changes is stored recording them, and edited on without.
    class RecordingWhileStored {
    public:
        explicit RecordingWhileStored(OpenDocument& doc) : doc_(doc) { Set(true); }
        ~RecordingWhileStored() {
            try {
                // Unedited since it was stored, as a store leaves it.
                Reference<css::util::XModifiable> modifiable(doc_.component, UNO_QUERY);
                // Read before recording is switched off, because changing that property may itself
                // mark the document as modified. When this is false the interface was present, so
                // setModified below needs no further check.
                const bool modified = !modifiable.is() || modifiable->isModified();
                Set(false);
                if (!modified && doc_.recordsChanges) {
                    modifiable->setModified(false);
                }
            } catch (const css::uno::Exception&) {
                // The server is gone: nothing is edited any more.
            }
        }
        RecordingWhileStored(const RecordingWhileStored&) = delete;
        RecordingWhileStored& operator=(const RecordingWhileStored&) = delete;

    private:
        // Does nothing for a document that was not recording when it was loaded.
        void Set(bool on) {
            if (doc_.recordsChanges) {
                Reference<css::beans::XPropertySet>(doc_.component, UNO_QUERY_THROW)
                    ->setPropertyValue("RecordChanges", Any(on));
            }
        }
        OpenDocument& doc_;
    };

    // Nothing changed since the document was loaded (or last saved).
    bool Unedited() {
        // Assumes an edit unless the server says otherwise: a document without XModifiable counts
        // as edited.
        bool modified = true;
        core_->workspace.link.Guarded(QStringLiteral("IsModified"), [&] {
            Reference<css::util::XModifiable> modifiable(core_->component, UNO_QUERY);
            modified = !modifiable.is() || modifiable->isModified();
        });
        return !modified;
    }

    // Every store passes through here. If it fails, what it left behind is removed and the same
    // exception goes on to the caller.
    void Store(const QString& what, const QString& path, const QString& filter, bool saveAs) {
        auto& link = core_->workspace.link;
        const StoreLeftovers leftovers(path, link.ServerPid());
        link.FileWritten(path);
        try {
            CallStore(link, what, path, filter, saveAs);
        } catch (...) {
            leftovers.Remove();
            throw;
        }
    }

    void CallStore(UnoLink& link, const QString& what, const QString& path, const QString& filter,
                   bool saveAs) {
        link.Guarded(what, link.StoreDeadline(), [&] {
            Reference<css::frame::XStorable> storable(core_->component, UNO_QUERY_THROW);
            const auto args =
                Props({Prop("FilterName", Any(ToOUString(filter))), Prop("Overwrite", Any(true))});
            // Lives until the end of the lambda, so recording is switched off again inside the
            // same guarded call, also when the store throws.
            const RecordingWhileStored recording(*core_);
            // storeAsURL makes the document stand for the new file, whereas storeToURL writes a
            // copy and leaves its location alone. Save needs the second, or the document would end
            // up tied to the temporary name.
            if (saveAs) {
                storable->storeAsURL(FileUrl(path), args);
            } else {
                storable->storeToURL(FileUrl(path), args);
            }
        });
    }

    std::shared_ptr<OpenDocument> core_;
};

}  // namespace

std::unique_ptr<Range> MakeRange(std::shared_ptr<OpenDocument> doc, int start, int end) {
    return std::make_unique<LoRange>(std::move(doc), start, end);
}

std::shared_ptr<Document> MakeDocument(std::shared_ptr<OpenDocument> core) {
    return std::make_shared<LoDocument>(std::move(core));
}

}  // namespace tobrane::automation::libreoffice
