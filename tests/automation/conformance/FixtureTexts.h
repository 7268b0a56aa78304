#pragma once
// The fixture documents of the conformance cases, as both backends must read them. The real
// ones are tests/data/conformance/*.docx (made by make_fixtures.sh from src/*.fodt); the fake
// builds its own from this table.

#include <QString>

#include <utility>
#include <vector>

namespace tobrane::conformance {

struct FixtureText {
    QString name;
    std::vector<QString> pages;  // as Range.Text reads them, lists not yet converted
    int orientation = 0;         // of the first section
    std::vector<std::pair<int, int>> sections{};  // first page, orientation
    std::vector<std::vector<int>> lists{};        // paragraph numbers of each numbered list
    bool trackChanges = false;
    bool passwordProtected = false;  // opening it fails: only its name is used
    // False where the page boundaries come from the layout (a long table): only the text of
    // the whole document is fixed.
    bool exactPages = true;

    QString Text() const;
};

const std::vector<FixtureText>& FixtureTexts();
const FixtureText& FixtureNamed(const QString& name);  // without the extension

}  // namespace tobrane::conformance
