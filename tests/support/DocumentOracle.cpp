/*
 * Finds out what a document holds by running soffice, pdfinfo and pdftotext as separate processes,
 * and makes test documents from layouts. Queries pass through ConvertMissing, which calls Convert
 * only for files not yet in the cache; the PDFs and texts it yields are then read for page texts,
 * sizes and body text. Make uses Convert too, but without the cache. Conversions, the soffice
 * profile and the generated flat files live under work_, so cached paths hold only while that
 * folder exists.
 */
#include "DocumentOracle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace tobrane::test {

namespace {

// Five minutes for one process. A whole batch of files is one soffice process, so the limit covers
// the batch.
constexpr int kTimeoutMs = 300000;

// Without this a paragraph holding "<" or "&" would make the flat XML malformed.
QString Escape(const QString& text) {
    return text.toHtmlEscaped();
}

// Builds a one-file ODT whose page breaks come from the PB style on the first paragraph of each
// page after the first. For pages {a, b} and {c} only c carries it. A page without paragraphs
// writes nothing and so yields no page.
QString FlatOdt(const DocLayout& layout) {
    const QString size = layout.landscape ? QStringLiteral(
                                                "fo:page-width=\"29.7cm\" fo:page-height=\"21cm\" "
                                                "style:print-orientation=\"landscape\"")
                                          : QStringLiteral(
                                                "fo:page-width=\"21cm\" fo:page-height=\"29.7cm\" "
                                                "style:print-orientation=\"portrait\"");
    QString body;
    for (int p = 0; p < layout.pages.size(); ++p) {
        const QStringList& paragraphs = layout.pages[p];
        for (int i = 0; i < paragraphs.size(); ++i) {
            const bool breakBefore = p > 0 && i == 0;
            body += breakBefore ? QStringLiteral("<text:p text:style-name=\"PB\">")
                                : QStringLiteral("<text:p>");
            body += Escape(paragraphs[i]) + QStringLiteral("</text:p>\n");
        }
    }
    // The two-argument arg() fills both places in one pass, so a "%1" inside a paragraph's text is
    // left alone.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
               "office:version=\"1.2\" "
               "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
               "<office:automatic-styles>\n"
               "<style:page-layout style:name=\"pm1\"><style:page-layout-properties %1 "
               "fo:margin=\"2cm\"/></style:page-layout>\n"
               "<style:style style:name=\"PB\" style:family=\"paragraph\">"
               "<style:paragraph-properties fo:break-before=\"page\"/></style:style>\n"
               "</office:automatic-styles>\n"
               "<office:master-styles><style:master-page style:name=\"Standard\" "
               "style:page-layout-name=\"pm1\"/></office:master-styles>\n"
               "<office:body><office:text>\n%2</office:text></office:body>\n"
               "</office:document>\n")
        .arg(size, body);
}

// The program's standard output; nullopt when it did not start, hung or crashed. With
// tempDir, the program's temporary files go there (soffice leaves its own behind when killed).
std::optional<QString> Run(const QString& program, const QStringList& args,
                           const QString& tempDir = QString()) {
    QProcess process;
    // Keeps warnings on standard error out of the returned text, which callers parse.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (!tempDir.isEmpty()) {
        QDir().mkpath(tempDir);
        // Starts from the current environment because setProcessEnvironment replaces all of it,
        // PATH included.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tempDir);
        process.setProcessEnvironment(env);
    }
    process.start(program, args);
    if (!process.waitForStarted()) {
        return std::nullopt;
    }
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        // Waits for the killed process to end before the QProcess is destroyed.
        process.waitForFinished();
        return std::nullopt;
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Only a crash counts here; a non-zero exit code still returns the output. Convert therefore
    // looks for the files themselves.
    if (process.exitStatus() != QProcess::NormalExit) {
        return std::nullopt;
    }
    return out;
}

// Time and size are part of the key, so a file rewritten under the same path is converted again
// instead of answered from the old entry.
QString CacheKey(const QString& path) {
    const QFileInfo info(path);
    return info.absoluteFilePath() + QLatin1Char('@') +
           QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('@') +
           QString::number(info.size());
}

// Asks pdfinfo twice: first for the page count, then for pages 1 to that count, since without a
// range it reports only one size. A line "Page 2 size: 842 x 595 pts" becomes QSizeF(842, 595).
// Any failure gives an empty list.
QList<QSizeF> SizesOf(const QString& pdf) {
    QList<QSizeF> sizes;
    if (pdf.isEmpty()) {
        return sizes;
    }
    static const QRegularExpression pagesLine(QStringLiteral("Pages:\\s+(\\d+)"));
    const auto pages = pagesLine.match(Run(QStringLiteral("pdfinfo"), {pdf}).value_or(QString()));
    if (!pages.hasMatch()) {
        return sizes;
    }
    const QString all =
        Run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), pages.captured(1), pdf})
            .value_or(QString());
    static const QRegularExpression sizeLine(
        QStringLiteral("Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+)"));
    auto it = sizeLine.globalMatch(all);
    while (it.hasNext()) {
        const auto m = it.next();
        sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

Rendering RenderingOf(const QString& pdf, const QString& txt) {
    Rendering r;
    QFile text(txt);
    // Convert reports a failed file as an empty path, so either missing conversion returns here
    // before ok is set.
    if (pdf.isEmpty() || txt.isEmpty() || !text.open(QIODevice::ReadOnly)) {
        return r;
    }
    const auto pageText =
        Run(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!pageText) {
        return r;
    }
    r.ok = true;
    r.rawBody = QString::fromUtf8(text.readAll());
    r.body = Normalize(r.rawBody);
    QStringList pages = pageText->split(QLatin1Char('\f'));
    // "a\fb\f" splits into a, b and an empty rest, which is dropped. Only one entry goes, so a
    // blank last page still counts.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
        pages.removeLast();  // pdftotext ends every page with a form feed
    }
    for (const QString& page : pages) {
        r.pages << Normalize(page);
    }
    r.sizes = SizesOf(pdf);
    return r;
}

// The encoding named here has to match the fromUtf8 calls that read the text files.
const QString kTextFormat = QStringLiteral("txt:Text (encoded):UTF8");

}  // namespace

// Drops white space, digits and the byte order mark, so line wrapping and page numbers do not
// affect comparisons: "Page 12 of 30" becomes "Pageof". Texts that differ only in numbers compare
// equal, so test pages must differ in letters.
QString Normalize(const QString& text) {
    static const QRegularExpression drop(QStringLiteral("[\\s\\d\\x{feff}]+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    out.remove(drop);
    return out;
}

DocumentOracle::DocumentOracle()
    : work_(QDir::tempPath() + QStringLiteral("/tobrane-oracle-XXXXXX")) {}

// Converts all paths in one soffice run and returns an entry for each, with an empty string where
// no output appeared.
QHash<QString, QString> DocumentOracle::Convert(const QStringList& paths, const QString& format,
                                                const QString& ext) {
    QHash<QString, QString> result;
    if (paths.isEmpty()) {
        return result;
    }
    // A fresh folder for each call, because outputs are named 0, 1, 2 and would otherwise meet
    // those of earlier calls.
    const QString run = work_.filePath(QString::number(++runs_));
    const QString in = run + QStringLiteral("/in");
    const QString out = run + QStringLiteral("/out");
    QDir().mkpath(in);
    QDir().mkpath(out);
    // Copies under numbered names: sources with one base name and two extensions stay apart.
    QStringList inputs;
    for (int i = 0; i < paths.size(); ++i) {
        // a.docx and a.doc would both become a.pdf; as 0.docx and 1.doc they give 0.pdf and 1.pdf.
        // The suffix is kept as a hint to the file type.
        const QString copy = in + QLatin1Char('/') + QString::number(i) + QLatin1Char('.') +
                             QFileInfo(paths[i]).suffix();
        QFile::copy(paths[i], copy);
        inputs << copy;
    }
    // With a profile of its own, this soffice does not hand its work to one already running for
    // the user.
    const QString profile = QStringLiteral("file://") + work_.filePath(QStringLiteral("profile"));
    QStringList args = {
        QStringLiteral("--headless"),    QStringLiteral("--norestore"),
        QStringLiteral("--nolockcheck"), QStringLiteral("-env:UserInstallation=") + profile,
        QStringLiteral("--convert-to"),  format,
        QStringLiteral("--outdir"),      out};
    args += inputs;
    // A new profile can make the first start end early; a second run converts what is missing.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Run(QStringLiteral("soffice"), args, work_.filePath(QStringLiteral("tmp")));
        bool all = true;
        for (int i = 0; i < paths.size(); ++i) {
            all = all && QFile::exists(out + QLatin1Char('/') + QString::number(i) + ext);
        }
        if (all) {
            break;
        }
    }
    for (int i = 0; i < paths.size(); ++i) {
        const QString converted = out + QLatin1Char('/') + QString::number(i) + ext;
        result.insert(paths[i], QFile::exists(converted) ? converted : QString());
    }
    return result;
}

// Converts in one batch what the cache lacks, listing a repeated path once. Failures are stored
// too, as empty paths, so a file that failed is not tried again until it changes.
void DocumentOracle::ConvertMissing(const QStringList& paths, QHash<QString, QString>& cache,
                                    const QString& format, const QString& ext) {
    QStringList missing;
    for (const QString& path : paths) {
        if (!cache.contains(CacheKey(path)) && !missing.contains(path)) {
            missing << path;
        }
    }
    const auto converted = Convert(missing, format, ext);
    for (const QString& path : missing) {
        cache.insert(CacheKey(path), converted.value(path));
    }
}

QMap<QString, Rendering> DocumentOracle::Render(const QStringList& files) {
    QStringList missing;
    for (const QString& f : files) {
        if (!renderings_.contains(CacheKey(f)) && !missing.contains(f)) {
            missing << f;
        }
    }
    // The PDF gives pages and sizes, the text export the body. Both caches are shared with Pdf and
    // JoinedBodyTexts, so work done there is reused.
    ConvertMissing(missing, pdfs_, QStringLiteral("pdf"), QStringLiteral(".pdf"));
    ConvertMissing(missing, texts_, kTextFormat, QStringLiteral(".txt"));
    for (const QString& f : missing) {
        const QString key = CacheKey(f);
        renderings_.insert(key, RenderingOf(pdfs_.value(key), texts_.value(key)));
    }
    QMap<QString, Rendering> result;
    for (const QString& f : files) {
        // Keyed by the path as the caller wrote it, so it can be looked up with the same string.
        result.insert(f, renderings_.value(CacheKey(f)));
    }
    return result;
}

std::optional<QString> DocumentOracle::BodyText(const QString& path) {
    return JoinedBodyTexts({path});
}

// Joins the normalized bodies in the order given. One unreadable file makes the whole result
// nullopt, so a gap cannot pass for a shorter text; an empty list gives an empty string.
std::optional<QString> DocumentOracle::JoinedBodyTexts(const QStringList& paths) {
    ConvertMissing(paths, texts_, kTextFormat, QStringLiteral(".txt"));
    QString joined;
    for (const QString& path : paths) {
        QFile file(texts_.value(CacheKey(path)));
        if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        joined += Normalize(QString::fromUtf8(file.readAll()));
    }
    return joined;
}

QString DocumentOracle::Pdf(const QString& path) {
    ConvertMissing({path}, pdfs_, QStringLiteral("pdf"), QStringLiteral(".pdf"));
    return pdfs_.value(CacheKey(path));
}

QList<QSizeF> DocumentOracle::PageSizes(const QString& path) {
    return SizesOf(Pdf(path));
}

// Runs pdftotext once per page, so no splitting at form feeds is needed. A page that fails adds an
// empty string, which keeps entry 0 on page 1 and so on.
QStringList DocumentOracle::PageTexts(const QString& path) {
    QStringList texts;
    const QString pdf = Pdf(path);
    const int count = static_cast<int>(SizesOf(pdf).size());
    for (int page = 1; page <= count; ++page) {
        texts << Normalize(Run(QStringLiteral("pdftotext"),
                               {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                QString::number(page), pdf, QStringLiteral("-")})
                               .value_or(QString()));
    }
    return texts;
}

// Writes each layout as a flat ODT, then converts them grouped by extension, as one soffice run
// has one target format. The folder must exist, and names should end in .doc or .docx. The result
// follows the order of the layouts, not of the groups.
QStringList DocumentOracle::Make(const QString& folder, const QList<DocLayout>& layouts) {
    QStringList made;
    QHash<QString, QStringList> byFormat;  // ".docx" / ".doc" -> flat files
    QHash<QString, QString> wanted;        // flat file -> final path
    const QString flatDir = work_.filePath(QStringLiteral("flat%1").arg(++runs_));
    QDir().mkpath(flatDir);
    for (int i = 0; i < layouts.size(); ++i) {
        const QString flat = flatDir + QStringLiteral("/%1.fodt").arg(i);
        // The file is closed at the end of each pass, so its content is on disk before Convert
        // copies it.
        QFile file(flat);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(FlatOdt(layouts[i]).toUtf8());
        }
        const QString ext = QLatin1Char('.') + QFileInfo(layouts[i].name).suffix().toLower();
        byFormat[ext] << flat;
        wanted.insert(flat, folder + QLatin1Char('/') + layouts[i].name);
        made << folder + QLatin1Char('/') + layouts[i].name;
    }
    for (auto it = byFormat.cbegin(); it != byFormat.cend(); ++it) {
        const QString format = it.key() == QLatin1String(".doc")
                                   ? QStringLiteral("doc:MS Word 97")
                                   : QStringLiteral("docx:MS Word 2007 XML");
        const auto converted = Convert(it.value(), format, it.key());
        for (const QString& flat : it.value()) {
            // QFile::copy does not overwrite, so a file left from an earlier call has to go first.
            QFile::remove(wanted.value(flat));
            QFile::copy(converted.value(flat), wanted.value(flat));
        }
    }
    return made;
}

// Created at first use and shared by the whole program, so a file rendered in one test is not
// converted again in the next.
DocumentOracle& Oracle() {
    static DocumentOracle oracle;
    return oracle;
}

QMap<QString, Rendering> Render(const QStringList& files) {
    return Oracle().Render(files);
}

}  // namespace tobrane::test
