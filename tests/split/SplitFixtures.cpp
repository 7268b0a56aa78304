/*
 * Builds sample documents as flat OpenDocument XML and has soffice turn them into .docx and .doc
 * files. Small helpers return XML fragments as strings, Fixtures joins them into one body per
 * case, and Document wraps a body with the shared namespaces, styles and master pages.
 * MakeFixtures writes the results to a temporary folder, converts the whole set once per format
 * and returns the paths that came out. Page counts rest on layout: sizes in the styles, line
 * counts and word lengths are fitted to one another, so a change to a shared style or to Words can
 * move page breaks in many cases.
 */
#include "SplitFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <tuple>

namespace tobrane::split::test {

namespace {

// Leaves the root element office:document open; Document appends its end tag. Flat XML holds
// styles, settings and text in one file, so a case needs no zip package. A prefix used in a
// fragment must be declared here or, as Chart does for its own, on an element inside the fragment.
const char* kHead = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:xlink="http://www.w3.org/1999/xlink"
 xmlns:config="urn:oasis:names:tc:opendocument:xmlns:config:1.0"
 xmlns:dc="http://purl.org/dc/elements/1.1/"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
)";

// The fragments refer to these styles by name. B breaks the page before its paragraph and keeps
// the current master page, while a style with a master-page-name breaks and switches to that
// page's layout. LP and LL are the two orientations of a 21 x 29.7 cm sheet; with its 2 cm margins
// LP leaves 17 x 25.7 cm for text, figures that several cases are fitted to.
const char* kStyles = R"(<office:automatic-styles>
<style:page-layout style:name="LP"><style:page-layout-properties fo:page-width="21cm"
 fo:page-height="29.7cm" style:print-orientation="portrait" fo:margin-top="2cm"
 fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/>
 <style:header-style/><style:footer-style/></style:page-layout>
<style:page-layout style:name="LL"><style:page-layout-properties fo:page-width="29.7cm"
 fo:page-height="21cm" style:print-orientation="landscape" fo:margin-top="2cm"
 fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/></style:page-layout>
<style:page-layout style:name="LS"><style:page-layout-properties fo:page-width="14.8cm"
 fo:page-height="21cm" style:print-orientation="portrait" fo:margin-top="1.5cm"
 fo:margin-bottom="1.5cm" fo:margin-left="1.5cm" fo:margin-right="1.5cm"/>
 <style:header-style/></style:page-layout>
<style:style style:name="P" style:family="paragraph"/>
<style:style style:name="B" style:family="paragraph"><style:paragraph-properties
 fo:break-before="page"/></style:style>
<style:style style:name="Indented" style:family="paragraph"><style:paragraph-properties
 fo:margin-top="1cm" fo:margin-bottom="2cm" fo:text-indent="3cm"/></style:style>
<style:style style:name="Spaced" style:family="paragraph"><style:paragraph-properties
 fo:margin-top="3cm" fo:margin-bottom="0cm"/></style:style>
<style:style style:name="Airy" style:family="paragraph"><style:paragraph-properties
 fo:margin-top="0cm" fo:margin-bottom="0.35cm" fo:line-height="115%"/></style:style>
<style:style style:name="AiryEnd" style:family="paragraph"><style:paragraph-properties
 fo:margin-top="0cm" fo:margin-bottom="1cm" fo:line-height="115%"/></style:style>
<style:style style:name="ToLandscape" style:family="paragraph" style:master-page-name="Wide"/>
<style:style style:name="ToPortrait" style:family="paragraph" style:master-page-name="Standard"/>
<style:style style:name="TwoCols" style:family="section"><style:section-properties>
 <style:columns fo:column-count="2" fo:column-gap="1cm"/></style:section-properties></style:style>
<style:style style:name="ToSmall" style:family="paragraph" style:master-page-name="Small"/>
<style:style style:name="Row" style:family="table-row"><style:table-row-properties
 fo:keep-together="always"/></style:style>
<style:style style:name="Tall" style:family="table-row"><style:table-row-properties
 style:row-height="2.55cm" fo:keep-together="always"/></style:style>
<style:style style:name="Breaking" style:family="table-row"><style:table-row-properties
 fo:keep-together="auto"/></style:style>
<style:style style:name="Cell" style:family="table-cell"><style:table-cell-properties
 fo:border="0.5pt solid #000000"/></style:style>
<text:list-style style:name="Numbers"><text:list-level-style-number text:level="1"
 style:num-suffix="." style:num-format="1"/></text:list-style>
<text:list-style style:name="Hanging"><text:list-level-style-number text:level="1"
 style:num-suffix="." style:num-format="1"><style:list-level-properties
 text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment
 text:label-followed-by="space" fo:text-indent="0cm" fo:margin-left="7cm"/>
 </style:list-level-properties></text:list-level-style-number>
 </text:list-style>
<text:list-style style:name="Placed"><text:list-level-style-number text:level="1"
 style:num-suffix="." style:num-format="1"><style:list-level-properties
 text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment
 text:label-followed-by="listtab" text:list-tab-stop-position="1.27cm"
 fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/></style:list-level-properties>
 </text:list-level-style-number></text:list-style>
<text:list-style style:name="Bullets"><text:list-level-style-bullet text:level="1"
 text:bullet-char="&#xF0B7;"><style:list-level-properties
 text:list-level-position-and-space-mode="label-alignment"><style:list-level-label-alignment
 text:label-followed-by="listtab" fo:text-indent="-0.635cm" fo:margin-left="1.27cm"/>
 </style:list-level-properties><style:text-properties style:font-name="Symbol"/>
 </text:list-level-style-bullet></text:list-style>
</office:automatic-styles>
)";

// The flag affects the Standard page alone: Wide has no header or footer, and Small has its own
// header whatever the flag says. The page number in the header is made of digits, so it leaves no
// trace in text that drops digits.
QString Master(bool furniture) {
    const QString header = furniture ? QStringLiteral(
                                           "<style:header><text:p>Kopfzeile Header "
                                           "<text:page-number text:select-page=\"current\"/>"
                                           "</text:p></style:header>"
                                           "<style:footer><text:p>Fusszeile Footer</text:p>"
                                           "</style:footer>")
                                     : QString();
    return QStringLiteral(
               "<office:master-styles><style:master-page style:name=\"Standard\" "
               "style:page-layout-name=\"LP\">%1</style:master-page>"
               "<style:master-page style:name=\"Wide\" style:page-layout-name=\"LL\"/>"
               "<style:master-page style:name=\"Small\" style:page-layout-name=\"LS\">"
               "<style:header><text:p>Kleinkopf Smallhead</text:p></style:header>"
               "</style:master-page>"
               "</office:master-styles>\n")
        .arg(header);
}

// Words of their own for every page: no digits (the oracle ignores digits).
QString Words(int page) {
    // Takes six neighbours from the list, starting at page * 3 and wrapping at its end, and adds a
    // letter for the page. Words(1) starts at index 3 and gives "deltab echob foxtrotb golfb
    // hotelb indiab"; Words(9) starts at 27 % 14 = 13, so "novemberj" is followed by "alphaj". The
    // letter keeps two pages apart where their words overlap; it stays a lower-case letter for 0
    // to 25.
    static const QStringList words{"alpha",   "bravo", "charlie", "delta",   "echo",
                                   "foxtrot", "golf",  "hotel",   "india",   "juliett",
                                   "kilo",    "lima",  "mike",    "november"};
    QString text;
    for (int k = 0; k < 6; ++k) {
        text += words[(page * 3 + k) % words.size()] + QStringLiteral("%1 ").arg(QChar('a' + page));
    }
    return text.trimmed();
}

// The text goes in as XML without escaping, which lets callers pass fields, notes and frames;
// plain text must therefore hold no bare < or &. The two-argument arg fills both markers in one
// pass, so a %1 inside the text would stay as it is.
QString Para(const QString& style, const QString& text) {
    return QStringLiteral("<text:p text:style-name=\"%1\">%2</text:p>\n").arg(style, text);
}

// A heading and three lines. The number picks the words; whether a break comes first depends on
// firstStyle, so the first page of a document takes P and a later one B or a style that switches
// the master page.
QString Page(int page, const QString& firstStyle) {
    QString out = Para(firstStyle, QStringLiteral("Page heading ") + Words(page));
    for (int k = 0; k < 3; ++k) {
        out += Para("P", Words(page) + QStringLiteral(" line%1").arg(QChar('a' + k)));
    }
    return out;
}

// The settings argument is a slot for whatever has to stand ahead of the automatic styles: callers
// pass document settings, font declarations or named styles through it. The order of the pieces
// follows the OpenDocument schema, which wants those first, then automatic styles, master styles
// and the body.
QString Document(const QString& body, bool furniture = false, const QString& settings = {}) {
    return QString::fromUtf8(kHead) + settings + QString::fromUtf8(kStyles) + Master(furniture) +
           QStringLiteral("<office:body><office:text>\n") + body +
           QStringLiteral("</office:text></office:body></office:document>\n");
}

QString Table(const QString& name, int rows) {
    QString out = QStringLiteral(
                      "<table:table table:name=\"%1\"><table:table-column "
                      "table:number-columns-repeated=\"2\"/>")
                      .arg(name);
    for (int r = 0; r < rows; ++r) {
        out += QStringLiteral("<table:table-row table:style-name=\"Row\">");
        for (int c = 0; c < 2; ++c) {
            // The row's letters run with the low one first, unlike Label: row 26 is "ab" here,
            // where Label(26) gives "ba". Words(r % 7) repeats after seven rows, so it is the row
            // letters that tell rows apart.
            out += QStringLiteral(
                       "<table:table-cell table:style-name=\"Cell\" "
                       "office:value-type=\"string\">") +
                   Para("P", QStringLiteral("row%1 col%2 ")
                                     .arg(QString(QChar('a' + r % 26)) + QChar('a' + r / 26))
                                     .arg(QChar('a' + c)) +
                                 Words(r % 7)) +
                   QStringLiteral("</table:table-cell>");
        }
        out += QStringLiteral("</table:table-row>");
    }
    return out + QStringLiteral("</table:table>");
}

// Two letters for n, no digits (the oracle ignores digits).
QString Label(int n) {
    // Label(0) is "aa", Label(27) is "bb" and Label(339) is "nb". The first letter wraps as well,
    // so labels repeat from 676 on; the longest run in the cases, 340 words, stays below that.
    return QString(QChar('a' + n / 26 % 26)) + QChar('a' + n % 26);
}

// A table cell of `lines` one-line paragraphs "TAG lineXX word".
QString LinesCell(const QString& tag, int lines) {
    QString out =
        QStringLiteral("<table:table-cell table:style-name=\"Cell\" office:value-type=\"string\">");
    for (int i = 0; i < lines; ++i) {
        out += Para("P", tag + QStringLiteral(" line") + Label(i) + QLatin1Char(' ') +
                             Words(i / 8).section(QLatin1Char(' '), i % 6, i % 6));
    }
    return out + QStringLiteral("</table:table-cell>");
}

// Takes finished cells, which must match the number of columns the table was opened with.
QString Row(const char* style, const QString& cells) {
    return QStringLiteral("<table:table-row table:style-name=\"%1\">%2</table:table-row>")
        .arg(QString::fromLatin1(style), cells);
}

// Leaves the table open: the caller appends the rows and then the closing table:table tag.
QString TwoColumns(const QString& name) {
    return QStringLiteral(
               "<table:table table:name=\"%1\"><table:table-column "
               "table:number-columns-repeated=\"2\"/>")
        .arg(name);
}

// A cell that opens with a table of its own (one row, two cells), then a paragraph.
QString NestingCell(const QString& tag, int lines) {
    // The tag also names the inner table, so callers give different tags to different rows to keep
    // table names apart.
    QString inner = TwoColumns(tag + QStringLiteral("Inner")) +
                    Row("Row", LinesCell(tag + QStringLiteral(" innera"), 1) +
                                   LinesCell(tag + QStringLiteral(" innerb"), 1)) +
                    QStringLiteral("</table:table>");
    QString cell = LinesCell(tag, lines);
    // The first > in the string ends the cell's start tag, so the inner table lands ahead of the
    // cell's first paragraph. The paragraphs stay behind it, and Word's formats need one at the
    // end of a cell.
    cell.insert(cell.indexOf(QLatin1Char('>')) + 1, inner);
    return cell;
}

// Goes unchanged into office:binary-data, which takes base64 text. The frame around it sets the
// space it takes on the page, not the image's own size.
const char* kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+"
    "M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

// Page 1, then a five-item list of the given style whose third item begins page 2, then text.
QString ListAcrossBreak(const QString& listStyle, const QStringList& items) {
    QString body = Page(1, "P");
    body += QStringLiteral("<text:list text:style-name=\"") + listStyle + QStringLiteral("\">");
    for (int i = 0; i < items.size(); ++i) {
        // The break sits on the item's paragraph, so this stays one list and its numbers carry on:
        // of five items, 1 and 2 stand on page 1 and 3 to 5 on page 2. A list of fewer than three
        // items would get no break.
        body += QStringLiteral("<text:list-item>") +
                Para(i == 2 ? "B" : "P", items[i] + QStringLiteral(" item")) +
                QStringLiteral("</text:list-item>");
    }
    body += QStringLiteral("</text:list>");
    body += Para("P", Words(2));
    return body;
}

// A bar chart anchored as a character, its data and legend labels its own.
QString Chart() {
    QString cells;
    // std::tuple deduces const char* for both names although the literals differ in length, so the
    // two entries agree on one type and can share a braced list.
    for (const auto& [label, a, b] :
         {std::tuple{"Apfelkat", 3, 5}, std::tuple{"Pflaumkat", 4, 2}}) {
        // %2 and %3 stand twice, as the cell's value and as its shown text; one arg call fills
        // both places.
        cells += QStringLiteral(
                     "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>%1"
                     "</text:p></table:table-cell><table:table-cell office:value-type=\"float\" "
                     "office:value=\"%2\"><text:p>%2</text:p></table:table-cell><table:table-cell "
                     "office:value-type=\"float\" office:value=\"%3\"><text:p>%3</text:p>"
                     "</table:table-cell></table:table-row>")
                     .arg(QString::fromLatin1(label))
                     .arg(a)
                     .arg(b);
    }
    // The chart is a whole document inside the frame, with its data in a table of its own named
    // local-table. The cell addresses must agree with that table: row 1 holds the series names in
    // B and C, column A the category names in rows 2 and 3. So Kiwiserie plots 3 and 4, and
    // Birnenserie 5 and 2. A further category would need the ranges widened as well.
    return QStringLiteral(
               "<draw:frame draw:name=\"Diagramm\" text:anchor-type=\"as-char\" svg:width=\"12cm\" "
               "svg:height=\"6cm\"><draw:object><office:document "
               "xmlns:chart=\"urn:oasis:names:tc:opendocument:xmlns:chart:1.0\" "
               "office:version=\"1.2\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.chart\">"
               "<office:body><office:chart><chart:chart svg:width=\"12cm\" svg:height=\"6cm\" "
               "chart:class=\"chart:bar\"><chart:legend chart:legend-position=\"end\"/>"
               "<chart:plot-area table:cell-range-address=\"local-table.$A$1:.$C$3\" "
               "chart:data-source-has-labels=\"both\"><chart:axis chart:dimension=\"x\" "
               "chart:name=\"primary-x\"><chart:categories "
               "table:cell-range-address=\"local-table.$A$2:.$A$3\"/></chart:axis>"
               "<chart:axis chart:dimension=\"y\" chart:name=\"primary-y\"/>"
               "<chart:series chart:values-cell-range-address=\"local-table.$B$2:.$B$3\" "
               "chart:label-cell-address=\"local-table.$B$1\" chart:class=\"chart:bar\"/>"
               "<chart:series chart:values-cell-range-address=\"local-table.$C$2:.$C$3\" "
               "chart:label-cell-address=\"local-table.$C$1\" chart:class=\"chart:bar\"/>"
               "</chart:plot-area><table:table table:name=\"local-table\">"
               "<table:table-header-columns><table:table-column/></table:table-header-columns>"
               "<table:table-columns><table:table-column table:number-columns-repeated=\"2\"/>"
               "</table:table-columns><table:table-header-rows><table:table-row>"
               "<table:table-cell/><table:table-cell office:value-type=\"string\"><text:p>"
               "Kiwiserie</text:p></table:table-cell><table:table-cell "
               "office:value-type=\"string\"><text:p>Birnenserie</text:p></table:table-cell>"
               "</table:table-row></table:table-header-rows><table:table-rows>%1"
               "</table:table-rows></table:table></chart:chart></office:chart></office:body>"
               "</office:document></draw:object></draw:frame>")
        .arg(cells);
}

}  // namespace

// The blocks below add one case or two each. A case's name becomes its file name, so names must be
// unique. The page count is not used to build the text: it states how the body is expected to come
// out, and has to be kept in step with the body by hand.
QList<Fixture> Fixtures() {
    QList<Fixture> out;
    {
        QString body;
        // Pages 3 and 4 come out wide: B on page 4 breaks without leaving the master page that
        // ToLandscape set, and ToPortrait on page 5 goes back to the upright one.
        for (int p = 1; p <= 5; ++p) {
            const QString first = p == 1   ? QStringLiteral("P")
                                  : p == 3 ? QStringLiteral("ToLandscape")
                                  : p == 5 ? QStringLiteral("ToPortrait")
                                           : QStringLiteral("B");
            body += Page(p, first);
        }
        out.append({"landscape", 5, true, Document(body)});
    }
    {
        const QString body =
            ListAcrossBreak("Numbers", {"Apfel", "Birne", "Kirsche", "Dattel", "Feige"});
        out.append({"list", 2, true, Document(body)});
    }
    {
        // Nothing but a list: the paragraph a cleared copy keeps is numbered.
        QString body = QStringLiteral("<text:list text:style-name=\"Numbers\">");
        // The break falls before the third item, so page 1 holds numbers 1 and 2 and page 2 holds
        // 3 and 4, with no plain paragraph around them.
        const QStringList items{"Erdbeere", "Himbeere", "Johannisbeere", "Stachelbeere"};
        for (int i = 0; i < items.size(); ++i) {
            body += QStringLiteral("<text:list-item>") +
                    Para(i == 2 ? "B" : "P", items[i] + QStringLiteral(" item")) +
                    QStringLiteral("</text:list-item>");
        }
        body += QStringLiteral("</text:list>");
        out.append({"onlylist", 2, false, Document(body)});
    }
    {
        // The table starts right under the text of page 1, so fewer of its rows fit there than on
        // page 2. No row is split, since the Row style keeps them whole.
        QString body = Page(1, "P");
        body += Table(QStringLiteral("T"), 70);
        body += Para("P", QStringLiteral("After the table ") + Words(9));
        out.append({"table", 3, true, Document(body)});
    }
    {
        QString body;
        for (int p = 1; p <= 3; ++p) {
            body += Page(p, p == 1 ? "P" : "B");
            // The image has a paragraph of its own after the text of page 2. The header and footer
            // come from the true passed to Document below.
            if (p == 2) {
                body += QStringLiteral(
                            "<text:p text:style-name=\"P\"><draw:frame draw:name=\"Img\" "
                            "text:anchor-type=\"as-char\" svg:width=\"3cm\" svg:height=\"3cm\">"
                            "<draw:image><office:binary-data>%1</office:binary-data>"
                            "</draw:image></draw:frame></text:p>\n")
                            .arg(QString::fromLatin1(kPng));
            }
        }
        out.append({"furniture", 3, true, Document(body, true)});
    }
    {
        // A tracked deletion and a tracked insertion on pages 1 and 3.
        const auto region = [](int id, const char* kind, const QString& deleted) {
            // Describes one change. A deletion carries the removed text in the region itself and
            // leaves a single marker in the body; an insertion's text stays in the body between a
            // start and an end marker, hence the empty last argument for it. The id must match the
            // one in the markers.
            return QStringLiteral(
                       "<text:changed-region text:id=\"c%1\"><text:%2><office:change-info>"
                       "<dc:creator>Ann</dc:creator><dc:date>2024-01-01T10:00:00</dc:date>"
                       "</office:change-info>%3</text:%2></text:changed-region>")
                .arg(id)
                .arg(QString::fromLatin1(kind), deleted);
        };
        QString body = QStringLiteral("<text:tracked-changes text:track-changes=\"true\">");
        // The ids come out as 1 and 2 for page 1, and 3 and 4 for page 3; 9 lies outside that run
        // and is free for the change across pages.
        for (int p : {1, 3}) {
            body += region(p, "deletion",
                           Para("P", QStringLiteral("struck%1 words ").arg(QChar('a' + p)))) +
                    region(p + 1, "insertion", QString());
        }
        // An insertion across the boundary of pages 1 and 2.
        body += region(9, "insertion", QString());
        body += QStringLiteral("</text:tracked-changes>");
        // Opens change 9 at the end of page 1's last paragraph; it is closed ahead of the heading
        // of page 2. The inserted stretch is therefore "spanning", the end of the paragraph and
        // "across".
        const QString across = QStringLiteral("<text:change-start text:change-id=\"c9\"/>spanning");
        for (int p = 1; p <= 3; ++p) {
            QString page = Page(p, p == 1 ? "P" : "B");
            if (p == 2) {
                // "Page heading " occurs once in a page, so replace puts in a single end marker.
                page.replace(QStringLiteral("Page heading "),
                             QStringLiteral("across<text:change-end text:change-id=\"c9\"/> "
                                            "Page heading "));
            }
            body += page;
            if (p != 2) {
                // On page 1, c1 marks the spot of the deletion and c2 encloses "addedb words"; on
                // page 3 these are c3 and c4. %4 brings in the start of change 9, on page 1 alone.
                body += Para("P", QStringLiteral("Kept <text:change text:change-id=\"c%1\"/>and "
                                                 "<text:change-start text:change-id=\"c%2\"/>"
                                                 "added%3 words <text:change-end "
                                                 "text:change-id=\"c%2\"/>end%4")
                                      .arg(p)
                                      .arg(p + 1)
                                      .arg(QChar('a' + p))
                                      .arg(p == 1 ? QStringLiteral(" ") + across : QString()));
            }
        }
        // With RecordChanges true, recording is on once the document is loaded, so an edit made to
        // it afterwards is tracked too.
        const QString settings = QStringLiteral(
            "<office:settings><config:config-item-set config:name=\"ooo:configuration-settings\">"
            "<config:config-item config:name=\"RecordChanges\" config:type=\"boolean\">true"
            "</config:config-item></config:config-item-set></office:settings>\n");
        out.append({"tracked", 3, true, Document(body, false, settings)});
    }
    {
        QString body;
        // The Chinese numerals in the chapter names are letters to Unicode, not digits, so they
        // survive where digits are dropped. The case's name is Chinese as well and ends up in the
        // file names, which puts non-ASCII paths through the tools.
        const QStringList pages{"第一章 总则\t本章规定了适用范围。", "第二章 职责 各部门应当遵守。",
                                "第三章 附则 本办法自发布之日起施行。"};
        // p counts from 0 here, hence Words(p + 1) and a break from index 1 on.
        for (int p = 0; p < pages.size(); ++p) {
            body += Para(p == 0 ? "P" : "B", pages[p]);
            body += Para("P", QStringLiteral("汉字文本") + Words(p + 1));
        }
        out.append({"中文", 3, true, Document(body)});
    }
    {
        // Page 2 refers to words on page 1: the part of page 2 shows them, not an error.
        QString body = Para("P", QStringLiteral("Target <text:bookmark-start text:name=\"Ziel\"/>"
                                                "Zielwort Quelle<text:bookmark-end "
                                                "text:name=\"Ziel\"/> ") +
                                     Words(1));
        body += Para("P", Words(1) + QStringLiteral(" more"));
        // The reference carries the text it last showed between its tags, the same words that the
        // bookmark encloses on page 1. Its ref-name has to match the bookmark's name, Ziel.
        body += Para("B", QStringLiteral("See <text:bookmark-ref text:reference-format=\"text\" "
                                         "text:ref-name=\"Ziel\">Zielwort Quelle"
                                         "</text:bookmark-ref> ") +
                              Words(2));
        body += Para("P", Words(2) + QStringLiteral(" more"));
        out.append({"crossref", 2, true, Document(body)});
    }
    {
        // A comment on each page: the view of such a document asks for the comment windows.
        QString body;
        for (int p = 1; p <= 2; ++p) {
            // The comments take Words(5) and Words(6) while the pages use Words(1) and Words(2),
            // so comment text cannot be mistaken for page text. The comment is anchored in the
            // middle of the line, after "Remark ".
            body += Para(p == 1 ? "P" : "B",
                         QStringLiteral("Remark <office:annotation><dc:creator>Reviewer"
                                        "</dc:creator><text:p>Note %1</text:p>"
                                        "</office:annotation>on page ")
                                 .arg(Words(p + 4)) +
                             Words(p));
            body += Para("P", Words(p) + QStringLiteral(" more"));
        }
        out.append({"comment", 2, true, Document(body)});
    }
    {
        // The table is the first thing in the body and, with the line after it, reaches page 3;
        // Page(3, "B") then opens page 4. The 3 picks the words and is not the number of the page.
        QString body = Table(QStringLiteral("Opening"), 60);
        body += Para("P", QStringLiteral("After the table ") + Words(8));
        body += Page(3, "B");
        out.append({"tablefirst", 4, false, Document(body)});
    }
    {
        // Declares Symbol as a symbol-encoded font for the Bullets list style, whose bullet
        // character lies in Unicode's private use area and so gets its shape from that font. The
        // declaration has to stand ahead of the automatic styles, so it goes in through Document's
        // settings argument.
        const QString fonts = QStringLiteral(
            "<office:font-face-decls><style:font-face style:name=\"Symbol\" "
            "svg:font-family=\"Symbol\" style:font-charset=\"x-symbol\"/>"
            "</office:font-face-decls>\n");
        const QString body =
            ListAcrossBreak("Bullets", {"Quitte", "Mango", "Papaya", "Limette", "Olive"});
        out.append({"bullets", 2, false, Document(body, false, fonts), true});
        // Empty items show their bullets as well, one on each page.
        QString empties = Page(1, "P") + QStringLiteral("<text:list text:style-name=\"Bullets\">");
        // Quitte and two empty items stay on page 1; Mango, the fourth item, starts page 2 and an
        // empty one follows it. The break is tied to the text because the empty items cannot be
        // told apart by theirs.
        for (const QString& item : {QStringLiteral("Quitte item"), QString(), QString(),
                                    QStringLiteral("Mango item"), QString()}) {
            empties += QStringLiteral("<text:list-item>") +
                       Para(item == QStringLiteral("Mango item") ? "B" : "P", item) +
                       QStringLiteral("</text:list-item>");
        }
        empties += QStringLiteral("</text:list>") + Para("P", Words(2));
        out.append({"emptybullets", 2, false, Document(empties, false, fonts), true});
    }
    {
        // A paragraph of nothing but objects anchored as characters, a page tall each: its
        // pages begin between them, where the paragraph's own text has no character.
        QString frames;
        // LP leaves 17 x 25.7 cm for text. Two boxes of 12 cm do not fit side by side (24 cm), nor
        // two of 21 cm one below the other (42 cm), so the three boxes take a page each; the first
        // still fits under the line of Words(1).
        for (int p = 1; p <= 3; ++p) {
            frames += QStringLiteral(
                          "<draw:frame draw:name=\"Box%1\" text:anchor-type=\"as-char\" "
                          "svg:width=\"12cm\" svg:height=\"21cm\"><draw:text-box>%2"
                          "</draw:text-box></draw:frame>")
                          .arg(p)
                          .arg(Para("P", Words(p + 3)));
        }
        const QString body = Para("P", Words(1)) + Para("P", frames);
        out.append({"inlineframes", 3, true, Document(body)});
    }
    {
        // Page 1 is a table that leaves less room below it than a line; page 2 begins with a
        // page break. What a part of page 1 keeps of page 2's start, after the table, must not
        // make a page of its own.
        QString rows;
        // Ten rows of the fixed height 2.55 cm make 25.5 cm of the 25.7 cm between LP's margins,
        // which leaves 0.2 cm. A change to the row count, to the Tall style or to the margins
        // would undo the case.
        for (int r = 0; r < 10; ++r) {
            rows +=
                QStringLiteral(
                    "<table:table-row table:style-name=\"Tall\"><table:table-cell "
                    "office:value-type=\"string\">%1</table:table-cell></table:table-row>")
                    .arg(Para("P", Words(r % 5) + QStringLiteral(" tall%1").arg(QChar('a' + r))));
        }
        QString body = QStringLiteral(
                           "<table:table table:name=\"Full\"><table:table-column/>%1"
                           "</table:table>")
                           .arg(rows);
        body += Page(2, "B");
        out.append({"fulltable", 2, true, Document(body)});
    }
    {
        // Text boxes in paragraphs of their own (nothing else there) opening pages 1 and 2:
        // a copy that starts right at an object's anchor leaves the object out.
        const auto box = [](const QString& name, const QString& words) {
            // The boxes get Words(7) and Words(8), which the pages around them do not use, so a
            // box that is left out can be seen from the text.
            return QStringLiteral(
                       "<draw:frame draw:name=\"%1\" text:anchor-type=\"char\" svg:x=\"9cm\" "
                       "svg:y=\"0cm\" svg:width=\"6cm\" svg:height=\"2cm\"><draw:text-box>"
                       "<text:p>%2</text:p></draw:text-box></draw:frame>")
                .arg(name, words);
        };
        // The paragraph with the second box carries the page break, so the Page after it starts
        // with P; with B there, the box would stand on a page alone.
        const QString body =
            Para("P", box("First", QStringLiteral("boxed ") + Words(7))) + Page(1, "P") +
            Para("B", box("Second", QStringLiteral("framed ") + Words(8))) + Page(2, "P");
        out.append({"textboxes", 2, true, Document(body)});
    }
    {
        // The text opens with an input field: right after a load the view cursor at the start
        // of page 1 stands after it.
        const QString body =
            Para("P", QStringLiteral("<text:text-input text:description=\"Eingabe\">Eingabefeld"
                                     "</text:text-input> ") +
                          Words(1)) +
            Page(1, "P") + Page(2, "B");
        out.append({"fieldfirst", 2, true, Document(body)});
    }
    {
        // The middle row may break across pages and runs from page 1 to page 3; its second
        // cell ends on page 2.
        QString body = Page(1, "P") + TwoColumns(QStringLiteral("Across"));
        body += Row("Breaking", LinesCell("first cola", 1) + LinesCell("first colb", 1));
        // The first cell decides how long the row is: 100 lines against 60, so on page 3 the row
        // goes on with nothing left in its second cell. The one-line rows around it give text that
        // belongs to the table's first and last page.
        body += Row("Breaking", LinesCell("long cola", 100) + LinesCell("long colb", 60));
        body += Row("Breaking", LinesCell("last cola", 1) + LinesCell("last colb", 1));
        body += QStringLiteral("</table:table>") + Para("P", QStringLiteral("After ") + Words(5));
        Fixture f{"rowacross", 3, true, Document(body)};
        f.tiling = Tiling::SameCharacters;
        out.append(f);
    }
    {
        // A row that breaks across pages 1 to 4 in the middle of its first cell's one paragraph,
        // which has spacing above and below and a first-line indent.
        QString words;
        // The labels make every spot in the long paragraph recognisable: i = 100 gives "loremdw
        // golfc hotelc". The two filler words change after 100 steps, from Words(1) up to Words(4)
        // for the last 40.
        for (int i = 0; i < 340; ++i) {
            words += QStringLiteral("lorem") + Label(i) + QLatin1Char(' ') +
                     Words(i / 100 + 1).section(QLatin1Char(' '), 0, 1) + QLatin1Char(' ');
        }
        // Written out instead of calling LinesCell, because the cell must hold one long paragraph
        // in the Indented style and not a paragraph per line.
        const QString cell =
            QStringLiteral(
                "<table:table-cell table:style-name=\"Cell\" office:value-type=\"string\">") +
            Para("Indented", words.trimmed()) + QStringLiteral("</table:table-cell>");
        QString body = Page(1, "P") + TwoColumns(QStringLiteral("Paragraph"));
        body += Row("Breaking", cell + LinesCell("short colb", 1));
        body += QStringLiteral("</table:table>") + Para("P", QStringLiteral("After ") + Words(4));
        Fixture f{"rowparaacross", 4, true, Document(body)};
        f.tiling = Tiling::SameCharacters;
        out.append(f);
    }
    {
        // A heading row that repeats on each of the table's 3 pages; rows kept whole.
        QString body = Page(1, "P") + TwoColumns(QStringLiteral("Headed"));
        // Rows inside table-header-rows are those that layout repeats at the top of the table's
        // later pages; a plain first row would show once.
        body += QStringLiteral("<table:table-header-rows>") +
                Row("Row", LinesCell("Kopf eins", 1) + LinesCell("Kopf zwei", 1)) +
                QStringLiteral("</table:table-header-rows>");
        for (int r = 0; r < 120; ++r) {
            body += Row("Row", LinesCell("row" + Label(r) + " cola", 1) +
                                   LinesCell("row" + Label(r) + " colb", 1));
        }
        body += QStringLiteral("</table:table>") + Para("P", QStringLiteral("After ") + Words(6));
        Fixture f{"heading", 3, true, Document(body)};
        f.tiling = Tiling::HeadingRepeated;
        f.heading = QStringLiteral("Kopfeinslineaaalphaa") + QStringLiteral("Kopfzweilineaaalphaa");
        out.append(f);
    }
    {
        // Rows kept whole whose first cells open with tables of their own, over 2 pages.
        QString body = Page(1, "P") + TwoColumns(QStringLiteral("Outer"));
        // Row 0 has the tag "rowaa" and its first cell "rowaaa", which names the inner table
        // "rowaaaInner"; the label changes with the row, so these names do not clash. The two
        // lines of the second cell stand beside the inner row and the line under it.
        for (int r = 0; r < 30; ++r) {
            const QString tag = QStringLiteral("row") + Label(r);
            body += Row("Row", NestingCell(tag + QStringLiteral("a"), 1) +
                                   LinesCell(tag + QStringLiteral(" colb"), 2));
        }
        body += QStringLiteral("</table:table>") + Para("P", QStringLiteral("After ") + Words(7));
        out.append({"nested", 2, true, Document(body)});
    }
    {
        // A row that breaks across pages 1-2, its first cell opening with a table of its own:
        // the page begins at the row's start (the row goes whole into the part of page 2).
        QString body = Page(1, "P") + TwoColumns(QStringLiteral("Outer"));
        // 70 lines under the inner table run past the foot of page 1, and the Breaking style lets
        // the row split there. The second cell, with ten lines, ends well before that.
        body += Row("Breaking", NestingCell(QStringLiteral("big"), 70) +
                                    LinesCell(QStringLiteral("big colb"), 10));
        body += QStringLiteral("</table:table>") + Para("P", QStringLiteral("After ") + Words(8));
        out.append({"nestedacross", 2, false, Document(body), true});
    }
    {
        // One-line paragraphs with a large spacing above, pages beginning in the flow of the
        // text: a page that begins with one shows no spacing above it (except page 1), so
        // page 2 holds one paragraph more than page 1.
        QString body;
        // Spaced puts 3 cm above a paragraph. If a line takes about 0.5 cm, page 1 has room for 7
        // paragraphs (7 x 3.5 = 24.5 of 25.7 cm) and page 2 for 8 (0.5 + 7 x 3.5 = 25 cm), which
        // leaves 5 of the 20 for page 3. The words change after seven paragraphs, so they do not
        // follow the pages exactly.
        for (int i = 0; i < 20; ++i) {
            body += Para("Spaced",
                         QStringLiteral("spaced") + Label(i) + QLatin1Char(' ') + Words(i / 7 + 1));
        }
        out.append({"spacedtops", 3, true, Document(body)});
    }
    {
        // A paragraph of lines ended by line breaks, with spacing above and below and a
        // first-line indent, runs from page 1 onto page 2: page 1 ends with a line break and
        // has no room for the spacing below, page 2 shows no indent.
        QStringList lines;
        for (int i = 0; i < 80; ++i) {
            lines << QStringLiteral("lorem") + Label(i) + QLatin1Char(' ') + Words(i / 40 + 1);
        }
        // join puts a line break between the lines and none after the last, so the 80 lines stay
        // one paragraph: the 3 cm indent applies to its first line alone, and the 2 cm spacing
        // below comes after its last.
        const QString body = Page(1, "P") +
                             Para("Indented", lines.join(QStringLiteral("<text:line-break/>"))) +
                             Para("P", QStringLiteral("After ") + Words(2));
        out.append({"paraacross", 2, true, Document(body)});
    }
    {
        // A chart, which the server's copy of a range read from a .docx leaves empty.
        const QString body = Page(1, "P") + Para("P", Chart()) + Page(2, "B");
        // The chart, 6 cm high, follows the four lines of page 1 and fits on that page; the text
        // after it starts page 2.
        out.append({"chart", 2, true, Document(body)});
    }
    {
        // Numbered items indented far by their list, over pages 1 to 3: as text, their labels
        // leave the list and its indent, and the same items take fewer lines.
        QString body = Para("P", QStringLiteral("Page heading ") + Words(1)) +
                       QStringLiteral("<text:list text:style-name=\"Hanging\">");
        // Hanging sets the items in by 7 cm, so the 25 words of an item wrap within 10 cm of the
        // 17 cm text width. The words move from Words(1) to Words(3), changing after 15 items.
        for (int i = 0; i < 40; ++i) {
            QString text = QStringLiteral("item") + Label(i);
            for (int k = 0; k < 4; ++k) {
                text += QLatin1Char(' ') + Words(i / 15 + 1);
            }
            body += QStringLiteral("<text:list-item>") + Para("P", text) +
                    QStringLiteral("</text:list-item>");
        }
        body += QStringLiteral("</text:list>\n");
        out.append({"listindent", 3, true, Document(body)});
    }
    {
        // Numbered items over pages 1-2 whose style indents them as far as their list indents
        // their lines, the list's label hanging in front: as text, a label must hang there too.
        const QString styles = QStringLiteral(
            "<office:styles><style:style style:name=\"ListPara\" style:family=\"paragraph\">"
            "<style:paragraph-properties fo:margin-left=\"1.27cm\"/></style:style>"
            "</office:styles>\n");
        QString body = Para("P", QStringLiteral("Page heading ") + Words(1)) +
                       QStringLiteral("<text:list text:style-name=\"Placed\">");
        for (int i = 0; i < 60; ++i) {
            QString text = QStringLiteral("item") + Label(i);
            for (int k = 0; k < 2; ++k) {
                text += QLatin1Char(' ') + Words(i / 20 + 1);
            }
            body += QStringLiteral("<text:list-item>") + Para("ListPara", text) +
                    QStringLiteral("</text:list-item>");
        }
        body += QStringLiteral("</text:list>\n");
        // The named styles take the settings slot, since office:styles has to stand ahead of the
        // automatic styles.
        out.append({"listplace", 2, true, Document(body, false, styles)});
    }
    {
        // After a line across the page, a section in two columns runs over pages 1 to 3 and
        // ends the document, as a .docx's last section in columns comes in.
        QString body = Para("P", QStringLiteral("Page heading ") + Words(1)) +
                       QStringLiteral(
                           "<text:section text:style-name=\"TwoCols\" "
                           "text:name=\"Columns\">\n");
        // TwoCols divides the 17 cm into two columns of 8 cm with a gap of 1 cm. A paragraph is
        // three words, such as "columnaa deltab echob", short enough for one line of a column, so
        // the number of paragraphs sets how far the section runs.
        for (int i = 0; i < 230; ++i) {
            body += Para("P", QStringLiteral("column") + Label(i) + QLatin1Char(' ') +
                                  Words(i / 100 + 1).section(QLatin1Char(' '), 0, 1));
        }
        body += QStringLiteral("</text:section>\n");
        out.append({"columns", 3, true, Document(body)});
    }
    {
        // A smaller paper with a header of its own from page 2 on: page 3 begins inside that
        // section.
        QString body = Page(1, "P") + Page(2, "ToSmall") + Page(3, "B");
        // ToSmall on page 2 switches to the Small master page, 14.8 x 21 cm with the header
        // "Kleinkopf Smallhead". B on page 3 does not leave it, so page 3 has that size and header
        // without a switch of its own.
        out.append({"latersection", 3, true, Document(body)});
    }
    {
        // An endnote anchored on each of pages 1 and 2; the server sets them on page 3, alone
        // (in the .doc: after the text of page 2).
        const auto noted = [](int page, const QString& words) {
            // The note's label is written in letters, i on page 1 and ii otherwise, so it survives
            // where digits are dropped. The words passed in go into the note, while Words(page)
            // continues the line on the page.
            return Para(
                "P", QStringLiteral("Noted <text:note text:note-class=\"endnote\">"
                                    "<text:note-citation>%1</text:note-citation>"
                                    "<text:note-body><text:p>Endnote %2</text:p>"
                                    "</text:note-body></text:note> here ")
                             .arg(page == 1 ? QStringLiteral("i") : QStringLiteral("ii"), words) +
                         Words(page));
        };
        const QString body = Page(1, "P") + noted(1, Words(9)) + Page(2, "B") + noted(2, Words(10));
        Fixture f{"endnotes", 3, true, Document(body)};
        f.docPages = 2;
        f.tiling = Tiling::NotesAtEnd;
        // The labels and texts of both notes in order, without spaces: "iEndnotenovemberjalphaj"
        // and so on, then "iiEndnotecharliek" and so on. It has to follow what the lambda above
        // writes into the notes.
        f.notes = QStringLiteral("iEndnote") + QString(Words(9)).remove(QLatin1Char(' ')) +
                  QStringLiteral("iiEndnote") + QString(Words(10)).remove(QLatin1Char(' '));
        out.append(f);
    }
    {
        // The last row of a table with a repeated heading row: its text ends on page 1 and only
        // the spacing below its paragraph runs on, so page 2 begins inside the row, with the
        // heading row repeated (then another table).
        QString body;
        // 26 lines with Airy's line height of 115% and 0.35 cm below each bring the table's last
        // row to the foot of page 1. The count and the spacings work together: a line more or less
        // would move the end of the row away from the page's edge.
        for (int k = 0; k < 26; ++k) {
            body += Para("Airy", QStringLiteral("alphaa bravoa line") + Label(k));
        }
        const auto headed = [](const QString& name, const QString& heading, const QString& row,
                               const char* rowStyle) {
            const auto cell = [](const char* style, const QString& text) {
                return QStringLiteral(
                           "<table:table-cell table:style-name=\"Cell\" "
                           "office:value-type=\"string\">") +
                       Para(style, text) + QStringLiteral("</table:table-cell>");
            };
            // The heading row is kept whole, while the row below it may break, so that the spacing
            // at its end can run on to the next page. The caller picks that spacing through
            // rowStyle: AiryEnd has 1 cm below, Airy 0.35 cm.
            return QStringLiteral(
                       "<table:table table:name=\"%1\"><table:table-column/>"
                       "<table:table-header-rows>")
                       .arg(name) +
                   Row("Row", cell("Airy", heading)) +
                   QStringLiteral("</table:table-header-rows>") +
                   Row("Breaking", cell(rowStyle, row)) + QStringLiteral("</table:table>");
        };
        body += headed(QStringLiteral("Spacing"), QStringLiteral("Kopf eins"),
                       QStringLiteral("spaced cola lineaa"), "AiryEnd");
        // The empty paragraph keeps the two tables apart. The second table brings a heading row of
        // its own, "Kopf drei", which is not a repetition of the first.
        body += Para("Airy", QString()) +
                headed(QStringLiteral("Second"), QStringLiteral("Kopf drei"),
                       QStringLiteral("next cola lineaa ") + Words(2), "Airy") +
                Para("P", QStringLiteral("After ") + Words(2));
        Fixture f{"spacingacross", 2, true, Document(body)};
        f.tiling = Tiling::HeadingRepeated;
        // Just the first table's heading, as that is the one shown again at the top of page 2. The
        // lambda above writes a heading as given, so there is no "lineaa alphaa" after it as in
        // the cells of LinesCell.
        f.heading = QStringLiteral("Kopfeins");
        out.append(f);
    }
    return out;
}

// The sources and the soffice profile live in a temporary folder that is removed on return; the
// converted files go to the given folder. The list follows the order of Fixtures, .docx before
// .doc, and leaves out a file that is not there, so it can be shorter than two paths per case.
QStringList MakeFixtures(const QString& folder) {
    QTemporaryDir work(QDir::tempPath() + "/tobrane-fixtures-XXXXXX");
    QStringList sources;
    for (const Fixture& f : Fixtures()) {
        const QString path = work.filePath(f.name + ".fodt");
        QFile file(path);
        // The file object ends with each turn of the loop, which flushes and closes the source
        // before soffice reads it.
        if (file.open(QIODevice::WriteOnly)) {
            file.write(f.fodt.toUtf8());
        }
        sources << path;
    }
    const QString profile = QUrl::fromLocalFile(work.filePath("profile")).toString();
    // The part after the colon names the export filter. The two runs follow one another because
    // they share a profile: a second soffice started on a profile in use would hand its work to
    // the running one and end.
    for (const QString& format :
         {QStringLiteral("docx:MS Word 2007 XML"), QStringLiteral("doc:MS Word 97")}) {
        QProcess p;
        p.start("soffice",
                QStringList{"--headless", "--norestore", "-env:UserInstallation=" + profile,
                            "--convert-to", format, "--outdir", folder} +
                    sources);
        // The 300 s cover the whole set of sources, not one file. After kill, the second wait lets
        // the process end before p is destroyed and the next run takes over the profile.
        if (!p.waitForFinished(300000)) {
            p.kill();
            p.waitForFinished();
        }
    }
    QStringList made;
    // Looks for the files themselves, since soffice can end normally without having converted a
    // source. Fixtures builds the same list again, so the names match the sources written above.
    for (const Fixture& f : Fixtures()) {
        for (const char* ext : {".docx", ".doc"}) {
            const QString path = folder + "/" + f.name + ext;
            if (QFileInfo::exists(path)) {
                made << path;
            }
        }
    }
    return made;
}

}  // namespace tobrane::split::test
