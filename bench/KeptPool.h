#pragma once
// The window's servers kept from one run for the next, for the figures of a second run: a
// first run, not timed, starts them, and the timed one finds them ready. With profiling, every
// backend call of the runs is timed.

#include "TimingAutomation.h"
#include "automation/KeepingFactory.h"
#include "automation/libreoffice/LibreOfficeFactory.h"

#include <QString>

#include <optional>

namespace tobrane::bench {

class KeptPool {
public:
    explicit KeptPool(CallTimes* times = nullptr) {
        if (times != nullptr) {
            timed_.emplace(kept_, *times);
        }
    }
    automation::ApplicationFactory& Factory() {
        return timed_ ? static_cast<automation::ApplicationFactory&>(*timed_) : kept_;
    }

private:
    automation::libreoffice::LibreOfficeFactory lo_;
    automation::KeepingFactory kept_{
        [this](const QStringList& readable) { return lo_.CreateReading(readable); }};
    std::optional<TimingFactory> timed_;
};

}  // namespace tobrane::bench
