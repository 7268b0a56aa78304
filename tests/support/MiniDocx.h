#pragma once
// .docx files written byte by byte for the cases no word processor would save: a picture
// linked to a URL, a body far larger than its file.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace tobrane::test {

// A zip archive of the entries, each deflated.
QByteArray ZipArchive(const QList<QPair<QString, QByteArray>>& entries);

// The content of one entry of a zip file (stored or deflated); empty when it is not there.
QByteArray ZipEntry(const QString& zipPath, const QString& name);

// A .docx whose body is bodyXml (paragraphs inside w:body, before the section properties),
// whose document relationships are relationshipsXml (Relationship elements) and whose
// numbering part holds numberingXml (w:abstractNum and w:num elements), if any.
QByteArray MiniDocx(const QByteArray& bodyXml, const QByteArray& relationshipsXml = {},
                    const QByteArray& numberingXml = {});

// The numbering of MiniDocx with one bulleted list, w:numId 1.
QByteArray BulletNumbering();

// A paragraph "Picture N" with a picture linked (not embedded) to each URL, then paragraphs
// "Text 1".."Text N".
QByteArray LinkedPicturesDocx(const QStringList& urls, int paragraphs = 3);

// A valid 1x1 PNG picture.
QByteArray TinyPng();

}  // namespace tobrane::test
