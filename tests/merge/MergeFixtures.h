#pragma once
// What the merge tests against LibreOffice share: the fixtures of tests/data/merge in the Word
// formats, and the text of a result as a reader sees it.

#include "support/DocumentOracle.h"
#include "support/TempTree.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>

namespace tobrane::merge::test {

// The merge fixtures of tests/data/merge as .docx and .doc, written by the oracle's soffice.
inline QString Fixture(const QString& name, const QString& ext) {
    static const tobrane::test::TempTree folder;
    static QHash<QString, QString> made;
    const QString key = name + ext;
    if (!made.contains(key)) {
        const QString source =
            tobrane::test::TestDataFile(QStringLiteral("merge/") + name + ".fodt");
        const QString format = ext == QLatin1String(".doc")
                                   ? QStringLiteral("doc:MS Word 97")
                                   : QStringLiteral("docx:MS Word 2007 XML");
        const QString converted =
            tobrane::test::Oracle().Convert({source}, format, ext).value(source);
        const QString path = folder.file(key);
        QFile::copy(converted, path);
        made.insert(key, QFileInfo(path).isFile() ? path : QString());
    }
    return made.value(key);
}

// The lines of the plain-text export that are not empty, list labels included.
inline QStringList TextLines(const QString& file) {
    QStringList lines;
    for (const QString& line :
         tobrane::test::Render({file}).value(file).rawBody.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed().remove(QChar(0xfeff));
        if (!trimmed.isEmpty()) {
            lines << trimmed;
        }
    }
    return lines;
}

}  // namespace tobrane::merge::test
