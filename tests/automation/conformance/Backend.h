#pragma once
// What the conformance cases need from a backend: one application for the whole program and the
// fixture documents by name. Each test program implements it for its backend.

#include "automation/Word.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>

namespace tobrane::conformance {

class Backend {
public:
    virtual ~Backend() = default;
    virtual std::string Name() const = 0;
    // The program's one application; throws when it could not be started.
    virtual automation::Application& App() = 0;
    // Writes the fixture document `name` (a FixtureText name with ".docx" or ".doc") to path,
    // replacing what is there.
    virtual void Fixture(const QString& name, const QString& path) = 0;
    // Whether Fixture can make `name` on this machine.
    virtual bool HasFixture(const QString& name) const {
        (void)name;
        return true;
    }
    // The format of a file as saved: 0 .doc, 12 .docx, nullopt anything else.
    virtual std::optional<int> FormatOnDisk(const QString& path) = 0;
};

// Each test program defines it for its backend.
Backend& TheBackend();

}  // namespace tobrane::conformance
