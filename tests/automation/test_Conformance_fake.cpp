// The conformance cases against the in-memory fake backend.

#include "automation/conformance/Backend.h"
#include "automation/conformance/FixtureTexts.h"
#include "fake/DocLayout.h"
#include "fake/FakeFactory.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tobrane::conformance {
namespace {

class FakeBackend : public Backend {
public:
    std::string Name() const override { return "Fake"; }

    // Created on the first call and the same application from then on, so state one case leaves in
    // it is still there for the next.
    automation::Application& App() override {
        if (!app_) {
            app_ = factory_.Create();
        }
        return *app_;
    }

    // Only the last suffix is dropped for the lookup: "a.b.docx" finds the text named "a.b". The
    // suffix test is case-sensitive, and anything but "doc" is written as XML.
    void Fixture(const QString& name, const QString& path) override {
        const QFileInfo info(name);
        const FixtureText& text = FixtureNamed(info.completeBaseName());
        fake::DocLayout layout{.pages = text.pages,
                               .orientation = text.orientation,
                               .trackChanges = text.trackChanges,
                               .passwordProtected = text.passwordProtected,
                               .format = info.suffix() == "doc" ? automation::wdFormatDocument
                                                                : automation::wdFormatXMLDocument};
        for (const auto& [page, orientation] : text.sections) {
            layout.sections.push_back({page, orientation});
        }
        for (const auto& paragraphs : text.lists) {
            layout.lists.push_back({paragraphs});
        }
        fake::WriteDocument(path, layout);
    }

    std::optional<int> FormatOnDisk(const QString& path) override {
        try {
            return fake::ReadDocument(path).format;
        } catch (const std::runtime_error&) {
            return std::nullopt;
        }
    }

    // Nothing open, nothing running at the end of the program.
    void Finish() {
        // Counted before Quit(), so that quitting cannot hide a document a case left open.
        EXPECT_EQ(factory_.OpenDocuments(), 0);
        if (app_) {
            app_->Quit();
            app_.reset();
        }
        EXPECT_EQ(factory_.ServersRunning(), 0);
    }

private:
    // Declared before app_, so it is destroyed after the application it created.
    fake::FakeFactory factory_;
    std::unique_ptr<automation::Application> app_;
};

// Built on first use and shared by TheBackend() and the environment, so Finish() checks the very
// factory the cases used.
FakeBackend& Fake() {
    static FakeBackend backend;
    return backend;
}

class FakeEnvironment : public ::testing::Environment {
public:
    void TearDown() override { Fake().Finish(); }
};

// Initialising this constant registers the environment, whose TearDown() runs after the last test.
// Googletest owns the object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new FakeEnvironment);

}  // namespace

Backend& TheBackend() {
    return Fake();
}

}  // namespace tobrane::conformance
