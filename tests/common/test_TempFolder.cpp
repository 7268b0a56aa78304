#include "common/TempFolder.h"
#include "support/TempTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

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
