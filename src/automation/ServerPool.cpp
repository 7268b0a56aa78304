#include "ServerPool.h"

#include <unistd.h>

#include <algorithm>
#include <exception>

namespace tobrane::automation {

ServerPool::ServerPool(ApplicationFactory& factory, ServerKind kind, int servers)
    : factory_(factory), kind_(kind) {
    const int count = std::clamp(servers, 1, kMaxServers);
    serving_ = count;
    threads_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        threads_.emplace_back([this] { Serve(); });
    }
}

ServerPool::~ServerPool() {
    Close();
}

void ServerPool::Submit(Job job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ServerPool::SubmitFirst(Job job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_front(std::move(job));
    }
    wake_.notify_one();
}

void ServerPool::Close() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) {
        if (thread.joinable()) {
            thread.join();
        }
    }
    threads_.clear();
}

bool ServerPool::Take(Job& job) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return closing_ || !jobs_.empty(); });
    if (jobs_.empty()) {
        return false;
    }
    job = std::move(jobs_.front());
    jobs_.pop_front();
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
        if (serving_ > 1) {
            --serving_;
            return;
        }
    }
    Job job;
    while (Take(job)) {
        try {
            job(session);
        } catch (...) {
            // A job reports its own failures; nothing may end the thread before its server.
        }
        job = nullptr;
    }
    session.End();
}

int DefaultServerCount() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    int count = cores > 1 ? static_cast<int>(cores / 2) : 1;
    count = std::min(count, 4);
    if (pages > 0 && pageSize > 0) {
        constexpr long long kPerServer = 1024LL * 1024 * 1024;
        const long long memory = static_cast<long long>(pages) * pageSize;
        count = std::min<long long>(count, std::max<long long>(memory / kPerServer, 1));
    }
    return std::max(count, 1);
}

}  // namespace tobrane::automation
