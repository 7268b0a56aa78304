/*
 * Shares out numbered steps between helper threads and the run, with one mutex guarding all
 * states. A step goes from Open to Claimed to Done, or back to Open when its helper is lost.
 * Whoever gets true from a claim must later call Finish or HandBack, or waiters on that step run
 * into their time limit. Both of these and Cancel wake the waiters.
 */
#include "AheadWork.h"

#include <algorithm>

namespace tobrane::merge {

namespace {
// A step whose helper was lost this often more is left to the run: a source that ends every
// server it goes to then fails on the run's own, as it would without helpers.
constexpr int kHandBacks = 1;
}  // namespace

// A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
AheadWork::AheadWork(int steps) : steps_(static_cast<std::size_t>(std::max(steps, 0))) {}

bool AheadWork::ClaimForHelper(int step) {
    const std::lock_guard lock(mutex_);
    Step& s = steps_.at(static_cast<std::size_t>(step));
    if (cancelled_ || s.state != State::Open || s.handedBack > kHandBacks) {
        return false;
    }
    s.state = State::Claimed;
    return true;
}

bool AheadWork::ClaimForRun(int step) {
    const std::lock_guard lock(mutex_);
    Step& s = steps_.at(static_cast<std::size_t>(step));
    // Neither cancelling nor the hand-back count matters here, so the run can still take steps
    // that helpers may not.
    if (s.state != State::Open) {
        return false;
    }
    s.state = State::Claimed;
    return true;
}

bool AheadWork::LeftToRun(int step) {
    const std::lock_guard lock(mutex_);
    const Step& s = steps_.at(static_cast<std::size_t>(step));
    return s.state == State::Open && (cancelled_ || s.handedBack > kHandBacks);
}

std::optional<int> AheadWork::ClaimNextForRun() {
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        if (steps_[i].state == State::Open) {
            steps_[i].state = State::Claimed;
            return static_cast<int>(i);
        }
    }
    return std::nullopt;
}

void AheadWork::Finish(int step) {
    {
        const std::lock_guard lock(mutex_);
        steps_.at(static_cast<std::size_t>(step)).state = State::Done;
    }
    changed_.notify_all();
}

bool AheadWork::HandBack(int step) {
    bool again = false;
    {
        const std::lock_guard lock(mutex_);
        Step& s = steps_.at(static_cast<std::size_t>(step));
        s.state = State::Open;
        ++s.handedBack;
        // With kHandBacks at 1, the first loss counts 1 and the step may go to another helper; the
        // second counts 2 and leaves it to the run.
        again = !cancelled_ && s.handedBack <= kHandBacks;
    }
    changed_.notify_all();
    return again;
}

bool AheadWork::WaitDone(int step, std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    // Tested under the lock before sleeping and after each wake, so a Finish that came earlier is
    // not missed.
    return changed_.wait_for(
        lock, wait, [&] { return steps_.at(static_cast<std::size_t>(step)).state == State::Done; });
}

bool AheadWork::AllDoneLocked() const {
    // True for no steps at all, so WaitAllDone then returns at once.
    return std::all_of(steps_.begin(), steps_.end(),
                       [](const Step& s) { return s.state == State::Done; });
}

bool AheadWork::WaitAllDone(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, wait, [&] { return AllDoneLocked(); });
}

void AheadWork::Cancel() {
    {
        const std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    changed_.notify_all();
}

}  // namespace tobrane::merge
