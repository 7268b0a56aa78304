#include "split/ProduceParts.h"

#include "TextDocument.h"

#include <gtest/gtest.h>

namespace tobrane::split {
namespace {

using test::TextDocument;

TEST(RemoveTrailingBreak, OnlyABreakOrMarkBeforeTheFinalMarkGoes) {
    struct Case {
        QStringList before;
        QStringList after;
    };
    const Case cases[] = {
        {{"a", "b", "\f", "\r"}, {"a", "b", "\r"}},      // page break + final mark
        {{"a", "b", "\r", "\r"}, {"a", "b", "\r"}},      // paragraph mark + final mark
        {{"a", "b", "c", "\r"}, {"a", "b", "c", "\r"}},  // neither
        {{"a", "\f", "\f", "\r"}, {"a", "\f", "\r"}},    // one break only
        {{"a", "\r\a", "\r"}, {"a", "\r\a", "\r"}},      // a table's end stays
        {{"a", "\r", "\f"}, {"a", "\r", "\f"}},          // last is no paragraph mark
        {{"\r"}, {"\r"}},
        {{"\f", "\r"}, {"\r"}},
    };
    for (const Case& c : cases) {
        TextDocument doc(c.before);
        RemoveTrailingBreak(doc);
        EXPECT_EQ(doc.chars_, c.after) << c.before.join("|").toStdString();
    }
}

}  // namespace
}  // namespace tobrane::split
