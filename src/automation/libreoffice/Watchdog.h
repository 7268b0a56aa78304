#pragma once
// A thread that runs an action when an armed deadline passes, or when a limit checked every
// pollInterval while armed is crossed: it kills a server whose call has hung or grown too
// large. Arm/Disarm nest; the earliest armed deadline counts.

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
    explicit Watchdog(std::function<void()> onExpire, std::function<bool()> overLimit = {},
                      std::chrono::milliseconds pollInterval = std::chrono::milliseconds(100));
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void Arm(std::chrono::milliseconds timeout);
    void Disarm();  // the innermost Arm
    // True once an armed deadline passed (and onExpire ran); stays true.
    bool Fired() const;
    // Forgets a deadline that fired, for a server started again.
    void Reset();
    // True when it fired because the limit was crossed.
    bool FiredOverLimit() const;

private:
    void Run();

    std::function<void()> onExpire_;
    std::function<bool()> overLimit_;
    std::chrono::milliseconds pollInterval_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::chrono::steady_clock::time_point> deadlines_;
    bool fired_ = false;
    bool overLimitFired_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tobrane::automation::libreoffice
