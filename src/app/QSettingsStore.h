#pragma once

#include "common/platform/SettingsStore.h"

namespace tobrane::app {

// The per-user settings through QSettings: on Linux the file <config>/<app>/<app>.conf with one
// group per section; on Windows the registry area older versions used. Values read back exactly
// as written. A store that cannot be written loses the values silently: they are conveniences.
class QSettingsStore : public platform::SettingsStore {
public:
    QString Read(const QString& app, const QString& section, const QString& key,
                 const QString& defaultValue) override;
    void Write(const QString& app, const QString& section, const QString& key,
               const QString& value) override;
};

}  // namespace tobrane::app
