#include "LoApplication.h"

#include "InteractionHandler.h"
#include "LoDocuments.h"
#include "LoErrors.h"
#include "RescueConverter.h"
#include "UnoHelpers.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include <rtl/ref.hxx>

#include <csignal>

#include <QDir>
#include <QFileInfo>

// How the documents that LibreOffice cannot open fail here (LibreOffice 7.4, each in well under
// a second, never waiting for an answer):
// - an encrypted .doc (PasswordProtected.doc): the filter asks for a password
//   (DocumentMSPasswordRequest2); ours aborts and loadComponentFromURL returns no document
//   without raising -> PasswordProtected.
// - OOXML encrypted inside an OLE container (bug53475-password-is-solrcell.docx): type detection
//   asks for the password; after the abort the load raises IllegalArgumentException ("type
//   detection aborted") -> PasswordProtected.
// - a damaged zip (crash-517626e8....docx) and a .doc whose OLE header is damaged
//   (badfile-01-bad-header.doc): the package asks whether to repair it (BrokenPackageRequest);
//   after the abort the load returns no document -> Unreadable.
// - a zero-byte file would open as a new empty document: it is refused before loading.
// - bytes that no Word filter reads, named .doc or .docx, open through the plain-text filter
//   ("Text") as garbled text: refused as Unreadable (a .txt source still opens as text).
// Password requests are told apart by their type, so the order of the checks below matters:
// the handler's record first, then whether a document came back at all.

namespace tobrane::automation::libreoffice {

namespace {

bool IsPlainTextFilter(const QString& filter) {
    return filter == QLatin1String("Text") || filter.startsWith(QLatin1String("Text ("));
}

bool IsWordFileName(const QString& path) {
    return path.endsWith(QLatin1String(".doc"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".docx"), Qt::CaseInsensitive);
}

// The filter a text document was loaded with, its change recording turned off (otherwise a
// deletion in a document that tracks changes only marks the text deleted) and whether it was on;
// empty for any other kind of document.
QString PrepareLoaded(const Reference<css::lang::XComponent>& doc, bool& recordsChanges) {
    if (!Reference<css::text::XTextDocument>(doc, UNO_QUERY).is()) {
        return {};
    }
    QString filterName;
    Reference<css::frame::XModel> model(doc, UNO_QUERY_THROW);
    for (const auto& a : model->getArgs()) {
        if (a.Name == "FilterName") {
            OUString name;
            a.Value >>= name;
            filterName = ToQString(name);
        }
    }
    Reference<css::beans::XPropertySet> props(doc, UNO_QUERY_THROW);
    props->getPropertyValue("RecordChanges") >>= recordsChanges;
    props->setPropertyValue("RecordChanges", Any(false));
    return filterName;
}

}  // namespace

class LoApplication::Opener : public automation::Documents {
public:
    explicit Opener(LoApplication& app) : app_(app) {}
    std::shared_ptr<Document> Open(const QString& fileName, bool readOnly) override {
        return app_.Open(fileName, readOnly);
    }

private:
    LoApplication& app_;
};

// Word's proofing switches: LibreOffice headless checks nothing as you type and never prompts.
class LoApplication::LoOptions : public automation::Options {
public:
    void SetCheckGrammarAsYouType(bool) override {}
    void SetCheckGrammarWithSpelling(bool) override {}
    void SetSaveNormalPrompt(bool) override {}
    void SetSuggestSpellingCorrections(bool) override {}
    void SetCheckSpellingAsYouType(bool) override {}
};

LoApplication::LoApplication(std::unique_ptr<LoServer> server)
    : server_(std::move(server)),
      documents_(std::make_unique<LoDocuments>(*server_, server_->Options().inServerReader)),
      opener_(std::make_unique<Opener>(*this)),
      options_(std::make_unique<LoOptions>()),
      profilePath_(server_->ProfilePath()),
      rescue_(MakeRescue()) {}

std::unique_ptr<RescueConverter> LoApplication::MakeRescue() const {
    return std::make_unique<RescueConverter>(
        server_->Options().sofficeBinary.isEmpty()
            ? QDir(server_->Options().programDir).filePath(QStringLiteral("soffice.bin"))
            : server_->Options().sofficeBinary,
        RescueConverter::Limits{server_->Options().isolateNetwork, server_->Options().confineReads,
                                server_->Options().readable});
}

LoApplication::~LoApplication() {
    Quit();
}

automation::Documents& LoApplication::Documents() {
    return *opener_;
}
automation::Selection& LoApplication::Selection() {
    return documents_->Selection();
}
automation::Browser& LoApplication::Browser() {
    return documents_->Browser();
}
automation::Options& LoApplication::Options() {
    return *options_;
}
void LoApplication::SetDisplayAlerts(int level) {
    displayAlerts_ = level;
}
void LoApplication::SetScreenUpdating(bool on) {
    screenUpdating_ = on;
}
void LoApplication::SetAutomationSecurity(int level) {
    automationSecurity_ = level;
}
QString LoApplication::Path() {
    return server_->Options().programDir;
}
QString LoApplication::StartupPath() {
    return profilePath_;
}

QString LoApplication::PrepareInsert(const QString& fileName, const InsertTarget& target, int order,
                                     const QString& folder) {
    const QString what = QStringLiteral("PrepareInsert %1").arg(fileName);
    if (quit_) {
        throw AutomationError(ErrorKind::ServerGone, what + QStringLiteral(": quit"));
    }
    server_->RequireUsable(what);
    const QFileInfo info(fileName);
    if (!info.isFile()) {
        return {};  // InsertFile says what is wrong with it
    }
    const QString path = info.absoluteFilePath();
    server_->FileRead(path);
    return documents_->PrepareInsert(path, target, order, folder);
}

std::shared_ptr<Document> LoApplication::Open(const QString& fileName, bool readOnly) {
    const QString what = QStringLiteral("Open %1").arg(fileName);
    if (quit_) {
        throw AutomationError(ErrorKind::ServerGone, what + QStringLiteral(": quit"));
    }
    server_->RequireUsable(what);
    const QFileInfo info(fileName);
    if (!info.exists() || info.isDir()) {
        throw AutomationError(ErrorKind::FileMissing, what);
    }
    if (!info.isReadable()) {
        throw AutomationError(ErrorKind::Unreadable, what + QStringLiteral(": not readable"));
    }
    if (info.size() == 0) {
        throw AutomationError(ErrorKind::Unreadable, what + QStringLiteral(": empty file"));
    }
    const QString path = info.absoluteFilePath();
    if (readOnly) {
        server_->FileRead(path);  // a converter's copy of it belongs to the same document
    }
    const QString copy = documents_->RescuedCopy(path);
    if (!copy.isEmpty()) {
        return Load(copy, readOnly, what, nullptr);
    }
    bool rescuable = false;
    try {
        return Load(path, readOnly, what, &rescuable);
    } catch (const AutomationError& e) {
        if (!rescuable) {
            throw;
        }
        return Rescue(path, readOnly, what, e);
    }
}

// The server crashed on the file, gave up on it or returned nothing, while nothing it asked
// says the file is protected or damaged: the converter may still render it. Its copy is loaded
// in place of the file, on a new server if the old one is gone (and held no other document).
std::shared_ptr<Document> LoApplication::Rescue(const QString& path, bool readOnly,
                                                const QString& what,
                                                const AutomationError& failure) {
    // A new server would lose the documents still open on the old one.
    if (!server_->Usable() && documents_->AnyOpen()) {
        throw failure;
    }
    QString why;
    const std::optional<QString> copy = rescue_->Convert(path, server_->LoadDeadline(), &why);
    if (!copy) {
        throw AutomationError(failure.kind(), failure.detail() + QStringLiteral("; ") + why);
    }
    if (!server_->Usable()) {
        documents_->Restarted();
        QString error;
        if (!server_->Restart(&error)) {
            throw AutomationError(ErrorKind::ServerGone,
                                  what + QStringLiteral(": no new server: ") + error);
        }
        profilePath_ = server_->ProfilePath();
    }
    documents_->AddRescuedCopy(path, *copy);
    return Load(*copy, readOnly, what, nullptr);
}

std::shared_ptr<Document> LoApplication::Load(const QString& path, bool readOnly,
                                              const QString& what, bool* rescuable) {
    const OUString url = FileUrl(path);
    rtl::Reference<InteractionHandler> handler(new InteractionHandler);
    const auto args = HiddenLoadArgs(readOnly, handler.get());

    css::uno::Reference<css::lang::XComponent> doc;
    QString loadError;
    const bool fault = rescuable != nullptr && !server_->Options().crashOnLoad.isEmpty() &&
                       QFileInfo(path).fileName().contains(server_->Options().crashOnLoad);
    try {
        server_->Guarded(what, server_->LoadDeadline(), [&] {
            if (fault) {
                ::kill(server_->Pid(), SIGKILL);
            }
            try {
                doc = server_->Desktop()->loadComponentFromURL(url, "_blank", 0, args);
            } catch (const css::lang::DisposedException&) {
                throw;
            } catch (const css::io::IOException& e) {
                loadError = ToQString(e.Message);
            } catch (const css::lang::IllegalArgumentException& e) {
                loadError = ToQString(e.Message);
            } catch (const css::uno::RuntimeException& e) {
                // The server decides below: a failed load, or a dead bridge.
                loadError = ToQString(e.Message);
            }
        });
    } catch (const AutomationError& e) {
        // Not a document that used up its time, or more memory than the server may have.
        if (rescuable != nullptr &&
            (e.kind() == ErrorKind::ServerGone ||
             (e.kind() == ErrorKind::TimedOut && server_->DocumentTimeLeft().count() > 0))) {
            *rescuable = true;
        }
        throw;
    }
    if (!server_->Usable()) {
        if (rescuable != nullptr) {
            *rescuable = true;
        }
        throw AutomationError(ErrorKind::ServerGone, what + QStringLiteral(": server died"));
    }

    // A document that is not handed on is closed again: nobody else would ever close it.
    auto discard = [&] {
        if (doc.is() && server_->Usable()) {
            try {
                server_->Guarded(what, [&] { CloseQuietly(doc); });
            } catch (const AutomationError&) {
            }
        }
    };
    QString detail = loadError.isEmpty() ? what : what + QStringLiteral(": ") + loadError;
    if (!handler->Requests().isEmpty()) {
        detail +=
            QStringLiteral(" (asked: %1)").arg(handler->Requests().join(QStringLiteral(", ")));
    }
    if (handler->PasswordAsked()) {
        discard();
        throw AutomationError(ErrorKind::PasswordProtected, detail);
    }
    if (!doc.is()) {
        // Nothing back, no error, nothing asked: a file the server gave up on silently (a
        // damaged or unknown one raises or asks instead).
        if (rescuable != nullptr && handler->Requests().isEmpty() && loadError.isEmpty()) {
            *rescuable = true;
        }
        throw AutomationError(ErrorKind::Unreadable, detail);
    }

    QString filterName;
    bool recordsChanges = false;
    try {
        server_->Guarded(what, [&] { filterName = PrepareLoaded(doc, recordsChanges); });
    } catch (const AutomationError&) {
        discard();
        throw;
    }
    if (filterName.isEmpty()) {
        // Not a text document (a spreadsheet, a drawing...): not ours to work on.
        discard();
        throw AutomationError(ErrorKind::Unreadable,
                              what + QStringLiteral(": not a text document"));
    }
    if (IsPlainTextFilter(filterName) && IsWordFileName(path)) {
        discard();
        throw AutomationError(
            ErrorKind::Unreadable,
            what + QStringLiteral(": no Word filter reads it (") + filterName + QLatin1Char(')'));
    }
    try {
        return documents_->Adopt(doc, path, filterName, readOnly, recordsChanges);
    } catch (const AutomationError&) {
        discard();
        throw;
    }
}

bool LoApplication::Reset() {
    // A server that hung since its last call is stopped here, not in the next run's first one.
    constexpr std::chrono::seconds kAnswerWithin{5};
    // A new server holds about 85 MB, one with a 200-page document open about 250 MB. Closing
    // a document gives back little of what it took (a server that split 1,500 pages still
    // held over 500 MB in its next run): one that kept more than this is no new one.
    constexpr qint64 kHoldsAtMost = 300LL * 1024 * 1024;
    if (quit_ || !server_->Usable()) {
        return false;
    }
    try {
        documents_->CloseAll();
        // The converter's copies and what was known of the files stand for the files as they
        // were: the next run may find them changed.
        documents_->ForgetFiles();
        rescue_ = MakeRescue();
        server_->Guarded(QStringLiteral("Reset"), kAnswerWithin,
                         [this] { server_->Desktop()->getComponents(); });
    } catch (...) {
        return false;
    }
    return server_->Usable() && server_->ResidentBytes() <= kHoldsAtMost;
}

void LoApplication::Quit() {
    if (quit_) {
        return;
    }
    quit_ = true;
    try {
        if (server_->Usable()) {
            documents_->CloseAll();
        } else {
            documents_->Abandon();
        }
    } catch (...) {
        // Quit never throws; the server is ended below whatever the documents did.
        try {
            documents_->Abandon();
        } catch (...) {
        }
    }
    server_->Stop();
    server_->ReleaseSeed();
    rescue_.reset();
}

}  // namespace tobrane::automation::libreoffice
