#pragma once
// File names are bytes; the program holds them as text (UTF-8). A name whose bytes are no
// UTF-8 cannot be held exactly: decoding turns its bad bytes into U+FFFD, and the text then
// names another file, or none. Such names are refused, never used in their decoded form.

#include <QByteArray>
#include <QString>

namespace tobrane {

inline const QString kNotUtf8Reason = QStringLiteral("路径含有不是 UTF-8 编码的字符，无法处理");

// True when the bytes are what the program's text gives back (QFile::encodeName of
// QFile::decodeName): valid UTF-8.
bool IsExactName(const QByteArray& bytes);

// False when the path stands for a file or folder whose name is no UTF-8: a part of it holds
// U+FFFD where the folder before it has an entry of undecodable bytes that decodes to that
// part. Paths without U+FFFD are exact at once.
bool PathIsExact(const QString& path);

// The bytes as text for a message: valid UTF-8 as it is, every other byte as \xHH.
QString DisplayBytes(const QByteArray& bytes);

}  // namespace tobrane
