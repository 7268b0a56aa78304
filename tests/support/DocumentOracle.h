#pragma once
// What a document holds, told by a separate soffice (its own profile, command-line conversion)
// rather than by our backend: the body text of the plain-text export, each page's text and size
// from a PDF rendering (pdftotext, pdfinfo). Texts are normalised: whitespace and digits
// dropped, since page numbers and fields legitimately differ. Also writes small real documents
// for tests from a flat ODF description.

#include <QHash>
#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace tobrane::test {

struct Rendering {
    bool ok = false;      // both exports were made
    QStringList pages;    // normalised text of every page
    QList<QSizeF> sizes;  // page sizes in points, page 1 first
    QString body;         // normalised body text (no headers, footers, page numbers)
    QString rawBody;      // the plain-text export as it is
    QString joinedPages() const { return pages.join(QString()); }
    bool landscape(int page) const {
        return page < sizes.size() && sizes[page].width() > sizes[page].height();
    }
};

// A document to generate: its pages (each page's paragraphs) and its orientation.
struct DocLayout {
    QString name;  // file name with ".docx" or ".doc"
    QList<QStringList> pages;
    bool landscape = false;
};

// A file is converted once while it stays as it was; one that a later step rewrites is
// converted again.
class DocumentOracle {
public:
    DocumentOracle();

    // Renders every file, one soffice run per export format for all that are not rendered yet,
    // so a test can render everything it needs in one go first. Keys are the paths as given.
    QMap<QString, Rendering> Render(const QStringList& files);

    // The normalised body text; nullopt when the file cannot be read.
    std::optional<QString> BodyText(const QString& path);
    // The same for several files, converted in one run; the texts joined in order. nullopt when
    // any cannot be read.
    std::optional<QString> JoinedBodyTexts(const QStringList& paths);
    // One entry per page of the PDF rendering: width and height in points.
    QList<QSizeF> PageSizes(const QString& path);
    // Each page's normalised text of the PDF rendering.
    QStringList PageTexts(const QString& path);

    // Writes the documents into folder (one soffice run per format); returns their paths.
    QStringList Make(const QString& folder, const QList<DocLayout>& layouts);

    // path -> converted file (empty when the conversion gave nothing), one soffice run for all.
    // format is soffice's --convert-to argument, ext the converted files' suffix (".pdf").
    QHash<QString, QString> Convert(const QStringList& paths, const QString& format,
                                    const QString& ext);

private:
    // Converts in one run whichever of paths has no file of that kind in cache yet.
    void ConvertMissing(const QStringList& paths, QHash<QString, QString>& cache,
                        const QString& format, const QString& ext);
    QString Pdf(const QString& path);

    QTemporaryDir work_;
    int runs_ = 0;
    QHash<QString, QString> pdfs_;   // key -> PDF rendering
    QHash<QString, QString> texts_;  // key -> plain-text export
    QHash<QString, Rendering> renderings_;
};

// Normalises text as the oracle compares it.
QString Normalize(const QString& text);

// The shared oracle of a test program.
DocumentOracle& Oracle();

// Oracle().Render(files).
QMap<QString, Rendering> Render(const QStringList& files);

}  // namespace tobrane::test
