/*
 * Builds small Writer documents, runs the split of a source into parts through the application
 * objects, and reads files back as text or PDF facts. A fixture function writes a document and
 * returns its path; Split cuts one into files of a few pages; Concat joins their body text, which
 * ExpectSameText can hold against the ConvertedText of the source. All of this shares one soffice
 * and its Selection, so the selection calls depend on which document was opened or selected just
 * before.
 */
#include "LoDocumentFixtures.h"

#include <com/sun/star/container/XEnumerationAccess.hpp>

#include "support/SharedLibreOffice.h"

namespace tobrane::automation::libreoffice::lotest {

// Registered during static initialisation, so it is in place before the tests run. GoogleTest owns
// the environment and deletes it; the variable only gives the call an initialiser to run in.
const auto* const kServer =
    ::testing::AddGlobalTestEnvironment(new test::SharedLibreOfficeEnvironment);

// Throws std::runtime_error when there is no server and std::bad_cast when the shared application
// is not an LoApplication.
LoApplication& App() {
    auto* shared = test::SharedLibreOfficeEnvironment::Server();
    if (!shared) {
        throw std::runtime_error("no shared soffice");
    }
    return dynamic_cast<LoApplication&>(shared->Shared());
}

// Letters only: the body-text comparison ignores digits (page numbers).
QString Word(int n) {
    // Base 26, lowest digit first: 0 is "a", 25 is "z", 26 is "ab". The do loop gives 0 its
    // letter; n must not be negative.
    QString s;
    do {
        s += QChar('a' + n % 26);
        n /= 26;
    } while (n > 0);
    return s;
}

// The independent oracle: LibreOffice's plain-text export of a file, without whitespace and
// digits (page numbers legitimately differ between a part and its pages in the source).
QString BodyText(const QString& path, bool raw) {
    TempTree tmp;
    const QString out = tmp.file("body.txt");
    auto desktop = App().Server().Desktop();
    Reference<css::lang::XComponent> doc = desktop->loadComponentFromURL(
        FileUrl(path), "_blank", 0,
        Props({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true))}));
    Reference<css::frame::XStorable>(doc, UNO_QUERY_THROW)
        ->storeToURL(FileUrl(out), Props({Prop("FilterName", Any(OUString("Text (encoded)"))),
                                          Prop("FilterOptions", Any(OUString("UTF8")))}));
    CloseOrDispose(doc);
    QFile f(out);
    f.open(QIODevice::ReadOnly);
    QString text = QString::fromUtf8(f.readAll());
    // U+FEFF does not count as whitespace for the pattern below, so it is removed by itself, for
    // raw text too.
    text.remove(QChar(0xFEFF));
    if (raw) {
        return text;
    }
    // The Unicode option makes this match no-break spaces and non-ASCII digits as well. It has to
    // run before the next removal, whose pattern is written without spaces.
    text.remove(QRegularExpression(QStringLiteral("[\\s\\d]+"),
                                   QRegularExpression::UseUnicodePropertiesOption));
    // A cross-reference whose target lies in another part shows the server's own error text.
    text.remove(QRegularExpression(QStringLiteral("Error[!:]Referencesourcenotfound\\.?")));
    return text;
}

PdfInfo Pdf(const QString& path) {
    TempTree tmp;
    const QString out = tmp.file("doc.pdf");
    Reference<css::lang::XComponent> doc = App().Server().Desktop()->loadComponentFromURL(
        FileUrl(path), "_blank", 0,
        Props({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true))}));
    Reference<css::frame::XStorable>(doc, UNO_QUERY_THROW)
        ->storeToURL(FileUrl(out), Props({Prop("FilterName", Any(OUString("writer_pdf_Export")))}));
    CloseOrDispose(doc);
    PdfInfo info;
    QProcess p;
    // With a page range pdfinfo prints one size line per page, which the pattern below needs; the
    // high last page covers the whole document.
    p.start(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), QStringLiteral("9999"), out});
    p.waitForFinished();
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QRegularExpression size(QStringLiteral("Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+)"));
    for (auto it = size.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        // Wider than high is landscape: 842 x 595 is, 595 x 842 is not, and a square page is not
        // either.
        const bool landscape = m.captured(2).toDouble() > m.captured(3).toDouble();
        if (m.captured(1).toInt() == 1) {
            info.firstLandscape = landscape;
        }
        info.lastLandscape = landscape;
        info.pages = std::max(info.pages, m.captured(1).toInt());
    }
    return info;
}

// The page table of the split run: browse from the start, page by page.
std::vector<std::pair<int, int>> WalkPages(Document& doc) {
    auto& sel = App().Selection();
    // Selecting everything first yields both ends of the document; the collapse then puts the
    // selection at the top, where browsing starts.
    doc.Select();
    int prev = sel.Start();
    int pos = prev;
    const int docEnd = sel.End();
    sel.Collapse(wdCollapseStart);
    App().Browser().SetTarget(wdBrowsePage);
    std::vector<std::pair<int, int>> pages;
    while (pos < docEnd) {
        const int start = pos;
        App().Browser().Next();
        pos = sel.End();
        // No movement means the last page, which then runs to the end of the document. With pages
        // starting at 0, 120 and 250 and the end at 300, the result is (0,120), (120,250),
        // (250,300).
        if (pos == prev) {
            pos = docEnd;
        }
        pages.emplace_back(start, pos);
        prev = sel.End();
    }
    return pages;
}

// The split run's steps for one source, `every` pages per part; returns the parts in order.
QStringList Split(const QString& source, const QString& outDir, int every, const PageWalk* adopt,
                  std::shared_ptr<const PageWalk>* walked) {
    auto& app = App();
    auto& sel = app.Selection();
    const QString ext = source.endsWith(".doc") ? QStringLiteral(".doc") : QStringLiteral(".docx");
    const QString blank = outDir + QStringLiteral("/~blank") + ext;
    {
        // The template for the parts is the source itself with its text deleted. It is saved under
        // the new name before the deletion, so the source keeps its content.
        auto doc = app.Documents().Open(source, true);
        doc->SaveAs(blank);
        sel.WholeStory();
        sel.Delete(wdCharacter, 1);
        doc->Save();
        doc->Close();
    }
    auto src = app.Documents().Open(source, true);
    auto lists = src->Lists();
    // Must come before the page walk: turning numbers into text adds characters, which would shift
    // positions already taken. The collection counts from 1.
    for (int i = 1; i <= lists->Count(); ++i) {
        lists->Item(i)->ConvertNumbersToText();
    }
    // A walk obtained through walked in one call can be passed as adopt in another; it has to be
    // set before WalkPages browses the document.
    if (adopt != nullptr) {
        src->AdoptPageWalk(*adopt);
    }
    const auto pages = WalkPages(*src);
    if (walked != nullptr) {
        *walked = src->PageWalk();
    }
    QStringList parts;
    // Five pages with every = 2 give the index ranges 0-1, 2-3 and 4-4; the min cuts the last part
    // short. The step must be at least 1 for the loop to advance.
    for (size_t first = 0; first < pages.size(); first += every) {
        const size_t last = std::min(pages.size(), first + every) - 1;
        auto range = src->Range(pages[first].first, pages[last].second);
        const int orientation = range->PageSetup()->Orientation();
        range->Copy();
        range.reset();
        auto part = app.Documents().Open(blank);
        sel.Paste();
        auto chars = part->Characters();
        const int c = chars->Count();
        // Item counts from 1, so the character before the last exists only from two characters on.
        if (c >= 2) {
            const QString before = chars->Item(c - 1)->Text();
            if ((before == "\f" || before == "\r") && chars->Item(c)->Text() == "\r") {
                // The last character goes first, so that index c - 1 still names the one before
                // it.
                chars->Item(c)->Delete();
                chars->Item(c - 1)->Delete();
            }
        }
        part->PageSetup()->SetOrientation(orientation);
        const QString out =
            QStringLiteral("%1/part%2%3").arg(outDir).arg(parts.size() + 1).arg(ext);
        part->SaveAs(out);
        part->Close();
        parts << out;
    }
    // Closed without saving, because the list numbers were converted only for this run.
    src->Close(false);
    QFile::remove(blank);
    return parts;
}

QString Concat(const QStringList& files) {
    QString all;
    for (const QString& f : files) {
        all += BodyText(f);
    }
    return all;
}

namespace {

// Strips the same characters as BodyText, so that a heading can be compared with the start of a
// part's text.
QString Normalised(QString text) {
    text.remove(QRegularExpression(QStringLiteral("[\\s\\d]+"),
                                   QRegularExpression::UseUnicodePropertiesOption));
    return text;
}

// The text of the repeated heading rows of the table that opens the file's body, read through
// the server's own API; empty when the body opens otherwise.
QString OpeningHeadingText(const QString& path) {
    Reference<css::lang::XComponent> doc = App().Server().Desktop()->loadComponentFromURL(
        FileUrl(path), "_blank", 0,
        Props({Prop("Hidden", Any(true)), Prop("ReadOnly", Any(true))}));
    QString text;
    Reference<css::container::XEnumerationAccess> body(
        Reference<css::text::XTextDocument>(doc, UNO_QUERY_THROW)->getText(), UNO_QUERY_THROW);
    auto items = body->createEnumeration();
    // An empty body gives an empty Any, and a first element that is no table fails the query; both
    // leave the reference null and the result empty.
    Reference<css::text::XTextTable> table(items->hasMoreElements() ? items->nextElement() : Any(),
                                           UNO_QUERY);
    if (table.is()) {
        Reference<css::beans::XPropertySet> props(table, UNO_QUERY_THROW);
        bool repeat = false;
        sal_Int32 rows = 0;
        props->getPropertyValue("RepeatHeadline") >>= repeat;
        props->getPropertyValue("HeaderRowCount") >>= rows;
        for (const OUString& name : table->getCellNames()) {
            const QString cell = ToQString(name);
            // Cell names are column letters and then the row, so "B12" gives 12. A tail that is
            // not a plain number converts to 0 and is left out by the row >= 1 test.
            const int row = QStringView(cell).mid(cell.indexOf(QRegularExpression("\\d"))).toInt();
            if (repeat && row >= 1 && row <= rows) {
                text += ToQString(
                    Reference<css::text::XText>(table->getCellByName(name), UNO_QUERY_THROW)
                        ->getString());
            }
        }
    }
    CloseOrDispose(doc);
    return Normalised(text);
}

}  // namespace

// Here source is the expected text, already without whitespace and digits, not a path. The first
// file keeps its heading, since nothing before it could have been repeated.
QString ConcatWithoutRepeatedHeadings(const QStringList& files, const QString& source) {
    QString all;
    for (int i = 0; i < files.size(); ++i) {
        QString text = BodyText(files[i]);
        const QString heading = i > 0 ? OpeningHeadingText(files[i]) : QString();
        // The length joined so far is also the position in the source. With 100 characters joined
        // and a heading of 7, source characters 100 to 106 decide: if they are the heading too, a
        // table really begins there and its heading stays.
        if (!heading.isEmpty() && text.startsWith(heading) &&
            source.mid(all.size(), heading.size()) != heading) {
            text.remove(0, heading.size());
        }
        all += text;
    }
    return all;
}

// The source's text once its list numbers are text, as the split run sees it before cutting.
QString ConvertedText(const QString& source, const QString& dir) {
    auto doc = App().Documents().Open(source, true);
    auto lists = doc->Lists();
    for (int i = 1; i <= lists->Count(); ++i) {
        lists->Item(i)->ConvertNumbersToText();
    }
    // Keeps the suffix of the source, so a .doc is not compared by way of a .docx.
    const QString copy = dir + QStringLiteral("/converted.") + QFileInfo(source).suffix();
    doc->SaveAs(copy);
    doc->Close(false);
    const QString text = BodyText(copy);
    QFile::remove(copy);
    return text;
}

QString SaveCopy(Document& doc, const QString& path) {
    doc.SaveAs(path);
    return path;
}

// Where two long texts part, with some context.
void ExpectSameText(const QString& got, const QString& want) {
    if (got == want) {
        return;
    }
    // If one text is a prefix of the other, the loop stops at the shorter length, and that is the
    // index reported.
    int i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) {
        ++i;
    }
    // Shows up to 120 characters starting 40 before the difference: for 100 that is 60 to 179, for
    // 10 it starts at 0. The failure is not fatal, so the test goes on.
    ADD_FAILURE() << "texts differ at " << i << " (lengths " << got.size() << ", " << want.size()
                  << ")\n got: ..." << got.mid(std::max(0, i - 40), 120).toStdString()
                  << "\nwant: ..." << want.mid(std::max(0, i - 40), 120).toStdString();
}

// ---------------------------------------------------------------------------------------------
// Fixtures

QString TableAcrossPages(const TempTree& tmp) {
    Writer w;
    w.Para(QStringLiteral("Before the table"));
    // Rows are told apart by letters because BodyText drops digits; numbered rows would all read
    // alike and a lost or swapped one would go unnoticed.
    w.Table(90, [](int r, int c) { return QStringLiteral("row %1 col %2").arg(Word(r), Word(c)); });
    w.Para(QStringLiteral("After the table"));
    return w.Save(tmp.file("table.docx"));
}

QString RowAcrossPages(const TempTree& tmp) {
    Writer w;
    w.Para(QStringLiteral("Before the table"));
    w.Table(3, [](int r, int c) {
        if (r != 1) {
            return QStringLiteral("short %1 %2").arg(Word(r), Word(c));
        }
        QStringList lines;
        // The cells differ in length, 100 lines against 60, so one column still has text after the
        // other has ended.
        for (int i = 0; i < (c == 0 ? 100 : 60); ++i) {
            lines << QStringLiteral("long %1 line %2").arg(Word(c), Word(i));
        }
        return lines.join(QLatin1Char('\n'));
    });
    w.Para(QStringLiteral("After the table"));
    return w.Save(tmp.file("rowacross.docx"));
}

QString LandscapeSecond(const TempTree& tmp, const QString& name) {
    Writer w;
    w.Para(QStringLiteral("Portrait page"));
    // Setting a page style on a paragraph also starts a new page before it, so no separate break
    // is needed.
    w.Para(QStringLiteral("Landscape page"), "PageDescName", Any(OUString("Landscape")));
    return w.Save(tmp.file(name));
}

QString ListAcrossPages(const TempTree& tmp) {
    Writer w;
    w.Para(QStringLiteral("Intro"));
    for (int i = 0; i < 5; ++i) {
        // Items a and b stay on the first page, while c to e follow the break, so the list spans
        // both pages.
        if (i == 2) {
            // Numbered like the item before it, on a new page.
            w.PageBreakPara(QStringLiteral("item %1").arg(Word(i)));
        } else {
            w.Para(QStringLiteral("item %1").arg(Word(i)), "NumberingStyleName",
                   Any(OUString("Numbering 123")));
        }
    }
    return w.Save(tmp.file("list.docx"));
}

QString TwoPagesWithBreak(const TempTree& tmp, const QString& name) {
    Writer w;
    w.Para(QStringLiteral("first page"));
    w.PageBreakPara(QStringLiteral("second page"));
    return w.Save(tmp.file(name));
}

}  // namespace tobrane::automation::libreoffice::lotest
