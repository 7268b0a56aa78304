#pragma once
// The steps of a merge that helper servers do ahead for each source (its pre-scan, its copy
// made ready to insert), or the run itself on its own server when it needs a step before a
// helper took it. Each step is done once, by whoever claims it first; a helper that was lost
// hands its step back, and a step handed back too often is left to the run.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace tobrane::merge {

class AheadWork {
public:
    explicit AheadWork(int steps);

    // A helper's claim: false when the step is claimed or done, left to the run, or the run
    // no longer wants it.
    bool ClaimForHelper(int step);
    // The run's claim: false when the step is claimed or done already.
    bool ClaimForRun(int step);
    // Whether no helper may claim the step any more: it was handed back too often, or the
    // helpers were told to stop.
    bool LeftToRun(int step);
    // The lowest step nobody claimed, claimed for the run.
    std::optional<int> ClaimNextForRun();
    // The claimer's results are written before this.
    void Finish(int step);
    // A helper lost its server: the step may be claimed again. True when another helper may
    // take it; false when it is left to the run.
    bool HandBack(int step);
    // Until the step is done, at most `wait`; whether it is.
    bool WaitDone(int step, std::chrono::milliseconds wait);
    // Until every step is done, at most `wait`.
    bool WaitAllDone(std::chrono::milliseconds wait);
    // Helpers claim nothing more.
    void Cancel();

private:
    enum class State { Open, Claimed, Done };
    struct Step {
        State state = State::Open;
        int handedBack = 0;
    };
    bool AllDoneLocked() const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Step> steps_;
    bool cancelled_ = false;
};

}  // namespace tobrane::merge
