/*
 * Moves the calling process into an empty network namespace, directly or through a user namespace,
 * and probes once whether that works here.
 */
#include "ChildIsolation.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>

#include <cerrno>

namespace tobrane::automation::libreoffice {

namespace {

bool WriteAll(const char* path, const QByteArray& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = write(fd, text.constData(), static_cast<size_t>(text.size())) ==
                         static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

}  // namespace

bool IsolateNetwork(const IdMaps& maps) {
    if (unshare(CLONE_NEWNET) == 0) {
        return true;
    }
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
        return false;
    }
    // Without privilege, the kernel accepts a gid_map only after setgroups is denied. A failure
    // here shows up in the gid_map write below.
    WriteAll("/proc/self/setgroups", "deny");
    return WriteAll("/proc/self/uid_map", maps.uidMap) &&
           WriteAll("/proc/self/gid_map", maps.gidMap) && getuid() == maps.uid &&
           getgid() == maps.gid;
}

bool NetworkIsolationWorks() {
    static const bool works = [] {
        // Built before the fork, since filling the byte arrays allocates memory.
        const IdMaps maps;
        const pid_t pid = fork();
        if (pid < 0) {
            return false;
        }
        if (pid == 0) {
            // _exit leaves the parent's exit handlers and buffered output alone.
            _exit(IsolateNetwork(maps) ? 0 : 1);
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return works;
}

}  // namespace tobrane::automation::libreoffice
