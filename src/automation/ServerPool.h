#pragma once
// Up to K automation servers for one run, each owned by a thread of its own: the thread starts
// its server at once (so that the servers start side by side), runs on it the jobs it takes
// from the pool's queue, replaces it when it was lost, and ends it. A job only ever sees its
// own thread's session, so no server is called from two threads; the factory must allow
// Create() from several threads at once.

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

    // Starts `servers` threads (at least one). A thread whose server cannot be started leaves
    // the pool unless it is the last one left: that one takes the jobs all the same, and they
    // fail as they would with a single server that cannot be started.
    ServerPool(ApplicationFactory& factory, ServerKind kind, int servers);
    ~ServerPool();  // Close()
    ServerPool(const ServerPool&) = delete;
    ServerPool& operator=(const ServerPool&) = delete;

    // Queued; the first thread that is free takes it. Jobs are taken in the order queued.
    void Submit(Job job);
    // Queued ahead of the others: work handed back by a server that was lost.
    void SubmitFirst(Job job);
    // No more jobs: the queued ones are run, every server is ended, the threads are joined.
    void Close();

private:
    void Serve();
    bool Take(Job& job);

    ApplicationFactory& factory_;
    const ServerKind kind_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool closing_ = false;
    int serving_ = 0;  // threads still in the pool
    std::vector<std::thread> threads_;
};

// K when the user has not chosen it: half the cores, at most 4, at least 1, and no more than
// the memory gives a server each (about 1 GB apiece, the program's own share included).
int DefaultServerCount();

// The largest K the program accepts from a setting or an option.
inline constexpr int kMaxServers = 16;

}  // namespace tobrane::automation
