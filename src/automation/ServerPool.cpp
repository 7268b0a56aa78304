/*
 * Runs queued jobs on several servers side by side, one thread to a server. Submit and SubmitFirst
 * go through Queue, which may start a further thread. A thread runs Serve: it makes its session,
 * takes jobs until the pool is closed and the queue empty, then ends the session. The queue, the
 * counters and the thread list are shared under mutex_, which is not held while a job runs, so a
 * job may itself queue another.
 */
#include "ServerPool.h"

#include <unistd.h>

#include <algorithm>
#include <exception>

namespace tobrane::automation {

ServerPool::ServerPool(ApplicationFactory& factory, ServerKind kind, int servers, int startNow)
    : factory_(factory), kind_(kind), most_(std::clamp(servers, 1, kMaxServers)) {
    // With a most of 4, -1 starts 4, 0 starts 1 and 9 starts 4.
    const int now = startNow < 0 ? most_ : std::clamp(startNow, 1, most_);
    const std::lock_guard lock(mutex_);
    threads_.reserve(static_cast<std::size_t>(most_));
    for (int i = 0; i < now; ++i) {
        StartOneLocked();
    }
}

ServerPool::~ServerPool() {
    Close();
}

void ServerPool::StartOneLocked() {
    ++serving_;
    threads_.emplace_back([this] { Serve(); });
}

void ServerPool::Queue(Job job, bool first) {
    {
        const std::lock_guard lock(mutex_);
        if (first) {
            jobs_.push_front(std::move(job));
        } else {
            jobs_.push_back(std::move(job));
        }
        // Servers still starting count as free: they take the job once they answer.
        if (static_cast<int>(jobs_.size()) > serving_ - busy_ &&
            static_cast<int>(threads_.size()) < most_) {
            // With 2 serving, 1 of them busy, and 2 jobs queued, 2 > 1 starts a third. A thread
            // that left after a failed start still has its entry in threads_, so its place is not
            // filled again.
            StartOneLocked();
        }
    }
    wake_.notify_one();
}

void ServerPool::Submit(Job job) {
    Queue(std::move(job), false);
}

void ServerPool::SubmitFirst(Job job) {
    Queue(std::move(job), true);
}

void ServerPool::Close() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    // A job still running may queue another, and that may start a thread: joined as well.
    for (std::size_t i = 0;; ++i) {
        std::thread thread;
        {
            const std::lock_guard lock(mutex_);
            if (i >= threads_.size()) {
                break;
            }
            // Moved out so that the join happens without the mutex, which the thread needs to
            // finish its jobs.
            thread = std::move(threads_[i]);
        }
        if (thread.joinable()) {
            thread.join();
        }
    }
    const std::lock_guard lock(mutex_);
    threads_.clear();
}

int ServerPool::Spare() {
    const std::lock_guard lock(mutex_);
    // With a most of 4, 2 threads serving, 1 busy and 1 job queued: 2 + 2 - 1 - 1 = 2. Negative
    // when more jobs wait than servers could take.
    return serving_ + (most_ - static_cast<int>(threads_.size())) - busy_ -
           static_cast<int>(jobs_.size());
}

int ServerPool::Ready() {
    const std::lock_guard lock(mutex_);
    return std::max(0, answering_ - busy_ - static_cast<int>(jobs_.size()));
}

bool ServerPool::Take(Job& job) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
    // Closing alone does not stop the thread: queued jobs are still handed out first.
    if (jobs_.empty()) {
        return false;
    }
    job = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    return true;
}

void ServerPool::Serve() {
    // The server is made and ended on this thread: soffice is bound to the thread that
    // started it and dies with it.
    ServerSession session(factory_, kind_);
    bool started = false;
    try {
        started = session.App() != nullptr;
    } catch (const std::exception&) {
    }
    if (!started) {
        session.Discard();
        const std::lock_guard lock(mutex_);
        // Of 3 serving, one that fails leaves 2; the last one stays, or queued jobs would never be
        // taken.
        if (serving_ > 1) {
            --serving_;
            return;
        }
    } else {
        const std::lock_guard lock(mutex_);
        ++answering_;
    }
    Job job;
    while (Take(job)) {
        try {
            job(session);
        } catch (...) {
            // A job reports its own failures; nothing may end the thread before its server.
        }
        // Frees what the job captured now, outside the mutex and before this thread counts as
        // free.
        job = nullptr;
        const std::lock_guard lock(mutex_);
        --busy_;
    }
    if (started) {
        const std::lock_guard lock(mutex_);
        --answering_;
    }
    session.End();
}

int DefaultServerCount() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // 12 cores give 6, cut to 4; with 3.5 GB of memory that becomes 3. Where sysconf reports no
    // memory size, only the cores decide.
    int count = cores > 1 ? static_cast<int>(cores / 2) : 1;
    count = std::min(count, 4);
    if (pages > 0 && pageSize > 0) {
        constexpr long long kPerServer = 1024LL * 1024 * 1024;
        const long long memory = static_cast<long long>(pages) * pageSize;
        count = static_cast<int>(
            std::min<long long>(count, std::max<long long>(memory / kPerServer, 1)));
    }
    return std::max(count, 1);
}

}  // namespace tobrane::automation
