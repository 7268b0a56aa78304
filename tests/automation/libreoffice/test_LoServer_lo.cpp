// The LibreOffice server: start, stop, loading and its failures, lost and hung servers.

#include "automation/AutomationError.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "automation/libreoffice/LoApplication.h"
#include "automation/libreoffice/OfficePipes.h"
#include "support/FileOpenWatch.h"
#include "support/MiniDocx.h"
#include "support/PrivateTemp.h"
#include "support/RequestCounter.h"
#include "support/TempTree.h"

#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace tobrane::automation::libreoffice {
namespace {

using test::CorpusFile;
using test::ListTree;
using test::TempTree;

const QString kGoodDocx = QStringLiteral("docx4j__sample-docx.docx");

LibreOfficeOptions TestOptions() {
    auto o = LibreOfficeOptions::FromEnvironment();
    // A load that hangs fails this program in seconds, not minutes.
    o.loadDeadline = std::chrono::milliseconds(30000);
    return o;
}

// Set when this program is started again by a test to die with a server running.
constexpr const char* kOrphanMode = "TOBRANE_TEST_DIE_WITH_SERVER";

// Starts a server, says which, and is killed without any clean-up.
[[noreturn]] void RunAsDyingProgram() {
    LibreOfficeFactory factory(TestOptions());
    auto app = factory.Create();
    auto* lo = dynamic_cast<LoApplication*>(app.get());
    if (lo) {
        std::printf("server %d %s\n", static_cast<int>(lo->Server().Pid()),
                    lo->StartupPath().toLocal8Bit().constData());
        for (const auto& socket : lo->Server().Sockets()) {
            std::printf("socket %s\n", socket.constData());
        }
    }
    std::fflush(stdout);
    raise(SIGKILL);
    std::abort();
}

// The one server most tests share.
class SharedServer : public ::testing::Environment {
public:
    static LoApplication* app;
    void SetUp() override {
        if (qEnvironmentVariableIsSet(kOrphanMode)) {
            RunAsDyingProgram();
        }
        LibreOfficeFactory factory(TestOptions());
        owned_ = factory.Create();
        app = dynamic_cast<LoApplication*>(owned_.get());
        ASSERT_NE(app, nullptr) << factory.LastError().toStdString();
        std::printf("soffice connected after %lld ms (%d restarts)\n",
                    static_cast<long long>(app->Server().StartTime().count()),
                    app->Server().Restarts());
    }
    void TearDown() override {
        if (owned_) {
            owned_->Quit();
        }
        owned_.reset();
        app = nullptr;
    }

private:
    std::unique_ptr<Application> owned_;
};
LoApplication* SharedServer::app = nullptr;
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new SharedServer);

LoApplication& Shared() {
    if (!SharedServer::app) {
        throw std::runtime_error("no shared soffice");
    }
    return *SharedServer::app;
}

// True while a process with this pid runs with `marker` on its command line (a zombie has
// none, and a reused pid has another).
bool Runs(pid_t pid, const QString& marker) {
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) {
        return false;
    }
    return QString::fromLocal8Bit(f.readAll()).contains(marker);
}

// Our child, and already reaped: waitpid knows it no more.
bool Reaped(pid_t pid) {
    errno = 0;
    return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

qint64 ResidentMb(pid_t pid) {
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

ErrorKind KindOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const AutomationError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no AutomationError";
    return ErrorKind::CallFailed;
}

QStringList LockFiles(const QString& folder) {
    return ListTree(folder).filter(QStringLiteral(".~lock."));
}

TEST(LoServerOptions, DeadlinesComeFromTheEnvironmentWhenValid) {
    struct Case {
        const char* value;
        long long expectedMs;
    };
    const Case cases[] = {
        {"2500", 2500}, {"0", 120000}, {"-5", 120000}, {"soon", 120000}, {"", 120000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        qputenv("TOBRANE_LO_STORE_TIMEOUT_MS", c.value);
        EXPECT_EQ(LibreOfficeOptions::FromEnvironment().storeDeadline.count(), c.expectedMs);
    }
    qunsetenv("TOBRANE_LO_STORE_TIMEOUT_MS");
}

TEST(LoServerOptions, InServerReaderIsOffOnlyForZero) {
    const std::pair<const char*, bool> cases[] = {{"0", false}, {"1", true}, {"", true}};
    for (const auto& [value, on] : cases) {
        SCOPED_TRACE(value);
        qputenv("TOBRANE_LO_IN_SERVER_READER", value);
        EXPECT_EQ(LibreOfficeOptions::FromEnvironment().inServerReader, on);
    }
    qunsetenv("TOBRANE_LO_IN_SERVER_READER");
    EXPECT_TRUE(LibreOfficeOptions::FromEnvironment().inServerReader);
}

// --- start and stop ------------------------------------------------------------------------

// A stand-in for soffice.bin: records its arguments, then runs `body`.
QString FakeSoffice(TempTree& tree, const QString& body) {
    const QString path = tree.write(
        QStringLiteral("bin/soffice.bin"),
        QStringLiteral("#!/bin/sh\nd=$(dirname \"$0\")\necho $$ \"$@\" >> \"$d/calls\"\n%1\n")
            .arg(body)
            .toUtf8());
    QFile::setPermissions(path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

struct Call {
    pid_t pid;
    QString profile;
};

QList<Call> Calls(const TempTree& tree) {
    QFile f(tree.file(QStringLiteral("bin/calls")));
    QList<Call> out;
    if (!f.open(QIODevice::ReadOnly)) {
        return out;
    }
    for (const auto& line : QString::fromLocal8Bit(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
        Call c{line.section(' ', 0, 0).toInt(), {}};
        for (const auto& word : line.split(' ')) {
            if (word.startsWith(QStringLiteral("-env:UserInstallation=file://"))) {
                c.profile = word.mid(QStringLiteral("-env:UserInstallation=file://").size());
            }
        }
        out << c;
    }
    return out;
}

TEST(LoServerStart, FailedStartsLeaveNoProcessAndNoProfile) {
    struct Case {
        const char* name;
        const char* body;
        const char* reason;
    };
    const Case cases[] = {
        {"exits at once", "exit 3", "code 3"},
        {"keeps exiting 81", "exit 81", "code 81"},
        {"never accepts", "exec sleep 60", "did not answer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        auto options = TestOptions();
        options.sofficeBinary = FakeSoffice(tree, QString::fromLatin1(c.body));
        options.startDeadline = std::chrono::milliseconds(1500);
        LibreOfficeFactory factory(options);
        EXPECT_EQ(factory.Create(), nullptr);
        EXPECT_TRUE(factory.LastError().contains(QLatin1String(c.reason)))
            << factory.LastError().toStdString();
        const auto calls = Calls(tree);
        ASSERT_FALSE(calls.isEmpty());
        for (const auto& call : calls) {
            EXPECT_TRUE(Reaped(call.pid));
            ASSERT_FALSE(call.profile.isEmpty());
            EXPECT_FALSE(QFileInfo::exists(call.profile)) << call.profile.toStdString();
        }
    }
}

// A second server started beside the shared one, through a first start that asks to be
// started again (exit code 81), as a new profile may.
TEST(LoServerStart, RestartsAfterExit81AndRunsBesideAnotherServer) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tree;
    auto options = TestOptions();
    options.sofficeBinary = FakeSoffice(
        tree, QStringLiteral("if [ ! -e \"$d/again\" ]; then : > \"$d/again\"; exit 81; "
                             "fi\nexec %1/soffice.bin \"$@\"")
                  .arg(options.programDir));
    LibreOfficeFactory factory(options);
    int polled = 0;  // a window would repaint here
    factory.SetWhileStarting([&polled] { ++polled; });
    auto second = factory.Create();
    ASSERT_NE(second, nullptr) << factory.LastError().toStdString();
    EXPECT_GT(polled, 0) << "nothing called while soffice started";
    auto& lo = dynamic_cast<LoApplication&>(*second);
    const auto calls = Calls(tree);
    // The real soffice may ask for a second start of its own.
    ASSERT_GE(calls.size(), 2);
    for (const auto& call : calls) {
        EXPECT_EQ(call.profile, calls[0].profile);
    }

    const pid_t pid = lo.Server().Pid();
    const QString profile = lo.StartupPath();
    EXPECT_NE(pid, Shared().Server().Pid());
    EXPECT_NE(profile, Shared().StartupPath());
    EXPECT_TRUE(QFileInfo(profile).isDir());
    EXPECT_EQ(QFile::permissions(profile) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    EXPECT_FALSE(lo.Path().contains(QStringLiteral("Kingsoft")));
    EXPECT_TRUE(QFileInfo(QDir(lo.Path()).filePath(QStringLiteral("soffice.bin"))).isExecutable());

    // Both serve the same document at once.
    auto a = lo.Documents().Open(CorpusFile(kGoodDocx), true);
    auto b = Shared().Documents().Open(CorpusFile(kGoodDocx), true);
    a->Close(false);

    second->Quit();
    second->Quit();  // twice is harmless
    EXPECT_FALSE(Runs(pid, profile));
    EXPECT_TRUE(Reaped(pid));
    EXPECT_FALSE(QFileInfo::exists(profile));

    // The other server is untouched.
    b->Close(false);
    Shared().Documents().Open(CorpusFile(kGoodDocx), true)->Close(false);
}

// A new profile's first start exits with 81 and is started again; the factory's later servers
// begin where that one left its profile, start once and work as well. The seed goes with the
// factory.
TEST(LoServerStart, LaterServersOfAFactoryStartOnce) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    tobrane::test::PrivateTemp tmpdir("TMPDIR");
    const auto entries = [&tmpdir] {
        return QDir(tmpdir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    {
        LibreOfficeFactory factory(TestOptions());
        auto first = factory.Create();
        ASSERT_NE(first, nullptr) << factory.LastError().toStdString();
        const int firstRestarts = dynamic_cast<LoApplication&>(*first).Server().Restarts();
        first->Quit();
        for (int i = 0; i < 2; ++i) {
            auto later = factory.Create();
            ASSERT_NE(later, nullptr) << factory.LastError().toStdString();
            if (firstRestarts > 0) {
                EXPECT_EQ(dynamic_cast<LoApplication&>(*later).Server().Restarts(), 0);
            }
            auto doc = later->Documents().Open(CorpusFile(kGoodDocx), true);
            EXPECT_GT(doc->Content()->End(), 0);
            doc->Close(false);
            later->Quit();
        }
        EXPECT_LE(entries().size(), 1);  // the seed, while the factory lives
    }
    EXPECT_EQ(entries(), QStringList());
}

TEST(LoServerStart, ServerDoesNotOutliveAProgramThatIsKilled) {
    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kOrphanMode), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=LoServerGuarded.*")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QStringList words =
        output.section(QStringLiteral("server "), 1).section('\n', 0, 0).trimmed().split(' ');
    QStringList sockets;
    for (const auto& line : output.split('\n')) {
        if (line.startsWith(QStringLiteral("socket "))) {
            sockets << line.mid(7);
        }
    }
    EXPECT_FALSE(sockets.isEmpty());
    ASSERT_EQ(words.size(), 2) << "the program started no server";
    const pid_t pid = words[0].toInt();
    const QString profile = words[1];
    ASSERT_GT(pid, 0);
    // The kernel kills the server as its parent dies; let it finish going.
    for (int i = 0; i < 500 && Runs(pid, profile); ++i) {
        QThread::msleep(20);
    }
    EXPECT_FALSE(Runs(pid, profile));

    // A killed program cannot remove its profile; the next start does, and only that one.
    ASSERT_TRUE(QFileInfo(profile).isDir());
    TempTree tree;
    auto options = TestOptions();
    options.sofficeBinary = FakeSoffice(tree, QStringLiteral("exit 3"));
    EXPECT_EQ(LibreOfficeFactory(options).Create(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(profile));
    for (const auto& socket : sockets) {
        EXPECT_FALSE(QFileInfo::exists(socket)) << socket.toStdString();
    }
    EXPECT_TRUE(QFileInfo(Shared().StartupPath()).isDir());
    for (const auto& socket : Shared().Server().Sockets()) {
        EXPECT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(socket))) << socket.constData();
    }
    QDir(profile).removeRecursively();
}

// --- loading -------------------------------------------------------------------------------

TEST(LoServerOpen, EachFailureHasItsKindAndLeavesTheServerUsable) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tree;
    struct Case {
        QString name;
        QString path;
        ErrorKind kind;
    };
    const QList<Case> cases = {
        {"missing", tree.file("nothing.docx"), ErrorKind::FileMissing},
        {"folder", tree.mkdir("folder.docx"), ErrorKind::FileMissing},
        {"zero bytes", tree.write("empty.docx", QByteArray()), ErrorKind::Unreadable},
        {"damaged zip",
         tree.copyIn(CorpusFile("poi__crash-517626e815e0afa9decd0ebb6d1dee63fb9907dd.docx"),
                     "crash.docx"),
         ErrorKind::Unreadable},
        {"bad OLE header",
         tree.copyIn(CorpusFile("wordextractor__badfile-01-bad-header.doc"), "bad.doc"),
         ErrorKind::Unreadable},
        {"encrypted .doc", tree.copyIn(CorpusFile("poi__PasswordProtected.doc"), "pw.doc"),
         ErrorKind::PasswordProtected},
        {"encrypted .docx",
         tree.copyIn(CorpusFile("poi__bug53475-password-is-solrcell.docx"), "pw.docx"),
         ErrorKind::PasswordProtected},
    };
    const QStringList before = ListTree(tree.path());
    for (const auto& c : cases) {
        for (const bool readOnly : {true, false}) {
            SCOPED_TRACE((c.name + (readOnly ? " read-only" : " read-write")).toStdString());
            EXPECT_EQ(KindOf([&] { Shared().Documents().Open(c.path, readOnly); }), c.kind);
            EXPECT_TRUE(Shared().Server().Usable());
        }
    }
    EXPECT_EQ(ListTree(tree.path()), before);
    Shared().Documents().Open(CorpusFile(kGoodDocx), true)->Close(false);
}

// Every document of the corpus that LibreOffice reads opens, and leaves no lock file.
TEST(LoServerOpen, EveryReadableCorpusDocumentOpens) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    QFile manifest(CorpusFile("MANIFEST.tsv"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const auto lines = QString::fromUtf8(manifest.readAll()).split('\n', Qt::SkipEmptyParts);
    TempTree tree;
    bool any = false;
    bool readOnly = false;
    for (const auto& line : lines.mid(1)) {
        const QStringList fields = line.split('\t');
        if (fields.size() < 6 || fields[5] == QLatin1String("FAIL")) {
            continue;
        }
        any = true;
        SCOPED_TRACE(fields[0].toStdString());
        const QString path = tree.copyIn(CorpusFile(fields[0]), fields[0]);
        // Both ways across the formats, each document once to keep this short.
        readOnly = !readOnly;
        auto doc = Shared().Documents().Open(path, readOnly);
        EXPECT_EQ(doc->FullName(), path);
        doc->Close(false);
    }
    EXPECT_TRUE(any);
    EXPECT_EQ(LockFiles(tree.path()), QStringList());
}

// A deletion really deletes in a document saved with change tracking on (a minimal .docx whose
// settings hold w:trackRevisions).
TEST(LoServerOpen, ChangeRecordingIsOffAfterLoading) {
    TempTree tree;
    const QString path =
        tree.copyIn(test::TestDataFile("lo/track-changes-on.docx"), "tracked.docx");
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "read-write");
        auto doc = Shared().Documents().Open(path, readOnly);
        EXPECT_TRUE(doc->Content()->Text().contains("Paragraph 5"));
        doc->Content()->Delete();
        const QString after = doc->Content()->Text();
        doc->Close(false);
        EXPECT_FALSE(after.contains("Paragraph")) << after.toStdString();
    }
}

TEST(LoServerOpen, NamesThatMeanSomethingInUrlsOpen) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tree;
    for (const QString name : {"报告 #1 100%.docx", "a;b?c=d&e.docx", "..docx"}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = tree.copyIn(CorpusFile(kGoodDocx), name);
        auto doc = Shared().Documents().Open(path, true);
        EXPECT_EQ(doc->FullName(), path);
        doc->Close(false);
    }
}

TEST(LoServerOpen, StaleLockFileNeitherBlocksNorMultiplies) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tree;
    const QString source = tree.copyIn(CorpusFile(kGoodDocx), "report.docx");
    tree.write(".~lock.report.docx#", "someone,host,/home/someone,01.01.2020 10:00,file:///x;\n");
    const QString plain = tree.copyIn(CorpusFile(kGoodDocx), "plain.docx");
    const QStringList stale{".~lock.report.docx#"};
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "read-write");
        auto locked = Shared().Documents().Open(source, readOnly);
        auto other = Shared().Documents().Open(plain, readOnly);
        EXPECT_EQ(LockFiles(tree.path()), stale);  // while open: no lock file of ours
        // Saved elsewhere, the document stands for the new file, which gets no lock either.
        const QString saved = readOnly ? "saved-ro.docx" : "saved-rw.docx";
        other->SaveAs(tree.file(saved));
        if (!readOnly) {
            other->Save();
        }
        EXPECT_EQ(LockFiles(tree.path()), stale);
        locked->Close(false);
        other->Close(false);
    }
    EXPECT_EQ(LockFiles(tree.path()), stale);
}

// Guarded calls: what a failing call becomes, and that the server survives it.
TEST(LoServerGuarded, ExceptionsBecomeTheirKinds) {
    struct Case {
        const char* name;
        std::function<void()> call;
        ErrorKind kind;
    };
    const Case cases[] = {
        {"illegal argument", [] { throw css::lang::IllegalArgumentException("bad", {}, 1); },
         ErrorKind::CallFailed},
        {"io while storing", [] { throw css::io::IOException("disk full", {}); },
         ErrorKind::WriteFailed},
        {"own kind passes", [] { throw AutomationError(ErrorKind::Unreadable, "x"); },
         ErrorKind::Unreadable},
        {"std exception", [] { throw std::runtime_error("x"); }, ErrorKind::CallFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindOf([&] { Shared().Server().Guarded("test", c.call); }), c.kind);
        EXPECT_TRUE(Shared().Server().Usable());
    }
}

// --- lost and hung servers -----------------------------------------------------------------

// The single-instance pipes in /tmp of a soffice that ran on `profile`.
QStringList PipesOf(const QString& profile) {
    const QString pattern =
        QStringLiteral("OSL_PIPE_*") +
        SingleInstancePipeSuffix(QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded));
    QStringList found;
    for (const QString& folder : {QStringLiteral("/tmp"), QStringLiteral("/var/tmp")}) {
        for (const QString& name : QDir(folder).entryList({pattern}, QDir::System)) {
            found << QDir(folder).filePath(name);
        }
    }
    return found;
}

struct OwnServer {
    explicit OwnServer(LibreOfficeOptions options) {
        LibreOfficeFactory factory(std::move(options));
        owned = factory.Create();
        app = dynamic_cast<LoApplication*>(owned.get());
        if (app) {
            pid = app->Server().Pid();
            profile = app->StartupPath();
        }
    }
    std::unique_ptr<Application> owned;
    LoApplication* app = nullptr;
    pid_t pid = 0;
    QString profile;
};

// soffice leaves its single-instance pipe in /tmp even when it ends by itself.
TEST(LoServerStart, EndedServerLeavesNoPipeInTmp) {
    OwnServer server(TestOptions());
    ASSERT_NE(server.app, nullptr);
    const QStringList pipes = PipesOf(server.profile);
    ASSERT_EQ(pipes.size(), 1) << "no single-instance pipe found for the running server";
    const auto sockets = server.app->Server().Sockets();
    EXPECT_NE(std::find(sockets.begin(), sockets.end(), QFile::encodeName(pipes[0])), sockets.end())
        << "the server's sockets were not all noted";
    server.owned->Quit();
    EXPECT_TRUE(Reaped(server.pid));
    EXPECT_EQ(PipesOf(server.profile), QStringList());
    for (const auto& socket : sockets) {
        EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(socket))) << socket.constData();
    }
}

// Reading a body runs our Basic module inside the server: soffice must still end cleanly once
// told to, the documents it read closed or not.
TEST(LoServerStart, ServerThatRanOurScriptEndsByItself) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    for (const bool closeFirst : {true, false}) {
        SCOPED_TRACE(closeFirst ? "document closed first" : "document left open");
        auto options = TestOptions();
        options.inServerReader = true;
        OwnServer server(options);
        ASSERT_NE(server.app, nullptr);
        auto doc = server.app->Documents().Open(CorpusFile(kGoodDocx), true);
        EXPECT_GT(doc->Content()->End(), 0);
        if (closeFirst) {
            doc->Close(false);
        }
        server.owned->Quit();
        EXPECT_TRUE(Reaped(server.pid));
        EXPECT_EQ(server.app->Server().LastExit(), std::optional<int>(0))
            << "soffice ended with " << server.app->Server().LastExit().value_or(-1);
    }
}

TEST(LoServerLost, KilledServerMakesEveryCallServerGoneAndQuitCleansUp) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    OwnServer server(TestOptions());
    ASSERT_NE(server.app, nullptr);
    TempTree tree;
    const QString source = tree.copyIn(CorpusFile(kGoodDocx), "open.docx");
    const QString next = tree.copyIn(CorpusFile(kGoodDocx), "next.docx");
    auto doc = server.app->Documents().Open(source, false);
    const auto sockets = server.app->Server().Sockets();
    EXPECT_FALSE(sockets.empty());
    for (const auto& socket : sockets) {
        EXPECT_TRUE(QFileInfo::exists(QString::fromLocal8Bit(socket))) << socket.constData();
    }

    ASSERT_EQ(kill(server.pid, SIGKILL), 0);
    EXPECT_EQ(KindOf([&] { server.app->Documents().Open(next, true); }), ErrorKind::ServerGone);
    EXPECT_EQ(KindOf([&] { doc->Close(false); }), ErrorKind::ServerGone);
    EXPECT_EQ(KindOf([&] { server.app->Documents().Open(next, true); }), ErrorKind::ServerGone);
    EXPECT_TRUE(Reaped(server.pid));

    server.owned->Quit();
    EXPECT_FALSE(QFileInfo::exists(server.profile));
    EXPECT_EQ(LockFiles(tree.path()), QStringList());
    for (const auto& socket : sockets) {
        EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(socket))) << socket.constData();
    }
}

// A file that kills the server as it loads (a fault of our own, in the middle of the load) and
// that the converter cannot open either fails as ServerGone, and the server stays lost.
TEST(LoServerLost, FileThatCrashesTheServerAndCannotBeConvertedFailsAsServerGone) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    auto options = TestOptions();
    options.crashOnLoad = QStringLiteral("crashes");
    OwnServer server(options);
    ASSERT_NE(server.app, nullptr);
    TempTree tree;
    const QString path = tree.file("crashes.docx");
    {
        // A zip that breaks off after its first header (plain text would open as text).
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + "broken off");
    }
    EXPECT_EQ(KindOf([&] { server.app->Documents().Open(path, false); }), ErrorKind::ServerGone);
    EXPECT_TRUE(Reaped(server.pid));
    EXPECT_EQ(KindOf([&] { server.app->Documents().Open(CorpusFile(kGoodDocx), true); }),
              ErrorKind::ServerGone);
    server.owned->Quit();
    EXPECT_FALSE(QFileInfo::exists(server.profile));
    EXPECT_EQ(ListTree(tree.path()), QStringList{"crashes.docx"});
}

// A document that kills the server as it loads opens all the same: the converter's copy of it
// is loaded on a new server, and opening it again takes the copy straight away. The source is
// only read; Quit leaves neither server, profile nor copy.
TEST(LoServerLost, DocumentThatCrashesTheServerOpensThroughAConvertedCopy) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tree;
    const QString path = tree.copyIn(CorpusFile(kGoodDocx), "crashes.docx");
    QTemporaryDir serverTemp(QDir::tempPath() + QStringLiteral("/tobrane-rescuetest-XXXXXX"));
    const QByteArray savedTmpDir = qgetenv("TMPDIR");
    qputenv("TMPDIR", serverTemp.path().toLocal8Bit());
    auto options = TestOptions();
    options.crashOnLoad = QStringLiteral("crashes");
    OwnServer server(options);
    ASSERT_NE(server.app, nullptr);
    const QByteArray before = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QString text;
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        auto doc = server.app->Documents().Open(path, true);
        const QString now = doc->Content()->Text();
        EXPECT_TRUE(now.contains("Level 1")) << now.toStdString();
        EXPECT_TRUE(text.isEmpty() || text == now);
        text = now;
        doc->Close(false);
    }
    EXPECT_TRUE(Reaped(server.pid));
    const pid_t replacement = server.app->Server().Pid();
    EXPECT_NE(replacement, server.pid);
    const QString profile = server.app->StartupPath();
    server.owned->Quit();
    qputenv("TMPDIR", savedTmpDir);
    EXPECT_TRUE(Reaped(replacement));
    EXPECT_FALSE(QFileInfo::exists(profile));
    EXPECT_EQ(ListTree(serverTemp.path()), QStringList());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(ListTree(tree.path()), QStringList{"crashes.docx"});
}

// The converter is held as the server is: a document that crashes the server and links a
// picture to a file still never has that file read.
TEST(LoServerLost, ConvertedCopyReadsNoLinkedFile) {
    TempTree elsewhere;
    const QString picture = elsewhere.write("picture.png", test::TinyPng());
    TempTree tree;
    const QString linked = tree.write(
        "crashes.docx", test::LinkedPicturesDocx({QUrl::fromLocalFile(picture).toString()}));
    auto options = TestOptions();
    options.crashOnLoad = QStringLiteral("crashes");
    OwnServer server(options);
    ASSERT_NE(server.app, nullptr);
    test::FileOpenWatch watch(picture);
    ASSERT_TRUE(watch.watching());
    auto doc = server.app->Documents().Open(linked, true);
    doc->Close(false);
    EXPECT_TRUE(Reaped(server.pid)) << "the copy was not the converter's";
    EXPECT_EQ(watch.opens(), 0);
    server.owned->Quit();
}

TEST(LoServerLost, HungServerTimesOutAndIsKilled) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    auto options = TestOptions();
    options.loadDeadline = std::chrono::milliseconds(1500);
    OwnServer server(options);
    ASSERT_NE(server.app, nullptr);

    // A file the converter cannot open either: the timeout is what the caller gets.
    TempTree tree;
    const QString broken = tree.file("broken.docx");
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + "broken off");
    }
    ASSERT_EQ(kill(server.pid, SIGSTOP), 0);
    EXPECT_EQ(KindOf([&] { server.app->Documents().Open(broken, true); }), ErrorKind::TimedOut);
    EXPECT_FALSE(Runs(server.pid, server.profile));
    EXPECT_TRUE(Reaped(server.pid));
    EXPECT_EQ(KindOf([&] { server.app->Documents().Open(CorpusFile(kGoodDocx), true); }),
              ErrorKind::ServerGone);

    server.owned->Quit();
    EXPECT_FALSE(QFileInfo::exists(server.profile));
}

// A server killed during a store leaves nothing in the destination's folder: neither its
// temporary luNNNN.tmp nor a destination it had begun (or finished) writing unconfirmed; what
// another program writes there meanwhile stays.
TEST(LoServerLost, KilledStoreLeavesNothingInTheFolder) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    const struct {
        const char* name;
        std::function<bool(const QStringList&)> when;
    } cases[] = {
        {"while writing its temporary file",
         [](const QStringList& names) {
             return !names.filter(QRegularExpression("^lu.*\\.tmp$")).isEmpty();
         }},
        {"while copying into the destination",
         [](const QStringList& names) { return names.contains(QStringLiteral("part.docx")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnServer server(TestOptions());
        ASSERT_NE(server.app, nullptr);
        TempTree tree;
        const QString folder = tree.mkdir(QStringLiteral("out"));
        // The largest document of the corpus: its store takes long enough to be caught.
        auto doc = server.app->Documents().Open(CorpusFile("docx4j__Docx4j_Russian.docx"), true);
        std::atomic<bool> stop{false};
        std::atomic<bool> killed{false};
        std::thread watcher([&] {
            while (!stop) {
                if (c.when(QDir(folder).entryList(QDir::Files))) {
                    // Another program's store into the same folder, at the same time.
                    QFile(folder + QStringLiteral("/luother.tmp")).open(QIODevice::WriteOnly);
                    kill(server.pid, SIGKILL);
                    killed = true;
                    return;
                }
            }
        });
        ErrorKind kind = ErrorKind::CallFailed;
        bool threw = false;
        try {
            doc->SaveAs(folder + QStringLiteral("/part.docx"));
        } catch (const AutomationError& e) {
            threw = true;
            kind = e.kind();
        }
        stop = true;
        watcher.join();
        if (!killed) {
            ADD_FAILURE() << "the store ended before it could be killed";
            continue;
        }
        EXPECT_TRUE(threw);
        EXPECT_EQ(kind, ErrorKind::ServerGone);
        EXPECT_EQ(ListTree(folder), QStringList{"luother.tmp"});
        server.owned->Quit();
    }
}

// A small file whose body expands to hundreds of megabytes stops the server at its memory
// limit, with its own reason; the next server serves the next document.
TEST(LoServerLost, DocumentThatTakesTooMuchMemoryStopsTheServer) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    auto options = TestOptions();
    options.memoryLimitMb = 300;
    TempTree tree;
    QByteArray body;
    const QByteArray paragraph = "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
    body.reserve(paragraph.size() * 2000000);
    for (int i = 0; i < 2000000; ++i) {
        body += paragraph;
    }
    const QString path = tree.write("expanding.docx", test::MiniDocx(body));
    body.clear();
    ASSERT_LT(QFileInfo(path).size(), 2 * 1024 * 1024);
    OwnServer server(options);
    ASSERT_NE(server.app, nullptr);
    std::printf("resident when started: %lld MB\n", static_cast<long long>(ResidentMb(server.pid)));
    EXPECT_EQ(KindOf([&] { server.app->Documents().Open(path, true); }), ErrorKind::TooMuchMemory);
    EXPECT_TRUE(Reaped(server.pid));
    EXPECT_EQ(KindOf([&] { server.app->Documents().Open(CorpusFile(kGoodDocx), true); }),
              ErrorKind::ServerGone);
    server.owned->Quit();
    EXPECT_FALSE(QFileInfo::exists(server.profile));

    OwnServer next(options);
    ASSERT_NE(next.app, nullptr);
    next.app->Documents().Open(CorpusFile(kGoodDocx), true)->Close(false);
}

// Entities that expand to a billion characters are refused by the parser, fast, and the server
// goes on.
TEST(LoServerOpen, EntityBombIsRefused) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    TempTree tree;
    QByteArray entities = "<!DOCTYPE w:document [<!ENTITY e0 \"lol\">";
    for (int i = 1; i <= 9; ++i) {
        entities += "<!ENTITY e" + QByteArray::number(i) + " \"" +
                    QByteArray("&e" + QByteArray::number(i - 1) + ";").repeated(10) + "\">";
    }
    entities += "]>";
    QByteArray docx = test::MiniDocx("<w:p><w:r><w:t>&e9;</w:t></w:r></w:p>");
    const QString plain = tree.write("plain.docx", docx);
    // The declaration goes in before the root element of document.xml.
    QByteArray document = test::ZipEntry(plain, "word/document.xml");
    document.insert(document.indexOf("<w:document"), entities);
    const QString bomb = tree.write(
        "bomb.docx",
        test::ZipArchive({{"[Content_Types].xml", test::ZipEntry(plain, "[Content_Types].xml")},
                          {"_rels/.rels", test::ZipEntry(plain, "_rels/.rels")},
                          {"word/document.xml", document},
                          {"word/_rels/document.xml.rels",
                           test::ZipEntry(plain, "word/_rels/document.xml.rels")}}));
    QElapsedTimer timer;
    timer.start();
    const ErrorKind kind = KindOf([&] { Shared().Documents().Open(bomb, true)->Close(false); });
    std::printf("entity bomb refused after %lld ms\n", static_cast<long long>(timer.elapsed()));
    EXPECT_EQ(kind, ErrorKind::Unreadable);
    EXPECT_TRUE(Shared().Server().Usable());
    Shared().Documents().Open(CorpusFile(kGoodDocx), true)->Close(false);
}

// A document whose calls each end in time but together take longer than the document's
// deadline stops the server; the next document has a deadline of its own. The calls here only
// wait, as a server held by a document would.
TEST(LoServerLost, DocumentDeadlineStopsTheServer) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    constexpr qint64 kDeadline = 4000;
    auto options = TestOptions();
    options.documentDeadline = std::chrono::milliseconds(kDeadline);
    OwnServer server(options);
    ASSERT_NE(server.app, nullptr);
    TempTree tree;
    const QString first = tree.copyIn(CorpusFile(kGoodDocx), "first.docx");
    const QString second = tree.copyIn(CorpusFile(kGoodDocx), "second.docx");
    const auto wait = [&](qint64 ms) {
        server.app->Server().Guarded("wait",
                                     [ms] { QThread::msleep(static_cast<unsigned long>(ms)); });
    };
    // Each document is held to 70% of the deadline, whatever its opening took on a busy machine.
    const auto holdTo70Percent = [&](const QElapsedTimer& since) {
        const qint64 left = kDeadline * 7 / 10 - since.elapsed();
        ASSERT_GT(left, 0) << "opening took most of the deadline";
        wait(left / 2);
        wait(left / 2);
    };
    QElapsedTimer since;
    since.start();
    server.app->Documents().Open(first, true)->Close(false);
    holdTo70Percent(since);
    // The second document begins afresh: with the first one's time it would pass the deadline.
    since.restart();
    server.app->Documents().Open(second, true)->Close(false);
    holdTo70Percent(since);
    QString detail;
    try {
        wait(kDeadline * 6 / 10);
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.kind(), ErrorKind::TimedOut);
        detail = e.detail();
    }
    EXPECT_TRUE(detail.contains(second)) << detail.toStdString();
    EXPECT_TRUE(Reaped(server.pid));
    server.owned->Quit();
    EXPECT_FALSE(QFileInfo::exists(server.profile));
}

// Without a network of its own (where the system allows none) the server still sends no
// request for a linked picture, also where a copy of a range reads it.
TEST(LoServerOpen, LinkedPicturesAreNotFetchedWithoutANetworkOfItsOwn) {
    TOBRANE_SKIP_WITHOUT_CORPUS();
    test::RequestCounter listener;
    ASSERT_TRUE(listener.listening());
    auto options = TestOptions();
    options.isolateNetwork = false;
    OwnServer server(options);
    ASSERT_NE(server.app, nullptr);
    TempTree tree;
    const QString linked =
        tree.write("linked.docx", test::LinkedPicturesDocx({listener.url("x.png")}));
    const QString other = tree.copyIn(CorpusFile(kGoodDocx), "other.docx");
    auto source = server.app->Documents().Open(linked, true);
    source->Content()->Copy();
    auto target = server.app->Documents().Open(other, false);
    server.app->Selection().Paste();
    target->SaveAs(tree.file("pasted.docx"));
    target->Close(false);
    source->Close(false);
    EXPECT_EQ(listener.requests(), QStringList());
    server.owned->Quit();
}

// A picture linked to a file of the machine is not read on loading its document (for reading
// or for writing), on storing it or on inserting it into another; the stored file keeps the
// link.
TEST(LoServerOpen, PictureLinkedToAFileIsNotReadOnLoadStoreOrInsert) {
    TempTree elsewhere;
    const QString picture = elsewhere.write("picture.png", test::TinyPng());
    TempTree tree;
    const QString linked = tree.write(
        "linked.docx", test::LinkedPicturesDocx({QUrl::fromLocalFile(picture).toString()}));
    test::FileOpenWatch watch(picture);
    ASSERT_TRUE(watch.watching());
    const struct {
        const char* step;
        std::function<void()> run;
    } steps[] = {
        {"open read-only", [&] { Shared().Documents().Open(linked, true)->Close(false); }},
        {"open read-write", [&] { Shared().Documents().Open(linked, false)->Close(false); }},
        {"store",
         [&] {
             auto doc = Shared().Documents().Open(linked, true);
             doc->SaveAs(tree.file("stored.docx"));
             doc->Close(false);
         }},
        {"insert the file",
         [&] {
             auto target = Shared().Documents().Open(tree.file("stored.docx"), false);
             target->Content()->InsertFile(linked);
             target->SaveAs(tree.file("inserted.docx"));
             target->Close(false);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        const int before = watch.opens();
        step.run();
        EXPECT_EQ(watch.opens(), before);
    }
    const QByteArray links =
        test::ZipEntry(tree.file("stored.docx"), "word/_rels/document.xml.rels");
    EXPECT_TRUE(links.contains("picture.png")) << links.toStdString();
}

}  // namespace
}  // namespace tobrane::automation::libreoffice
