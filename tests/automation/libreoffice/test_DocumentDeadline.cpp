// Which calls count towards one document's deadline: the steps of a split and of a merge as the
// runs make them, with the time each takes.

#include "automation/libreoffice/DocumentDeadline.h"

#include <gtest/gtest.h>

#include <functional>

namespace tobrane::automation::libreoffice {
namespace {

using std::chrono::milliseconds;

// Replays the reads, writes and calls of split and merge runs against a DocumentDeadline and
// checks which document is charged and how much of its budget is left. No clock is involved: each
// case states the time its calls took, so the results are exact. The steps of a case run in order
// on one deadline, since what a read means depends on the reads and writes before it.
struct Step {
    enum { Read, Write, Call } kind;
    const char* path;  // Read, Write
    int ms;            // Call: time spent
};

// Reading the current document again, or a file written while it is current, keeps its account
// running: b.doc with its conversion copy has spent 300 + 300, leaving 400. Reading another file
// starts a full budget, and the files written for the earlier document no longer belong to the
// current one.
TEST(DocumentDeadline, StepsOfTheRunsCountForTheirDocument) {
    const struct {
        const char* name;
        std::vector<Step> steps;
        const char* current;
        int left;  // of a budget of 1000 ms, for a call allowed 5000
    } cases[] = {
        {"nothing yet", {}, "", 1000},
        {"a split: blank copy, the source again, parts",
         {{Step::Read, "/in/a.docx", 0},
          {Step::Call, nullptr, 100},
          {Step::Write, "/tmp/run/~1.docx", 0},
          {Step::Call, nullptr, 100},
          {Step::Read, "/in/a.docx", 0},
          {Step::Call, nullptr, 100},
          {Step::Write, "/out/a1.docx", 0},
          {Step::Call, nullptr, 100}},
         "/in/a.docx",
         600},
        {"the next document begins afresh",
         {{Step::Read, "/in/a.docx", 0},
          {Step::Call, nullptr, 900},
          {Step::Read, "/in/b.docx", 0},
          {Step::Call, nullptr, 100}},
         "/in/b.docx",
         900},
        {"a merge source through a conversion copy",
         {{Step::Read, "/in/a.docx", 0},
          {Step::Call, nullptr, 300},
          {Step::Read, "/in/b.doc", 0},
          {Step::Call, nullptr, 300},
          {Step::Write, "/tmp/run/~conv.docx", 0},
          {Step::Read, "/tmp/run/~conv.docx", 0},
          {Step::Call, nullptr, 300}},
         "/in/b.doc",
         400},
        {"a written file of an earlier document is a document again",
         {{Step::Read, "/in/a.docx", 0},
          {Step::Write, "/out/a1.docx", 0},
          {Step::Read, "/in/b.docx", 0},
          {Step::Call, nullptr, 100},
          {Step::Read, "/out/a1.docx", 0},
          {Step::Call, nullptr, 100}},
         "/out/a1.docx",
         900},
        {"spent beyond the budget leaves nothing, never less",
         {{Step::Read, "/in/a.docx", 0}, {Step::Call, nullptr, 1500}},
         "/in/a.docx",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new deadline for each case, so no time or written path carries over.
        DocumentDeadline deadline(milliseconds(1000));
        for (const Step& step : c.steps) {
            switch (step.kind) {
                case Step::Read:
                    deadline.Read(QString::fromLatin1(step.path));
                    break;
                case Step::Write:
                    deadline.Written(QString::fromLatin1(step.path));
                    break;
                case Step::Call:
                    deadline.Spent(milliseconds(step.ms));
                    // Charged to whichever document the latest reads made current.
                    break;
            }
        }
        EXPECT_EQ(deadline.Current(), QString::fromLatin1(c.current));
        // The 5000 ms allowed exceed the whole budget, so the result is the remaining budget
        // itself: 1000 - 4 * 100 = 600 for the split, and 0 rather than -500 after 1500 ms.
        EXPECT_EQ(deadline.Limit(milliseconds(5000)).count(), c.left);
        // A call's own, shorter deadline stays its own.
        EXPECT_EQ(deadline.Limit(milliseconds(50)).count(), std::min(50, c.left));
    }
}

}  // namespace
}  // namespace tobrane::automation::libreoffice
