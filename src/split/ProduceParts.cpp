#include "ProduceParts.h"

#include "SplitPlan.h"
#include "automation/AutomationError.h"
#include "common/NoReplaceMove.h"
#include "common/TempFolder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <utility>

namespace tobrane::split {

using automation::AutomationError;
using automation::ErrorKind;

QString DocumentFailure(const QString& entry, const QString& reason) {
    return entry + QStringLiteral("：") + reason;
}

QString PartFailure(const QString& entry, int partNumber, const PageRange& range,
                    const QString& reason) {
    return QStringLiteral("%1 第%2份（第%3-%4页）：%5")
        .arg(entry)
        .arg(partNumber)
        .arg(range.first)
        .arg(range.last)
        .arg(reason);
}

QString PartsNotMade(const QString& entry, const std::vector<int>& numbers) {
    QStringList runs;
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) {
            ++j;
        }
        runs << (j == i ? QString::number(numbers[i])
                        : QString::number(numbers[i]) + QLatin1Char('-') +
                              QString::number(numbers[j]));
        i = j + 1;
    }
    return QStringLiteral("%1 第%2份未生成").arg(entry, runs.join(QStringLiteral("、")));
}

std::vector<PageBounds> WalkPages(automation::Application& app, automation::Document& source) {
    automation::Selection& selection = app.Selection();
    source.Select();
    int prev = selection.Start();
    int pos = prev;
    const int docEnd = selection.End();
    selection.Collapse(automation::wdCollapseStart);

    automation::Browser& browser = app.Browser();
    browser.SetTarget(automation::wdBrowsePage);
    std::vector<PageBounds> pages;
    while (pos < docEnd) {
        PageBounds page;
        page.start = pos;
        browser.Next();
        pos = selection.End();
        // Not moving forward means the last page; a selection that went back must not loop.
        if (pos <= prev) {
            pos = docEnd;
        }
        page.end = pos;
        prev = selection.End();
        pages.push_back(page);
    }
    return pages;
}

void RemoveTrailingBreak(automation::Document& part) {
    const auto characters = part.Characters();
    const int c = characters->Count();
    if (c < 2) {
        return;
    }
    const QString before = characters->Item(c - 1)->Text();
    const QString last = characters->Item(c)->Text();
    if ((before == QStringLiteral("\f") || before == QStringLiteral("\r")) &&
        last == QStringLiteral("\r")) {
        // Character c, the final paragraph mark, cannot be deleted (a no-op every backend
        // promises), so only c - 1 goes; the call is left out, it costs a full edit.
        characters->Item(c - 1)->Delete();
    }
}

namespace {

// Thrown at a stop check that asks to stop.
struct Stopped {};

// The numbers of the parts the plan makes from its entry first on (a free rule's ranges past
// the end make none).
std::vector<int> PartNumbersFrom(const SplitPlan& plan, std::size_t first) {
    std::vector<int> numbers;
    for (std::size_t k = first; k < plan.size(); ++k) {
        if (plan[k].producesPart()) {
            numbers.push_back(static_cast<int>(k) + 1);
        }
    }
    return numbers;
}

// Between lists the run may look at the window: a long document has hundreds of them.
void ConvertListNumbers(automation::Document& source, const std::function<void()>& stopHere) {
    const auto lists = source.Lists();
    // From the last: a converted list may leave the collection.
    for (int i = lists->Count(); i >= 1; --i) {
        lists->Item(i)->ConvertNumbersToText();
        stopHere();
    }
}

// The digest of a file's bytes; empty when it cannot be read.
QByteArray FileDigest(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return {};
    }
    return hash.result();
}

// The source opened read-only; with a digest, that of the bytes it was loaded from (empty when
// they changed meanwhile).
std::shared_ptr<automation::Document> OpenSource(automation::Application& app, const QString& entry,
                                                 QByteArray* digest) {
    if (digest == nullptr) {
        return app.Documents().Open(entry, true);
    }
    const QByteArray before = FileDigest(entry);
    auto doc = app.Documents().Open(entry, true);
    const QByteArray after = FileDigest(entry);
    *digest = before == after ? after : QByteArray();
    return doc;
}

// Turns the source just loaded into the blank copy at tempPath, saved and closed. Open until
// then: the caller closes it after a failure or a stop.
void ClearIntoBlank(automation::Application& app, const QString& tempPath,
                    std::shared_ptr<automation::Document>& source,
                    const std::function<void()>& stopHere) {
    source->SaveAs(tempPath);
    stopHere();
    app.Selection().WholeStory();
    app.Selection().Delete(automation::wdCharacter, 1);
    // The paragraph left keeps its formatting: were it numbered, every part's last paragraph
    // would get an automatic number in front of its own. Its number becomes text, then goes.
    // (Looking at the lists now, with one paragraph left, costs nothing; before the clearing
    // it meant walking the whole document.)
    if (source->Lists()->Count() > 0) {
        ConvertListNumbers(*source, stopHere);
        app.Selection().WholeStory();
        app.Selection().Delete(automation::wdCharacter, 1);
    }
    source->Save();
    source->Close();
    source.reset();
}

enum class Placed { Yes, NameTooLong, OtherFileSystem };

// Moves the stored part to its name, or to the next free "(k)" when the name was taken since
// it was named; NameTooLong when the next free one is too long.
Placed PlacePart(const QString& stored, PartName name) {
    for (;;) {
        if (PartPathTooLong(name.Path())) {
            return Placed::NameTooLong;
        }
        QString error;
        int err = 0;
        switch (MoveNoReplace(stored, name.Path(), &error, &err)) {
            case MoveResult::Moved:
                return Placed::Yes;
            case MoveResult::Taken:
                name = name.Next();
                break;
            case MoveResult::Failed:
                if (err == EXDEV) {
                    return Placed::OtherFileSystem;
                }
                throw AutomationError(
                    ErrorKind::WriteFailed,
                    QStringLiteral("cannot move the part to %1: %2").arg(name.Path(), error));
        }
    }
}

// Closes what is still open after a failure, without saving. A server that stops answering
// here is given up like one that failed a step.
void CloseUnsaved(automation::ServerSession& session, std::shared_ptr<automation::Document>& doc) {
    if (!doc) {
        return;
    }
    try {
        doc->Close(false);
    } catch (const AutomationError& e) {
        if (e.serverLost()) {
            session.Discard();
        }
    } catch (const std::exception&) {
    }
    doc.reset();
}

// The server get() gives, or nullptr when none can be created or configured: one that cannot
// be configured is given up.
template <typename Get>
automation::Application* ServerOrNull(automation::ServerSession& session, Get get) {
    try {
        return get();
    } catch (const std::exception&) {
        session.Discard();
        return nullptr;
    }
}

}  // namespace

automation::Application* UsableServer(automation::ServerSession& session) {
    return ServerOrNull(session, [&] { return session.App(); });
}

namespace {

// One pasted part on its way to disk, as the finishing step sees it.
struct PartStep {
    int partNumber = 0;
    PageRange range;
    int orientation = automation::wdOrientPortrait;
    std::shared_ptr<automation::Document>& part;
    QString& savingTo;  // set while the part is being saved
    bool& made;         // the part is on disk where the run will find it
    QStringList& failures;
};

// What becomes of a pasted part: named and put in place, or stored for the run to name later.
// It closes the part document; a part given up adds its failure and the document goes on.
using FinishPart = std::function<void(PartStep& step)>;

// The trailing break and the orientation, the same for every part.
void Tidy(automation::Document& part, int orientation) {
    RemoveTrailingBreak(part);
    // Setting the orientation the part already has in every section changes nothing.
    const auto setup = part.PageSetup();
    if (setup->Orientation() != orientation) {
        setup->SetOrientation(orientation);
    }
}

using DocumentEnd = StoredEnd;

DocumentEnd MakeParts(automation::ServerSession& session, const QString& entry,
                      const QString& tempPath, const SplitSettings& settings,
                      const PartScope& scope, QStringList& failures, const StopCheck& stopCheck,
                      const PartProgress& progress, const FinishPart& finish) {
    DocumentEnd end;
    automation::Application* app = UsableServer(session);
    if (app == nullptr) {
        failures << DocumentFailure(entry, kNoServerReason);
        end.failed = true;
        end.reason = kNoServerReason;
        return end;
    }

    std::shared_ptr<automation::Document> blank;  // the blank copy while it is made
    std::shared_ptr<automation::Document> source;
    std::shared_ptr<automation::Document> part;
    int partNumber = 0;  // the part being produced, 0 outside the parts
    PageRange range;
    QString savingTo;       // set while a part is being saved
    bool partMade = false;  // the current part is saved, confirmed and in place

    SplitPlan plan;
    std::size_t last = 0;  // the plan's entries before this one are this call's
    bool planned = false;  // the plan is known: the pages were walked
    const auto fail = [&](const QString& reason) {
        end.failed = true;
        end.reason = reason;
        end.planned = planned;
        if (partNumber != 0) {
            end.failedAt = static_cast<std::size_t>(partNumber - 1);
            end.partMade = partMade;
        }
        if (partNumber == 0) {
            failures << DocumentFailure(entry, reason);
            return;
        }
        // A part made is on disk: what failed after it is the document's, not that part's.
        failures << (partMade ? DocumentFailure(entry, reason)
                              : PartFailure(entry, partNumber, range, reason));
        // The document stops at its failing part: the parts after it are named, not lost
        // without a word.
        std::vector<int> rest = PartNumbersFrom(plan, static_cast<std::size_t>(partNumber));
        rest.erase(std::remove_if(rest.begin(), rest.end(),
                                  [&](int n) { return static_cast<std::size_t>(n) > last; }),
                   rest.end());
        if (!rest.empty()) {
            failures << PartsNotMade(entry, rest);
        }
    };

    std::size_t m = scope.first;  // the plan's entry being produced
    const auto stopHere = [&] {
        if (stopCheck && stopCheck()) {
            throw Stopped{};
        }
    };

    // Only the servers of a run that share documents compare what they loaded.
    SourceWalk walked;
    QByteArray* const digest = scope.planned ? &walked.digest : nullptr;
    bool blankHanded = false;  // another server makes the blank copy
    try {
        if (!scope.blankMade) {
            blank = OpenSource(*app, entry, digest);
            // WPS must be started again after the blank copy: it cannot keep this load.
            blankHanded = scope.sourceLoaded && scope.sourceLoaded(!session.IsWps());
            stopHere();
            if (blankHanded) {
                source = std::move(blank);
            } else {
                ClearIntoBlank(*app, tempPath, blank, stopHere);
                if (scope.blankReady) {
                    scope.blankReady();
                }
            }
        }
        stopHere();
        if (!source) {
            if (session.IsWps()) {
                app = ServerOrNull(session, [&] { return session.Renew(); });
                if (app == nullptr) {
                    throw AutomationError(ErrorKind::ServerGone, kNoServerReason);
                }
            }
            source = OpenSource(*app, entry, digest);
            stopHere();
        }
        ConvertListNumbers(*source, stopHere);
        stopHere();
        if (scope.walkToAdopt) {
            if (const auto walk = scope.walkToAdopt(walked.digest)) {
                source->AdoptPageWalk(*walk);
            }
        }
        const std::vector<PageBounds> pages = WalkPages(*app, *source);
        const auto pageCount = static_cast<std::int32_t>(pages.size());
        plan = BuildSplitPlan(settings.mode, settings.count, settings.ruleRanges, pageCount);
        planned = true;
        if (scope.planned) {
            walked.walk = source->PageWalk();
            scope.planned(plan, pages, walked);
        }
        last = std::min(scope.last, plan.size());
        QString blankPath = tempPath;
        if (scope.awaitBlank && (scope.blankMade || blankHanded)) {
            blankPath = scope.awaitBlank();
            if (blankPath.isEmpty()) {
                throw AutomationError(ErrorKind::CallFailed, QStringLiteral("no blank copy"));
            }
        }

        const auto partCount = static_cast<int>(std::count_if(
            plan.begin(), plan.end(), [](const PageRange& r) { return r.producesPart(); }));
        int ordinal = static_cast<int>(std::count_if(
            plan.begin(), plan.begin() + static_cast<std::ptrdiff_t>(std::min(scope.first, last)),
            [](const PageRange& r) { return r.producesPart(); }));
        std::size_t cursor = scope.first;
        const auto nextPart = [&]() -> std::optional<std::size_t> {
            if (scope.claim) {
                return scope.claim();
            }
            while (cursor < last && !plan[cursor].producesPart()) {
                ++cursor;
            }
            if (cursor >= last) {
                return std::nullopt;
            }
            return cursor++;
        };
        while (const std::optional<std::size_t> claimed = nextPart()) {
            m = *claimed;
            if (progress) {
                progress(++ordinal, partCount);
            }
            stopHere();
            partNumber = static_cast<int>(m) + 1;
            range = plan[m];
            partMade = false;

            int orientation = automation::wdOrientPortrait;
            {
                const auto pagesRange =
                    source->Range(pages[range.first - 1].start, pages[range.last - 1].end);
                orientation = pagesRange->PageSetup()->Orientation();
                pagesRange->Copy();
            }
            part = app->Documents().Open(blankPath);
            app->Selection().Paste();

            PartStep step{partNumber, range, orientation, part, savingTo, partMade, failures};
            finish(step);
        }
        m = last;
        partNumber = 0;
        source->Close(false);
        source.reset();
    } catch (const Stopped&) {
        end.stopped = true;
        std::vector<int> rest = PartNumbersFrom(plan, m);
        rest.erase(std::remove_if(rest.begin(), rest.end(),
                                  [&](int n) { return static_cast<std::size_t>(n) > last; }),
                   rest.end());
        failures << (!planned ? DocumentFailure(entry, kStoppedReason)
                              : PartsNotMade(entry, rest) + QStringLiteral("（已停止）"));
    } catch (const AutomationError& e) {
        fail(automation::Describe(e.kind()));
        end.lost = e.serverLost();
        end.next = partNumber == 0 ? m : (partMade ? m + 1 : m);
    } catch (const std::exception&) {
        fail(automation::Describe(ErrorKind::CallFailed));
    }

    if (end.lost) {
        // The documents went with the server.
        part.reset();
        source.reset();
        blank.reset();
        session.Discard();
    } else {
        CloseUnsaved(session, part);
        CloseUnsaved(session, source);
        CloseUnsaved(session, blank);
    }
    // A part whose save or move failed leaves nothing behind: it never had its own name.
    if (!savingTo.isEmpty() && QFileInfo(savingTo).isFile()) {
        QFile::remove(savingTo);
    }
    if (!scope.keepBlank) {
        QFile::remove(tempPath);
    }
    return end;
}

}  // namespace

bool ProduceParts(automation::ServerSession& session, const QString& entry, const QString& tempPath,
                  const SplitSettings& settings, const PartNamer& namePart, QStringList& failures,
                  const StopCheck& stopCheck, const PartProgress& progress) {
    const FinishPart finish = [&](PartStep& step) {
        const std::optional<PartName> name = namePart(step.partNumber, step.range, *step.part);
        if (!name) {
            // Close(false): the blank copy must stay blank for the parts that follow.
            step.part->Close(false);
            step.part.reset();
            // Only this part: the run goes on with the next one.
            step.failures << PartFailure(entry, step.partNumber, step.range, kNameTooLongReason);
            return;
        }
        Tidy(*step.part, step.orientation);
        // Stored in the run's folder first (the only one the server may read beside the
        // sources), then put in place: another run, window or program may take the part's name
        // meanwhile, and nothing of theirs is replaced.
        const QString runFolder = QFileInfo(tempPath).path();
        QString error;
        step.savingTo = ReserveBeside(runFolder + QStringLiteral("/part") + name->ext, &error);
        if (step.savingTo.isEmpty()) {
            throw AutomationError(ErrorKind::WriteFailed,
                                  QStringLiteral("cannot write in %1: %2").arg(runFolder, error));
        }
        step.part->SaveAs(step.savingTo);
        const QString reason = PlaceStoredPart(step.savingTo, *name, runFolder);
        step.made = reason.isEmpty();
        step.part->Close();
        step.part.reset();
        if (!reason.isEmpty()) {
            QFile::remove(step.savingTo);
            step.savingTo.clear();
            step.failures << PartFailure(entry, step.partNumber, step.range, reason);
            return;
        }
        step.savingTo.clear();
    };
    return !MakeParts(session, entry, tempPath, settings, PartScope{}, failures, stopCheck,
                      progress, finish)
                .stopped;
}

StoredEnd ProduceStoredParts(automation::ServerSession& session, const QString& entry,
                             const QString& tempPath, const SplitSettings& settings,
                             const StoreOptions& store, const PartScope& scope,
                             QStringList& failures, const StopCheck& stopCheck) {
    const FinishPart finish = [&](PartStep& step) {
        StoredPart stored{step.partNumber, step.range, {}, {}};
        if (store.nameCharacters > 0) {
            stored.nameCharacters = NameCharacters(*step.part, store.nameCharacters);
        }
        Tidy(*step.part, step.orientation);
        QString error;
        step.savingTo =
            ReserveBeside(store.folder + QStringLiteral("part") + SourceExtension(entry), &error);
        if (step.savingTo.isEmpty()) {
            throw AutomationError(
                ErrorKind::WriteFailed,
                QStringLiteral("cannot write in %1: %2").arg(store.folder, error));
        }
        NoteReserved(QFileInfo(tempPath).path(), step.savingTo);
        step.part->SaveAs(step.savingTo);
        // Handed over before the close: from here on the file is the run's.
        stored.path = step.savingTo;
        step.savingTo.clear();
        step.made = true;
        store.stored(std::move(stored));
        step.part->Close();
        step.part.reset();
    };
    return MakeParts(session, entry, tempPath, settings, scope, failures, stopCheck, {}, finish);
}

QString PlaceStoredPart(const QString& stored, const PartName& name, const QString& runFolder) {
    switch (PlacePart(stored, name)) {
        case Placed::Yes:
            return QString();
        case Placed::NameTooLong:
            return kNameTooLongReason;
        case Placed::OtherFileSystem:
            break;
    }
    // The run's folder is on another file system: the part is copied beside its name under a
    // reserved one (noted, so that a run killed now leaves nothing), then placed.
    QString error;
    const QString copy = CopyBeside(stored, name.Path(), &error);
    if (copy.isEmpty()) {
        throw AutomationError(
            ErrorKind::WriteFailed,
            QStringLiteral("cannot copy the part to %1: %2").arg(name.Path(), error));
    }
    NoteReserved(runFolder, copy);
    Placed placed = Placed::OtherFileSystem;
    try {
        placed = PlacePart(copy, name);
    } catch (...) {
        QFile::remove(copy);
        throw;
    }
    if (placed != Placed::Yes) {
        QFile::remove(copy);
        return kNameTooLongReason;
    }
    QFile::remove(stored);
    return QString();
}

}  // namespace tobrane::split
