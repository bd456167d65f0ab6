// The per-user settings store: native format, organisation and application both the program's name.
// A settings file that cannot be read whole (a stray quote hides everything after it) is never
// written back: the run then keeps its settings in a file of its own that is dropped at exit, and
// starts from the defaults.
#pragma once

#include "record/Result.h"

#include <QDateTime>
#include <QSettings>
#include <QString>

QSettings SettingsStore();

// Done when the user's settings file can be read whole (or when there is none yet); otherwise why not,
// for a message. A file found broken is judged again only once it has changed.
Result<> CheckSettingsFile();

// The file a save dialog offers: stem, the date and time, suffix ("温度趋势_20261231_084012.png"), in
// the folder of the last file saved (before any, the documents folder, or home where there is none).
QString SaveProposal(const QString& stem, const QDateTime& time, const QString& suffix);
// Remembers the folder of a file the user chose to save to, for the next proposal.
void RememberSaveFolder(const QString& path);
