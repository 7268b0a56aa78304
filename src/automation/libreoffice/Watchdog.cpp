#include "Watchdog.h"

#include <algorithm>

namespace tobrane::automation::libreoffice {

Watchdog::Watchdog(std::function<void()> onExpire)
    : onExpire_(std::move(onExpire)), thread_([this] { Run(); }) {}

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
    }
    changed_.notify_all();
}

bool Watchdog::Fired() const {
    std::lock_guard lock(mutex_);
    return fired_;
}

void Watchdog::Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (deadlines_.empty() || fired_) {
            changed_.wait(lock);
            continue;
        }
        const auto due = *std::min_element(deadlines_.begin(), deadlines_.end());
        if (changed_.wait_until(lock, due) == std::cv_status::timeout && !stopping_ &&
            !deadlines_.empty() && *std::min_element(deadlines_.begin(), deadlines_.end()) <= due) {
            fired_ = true;
            lock.unlock();
            onExpire_();
            lock.lock();
        }
    }
}

}  // namespace tobrane::automation::libreoffice
