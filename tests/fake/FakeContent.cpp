/*
 * Carries out the lookups and edits on a fake document's characters and converts it to bytes and
 * back. Attributes sit on the characters themselves, so an edit moves section ends, page starts
 * and list marks along without a table of offsets. Section lookups walk the "\f" characters that
 * end sections and fall back to the final values for the last one. The edits need chars to end in
 * a paragraph mark: Delete and Insert work before that mark, and Parse refuses text without it.
 */
#include "FakeContent.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <map>
#include <set>

namespace tobrane::fake {

namespace {

// Parse checks this prefix before it looks at the JSON, so changing it makes files written earlier
// unreadable.
const QByteArray kMagic = "TOBRANE-FAKE-DOCUMENT 1\n";

// A cell end and a page break close a paragraph just as the mark does, so ConvertNumbersToText
// stops its walk back at any of the three.
bool EndsParagraph(QChar c) {
    return c == kParagraphMark || c == kCellEnd || c == kPageBreak;
}

// PaperFromJson reads these values back by index, so the two functions must keep the same order.
QJsonValue PaperToJson(const Paper& p) {
    return QJsonArray{p.width, p.height, p.top, p.bottom, p.left, p.right};
}

Paper PaperFromJson(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    // An absent value reads as an empty array and so gives the default paper too.
    if (a.size() != 6) {
        return Paper{};
    }
    return Paper{a[0].toDouble(), a[1].toDouble(), a[2].toDouble(),
                 a[3].toDouble(), a[4].toDouble(), a[5].toDouble()};
}

}  // namespace

int Content::Clamp(int pos) const {
    return std::clamp(pos, 0, Count());
}

// A cell end is one position but two characters of the result, so an offset into the returned
// string is not a document position: "a", a cell end and "b" are three positions and read as four
// characters.
QString Content::Text(int start, int end) const {
    start = Clamp(start);
    end = Clamp(end);
    QString text;
    for (int i = start; i < end; ++i) {
        if (chars[i].c == kCellEnd) {
            text += QStringLiteral("\r\a");
        } else {
            text += chars[i].c;
        }
    }
    return text;
}

// The range checks come first so that chars[pos - 1] exists below. In "x\f\r" pages start at 0, by
// rule, and at 2, because a "\f" precedes it.
bool Content::IsPageStart(int pos) const {
    if (pos <= 0) {
        return true;
    }
    if (pos >= Count()) {
        return false;
    }
    return chars[pos].pageStart || chars[pos - 1].c == kPageBreak;
}

std::vector<int> Content::PageStarts() const {
    std::vector<int> starts;
    for (int i = 0; i < Count(); ++i) {
        if (IsPageStart(i)) {
            starts.push_back(i);
        }
    }
    return starts;
}

// Counts the section ends strictly before pos, so the "\f" that ends a section still belongs to
// it. If the "\f" in "A\fB\r" ends a section, positions 0 and 1 give 0, positions 2 and 3 give 1,
// and the end, 4, is clamped to 3.
int Content::SectionAt(int pos) const {
    pos = std::clamp(pos, 0, Count() - 1);
    int section = 0;
    for (int i = 0; i < pos; ++i) {
        if (chars[i].sectionEnd >= 0) {
            ++section;
        }
    }
    return section;
}

int Content::SectionCount() const {
    return SectionAt(Count() - 1) + 1;
}

// The last section has no "\f" of its own, so its number, like any higher one, falls through to
// finalOrientation. The other section getters and setters follow the same walk.
int Content::SectionOrientation(int section) const {
    int current = 0;
    for (const Char& ch : chars) {
        if (ch.sectionEnd >= 0) {
            if (current == section) {
                return ch.sectionEnd;
            }
            ++current;
        }
    }
    return finalOrientation;
}

void Content::SetSectionOrientation(int section, int orientation) {
    int current = 0;
    for (Char& ch : chars) {
        if (ch.sectionEnd >= 0) {
            if (current == section) {
                ch.sectionEnd = orientation;
                return;
            }
            ++current;
        }
    }
    finalOrientation = orientation;
}

Paper Content::SectionPaper(int section) const {
    int current = 0;
    for (const Char& ch : chars) {
        if (ch.sectionEnd >= 0) {
            if (current == section) {
                return ch.paper;
            }
            ++current;
        }
    }
    return finalPaper;
}

void Content::SetSectionPaper(int section, const Paper& paper) {
    int current = 0;
    for (Char& ch : chars) {
        if (ch.sectionEnd >= 0) {
            if (current == section) {
                ch.paper = paper;
                return;
            }
            ++current;
        }
    }
    finalPaper = paper;
}

void Content::SetPaperValue(int start, int end, double Paper::*value, double points) {
    start = Clamp(start);
    end = Clamp(end);
    const int first = SectionAt(start);
    // end is exclusive, so the last character inside decides: a range that stops right after a
    // "\f" leaves the next section alone. An empty range still covers the section at start.
    const int last = end > start ? SectionAt(end - 1) : first;
    for (int s = first; s <= last; ++s) {
        Paper paper = SectionPaper(s);
        paper.*value = points;
        SetSectionPaper(s, paper);
    }
}

int Content::Orientation(int start, int end) const {
    start = Clamp(start);
    end = Clamp(end);
    const int first = SectionAt(start);
    const int last = end > start ? SectionAt(end - 1) : first;
    const int orientation = SectionOrientation(first);
    for (int s = first + 1; s <= last; ++s) {
        if (SectionOrientation(s) != orientation) {
            return kMixedOrientation;
        }
    }
    return orientation;
}

void Content::SetOrientation(int start, int end, int orientation) {
    start = Clamp(start);
    end = Clamp(end);
    const int first = SectionAt(start);
    const int last = end > start ? SectionAt(end - 1) : first;
    for (int s = first; s <= last; ++s) {
        SetSectionOrientation(s, orientation);
    }
}

// Unlike Delete, a slice may include the final paragraph mark, and a reversed range gives an empty
// one.
std::vector<Char> Content::Slice(int start, int end) const {
    start = Clamp(start);
    end = std::max(start, Clamp(end));
    return std::vector<Char>(chars.begin() + start, chars.begin() + end);
}

void Content::Delete(int start, int end) {
    // Both ends stop at the index of the final mark. That keeps the mark and guarantees that
    // chars[start] exists after the erase.
    start = std::clamp(start, 0, Count() - 1);
    end = std::clamp(end, start, Count() - 1);
    if (end <= start) {
        return;
    }
    // The page that began at the first deleted character now begins at what follows.
    const bool pageStart = chars[start].pageStart;
    // Erasing a "\f" that ends a section drops its orientation and paper, so the text before it
    // joins the next section and takes that one's values.
    chars.erase(chars.begin() + start, chars.begin() + end);
    if (pageStart) {
        chars[start].pageStart = true;
    }
}

int Content::Insert(int pos, std::vector<Char> text) {
    pos = std::clamp(pos, 0, Count() - 1);
    if (text.empty()) {
        return pos;
    }
    int nextList = 1;
    for (const Char& ch : chars) {
        nextList = std::max(nextList, ch.list + 1);
    }
    // Maps each inserted list to a fresh number, so its paragraphs stay together without joining a
    // list already here. With lists 1 and 2 in the document, inserted marks of lists 1, 1 and 4
    // become 3, 3 and 4.
    std::map<int, int> renumbered;
    for (Char& ch : text) {
        if (ch.list != 0) {
            auto [it, added] = renumbered.emplace(ch.list, nextList);
            if (added) {
                ++nextList;
            }
            ch.list = it->second;
        }
    }
    // A page that began at pos now begins with the inserted text.
    if (chars[pos].pageStart) {
        chars[pos].pageStart = false;
        text.front().pageStart = true;
    }
    const int length = static_cast<int>(text.size());
    chars.insert(chars.begin() + pos, text.begin(), text.end());
    return pos + length;
}

std::vector<int> Content::Lists() const {
    std::vector<int> lists;
    for (const Char& ch : chars) {
        if (ch.list != 0 && std::find(lists.begin(), lists.end(), ch.list) == lists.end()) {
            lists.push_back(ch.list);
        }
    }
    return lists;
}

// The count runs on across paragraphs outside the list, so an interrupted list continues its
// numbers. The label goes in through Insert, so a page that began at the paragraph begins at its
// label.
void Content::ConvertNumbersToText(int list) {
    int number = 0;
    for (int i = 0; i < Count(); ++i) {
        if (chars[i].c != kParagraphMark || chars[i].list != list) {
            continue;
        }
        chars[i].list = 0;
        int start = i;
        while (start > 0 && !EndsParagraph(chars[start - 1].c)) {
            --start;
        }
        std::vector<Char> label;
        for (const QChar c : QString::number(++number) + QStringLiteral(".\t")) {
            label.push_back(Char{c});
        }
        // Puts i back on the same mark, which the label has moved. For "ab\r" at the document's
        // start the mark is at 2 and the label takes three characters, so i becomes 3 + 2 = 5 and
        // the loop goes on at 6.
        i = Insert(start, label) + (i - start);
    }
}

QByteArray Content::Serialize() const {
    QString text;
    QJsonArray pageStarts;
    QJsonArray sectionBreaks;
    QJsonArray listMarks;
    for (int i = 0; i < Count(); ++i) {
        const Char& ch = chars[i];
        // The raw character, not the "\r\a" that Text() gives, keeps one character per position,
        // so the indexes stored below match the text.
        text += ch.c;
        if (ch.pageStart) {
            pageStarts.append(i);
        }
        if (ch.sectionEnd >= 0) {
            sectionBreaks.append(QJsonArray{i, ch.sectionEnd, PaperToJson(ch.paper)});
        }
        if (ch.list != 0) {
            listMarks.append(QJsonArray{i, ch.list});
        }
    }
    QJsonObject root;
    root.insert(QStringLiteral("text"), text);
    root.insert(QStringLiteral("pageStarts"), pageStarts);
    root.insert(QStringLiteral("sectionBreaks"), sectionBreaks);
    root.insert(QStringLiteral("listMarks"), listMarks);
    root.insert(QStringLiteral("finalOrientation"), finalOrientation);
    root.insert(QStringLiteral("finalPaper"), PaperToJson(finalPaper));
    root.insert(QStringLiteral("trackChanges"), trackChanges);
    root.insert(QStringLiteral("passwordProtected"), passwordProtected);
    // None is written as null, because 0 is a format of its own.
    root.insert(QStringLiteral("format"), format ? QJsonValue(*format) : QJsonValue());
    return kMagic + QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<Content> Content::Parse(const QByteArray& bytes) {
    if (!bytes.startsWith(kMagic)) {
        return std::nullopt;
    }
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes.mid(kMagic.size()), &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        return std::nullopt;
    }
    const QJsonObject root = json.object();
    const QString text = root.value(QStringLiteral("text")).toString();
    if (text.isEmpty() || text.back() != kParagraphMark) {
        return std::nullopt;
    }
    Content content;
    // A new Content already holds a paragraph mark, which would otherwise shift every stored index
    // by one.
    content.chars.clear();
    for (const QChar c : text) {
        content.chars.push_back(Char{c});
    }
    // Gives nullptr for a value that is not a number or lies outside the text. The pointers stay
    // valid because chars no longer grows.
    const auto at = [&](const QJsonValue& value) -> Char* {
        const int pos = value.toInt(-1);
        return pos >= 0 && pos < content.Count() ? &content.chars[pos] : nullptr;
    };
    for (const QJsonValue v : root.value(QStringLiteral("pageStarts")).toArray()) {
        Char* ch = at(v);
        if (ch == nullptr) {
            return std::nullopt;
        }
        ch->pageStart = true;
    }
    for (const QJsonValue v : root.value(QStringLiteral("sectionBreaks")).toArray()) {
        Char* ch = at(v.toArray().at(0));
        if (ch == nullptr || ch->c != kPageBreak) {
            return std::nullopt;
        }
        ch->sectionEnd = v.toArray().at(1).toInt();
        ch->paper = PaperFromJson(v.toArray().at(2));
    }
    for (const QJsonValue v : root.value(QStringLiteral("listMarks")).toArray()) {
        Char* ch = at(v.toArray().at(0));
        if (ch == nullptr || ch->c != kParagraphMark) {
            return std::nullopt;
        }
        ch->list = v.toArray().at(1).toInt();
    }
    // Absent keys read as 0, the default paper and false, so they do not make the parse fail.
    content.finalOrientation = root.value(QStringLiteral("finalOrientation")).toInt();
    content.finalPaper = PaperFromJson(root.value(QStringLiteral("finalPaper")));
    content.trackChanges = root.value(QStringLiteral("trackChanges")).toBool();
    content.passwordProtected = root.value(QStringLiteral("passwordProtected")).toBool();
    const QJsonValue format = root.value(QStringLiteral("format"));
    if (format.isDouble()) {
        content.format = format.toInt();
    }
    return content;
}

}  // namespace tobrane::fake
