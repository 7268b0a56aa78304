// A server that dies or hangs in the middle of a batch costs that document only: the run names
// it and splits the rest on a fresh server. Real LibreOffice, with short deadlines.

#include "SplitFixtures.h"
#include "SplitWindowDouble.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "split/RunSplit.h"
#include "support/PrivateTemp.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace tobrane::split {
namespace {

using test::SplitWindowDouble;
using tobrane::test::ListTree;
using tobrane::test::PrivateTemp;
using tobrane::test::TempTree;

// Processes descended from this one (soffice and whatever it starts).
QList<pid_t> Descendants() {
    QMap<pid_t, pid_t> parentOf;
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number) {
            continue;
        }
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // pid (comm) state ppid ...: comm may hold spaces, so read after the last ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 1) {
            parentOf[pid] = rest[1].toInt();
        }
    }
    QList<pid_t> out;
    for (auto it = parentOf.begin(); it != parentOf.end(); ++it) {
        for (pid_t p = it.value(); p > 1; p = parentOf.value(p, 0)) {
            if (p == getpid()) {
                out << it.key();
                break;
            }
        }
    }
    return out;
}

void SignalAll(int signal) {
    for (const pid_t pid : Descendants()) {
        kill(pid, signal);
    }
}

class Fixtures : public ::testing::Environment {
public:
    void SetUp() override {
        // Deadlines short enough for a hang to end quickly, long enough for these documents.
        qputenv("TOBRANE_LO_LOAD_TIMEOUT_MS", "8000");
        qputenv("TOBRANE_LO_STORE_TIMEOUT_MS", "8000");
        qputenv("TOBRANE_LO_CALL_TIMEOUT_MS", "8000");
        made = test::MakeFixtures(folder.path());
    }
    static inline QTemporaryDir folder{QDir::tempPath() + "/tobrane-faultfix-XXXXXX"};
    static inline QStringList made;
};

struct Fault {
    const char* name;
    int signal;
    const char* reason;     // null: the document is split all the same
    int resumeAfterMs = 0;  // SIGCONT then, when set
    const char* documentDeadlineMs = nullptr;
};

// A server killed or frozen before the next document: that document is split all the same, on
// a new server (through the command-line converter's copy where the load itself is what fails);
// one that used up its document's time is named. The documents after it are split. No server
// and no temporary file is left.
TEST(SplitFaults, ServerKilledOrFrozenBetweenDocuments) {
    const Fault faults[] = {
        {"killed", SIGKILL, nullptr},
        {"frozen", SIGSTOP, nullptr},
        // Held for 6 s: no call passes its own deadline (8 s), the document passes its 4 s.
        {"held longer than a document may take", SIGSTOP, "文字处理程序响应超时", 6000, "4000"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        if (f.documentDeadlineMs) {
            qputenv("TOBRANE_LO_DOCUMENT_TIMEOUT_MS", f.documentDeadlineMs);
        }
        std::thread resume;
        TempTree tree;
        PrivateTemp temp;
        SplitWindowDouble window;
        window.pages = "2";
        for (const char* name : {"a.docx", "b.docx", "c.docx"}) {
            window.files << tree.copyIn(Fixtures::folder.filePath("list.docx"), name);
        }
        window.onProcessEvents = [&](int entry) {
            if (entry == 1) {
                ASSERT_FALSE(Descendants().isEmpty()) << "no server to stop";
                SignalAll(f.signal);
                if (f.resumeAfterMs > 0) {
                    resume = std::thread([&] {
                        std::this_thread::sleep_for(std::chrono::milliseconds(f.resumeAfterMs));
                        SignalAll(SIGCONT);
                    });
                }
            }
        };
        automation::libreoffice::LibreOfficeFactory factory;
        const RunResult result = RunSplit(window, factory, automation::ServerKind::Word);
        if (resume.joinable()) {
            resume.join();
        }
        qunsetenv("TOBRANE_LO_DOCUMENT_TIMEOUT_MS");

        EXPECT_TRUE(result.started);
        if (f.reason == nullptr) {
            EXPECT_EQ(result.failures, QStringList());
            EXPECT_EQ(ListTree(tree.path()),
                      (QStringList{"a.docx", "a1.docx", "b.docx", "b1.docx", "c.docx", "c1.docx"}));
        } else {
            ASSERT_EQ(result.failures.size(), 1) << result.failures.join('\n').toStdString();
            EXPECT_TRUE(result.failures[0].startsWith(tree.file("b.docx")));
            EXPECT_TRUE(result.failures[0].endsWith(QString::fromUtf8(f.reason)))
                << result.failures[0].toStdString();
            EXPECT_EQ(ListTree(tree.path()),
                      (QStringList{"a.docx", "a1.docx", "b.docx", "c.docx", "c1.docx"}));
        }
        EXPECT_EQ(Descendants(), QList<pid_t>()) << "a server was left running";
        SignalAll(SIGKILL);
        EXPECT_EQ(
            QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
    }
}

// A split stopped between two parts keeps the part made, names the others, and leaves no
// soffice and no temporary file.
TEST(SplitFaults, AStoppedSplitEndsItsServerAndNamesThePartsNotMade) {
    TempTree tree;
    TempTree temp;
    const QByteArray previousTmp = qgetenv("TMP");
    qputenv("TMP", temp.path().toLocal8Bit());
    SplitWindowDouble window;
    window.pages = "1";
    const QString source = tree.copyIn(Fixtures::folder.filePath("landscape.docx"), "a.docx");
    window.files << source;
    // Looks at the window: 0 the document, 1-5 up to the page walk, 6 before part 1, 7 before
    // part 2.
    window.onEveryEvents = [&](int processed) { window.stopRequested = processed >= 7; };
    automation::libreoffice::LibreOfficeFactory factory;
    const RunResult result = RunSplit(window, factory, automation::ServerKind::Word);
    qputenv("TMP", previousTmp);

    EXPECT_TRUE(result.stopped);
    const QString notMade = source + " 第2-5份未生成（已停止）";
    EXPECT_EQ(result.failures, QStringList{notMade});
    EXPECT_EQ(window.messages.texts(),
              QStringList{"拆分已停止！\r\n以下文档或部分未能完成拆分：\r\n" + notMade});
    EXPECT_EQ(ListTree(tree.path()), (QStringList{"a.docx", "a1.docx"}));
    EXPECT_EQ(Descendants(), QList<pid_t>()) << "a server was left running";
    SignalAll(SIGKILL);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

}  // namespace
}  // namespace tobrane::split

namespace {
const auto* const kFixtures = ::testing::AddGlobalTestEnvironment(new tobrane::split::Fixtures);
}
