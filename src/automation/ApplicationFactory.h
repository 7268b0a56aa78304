#pragma once

#include "Word.h"

#include <functional>
#include <memory>

namespace tobrane::automation {

// Stands for creating "Word.Application": the program picks a real backend, tests pick the
// fake or one that fails.
class ApplicationFactory {
public:
    virtual ~ApplicationFactory() = default;
    // nullptr when no server can be created.
    virtual std::unique_ptr<Application> Create() = 0;

    // Called now and then while Create waits for a server to start (a second or two), so that
    // a window keeps repainting. Empty: nothing is called. A backend that starts at once never
    // calls it.
    void SetWhileStarting(std::function<void()> callback) { whileStarting_ = std::move(callback); }

protected:
    const std::function<void()>& WhileStarting() const { return whileStarting_; }

private:
    std::function<void()> whileStarting_;
};

// Sets the factory's start callback for one scope.
class ScopedWhileStarting {
public:
    ScopedWhileStarting(ApplicationFactory& factory, std::function<void()> callback)
        : factory_(factory) {
        factory_.SetWhileStarting(std::move(callback));
    }
    ~ScopedWhileStarting() { factory_.SetWhileStarting({}); }
    ScopedWhileStarting(const ScopedWhileStarting&) = delete;
    ScopedWhileStarting& operator=(const ScopedWhileStarting&) = delete;

private:
    ApplicationFactory& factory_;
};

}  // namespace tobrane::automation
