/*
 * Builds fake document files from page-by-page descriptions and reads them back. Writing runs a
 * DocLayout through ToContent, which flattens its pages into one character list and hangs
 * sections, lists and page starts on single characters, then stores the serialized result. Reading
 * parses the bytes and lets ToLayout cut the characters into pages again. Page and paragraph
 * numbers are 1-based in a layout while character positions are 0-based, so both conversions shift
 * by one.
 */
#include "DocLayout.h"

#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace tobrane::fake {

QString DocLayout::Text() const {
    QString text;
    for (const QString& page : pages) {
        text += page;
    }
    return text;
}

// The last entry in sections that starts on or before the page wins, so the entries have to stand
// in page order. With orientation 0 and sections {2, 1} and {4, 0}, page 3 gives 1 and page 5
// gives 0.
int DocLayout::OrientationOfPage(int page) const {
    int orientation = this->orientation;
    for (const SectionLayout& section : sections) {
        if (section.firstPage <= page) {
            orientation = section.orientation;
        }
    }
    return orientation;
}

Paper DocLayout::PaperOfPage(int page) const {
    Paper paper = this->paper;
    for (const SectionLayout& section : sections) {
        if (section.firstPage <= page) {
            paper = section.paper;
        }
    }
    return paper;
}

Content ToContent(const DocLayout& layout) {
    Content content;
    content.chars.clear();
    std::vector<int> pageStarts;
    for (const QString& page : layout.pages) {
        if (page.isEmpty()) {
            throw std::invalid_argument("a page needs at least one character");
        }
        // Taken before the page's characters go in, and from the merged count: after "A\r\a\f" the
        // next page starts at 3, not 4.
        pageStarts.push_back(content.Count());
        for (int i = 0; i < page.size(); ++i) {
            if (page[i] == kParagraphMark && i + 1 < page.size() && page[i + 1] == kCellEnd) {
                continue;  // "\r\a" is one character
            }
            content.chars.push_back(Char{page[i]});
        }
    }
    if (content.chars.empty() || content.chars.back().c != kParagraphMark) {
        content.chars.push_back(Char{kParagraphMark});
    }
    // The first page needs no mark. A start that IsPageStart already reports is left alone, so the
    // flag is set just where nothing else makes the page begin.
    for (std::size_t p = 1; p < pageStarts.size(); ++p) {
        if (!content.IsPageStart(pageStarts[p])) {
            content.chars[pageStarts[p]].pageStart = true;
        }
    }

    // Sections: each break holds the orientation of the section it ends.
    int orientation = layout.orientation;
    Paper paper = layout.paper;
    for (const SectionLayout& section : layout.sections) {
        const int page = section.firstPage;
        if (page < 2 || page > static_cast<int>(pageStarts.size())) {
            throw std::invalid_argument("a section starts on a page after the first");
        }
        // The break is the character before the section's first page. Pages "A\r\f" and "B\r"
        // start at 0 and 3, so a section on page 2 uses position 2, the "\f".
        Char& brk = content.chars[pageStarts[page - 1] - 1];
        // A sectionEnd below 0 is a plain page break; a value already set means two sections name
        // the same page.
        if (brk.c != kPageBreak || brk.sectionEnd >= 0) {
            throw std::invalid_argument("a section must start after a \\f");
        }
        brk.sectionEnd = orientation;
        brk.paper = paper;
        orientation = section.orientation;
        paper = section.paper;
    }
    content.finalOrientation = orientation;
    content.finalPaper = paper;

    std::vector<int> marks;
    for (int i = 0; i < content.Count(); ++i) {
        if (content.chars[i].c == kParagraphMark) {
            marks.push_back(i);
        }
    }
    int list = 0;
    // The range is evaluated before the loop variable exists, so layout.lists belongs to the
    // parameter; inside the loop, layout is one list.
    for (const ListLayout& layout : layout.lists) {
        ++list;
        for (const int paragraph : layout.paragraphs) {
            if (paragraph < 1 || paragraph > static_cast<int>(marks.size())) {
                throw std::invalid_argument("a list paragraph past the end of the document");
            }
            content.chars[marks[paragraph - 1]].list = list;
        }
    }
    content.trackChanges = layout.trackChanges;
    content.passwordProtected = layout.passwordProtected;
    content.format = layout.format;
    return content;
}

DocLayout ToLayout(const Content& content) {
    DocLayout layout;
    const std::vector<int> starts = content.PageStarts();
    for (std::size_t p = 0; p < starts.size(); ++p) {
        const int end = p + 1 < starts.size() ? starts[p + 1] : content.Count();
        layout.pages.push_back(content.Text(starts[p], end));
    }
    layout.orientation = content.SectionOrientation(0);
    layout.paper = content.SectionPaper(0);
    int section = 0;
    for (int i = 0; i < content.Count(); ++i) {
        if (content.chars[i].sectionEnd < 0) {
            continue;
        }
        ++section;
        // upper_bound counts the pages that start at or before the break, which is the 1-based
        // page holding it; the section begins one page later. Starts 0 and 3 with a break at 2
        // give 1, hence firstPage 2.
        const auto page = std::upper_bound(starts.begin(), starts.end(), i) - starts.begin();
        layout.sections.push_back(SectionLayout{static_cast<int>(page) + 1,
                                                content.SectionOrientation(section),
                                                content.SectionPaper(section)});
    }
    std::vector<int> lists = content.Lists();
    layout.lists.resize(lists.size());
    int paragraph = 0;
    for (const Char& ch : content.chars) {
        if (ch.c != kParagraphMark) {
            continue;
        }
        ++paragraph;
        if (ch.list != 0) {
            const auto index = std::find(lists.begin(), lists.end(), ch.list) - lists.begin();
            layout.lists[index].paragraphs.push_back(paragraph);
        }
    }
    layout.trackChanges = content.trackChanges;
    layout.passwordProtected = content.passwordProtected;
    layout.format = content.format;
    return layout;
}

void WriteDocument(const QString& path, const DocLayout& layout) {
    QSaveFile file(path);
    // ToContent can still throw here; the target then keeps its old contents, as QSaveFile
    // replaces it only on commit.
    if (!file.open(QIODevice::WriteOnly) || file.write(ToContent(layout).Serialize()) < 0 ||
        !file.commit()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

DocLayout ReadDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    const std::optional<Content> content = Content::Parse(file.readAll());
    if (!content) {
        throw std::runtime_error("not a fake document: " + path.toStdString());
    }
    return ToLayout(*content);
}

void WriteJunk(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
}

}  // namespace tobrane::fake
