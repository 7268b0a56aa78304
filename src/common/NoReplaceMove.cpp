/*
 * Moves finished files to their names without replacing what is there, and makes the temporary
 * files they are stored in first. MoveNoReplace goes through three ways in turn, and takes the
 * next one only when the error says that the current one is not available. ReserveBeside and
 * CopyBeside choose names in the target's own folder, so that the later move stays within one
 * folder. Inside, errors travel as errno numbers; the public functions turn them into text.
 */
#include "NoReplaceMove.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace tobrane {

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

// The way is not available on this file system (or kernel): try the next one.
bool Unsupported(int err) {
    // EPERM belongs here because link() reports it on file systems that have no hard links. A real
    // lack of permission may therefore lead to another try, which then fails with its own error.
    return err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTSUP || err == EPERM;
}

QString Reason(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

}  // namespace

namespace move_detail {

// err is set for Taken as well as for Failed, and left alone on Moved.
MoveResult ByRenameNoReplace(const QString& from, const QString& to, int& err) {
    if (::renameat2(AT_FDCWD, Native(from).constData(), AT_FDCWD, Native(to).constData(),
                    RENAME_NOREPLACE) == 0) {
        return MoveResult::Moved;
    }
    err = errno;
    return err == EEXIST ? MoveResult::Taken : MoveResult::Failed;
}

// link() fails with EEXIST when the new name exists, so the check and the claim are one step. For
// a moment the file has both names.
MoveResult ByLink(const QString& from, const QString& to, int& err) {
    if (::link(Native(from).constData(), Native(to).constData()) != 0) {
        err = errno;
        return err == EEXIST ? MoveResult::Taken : MoveResult::Failed;
    }
    ::unlink(Native(from).constData());
    return MoveResult::Moved;
}

// O_EXCL makes the open fail if the name exists, which is what tells Taken apart. Until the
// rename, others can see an empty file under the new name.
MoveResult ByPlaceholder(const QString& from, const QString& to, int& err) {
    // The name is ours once the empty file is made; renaming over our own file loses nothing.
    const int fd = ::open(Native(to).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        err = errno;
        return err == EEXIST ? MoveResult::Taken : MoveResult::Failed;
    }
    ::close(fd);
    if (::rename(Native(from).constData(), Native(to).constData()) != 0) {
        // Read before the unlink, which may change errno. The unlink frees the name again, so that
        // a failed move leaves no empty file there.
        err = errno;
        ::unlink(Native(to).constData());
        return MoveResult::Failed;
    }
    return MoveResult::Moved;
}

}  // namespace move_detail

MoveResult MoveNoReplace(const QString& from, const QString& to, QString* error, int* errorNumber) {
    int err = 0;
    MoveResult result = move_detail::ByRenameNoReplace(from, to, err);
    // Taken ends the search at once: another way would meet the same file. Each way that fails
    // overwrites err, so the reason reported is that of the last one tried.
    if (result == MoveResult::Failed && Unsupported(err)) {
        result = move_detail::ByLink(from, to, err);
        if (result == MoveResult::Failed && Unsupported(err)) {
            result = move_detail::ByPlaceholder(from, to, err);
        }
    }
    if (result == MoveResult::Failed && error != nullptr) {
        *error = Reason(err);
    }
    if (result == MoveResult::Failed && errorNumber != nullptr) {
        *errorNumber = err;
    }
    return result;
}

QString CreateUniqueFile(const QString& folder, const QString& prefix, const QString& suffix,
                         QString* error) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Starts as EEXIST to let the loop begin. Only a name clash leads to another attempt; a
    // different error, such as a missing folder, ends the loop at once.
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        QString name = prefix;
        for (int i = 0; i < 8; ++i) {
            // sizeof counts the closing zero of the string, hence the -1: 63 bytes hold 62
            // characters, and bounded(62) gives 0 to 61.
            name += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(
                static_cast<int>(sizeof kLetters) - 1)]);
        }
        const QString path = folder + QLatin1Char('/') + name + suffix;
        const int fd =
            ::open(Native(path).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            // The file stays behind, closed and empty; its existence is what reserves the name.
            return path;
        }
        err = errno;
    }
    if (error != nullptr) {
        *error = Reason(err);
    }
    return {};
}

// For "/d/report.docx" this makes a name like "/d/.~tobrane-XXXXXXXX.docx"; a name without a dot
// gets no extension.
QString ReserveBeside(const QString& path, QString* error) {
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return CreateUniqueFile(info.path(), QStringLiteral(".~tobrane-"),
                            dot < 0 ? QString() : name.mid(dot), error);
}

namespace {

// Makes up a name without creating a file, because link() in CopyBeside needs a name that does not
// exist yet.
QString ReservedName(const QString& to) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QFileInfo info(to);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString reserved = info.path() + QStringLiteral("/.~tobrane-");
    for (int i = 0; i < 8; ++i) {
        reserved += QLatin1Char(
            kLetters[QRandomGenerator::system()->bounded(static_cast<int>(sizeof kLetters) - 1)]);
    }
    return reserved + (dot < 0 ? QString() : name.mid(dot));
}

// Copies the bytes of one open file into another; 0, or the error's number.
int CopyBytes(int in, int out) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) {
            return 0;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // write() may take less than it was given: if 40000 of 65536 bytes went out, the next
        // round starts at 40000 with 25536 left. An interrupted call adds 0 and is repeated.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno != EINTR) {
                return errno;
            }
            done += w > 0 ? w : 0;
        }
    }
}

}  // namespace

QString CopyBeside(const QString& from, const QString& to, QString* error) {
    int err = EEXIST;
    // Tries links first, with a fresh name after each clash.
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        const QString link = ReservedName(to);
        if (::link(Native(from).constData(), Native(link).constData()) == 0) {
            return link;
        }
        err = errno;
    }
    // A copy can still work where the files are on different file systems, links are not
    // supported, or the file has too many of them. Other errors are final, and so is EEXIST after
    // 100 clashes.
    if (err != EXDEV && !Unsupported(err) && err != EMLINK) {
        if (error != nullptr) {
            *error = Reason(err);
        }
        return {};
    }
    const QString copy = ReserveBeside(to, error);
    if (copy.isEmpty()) {
        return {};
    }
    err = 0;
    const int in = ::open(Native(from).constData(), O_RDONLY | O_CLOEXEC);
    // Not tried when the source did not open, so errno below still belongs to the open that
    // failed.
    const int out = in < 0 ? -1 : ::open(Native(copy).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (in < 0 || out < 0) {
        err = errno;
    } else {
        err = CopyBytes(in, out);
    }
    if (in >= 0) {
        ::close(in);
    }
    // The order of the tests matters: close runs whenever out is open, and its error counts only
    // if none came before.
    if (out >= 0 && ::close(out) != 0 && err == 0) {
        err = errno;  // a full disk may show only here
    }
    // The reserved file already exists at this point, so it is removed rather than left empty or
    // half written.
    if (err != 0) {
        ::unlink(Native(copy).constData());
        if (error != nullptr) {
            *error = Reason(err);
        }
        return {};
    }
    return copy;
}

}  // namespace tobrane
