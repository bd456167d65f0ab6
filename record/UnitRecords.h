// The record of each unit a production line commissions: who, what, when, every step with its
// outcome, the values as found and as left, and PASS, FAIL or aborted with the reason. Kept in an
// SQLite file or on a PostgreSQL server through one store (the same schema and queries on both, a
// schema version upgraded in place under a lock, each record written in one transaction, so a crash
// leaves it whole or absent) and, on request, as JSON lines (one appended line per record).
#pragma once

#include "record/Result.h"
#include "record/StoreLocation.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// How a step or a whole unit ended; a unit is never skipped.
enum class UnitOutcome { Pass, Fail, Skipped, Aborted };
// The text the records keep and print for an outcome: "pass", "fail", "skipped", "aborted".
QString UnitOutcomeText(UnitOutcome outcome);
// The outcome a text names; nothing for any other text.
std::optional<UnitOutcome> UnitOutcomeOfText(QStringView text);
// The same for a unit's result: "skipped" is none.
std::optional<UnitOutcome> UnitResultOfText(QStringView text);

struct UnitStep {
    QString name; // find, read, settings, calibrate, backup
    UnitOutcome outcome = UnitOutcome::Pass;
    QDateTime start;
    qint64 ms = 0;
    QString detail;
};

struct UnitRecord {
    qint64 id = 0; // the store's, once written
    QString uid;   // made on the bench when first kept: a record sent twice is kept once
    QString serial, operatorName, host, port;
    std::optional<int> moduleId; // the module's hardware random number, once read
    QDateTime start, end;
    QList<UnitStep> steps;
    QJsonObject found, left; // the module's values as found and as left
    std::optional<double> reference, tolerance;
    QList<double> referenceSamples;            // each reading of a reference instrument, degC, in order taken
    UnitOutcome result = UnitOutcome::Aborted; // until the run has come to its end
    QString reason;
    QJsonObject backup; // the backup document of the module as left
    // Set by the store as it keeps the record: which record of its serial this is (1 for the first),
    // and the other serials its module ID was recorded under.
    int attempt = 0;
    QString note;

    qint64 durationMs() const { return start.msecsTo(end); }
};

QJsonObject UnitRecordJson(const UnitRecord& record);
// The record a UnitRecordJson object describes; nothing for one that is not such an object.
std::optional<UnitRecord> UnitRecordFromJson(const QJsonObject& json);
// A time as the records hold it: UTC, ISO 8601 to the millisecond (sorts as text).
QString RecordTime(const QDateTime& time);
// One JSON value as compact JSON text ("24.5", "\"PASS\"", "null").
QString JsonValueText(const QJsonValue& value);

struct RecordFilter {
    QString serial;
    std::optional<UnitOutcome> result;
    std::optional<int> moduleId;
    QDateTime since, until;   // invalid: no bound
    bool waitingOnly = false; // only those not yet sent on to the server
    qint64 limit = -1, offset = 0;
};

class UnitRecordStore {
public:
    inline static constexpr int SchemaVersion = 2;

    UnitRecordStore();
    ~UnitRecordStore();
    UnitRecordStore(const UnitRecordStore&) = delete;
    UnitRecordStore& operator=(const UnitRecordStore&) = delete;

    // Opens (and creates, or upgrades in place) the store at an SQLite path or a postgresql:// URL;
    // failed when it cannot, or when it was made by a newer schema. away() then says whether the
    // server could not be reached at all (rather than refusing or failing).
    Result<> open(const QString& location);
    bool isOpen() const;
    bool isServer() const { return where_.server; }
    QString location() const { return where_.text(); }
    bool away() const { return away_; }

    // Tries the store for writing (a row the size of a record written and removed), before the first
    // unit is touched.
    Result<> checkWritable();
    // The whole record in one transaction; its id, uid, attempt and note are set. A record whose uid
    // is there already is not written again (and counts as kept). waiting marks it as not yet sent on.
    Result<> append(UnitRecord& record, bool waiting = false);
    // The records not yet sent on are now on the server.
    Result<> markSent(const QStringList& uids);

    // Each record the filter lets through, newest first, without its steps, values and backup (one
    // query, read as it goes); row returns false to stop.
    Result<> forEach(const RecordFilter& filter, const std::function<bool(const UnitRecord&)>& row);
    // How many records the filter lets through (limit and offset aside).
    Result<qint64> count(const RecordFilter& filter);
    // Whole records (steps, values and backup), newest first: three queries whatever their number.
    Result<QList<UnitRecord>> list(const RecordFilter& filter);

private:
    Failure fail(const QString& why) const; // why, with the store named
    Result<> openDatabase();
    Result<> reopen(); // open again when it is not (a server met again)
    Result<> upgrade();
    Result<> beginWrite();
    std::pair<QString, QVariantList> where(const RecordFilter& filter) const;

    StoreLocation where_;
    QString connection_;
    bool away_ = false;
};

// Appends the record as one JSON line (one write, flushed).
Result<> AppendRecordLine(const QString& path, const UnitRecord& record);
