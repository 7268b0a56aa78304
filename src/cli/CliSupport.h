#pragma once
// What the tobrane-cli subcommands share: stderr output, the message box of a window that has
// no screen, and the batch built from the command line's paths.

#include "common/RunResult.h"
#include "common/platform/MessageBox.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tobrane::cli {

// Exit statuses of every subcommand.
inline constexpr int kExitDone = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitRefused = 2;
// The exit status for how the run ended; a run stopped by a signal gives 128 + its number.
int ExitStatus(const RunResult& result);

// The first of the arguments after the program's name whose bytes are no UTF-8 (it would be
// decoded into another path), its bad bytes shown as \xHH; empty when every one is exact.
QString FirstInexactArgument(int argc, const char* const* argv);

// Refuses the command line when an argument is no UTF-8: the message on standard error and
// kExitRefused; nullopt when the command may go on.
std::optional<int> RefuseInexactArguments(int argc, const char* const* argv);

// One line on standard error ("\r\n" in a window text becomes a line break).
void PrintError(const QString& text);

// Message boxes on standard error. A question is answered Yes only when its text was allowed
// by a flag; otherwise No.
class StderrMessages : public platform::MessageBox {
public:
    void AllowYes(const QString& question) { yes_.insert(question); }
    platform::MsgAnswer Show(const QString& text, platform::MsgIcon icon,
                             platform::MsgButtons buttons,
                             platform::MsgAnswer defaultButton) override;

private:
    QSet<QString> yes_;
};

// The documents of a folder as the window's add-folder command takes them: files ending in .doc
// or .docx (any case), not beginning with "~$", hidden ones included, ordered by upper-cased
// name; with recursive, each subfolder's documents after the folder's own, depth first. Links
// to folders are not followed.
void AddFolderDocuments(const QString& folder, bool recursive, QStringList& out);

// The batch for the command line's paths, in order: a folder adds its documents, anything
// else is taken as a document (made absolute; one that does not exist fails in the run).
QStringList CollectBatch(const QStringList& paths, bool recursive);

// Splits "--name=value" and "--name value" forms. Returns false when a value is missing.
struct ArgReader {
    explicit ArgReader(const QStringList& args) : args_(args) {}
    bool atEnd() const { return index_ >= args_.size(); }
    QString next() { return args_[index_++]; }
    // For an option that takes a value: the text after "=" or the following argument.
    bool value(const QString& arg, const QString& name, QString& out);

private:
    QStringList args_;
    qsizetype index_ = 0;
};

}  // namespace tobrane::cli
