#pragma once
// The output path of each part document: folder, a name by one of five rules, the source's
// extension; made unique against existing files and held to the length limits.

#include "SplitOptions.h"
#include "automation/Word.h"
#include "common/PageRange.h"
#include "common/platform/MessageBox.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace tobrane::split {

// The naming controls as they stand when a part is named.
struct NamingOptions {
    NameRule rule = NameRule::PartNumber;
    int firstWords = 1;  // N of FirstWords
    int maskLength = 2;  // w of PaddedNumber
    QString outFolder;   // ends with the separator
};

inline const QString kNameTooLongMessage =
    QStringLiteral("新文件名长度超出Windows系统最大限制，文件未能保存！");

// The extension and base name of a source as its parts use them. Both look at the file name
// only, so a dot in a folder name never reaches a part's name.
QString SourceExtension(const QString& sourcePath);
QString SourceBaseName(const QString& sourcePath);

// The largest N of rule 2: the window's box takes two digits, tobrane-cli the same.
inline constexpr int kMaxFirstWords = 99;

// One character of the part's text (one item, or two for a surrogate pair) that a name may
// take: valid (IsValidFileNameText), whole, and no control, format or line separator
// character.
bool NameCharacter(const QString& text);

// Up to count characters of the part's text that a name may take, the final paragraph mark
// never looked at; never beginning with ".".
QString FirstCharactersName(automation::Document& part, int count);
// The same characters one by one (a character beyond the first plane is one item), for a part
// that is named after its document was closed: the first N of them are FirstCharactersName.
QStringList NameCharacters(automation::Document& part, int count);

// True when a path cannot be saved under its name: more than 254 characters, or a file name
// longer than the file system takes (255 bytes of UTF-8).
bool PartPathTooLong(const QString& path);

// The output path of a part: the composed name, or that name with "(copy)" before the
// extension for copy 2, 3 ...
struct PartName {
    QString stem;  // output folder and name
    QString ext;
    int copy = 1;

    QString Path() const;
    PartName Next() const { return {stem, ext, copy + 1}; }
};

// The output path of one part, free when it was named, or nothing when it is too long (the
// message has then been shown with the exclamation icon). RunningNumber and PaddedNumber
// advance runningNumber.
// A name taken after this moves on to the next copy when the part is put in place.
std::optional<PartName> MakePartName(const QString& sourcePath, int partNumber,
                                     const PageRange& range, int& runningNumber,
                                     automation::Document& part, const NamingOptions& options,
                                     platform::MessageBox& messages);
// The same for a part whose first characters were taken before (NameCharacters).
std::optional<PartName> MakePartName(const QString& sourcePath, int partNumber,
                                     const PageRange& range, int& runningNumber,
                                     const QStringList& nameCharacters,
                                     const NamingOptions& options, platform::MessageBox& messages);

}  // namespace tobrane::split
