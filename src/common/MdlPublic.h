#pragma once
// Path routines shared by the whole program. Paths use the platform's separator.

#include <QString>

namespace tobrane::MdlPublic {

// The platform's path separator as these routines see it ("/" here).
QChar PathSeparator();

// From the last "." to the end, the dot included, case kept; a text without a dot whole.
QString GetFileExt(const QString& path);

// Up to and including the last separator; empty when there is none.
QString GetFolderPart(const QString& path);

// After the last separator and before the last "."
// (takes lastDot - lastSeparator - 1 characters; an empty text when that is not positive).
QString GetFileBaseName(const QString& path);

// False when the text holds any of \ / ; * ? " < > | CR LF TAB SPACE.
bool IsValidFileNameText(const QString& text);

}  // namespace tobrane::MdlPublic
