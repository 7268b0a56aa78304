/*
 * Counts how often one path is opened through a non-blocking inotify descriptor: the constructor
 * sets the watch, and opens() drains the queued events into a running total.
 */
#include "FileOpenWatch.h"

#include <QFile>

#include <sys/inotify.h>
#include <unistd.h>

namespace tobrane::test {

FileOpenWatch::FileOpenWatch(const QString& path) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0) {
        watch_ = inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN);
    }
}

FileOpenWatch::~FileOpenWatch() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

int FileOpenWatch::opens() {
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while (fd_ >= 0 && (n = read(fd_, buffer, sizeof buffer)) > 0) {
        for (char* p = buffer; p < buffer + n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            if (event->mask & IN_OPEN) {
                ++opens_;
            }
            // The name's len bytes follow each fixed-size event, so the step must include them to
            // land on the next one.
            p += sizeof(inotify_event) + event->len;
        }
    }
    return opens_;
}

}  // namespace tobrane::test
