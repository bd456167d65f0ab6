// The record of one run: a file of its own in the log folder, named by the run's start time, that
// gets every line as it is logged and flushed at once, so that a crash loses nothing already shown.
// Older sessions' files beyond a count or a total size are removed when a new one opens.
#pragma once

#include "record/Result.h"

#include <QDateTime>
#include <QFile>
#include <QString>

struct SessionLimits {
    int files = 200;            // session files kept, the new one included
    qint64 bytes = 200LL << 20; // total size of the older files kept
};

class SessionLog {
public:
    // <user's data folder>/logs.
    static QString DefaultFolder();

    // Prunes the folder's older session files, then opens a new one; failed when the folder or the
    // file cannot be made.
    Result<> open(const QString& folder, const QDateTime& start, SessionLimits limits = {});
    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return file_.fileName(); }

    // One line and its line break, flushed; failed when the file is not open or refuses it (it is
    // closed then).
    Result<> write(const QString& line);

    // Names of the folder's session files, oldest first.
    static QStringList SessionFiles(const QString& folder);

private:
    QFile file_;
};
