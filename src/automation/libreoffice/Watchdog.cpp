/*
 * Keeps one thread asleep on a condition variable until the earliest deadline or the next limit
 * check is due. Arm, Disarm, Reset and the destructor change the shared state under the mutex and
 * then notify, so that Run works out its wait again. Once it has fired, the thread idles until
 * Reset clears the flag, whatever is armed meanwhile.
 */
#include "Watchdog.h"

#include <algorithm>

namespace tobrane::automation::libreoffice {

Watchdog::Watchdog(std::function<void()> onExpire, std::function<bool()> overLimit,
                   std::chrono::milliseconds pollInterval)
    : onExpire_(std::move(onExpire)),
      overLimit_(std::move(overLimit)),
      pollInterval_(pollInterval),
      thread_([this] { Run(); }) {}

// The join waits for a callback under way, so the watchdog must not be destroyed from inside its
// own callback.
Watchdog::~Watchdog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Watchdog::Arm(std::chrono::milliseconds timeout) {
    {
        std::lock_guard lock(mutex_);
        deadlines_.push_back(std::chrono::steady_clock::now() + timeout);
    }
    changed_.notify_all();
}

void Watchdog::Disarm() {
    {
        std::lock_guard lock(mutex_);
        // Reset may have emptied the list while a call was still armed, so its later Disarm finds
        // nothing to pop.
        if (!deadlines_.empty()) {
            deadlines_.pop_back();
        }
    }
    changed_.notify_all();
}

void Watchdog::Reset() {
    {
        std::lock_guard lock(mutex_);
        deadlines_.clear();
        fired_ = false;
        overLimitFired_ = false;
    }
    changed_.notify_all();
}

bool Watchdog::Fired() const {
    std::lock_guard lock(mutex_);
    return fired_;
}

bool Watchdog::FiredOverLimit() const {
    std::lock_guard lock(mutex_);
    return overLimitFired_;
}

void Watchdog::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (deadlines_.empty() || fired_) {
            changed_.wait(lock);
            continue;
        }
        const auto due = *std::min_element(deadlines_.begin(), deadlines_.end());
        const auto poll = std::chrono::steady_clock::now() + pollInterval_;
        // With a limit, a 100 ms interval and a deadline 250 ms away, the thread wakes at about
        // 100, 200 and 250 ms; without a limit it sleeps straight through to the deadline.
        const bool polling = static_cast<bool>(overLimit_) && poll < due;
        if (changed_.wait_until(lock, polling ? poll : due) != std::cv_status::timeout ||
            stopping_ || deadlines_.empty()) {
            continue;
        }
        bool over = false;
        if (overLimit_) {
            // Read outside the lock: it looks at another process.
            lock.unlock();
            over = overLimit_();
            lock.lock();
            if (stopping_ || deadlines_.empty()) {
                continue;
            }
        }
        // Computed afresh, since Arm or Disarm may have changed the list while the lock was
        // released, and a wake-up for polling alone is not late.
        const bool late = *std::min_element(deadlines_.begin(), deadlines_.end()) <=
                          std::chrono::steady_clock::now();
        if (over || late) {
            // Set before the callback runs, so a call that fails because of the callback already
            // finds Fired() true. The lock is released around it so that other threads, or the
            // callback itself, can use the watchdog.
            fired_ = true;
            overLimitFired_ = over;
            lock.unlock();
            onExpire_();
            lock.lock();
        }
    }
}

}  // namespace tobrane::automation::libreoffice
