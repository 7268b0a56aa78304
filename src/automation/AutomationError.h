#pragma once

#include <QString>

#include <stdexcept>

namespace tobrane::automation {

// The closed set of ways a call can fail, so that runs and messages can name them.
enum class ErrorKind {
    FileMissing,        // no such file (or a folder where a file was expected)
    PasswordProtected,  // the document asks for a password
    Unreadable,         // corrupt, empty, or a format the server does not read
    WriteFailed,        // the file could not be written (folder missing or read-only, disk full)
    ServerGone,         // the server died or the connection to it broke
    TimedOut,           // the server did not answer in time and was stopped
    TooMuchMemory,      // the server took more memory than it may and was stopped
    CallFailed,         // any other failing call
};

class AutomationError : public std::runtime_error {
public:
    AutomationError(ErrorKind kind, const QString& detail);

    ErrorKind kind() const { return kind_; }
    const QString& detail() const { return detail_; }
    // True when the server can no longer be used: a run starts a new one.
    bool serverLost() const {
        return kind_ == ErrorKind::ServerGone || kind_ == ErrorKind::TimedOut ||
               kind_ == ErrorKind::TooMuchMemory;
    }

private:
    ErrorKind kind_;
    QString detail_;
};

// The reason as the user reads it, in the interface's language.
QString Describe(ErrorKind kind);

}  // namespace tobrane::automation
