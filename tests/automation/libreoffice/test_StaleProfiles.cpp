// Profiles left by a killed run are swept when servers start; a batch starts several at once.

#include "automation/libreoffice/SofficeProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <barrier>
#include <thread>
#include <vector>

#include <unistd.h>

namespace tobrane::automation::libreoffice {
namespace {

// A profile whose owner is this process under a start time it never had: a dead owner.
void MakeStaleProfile(const QString& folder) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile owner(folder + QStringLiteral("/owner"));
    ASSERT_TRUE(owner.open(QIODevice::WriteOnly));
    owner.write(QByteArray::number(getpid()) + " 1\n");
    owner.close();
    for (int d = 0; d < 40; ++d) {
        const QString sub = folder + QStringLiteral("/user/d%1/e").arg(d);
        ASSERT_TRUE(QDir().mkpath(sub));
        for (int f = 0; f < 40; ++f) {
            QFile file(sub + QStringLiteral("/f%1").arg(f));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
}

TEST(StaleProfiles, ServersStartingAtOnceRemoveAStaleProfileWhole) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp.path()));
    const QString stale = temp.path() + QStringLiteral("/tobrane-lo-stale0");
    MakeStaleProfile(stale);

    constexpr int kServers = 4;
    std::barrier start(kServers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kServers; ++i) {
        threads.emplace_back([&start] {
            SofficeProcess process(QStringLiteral("/bin/true"), false, false);
            start.arrive_and_wait();
            QString error;
            process.Spawn(&error);
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    qputenv("TMPDIR", oldTemp);
    // Not a folder of empty folders without an owner, which no later sweep would take.
    EXPECT_FALSE(QFileInfo::exists(stale));
}

}  // namespace
}  // namespace tobrane::automation::libreoffice
