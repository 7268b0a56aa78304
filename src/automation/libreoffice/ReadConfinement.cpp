/*
 * Builds a Landlock ruleset that grants file reading beneath the given paths and keeps it as a
 * descriptor. The constructor does the work that allocates memory or opens files, ahead of a fork;
 * ApplyInChild then puts the ruleset on the child with two system calls. Applying does not use the
 * ruleset up, so one object can serve several children. Without Landlock ruleset_ stays negative
 * and ApplyInChild returns false.
 */
#include "ReadConfinement.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <linux/landlock.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tobrane::automation::libreoffice {

namespace {

int CreateRuleset(const landlock_ruleset_attr* attr, size_t size, __u32 flags) {
    return static_cast<int>(syscall(SYS_landlock_create_ruleset, attr, size, flags));
}

}  // namespace

ReadConfinement::ReadConfinement(const QStringList& readable) {
    landlock_ruleset_attr attr{};
    // A right not handled here stays unrestricted: folders can still be listed and files written
    // wherever the user may.
    attr.handled_access_fs = LANDLOCK_ACCESS_FS_READ_FILE;
    // Only the first field: kernels older than this header know no more.
    ruleset_ = CreateRuleset(&attr, sizeof attr.handled_access_fs, 0);
    if (ruleset_ < 0) {
        return;
    }
    fcntl(ruleset_, F_SETFD, FD_CLOEXEC);
    for (const QString& path : readable) {
        // O_PATH only names the place and needs no read permission on it. A link such as /lib to
        // /usr/lib is followed, so the rule covers its target.
        const int fd = open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        landlock_path_beneath_attr rule{};
        rule.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE;
        rule.parent_fd = fd;
        syscall(SYS_landlock_add_rule, ruleset_, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
        close(fd);
    }
}

ReadConfinement::~ReadConfinement() {
    if (ruleset_ >= 0) {
        close(ruleset_);
    }
}

bool ReadConfinement::ApplyInChild() const {
    // Without no_new_privs the kernel refuses the ruleset to an unprivileged process. Neither can
    // be undone, and both last through exec.
    return ruleset_ >= 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_landlock_restrict_self, ruleset_, 0) == 0;
}

QStringList ReadConfinement::SystemPaths(const QString& programDir) {
    QStringList paths = {
        QStringLiteral("/usr"),        QStringLiteral("/lib"),         QStringLiteral("/lib64"),
        QStringLiteral("/lib32"),      QStringLiteral("/bin"),         QStringLiteral("/sbin"),
        QStringLiteral("/etc"),        QStringLiteral("/opt"),         QStringLiteral("/nix"),
        QStringLiteral("/snap"),       QStringLiteral("/var/cache"),   QStringLiteral("/proc"),
        QStringLiteral("/sys"),        QStringLiteral("/dev/null"),    QStringLiteral("/dev/zero"),
        QStringLiteral("/dev/random"), QStringLiteral("/dev/urandom"), QStringLiteral("/dev/shm"),
    };
    // An installation outside those: its whole folder (program/ is inside it).
    const QString installation = QDir::cleanPath(programDir + QStringLiteral("/.."));
    // A program folder /srv/office/program gives /srv/office; one directly under the root gives /,
    // which would open the whole file system to reading.
    if (installation != QStringLiteral("/")) {
        paths << installation;
    }
    const QString home = QDir::homePath();
    paths << home + QStringLiteral("/.fonts") << home + QStringLiteral("/.fontconfig");
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        paths << dir + QStringLiteral("/fonts");
    }
    for (const auto location :
         {QStandardPaths::GenericConfigLocation, QStandardPaths::GenericCacheLocation}) {
        // Only the fontconfig folders inside these locations are added, not the user's other
        // settings and caches.
        for (const QString& dir : QStandardPaths::standardLocations(location)) {
            paths << dir + QStringLiteral("/fontconfig");
        }
    }
    paths << QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                 QStringLiteral("/dconf");
    return paths;
}

}  // namespace tobrane::automation::libreoffice
