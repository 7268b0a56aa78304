#include "PoolSplit.h"

#include "automation/AutomationError.h"
#include "common/PathEncoding.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>

namespace tobrane::split {

namespace {

// How often the waiting run looks at the window.
constexpr std::chrono::milliseconds kWindowTick{15};
// Whether sharing a document pays, from figures measured with LibreOffice here: a server that
// joins starts (about 1.5 s), then loads the document, turns its list numbers to text and
// walks it (about 9 ms a page: 13.5 s for 1,500 pages) before its first part; a part costs
// about 75 ms of fixed calls and 17 ms a page. A document is shared when it would keep one
// server busy for more than twice what joining costs.
constexpr double kJoinSeconds = 2.0;
constexpr double kJoinSecondsPerPage = 0.009;
constexpr double kPartSeconds = 0.075;
constexpr double kPartSecondsPerPage = 0.017;
// A server that joins gets at least this many parts.
constexpr int kPartsPerHelper = 3;
// A document that took this long to load is long enough for idle servers to join it at once,
// before its pages are walked: loading and walking it takes each of them about as long as it
// takes the first, so waiting for the first walk only delays them. (A 200-page .docx loads in
// about 0.7 s here, a ten-page one in 0.05 s; a document of a few pages keeps one server.)
constexpr std::chrono::milliseconds kEarlyJoinAfter{300};
// The first load of a document is kept as its source, and a server that joins makes the blank
// copy, where loading it again would cost more than waiting: a server is free and answering
// already, or the load took longer than starting one does.
constexpr std::chrono::milliseconds kHandBlankAfter{2000};
// How long a first server that handed the blank copy over waits for a server to take it up
// before it gives the document to the others (its own server may be the one they wait for).
constexpr std::chrono::milliseconds kBlankTakenWithin{4000};
// How often the parts of a document are handed to another server after every server working
// on it was lost.
constexpr int kRetries = 1;

// What ended a document, where: before the parts (no entry) or at a plan entry, that part
// handed over before it (made) or not.
struct Failure {
    std::optional<std::size_t> at;
    bool made = false;
    QString reason;
};

// One document of the batch as the servers work on it. Guarded by PoolRun::mutex_.
struct Document {
    QString entry;
    StoreOptions store;  // as the naming controls stood when the document was queued
    std::optional<SplitPlan> plan;
    std::vector<PageBounds> pages;            // the walk that gave the plan
    SourceWalk walked;                        // what that walk rests on
    std::map<std::size_t, StoredPart> parts;  // made, not yet named, by plan entry
    std::optional<Failure> failure;           // the earliest
    std::size_t nextClaim = 0;                // the plan entries before it were claimed
    std::set<std::size_t> returned;           // claimed by a server that was lost
    QString lostReason;
    QString blank;   // the blank copy its first server made, for the others to open
    int active = 0;  // servers working on it or queued for it
    int owners = 0;  // of them, those that make the plan
    // A server is making the blank copy: those that join meanwhile wait for it.
    bool blankPending = false;
    // The first server keeps its load as the source: the first to join makes the blank copy.
    bool blankHanded = false;
    const automation::ServerSession* blankBy = nullptr;  // the server making it
    // When the first server began the load the blank copy is made of, while it lasts: the run
    // lets free servers join a load that takes long before it ends.
    std::optional<std::chrono::steady_clock::time_point> loading;
    bool joinedEarly = false;
    int retries = 0;

    // The plan entry a server makes next, or nothing: no part left before the failure.
    std::optional<std::size_t> Claim() {
        if (!plan) {
            return std::nullopt;
        }
        const std::size_t limit = failure && failure->at ? *failure->at : plan->size();
        if (!returned.empty() && *returned.begin() < limit) {
            const std::size_t k = *returned.begin();
            returned.erase(returned.begin());
            return k;
        }
        while (nextClaim < limit && !(*plan)[nextClaim].producesPart()) {
            ++nextClaim;
        }
        if (nextClaim >= limit) {
            return std::nullopt;
        }
        return nextClaim++;
    }
    bool WorkLeft() const {
        if (!plan) {
            return !failure;
        }
        const std::size_t limit = failure && failure->at ? *failure->at : plan->size();
        if (!returned.empty() && *returned.begin() < limit) {
            return true;
        }
        for (std::size_t k = nextClaim; k < limit; ++k) {
            if ((*plan)[k].producesPart()) {
                return true;
            }
        }
        return false;
    }
    void Fail(Failure f) {
        if (!failure || (f.at && (!failure->at || *f.at < *failure->at))) {
            failure = std::move(f);
        }
    }
};

std::vector<int> NumbersAfter(const SplitPlan& plan, std::size_t entry) {
    std::vector<int> numbers;
    for (std::size_t k = entry + 1; k < plan.size(); ++k) {
        if (plan[k].producesPart()) {
            numbers.push_back(static_cast<int>(k) + 1);
        }
    }
    return numbers;
}

int PartCount(const SplitPlan& plan) {
    return static_cast<int>(std::count_if(plan.begin(), plan.end(),
                                          [](const PageRange& r) { return r.producesPart(); }));
}

// Thrown by a helper's plan callback: the document's parts are not its to make.
struct WalkDiffers : std::runtime_error {
    WalkDiffers() : std::runtime_error("the pages differ from the first walk") {}
};

class PoolRun {
public:
    PoolRun(automation::ServerPool& pool, SplitRunWindow& window, const PoolBatch& batch,
            RunResult& result)
        : pool_(pool), window_(window), batch_(batch), result_(result) {
        docs_.resize(static_cast<std::size_t>(batch.entries.size()));
        for (qsizetype i = 0; i < batch.entries.size(); ++i) {
            docs_[static_cast<std::size_t>(i)].entry = batch.entries[i];
        }
    }

    void Run() {
        for (qsizetype i = 0; i < batch_.entries.size(); ++i) {
            const QString& entry = batch_.entries[i];
            if (entry.isEmpty() || !PathIsExact(entry)) {
                continue;
            }
            Document& doc = docs_[static_cast<std::size_t>(i)];
            const NamingOptions naming = batch_.naming(entry);
            // Stored in the run's folder, the only one the servers may read beside the
            // sources; the run puts each part in place (PlaceStoredPart).
            doc.store.folder = batch_.runFolder + QLatin1Char('/');
            doc.store.nameCharacters = naming.rule == NameRule::FirstWords ? naming.firstWords : 0;
            const std::lock_guard lock(mutex_);
            Join(static_cast<std::size_t>(i), true, false);
        }
        const auto count = static_cast<std::size_t>(batch_.entries.size());
        for (std::size_t i = 0; i < count; ++i) {
            const QString& entry = batch_.entries[static_cast<qsizetype>(i)];
            window_.SetStep(QStringLiteral("正在拆分：") + entry);
            window_.ProcessEvents();
            if (window_.StopRequested()) {
                NotSplitFrom(i);
                break;
            }
            if (entry.isEmpty()) {
                continue;
            }
            if (!PathIsExact(entry)) {
                result_.failures << DocumentFailure(entry, kNotUtf8Reason);
                continue;
            }
            if (!Collect(i)) {
                NotSplitFrom(i + 1);
                break;
            }
        }
        stop_ = true;
        pool_.Close();
        // What was made but never named (the run stopped, or the document ended before it)
        // goes.
        for (Document& doc : docs_) {
            for (const auto& [entry, part] : doc.parts) {
                QFile::remove(part.path);
            }
            doc.parts.clear();
        }
    }

private:
    // A server more for document `index`, queued: its owner walks it first and makes the plan,
    // the others check their walk against it and share its parts; only the owner's failures
    // before and after the parts are the document's. Under mutex_; also called on a server's
    // thread, so it touches nothing of the window.
    void Join(std::size_t index, bool owner, bool first) {
        Document& doc = docs_[index];
        ++doc.active;
        if (owner) {
            ++doc.owners;
        }
        const QString tempPath = batch_.tempPath(doc.entry);
        auto job = [this, index, owner, tempPath](automation::ServerSession& session) {
            Work(index, owner, tempPath, session);
        };
        if (first) {
            pool_.SubmitFirst(std::move(job));
        } else {
            pool_.Submit(std::move(job));
        }
    }

    void Work(std::size_t index, bool owner, const QString& tempPath,
              automation::ServerSession& session) {
        Document& doc = docs_[index];
        StoreOptions store;
        {
            const std::lock_guard lock(mutex_);
            store = doc.store;
        }
        store.stored = [this, &doc](StoredPart part) {
            {
                const std::lock_guard lock(mutex_);
                const auto entry = static_cast<std::size_t>(part.partNumber - 1);
                doc.parts.emplace(entry, std::move(part));
            }
            changed_.notify_all();
        };
        PartScope scope;
        // A server that joins a document opens the blank copy already made, or the one another
        // server is making; only one that finds neither makes one.
        QString blank = tempPath;
        const automation::ServerSession* const self = &session;
        {
            const std::lock_guard lock(mutex_);
            if (!doc.blank.isEmpty() && QFileInfo::exists(doc.blank)) {
                blank = doc.blank;
                scope.blankMade = true;
            } else if (doc.blankPending) {
                scope.blankMade = true;
            } else {
                doc.blankBy = self;
                doc.blankPending = true;
                doc.blankHanded = false;
                if (owner && !doc.plan) {
                    doc.loading = std::chrono::steady_clock::now();
                }
            }
        }
        // Left without a failure of the document's: the walk disagreed with the first, or the
        // blank copy it waited for was not made (its parts go to the others, or to a server
        // that makes its own).
        bool leaves = false;
        // Waits while the blank copy is being made; the first server that handed it over also
        // waits a while for a server to take it up.
        scope.awaitBlank = [this, &doc, &leaves] {
            std::unique_lock lock(mutex_);
            const auto until = std::chrono::steady_clock::now() + kBlankTakenWithin;
            while (doc.blank.isEmpty() && !stop_ &&
                   (doc.blankPending ||
                    (doc.blankHanded && std::chrono::steady_clock::now() < until))) {
                changed_.wait_for(lock, kWindowTick);
            }
            if (doc.blank.isEmpty()) {
                leaves = true;
            }
            return doc.blank;
        };
        scope.keepBlank = true;
        const auto began = std::chrono::steady_clock::now();
        scope.sourceLoaded = [this, index, &doc, began, self, owner](bool canKeep) {
            const std::lock_guard lock(mutex_);
            if (owner) {
                doc.loading.reset();
            }
            const auto took = std::chrono::steady_clock::now() - began;
            // The run may have handed the blank copy over while this load went on.
            const bool handedMeanwhile = owner && doc.blankHanded;
            if (doc.plan || (took < kEarlyJoinAfter && !handedMeanwhile)) {
                return false;
            }
            const int spare = pool_.Spare();
            const bool takenUp = (doc.blankPending && doc.blankBy != self) || !doc.blank.isEmpty();
            // Only the first server keeps its load: one that joins to make the blank copy
            // loads the source again for its parts.
            bool keep = false;
            if (canKeep && owner) {
                keep = takenUp || (doc.blankBy == self ? spare > 0 : handedMeanwhile);
                keep = keep && (takenUp || pool_.Ready() > 0 || took >= kHandBlankAfter);
            }
            if (keep) {
                if (doc.blankBy == self) {
                    doc.blankBy = nullptr;
                    doc.blankPending = false;
                }
                doc.blankHanded = !takenUp;
            } else if (owner && !takenUp && doc.blankBy != self) {
                // Handed over while loading, and nobody took it up yet: made here after all.
                doc.blankBy = self;
                doc.blankPending = true;
                doc.blankHanded = false;
            }
            for (int h = spare; h > 0; --h) {
                Join(index, false, true);
            }
            return keep;
        };
        scope.blankReady = [this, &doc, tempPath] {
            {
                const std::lock_guard lock(mutex_);
                if (doc.blank.isEmpty()) {
                    doc.blank = tempPath;
                }
                doc.blankPending = false;
                doc.blankBy = nullptr;
            }
            changed_.notify_all();
        };
        bool walked = false;
        scope.planned = [this, index, &doc, &walked, &leaves, owner](
                            const SplitPlan& plan, const std::vector<PageBounds>& pages,
                            const SourceWalk& walk) {
            std::unique_lock lock(mutex_);
            walked = true;
            // A server that joined early may walk faster than the first: the first one's walk
            // gives the plan all the same (the document may have changed since it was read).
            while (!owner && !doc.plan && doc.owners > 0 && !stop_) {
                changed_.wait_for(lock, kWindowTick);
            }
            if (!doc.plan && (doc.failure || stop_)) {
                leaves = true;
                throw WalkDiffers();
            }
            if (doc.plan) {
                // Where two walks disagree, the parts stay with the servers of the first.
                if (*doc.plan != plan || doc.pages != pages) {
                    leaves = true;
                    throw WalkDiffers();
                }
                return;
            }
            doc.plan = plan;
            doc.pages = pages;
            doc.walked = walk;
            Share(index);
        };
        // A server that joins takes over the first one's walk where it loaded the same bytes
        // (its own walk would find what the first found: the positions come from the text, and
        // the text from the bytes); it walks all the same, and the plan is checked as ever.
        if (!owner) {
            scope.walkToAdopt = [this, &doc](const QByteArray& digest) {
                std::unique_lock lock(mutex_);
                while (!doc.plan && doc.owners > 0 && !doc.failure && !stop_) {
                    changed_.wait_for(lock, kWindowTick);
                }
                const bool same = doc.plan && !digest.isEmpty() && digest == doc.walked.digest;
                return same ? doc.walked.walk : nullptr;
            };
        }
        scope.claim = [this, &doc]() {
            const std::lock_guard lock(mutex_);
            return doc.Claim();
        };
        QStringList lines;  // the run makes its own from the end
        StoredEnd end;
        // A server that joined early leaves before its walk once no part is left to claim.
        const auto stopCheck = [this, &doc, &walked, owner] {
            if (stop_) {
                return true;
            }
            const std::lock_guard lock(mutex_);
            return !owner && !walked && doc.plan && !doc.WorkLeft();
        };
        if (!stop_) {
            end = ProduceStoredParts(session, doc.entry, blank, batch_.split, store, scope, lines,
                                     stopCheck);
        }
        {
            const std::lock_guard lock(mutex_);
            --doc.active;
            if (owner) {
                --doc.owners;
            }
            if (doc.blankBy == self) {
                doc.blankPending = false;
                doc.blankBy = nullptr;
            }
            if (owner) {
                doc.loading.reset();
            }
            if (blank != doc.blank) {
                QFile::remove(blank);  // a walk that gave no plan, or a plan already there
            }
            if (!end.stopped && end.failed && !leaves) {
                if (end.lost) {
                    // Not necessarily the document's fault: what this server held goes back.
                    if (end.failedAt && !end.partMade) {
                        doc.returned.insert(*end.failedAt);
                    }
                    doc.lostReason = end.reason;
                } else if (end.failedAt) {
                    doc.Fail({end.failedAt, end.partMade, end.reason});
                } else if (owner) {
                    // Before the parts, or after them (the source would not close): the
                    // document's, as with one server. A helper that fails there only leaves.
                    doc.Fail(
                        {doc.plan && end.planned ? std::optional(doc.plan->size()) : std::nullopt,
                         false, end.reason});
                }
            }
            if (doc.active == 0 && !stop_ && doc.WorkLeft()) {
                if (doc.retries < kRetries) {
                    ++doc.retries;
                    Join(index, !doc.plan, true);
                } else {
                    const QString reason =
                        doc.lostReason.isEmpty()
                            ? automation::Describe(automation::ErrorKind::ServerGone)
                            : doc.lostReason;
                    if (const std::optional<std::size_t> k = doc.Claim()) {
                        doc.Fail({k, false, reason});
                    } else {
                        doc.Fail({std::nullopt, false, reason});
                    }
                }
            }
            if (doc.active == 0 && !doc.blank.isEmpty()) {
                QFile::remove(doc.blank);
                doc.blank.clear();
            }
        }
        changed_.notify_all();
    }

    // Free servers join a document whose first load has taken long already, before it ends:
    // loading it beside the first server costs them what it costs the first. The first of them
    // makes the blank copy, so that the first server may keep its load as the source. Under
    // mutex_.
    void JoinSlowLoads() {
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < docs_.size(); ++i) {
            Document& doc = docs_[i];
            if (!doc.loading || doc.joinedEarly || doc.plan || stop_ ||
                now - *doc.loading < kEarlyJoinAfter) {
                continue;
            }
            doc.joinedEarly = true;
            const int spare = pool_.Spare();
            if (spare <= 0) {
                continue;
            }
            if (doc.blankPending && doc.blank.isEmpty()) {
                doc.blankBy = nullptr;
                doc.blankPending = false;
                doc.blankHanded = true;
            }
            for (int h = spare; h > 0; --h) {
                Join(i, false, true);
            }
        }
    }

    // The plan of a document is known: servers that would wait idle take a share of its
    // parts, where that pays. Under mutex_.
    void Share(std::size_t index) {
        const Document& doc = docs_[index];
        const int parts = PartCount(*doc.plan);
        double work = 0;
        for (const PageRange& r : *doc.plan) {
            if (r.producesPart()) {
                work += kPartSeconds + kPartSecondsPerPage * (r.last - r.first + 1);
            }
        }
        const double join =
            kJoinSeconds + kJoinSecondsPerPage * static_cast<double>(doc.pages.size());
        if (work <= 2 * join) {
            return;
        }
        const int helpers = std::min(pool_.Spare(), parts / kPartsPerHelper - 1);
        for (int h = 0; h < helpers; ++h) {
            Join(index, false, true);
        }
    }

    // Names and places the parts of one document in plan order as they come. False when a
    // stop was asked for meanwhile (what was not done is then in the failures).
    bool Collect(std::size_t index) {
        Document& doc = docs_[index];
        const QString& entry = doc.entry;
        int ordinal = 0;
        std::size_t k = 0;  // the plan entry to name next
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, kWindowTick, [&] {
                return doc.parts.count(k) > 0 || doc.active == 0 ||
                       (doc.failure && (!doc.failure->at || *doc.failure->at <= k));
            });
            JoinSlowLoads();
            std::optional<SplitPlan> plan = doc.plan;
            if (plan) {
                while (k < plan->size() && !(*plan)[k].producesPart()) {
                    ++k;
                }
            }
            const auto found = doc.parts.find(k);
            const bool failsHere = doc.failure && (!doc.failure->at || *doc.failure->at <= k);
            if (plan && found != doc.parts.end() && !(failsHere && !doc.failure->made)) {
                StoredPart part = std::move(found->second);
                doc.parts.erase(found);
                lock.unlock();
                window_.SetStep(QStringLiteral("正在拆分：%1（第%2/%3份）")
                                    .arg(entry)
                                    .arg(++ordinal)
                                    .arg(PartCount(*plan)));
                if (!Place(entry, part, *plan)) {
                    return true;
                }
                if (failsHere) {
                    // A failure right after this part was handed over: the document's.
                    result_.failures << DocumentFailure(entry, doc.failure->reason);
                    NotMadeAfter(entry, *plan, k);
                    return true;
                }
                ++k;
                window_.ProcessEvents();
            } else if (failsHere && (doc.failure->at || doc.active == 0)) {
                const Failure failure = *doc.failure;
                lock.unlock();
                if (!failure.at) {
                    result_.failures << DocumentFailure(entry, failure.reason);
                } else if (*failure.at >= plan->size()) {
                    result_.failures << DocumentFailure(entry, failure.reason);
                } else {
                    result_.failures << PartFailure(entry, static_cast<int>(*failure.at) + 1,
                                                    (*plan)[*failure.at], failure.reason);
                    NotMadeAfter(entry, *plan, *failure.at);
                }
                return true;
            } else if (plan && k >= plan->size() && doc.active == 0) {
                return true;
            } else if (doc.active == 0 && !doc.failure) {
                // Nobody is left to make what is missing (cannot happen unless a server's end
                // went unreported): named as lost rather than waited for.
                lock.unlock();
                const QString reason = automation::Describe(automation::ErrorKind::ServerGone);
                if (!plan) {
                    result_.failures << DocumentFailure(entry, reason);
                } else {
                    result_.failures
                        << PartFailure(entry, static_cast<int>(k) + 1, (*plan)[k], reason);
                    NotMadeAfter(entry, *plan, k);
                }
                return true;
            } else {
                lock.unlock();
                window_.ProcessEvents();
            }
            if (window_.StopRequested()) {
                stop_ = true;
                // As with one server, the calls in progress end first, and the parts of this
                // document they finish in plan order are kept.
                pool_.Close();
                KeepFinished(doc, k, ordinal);
                StoppedIn(index, k);
                return false;
            }
        }
    }

    // After a stop, with every server ended: names the parts made from plan entry k on, up to
    // the first one missing; k is then that one.
    void KeepFinished(Document& doc, std::size_t& k, int& ordinal) {
        if (!doc.plan) {
            return;
        }
        const SplitPlan plan = *doc.plan;
        for (;;) {
            while (k < plan.size() && !plan[k].producesPart()) {
                ++k;
            }
            const auto found = doc.parts.find(k);
            if (found == doc.parts.end() ||
                (doc.failure && doc.failure->at && *doc.failure->at <= k)) {
                return;
            }
            const StoredPart part = std::move(found->second);
            doc.parts.erase(found);
            window_.SetStep(QStringLiteral("正在拆分：%1（第%2/%3份）")
                                .arg(doc.entry)
                                .arg(++ordinal)
                                .arg(PartCount(plan)));
            ++k;
            if (!Place(doc.entry, part, plan)) {
                k = plan.size();
                return;
            }
        }
    }

    void NotMadeAfter(const QString& entry, const SplitPlan& plan, std::size_t k) {
        const std::vector<int> rest = NumbersAfter(plan, k);
        if (!rest.empty()) {
            result_.failures << PartsNotMade(entry, rest);
        }
    }

    // False when the part could not be moved and its document ends there.
    bool Place(const QString& entry, const StoredPart& part, const SplitPlan& plan) {
        const std::optional<PartName> name =
            MakePartName(entry, part.partNumber, part.range, runningNumber_, part.nameCharacters,
                         batch_.naming(entry), window_.Messages());
        if (!name) {
            QFile::remove(part.path);
            result_.failures << PartFailure(entry, part.partNumber, part.range, kNameTooLongReason);
            return true;
        }
        QString reason;
        try {
            reason = PlaceStoredPart(part.path, *name, batch_.runFolder);
        } catch (const automation::AutomationError& e) {
            QFile::remove(part.path);
            result_.failures << PartFailure(entry, part.partNumber, part.range,
                                            automation::Describe(e.kind()));
            NotMadeAfter(entry, plan, static_cast<std::size_t>(part.partNumber - 1));
            return false;
        }
        if (!reason.isEmpty()) {
            QFile::remove(part.path);
            result_.failures << PartFailure(entry, part.partNumber, part.range, reason);
        }
        return true;
    }

    // The document being collected when the stop came: what it had not made yet.
    void StoppedIn(std::size_t index, std::size_t next) {
        result_.stopped = true;
        Document& doc = docs_[index];
        std::optional<SplitPlan> plan;
        {
            const std::lock_guard lock(mutex_);
            plan = doc.plan;
        }
        if (!plan) {
            result_.failures << DocumentFailure(doc.entry, kStoppedReason);
            return;
        }
        std::vector<int> rest;
        for (std::size_t k = next; k < plan->size(); ++k) {
            if ((*plan)[k].producesPart()) {
                rest.push_back(static_cast<int>(k) + 1);
            }
        }
        if (!rest.empty()) {
            result_.failures << PartsNotMade(doc.entry, rest) + QStringLiteral("（已停止）");
        }
    }

    // The entries from first on are not split: the run was stopped.
    void NotSplitFrom(std::size_t first) {
        result_.stopped = true;
        stop_ = true;
        for (std::size_t i = first; i < docs_.size(); ++i) {
            const QString& entry = docs_[i].entry;
            if (!entry.isEmpty()) {
                result_.failures << DocumentFailure(entry, kStoppedReason);
            }
        }
    }

    automation::ServerPool& pool_;
    SplitRunWindow& window_;
    const PoolBatch& batch_;
    RunResult& result_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Document> docs_;
    std::atomic<bool> stop_{false};
    int runningNumber_ = 1;
};

}  // namespace

void SplitOnPool(automation::ServerPool& pool, SplitRunWindow& window, const PoolBatch& batch,
                 RunResult& result) {
    PoolRun run(pool, window, batch, result);
    run.Run();
}

}  // namespace tobrane::split
