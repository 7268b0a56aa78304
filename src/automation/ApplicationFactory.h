#pragma once

#include "Word.h"

#include <memory>

namespace tobrane::automation {

// Stands for creating "Word.Application": the program picks a real backend, tests pick the
// fake or one that fails.
class ApplicationFactory {
public:
    virtual ~ApplicationFactory() = default;
    // nullptr when no server can be created.
    virtual std::unique_ptr<Application> Create() = 0;
};

}  // namespace tobrane::automation
