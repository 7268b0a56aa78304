/*
 * Holds the expected text and properties of each fixture document in one table and looks entries
 * up by name. The table is built once, on first use, and lives until the program ends, so the
 * references handed out stay valid. An unknown name throws instead of giving back an empty
 * fixture.
 */
#include "FixtureTexts.h"

#include <stdexcept>

namespace tobrane::conformance {

namespace {

// Both ends count, so Rows(52, 80) gives 29 rows. Each cell ends in \r\a, and one more \r\a ends
// the row.
QString Rows(int first, int last) {
    QString text;
    for (int i = first; i <= last; ++i) {
        text += QStringLiteral("Row %1 A\r\aRow %1 B\r\a\r\a").arg(i);
    }
    return text;
}

}  // namespace

QString FixtureText::Text() const {
    QString text;
    for (const QString& page : pages) {
        text += page;
    }
    return text;
}

const std::vector<FixtureText>& FixtureTexts() {
    // List paragraphs are counted from 1 across the pages: in numbered_list Alpha is 2 and Gamma,
    // first on page two, is 4.
    static const std::vector<FixtureText> fixtures{
        {.name = "three_pages", .pages = {"Page one\r\f", "Page two\r\f", "Page three\r"}},
        // The same, written by LibreOffice's other OOXML filter.
        {.name = "three_pages_ooxml", .pages = {"Page one\r\f", "Page two\r\f", "Page three\r"}},
        {.name = "two_orientations",
         .pages = {"Portrait page\r\f", "Landscape page\r"},
         .sections = {{2, 1}}},
        {.name = "landscape", .pages = {"Landscape only\r"}, .orientation = 1},
        {.name = "empty", .pages = {"\r"}},
        {.name = "numbered_list",
         .pages = {"Intro\rAlpha\rBeta\r\f", "Gamma\rDelta\rEpsilon\r"},
         .lists = {{2, 3, 4, 5, 6}}},
        {.name = "table_across_pages",
         .pages = {"Before the table\r" + Rows(1, 51), Rows(52, 80) + "After the table\r"},
         .exactPages = false},
        {.name = "tracked", .pages = {"Tracked one\rTracked two\r"}, .trackChanges = true},
        {.name = "password_protected", .pages = {"\r"}, .passwordProtected = true},
    };
    return fixtures;
}

const FixtureText& FixtureNamed(const QString& name) {
    for (const FixtureText& fixture : FixtureTexts()) {
        if (fixture.name == name) {
            return fixture;
        }
    }
    throw std::invalid_argument("no fixture " + name.toStdString());
}

}  // namespace tobrane::conformance
