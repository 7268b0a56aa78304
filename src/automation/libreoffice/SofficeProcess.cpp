#include "SofficeProcess.h"

#include "AutomountCover.h"
#include "ChildIsolation.h"
#include "OfficePipes.h"
#include "ProfileSeed.h"
#include "ReadConfinement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <fcntl.h>
#include <ftw.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>
#include <vector>

extern char** environ;

namespace tobrane::automation::libreoffice {

namespace {

// Not guessable by another user of the machine: the pipe is the server's only door.
QString RandomPipeName() {
    quint64 words[2];
    QRandomGenerator::system()->fillRange(words);
    return QStringLiteral("tobrane-%1%2")
        .arg(words[0], 16, 16, QLatin1Char('0'))
        .arg(words[1], 16, 16, QLatin1Char('0'));
}

// The kernel's start time of a process (clock ticks since boot): with the pid, it names one
// process for good, even once the pid is reused.
QByteArray StartTimeOf(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray line = stat.readAll();
    // The command name (field 2) may hold spaces; the fields after it do not.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 19 ? fields[19] : QByteArray();
}

const QString kOwnerFile = QStringLiteral("owner");
const QString kSocketsFile = QStringLiteral("sockets");

QString ProfileUrl(const QString& folder) {
    return QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded);
}

int RemoveEntry(const char* path, const struct stat*, int type, struct FTW* at) {
    if (at->level == 0 || (at->level == 1 && kOwnerFile == QFile::decodeName(path + at->base))) {
        return 0;
    }
    // What fails is gone already: another server of the batch sweeps the same folder.
    if (type == FTW_DP || type == FTW_DNR) {
        rmdir(path);
    } else {
        unlink(path);
    }
    return 0;
}

// Several servers start at once and sweep together: stopping at the first entry another sweep
// took (as QDir::removeRecursively does) leaves empty folders without an owner that no sweep
// takes again. The owner goes last, so that a sweep stopped half way is taken up by the next.
void RemoveStaleProfile(const QString& folder) {
    const QByteArray path = QFile::encodeName(folder);
    nftw(path.constData(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    unlink(QFile::encodeName(QDir(folder).filePath(kOwnerFile)).constData());
    rmdir(path.constData());
}

// Profiles left behind by programs that were killed before they could remove them.
void SweepStaleProfiles() {
    if (StartTimeOf(getpid()).isEmpty()) {
        return;  // no /proc: nothing tells a live owner from a dead one
    }
    QDir temp(QDir::tempPath());
    const auto entries = temp.entryInfoList({QStringLiteral("tobrane-lo-*")},
                                            QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo& dir : entries) {
        if (dir.ownerId() != getuid()) {
            continue;
        }
        QFile owner(QDir(dir.filePath()).filePath(kOwnerFile));
        if (!owner.open(QIODevice::ReadOnly)) {
            continue;  // being made right now, or not ours
        }
        const QList<QByteArray> words = owner.readAll().trimmed().split(' ');
        bool ok = false;
        const qint64 pid = words.value(0).toLongLong(&ok);
        if (!ok || words.size() != 2 || words[1].isEmpty()) {
            continue;
        }
        if (StartTimeOf(pid) != words[1]) {
            QFile sockets(QDir(dir.filePath()).filePath(kSocketsFile));
            if (sockets.open(QIODevice::ReadOnly)) {
                for (const QByteArray& path : sockets.readAll().split('\n')) {
                    RemoveSocketFile(path);
                }
            }
            RemoveSingleInstancePipe(ProfileUrl(dir.filePath()));
            RemoveStaleProfile(dir.filePath());
        }
    }
}

int DecodeStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

}  // namespace

SofficeProcess::SofficeProcess(const QString& binary, bool isolateNetwork, bool confineReads,
                               QStringList readable, std::shared_ptr<ProfileSeed> seed)
    : binary_(binary),
      isolateNetwork_(isolateNetwork),
      confineReads_(confineReads),
      readable_(std::move(readable)),
      seed_(std::move(seed)),
      pipeName_(RandomPipeName()) {}

SofficeProcess::~SofficeProcess() {
    KillAndReap();
    RemoveProfile();
}

bool SofficeProcess::Spawn(QString* error) {
    if (Pid() != 0) {
        *error = QStringLiteral("soffice already running");
        return false;
    }
    if (!QFileInfo(binary_).isExecutable()) {
        *error = QStringLiteral("%1 not found").arg(binary_);
        return false;
    }
    if (!profile_) {
        SweepStaleProfiles();
        // QTemporaryDir makes the folder with mode 0700 and an unpredictable name.
        profile_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                   QStringLiteral("/tobrane-lo-XXXXXX"));
        if (!profile_->isValid()) {
            *error =
                QStringLiteral("cannot create a profile folder: %1").arg(profile_->errorString());
            profile_.reset();
            return false;
        }
        QFile owner(QDir(profile_->path()).filePath(kOwnerFile));
        if (owner.open(QIODevice::WriteOnly)) {
            owner.write(QByteArray::number(getpid()) + ' ' + StartTimeOf(getpid()) + '\n');
        }
        if (seed_) {
            seed_->CopyInto(profile_->path());
        }
    }

    // Everything the child needs is prepared before fork: after it, only system calls.
    const QByteArray profileUrl = ProfileUrl(profile_->path()).toUtf8();
    std::vector<QByteArray> args = {
        binary_.toLocal8Bit(),
        "--headless",
        "--invisible",
        "--norestore",
        "--nologo",
        "--nodefault",
        "--nolockcheck",
        "-env:UserInstallation=" + profileUrl,
        "--accept=pipe,name=" + pipeName_.toUtf8() + ";urp;StarOffice.ComponentContext",
    };
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    // soffice keeps its own temporary files (lu*.tmp) in TMPDIR; inside the profile they go
    // with it, also when soffice is killed.
    const QString childTemp = ScratchFolder();
    QDir().mkpath(childTemp);
    const QByteArray childTempBytes = QFile::encodeName(childTemp);
    std::vector<QByteArray> envStore;
    for (char** e = environ; *e != nullptr; ++e) {
        const QByteArray entry(*e);
        if (entry.startsWith("TMPDIR=") || entry.startsWith("TMP=") || entry.startsWith("TEMP=")) {
            continue;
        }
        envStore.push_back(entry);
    }
    envStore.push_back("TMPDIR=" + childTempBytes);
    envStore.push_back("TMP=" + childTempBytes);
    envStore.push_back("TEMP=" + childTempBytes);
    std::vector<char*> envp;
    for (auto& e : envStore) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const pid_t parent = getpid();
    // Where the system allows none, the profile's proxy settings keep requests in (LoServer).
    const bool isolateNetwork = isolateNetwork_ && NetworkIsolationWorks();
    const IdMaps maps;
    // A document may link a picture to any file of the machine, and copying a range reads it.
    QStringList readable = ReadConfinement::SystemPaths(QFileInfo(binary_).absolutePath());
    // Not the whole temporary folder: other users leave files there that anyone may read.
    readable << profile_->path() << readable_;
    std::unique_ptr<ReadConfinement> confinement;
    if (confineReads_) {
        confinement = std::make_unique<ReadConfinement>(readable);
    }
    readsConfined_ = confinement && confinement->valid();
    const AutomountCover automounts(readable);

    std::lock_guard lock(mutex_);
    const pid_t pid = fork();
    if (pid < 0) {
        *error = QStringLiteral("fork failed: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    if (pid == 0) {
        // Dies with the spawning thread, even when this program is killed.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        setpgid(0, 0);  // its own group: a kill reaches any helper it starts
        if (isolateNetwork) {
            IsolateNetwork(maps);
        }
        automounts.ApplyInChild();
        if (confinement) {
            confinement->ApplyInChild();
        }
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        const int devNull = open("/dev/null", O_RDWR);
        if (devNull >= 0) {
            dup2(devNull, 0);
            dup2(devNull, 1);
            dup2(devNull, 2);
        }
        syscall(SYS_close_range, 3U, ~0U, 0U);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    setpgid(pid, pid);  // also from here, so Kill never races the child's own call
    pid_ = pid;
    lastExit_.reset();
    return true;
}

pid_t SofficeProcess::Pid() const {
    std::lock_guard lock(mutex_);
    return pid_;
}

QString SofficeProcess::ProfilePath() const {
    return profile_ ? profile_->path() : QString();
}

QString SofficeProcess::ScratchFolder() const {
    return profile_ ? QDir(profile_->path()).filePath(QStringLiteral("tmp")) : QString();
}

std::optional<int> SofficeProcess::ReapLocked(bool block) {
    if (pid_ == 0) {
        return lastExit_;
    }
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) {
        lastExit_ = DecodeStatus(status);
        pid_ = 0;
        return lastExit_;
    }
    if (r < 0) {
        // Not our child any more (reaped elsewhere): nothing left to kill.
        lastExit_ = -1;
        pid_ = 0;
        return lastExit_;
    }
    return std::nullopt;
}

std::optional<int> SofficeProcess::PollExit() {
    std::lock_guard lock(mutex_);
    return ReapLocked(false);
}

bool SofficeProcess::WaitExit(std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (PollExit()) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SofficeProcess::Kill() {
    std::lock_guard lock(mutex_);
    if (pid_ != 0) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
    }
}

void SofficeProcess::KillAndReap() {
    std::lock_guard lock(mutex_);
    if (pid_ != 0) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        ReapLocked(true);  // SIGKILL cannot be ignored, even by a stopped process
    }
    if (lastExit_) {
        RemoveStaleSockets();
    }
}

void SofficeProcess::RecordSockets() {
    const pid_t pid = Pid();
    if (pid == 0) {
        return;
    }
    QSet<QByteArray> inodes;
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString& fd :
         fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char buffer[64];
        const ssize_t n =
            readlink(fds.filePath(fd).toLocal8Bit().constData(), buffer, sizeof buffer - 1);
        const QString link = QString::fromLatin1(buffer, n > 0 ? n : 0);
        if (link.startsWith(QLatin1String("socket:["))) {
            inodes.insert(link.mid(8, link.size() - 9).toLatin1());
        }
    }
    // The child's own table: in a network namespace of its own, ours does not list its sockets.
    QFile table(QStringLiteral("/proc/%1/net/unix").arg(pid));
    if (inodes.isEmpty() || !table.open(QIODevice::ReadOnly)) {
        return;
    }
    std::lock_guard lock(mutex_);
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // Num RefCount Protocol Flags Type St Inode Path
        if (fields.size() == 8 && inodes.contains(fields[6]) && fields[7].startsWith('/') &&
            std::find(sockets_.begin(), sockets_.end(), fields[7]) == sockets_.end()) {
            sockets_.push_back(fields[7]);
        }
    }
    // For the start that sweeps this profile should this program be killed.
    QFile list(QDir(ProfilePath()).filePath(kSocketsFile));
    if (profile_ && list.open(QIODevice::WriteOnly)) {
        for (const QByteArray& path : sockets_) {
            list.write(path + '\n');
        }
    }
}

std::vector<QByteArray> SofficeProcess::Sockets() const {
    std::lock_guard lock(mutex_);
    return sockets_;
}

// A killed server leaves its sockets' files behind (in /tmp), and even one that ends by itself
// leaves its single-instance pipe.
void SofficeProcess::RemoveStaleSockets() {
    for (const QByteArray& path : sockets_) {
        RemoveSocketFile(path);
    }
    sockets_.clear();
    if (profile_) {
        RemoveSingleInstancePipe(ProfileUrl(profile_->path()));
    }
}

qint64 SofficeProcess::ResidentBytes() const {
    const pid_t pid = Pid();
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (pid == 0 || !statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    // size resident shared text lib data dt, in pages
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

std::optional<int> SofficeProcess::LastExit() const {
    std::lock_guard lock(mutex_);
    return lastExit_;
}

void SofficeProcess::OfferAsSeed() {
    if (profile_ && seed_) {
        seed_->TakeFrom(profile_->path(), kOwnerFile,
                        QByteArray::number(getpid()) + ' ' + StartTimeOf(getpid()) + '\n');
    }
}

void SofficeProcess::RemoveProfile() {
    profile_.reset();
}

}  // namespace tobrane::automation::libreoffice
