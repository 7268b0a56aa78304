#pragma once
// How the texts of the settings store become control values. The program writes only valid
// values; a hand-edited value that cannot be applied falls back to its key's default.

#include <QString>

#include <optional>

namespace tobrane::app {

inline const QString kAppName = QStringLiteral("Tobrane");
inline const QString kSection = QStringLiteral("Controls");

namespace keys {
inline const QString StartForm = QStringLiteral("StartForm");
inline const QString OptSplit = QStringLiteral("OptSplit");
inline const QString txtPages = QStringLiteral("txtPages");
inline const QString txtNewDocs = QStringLiteral("txtNewDocs");
inline const QString CmbNewNameMaskLength = QStringLiteral("CmbNewNameMaskLength");
inline const QString txtFirstWords = QStringLiteral("txtFirstWords");
inline const QString OptNewDocName = QStringLiteral("OptNewDocName");
inline const QString OptOutDir = QStringLiteral("OptOutDir");
inline const QString ChkPageBreakNextPage = QStringLiteral("ChkPageBreakNextPage");
// How many servers a run may start at once; not written by the program, only read.
inline const QString Servers = QStringLiteral("Servers");
}  // namespace keys

// A decimal number with optional surrounding spaces ("0", " 2", "0.0", "-1", "1e0");
// nothing for any other text or for a value that is not finite.
std::optional<double> StoredNumber(const QString& text);

// The number rounded to a 16-bit integer (halves to even), when it fits.
std::optional<int> StoredInt16(const QString& text);

// 0 opens the split window, any other number the merge window; a text that is no number
// counts as 0.
bool StartWithMergeWindow(const QString& startForm);

// OptSplit and OptOutDir: option 0 for the number 0, option 1 for any other number, option 0
// (the default) for a text that is no number.
int ZeroOrOneOption(const QString& stored);

// OptNewDocName: an exact "0", "2", "3" or "4" selects that option; anything else option 1.
int NewDocNameOption(const QString& stored);

// CmbNewNameMaskLength: the list index -1 (no entry) to 7; anything else the default 0.
int MaskLengthIndex(const QString& stored);

// Servers: a whole number from 1 to the program's largest; anything else (missing too) the
// default chosen from the cores and the memory.
int ServerCount(const QString& stored);

// ChkPageBreakNextPage: "0" clears the box; anything else leaves it checked (the default).
bool PageBreakChecked(const QString& stored);

}  // namespace tobrane::app
