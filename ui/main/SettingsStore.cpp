/*
 * Settings follow the application name, so set it before calling this.
 */
#include "ui/main/SettingsStore.h"

#include <QCoreApplication>

QSettings SettingsStore() {
    const QString name = QCoreApplication::applicationName();
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, name, name);
}
