#pragma once
// The inside of a fake document: a sequence of characters with the few attributes the runs
// depend on (page starts the test defined, sections with their orientation, list paragraphs).
// Positions are character offsets: 0 is the start, Count() the end, the last character is
// always the final paragraph mark.

#include <QByteArray>
#include <QChar>
#include <QString>

#include <optional>
#include <vector>

namespace tobrane::fake {

// Stands for a cell end or a row end, which reads "\r\a" as one character.
inline constexpr QChar kCellEnd = QChar(7);
inline constexpr QChar kParagraphMark = QChar(13);
inline constexpr QChar kPageBreak = QChar(12);
// What a range over sections of both orientations reports (Word's wdUndefined).
inline constexpr int kMixedOrientation = 9999999;

// A section's paper and margins, in points (Word's PageSetup values).
struct Paper {
    double width = 612;
    double height = 792;
    double top = 72;
    double bottom = 72;
    double left = 90;
    double right = 90;
    bool operator==(const Paper&) const = default;
};

struct Char {
    QChar c;
    bool pageStart = false;  // a page begins here although no break precedes it (layout)
    int sectionEnd = -1;     // a "\f" that ends a section: that section's orientation
    Paper paper{};           // and its paper
    int list = 0;            // a paragraph mark: the list its paragraph belongs to, 0 for none

    bool operator==(const Char&) const = default;
};

struct Content {
    std::vector<Char> chars{Char{kParagraphMark}};
    int finalOrientation = 0;  // the last section's orientation
    Paper finalPaper{};        // and paper
    bool trackChanges = false;
    bool passwordProtected = false;
    std::optional<int> format;  // 0 .doc, 12 .docx, none: the fake's own

    int Count() const { return static_cast<int>(chars.size()); }
    int Clamp(int pos) const;
    // Word's characters: a cell end reads "\r\a".
    QString Text(int start, int end) const;
    bool IsPageStart(int pos) const;
    std::vector<int> PageStarts() const;

    // The section holding the character at pos (or the position pos when it is the end).
    int SectionAt(int pos) const;
    int SectionCount() const;
    int SectionOrientation(int section) const;
    void SetSectionOrientation(int section, int orientation);
    // The orientation of the sections holding [start, end); kMixedOrientation when they differ.
    int Orientation(int start, int end) const;
    void SetOrientation(int start, int end, int orientation);
    Paper SectionPaper(int section) const;
    void SetSectionPaper(int section, const Paper& paper);
    // Sets one value of the paper of the sections holding [start, end).
    void SetPaperValue(int start, int end, double Paper::*value, double points);

    std::vector<Char> Slice(int start, int end) const;
    // Removes [start, end); the final paragraph mark always stays.
    void Delete(int start, int end);
    // Inserts before pos (at most before the final paragraph mark); returns the position after
    // the inserted characters. Lists of the inserted text become new lists of this document.
    int Insert(int pos, std::vector<Char> text);

    // Distinct lists in order of their first paragraph.
    std::vector<int> Lists() const;
    // Each paragraph of the list gets its number as text ("1.\t", "2.\t" ...).
    void ConvertNumbersToText(int list);

    QByteArray Serialize() const;
    // nullopt when the bytes are not a fake document.
    static std::optional<Content> Parse(const QByteArray& bytes);
};

}  // namespace tobrane::fake
