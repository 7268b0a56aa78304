#pragma once
// A temporary folder that the system's temporary folder variable points at while it lives, so
// that a test sees every temporary file the code under test leaves; the variable is restored
// afterwards. TMP for our own code; TMPDIR also for soffice, which reads only that one.

#include "support/TempTree.h"

#include <QByteArray>
#include <QtGlobal>

namespace tobrane::test {

class PrivateTemp : public TempTree {
public:
    explicit PrivateTemp(const char* variable = "TMP")
        : variable_(variable),
          had_(qEnvironmentVariableIsSet(variable)),
          previous_(qgetenv(variable)) {
        qputenv(variable_, path().toLocal8Bit());
    }
    ~PrivateTemp() {
        if (had_) {
            qputenv(variable_, previous_);
        } else {
            qunsetenv(variable_);
        }
    }
    PrivateTemp(const PrivateTemp&) = delete;
    PrivateTemp& operator=(const PrivateTemp&) = delete;

private:
    const char* variable_;
    bool had_;
    QByteArray previous_;
};

}  // namespace tobrane::test
