/*
 * Turns documents into comparable text and page sizes with outside tools: soffice exports the
 * inputs to PDF and to plain text, then pdftotext and pdfinfo read the PDF. Render looks in a
 * process-wide cache first and hands what is missing to RenderNow in one batch, so soffice starts
 * once per export format however many files are asked for. The results go back through the cache,
 * under keys built from a file's path, size and time. The cache has no lock, so calls must not
 * overlap between threads.
 */
#include "DocumentOracle.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

namespace tobrane::split::test {

namespace {

// True means the tool ran to a normal end: a nonzero exit code still counts as true, while a crash
// or a timeout (30 s to start, 300 s to finish) does not.
bool RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.setProgram(program);
    p.setArguments(args);
    p.setProcessChannelMode(out ? QProcess::SeparateChannels : QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted(30000)) {
        return false;
    }
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished(10000);
        return false;
    }
    if (out) {
        *out = p.readAllStandardOutput();
    }
    return p.exitStatus() == QProcess::NormalExit;
}

// soffice --convert-to exits 0 even when it could not load a file: the caller checks outputs.
void Convert(const QString& profile, const QString& format, const QString& outDir,
             const QStringList& inputs) {
    QStringList args{
        "--headless",    "--norestore",
        "--nolockcheck", "-env:UserInstallation=" + QUrl::fromLocalFile(profile).toString(),
        "--convert-to",  format,
        "--outdir",      outDir};
    args << inputs;
    RunTool("soffice", args);
}

QList<QSizeF> PageSizes(const QString& pdf, int pages) {
    QByteArray out;
    // The page range makes pdfinfo print a numbered size line per page, such as "Page 1 size: 595
    // x 842 pts", which is the form the pattern needs.
    RunTool("pdfinfo", {"-f", "1", "-l", QString::number(pages), pdf}, &out);
    QList<QSizeF> sizes;
    static const QRegularExpression re(R"(Page\s+\d+\s+size:\s+([\d.]+)\s+x\s+([\d.]+))");
    auto it = re.globalMatch(QString::fromUtf8(out));
    while (it.hasNext()) {
        const auto m = it.next();
        sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

}  // namespace

QString Normalize(const QString& text) {
    // The Unicode option widens \s and \d beyond ASCII, so an ideographic space goes as well; the
    // byte order mark is listed by itself because \s does not cover it. "Page 12 a" becomes
    // "Pagea".
    static const QRegularExpression drop(R"([\s\d\x{feff}]+)",
                                         QRegularExpression::UseUnicodePropertiesOption);
    QString out = text;
    out.remove(drop);
    return out;
}

namespace {

// A file is rendered once while it stays as it was.
QString CacheKey(const QString& path) {
    const QFileInfo info(path);
    return QStringLiteral("%1|%2|%3")
        .arg(info.absoluteFilePath())
        .arg(info.size())
        .arg(info.lastModified().toMSecsSinceEpoch());
}

QMap<QString, Rendering>& Cache() {
    static QMap<QString, Rendering> cache;
    return cache;
}

QMap<QString, Rendering> RenderNow(const QStringList& files);

}  // namespace

QMap<QString, Rendering> Render(const QStringList& files) {
    QStringList missing;
    for (const QString& f : files) {
        // The second test keeps a path given twice from being rendered twice.
        if (!Cache().contains(CacheKey(f)) && !missing.contains(f)) {
            missing << f;
        }
    }
    if (!missing.isEmpty()) {
        const auto fresh = RenderNow(missing);
        for (auto it = fresh.begin(); it != fresh.end(); ++it) {
            // A rendering with ok false is stored too, and is not tried again until the file's
            // size or time changes.
            Cache().insert(CacheKey(it.key()), it.value());
        }
    }
    QMap<QString, Rendering> result;
    for (const QString& f : files) {
        result.insert(f, Cache().value(CacheKey(f)));
    }
    return result;
}

namespace {

QMap<QString, Rendering> RenderNow(const QStringList& files) {
    QMap<QString, Rendering> result;
    QTemporaryDir work(QDir::tempPath() + "/tobrane-oracle-XXXXXX");
    const QString in = work.filePath("in");
    QDir().mkpath(in);
    // Copies under unique names, so equal file names in different folders do not collide.
    QStringList inputs;
    for (int i = 0; i < files.size(); ++i) {
        const QString copy =
            QStringLiteral("%1/f%2%3").arg(in).arg(i).arg("." + QFileInfo(files[i]).suffix());
        QFile::copy(files[i], copy);
        inputs << copy;
    }
    const QString profile = work.filePath("profile");
    Convert(profile, "pdf", work.filePath("pdf"), inputs);
    Convert(profile, "txt:Text (encoded):UTF8", work.filePath("txt"), inputs);

    for (int i = 0; i < files.size(); ++i) {
        Rendering r;
        const QString pdf = work.filePath(QStringLiteral("pdf/f%1.pdf").arg(i));
        QFile txt(work.filePath(QStringLiteral("txt/f%1.txt").arg(i)));
        QByteArray pageText;
        // pdftotext comes last in the condition, so it does not start when an export is missing;
        // the file then still gets an entry, with ok false.
        if (QFileInfo::exists(pdf) && txt.open(QIODevice::ReadOnly) &&
            RunTool("pdftotext", {"-enc", "UTF-8", pdf, "-"}, &pageText)) {
            r.ok = true;
            r.rawBody = QString::fromUtf8(txt.readAll());
            r.body = Normalize(r.rawBody);
            QStringList pages = QString::fromUtf8(pageText).split(QLatin1Char('\f'));
            if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) {
                pages.removeLast();  // pdftotext ends every page with a form feed
            }
            for (const QString& page : pages) {
                r.pages << Normalize(page);
            }
            r.sizes = PageSizes(pdf, static_cast<int>(r.pages.size()));
        }
        result.insert(files[i], r);
    }
    return result;
}

}  // namespace

}  // namespace tobrane::split::test
