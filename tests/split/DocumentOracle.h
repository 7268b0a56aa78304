#pragma once
// What a document holds as LibreOffice itself renders it, without our own code: each page's text
// from a PDF export (pdftotext), the body text from the plain-text export, the page sizes.
// Texts are normalised: whitespace and digits dropped, since page numbers restart in a part.

#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace tobrane::split::test {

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

QString Normalize(const QString& text);

// Renders every file with one private soffice per export format (its own profile, removed
// afterwards). Keys are the paths as given. A file rendered before and not changed since is
// not rendered again, so a test can render everything it needs in one go first.
QMap<QString, Rendering> Render(const QStringList& files);

}  // namespace tobrane::split::test
