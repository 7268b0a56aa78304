#pragma once
// The server our runs use in a benchmark: one shared LibreOffice, with every backend call timed
// when TOBRANE_BENCH_PROFILE=1.

#include "TimingAutomation.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "support/SharedLibreOffice.h"

#include <QString>

#include <cstdio>

namespace tobrane::bench {

class OurServer {
public:
    OurServer()
        : profiling_(qEnvironmentVariableIntValue("TOBRANE_BENCH_PROFILE") != 0),
          timed_(lo_, times_),
          shared_(profiling_ ? static_cast<automation::ApplicationFactory&>(timed_) : lo_) {}

    // A folder the shared server may read (its documents, the runs' folders): before Warm.
    void Readable(const QString& folder) { lo_.SetRunFiles({folder}); }
    // What the runs are given.
    automation::ApplicationFactory& Factory() { return shared_; }
    test::SharedLibreOffice& Shared() { return shared_; }

    // Starts the server and opens `document` once: the first load of a new server is slower,
    // and the floors are measured on a warm server too. False when no server starts.
    bool Warm(const QString& document) {
        auto handle = shared_.Create();
        if (!handle) {
            std::fprintf(stderr, "no LibreOffice server: %s\n", qPrintable(lo_.LastError()));
            return false;
        }
        handle->Documents().Open(document, true)->Close(false);
        times_.Clear();
        return true;
    }
    // With profiling, prints the time per call since the last report, then starts again.
    void Report(const QString& title) {
        if (profiling_) {
            times_.Print(qPrintable(title + QStringLiteral(":")));
        }
        times_.Clear();
    }
    void End() { shared_.End(); }

private:
    bool profiling_;
    automation::libreoffice::LibreOfficeFactory lo_;
    CallTimes times_;
    TimingFactory timed_;
    test::SharedLibreOffice shared_;
};

}  // namespace tobrane::bench
