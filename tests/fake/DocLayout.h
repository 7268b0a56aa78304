#pragma once
// Fake documents as tests write and read them:
//
//   fake::WriteDocument(path, {.pages = {"Page one\r\f", "Page two\r"}});
//   fake::WriteDocument(path, {.pages = {"A\r\f", "B\r"}, .sections = {{2, wdOrientLandscape}}});
//   const fake::DocLayout part = fake::ReadDocument(path);  // part.Text(), part.pages ...
//
// A page is its characters: "\r" paragraph mark, "\f" page or section break, "\r\a" (or a lone
// "\a") the end of a table cell or row. A page after the first starts after the "\f" ending the
// page before, or where the test says (the layout of a long page). The builder adds the final
// paragraph mark when the last page does not end with one.

#include "FakeContent.h"

#include <QString>

#include <optional>
#include <vector>

namespace tobrane::fake {

struct SectionLayout {
    int firstPage = 1;  // 1-based; the page before it must end with "\f" (the section break)
    int orientation = 0;
    Paper paper{};
    bool operator==(const SectionLayout&) const = default;
};

struct ListLayout {
    std::vector<int> paragraphs{};  // 1-based paragraph numbers in the document, in order
    bool operator==(const ListLayout&) const = default;
};

struct DocLayout {
    std::vector<QString> pages{};
    int orientation = 0;                    // the first section's
    Paper paper{};                          // the first section's
    std::vector<SectionLayout> sections{};  // the sections after the first
    std::vector<ListLayout> lists{};        // automatic numbers "1.\t", "2.\t" ... of each list
    bool trackChanges = false;
    bool passwordProtected = false;
    std::optional<int> format{};  // as SaveAs recorded it: 0 .doc, 12 .docx, none the fake's own

    QString Text() const;
    int PageCount() const { return static_cast<int>(pages.size()); }
    int OrientationOfPage(int page) const;  // 1-based
    Paper PaperOfPage(int page) const;      // 1-based

    bool operator==(const DocLayout&) const = default;
};

// Throws std::invalid_argument for a layout that cannot be built (an empty page, a section that
// does not follow a "\f", a paragraph number past the end).
Content ToContent(const DocLayout& layout);
DocLayout ToLayout(const Content& content);

// Throws std::runtime_error when the file cannot be written or is not a fake document.
void WriteDocument(const QString& path, const DocLayout& layout);
DocLayout ReadDocument(const QString& path);
// Bytes that are not a fake document, for corrupt inputs.
void WriteJunk(const QString& path, const QByteArray& bytes = "not a document");

}  // namespace tobrane::fake
