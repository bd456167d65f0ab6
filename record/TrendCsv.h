// A trend run written as it is taken: UTF-8 with a byte-order mark (desktop spreadsheet programs
// read it as UTF-8 then), one row per sample with the local time to the millisecond and its offset
// from UTC, CH1..CH8 in degrees Celsius (empty for no value) and the fault column. Each row is handed to the
// system as soon as it is written, so a crash loses no row already taken.
#pragma once

#include "record/Result.h"
#include "record/TrendStore.h"

#include <QByteArray>
#include <QFile>
#include <QString>

class TrendCsv {
public:
    // Creates the file (replacing one of the same name) and writes the mark and the header line; with
    // append, adds to a file that is there (the mark and header only when it is empty).
    Result<> open(const QString& path, bool append = false);
    bool isOpen() const { return file_.isOpen(); }
    Result<> write(const TrendSample& sample); // failed when the row did not reach the file
    void close() { file_.close(); }
    QString fileName() const { return file_.fileName(); }

    static QByteArray Header();
    static QByteArray Row(const TrendSample& sample);
    // ISO 8601 local time to the millisecond with its offset from UTC, "+00:00" at UTC as well
    // (never "Z": the offset says which local time it was). watch prints its times the same way.
    static QString TimeText(qint64 msSinceEpoch);

private:
    Result<> put(const QByteArray& bytes);
    QFile file_;
};
