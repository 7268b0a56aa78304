#pragma once
// Small documents that each show one thing a split must get right, written as flat ODT and
// converted to .docx and .doc by soffice (a private profile, one run for all of them).
// Every page holds words of its own so that an oracle can tell the pages apart.

#include <QString>
#include <QStringList>

namespace tobrane::split::test {

// How the parts' body texts, joined, give the source's.
enum class Tiling {
    Exact,
    // A table row cut across parts: its cells' texts come in another order.
    SameCharacters,
    // Every part after the first begins inside a table and holds its repeated heading row
    // once more, as its first page shows it.
    HeadingRepeated,
    // The part of the last page holds the endnotes, which print on a page of their own, as its
    // body text; the source's body text holds only their anchors.
    NotesAtEnd,
};

struct Fixture {
    QString name;  // file name without extension
    int pages;     // as LibreOffice lays it out
    bool strict;   // pages the oracle can compare one by one (see test_RunSplit_lo)
    QString fodt;  // the flat ODT text
    // Only the parts' body texts together are compared with the source's: its PDF gives
    // other characters for what the parts hold (symbol-font bullets).
    bool tilesOnly = false;
    Tiling tiling = Tiling::Exact;
    QString heading = {};  // HeadingRepeated: the heading row's body text, normalised
    QString notes = {};    // NotesAtEnd: the endnotes' text, normalised
    int docPages = 0;      // the .doc's pages where they are not `pages`

    int PagesAs(const QString& ext) const {
        return ext == QLatin1String(".doc") && docPages > 0 ? docPages : pages;
    }
};

// landscape: pages 3-4 landscape; list: items 1.-5. across pages 1-2; onlylist: a list and
// nothing else; table: a table running
// across pages 1 to 3, its rows kept whole (so page 2 begins inside the table, between rows);
// furniture: header and footer with page numbers and an image; tracked: change recording on, a
// tracked deletion and insertion on pages 1 and 3, an insertion across pages 1-2; 中文:
// Chinese text; tablefirst: a table opens the document and runs across pages 1 to 3 (a copy
// that starts in it once crashed the server at the next part); bullets: a list whose bullet is
// a Symbol-font character, across pages 1-2; emptybullets: such a list with empty items on pages 1
// and 2; comment: a comment on each of its 2 pages;
// crossref: page 2 refers to a bookmark on page 1; rowacross: a table row that breaks across
// pages 1 to 3; rowparaacross: a row that breaks across pages 1 to 4 inside its first cell's
// one paragraph, which has spacing above and below and a first-line indent; heading: a table
// over 3 pages whose heading row repeats on each; nested: rows whose first cells open with tables
// of their own, across pages 1-2; nestedacross: such a row breaking across pages 1-2; inlineframes:
// after a line of text, one paragraph of three frames anchored as characters, a page each;
// fulltable: a table that fills page 1 all but a line, then a page break; textboxes: pages 1 and 2
// open with a text box in a paragraph of its own; fieldfirst: the text opens with an input field;
// spacedtops: paragraphs with a large spacing above them, pages beginning with one in the flow of
// the text; paraacross: a paragraph of lines ended by line breaks, with spacing above and below and
// a first-line indent, that runs from page 1 onto page 2; chart: a bar chart with a legend on
// page 1; columns: after a first line, a section in two columns over pages 1 to 3 that ends
// the document; listindent: numbered items that their list indents far, over pages 1 to 3;
// endnotes: an endnote anchored on each of pages 1 and 2, both printed on page 3 of their own
// (in the .doc after the text of page 2); latersection: pages 2-3 in a section of smaller paper
// with a header of its own; spacingacross: a table's last row whose text ends on page 1 while
// the spacing below it runs onto page 2, where its heading row repeats; listplace:
// numbered items over pages 1-2 whose style indents them as their list does, the label hanging
// in front.
QList<Fixture> Fixtures();

// Converts every fixture into folder as NAME.docx and NAME.doc; returns the paths made
// (missing ones are left out, so a caller can check them).
QStringList MakeFixtures(const QString& folder);

}  // namespace tobrane::split::test
