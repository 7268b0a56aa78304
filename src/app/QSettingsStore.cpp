/*
 * Reads and writes single text values through QSettings, with the section as the group. Each call
 * opens its own QSettings object for the application name, so no group or handle carries over
 * between calls.
 */
#include "QSettingsStore.h"

#include <QSettings>
#include <QStringList>

#include <memory>

namespace tobrane::app {

namespace {

std::unique_ptr<QSettings> Open(const QString& app) {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\") + app,
        QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, app, app);
#endif
}

}  // namespace

QString QSettingsStore::Read(const QString& app, const QString& section, const QString& key,
                             const QString& defaultValue) {
    auto settings = Open(app);
    settings->beginGroup(section);
    // Tests for the key itself rather than for an empty value: a stored empty text is returned as
    // such, and the default is used only when the key is missing.
    if (!settings->contains(key)) {
        return defaultValue;
    }
    const QVariant value = settings->value(key);
    // A hand-edited line "a, b" reads back as a list.
    if (value.typeId() == QMetaType::QStringList) {
        // The parts are joined by a bare comma, so "a, b" comes back as "a,b".
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.toString();
}

void QSettingsStore::Write(const QString& app, const QString& section, const QString& key,
                           const QString& value) {
    auto settings = Open(app);
    settings->beginGroup(section);
    settings->setValue(key, value);
    settings->endGroup();
    // Writes the change out before returning instead of leaving it to a later event loop pass.
    settings->sync();
}

}  // namespace tobrane::app
