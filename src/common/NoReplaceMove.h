#pragma once
// Putting a finished file under its name without ever replacing a file that has that name,
// whoever made it meanwhile (another run, another window, another program): the check and
// the move are one step of the file system.

#include <QString>

namespace tobrane {

enum class MoveResult {
    Moved,  // the file is at `to`, nothing is left at `from`
    Taken,  // something already has the name `to`; the file is still at `from`
    Failed  // any other error; the file is still at `from`
};

// Moves a file to another name in the same folder (or at least the same file system), never
// replacing anything at `to`. error, when given, receives the system's reason on Failed, and
// errorNumber its number (EXDEV: the two are on different file systems).
MoveResult MoveNoReplace(const QString& from, const QString& to, QString* error = nullptr,
                         int* errorNumber = nullptr);

// Creates an empty file of a new, unpredictable name in folder ("<prefix>XXXXXXXX<suffix>",
// created exclusively, mode 0666 less the umask); its path, or empty (error set) when the
// folder takes no file.
QString CreateUniqueFile(const QString& folder, const QString& prefix, const QString& suffix,
                         QString* error = nullptr);

// An empty file of a new, unpredictable name beside path (".~tobrane-XXXXXXXX" and the
// extension of path's file name), for a file to be stored in before it moves to path.
QString ReserveBeside(const QString& path, QString* error = nullptr);

// A copy of a finished file under a new reserved name beside `to` (as ReserveBeside names it),
// for it to be moved to `to` from there: a second link to the same file where both are on one
// file system (nothing is copied; `from` must then be replaced, never written over, by whoever
// writes it next, as every store of ours does), else a copy. Its path, or empty (error set)
// when it could not be made (nothing is left then).
QString CopyBeside(const QString& from, const QString& to, QString* error = nullptr);

// The ways MoveNoReplace can take, in its order of preference, each alone for the tests: the
// kernel's no-replace rename; a hard link then the old name removed; an empty file created
// exclusively under the new name, then renamed over (for file systems without either).
namespace move_detail {
MoveResult ByRenameNoReplace(const QString& from, const QString& to, int& err);
MoveResult ByLink(const QString& from, const QString& to, int& err);
MoveResult ByPlaceholder(const QString& from, const QString& to, int& err);
}  // namespace move_detail

}  // namespace tobrane
