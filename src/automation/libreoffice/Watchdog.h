#pragma once
// A thread that runs an action when an armed deadline passes: it kills a server whose call has
// hung. Arm/Disarm nest; the earliest armed deadline counts.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tobrane::automation::libreoffice {

class Watchdog {
public:
    // onExpire runs on the watchdog's thread, at most once per expiry.
    explicit Watchdog(std::function<void()> onExpire);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void Arm(std::chrono::milliseconds timeout);
    void Disarm();  // the innermost Arm
    // True once an armed deadline passed (and onExpire ran); stays true.
    bool Fired() const;
    // Forgets a deadline that fired, for a server started again.
    void Reset();

private:
    void Run();

    std::function<void()> onExpire_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::chrono::steady_clock::time_point> deadlines_;
    bool fired_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tobrane::automation::libreoffice
