// Automount points hidden from a child soffice: which points the mount table gives, and a
// cover that the child sees and the rest of the system never does.

#include "automation/libreoffice/AutomountCover.h"
#include "automation/libreoffice/ChildIsolation.h"
#include "support/TempTree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tobrane::automation::libreoffice {
namespace {

// Checks how automount points are picked out of mount table text, which of them stay open because
// a needed path lies under them, and what a cover does to a real process. The first two tests run
// tables of cases through PointsIn and LeavingOpen, which work on plain values. The last one
// forks: the child applies the cover and reports one letter, and the parent looks at the same
// folder while the child is still alive.
TEST(AutomountCover, PointsAreTheOutermostAutomountsOfTheTable) {
    const struct {
        const char* what;
        // Lines in the form of /proc/self/mountinfo: the mount point is the fifth field, and the
        // filesystem type follows the lone dash. The number of optional fields before the dash
        // varies, so the type has no fixed column.
        QByteArray table;
        std::vector<QByteArray> points;
    } cases[] = {
        {"none",
         "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
         "23 22 0:5 / /proc rw shared:2 - proc proc rw\n",
         {}},
        {"an indirect map and a direct one, with optional fields or none",
         "22 1 8:1 / / rw shared:1 - ext4 /dev/sda1 rw\n"
         "40 22 0:40 / /net rw,relatime shared:20 - autofs -hosts rw,fd=5,indirect\n"
         "41 22 0:41 / /srv/share rw - autofs /etc/auto.direct rw,direct\n",
         {"/net", "/srv/share"}},
        {"a space in the path, and an offset below a point",
         "40 22 0:40 / /mnt/my\\040share rw - autofs auto.x rw\n"
         "42 40 0:42 / /mnt/my\\040share/inner rw - autofs auto.x rw,offset\n"
         "43 22 0:43 / /mnt/mysharex rw - autofs auto.y rw\n",
         {"/mnt/my share", "/mnt/mysharex"}},
        {"a share the daemon has mounted already",
         "40 22 0:40 / /net rw - autofs -hosts rw\n"
         "44 40 0:44 / /net/host/export rw - nfs4 host:/export rw\n",
         {"/net"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The order of the points counts too. A space arrives as \040 and must come out decoded,
        // and /mnt/my share/inner is dropped as it lies below /mnt/my share, while /mnt/mysharex
        // is a point of its own.
        EXPECT_EQ(AutomountCover::PointsIn(c.table), c.points);
    }
}

// A point that holds a file the child must read stays as it is: a user's documents may live
// on an automounted share.
TEST(AutomountCover, PointsHoldingANeededPathStayOpen) {
    const std::vector<QByteArray> points = {"/net", "/home", "/srv/share"};
    const struct {
        const char* what;
        QStringList needed;
        std::vector<QByteArray> covered;
    } cases[] = {
        {"nothing needed under any", {"/usr/lib", "/tmp/run"}, {"/net", "/home", "/srv/share"}},
        {"a source in a home folder", {"/home/ann/report.docx"}, {"/net", "/srv/share"}},
        {"the point itself, written loosely", {"/srv/share/"}, {"/net", "/home"}},
        {"a name that only begins like a point",
         {"/network/a.doc", "/srv/shared"},
         {"/net", "/home", "/srv/share"}},
        {"a folder above a point", {"/srv"}, {"/net", "/home", "/srv/share"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Paths are compared by whole components: /srv/shared does not open /srv/share, and
        // neither does /srv, which lies above it.
        EXPECT_EQ(AutomountCover::LeavingOpen(points, c.needed), c.covered);
    }
}

// A folder standing for an automount point: covered for the child, as it was for the rest.
TEST(AutomountCover, TheChildSeesAnEmptyFolderAndNothingElseChanges) {
    test::TempTree tree;
    const QString point = tree.mkdir(QStringLiteral("point"));
    const QString file = tree.write(QStringLiteral("point/share.png"));
    const QByteArray native = QFile::encodeName(file);
    // Built before the fork, so the child works on its inherited copy.
    const AutomountCover cover(std::vector<QByteArray>{QFile::encodeName(point)});
    const IdMaps maps;
    const bool isolate = NetworkIsolationWorks();
    // seen carries the child's letter to the parent; done keeps the child waiting until the parent
    // has looked.
    int seen[2];
    int done[2];
    ASSERT_EQ(pipe(seen), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    if (child == 0) {
        if (isolate) {
            IsolateNetwork(maps);
        }
        struct stat st {};
        // The order matters: without a cover the file would still be found, so 'n' has to be ruled
        // out before 'v' means anything. access returns nonzero on failure, which gives 'x'.
        char result = !cover.ApplyInChild()                    ? 'n'
                      : stat(native.constData(), &st) == 0     ? 'v'
                      : access(QFile::encodeName(point), X_OK) ? 'x'
                                                               : 'c';
        [[maybe_unused]] ssize_t n = write(seen[1], &result, 1);
        // Blocks until the parent writes, as the child's mounts last only while it lives.
        n = read(done[0], &result, 1);
        // Skips destructors, so the child does not delete the temporary tree the parent still
        // uses.
        _exit(0);
    }
    char result = 0;
    ASSERT_EQ(read(seen[0], &result, 1), 1);
    // While the child lives, with its cover in place.
    const bool visibleHere = QFile::exists(file);
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    const bool mountedHere =
        table.open(QIODevice::ReadOnly) && table.readAll().contains(QFile::encodeName(point));
    char go = 1;
    [[maybe_unused]] ssize_t n = write(done[1], &go, 1);
    waitpid(child, nullptr, 0);
    for (const int fd : {seen[0], seen[1], done[0], done[1]}) {
        close(fd);
    }
    // Comes after the child is reaped and the pipes are closed, because GTEST_SKIP returns from
    // the test at once.
    if (result == 'n') {
        GTEST_SKIP() << "no mount namespace for this user here";
    }
    EXPECT_EQ(result, 'c') << "v: the file is seen, x: the cover cannot be entered";
    EXPECT_TRUE(visibleHere);
    EXPECT_FALSE(mountedHere) << "the cover reached this program's mounts";
}

}  // namespace
}  // namespace tobrane::automation::libreoffice
