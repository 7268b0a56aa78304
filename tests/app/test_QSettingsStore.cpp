/*
 * Checks that the settings store gives text back as it was written and keeps it in a per-user
 * file. The fixture points Qt's user settings at a temporary directory before each test; the tests
 * then go through the store, and some read or write the file directly to pin its form on disk.
 */
#include "app/QSettingsStore.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tobrane::app {
namespace {

class QSettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config_.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config_.path());
    }
    QString File() const { return config_.path() + QStringLiteral("/Tobrane/Tobrane.conf"); }

    QTemporaryDir config_;
    // Constructed before SetUp runs. QSettings::setPath does not affect QSettings objects that
    // already exist, so the store must not open one in its constructor.
    QSettingsStore store_;
};

TEST_F(QSettingsStoreTest, AbsentKeyGivesTheDefaultAndWritesNothing) {
    EXPECT_EQ(store_.Read("Tobrane", "Controls", "StartForm", "0"), "0");
    EXPECT_EQ(store_.Read("Tobrane", "Controls", "txtPages", ""), "");
    EXPECT_FALSE(QFile::exists(File()));
}

TEST_F(QSettingsStoreTest, ValuesReadBackExactlyAsWritten) {
    const QStringList values = {
        "",        "0",          "-1",         "02",        " 2",      "2 ",  "1,2",
        "1-5,6-7", "a=b",        "@Variant(",  "@@x",       "#;x",     "\\",  "C:\\a\\b",
        "中文名",  "\"quoted\"", "line\nnext", "tab\there", "[Other]", "1e0",
    };
    for (int i = 0; i < values.size(); ++i) {
        store_.Write("Tobrane", "Controls", QString("k%1").arg(i), values[i]);
    }
    QSettingsStore fresh;
    for (int i = 0; i < values.size(); ++i) {
        // "DEFAULT" is none of the values, so a lost entry, even the empty one, shows up as a
        // difference.
        EXPECT_EQ(fresh.Read("Tobrane", "Controls", QString("k%1").arg(i), "DEFAULT"), values[i])
            << "value " << i;
    }
}

TEST_F(QSettingsStoreTest, PerUserFileUnderTheApplicationNameWithOneGroupPerSection) {
    store_.Write("Tobrane", "Controls", "OptSplit", "1");
    store_.Write("Tobrane", "Other", "OptSplit", "7");
    ASSERT_TRUE(QFile::exists(File()));
    QSettings file(File(), QSettings::IniFormat);
    EXPECT_EQ(file.value("Controls/OptSplit").toString(), "1");
    EXPECT_EQ(store_.Read("Tobrane", "Other", "OptSplit", ""), "7");
    EXPECT_EQ(store_.Read("Tobrane", "Controls", "OptSplit", ""), "1");
}

TEST_F(QSettingsStoreTest, HandEditedLineWithCommasReadsAsOneText) {
    QDir().mkpath(config_.path() + "/Tobrane");
    QFile file(File());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Controls]\ntxtPages=1, 2\nStartForm=abc\n");
    file.close();
    // QSettings takes an unquoted comma as a list separator and drops the space after it. The
    // store joins the parts again with a bare comma, so "1, 2" comes back as "1,2".
    EXPECT_EQ(store_.Read("Tobrane", "Controls", "txtPages", ""), "1,2");
    EXPECT_EQ(store_.Read("Tobrane", "Controls", "StartForm", "0"), "abc");
}

}  // namespace
}  // namespace tobrane::app
