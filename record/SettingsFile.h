// The user's settings file as Qt names it: native format, organisation and application both the
// program's name ("krt6080e" before the application has one). Header-only, so that the port map (in
// the core library, which does not link this one) names the same file as the settings store.
#pragma once

#include <QCoreApplication>
#include <QSettings>
#include <QString>

inline QSettings UserSettingsFile() {
    QString name = QCoreApplication::applicationName();
    if (name.isEmpty()) name = QStringLiteral("krt6080e");
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, name, name);
}
