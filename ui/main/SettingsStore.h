// The per-user settings store: native format, organisation and application both the program's name.
#pragma once

#include <QSettings>

QSettings SettingsStore();
