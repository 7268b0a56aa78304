#pragma once
// The memory of the servers a benchmark started: every process below this one (the soffice
// servers, whoever started them), sampled from /proc while a measured step runs.

#include <atomic>
#include <thread>

namespace tobrane::bench {

struct MemoryPeak {
    double allMb = 0;     // the largest sum of VmRSS over all servers at one moment
    double serverMb = 0;  // the largest VmRSS of one server
    int servers = 0;      // the most servers seen at one moment
};

// Samples every 50 ms from construction until Stop() (or destruction).
class ServerMemory {
public:
    ServerMemory();
    ~ServerMemory();
    ServerMemory(const ServerMemory&) = delete;
    ServerMemory& operator=(const ServerMemory&) = delete;

    MemoryPeak Stop();

private:
    void Sample();

    std::atomic<bool> stop_{false};
    MemoryPeak peak_;
    std::thread thread_;
};

}  // namespace tobrane::bench
