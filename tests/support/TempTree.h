#pragma once

#include "support/QtPrinters.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace tobrane::test {

// A temporary folder for one test, removed afterwards.
class TempTree {
public:
    TempTree();
    const QString& path() const { return path_; }
    // path() + "/" + relative
    QString file(const QString& relative) const;
    // Writes a file (making its folders); returns its full path.
    QString write(const QString& relative, const QByteArray& content = QByteArray("x"));
    QString mkdir(const QString& relative);
    // Copies a corpus or test-data file in; returns the new path.
    QString copyIn(const QString& source, const QString& relativeTarget);

private:
    QTemporaryDir dir_;
    QString path_;
};

// Lets the LibreOffice servers of this program, and the programs it starts, read the corpus
// and the test data where they are (TOBRANE_LO_READABLE): their reads are confined. The
// program's temporary files (every TempTree, the runs' folders) go into one folder of its own
// (TMP and TMPDIR), which its servers may read too: a server started once for the whole
// program is told no run's files. Tests of what a run's own server may read start tobrane-cli
// without TOBRANE_LO_READABLE.
void LetServersReadTestDocuments();

// The real-document corpus: $TOBRANE_CORPUS_DIR, else ../shared/corpus beside the project;
// empty when neither holds a MANIFEST.tsv.
QString CorpusDir();
// <corpus>/<name>; a path that does not exist when there is no corpus.
QString CorpusFile(const QString& name);

// Skips the current test when the corpus is absent, naming the variable that finds it.
#define TOBRANE_SKIP_WITHOUT_CORPUS()                                                          \
    do {                                                                                       \
        if (::tobrane::test::CorpusDir().isEmpty()) {                                          \
            GTEST_SKIP() << "no corpus of real documents: set TOBRANE_CORPUS_DIR or place it " \
                            "at ../shared/corpus beside the project";                          \
        }                                                                                      \
    } while (false)
// tests/data/<name>
QString TestDataFile(const QString& name);
// The files in a folder, names sorted, recursively as relative paths.
QStringList ListTree(const QString& folder);

}  // namespace tobrane::test
