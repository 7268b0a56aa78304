// The server pool: every job on a server of its own thread, servers started side by side and
// all ended by Close, servers that cannot start leaving the pool but never the last one.

#include "automation/ServerPool.h"
#include "fake/FakeFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace tobrane::automation {
namespace {

using fake::FakeFactory;

TEST(ServerPool, JobsRunSideBySideEachOnItsThreadsOwnServer) {
    FakeFactory factory;
    constexpr int kServers = 3;
    std::mutex mutex;
    std::condition_variable all;
    int waiting = 0;
    std::set<Application*> apps;
    std::set<std::thread::id> threads;
    {
        ServerPool pool(factory, ServerKind::Word, kServers);
        for (int i = 0; i < kServers; ++i) {
            // Each job waits until all are running: they can only finish side by side.
            pool.Submit([&](ServerSession& session) {
                Application* app = session.App();
                std::unique_lock lock(mutex);
                apps.insert(app);
                threads.insert(std::this_thread::get_id());
                ++waiting;
                all.notify_all();
                EXPECT_TRUE(all.wait_for(lock, std::chrono::seconds(10),
                                         [&] { return waiting == kServers; }));
            });
        }
        pool.Close();
        EXPECT_EQ(factory.ServersRunning(), 0);
    }
    EXPECT_EQ(apps.size(), 3u);
    EXPECT_EQ(threads.size(), 3u);
    EXPECT_EQ(apps.count(nullptr), 0u);
    EXPECT_EQ(factory.Created(), kServers);
}

TEST(ServerPool, ServersThatCannotStartLeaveButTheLastOneStays) {
    const struct {
        const char* name;
        int failing;  // FailCreation's occurrence, -1 none
        int servers;
        bool jobsSeeAServer;
    } cases[] = {
        {"one of three fails", 2, 3, true},
        {"all fail", 0, 3, false},
        {"a single one fails", 0, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFactory factory;
        if (c.failing >= 0) {
            factory.FailCreation(c.failing);
        }
        std::mutex counting;
        int ran = 0;
        int withServer = 0;
        {
            ServerPool pool(factory, ServerKind::Word, c.servers);
            for (int i = 0; i < 6; ++i) {
                pool.Submit([&](ServerSession& session) {
                    Application* app = session.App();
                    const std::lock_guard lock(counting);
                    ++ran;
                    withServer += app != nullptr ? 1 : 0;
                });
            }
        }
        EXPECT_EQ(ran, 6);
        EXPECT_EQ(withServer, c.jobsSeeAServer ? 6 : 0);
        EXPECT_EQ(factory.ServersRunning(), 0);
    }
}

}  // namespace
}  // namespace tobrane::automation
