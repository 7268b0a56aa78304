/*
 * Keeps converted copies of files in one process-wide map, keyed by copy path and guarded by a
 * mutex. PrepareInsert converts a file against guessed style names and stores the result;
 * TakePrepared moves it out, so each copy is handed over once. The taker then asks FitsInto
 * whether the guess held against the real document. Entries nobody took go when their target is
 * destroyed.
 */
#include "LoInsertAhead.h"

#include "LoInsertFile.h"

#include <QFileInfo>

#include <map>
#include <mutex>

namespace tobrane::automation::libreoffice {

namespace {

std::mutex& StoreMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<QString, PreparedInsert>& Store() {
    static std::map<QString, PreparedInsert> store;
    return store;
}

// The names the document will have when the file at `order` goes in, as far as they can be
// told now: every source before it renamed a style of the document's name to the first free
// "Name (k)", as sources made alike do (k from 2 up). Where this guesses wrong, FitsInto says so.
StyleNames Expected(const StyleNames& target, int order) {
    // With order 3, "WWNum1" also brings "WWNum1 (2)" and "WWNum1 (3)"; with order 1 or less
    // nothing is added. The loop reads the target's own set, so added names get no suffix in their
    // turn.
    StyleNames expected = target;
    for (auto& [family, names] : expected) {
        const auto& taken = target.at(family);
        for (const rtl::OUString& name : taken) {
            for (int k = 2; k <= order; ++k) {
                names.insert(name + " (" + rtl::OUString::number(k) + ")");
            }
        }
    }
    return expected;
}

}  // namespace

bool PreparedInsert::FitsInto(const StyleNames& styles, const std::set<rtl::OUString>& bookmarks,
                              const QString& targetFilter) const {
    // The filter decides how the copy was made: ConvertForInsert treats lists differently for Word
    // 97.
    if (targetFilter != filter) {
        return false;
    }
    for (const rtl::OUString& name : own.bookmarks) {
        if (bookmarks.count(name) != 0) {
            return false;
        }
    }
    for (const auto& [family, names] : own.styles) {
        const auto theirs = styles.find(family);
        if (theirs == styles.end()) {
            continue;
        }
        for (const rtl::OUString& name : names) {
            if (theirs->second.count(name) != 0) {
                return false;
            }
        }
    }
    return QFileInfo(copy).isFile();
}

QString PrepareInsert(Workspace& workspace, const QString& file, const LoInsertTarget& target,
                      int order, const QString& folder) {
    PreparedInsert prepared;
    prepared.source = QFileInfo(file).absoluteFilePath();
    prepared.target = &target;
    prepared.filter = target.filter;
    if (folder.isEmpty()) {
        return {};
    }
    prepared.dir = std::make_shared<QTemporaryDir>(folder + QStringLiteral("/ahead-XXXXXX"));
    if (!prepared.dir->isValid()) {
        return {};
    }
    // No model is passed, so bookmarks keep their names here; a clash with the document's shows
    // only in FitsInto.
    prepared.copy = ConvertForInsert(
        workspace, InsertInto{Expected(target.names, order), target.filter, {}}, prepared.source,
        *prepared.dir, prepared.passwordAsked, prepared.changes, &prepared.own);
    if (prepared.copy.isEmpty()) {
        return {};
    }
    // Read before the move below empties it.
    const QString copy = prepared.copy;
    const std::lock_guard lock(StoreMutex());
    Store()[copy] = std::move(prepared);
    return copy;
}

std::optional<PreparedInsert> TakePrepared(const QString& copy) {
    const std::lock_guard lock(StoreMutex());
    auto& store = Store();
    const auto it = store.find(copy);
    if (it == store.end()) {
        return std::nullopt;
    }
    // The folder's shared pointer moves along, so the copy stays on disk while the caller holds
    // the result.
    PreparedInsert prepared = std::move(it->second);
    store.erase(it);
    return prepared;
}

LoInsertTarget::~LoInsertTarget() {
    // Declared before the lock, hence destroyed after it is released.
    std::vector<PreparedInsert> dropped;  // their folders go outside the lock
    const std::lock_guard lock(StoreMutex());
    auto& store = Store();
    for (auto it = store.begin(); it != store.end();) {
        if (it->second.target == this) {
            dropped.push_back(std::move(it->second));
            it = store.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tobrane::automation::libreoffice
