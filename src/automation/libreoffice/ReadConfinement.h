#pragma once
// Keeps a process from reading any file outside the folders and files it is given (Landlock,
// Linux 5.13 and later, where the kernel has it on). Only reading is confined: what a process
// writes is left as it is.

#include <QString>
#include <QStringList>

namespace tobrane::automation::libreoffice {

class ReadConfinement {
public:
    // A rule set for the paths (folders with everything in them, or single files; paths that
    // do not exist are left out). Not valid where the kernel has no Landlock.
    explicit ReadConfinement(const QStringList& readable);
    ~ReadConfinement();
    ReadConfinement(const ReadConfinement&) = delete;
    ReadConfinement& operator=(const ReadConfinement&) = delete;

    bool valid() const { return ruleset_ >= 0; }
    // In a child between fork and exec (system calls only): from now on the calling process
    // and what it runs read only the given paths. False when it could not be confined.
    bool ApplyInChild() const;

    // What every LibreOffice needs to read: the system's programs, libraries, settings and
    // fonts, the user's own fonts and font settings, and the program folder given.
    static QStringList SystemPaths(const QString& programDir);

private:
    int ruleset_ = -1;
};

}  // namespace tobrane::automation::libreoffice
