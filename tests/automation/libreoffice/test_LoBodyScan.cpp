// The in-server reader's result layout: the Basic module and the C++ reader number the fields
// alike, and a result of another shape is refused (the reader then reads call by call).

#include "BodyScript.h"
#include "automation/libreoffice/LoBodyScan.h"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <map>

namespace tobrane::automation::libreoffice {
namespace {

using css::uno::Any;
using css::uno::Sequence;

// The module's Const NAME = value lines whose name starts with prefix.
std::map<QString, int> Constants(const QString& prefix) {
    std::map<QString, int> out;
    static const QRegularExpression line(QStringLiteral("^Const (\\w+) = (\\d+)\\s*$"),
                                         QRegularExpression::MultilineOption);
    auto it = line.globalMatch(QString::fromUtf8(kBodyScript));
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.captured(1).startsWith(prefix)) {
            out[m.captured(1).mid(prefix.size())] = m.captured(2).toInt();
        }
    }
    return out;
}

TEST(BodyResultLayout, TheModuleNumbersTheFieldsAsTheReaderDoes) {
    using namespace body_field;
    const std::map<QString, int> body = {
        {"COUNT", kCount},
        {"KINDS", kKinds},
        {"OBJECTS", kObjects},
        {"TEXTS", kTexts},
        {"BREAK_TYPES", kBreakTypes},
        {"PAGE_DESC_NAMES", kPageDescNames},
        {"PAGE_STYLE_NAMES", kPageStyleNames},
        {"LIST_IDS", kListIds},
        {"LIST_LABELS", kListLabels},
        {"CELL_COUNTS", kCellCounts},
        {"CELL_TOTAL", kCellTotal},
        {"CELL_NAMES", kCellNames},
        {"CELL_TEXTS", kCellTexts},
        {"FIELDS", kFields},
    };
    EXPECT_EQ(Constants(QStringLiteral("BODY_")), body);
    const std::map<QString, int> pages = {
        {"COUNT", page_field::kCount},     {"ELEMENTS", page_field::kElements},
        {"OFFSETS", page_field::kOffsets}, {"CELLS", page_field::kCells},
        {"NUMBERS", page_field::kNumbers}, {"ELEMENT_COUNT", page_field::kElementCount},
        {"FIELDS", page_field::kFields},
    };
    EXPECT_EQ(Constants(QStringLiteral("PAGES_")), pages);
}

// An empty body in the module's layout, with `fields` fields.
Any EmptyBody(std::size_t fields) {
    Sequence<Any> result(static_cast<sal_Int32>(fields));
    for (sal_Int32 i = 0; i < result.getLength(); ++i) {
        result.getArray()[i] <<= Sequence<Any>();
    }
    if (fields > body_field::kCellTotal) {
        result.getArray()[body_field::kCount] <<= sal_Int32(0);
        result.getArray()[body_field::kCellTotal] <<= sal_Int32(0);
    }
    return Any(result);
}

TEST(BodyResultLayout, AResultWithAnotherFieldCountIsRefused) {
    const auto empty = BodyFromResult(EmptyBody(body_field::kFields));
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(BodyFromResult(EmptyBody(body_field::kFields - 1)).has_value());
    EXPECT_FALSE(BodyFromResult(EmptyBody(body_field::kFields + 1)).has_value());
    EXPECT_FALSE(BodyFromResult(Any()).has_value());
}

}  // namespace
}  // namespace tobrane::automation::libreoffice
