// The conformance cases against a real headless LibreOffice, one server for the whole program.

#include "automation/conformance/Backend.h"
#include "automation/libreoffice/LibreOfficeFactory.h"
#include "support/PrivateTemp.h"
#include "support/TempTree.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <stdexcept>

namespace tobrane::conformance {
namespace {

// Processes whose command line names this folder: the servers this program started (their
// profile lives there).
QStringList ProcessesUsing(const QString& folder) {
    QStringList found;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        bool isPid = false;
        it.fileName().toInt(&isPid);
        if (!isPid) {
            continue;
        }
        QFile cmdline(it.filePath() + QStringLiteral("/cmdline"));
        if (!cmdline.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray args = cmdline.readAll();
        if (args.contains(folder.toUtf8())) {
            found << it.fileName() + ' ' + QString::fromUtf8(args).replace(QChar(0), ' ');
        }
    }
    return found;
}

class LoBackend : public Backend {
public:
    std::string Name() const override { return "LibreOffice"; }

    automation::Application& App() override {
        if (!app_) {
            throw std::runtime_error("no LibreOffice server: " + error_.toStdString());
        }
        return *app_;
    }

    void Fixture(const QString& name, const QString& path) override {
        // No password-protected document can be made here without a word processor's help:
        // a real one from the corpus stands in.
        const QString source =
            name == QStringLiteral("password_protected.docx")
                ? test::CorpusFile(QStringLiteral("poi__bug53475-password-is-solrcell.docx"))
                : test::TestDataFile(QStringLiteral("conformance/") + name);
        QFile::remove(path);
        if (!QFile::copy(source, path)) {
            throw std::runtime_error("cannot copy fixture " + source.toStdString());
        }
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    }

    bool HasFixture(const QString& name) const override {
        return name != QStringLiteral("password_protected.docx") || !test::CorpusDir().isEmpty();
    }

    std::optional<int> FormatOnDisk(const QString& path) override {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        const QByteArray bytes = file.readAll();
        if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
            return automation::wdFormatDocument;
        }
        // Zip member names are stored in the clear.
        if (bytes.startsWith("PK\x03\x04") && bytes.contains("word/document.xml")) {
            return automation::wdFormatXMLDocument;
        }
        return std::nullopt;
    }

    void Start() {
        // Every temporary file of this program, the server's profile included, goes into a
        // folder of its own, so that what is left behind can be seen.
        temp_.emplace("TMPDIR");
        automation::libreoffice::LibreOfficeFactory factory;
        app_ = factory.Create();
        error_ = factory.LastError();
        EXPECT_NE(app_, nullptr) << error_.toStdString();
    }

    void Finish() {
        if (app_) {
            app_->Quit();
            app_.reset();
        }
        EXPECT_EQ(ProcessesUsing(temp_->path()), QStringList());
        EXPECT_EQ(
            QDir(temp_->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
        temp_.reset();
    }

private:
    std::optional<test::PrivateTemp> temp_;
    std::unique_ptr<automation::Application> app_;
    QString error_;
};

LoBackend& Lo() {
    static LoBackend backend;
    return backend;
}

class LoEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Lo().Start(); }
    void TearDown() override { Lo().Finish(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new LoEnvironment);

}  // namespace

Backend& TheBackend() {
    return Lo();
}

}  // namespace tobrane::conformance
