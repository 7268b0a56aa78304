/*
 * Builds throwaway folders for tests and finds the documents they read. Paths inside a tree go
 * through file(), and the writing methods make missing parent folders first.
 * LetServersReadTestDocuments() changes the process environment, so it has to run before the first
 * TempTree, whose constructor asks for QDir::tempPath(), and before any child process that should
 * inherit the variables.
 */
#include "TempTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tobrane::test {

// path_ is read from dir_, so dir_ must stay declared first in the class.
TempTree::TempTree() : dir_(QDir::tempPath() + "/tobrane-test-XXXXXX"), path_(dir_.path()) {}

QString TempTree::file(const QString& relative) const {
    return path_ + "/" + relative;
}

QString TempTree::write(const QString& relative, const QByteArray& content) {
    const QString full = file(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(content);
    }
    return full;
}

QString TempTree::mkdir(const QString& relative) {
    const QString full = file(relative);
    QDir().mkpath(full);
    return full;
}

QString TempTree::copyIn(const QString& source, const QString& relativeTarget) {
    const QString full = file(relativeTarget);
    QDir().mkpath(QFileInfo(full).path());
    // QFile::copy() does not overwrite, so an earlier file at the target has to go first.
    QFile::remove(full);
    QFile::copy(source, full);
    // The copy takes on the source's permissions, so a read-only source would give a file the test
    // cannot change.
    QFile::setPermissions(full, QFile::permissions(full) | QFileDevice::WriteOwner);
    return full;
}

void LetServersReadTestDocuments() {
    QStringList readable = qEnvironmentVariable("TOBRANE_LO_READABLE")
                               .split(QDir::listSeparator(), Qt::SkipEmptyParts);
    // A test program started by another one (as a child it kills, say) keeps the folder, and
    // the temporary folder, that the other gave it.
    if (qEnvironmentVariableIsEmpty("TOBRANE_TEST_TEMP")) {
        // Static, so that the folder lasts until the program exits; a plain local would delete it
        // on return while TMP still named it.
        static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/tobrane-tests-XXXXXX"));
        if (root.isValid()) {
            qputenv("TOBRANE_TEST_TEMP", QFile::encodeName(root.path()));
            qputenv("TMP", QFile::encodeName(root.path()));
            qputenv("TMPDIR", QFile::encodeName(root.path()));
        }
    }
    if (!qEnvironmentVariableIsEmpty("TOBRANE_TEST_TEMP")) {
        readable << qEnvironmentVariable("TOBRANE_TEST_TEMP");
    }
    readable << QStringLiteral(TOBRANE_TEST_DATA_DIR);
    if (!CorpusDir().isEmpty()) {
        readable << CorpusDir();
    }
    qputenv("TOBRANE_LO_READABLE", readable.join(QDir::listSeparator()).toLocal8Bit());
}

QString CorpusDir() {
    const QString fromEnv = qEnvironmentVariable("TOBRANE_CORPUS_DIR");
    const QString dir =
        fromEnv.isEmpty() ? QDir::cleanPath(QStringLiteral(TOBRANE_SOURCE_DIR "/../shared/corpus"))
                          : fromEnv;
    // A set TOBRANE_CORPUS_DIR without the manifest gives an empty result, not the shared folder.
    return QFileInfo::exists(dir + QStringLiteral("/MANIFEST.tsv")) ? dir : QString();
}

QString CorpusFile(const QString& name) {
    const QString dir = CorpusDir();
    return (dir.isEmpty() ? QStringLiteral("corpus-missing") : dir) + QStringLiteral("/") + name;
}
QString TestDataFile(const QString& name) {
    return QStringLiteral(TOBRANE_TEST_DATA_DIR "/") + name;
}

QStringList ListTree(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        out << base.relativeFilePath(it.next());
    }
    // The iterator promises no order; sorting makes lists comparable.
    out.sort();
    return out;
}

}  // namespace tobrane::test
