#pragma once
// What a document holds, told by a separate soffice (its own profile, command-line conversion)
// rather than by our backend: the body text of the plain-text export and the pages of a PDF
// rendering. Also writes small real documents for tests from a flat ODF description.

#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace tobrane::merge::test {

// A document to generate: its pages (each page's paragraphs) and its orientation.
struct DocSpec {
    QString name;  // file name with ".docx" or ".doc"
    QList<QStringList> pages;
    bool landscape = false;
};

class DocumentOracle {
public:
    DocumentOracle();

    // Whitespace and digits removed (page numbers and fields legitimately differ). nullopt when
    // the file cannot be read.
    std::optional<QString> BodyText(const QString& path);
    // The same for several files, converted in one run; the texts joined in order. nullopt when
    // any cannot be read.
    std::optional<QString> JoinedBodyTexts(const QStringList& paths);
    // One entry per page of the PDF rendering: width and height in points.
    QList<QSizeF> PageSizes(const QString& path);
    // Each page's text of the PDF rendering, normalised as BodyText.
    QStringList PageTexts(const QString& path);

    // Writes the documents into folder (one soffice run per format); returns their paths.
    QStringList Make(const QString& folder, const QList<DocSpec>& specs);

    // Normalises text as the oracle compares it.
    static QString Normalise(const QString& text);

private:
    // path -> converted file (empty when the conversion gave nothing), one soffice run for all.
    QHash<QString, QString> Convert(const QStringList& paths, const QString& format,
                                    const QString& ext);
    QString Pdf(const QString& path);

    QTemporaryDir work_;
    int runs_ = 0;
    QHash<QString, QString> pdfs_;
    QHash<QString, QString> texts_;  // key -> converted text file
};

// The shared oracle of a test program.
DocumentOracle& Oracle();

}  // namespace tobrane::merge::test
