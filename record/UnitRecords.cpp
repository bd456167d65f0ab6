/*
 * Turns the record of a commissioned unit into JSON and back, and keeps such records in an SQLite
 * file or on a PostgreSQL server through Qt's SQL classes. A store is used by calling open()
 * first, which reads the location, connects and brings the schema up to date; the methods then
 * find the connection again by its name in connection_. Writers take the write lock with
 * beginWrite(), do their work and end with COMMIT, so that counts and checks made under the lock
 * still hold when the rows go in. Readers build their SQL from the same filter and page text and
 * read the main columns by position.
 */
#include "record/UnitRecords.h"

#include "record/RecordText.h"
#include "record/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QUuid>
#include <QVariant>
#include <array>
#include <atomic>
#include <cerrno>

namespace {

// The schema, one list of statements per version; a store is brought from its version to the newest
// by the lists after it. $ID is the one word the two databases spell differently: the id the
// database gives.
const char* const Version1[] = {
    "CREATE TABLE schema_version (version INTEGER NOT NULL)",
    "INSERT INTO schema_version (version) VALUES (1)",
    "CREATE TABLE units (id $ID, serial TEXT NOT NULL, module_id INTEGER, operator TEXT,"
    " host TEXT, port TEXT, start TEXT NOT NULL, \"end\" TEXT NOT NULL, duration_ms BIGINT NOT NULL,"
    " reference DOUBLE PRECISION, tolerance DOUBLE PRECISION,"
    " result TEXT NOT NULL CHECK (result IN ('pass', 'fail', 'aborted')), reason TEXT, backup TEXT)",
    "CREATE INDEX units_by_serial ON units (serial, start)",
    "CREATE INDEX units_by_start ON units (start)",
    "CREATE TABLE steps (unit_id BIGINT NOT NULL REFERENCES units (id), seq INTEGER NOT NULL,"
    " name TEXT NOT NULL, outcome TEXT NOT NULL CHECK (outcome IN ('pass', 'fail', 'skipped', 'aborted')),"
    " start TEXT NOT NULL, duration_ms BIGINT NOT NULL, detail TEXT, PRIMARY KEY (unit_id, seq))",
    "CREATE TABLE unit_values (unit_id BIGINT NOT NULL REFERENCES units (id), stage TEXT NOT NULL"
    " CHECK (stage IN ('found', 'left')), name TEXT NOT NULL, value TEXT NOT NULL,"
    " PRIMARY KEY (unit_id, stage, name))",
};
// The bench's record id, the attempt and the note; records waiting to be sent on; the indexes of
// the listing's filters and order.
const char* const Version2[] = {
    "ALTER TABLE units ADD COLUMN uid TEXT",
    "ALTER TABLE units ADD COLUMN attempt INTEGER",
    "ALTER TABLE units ADD COLUMN note TEXT",
    "ALTER TABLE units ADD COLUMN waiting INTEGER NOT NULL DEFAULT 0",
    "ALTER TABLE units ADD COLUMN reference_samples TEXT",
    "UPDATE units SET attempt = (SELECT COUNT(*) FROM units AS earlier"
    " WHERE earlier.serial = units.serial AND earlier.id <= units.id)",
    "CREATE UNIQUE INDEX units_by_uid ON units (uid)",
    "CREATE INDEX units_by_module ON units (module_id, start)",
    "CREATE INDEX units_newest ON units (start, id)",
    "CREATE INDEX units_waiting ON units (id) WHERE waiting = 1",
    "CREATE TABLE store_probe (filler TEXT)",
    "UPDATE schema_version SET version = 2",
};
// Indexed by the version a store has: Versions[v] takes it from v to v + 1. A new store (version
// 0) runs both lists, a store at version 1 runs only the second.
const std::pair<const char* const*, size_t> Versions[] = {{Version1, std::size(Version1)},
                                                          {Version2, std::size(Version2)}};
// A list added without raising SchemaVersion, or the reverse, stops the build; otherwise upgrade()
// would skip the list or read past the end of the array.
static_assert(std::size(Versions) == UnitRecordStore::SchemaVersion);

// Any key will do, as long as every version of the tool takes the same one.
constexpr qint64 WriteLockKey = 6080;
// A probe the size of a large record.
constexpr int ProbeChars = 16384;

// Summary() reads these fifteen columns by position, 0 to 14, and list() puts two more behind them
// as 15 and 16. A column added or moved here shifts the numbers in both. "end" is quoted because
// it is an SQL keyword.
const char* const SummaryColumns =
    "id, uid, serial, attempt, module_id, operator, host, port, start, \"end\","
    " reference, tolerance, result, reason, note";

// A missing value is bound as a null that still has its type, so the column holds NULL and not 0,
// which is a valid reference or tolerance.
QVariant Optional(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

// The reference samples as the store keeps them: a JSON array, or nothing when there are none.
QVariant SamplesText(const QList<double>& samples) {
    // NULL comes back from the store as empty text, which list() parses to an empty array, so "no
    // samples" survives the round trip.
    if (samples.isEmpty()) return QVariant(QMetaType::fromType<QString>());
    QJsonArray array;
    for (double sample : samples)
        array.append(sample);
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Undoes JsonValueText(). The brackets make a bare value into a document that the parser takes:
// 24.5 is read as [24.5] and its first element returned. Text that does not parse gives an
// undefined value.
QJsonValue TextValue(const QString& text) {
    return QJsonDocument::fromJson("[" + text.toUtf8() + "]").array().at(0);
}

// The trailing Z makes the result a UTC time. Text that is no such time gives an invalid
// QDateTime, which UnitRecordFromJson() tests for in a record's start and end.
QDateTime FromRecordTime(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// A row of SummaryColumns.
UnitRecord Summary(const QSqlQuery& q) {
    UnitRecord r;
    r.id = q.value(0).toLongLong();
    r.uid = q.value(1).toString();
    r.serial = q.value(2).toString();
    r.attempt = q.value(3).toInt();
    // toInt() gives 0 for NULL, so the null test is what keeps "ID never read" apart from an ID of
    // 0. Reference and tolerance below are read the same way.
    if (!q.value(4).isNull()) r.moduleId = q.value(4).toInt();
    r.operatorName = q.value(5).toString();
    r.host = q.value(6).toString();
    r.port = q.value(7).toString();
    r.start = FromRecordTime(q.value(8).toString());
    r.end = FromRecordTime(q.value(9).toString());
    if (!q.value(10).isNull()) r.reference = q.value(10).toDouble();
    if (!q.value(11).isNull()) r.tolerance = q.value(11).toDouble();
    r.result =
        UnitResultOfText(q.value(12).toString()).value_or(UnitOutcome::Aborted); // the schema admits no other
    r.reason = q.value(13).toString();
    r.note = q.value(14).toString();
    return r;
}

// Whether anything listens at the server's address: a server that is there and refuses (a password,
// a database that does not exist) is not one that is away.
bool Listening(const QString& host, int port) {
    // Only the TCP connection is tried; nothing is sent over it. The call blocks for up to two
    // seconds when no answer comes.
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    return socket.waitForConnected(2000);
}

// The texts of the outcomes, as the records keep them.
constexpr std::array<std::pair<UnitOutcome, const char*>, 4> OutcomeTexts{{
    {UnitOutcome::Pass, "pass"},
    {UnitOutcome::Fail, "fail"},
    {UnitOutcome::Skipped, "skipped"},
    {UnitOutcome::Aborted, "aborted"},
}};

} // namespace

// The CHECK constraints of the schema repeat these texts, and stored rows hold them, so a changed
// text would be refused on insert and old rows would no longer be understood. A value outside the
// table gives an empty string.
QString UnitOutcomeText(UnitOutcome outcome) {
    for (const auto& [value, text] : OutcomeTexts)
        if (value == outcome) return QString::fromLatin1(text);
    return {};
}

// The match is exact, case included: "pass" is found, "PASS" is not.
std::optional<UnitOutcome> UnitOutcomeOfText(QStringView text) {
    for (const auto& [value, name] : OutcomeTexts)
        if (text == QLatin1String(name)) return value;
    return std::nullopt;
}

std::optional<UnitOutcome> UnitResultOfText(QStringView text) {
    const auto outcome = UnitOutcomeOfText(text);
    // An empty optional compares unequal to Skipped, so unknown text passes through here as
    // nothing too.
    return outcome == UnitOutcome::Skipped ? std::nullopt : outcome;
}

// QJsonDocument holds an array or an object, not a bare value, so the value is written as a
// one-element array and the brackets are cut off: 24.5 becomes [24.5] and then 24.5. Text keeps
// its quotes, which lets TextValue() tell the string "24.5" from the number.
QString JsonValueText(const QJsonValue& value) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

// One fixed width and one time zone make text order the same as time order; the filter's bounds
// and the newest-first sorting compare these strings directly. 10:00 at UTC+8 is written as
// 02:00:00.000Z of the same day.
QString RecordTime(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

// The keys are those UnitRecordFromJson() reads, so a change belongs in both. The database id is
// left out, being valid in one store only; duration_ms is derived from start and end and is not
// read back.
QJsonObject UnitRecordJson(const UnitRecord& r) {
    QJsonArray steps;
    for (const UnitStep& step : r.steps)
        steps.append(QJsonObject{{"name", step.name},
                                 {"outcome", UnitOutcomeText(step.outcome)},
                                 {"start", RecordTime(step.start)},
                                 {"duration_ms", step.ms},
                                 {"detail", step.detail}});
    // A missing number is written as null, not left out and not 0; the isDouble() tests on reading
    // turn it back into an empty optional.
    const auto optional = [](const std::optional<double>& v) { return v ? QJsonValue(*v) : QJsonValue(); };
    QJsonArray referenceSamples;
    for (double sample : r.referenceSamples)
        referenceSamples.append(sample);
    return QJsonObject{{"uid", r.uid},
                       {"serial", r.serial},
                       {"attempt", r.attempt},
                       {"module_id", r.moduleId ? QJsonValue(*r.moduleId) : QJsonValue()},
                       {"operator", r.operatorName},
                       {"host", r.host},
                       {"port", r.port},
                       {"start", RecordTime(r.start)},
                       {"end", RecordTime(r.end)},
                       {"duration_ms", r.durationMs()},
                       {"reference", optional(r.reference)},
                       {"tolerance", optional(r.tolerance)},
                       {"reference_samples", referenceSamples},
                       {"result", UnitOutcomeText(r.result)},
                       {"reason", r.reason},
                       {"note", r.note},
                       {"steps", steps},
                       {"found", r.found},
                       {"left", r.left},
                       {"backup", r.backup}};
}

// Serial, start, end and a valid result are required. Other fields fall back to empty or 0 when
// absent or of another type, so an object without a uid still gives a record, and append() then
// makes one up.
std::optional<UnitRecord> UnitRecordFromJson(const QJsonObject& j) {
    UnitRecord r;
    r.uid = j["uid"].toString();
    r.serial = j["serial"].toString();
    r.start = FromRecordTime(j["start"].toString());
    r.end = FromRecordTime(j["end"].toString());
    const auto result = UnitResultOfText(j["result"].toString());
    if (r.serial.isEmpty() || !r.start.isValid() || !r.end.isValid() || !result) return std::nullopt;
    r.result = *result;
    r.attempt = j["attempt"].toInt();
    // isDouble() is true for any JSON number, so null, a missing key and text all leave the ID
    // unset.
    if (j["module_id"].isDouble()) r.moduleId = j["module_id"].toInt();
    r.operatorName = j["operator"].toString();
    r.host = j["host"].toString();
    r.port = j["port"].toString();
    if (j["reference"].isDouble()) r.reference = j["reference"].toDouble();
    if (j["tolerance"].isDouble()) r.tolerance = j["tolerance"].toDouble();
    r.reason = j["reason"].toString();
    r.note = j["note"].toString();
    for (const QJsonValue& step : j["steps"].toArray()) {
        const auto outcome = UnitOutcomeOfText(step["outcome"].toString());
        // One step with an unknown outcome rejects the whole record; no record is returned with a
        // step quietly dropped.
        if (!outcome) return std::nullopt;
        // The braces fill UnitStep in the order its fields are declared: name, outcome, start, ms,
        // detail.
        r.steps.append({step["name"].toString(), *outcome, FromRecordTime(step["start"].toString()),
                        step["duration_ms"].toInteger(), step["detail"].toString()});
    }
    for (const QJsonValue& sample : j["reference_samples"].toArray())
        r.referenceSamples.append(sample.toDouble());
    r.found = j["found"].toObject();
    r.left = j["left"].toObject();
    r.backup = j["backup"].toObject();
    return r;
}

// Qt keeps connections in one table for the whole process, by name, and adding a name again
// replaces the earlier one. The atomic counter gives each store its own: unit-records-1,
// unit-records-2 and so on.
UnitRecordStore::UnitRecordStore() {
    static std::atomic<int> count{0};
    connection_ = QStringLiteral("unit-records-%1").arg(++count);
}

// The connection handle is a temporary that is gone at the end of its statement, and queries are
// local to the methods, so nothing of this store still uses the connection when removeDatabase()
// runs. The false keeps database() from opening a closed connection just to close it.
UnitRecordStore::~UnitRecordStore() {
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

Failure UnitRecordStore::fail(const QString& why) const {
    return Failure{RecordText::tr("记录数据库 %1").arg(where_.text()) + QStringLiteral(": ") + why};
}

// Tells the state of the handle, not of the network: a server that went away still counts as open
// until the handle is closed. For that reason append() closes it after a failure.
bool UnitRecordStore::isOpen() const {
    return QSqlDatabase::contains(connection_) && QSqlDatabase::database(connection_, false).isOpen();
}

Result<> UnitRecordStore::open(const QString& location) {
    const auto parsed = ParseStoreLocation(location);
    if (!parsed) {
        // location() then names no store, where it would otherwise go on naming the one opened
        // before.
        where_ = {};
        return Failure{parsed.why()};
    }
    where_ = *parsed;
    if (auto opened = openDatabase(); !opened) return opened;
    // The schema is checked here only; a reconnection through reopen() goes to openDatabase()
    // directly and leaves the schema alone.
    return upgrade();
}

Result<> UnitRecordStore::openDatabase() {
    // away() speaks of the latest attempt, so an earlier failure must not linger when this one
    // succeeds or fails for another reason.
    away_ = false;
    // The new location may need another driver, and the name is taken again below, so the old
    // connection is closed and removed first.
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
    // SQLite creates a missing file but not a missing directory.
    if (!where_.server && !QDir().mkpath(QFileInfo(where_.path).absolutePath())) // true for one that exists
        return fail(RecordText::tr("无法创建目录"));
    QSqlDatabase db = QSqlDatabase::addDatabase(
        where_.server ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE"), connection_);
    // The handle is invalid when the driver plugin could not be loaded. Telling this apart here
    // gives a clearer message than a failed open() would.
    if (!db.isValid())
        return fail(where_.server ? RecordText::tr("没有 Qt 的 PostgreSQL 驱动（Debian: libqt6sql6-psql）")
                                  : RecordText::tr("没有 Qt 的 SQLite 驱动"));
    if (where_.server) {
        db.setHostName(where_.host);
        db.setPort(where_.port);
        db.setDatabaseName(where_.database);
        // With no user set, libpq chooses its own default.
        if (!where_.user.isEmpty()) db.setUserName(where_.user);
        // The password, if the server asks for one, is libpq's own to find.
        db.setConnectOptions(
            QStringLiteral("connect_timeout=5;application_name=krt6080e") +
            (where_.sslmode.isEmpty() ? QString() : QStringLiteral(";sslmode=") + where_.sslmode));
    } else {
        db.setDatabaseName(where_.path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000")); // another bench writing
    }
    if (!db.open()) {
        const QString why = db.lastError().text();
        // The port is tried only after a failed open, so a working server costs no extra time.
        // With a wrong password the port answers and away_ stays false; with the machine switched
        // off nothing answers and away_ becomes true.
        away_ = where_.server && !Listening(where_.host, where_.port);
        return fail(away_           ? RecordText::tr("服务器无法连接: %1").arg(why)
                    : where_.server ? RecordText::tr("服务器拒绝连接: %1").arg(why)
                                    : why);
    }
    QSqlQuery query(db);
    // SQLite ignores REFERENCES unless this is switched on, and the setting belongs to the
    // connection, so it is made at each opening. It has no effect inside a transaction and so
    // comes before one begins.
    if (!where_.server && !query.exec(QStringLiteral("PRAGMA foreign_keys = ON")))
        return fail(query.lastError().text());
    return {};
}

// After success the caller owes a COMMIT or a ROLLBACK; after a failure no transaction is left
// open by this method.
Result<> UnitRecordStore::beginWrite() {
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    // SQLite: the write lock at once, so that what is read in the transaction stays true until it
    // ends. PostgreSQL: one lock for every writer of this tool, held until the transaction ends.
    if (!query.exec(where_.server ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")))
        return fail(query.lastError().text());
    // BEGIN alone keeps no other PostgreSQL writer out. The advisory lock makes the next one wait
    // here, and it needs no unlocking: the database drops it at COMMIT or ROLLBACK.
    if (where_.server) {
        query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
        query.addBindValue(WriteLockKey);
        if (!query.exec()) {
            const QString why = query.lastError().text();
            QSqlQuery(QSqlDatabase::database(connection_, false)).exec(QStringLiteral("ROLLBACK"));
            return fail(why);
        }
    }
    return {};
}

// The version is read once without a lock, which is enough for a store already up to date, and
// again under the write lock before anything is changed. The statements run in one transaction,
// and both databases can roll back table changes, so a failure half way leaves the old version in
// place.
Result<> UnitRecordStore::upgrade() {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    // 0 means a store without tables yet, -1 a version table that could not be read. Neither
    // matches the two tests below, so both go on to the second reading under the lock, where -1
    // ends the upgrade.
    const auto version = [&]() -> int {
        if (!db.tables().contains(QStringLiteral("schema_version"))) return 0;
        return query.exec(QStringLiteral("SELECT version FROM schema_version")) && query.next()
                   ? query.value(0).toInt()
                   : -1;
    };
    const auto newer = [&](int found) {
        return fail(
            RecordText::tr("数据库版本 %1 比本工具新（本工具为版本 %2）").arg(found).arg(SchemaVersion));
    };
    int found = version();
    if (found == SchemaVersion) return {}; // a reader needs no write
    if (found > SchemaVersion) return newer(found);
    if (auto begun = beginWrite(); !begun) return begun;
    // If two benches open a new store together, the second waits in beginWrite() and then finds
    // version 2 here; the loop below runs no statement and COMMIT just releases the lock.
    found = version(); // another run may have done it meanwhile
    const auto abandon = [&](const QString& why) {
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return fail(why);
    };
    if (found < 0) return abandon(RecordText::tr("无法读取数据库版本: %1").arg(query.lastError().text()));
    if (found > SchemaVersion)
        return abandon(
            RecordText::tr("数据库版本 %1 比本工具新（本工具为版本 %2）").arg(found).arg(SchemaVersion));
    // In SQLite a column declared exactly INTEGER PRIMARY KEY is filled in by the database;
    // PostgreSQL needs the identity clause for the same effect.
    const QString id = where_.server ? QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY")
                                     : QStringLiteral("INTEGER PRIMARY KEY");
    // The lists write the version number themselves, so it is committed together with the tables
    // it describes. A new list must end by setting its own number, or the next opening would run
    // it again.
    for (int v = found; v < SchemaVersion; ++v)
        for (size_t i = 0; i < Versions[v].second; ++i)
            if (!query.exec(QString::fromLatin1(Versions[v].first[i]).replace(QLatin1String("$ID"), id)))
                return abandon(query.lastError().text());
    if (!query.exec(QStringLiteral("COMMIT"))) return abandon(query.lastError().text());
    return {};
}

// Does nothing on an open handle. It relies on where_ from an earlier open().
Result<> UnitRecordStore::reopen() {
    return isOpen() ? Result<>() : openDatabase();
}

// The row is inserted, deleted and committed rather than rolled back, so that the commit itself is
// tried as well, and the probe table is empty again afterwards.
Result<> UnitRecordStore::checkWritable() {
    if (auto opened = reopen(); !opened) return opened;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (auto begun = beginWrite(); !begun) return begun;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO store_probe (filler) VALUES (?)"));
    query.addBindValue(QString(ProbeChars, u' '));
    if (!query.exec() || !query.exec(QStringLiteral("DELETE FROM store_probe")) ||
        !query.exec(QStringLiteral("COMMIT"))) {
        // The conditions stop at the first failure, so the query still holds the error of the
        // statement that failed.
        const QString why = query.lastError().text();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        return fail(why);
    }
    return {};
}

// Under one write lock it looks for the uid, counts the serial's earlier records, looks up the
// module ID, and inserts the unit before its steps and values, which refer to the unit's id.
Result<> UnitRecordStore::append(UnitRecord& r, bool waiting) {
    if (auto opened = reopen(); !opened) return opened; // a server met again
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    // Set in the caller's record before anything can fail. When a failed append is tried again
    // with the same record, the uid is the same, and a first try that did reach the store is
    // recognised below.
    if (r.uid.isEmpty()) r.uid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (auto begun = beginWrite(); !begun) {
        if (where_.server) db.close(); // a lost connection is opened again by the next record
        return begun;
    }
    QSqlQuery query(db);
    // The error text is taken first, then the transaction is rolled back through a separate query.
    // A server connection is also closed, because it may be the cause; reopen() makes a new one
    // for the next record.
    const auto abandon = [&] {
        const QString why = query.lastError().text();
        QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        if (where_.server) db.close();
        return fail(why);
    };
    // The lambda reuses the one query object, so the rows and the error seen afterwards belong to
    // the last statement run. Values are bound in the order of the question marks.
    const auto single = [&](const QString& sql, const QVariantList& values) {
        query.prepare(sql);
        for (const QVariant& value : values)
            query.addBindValue(value);
        return query.exec();
    };
    // Sent before, its acknowledgement lost: it is there.
    if (!single(QStringLiteral("SELECT id, attempt, note FROM units WHERE uid = ?"), {r.uid}))
        return abandon();
    // The caller's record takes over the id, attempt and note the store already has. Nothing is
    // written, so the stored waiting mark stays as it was whatever this call passes.
    if (query.next()) {
        r.id = query.value(0).toLongLong();
        r.attempt = query.value(1).toInt();
        r.note = query.value(2).toString();
        if (!query.exec(QStringLiteral("COMMIT"))) return abandon();
        return {};
    }
    if (!single(QStringLiteral("SELECT COUNT(*) FROM units WHERE serial = ?"), {r.serial}) || !query.next())
        return abandon();
    // With two earlier records of the serial this is attempt 3. The write lock keeps two benches
    // from counting the same two. A number that came in with the record is replaced, and so is its
    // note.
    r.attempt = query.value(0).toInt() + 1;
    r.note.clear();
    if (r.moduleId) {
        if (!single(QStringLiteral("SELECT DISTINCT serial FROM units WHERE module_id = ? AND serial <> ?"
                                   " ORDER BY serial LIMIT 6"),
                    {*r.moduleId, r.serial}))
            return abandon();
        QStringList others;
        while (query.next())
            others.append(query.value(0).toString());
        // Six serials are fetched to show five. With seven others on record, six come back and the
        // last becomes the ellipsis; with exactly five, all are shown.
        if (others.size() > 5) others.last() = QStringLiteral("…");
        if (!others.isEmpty())
            r.note = RecordText::tr("ID %1 已记录于其他序列号: %2").arg(*r.moduleId).arg(others.join(u' '));
    }
    // The values stand in the order of the columns named. RETURNING hands back the new id from the
    // insert itself, so a missing row counts as a failure just like an error does.
    if (!single(
            QStringLiteral(
                "INSERT INTO units (uid, serial, attempt, module_id, operator, host, port, start,"
                " \"end\", duration_ms, reference, tolerance, result, reason, note, backup,"
                " waiting, reference_samples) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                " RETURNING id"),
            {r.uid, r.serial, r.attempt,
             r.moduleId ? QVariant(*r.moduleId) : QVariant(QMetaType::fromType<int>()), r.operatorName,
             r.host, r.port, RecordTime(r.start), RecordTime(r.end), r.durationMs(), Optional(r.reference),
             Optional(r.tolerance), UnitOutcomeText(r.result), r.reason, r.note,
             r.backup.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                : QString::fromUtf8(QJsonDocument(r.backup).toJson(QJsonDocument::Compact)),
             waiting ? 1 : 0, SamplesText(r.referenceSamples)}) ||
        !query.next())
        return abandon();
    const qint64 id = query.value(0).toLongLong();
    // Ends the RETURNING statement, its id having been read, before the query object is used for
    // the next one.
    query.finish();
    const QString stepSql =
        QStringLiteral("INSERT INTO steps (unit_id, seq, name, outcome, start, duration_ms,"
                       " detail) VALUES (?, ?, ?, ?, ?, ?, ?)");
    // seq counts from 1 and is half of the primary key; list() sorts by it to give the steps back
    // in the order they were run.
    for (qsizetype i = 0; i < r.steps.size(); ++i) {
        const UnitStep& step = r.steps[i];
        if (!single(stepSql, {id, qint64(i + 1), step.name, UnitOutcomeText(step.outcome),
                              RecordTime(step.start), step.ms, step.detail}))
            return abandon();
    }
    const QString valueSql =
        QStringLiteral("INSERT INTO unit_values (unit_id, stage, name, value) VALUES (?, ?, ?, ?)");
    // The stage names are the two the schema admits. Each value is stored as JSON text, so
    // numbers, strings and null share one text column and keep their type.
    for (const auto& [stage, values] : {std::pair{"found", &r.found}, std::pair{"left", &r.left}})
        for (auto it = values->begin(); it != values->end(); ++it)
            if (!single(valueSql, {id, QString::fromLatin1(stage), it.key(), JsonValueText(it.value())}))
                return abandon();
    if (!query.exec(QStringLiteral("COMMIT"))) return abandon();
    // Set only after the commit, so a failed append does not leave an id of a row that was rolled
    // back. The uid, attempt and note may have changed by then.
    r.id = id;
    return {};
}

Result<> UnitRecordStore::markSent(const QStringList& uids) {
    // An empty list returns before the write lock is taken.
    if (uids.isEmpty()) return {};
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (auto begun = beginWrite(); !begun) return begun;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE units SET waiting = 0 WHERE uid = ?"));
    // The statement is prepared once; after each exec() binding starts again at the first question
    // mark. A uid not in the store changes no row and is no failure, while an error undoes the
    // marks already made in this call.
    for (const QString& uid : uids) {
        query.addBindValue(uid);
        if (!query.exec()) {
            const QString why = query.lastError().text();
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            return fail(why);
        }
    }
    if (!query.exec(QStringLiteral("COMMIT"))) return fail(query.lastError().text());
    return {};
}

// Each term with a question mark adds its value in the same breath, because the values are bound
// by position. An empty filter gives empty text and so the whole table. Both time bounds are
// inclusive.
std::pair<QString, QVariantList> UnitRecordStore::where(const RecordFilter& f) const {
    QStringList terms;
    QVariantList bound;
    if (!f.serial.isEmpty()) terms << QStringLiteral("serial = ?"), bound << f.serial;
    if (f.result) terms << QStringLiteral("result = ?"), bound << UnitOutcomeText(*f.result);
    if (f.moduleId) terms << QStringLiteral("module_id = ?"), bound << *f.moduleId;
    if (f.since.isValid()) terms << QStringLiteral("start >= ?"), bound << RecordTime(f.since);
    if (f.until.isValid()) terms << QStringLiteral("start <= ?"), bound << RecordTime(f.until);
    if (f.waitingOnly) terms << QStringLiteral("waiting = 1");
    return {terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND ")),
            bound};
}

namespace {

// The newest first, and the page asked for. Both databases take a LIMIT and an OFFSET; only a LIMIT
// may stand alone in SQLite, so an offset alone comes with the largest one.
QString Page(const RecordFilter& f) {
    // The id decides between records with the same start; without it their order could differ from
    // one page to the next, and a record might show up twice or not at all.
    QString text = QStringLiteral(" ORDER BY start DESC, id DESC");
    // A limit of 0 is a real limit and gives no rows; only a negative one means no limit. Limit -1
    // with offset 20 becomes LIMIT 9223372036854775807 OFFSET 20.
    if (f.limit >= 0 || f.offset > 0)
        text += QStringLiteral(" LIMIT %1").arg(f.limit >= 0 ? f.limit : std::numeric_limits<qint64>::max());
    if (f.offset > 0) text += QStringLiteral(" OFFSET %1").arg(f.offset);
    return text;
}

} // namespace

// row is called while the query is still being read, so memory use does not grow with the number
// of records.
Result<> UnitRecordStore::forEach(const RecordFilter& filter,
                                  const std::function<bool(const UnitRecord&)>& row) {
    if (!isOpen()) return fail(RecordText::tr("未打开"));
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.setForwardOnly(true); // nothing kept behind the row being read
    const auto [terms, bound] = where(filter);
    query.prepare(QStringLiteral("SELECT %1 FROM units").arg(QLatin1String(SummaryColumns)) + terms +
                  Page(filter));
    for (const QVariant& value : bound)
        query.addBindValue(value);
    if (!query.exec()) return fail(query.lastError().text());
    while (query.next())
        if (!row(Summary(query))) break;
    // next() returns false at the end and on an error alike; the error tells them apart. Records
    // read before it have already been handed to row.
    if (query.lastError().isValid()) return fail(query.lastError().text());
    return {};
}

Result<qint64> UnitRecordStore::count(const RecordFilter& filter) {
    if (!isOpen()) return fail(RecordText::tr("未打开"));
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    const auto [terms, bound] = where(filter);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM units") + terms);
    for (const QVariant& value : bound)
        query.addBindValue(value);
    if (!query.exec() || !query.next()) return fail(query.lastError().text());
    return query.value(0).toLongLong();
}

// Steps and values are fetched for the whole page at once, by repeating the page's own selection
// as a subquery, and are then sorted to their records through a table of ids.
Result<QList<UnitRecord>> UnitRecordStore::list(const RecordFilter& filter) {
    QList<UnitRecord> records;
    if (!isOpen()) return fail(RecordText::tr("未打开"));
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const auto [terms, bound] = where(filter);
    // The order, limit and offset belong in the subquery too; with the filter alone it would fetch
    // the steps of records on other pages.
    const QString chosen = QStringLiteral("SELECT id FROM units") + terms + Page(filter);
    // The filter's question marks appear in each of the three statements, so its values are bound
    // anew for each.
    const auto run = [&](QSqlQuery& query, const QString& sql) {
        query.setForwardOnly(true);
        query.prepare(sql);
        for (const QVariant& value : bound)
            query.addBindValue(value);
        return query.exec();
    };
    QSqlQuery units(db), steps(db), values(db);
    if (!run(units, QStringLiteral("SELECT %1, backup, reference_samples FROM units")
                            .arg(QLatin1String(SummaryColumns)) +
                        terms + Page(filter)))
        return fail(units.lastError().text());
    // Maps a unit's id to its position in records. A position stays right while the list grows; a
    // pointer to an element might not.
    QHash<qint64, qsizetype> index;
    while (units.next()) {
        UnitRecord r = Summary(units);
        // Columns 15 and 16 follow the fifteen of SummaryColumns. NULL reads as empty text and
        // gives an empty object or array.
        r.backup = QJsonDocument::fromJson(units.value(15).toString().toUtf8()).object();
        for (const QJsonValue& sample : QJsonDocument::fromJson(units.value(16).toString().toUtf8()).array())
            r.referenceSamples.append(sample.toDouble());
        index.insert(r.id, records.size());
        records.append(r);
    }
    if (records.isEmpty()) return records;
    if (!run(steps, QStringLiteral("SELECT unit_id, name, outcome, start, duration_ms, detail FROM steps"
                                   " WHERE unit_id IN (%1) ORDER BY unit_id, seq")
                        .arg(chosen)))
        return fail(steps.lastError().text());
    // Rows of a unit that the first query did not return, for instance one added since, find no
    // entry in the index and are passed over.
    while (steps.next())
        if (const auto at = index.find(steps.value(0).toLongLong()); at != index.end())
            records[*at].steps.append(
                {steps.value(1).toString(),
                 UnitOutcomeOfText(steps.value(2).toString()).value_or(UnitOutcome::Aborted),
                 FromRecordTime(steps.value(3).toString()), steps.value(4).toLongLong(),
                 steps.value(5).toString()});
    if (!run(values,
             QStringLiteral("SELECT unit_id, stage, name, value FROM unit_values WHERE unit_id IN (%1)")
                 .arg(chosen)))
        return fail(values.lastError().text());
    // Anything but "found" goes to left, which is enough because the schema admits only the two
    // stages.
    while (values.next())
        if (const auto at = index.find(values.value(0).toLongLong()); at != index.end())
            (values.value(1).toString() == QLatin1String("found") ? records[*at].found : records[*at].left)
                .insert(values.value(2).toString(), TextValue(values.value(3).toString()));
    return records;
}

// Needs no open store. Compact JSON writes line breaks inside strings as escapes, so the one at
// the end is the only one and each line is a whole record.
Result<> AppendRecordLine(const QString& path, const UnitRecord& record) {
    QFile file(path);
    // One write of the whole line to a file opened for appending: a record is whole or absent.
    const QByteArray line = QJsonDocument(UnitRecordJson(record)).toJson(QJsonDocument::Compact) + '\n';
    // Cleared so that the message below cannot carry an error number left by an earlier call.
    errno = 0;
    // Unbuffered hands the line to the system in the write itself instead of collecting it in Qt's
    // buffer. A write of fewer bytes than the line counts as a failure.
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) &&
        file.write(line) == line.size() && file.flush())
        return {};
    return Failure{QStringLiteral("%1: %2").arg(path, FileFailureText(file, errno))};
}
