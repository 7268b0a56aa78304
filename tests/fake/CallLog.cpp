/*
 * Answers questions about the recorded calls by walking through them from first to last, so each
 * list keeps the order of the log; nothing here changes it.
 */
#include "CallLog.h"

namespace tobrane::fake {

namespace {

// An empty list of prefixes matches nothing, so Only then gives no entries and Without gives them
// all.
bool StartsWithAny(const QString& name, const QStringList& prefixes) {
    for (const QString& prefix : prefixes) {
        if (name.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

}  // namespace

QStringList CallLog::Entries() const {
    QStringList entries;
    for (const Call& call : calls_) {
        entries << call.ToString();
    }
    return entries;
}

QStringList CallLog::Only(const QStringList& prefixes) const {
    QStringList entries;
    for (const Call& call : calls_) {
        if (StartsWithAny(call.name, prefixes)) {
            entries << call.ToString();
        }
    }
    return entries;
}

QStringList CallLog::Without(const QStringList& prefixes) const {
    QStringList entries;
    for (const Call& call : calls_) {
        if (!StartsWithAny(call.name, prefixes)) {
            entries << call.ToString();
        }
    }
    return entries;
}

QStringList CallLog::About(const QString& path) const {
    QStringList entries;
    for (const Call& call : calls_) {
        // Compared as text: another spelling of the same path does not match.
        if (call.path == path) {
            entries << call.ToString();
        }
    }
    return entries;
}

int CallLog::Count(const QString& name) const {
    int count = 0;
    for (const Call& call : calls_) {
        // The full name has to match, unlike in Only: "Selection" does not count
        // "Selection.InsertBreak".
        if (call.name == name) {
            ++count;
        }
    }
    return count;
}

}  // namespace tobrane::fake
