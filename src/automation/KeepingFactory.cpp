/*
 * Keeps servers running between runs and lends each to one run at a time. Create takes a kept
 * server that covers the run's files, or starts a thread on Live, which makes the server, follows
 * its state and finally quits it. The Lent wrapper brings the server back through GiveBack. The
 * homes and their states are shared under mutex_, and changed_ wakes those who wait for a state.
 * Calls to a server are made with the mutex released; the state Checking or Lent keeps other runs
 * off it meanwhile.
 */
#include "KeepingFactory.h"

#include "ForwardingApplication.h"

#include "ServerPool.h"
#include "common/TempFolder.h"

#include <QDir>

#include <algorithm>

namespace tobrane::automation {

namespace {

// How often a run waiting for a new server lets its window paint.
constexpr std::chrono::milliseconds kPaintTick{20};

// A relative path is taken from the current directory, and "/data/x/../in/" becomes "/data/in".
// This works on the text alone: symbolic links are not resolved.
QString Clean(const QString& path) {
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path
                                                      : QDir::current().absoluteFilePath(path));
}

}  // namespace

// The slash added to the folder stops a mere prefix from matching: "/data/in" covers
// "/data/in/a.doc" but not "/data/input.doc". The root already ends in one. An empty `files` is
// covered by anything.
bool Covers(const QStringList& readable, const QStringList& files) {
    return std::all_of(files.cbegin(), files.cend(), [&readable](const QString& file) {
        const QString f = Clean(file);
        return std::any_of(readable.cbegin(), readable.cend(), [&f](const QString& r) {
            const QString folder = Clean(r);
            return f == folder ||
                   f.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
        });
    });
}

// Shared by the list, the server's thread and the Lent wrapper, so it outlives its removal from
// homes_. Only a Kept home may be picked for a run; Ending is final and makes Live quit the
// server.
struct KeepingFactory::Home {
    enum class State { Starting, Lent, Kept, Checking, Ending };
    State state = State::Starting;
    QStringList readable;
    bool kept = true;  // false: started outside a run, ended when given back
    std::unique_ptr<Application> app;
    std::chrono::steady_clock::time_point keptSince;
    std::thread thread;
};

// What a run holds: the kept server's calls, and its return on Quit.
class KeepingFactory::Lent : public ForwardingApplication {
public:
    // The base is initialised first, so `home` is still set when its server is read; the server
    // must have started by then.
    Lent(KeepingFactory& keeper, std::shared_ptr<Home> home)
        : ForwardingApplication(*home->app), keeper_(keeper), home_(std::move(home)) {}
    ~Lent() override { Quit(); }

    // Dropping home_ makes a second Quit, or the destructor after a Quit, do nothing. The wrapper
    // must not be used afterwards: the server may already serve another run or be gone.
    void Quit() override {
        if (home_) {
            keeper_.GiveBack(home_);
            home_.reset();
        }
    }

private:
    KeepingFactory& keeper_;
    std::shared_ptr<Home> home_;
};

KeepingFactory::KeepingFactory(Start start, std::chrono::milliseconds keptFor,
                               std::chrono::milliseconds checkEvery)
    : start_(std::move(start)),
      keptFor_(keptFor),
      checkEvery_(checkEvery),
      runs_(std::make_unique<RunTempDir>()),
      most_(kMaxServers) {}

KeepingFactory::~KeepingFactory() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    for (const auto& home : homes_) {
        if (home->state == Home::State::Kept) {
            home->state = Home::State::Ending;
        }
    }
    changed_.notify_all();
    // Each Live thread removes its own home, so a server still lent holds this up until it is
    // given back.
    changed_.wait(lock, [this] { return homes_.empty(); });
    std::vector<std::thread> ended = std::move(ended_);
    lock.unlock();
    for (std::thread& thread : ended) {
        thread.join();
    }
}

QString KeepingFactory::RunsFolder() const {
    return runs_->isValid() ? runs_->path() : QString();
}

int KeepingFactory::Servers() {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(homes_.size());
}

void KeepingFactory::EndKept() {
    std::unique_lock lock(mutex_);
    for (const auto& home : homes_) {
        if (home->state == Home::State::Kept) {
            home->state = Home::State::Ending;
        }
    }
    changed_.notify_all();
    // Waits for homes that another call marked as ending too, but not for those lent.
    changed_.wait(lock, [this] {
        return std::none_of(homes_.cbegin(), homes_.cend(),
                            [](const auto& home) { return home->state == Home::State::Ending; });
    });
}

void KeepingFactory::KeepAtMost(int servers) {
    const std::lock_guard lock(mutex_);
    most_ = std::clamp(servers, 1, kMaxServers);
    TrimLocked();
}

// Kept servers beyond the most, the longest kept first.
void KeepingFactory::TrimLocked() {
    auto alive = [this] {
        return static_cast<int>(std::count_if(homes_.cbegin(), homes_.cend(), [](const auto& h) {
            return h->state != Home::State::Ending;
        }));
    };
    // Lent and starting servers count towards the most, yet only kept ones can be ended. With a
    // most of 2, two lent and one kept, the kept one goes; with three lent, the loop breaks and
    // the count stays at 3.
    while (alive() > most_) {
        std::shared_ptr<Home> oldest;
        for (const auto& home : homes_) {
            if (home->state == Home::State::Kept &&
                (!oldest || home->keptSince < oldest->keptSince)) {
                oldest = home;
            }
        }
        if (!oldest) {
            break;
        }
        oldest->state = Home::State::Ending;
    }
    changed_.notify_all();
}

std::unique_ptr<Application> KeepingFactory::Lend(const std::shared_ptr<Home>& home) {
    return std::make_unique<Lent>(*this, home);
}

std::unique_ptr<Application> KeepingFactory::Create() {
    const QStringList files = RunFiles();
    std::unique_lock lock(mutex_);
    for (;;) {
        std::shared_ptr<Home> found;
        for (const auto& home : homes_) {
            if (home->state == Home::State::Kept && Covers(home->readable, files)) {
                found = home;
                break;
            }
        }
        if (!found) {
            break;
        }
        // Asked again: it may have died or hung since it was last checked.
        found->state = Home::State::Checking;
        // Reset may take long, and the other threads need the mutex. Being Checking, this home is
        // passed over by other calls of Create.
        lock.unlock();
        const bool answers = found->app->Reset();
        lock.lock();
        if (answers && found->state == Home::State::Checking) {
            found->state = Home::State::Lent;
            return Lend(found);
        }
        // Its own thread quits it, and the search goes on with the next kept server.
        found->state = Home::State::Ending;
        changed_.notify_all();
    }
    // The kept ones cannot serve this run: they make room for its own.
    for (const auto& home : homes_) {
        if (home->state == Home::State::Kept) {
            home->state = Home::State::Ending;
        }
    }
    changed_.notify_all();
    auto home = std::make_shared<Home>();
    home->kept = !files.isEmpty();
    home->readable = files;
    if (const QString runs = RunsFolder(); !runs.isEmpty()) {
        home->readable << runs;
    }
    homes_.push_back(home);
    // The mutex is held here, and Live takes it before it touches home->thread, so the member is
    // set before Live can move it away.
    home->thread = std::thread([this, home] { Live(home); });
    while (home->state == Home::State::Starting) {
        changed_.wait_for(lock, kPaintTick);
        if (home->state == Home::State::Starting && WhileStarting()) {
            // The callback runs unlocked, so it may call this factory; the loop then looks at the
            // state afresh.
            lock.unlock();
            WhileStarting()();
            lock.lock();
        }
    }
    // The start failed. Live takes the home off the list by itself.
    if (home->state != Home::State::Lent) {
        return nullptr;
    }
    return Lend(home);
}

// Reset is asked only of a server that is meant to be kept; one that is not, or that fails it, is
// ended.
void KeepingFactory::GiveBack(const std::shared_ptr<Home>& home) {
    // Only this run's thread calls the server meanwhile: it is still lent.
    const bool ready = home->kept && home->app->Reset();
    const std::lock_guard lock(mutex_);
    if (ready && !closing_) {
        home->state = Home::State::Kept;
        home->keptSince = std::chrono::steady_clock::now();
        // This may end the very server just given back, when it is the only kept one and the limit
        // is passed.
        TrimLocked();
    } else {
        home->state = Home::State::Ending;
    }
    changed_.notify_all();
}

void KeepingFactory::Live(const std::shared_ptr<Home>& home) {
    std::unique_ptr<Application> app;
    try {
        app = start_(home->readable);
    } catch (...) {
        app.reset();
    }
    std::unique_lock lock(mutex_);
    // Set before the state turns Lent, since Create then reads it to build the wrapper.
    home->app = std::move(app);
    home->state = home->app ? Home::State::Lent : Home::State::Ending;
    changed_.notify_all();
    while (home->state != Home::State::Ending) {
        if (home->state != Home::State::Kept) {
            changed_.wait(lock);
            continue;
        }
        // Whichever comes first, the end of keeping or the next check: kept for 180 s and checked
        // every 2 s, a wait begun at 179 s ends at 180 s.
        const auto until =
            std::min(home->keptSince + keptFor_, std::chrono::steady_clock::now() + checkEvery_);
        changed_.wait_until(lock, until);
        if (home->state != Home::State::Kept) {
            continue;
        }
        if (std::chrono::steady_clock::now() >= home->keptSince + keptFor_) {
            home->state = Home::State::Ending;
        } else if (std::chrono::steady_clock::now() >= until) {
            home->state = Home::State::Checking;
            lock.unlock();
            const bool answers = home->app->Reset();
            lock.lock();
            if (home->state == Home::State::Checking) {
                home->state = answers ? Home::State::Kept : Home::State::Ending;
            }
        }
    }
    lock.unlock();
    if (home->app) {
        home->app->Quit();
        home->app.reset();
    }
    lock.lock();
    // A thread cannot join itself, so it leaves its handle for the destructor to join.
    ended_.push_back(std::move(home->thread));
    homes_.remove(home);
    changed_.notify_all();
}

}  // namespace tobrane::automation
