// A part stored in the run's folder put under its name in the output folder: renamed where one
// file system holds both, else copied beside its name under a reserved one first; either way
// never over a file that has the name, and with nothing left behind.

#include "split/ProduceParts.h"
#include "support/TempTree.h"

#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace tobrane::split {
namespace {

using test::ListTree;
using test::TempTree;

dev_t DeviceOf(const QString& path) {
    struct stat st {};
    return stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_dev : 0;
}

// A folder on a file system other than the one of `than` (the user's runtime folder or the
// shared memory one, where the temporary folder is on a disk; or another volume), or nothing
// where the machine has none we may write to.
std::unique_ptr<QTemporaryDir> FolderElsewhere(const QString& than) {
    QStringList candidates = {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/dev/shm")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !volume.isReadOnly()) {
            candidates << volume.rootPath();
        }
    }
    for (const QString& candidate : candidates) {
        if (candidate.isEmpty() || DeviceOf(candidate) == DeviceOf(than)) {
            continue;
        }
        auto dir =
            std::make_unique<QTemporaryDir>(candidate + QStringLiteral("/tobrane-test-XXXXXX"));
        if (dir->isValid()) {
            return dir;
        }
    }
    return nullptr;
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST(PlaceStoredPart, PlacedFromTheRunFolderWithoutReplacingAnything) {
    TempTree out;
    TempTree sameFileSystem;
    const std::unique_ptr<QTemporaryDir> elsewhere = FolderElsewhere(out.path());
    const struct {
        const char* what;
        QString runFolder;
    } cases[] = {
        {"same file system", sameFileSystem.path()},
        {"another file system", elsewhere ? elsewhere->path() : QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.runFolder.isEmpty()) {
            continue;
        }
        const QString folder = out.mkdir(QString::fromLatin1(c.what));
        out.write(QString::fromLatin1(c.what) + "/report1.docx", "someone else's");
        const PartName name{folder + "/report1", ".docx"};
        const QString stored = c.runFolder + "/.~tobrane-stored01.docx";
        QFile f(stored);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the part");
        f.close();

        EXPECT_EQ(PlaceStoredPart(stored, name, c.runFolder), QString());
        EXPECT_EQ(Read(folder + "/report1(2).docx"), "the part");
        EXPECT_EQ(Read(folder + "/report1.docx"), "someone else's");
        EXPECT_EQ(ListTree(folder), (QStringList{"report1(2).docx", "report1.docx"}));
        EXPECT_FALSE(QFile::exists(stored));
        EXPECT_EQ(ListTree(c.runFolder).filter(".docx"), QStringList());  // notes may stay
    }
    if (!elsewhere) {
        GTEST_SKIP() << "no other file system to write to here: the copy was not tried";
    }
}

}  // namespace
}  // namespace tobrane::split
