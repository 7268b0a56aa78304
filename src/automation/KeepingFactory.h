#pragma once
// The servers of one window kept from one run for the next: a server start (two seconds or so)
// costs more than a small run's work. A server given back after a run stays, ready, for a while;
// the next run gets it when it answers and may read every file that run gives its servers,
// otherwise a new one. Each server lives on a thread of its own for as long as it is kept, since
// it dies with the thread that started it.

#include "ApplicationFactory.h"

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tobrane {
class RunTempDir;
}

namespace tobrane::automation {

class KeepingFactory : public ApplicationFactory {
public:
    // Starts a server that may read `readable` besides what every server reads; nullptr when
    // none starts. Called on the thread that will own the server, several at once.
    using Start = std::function<std::unique_ptr<Application>(const QStringList& readable)>;
    // How long a server is kept after a run.
    static constexpr std::chrono::milliseconds kKeptFor{std::chrono::minutes(3)};
    // How often a kept server is asked whether it still answers: one that died meanwhile is
    // ended then, its process and profile with it.
    static constexpr std::chrono::milliseconds kCheckEvery{std::chrono::seconds(2)};

    explicit KeepingFactory(Start start, std::chrono::milliseconds keptFor = kKeptFor,
                            std::chrono::milliseconds checkEvery = kCheckEvery);
    // Ends every server; those lent must have been given back.
    ~KeepingFactory() override;
    KeepingFactory(const KeepingFactory&) = delete;
    KeepingFactory& operator=(const KeepingFactory&) = delete;

    // A kept server that answers and may read the run files (Application::Reset done), or a new
    // one. What it returns goes back to this factory when it is quit or let go.
    std::unique_ptr<Application> Create() override;
    // Inside a folder of the factory's own, which every server it starts may read.
    QString RunsFolder() const override;
    void KeepAtMost(int servers) override;

    // Servers not ended yet: lent, kept or starting.
    int Servers();
    // Kept servers are ended now; waits until they are.
    void EndKept();

private:
    struct Home;
    class Lent;

    void Live(const std::shared_ptr<Home>& home);
    void GiveBack(const std::shared_ptr<Home>& home);
    void TrimLocked();
    std::unique_ptr<Application> Lend(const std::shared_ptr<Home>& home);

    const Start start_;
    const std::chrono::milliseconds keptFor_;
    const std::chrono::milliseconds checkEvery_;
    std::unique_ptr<RunTempDir> runs_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<std::shared_ptr<Home>> homes_;
    std::vector<std::thread> ended_;  // threads whose server is ended, to be joined
    int most_;
    bool closing_ = false;
};

// Whether every path of `files` is one of `readable` or inside one of its folders.
bool Covers(const QStringList& readable, const QStringList& files);

}  // namespace tobrane::automation
