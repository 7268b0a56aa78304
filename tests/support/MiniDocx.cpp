/*
 * Builds zip archives and small .docx packages in memory, and reads single entries back from a zip
 * file. ZipArchive() writes headers and deflated data to one buffer and directory records to
 * another, then joins them and adds the end record. ZipEntry() goes the opposite way, from the end
 * record through the directory to the data. MiniDocx() wraps the given XML into package parts for
 * ZipArchive(), and LinkedPicturesDocx() generates such XML for MiniDocx().
 */
#include "MiniDocx.h"

#include <QFile>
#include <QtEndian>

#include <zlib.h>

namespace tobrane::test {

namespace {

// Keeps the low 16 bits of value and appends them low byte first, the order zip uses: 0x0800
// becomes the bytes 00 08.
void Put16(QByteArray& out, quint32 value) {
    const quint16 v = qToLittleEndian(static_cast<quint16>(value));
    out.append(reinterpret_cast<const char*>(&v), 2);
}

void Put32(QByteArray& out, quint32 value) {
    const quint32 v = qToLittleEndian(value);
    out.append(reinterpret_cast<const char*>(&v), 4);
}

// A read that would cross either end of the buffer gives 0, so ZipEntry() can walk a truncated
// file: a signature read as 0 ends its loop.
quint32 Get16(const QByteArray& in, qsizetype at) {
    return at >= 0 && at + 2 <= in.size() ? qFromLittleEndian<quint16>(in.constData() + at) : 0;
}

quint32 Get32(const QByteArray& in, qsizetype at) {
    return at >= 0 && at + 4 <= in.size() ? qFromLittleEndian<quint32>(in.constData() + at) : 0;
}

// Raw deflate (no zlib header), as zip stores it.
QByteArray Deflate(const QByteArray& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound() gives the worst-case size, so one deflate() call with Z_FINISH has room for
    // the whole stream; total_out then trims the buffer to the bytes written.
    QByteArray out(static_cast<qsizetype>(deflateBound(&z, static_cast<uLong>(data.size()))), 0);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(static_cast<qsizetype>(z.total_out));
    deflateEnd(&z);
    return out;
}

// size is the uncompressed length taken from the directory and fixes the output buffer. If the
// stream does not reach its end within that buffer, the result is empty, just as for an entry that
// is not there.
QByteArray Inflate(const QByteArray& raw, quint32 size) {
    z_stream z{};
    inflateInit2(&z, -MAX_WBITS);
    QByteArray out(static_cast<qsizetype>(size), 0);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    return result == Z_STREAM_END ? out : QByteArray();
}

}  // namespace

QByteArray ZipEntry(const QString& zipPath, const QString& name) {
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray zip = file.readAll();
    // Searched from the back, because the end record is the last structure in a zip file and a
    // comment of variable length may follow it.
    const qsizetype end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0) {
        return {};
    }
    qsizetype at = Get32(zip, end + 16);
    // The directory offset and the entry count both come from the end record. The walk stops at
    // that count or at the first record without the directory signature, whichever comes first.
    for (quint32 i = 0, n = Get16(zip, end + 10); i < n && Get32(zip, at) == 0x02014b50; ++i) {
        const quint32 method = Get16(zip, at + 10);
        const quint32 packed = Get32(zip, at + 20);
        const quint32 size = Get32(zip, at + 24);
        const quint32 nameLength = Get16(zip, at + 28);
        const quint32 skip = Get16(zip, at + 30) + Get16(zip, at + 32);
        const quint32 local = Get32(zip, at + 42);
        if (zip.mid(at + 46, nameLength) == name.toUtf8()) {
            // The local header carries its own name and extra lengths, and its extra field may
            // differ from the directory's, so the data start is worked out from there. With a
            // header at 0, the 19-byte name "[Content_Types].xml" and no extra field, the data
            // starts at 30 + 19 + 0 = 49.
            const qsizetype data = local + 30 + Get16(zip, local + 26) + Get16(zip, local + 28);
            const QByteArray raw = zip.mid(data, packed);
            return method == 0 ? raw : Inflate(raw, size);
        }
        // Next record: 46 fixed bytes, the name, then the extra field and comment that skip adds
        // up.
        at += 46 + nameLength + skip;
    }
    return {};
}

QByteArray ZipArchive(const QList<QPair<QString, QByteArray>>& entries) {
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        // Deflated before any header is written, since the header in front of the data already
        // states the packed size. The CRC below is taken over the uncompressed bytes, as zip
        // requires.
        const QByteArray deflated = Deflate(data);
        const QByteArray fileName = name.toUtf8();
        const auto crc = static_cast<quint32>(crc32(
            0, reinterpret_cast<const Bytef*>(data.constData()), static_cast<uInt>(data.size())));
        // Taken before this entry is appended, so the directory record points at the first byte of
        // its local header.
        const auto offset = static_cast<quint32>(out.size());
        // Local header and directory record share this run of fields in the same order, so one
        // lambda writes both and they cannot disagree.
        auto common = [&](QByteArray& header) {
            Put16(header, 20);      // version needed
            Put16(header, 0x0800);  // UTF-8 names
            Put16(header, 8);       // deflate
            Put16(header, 0);       // time
            Put16(header, 0x21);    // date: 1980-01-01
            Put32(header, crc);
            Put32(header, static_cast<quint32>(deflated.size()));
            Put32(header, static_cast<quint32>(data.size()));
            Put16(header, static_cast<quint32>(fileName.size()));
            Put16(header, 0);  // extra
        };
        Put32(out, 0x04034b50);
        common(out);
        out += fileName;
        out += deflated;

        Put32(directory, 0x02014b50);
        Put16(directory, 20);  // made by
        common(directory);
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk
        Put16(directory, 0);  // internal attributes
        Put32(directory, 0);  // external attributes
        Put32(directory, offset);
        directory += fileName;
    }
    // Must be read before the directory is appended, or it would point past the directory instead
    // of at its start.
    const auto directoryOffset = static_cast<quint32>(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // The count is written twice, for this disk and for the whole archive; they are equal because
    // there is only one disk. ZipEntry() reads the second, at offset 10.
    Put16(out, static_cast<quint32>(entries.size()));
    Put16(out, static_cast<quint32>(entries.size()));
    Put32(out, static_cast<quint32>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

QByteArray MiniDocx(const QByteArray& bodyXml, const QByteArray& relationshipsXml,
                    const QByteArray& numberingXml) {
    // The content type and the relationship for numbering are added under the same condition as
    // the part itself, so the package never names a numbering part it does not hold.
    const QByteArray numberingType =
        numberingXml.isEmpty()
            ? QByteArray()
            : QByteArray(
                  "<Override PartName=\"/word/numbering.xml\" "
                  "ContentType=\"application/"
                  "vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>");
    // This lands in the same part as relationshipsXml, whose ids must therefore differ from
    // rIdNumbering.
    const QByteArray numberingRel =
        numberingXml.isEmpty() ? QByteArray()
                               : QByteArray(
                                     "<Relationship Id=\"rIdNumbering\" "
                                     "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                     "relationships/numbering\" Target=\"numbering.xml\"/>");
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
        "Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
        "Extension=\"xml\" ContentType=\"application/xml\"/><Override "
        "PartName=\"/word/document.xml\" "
        "ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>" +
        numberingType + "</Types>";
    const QByteArray rootRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
        "Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
    // bodyXml goes in unescaped, so it must be well-formed XML; it can use the prefixes w, r, wp,
    // a and pic without declaring them.
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
        "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body>" +
        bodyXml + "<w:sectPr/></w:body></w:document>";
    const QByteArray documentRels =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
        relationshipsXml + numberingRel + "</Relationships>";
    QList<QPair<QString, QByteArray>> entries = {
        {QStringLiteral("[Content_Types].xml"), types},
        {QStringLiteral("_rels/.rels"), rootRels},
        {QStringLiteral("word/document.xml"), document},
        {QStringLiteral("word/_rels/document.xml.rels"), documentRels}};
    if (!numberingXml.isEmpty()) {
        entries.append({QStringLiteral("word/numbering.xml"),
                        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                        "<w:numbering "
                        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                        "main\">" +
                            numberingXml + "</w:numbering>"});
    }
    return ZipArchive(entries);
}

// Paragraphs refer to w:num 1, which points to abstract list 0. Only level 0 is defined, so a
// paragraph using this list should stay at w:ilvl 0. The indents are in twentieths of a point: 720
// is half an inch.
QByteArray BulletNumbering() {
    return "<w:abstractNum w:abstractNumId=\"0\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/>"
           "<w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"\xe2\x80\xa2\"/>"
           "<w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/>"
           "</w:pPr></w:lvl></w:abstractNum><w:num w:numId=\"1\"><w:abstractNumId "
           "w:val=\"0\"/></w:num>";
}

QByteArray LinkedPicturesDocx(const QStringList& urls, int paragraphs) {
    QByteArray body;
    QByteArray rels;
    for (int i = 0; i < urls.size(); ++i) {
        // The same id ties the relationship to the picture's r:link below. Ids count from 0 and
        // pictures from 1, so the first URL gets rIdLink0 and "Picture 1".
        const QByteArray id = "rIdLink" + QByteArray::number(i);
        const QByteArray n = QByteArray::number(i + 1);
        rels += "<Relationship Id=\"" + id +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "image\" Target=\"" +
                urls[i].toUtf8().toPercentEncoding(":/?=&.") + "\" TargetMode=\"External\"/>";
        // r:link together with TargetMode External is what makes the picture linked; an embedded
        // one would use r:embed and a part inside the package. Extents are in EMU, 914400 to the
        // inch, so each picture is one inch square.
        body +=
            "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/>"
            "<wp:docPr id=\"" +
            n + "\" name=\"Picture " + n +
            "\"/><a:graphic><a:graphicData "
            "uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><pic:pic>"
            "<pic:nvPicPr><pic:cNvPr id=\"" +
            n +
            "\" name=\"linked.png\"/><pic:cNvPicPr/>"
            "</pic:nvPicPr><pic:blipFill><a:blip r:link=\"" +
            id +
            "\"/><a:stretch>"
            "<a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
            "y=\"0\"/><a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom "
            "prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
            "</a:graphic></wp:inline></w:drawing></w:r></w:p>";
    }
    // Counts from 1 up to and including paragraphs; 0 adds no text paragraph.
    for (int i = 1; i <= paragraphs; ++i) {
        body += "<w:p><w:r><w:t>Text " + QByteArray::number(i) + "</w:t></w:r></w:p>";
    }
    return MiniDocx(body, rels);
}

QByteArray TinyPng() {
    return QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5Erk"
        "Jggg==");
}

}  // namespace tobrane::test
