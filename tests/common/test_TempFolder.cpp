#include "common/NoReplaceMove.h"
#include "common/TempFolder.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tobrane;

namespace {

class EnvGuard {
public:
    explicit EnvGuard(std::initializer_list<const char*> names) {
        for (const char* n : names) {
            saved_.append({n, qgetenv(n), qEnvironmentVariableIsSet(n)});
            qunsetenv(n);
        }
    }
    ~EnvGuard() {
        for (const auto& s : saved_) {
            if (s.set) {
                qputenv(s.name, s.value);
            } else {
                qunsetenv(s.name);
            }
        }
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool set;
    };
    QList<Saved> saved_;
};

}  // namespace

TEST(GetTempFolder, TakesTheFirstExistingFolderInOrder) {
    test::TempTree t;
    const QString a = t.mkdir("a"), b = t.mkdir("b"), c = t.mkdir("c");
    EnvGuard guard{"TMP", "tmp", "TEMP", "temp", "TMPDIR"};

    qputenv("TMP", a.toUtf8());
    qputenv("TEMP", b.toUtf8());
    EXPECT_EQ(GetTempFolder(), a);

    qputenv("TMP", (t.path() + "/missing").toUtf8());
    EXPECT_EQ(GetTempFolder(), b);

    qunsetenv("TEMP");
    qputenv("TMPDIR", (c + "/").toUtf8());
    EXPECT_EQ(GetTempFolder(), c) << "no trailing separator";

    qunsetenv("TMPDIR");
    qunsetenv("TMP");
    EXPECT_FALSE(GetTempFolder().isEmpty());
}

TEST(RunTempDir, IsPrivateAndGoesWithEverythingInIt) {
    test::TempTree t;
    EnvGuard guard{"TMP", "tmp", "TEMP", "temp", "TMPDIR"};
    qputenv("TMP", t.path().toUtf8());
    QString kept;
    {
        RunTempDir dir;
        ASSERT_TRUE(dir.isValid());
        kept = dir.path();
        EXPECT_TRUE(kept.startsWith(t.path() + "/"));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        QFile f(dir.filePath("~1.docx"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(QFileInfo::exists(kept));
}

// Set when this program is started again to make a run folder and be killed with it.
constexpr const char* kKilledRunMode = "TOBRANE_TEST_KILLED_RUN_FOLDER";

// With it, the killed run has reserved files in this folder first: one it stored in, one it
// had moved into place, and it noted the paths this variable lists too (one a line).
constexpr const char* kReservedIn = "TOBRANE_TEST_KILLED_RUN_RESERVED_IN";
constexpr const char* kAlsoNoted = "TOBRANE_TEST_KILLED_RUN_ALSO_NOTED";

class KilledRun : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsSet(kKilledRunMode)) {
            RunTempDir dir;
            const QString out = qEnvironmentVariable(kReservedIn);
            if (!out.isEmpty()) {
                const QString stored = ReserveBeside(out + "/part.docx");
                NoteReserved(dir.path(), stored);
                QFile(stored).open(QIODevice::WriteOnly | QIODevice::Append);
                const QString placed = ReserveBeside(out + "/placed.docx");
                NoteReserved(dir.path(), placed);
                MoveNoReplace(placed, out + "/placed.docx");
                for (const QString& path :
                     qEnvironmentVariable(kAlsoNoted).split('\n', Qt::SkipEmptyParts)) {
                    NoteReserved(dir.path(), path);
                }
                std::printf("reserved %s\n", QFile::encodeName(stored).constData());
            }
            std::printf("folder %s\n", QFile::encodeName(dir.path()).constData());
            std::fflush(stdout);
            raise(SIGKILL);
        }
    }
};
const auto* const kKilledRun = ::testing::AddGlobalTestEnvironment(new KilledRun);

// A run folder as a killed run leaves it: the run is started again as a child and killed.
// With reservedIn, it reserved files there (see kReservedIn); the output is the child's.
QString FolderOfAKilledRun(const QString& tmp, const QString& reservedIn = {},
                           const QStringList& alsoNoted = {}, QString* output = nullptr) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kKilledRunMode), QStringLiteral("1"));
    env.insert(QStringLiteral("TMP"), tmp);
    env.insert(QString::fromLatin1(kReservedIn), reservedIn);
    env.insert(QString::fromLatin1(kAlsoNoted), alsoNoted.join('\n'));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RunTempDir.IsPrivate*")});
    child.waitForFinished(30000);
    const QString printed = QString::fromLocal8Bit(child.readAllStandardOutput());
    if (output) {
        *output = printed;
    }
    return printed.section(QStringLiteral("folder "), 1).trimmed();
}

TEST(RunTempDir, RemovesTheFoldersOfKilledRunsOnly) {
    test::TempTree t;
    EnvGuard guard{"TMP", "tmp", "TEMP", "temp", "TMPDIR"};
    qputenv("TMP", t.path().toUtf8());
    const QString killed = FolderOfAKilledRun(t.path());
    ASSERT_FALSE(killed.isEmpty()) << "the child made no folder";
    ASSERT_TRUE(QFileInfo(killed).isDir());
    t.write(QFileInfo(killed).fileName() + "/~1234.docx");

    // A run of another program, alive: its lock is held by a process of its own.
    const QString alive = t.mkdir("tobrane-alive1");
    QFile(alive + "/.lock").open(QIODevice::WriteOnly);
    const QByteArray lockPath = QFile::encodeName(alive + "/.lock");
    int go[2];
    int locked[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(locked), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = open(lockPath.constData(), O_RDONLY);
        char byte = flock(fd, LOCK_EX) == 0 ? 1 : 0;
        [[maybe_unused]] ssize_t n = write(locked[1], &byte, 1);
        n = read(go[0], &byte, 1);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(locked[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);

    const QString noLock = t.mkdir("tobrane-nolock");  // being made, or not a run's
    const QString otherName = t.mkdir("tobrane-lo-abcdef");
    QFile(otherName + "/.lock").open(QIODevice::WriteOnly);
    const QString kept = t.mkdir("kept");

    {
        RunTempDir first;
        ASSERT_TRUE(first.isValid());
        EXPECT_FALSE(QFileInfo::exists(killed));
        RunTempDir second;  // the first is a live run to it
        ASSERT_TRUE(second.isValid());
        EXPECT_TRUE(QFileInfo(first.path()).isDir());
        for (const QString& stays : {alive, noLock, otherName, kept}) {
            EXPECT_TRUE(QFileInfo(stays).isDir()) << stays.toStdString();
        }
    }
    // Once its program is gone, the other run's folder goes too.
    [[maybe_unused]] ssize_t n = write(go[1], &byte, 1);
    waitpid(holder, nullptr, 0);
    RunTempDir third;
    EXPECT_FALSE(QFileInfo::exists(alive));
    EXPECT_EQ(QDir(t.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 4);
    for (const int fd : {go[0], go[1], locked[0], locked[1]}) {
        close(fd);
    }
}

// A run killed between storing a file under a reserved name and moving it into place leaves
// that file beside the user's documents; the next run removes it with the killed run's folder.
// Nothing else goes: not the file it had moved into place, nor what merely looks like a
// reservation (a link, a folder, another run's file), nor a noted path of another name.
TEST(RunTempDir, RemovesWhatKilledRunsReservedAndNothingElse) {
    test::TempTree t;
    EnvGuard guard{"TMP", "tmp", "TEMP", "temp", "TMPDIR"};
    const QString tmp = t.mkdir("tmp");
    qputenv("TMP", tmp.toUtf8());
    const QString out = t.mkdir("out");
    const QString keep = t.write("out/keep.txt", "mine");
    const QString link = out + "/.~tobrane-Link0000.docx";
    ASSERT_TRUE(QFile::link(keep, link));
    const QString folder = t.mkdir("out/.~tobrane-Dir00000.docx");
    const QString otherRuns = t.write("out/.~tobrane-Other000.docx", "in use");
    const QString otherName = t.write("out/notes.txt", "mine");

    QString printed;
    const QString killed = FolderOfAKilledRun(tmp, out, {link, folder, otherName, keep}, &printed);
    ASSERT_FALSE(killed.isEmpty()) << "the child made no folder";
    const QString stored = printed.section(QStringLiteral("reserved "), 1).section('\n', 0, 0);
    ASSERT_TRUE(QFileInfo(stored).isFile()) << printed.toStdString();

    RunTempDir next;
    ASSERT_TRUE(next.isValid());
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_FALSE(QFileInfo::exists(stored));
    EXPECT_TRUE(QFileInfo(out + "/placed.docx").isFile());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    for (const QString& stays : {keep, otherRuns, otherName}) {
        EXPECT_TRUE(QFileInfo(stays).isFile()) << stays.toStdString();
    }
}
