#pragma once
// One source document cut into its part documents, step by step through the automation
// interface: the blank copy, the page walk, the plan, then copy and paste per range.

#include "PartNaming.h"
#include "SplitOptions.h"
#include "SplitPlan.h"
#include "automation/ServerSession.h"
#include "automation/Word.h"
#include "common/PageRange.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tobrane::split {

// The split values the run's checks accepted; they hold for the whole run.
struct SplitSettings {
    SplitMode mode = SplitMode::EveryPages;
    std::int32_t count = 1;
    std::vector<PageRange> ruleRanges;
};

// Names one part that has just been pasted; nothing when its path is too long.
using PartNamer = std::function<std::optional<PartName>(int partNumber, const PageRange& range,
                                                        automation::Document& part)>;

// Start and end position of every page, page 1 first.
struct PageBounds {
    int start = 0;
    int end = 0;
    bool operator==(const PageBounds&) const = default;
};

// Walks the pages of the document by browsing page by page (the selection must belong to it).
std::vector<PageBounds> WalkPages(automation::Application& app, automation::Document& source);

// Removes the page break or paragraph mark before the final paragraph mark, when both are there.
void RemoveTrailingBreak(automation::Document& part);

// The session's server, a new one when there is none; nullptr when none can be created or
// configured (one that cannot be configured is given up).
automation::Application* UsableServer(automation::ServerSession& session);

// Asked between the calls of a document (the blank copy, the source, the page walk, before
// each part): true when the run is to stop there.
using StopCheck = std::function<bool()>;

// Told before each part is made: its place among the document's parts (1-based) and how many
// parts the document gives.
using PartProgress = std::function<void(int ordinal, int count)>;

// Cuts entry into its parts, using tempPath for the blank copy (deleted before returning).
// Every document or part that could not be made adds a line with its reason to failures;
// a server that died or hung is discarded so the next document gets a fresh one. Returns
// false when stopCheck stopped it; the parts not made are then named in failures.
bool ProduceParts(automation::ServerSession& session, const QString& entry, const QString& tempPath,
                  const SplitSettings& settings, const PartNamer& namePart, QStringList& failures,
                  const StopCheck& stopCheck = {}, const PartProgress& progress = {});

// What a server's walk of a document rests on, for other servers of the run to take over.
struct SourceWalk {
    std::shared_ptr<const automation::PageWalk> walk;  // null: the backend kept nothing
    // The digest of the bytes the source was loaded from; empty when they changed during the
    // load or nobody asked.
    QByteArray digest;
};

// Which of a document's plan entries one call makes, and who hears of the plan.
struct PartScope {
    std::size_t first = 0;                            // the first plan entry made
    std::size_t last = static_cast<std::size_t>(-1);  // one past the last
    // Told once the pages are walked, before any part; may throw to give the document up.
    std::function<void(const SplitPlan& plan, const std::vector<PageBounds>& pages,
                       const SourceWalk& walked)>
        planned;
    // When set, asked before the walk (the source open, its list numbers text) with the digest
    // of the bytes it was loaded from: another server's walk of the same bytes, taken over
    // before this one walks, or null.
    std::function<std::shared_ptr<const automation::PageWalk>(const QByteArray& digest)>
        walkToAdopt;
    // When set, asked for the plan entry to make next (one that makes a part), nothing to
    // end: first and last are then not used. Several servers share a document this way.
    std::function<std::optional<std::size_t>()> claim;
    // The blank copy is there already (another server made it), or is left for others.
    bool blankMade = false;
    bool keepBlank = false;
    // Told when this call has loaded the source to make the blank copy of it, and whether it
    // could keep that load as its source: true when it is to, another server making the copy.
    std::function<bool(bool canKeep)> sourceLoaded;
    // Told once this call has made the blank copy, before the source is opened for the parts.
    std::function<void()> blankReady;
    // Where the blank copy is another server's (blankMade, or handed over at sourceLoaded):
    // asked after the plan for it (waiting while it is made); empty when there is none, and the
    // call ends there.
    std::function<QString()> awaitBlank;
};

// A part stored under a name of its own in its output folder, to be named by the run.
struct StoredPart {
    int partNumber = 0;
    PageRange range;
    QString path;                // the stored file
    QStringList nameCharacters;  // its first characters, when they were asked for
};

// Where ProduceStoredParts puts its parts and what it hands over with them.
struct StoreOptions {
    QString folder;          // the output folder, ending with the separator
    int nameCharacters = 0;  // how many first characters each part brings along (0: none)
    std::function<void(StoredPart part)> stored;  // called on the thread that made the part
};

struct StoredEnd {
    bool stopped = false;
    bool lost = false;     // the server died or hung; the rest of the document is not made
    std::size_t next = 0;  // then the plan entry to go on with
    bool failed = false;   // a failure ended it (lost or not)
    QString reason;        // its reason
    bool planned = false;  // the pages were walked before it
    // The plan entry being made when it came, if any, and whether that part was handed over.
    std::optional<std::size_t> failedAt;
    bool partMade = false;
};

// ProduceParts for a run with several servers: every part is stored in the output folder under
// a name of its own and handed to store.stored, in plan order; the run names and places it
// (PlaceStoredPart). Failures, added to failures, always come after the parts handed over.
StoredEnd ProduceStoredParts(automation::ServerSession& session, const QString& entry,
                             const QString& tempPath, const SplitSettings& settings,
                             const StoreOptions& store, const PartScope& scope,
                             QStringList& failures, const StopCheck& stopCheck);

// Puts a stored part under its name (or the next free "(k)"): empty when it is in place, the
// reason when it is not (then the stored file is still there). A part stored in another folder
// is copied over under a name reserved and noted in runFolder. Throws AutomationError when the
// file cannot be moved.
QString PlaceStoredPart(const QString& stored, const PartName& name, const QString& runFolder);

// The lines of failures, as the run reports them.
QString DocumentFailure(const QString& entry, const QString& reason);
QString PartFailure(const QString& entry, int partNumber, const PageRange& range,
                    const QString& reason);
// The parts of a document that were not made after one of its parts failed, by part number
// ("第9-12份未生成", "第3、5-7份未生成"); numbers ascending.
QString PartsNotMade(const QString& entry, const std::vector<int>& numbers);

inline const QString kNoServerReason = QStringLiteral("无法启动文字处理程序");
inline const QString kNameTooLongReason = QStringLiteral("新文件名过长，未能保存");
inline const QString kStoppedReason = QStringLiteral("已停止，未拆分");

}  // namespace tobrane::split
