#include "PoolSplit.h"

#include "automation/AutomationError.h"
#include "common/MdlPublic.h"
#include "common/PathEncoding.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>

namespace tobrane::split {

namespace {

// How often the waiting run looks at the window.
constexpr std::chrono::milliseconds kWindowTick{15};

// One document of the batch as the servers hand it back. Guarded by Shared::mutex.
struct Document {
    QString entry;
    StoreOptions store;  // as the naming controls stood when the document was queued
    QString tempPath;
    QString retryPath;
    std::deque<StoredPart> parts;  // made, not yet named
    QStringList failures;          // the servers' lines, final once done
    std::optional<SplitPlan> plan;
    QStringList firstFailures;  // of the first try, when the server was lost
    bool retried = false;
    bool done = false;
};

struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<Document> docs;
    std::atomic<bool> stop{false};
};

std::vector<int> NumbersAfter(const SplitPlan& plan, int partNumber) {
    std::vector<int> numbers;
    for (std::size_t k = static_cast<std::size_t>(partNumber); k < plan.size(); ++k) {
        if (plan[k].producesPart()) {
            numbers.push_back(static_cast<int>(k) + 1);
        }
    }
    return numbers;
}

class PoolRun {
public:
    PoolRun(automation::ServerPool& pool, SplitRunWindow& window, const PoolBatch& batch,
            RunResult& result)
        : pool_(pool), window_(window), batch_(batch), result_(result) {
        shared_.docs.resize(static_cast<std::size_t>(batch.entries.size()));
        for (qsizetype i = 0; i < batch.entries.size(); ++i) {
            shared_.docs[static_cast<std::size_t>(i)].entry = batch.entries[i];
        }
    }

    void Run() {
        for (qsizetype i = 0; i < batch_.entries.size(); ++i) {
            const QString& entry = batch_.entries[i];
            if (entry.isEmpty() || !PathIsExact(entry)) {
                continue;
            }
            Document& doc = shared_.docs[static_cast<std::size_t>(i)];
            const NamingOptions naming = batch_.naming(entry);
            doc.store.folder = naming.outFolder;
            doc.store.nameCharacters = naming.rule == NameRule::FirstWords ? naming.firstWords : 0;
            doc.tempPath = batch_.tempPath(entry);
            doc.retryPath = batch_.tempPath(entry);
            Submit(static_cast<std::size_t>(i), 0);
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
        shared_.stop = true;
        pool_.Close();
        // What was made but never named (the run stopped) goes.
        for (Document& doc : shared_.docs) {
            for (const StoredPart& part : doc.parts) {
                QFile::remove(part.path);
            }
            doc.parts.clear();
        }
    }

private:
    // Also called on a server's thread (a retry): touches nothing of the window.
    void Submit(std::size_t index, std::size_t first) {
        auto job = [this, index, first](automation::ServerSession& session) {
            Document& doc = shared_.docs[index];
            const QString& entry = doc.entry;
            const QString& tempPath = first == 0 ? doc.tempPath : doc.retryPath;
            StoreOptions store = doc.store;
            store.stored = [this, &doc](StoredPart part) {
                {
                    const std::lock_guard lock(shared_.mutex);
                    doc.parts.push_back(std::move(part));
                }
                shared_.changed.notify_all();
            };
            PartScope scope;
            scope.first = first;
            bool walkDiffers = false;
            scope.planned = [this, &doc, &walkDiffers](const SplitPlan& plan,
                                                       const std::vector<PageBounds>&) {
                const std::lock_guard lock(shared_.mutex);
                if (doc.plan && *doc.plan != plan) {
                    walkDiffers = true;
                    throw std::runtime_error("the pages differ from the first walk");
                }
                doc.plan = plan;
            };
            QStringList failures;
            StoredEnd end;
            if (!shared_.stop) {
                end = ProduceStoredParts(session, entry, tempPath, batch_.split, store, scope,
                                         failures, [this] { return shared_.stop.load(); });
            }
            bool again = false;
            {
                const std::lock_guard lock(shared_.mutex);
                if (end.lost && !doc.retried && !shared_.stop) {
                    // The server went, not necessarily because of this document: the rest of
                    // it is made again, once, on the next server free (this one restarted or
                    // another). Should that fail too, its own reasons stand.
                    doc.retried = true;
                    doc.firstFailures = failures;
                    again = true;
                } else {
                    doc.failures = walkDiffers ? doc.firstFailures : failures;
                    doc.done = true;
                }
            }
            if (again) {
                Submit(index, end.next);
            } else {
                shared_.changed.notify_all();
            }
        };
        if (first == 0) {
            pool_.Submit(std::move(job));
        } else {
            pool_.SubmitFirst(std::move(job));
        }
    }

    // Names and places the parts of one document as they come, in plan order. False when a
    // stop was asked for meanwhile (what was not done is then in the failures).
    bool Collect(std::size_t index) {
        Document& doc = shared_.docs[index];
        const QString& entry = doc.entry;
        int ordinal = 0;
        lastNamed_ = 0;
        bool abandoned = false;  // a part could not be put in place: the rest is not made
        for (;;) {
            std::unique_lock lock(shared_.mutex);
            shared_.changed.wait_for(lock, kWindowTick,
                                     [&] { return !doc.parts.empty() || doc.done; });
            if (!doc.parts.empty()) {
                StoredPart part = std::move(doc.parts.front());
                doc.parts.pop_front();
                const SplitPlan plan = doc.plan.value_or(SplitPlan{});
                lock.unlock();
                if (abandoned) {
                    QFile::remove(part.path);
                    continue;
                }
                const auto partCount = static_cast<int>(std::count_if(
                    plan.begin(), plan.end(), [](const PageRange& r) { return r.producesPart(); }));
                window_.SetStep(QStringLiteral("正在拆分：%1（第%2/%3份）")
                                    .arg(entry)
                                    .arg(++ordinal)
                                    .arg(partCount));
                abandoned = !Place(entry, part, plan);
                window_.ProcessEvents();
            } else if (doc.done) {
                if (!abandoned) {
                    result_.failures << doc.failures;
                }
                return true;
            } else {
                lock.unlock();
                window_.ProcessEvents();
            }
            if (window_.StopRequested()) {
                shared_.stop = true;
                StoppedIn(index, abandoned);
                return false;
            }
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
            reason = PlaceStoredPart(part.path, *name);
        } catch (const automation::AutomationError& e) {
            QFile::remove(part.path);
            result_.failures << PartFailure(entry, part.partNumber, part.range,
                                            automation::Describe(e.kind()));
            const std::vector<int> rest = NumbersAfter(plan, part.partNumber);
            if (!rest.empty()) {
                result_.failures << PartsNotMade(entry, rest);
            }
            lastNamed_ = part.partNumber;
            return false;
        }
        if (!reason.isEmpty()) {
            QFile::remove(part.path);
            result_.failures << PartFailure(entry, part.partNumber, part.range, reason);
        }
        lastNamed_ = part.partNumber;
        return true;
    }

    // The document being collected when the stop came: what it had not made yet.
    void StoppedIn(std::size_t index, bool abandoned) {
        result_.stopped = true;
        Document& doc = shared_.docs[index];
        std::optional<SplitPlan> plan;
        {
            const std::lock_guard lock(shared_.mutex);
            plan = doc.plan;
        }
        if (!abandoned) {
            if (!plan) {
                result_.failures << DocumentFailure(doc.entry, kStoppedReason);
            } else if (const std::vector<int> rest = NumbersAfter(*plan, lastNamed_);
                       !rest.empty()) {
                result_.failures << PartsNotMade(doc.entry, rest) + QStringLiteral("（已停止）");
            }
        }
    }

    // The entries from first on are not split: the run was stopped.
    void NotSplitFrom(std::size_t first) {
        result_.stopped = true;
        shared_.stop = true;
        for (std::size_t i = first; i < shared_.docs.size(); ++i) {
            const QString& entry = shared_.docs[i].entry;
            if (!entry.isEmpty()) {
                result_.failures << DocumentFailure(entry, kStoppedReason);
            }
        }
    }

    automation::ServerPool& pool_;
    SplitRunWindow& window_;
    const PoolBatch& batch_;
    RunResult& result_;
    Shared shared_;
    int runningNumber_ = 1;
    int lastNamed_ = 0;  // the part number last named in the document being collected
};

}  // namespace

void SplitOnPool(automation::ServerPool& pool, SplitRunWindow& window, const PoolBatch& batch,
                 RunResult& result) {
    PoolRun run(pool, window, batch, result);
    run.Run();
}

}  // namespace tobrane::split
