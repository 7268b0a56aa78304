#pragma once
// Up to K automation servers for one run, each owned by a thread of its own: the thread starts
// its server at once, runs on it the jobs it takes from the pool's queue, replaces it when it
// was lost, and ends it. A job only ever sees its own thread's session, so no server is called
// from two threads; the factory must allow Create() from several threads at once.

#include "ServerSession.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tobrane::automation {

class ServerPool {
public:
    using Job = std::function<void(ServerSession& session)>;

    // At most `servers` servers (at least one); `startNow` of them (all when negative) start at
    // once, side by side, and one more whenever a job is queued while no server is free. A
    // server that cannot be started leaves the pool unless it is the last one left: that one
    // takes the jobs all the same, and they fail as they would with a single server that
    // cannot be started.
    ServerPool(ApplicationFactory& factory, ServerKind kind, int servers, int startNow = -1);
    ~ServerPool();  // Close()
    ServerPool(const ServerPool&) = delete;
    ServerPool& operator=(const ServerPool&) = delete;

    // Queued; the first server that is free takes it. Jobs are taken in the order queued.
    void Submit(Job job);
    // Queued ahead of the others: work handed back by a server that was lost, say.
    void SubmitFirst(Job job);
    // No more jobs: the queued ones are run, every server is ended, the threads are joined.
    void Close();
    // Servers that no job holds or waits for now, those that may still be started included.
    int Spare();
    // Servers already answering that no job holds or waits for now: a job queued now runs at
    // once, without waiting for a server to start.
    int Ready();

private:
    void Queue(Job job, bool first);
    void StartOneLocked();
    void Serve();
    bool Take(Job& job);

    ApplicationFactory& factory_;
    const ServerKind kind_;
    const int most_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool closing_ = false;
    int serving_ = 0;    // threads in the pool (not left after a failed start)
    int busy_ = 0;       // threads running a job
    int answering_ = 0;  // threads whose server started
    std::vector<std::thread> threads_;
};

// K when the user has not chosen it: half the cores, at most 4, at least 1, and no more than
// the memory gives a server each (about 1 GB apiece, the program's own share included).
int DefaultServerCount();

// The largest K the program accepts from a setting or an option.
inline constexpr int kMaxServers = 16;

}  // namespace tobrane::automation
