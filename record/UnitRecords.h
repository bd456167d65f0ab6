// The record of each unit a production line commissions: who, what, when, every step with its
// outcome, the values as found and as left, and PASS, FAIL or aborted with the reason. Kept in an
// SQLite database (one table per kind of thing, a schema version, each record written in one
// transaction, so a crash leaves it whole or absent) and, on request, as JSON lines (one appended
// line per record).
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

struct UnitStep {
    QString name;    // find, read, settings, calibrate, backup
    QString outcome; // pass, fail, skipped, aborted
    QDateTime start;
    qint64 ms = 0;
    QString detail;
};

struct UnitRecord {
    qint64 id = 0; // the database's, once written
    QString serial, operatorName, host, port;
    std::optional<int> moduleId; // the module's hardware random number, once read
    QDateTime start, end;
    QList<UnitStep> steps;
    QJsonObject found, left; // the module's values as found and as left
    std::optional<double> reference, tolerance;
    QList<double> referenceSamples; // each reading of a reference instrument, degC, in order taken
    QString result;                 // pass, fail, aborted
    QString reason;
    QJsonObject backup; // the backup document of the module as left

    qint64 durationMs() const { return start.msecsTo(end); }
};

QJsonObject UnitRecordJson(const UnitRecord& record);
// A time as the records hold it: UTC, ISO 8601 to the millisecond (sorts as text).
QString RecordTime(const QDateTime& time);
// One JSON value as compact JSON text ("24.5", "\"PASS\"", "null").
QString JsonValueText(const QJsonValue& value);

struct RecordFilter {
    QString serial, result;
    QDateTime since, until; // invalid: no bound
};

class UnitRecordStore {
public:
    inline static constexpr int SchemaVersion = 1;

    // <user's data folder>/records.sqlite.
    static QString DefaultPath();

    UnitRecordStore();
    ~UnitRecordStore();
    UnitRecordStore(const UnitRecordStore&) = delete;
    UnitRecordStore& operator=(const UnitRecordStore&) = delete;

    // Opens or creates the database and its tables; false (see errorText) when it cannot, or when it
    // was made by a newer schema.
    bool open(const QString& path);
    QString errorText() const { return error_; }

    // The whole record in one transaction; its id is set. False (see errorText) when it was not kept.
    bool append(UnitRecord& record);
    // The records the filter lets through, newest first, steps and values included.
    QList<UnitRecord> list(const RecordFilter& filter);

private:
    bool fail(const QString& what, const QString& why);
    QString connection_;
    QString error_;
};

// Appends the record as one JSON line (one write, flushed). False with the reason in error.
bool AppendRecordLine(const QString& path, const UnitRecord& record, QString* error);
