/*
 * Translates between the page-wise form of a document that tests handle and the flat character
 * list that is stored on disk. ToContent checks the description while building and throws
 * std::invalid_argument at the first part that does not fit; ToSpec is its counterpart for parsed
 * content. WriteDocument and ReadDocument wrap the two around file access and report file failures
 * as std::runtime_error, whereas WriteJunk bypasses the conversion and puts raw bytes in place.
 */
#include "DocSpec.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace tobrane::fake {

QString DocSpec::Text() const {
    QString text;
    for (const QString& page : pages) {
        text += page;
    }
    return text;
}

// Pages before the first listed section, and all pages when none is listed, get the document's own
// orientation.
int DocSpec::OrientationOfPage(int page) const {
    int orientation = this->orientation;
    for (const SectionSpec& section : sections) {
        if (section.firstPage <= page) {
            orientation = section.orientation;
        }
    }
    return orientation;
}

Content ToContent(const DocSpec& spec) {
    Content content;
    // Positions in pageStarts count from an empty list, whatever a new Content holds.
    content.chars.clear();
    std::vector<int> pageStarts;
    for (const QString& page : spec.pages) {
        if (page.isEmpty()) {
            throw std::invalid_argument("a page needs at least one character");
        }
        pageStarts.push_back(content.Count());
        for (int i = 0; i < page.size(); ++i) {
            // The "\r" is the one dropped, so a cell end does not count as a paragraph mark when
            // lists are numbered below. A "\r" that ends one page and a "\a" that opens the next
            // stay two characters.
            if (page[i] == kParagraphMark && i + 1 < page.size() && page[i + 1] == kCellEnd) {
                continue;  // "\r\a" is one character
            }
            content.chars.push_back(Char{page[i]});
        }
    }
    if (content.chars.empty() || content.chars.back().c != kParagraphMark) {
        content.chars.push_back(Char{kParagraphMark});
    }
    for (std::size_t p = 1; p < pageStarts.size(); ++p) {
        if (!content.IsPageStart(pageStarts[p])) {
            content.chars[pageStarts[p]].pageStart = true;
        }
    }

    // Sections: each break holds the orientation of the section it ends.
    int orientation = spec.orientation;
    for (const SectionSpec& section : spec.sections) {
        const int page = section.firstPage;
        if (page < 2 || page > static_cast<int>(pageStarts.size())) {
            throw std::invalid_argument("a section starts on a page after the first");
        }
        Char& brk = content.chars[pageStarts[page - 1] - 1];
        if (brk.c != kPageBreak || brk.sectionEnd >= 0) {
            throw std::invalid_argument("a section must start after a \\f");
        }
        // The running value lags one section behind: with orientation 0 and one section of
        // orientation 1, the break stores 0 and finalOrientation becomes 1.
        brk.sectionEnd = orientation;
        orientation = section.orientation;
    }
    content.finalOrientation = orientation;

    // Turns paragraph numbers into positions: "A\rB\r" gives marks 1 and 3, so paragraph 2 is
    // flagged at position 3.
    std::vector<int> marks;
    for (int i = 0; i < content.Count(); ++i) {
        if (content.chars[i].c == kParagraphMark) {
            marks.push_back(i);
        }
    }
    // List ids start at 1 because 0 on a mark means no list. A paragraph named in two lists keeps
    // the later id.
    int list = 0;
    for (const ListSpec& spec : spec.lists) {
        ++list;
        for (const int paragraph : spec.paragraphs) {
            if (paragraph < 1 || paragraph > static_cast<int>(marks.size())) {
                throw std::invalid_argument("a list paragraph past the end of the document");
            }
            content.chars[marks[paragraph - 1]].list = list;
        }
    }
    content.trackChanges = spec.trackChanges;
    content.passwordProtected = spec.passwordProtected;
    content.format = spec.format;
    return content;
}

DocSpec ToSpec(const Content& content) {
    DocSpec spec;
    const std::vector<int> starts = content.PageStarts();
    for (std::size_t p = 0; p < starts.size(); ++p) {
        // A page runs up to the next start; the last one runs to the end and takes the final
        // paragraph mark with it.
        const int end = p + 1 < starts.size() ? starts[p + 1] : content.Count();
        spec.pages.push_back(content.Text(starts[p], end));
    }
    spec.orientation = content.SectionOrientation(0);
    int section = 0;
    for (int i = 0; i < content.Count(); ++i) {
        if (content.chars[i].sectionEnd < 0) {
            continue;
        }
        ++section;
        const auto page = std::upper_bound(starts.begin(), starts.end(), i) - starts.begin();
        spec.sections.push_back(
            SectionSpec{static_cast<int>(page) + 1, content.SectionOrientation(section)});
    }
    std::vector<int> lists = content.Lists();
    spec.lists.resize(lists.size());
    int paragraph = 0;
    for (const Char& ch : content.chars) {
        if (ch.c != kParagraphMark) {
            continue;
        }
        ++paragraph;
        if (ch.list != 0) {
            // Ids are mapped to their place in Lists(), so gaps between ids do not matter.
            const auto index = std::find(lists.begin(), lists.end(), ch.list) - lists.begin();
            spec.lists[index].paragraphs.push_back(paragraph);
        }
    }
    spec.trackChanges = content.trackChanges;
    spec.passwordProtected = content.passwordProtected;
    spec.format = content.format;
    return spec;
}

void WriteDocument(const QString& path, const DocSpec& spec) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(ToContent(spec).Serialize()) < 0 ||
        !file.commit()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

DocSpec ReadDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    const std::optional<Content> content = Content::Parse(file.readAll());
    if (!content) {
        throw std::runtime_error("not a fake document: " + path.toStdString());
    }
    return ToSpec(*content);
}

void WriteJunk(const QString& path, const QByteArray& bytes) {
    // Opened write-only, QFile empties an existing file first, so no earlier bytes remain behind
    // the new ones.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

}  // namespace tobrane::fake
