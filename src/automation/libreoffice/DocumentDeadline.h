#pragma once
// How long the server may work for one document of the user's, all its calls together: a
// document whose every call ends within its own deadline can still hold the server for
// minutes. A document begins when a file the runs did not write is opened read-only (a source)
// or inserted; the files written meanwhile (the blank copy, a conversion copy, the parts)
// and the document itself opened again belong to it. Only time spent in calls counts.

#include <QSet>
#include <QString>

#include <chrono>

namespace tobrane::automation::libreoffice {

class DocumentDeadline {
public:
    explicit DocumentDeadline(std::chrono::milliseconds budget) : budget_(budget) {}

    // A source opened read-only, or a file inserted.
    void Read(const QString& path);
    // A file stored by the server.
    void Written(const QString& path);
    // What the next call may take: its own deadline, or what is left of the document's when
    // that is less.
    std::chrono::milliseconds Limit(std::chrono::milliseconds callDeadline) const;
    void Spent(std::chrono::steady_clock::duration time);
    // The document the calls work for (empty before the first).
    const QString& Current() const { return current_; }
    std::chrono::milliseconds Budget() const { return budget_; }

private:
    std::chrono::milliseconds budget_;
    std::chrono::steady_clock::duration spent_{};
    QString current_;
    QSet<QString> written_;
};

}  // namespace tobrane::automation::libreoffice
