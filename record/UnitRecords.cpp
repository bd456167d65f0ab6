#include "record/UnitRecords.h"

#include "record/RecordText.h"
#include "record/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>
#include <atomic>
#include <cerrno>

namespace {

const char* const Schema[] = {
    "CREATE TABLE schema_version (version INTEGER NOT NULL)",
    "CREATE TABLE units (id INTEGER PRIMARY KEY, serial TEXT NOT NULL, module_id INTEGER, operator TEXT,"
    " host TEXT, port TEXT, start TEXT NOT NULL, end TEXT NOT NULL, duration_ms INTEGER NOT NULL,"
    " reference REAL, tolerance REAL, result TEXT NOT NULL CHECK (result IN ('pass', 'fail', 'aborted')),"
    " reason TEXT, backup TEXT)",
    "CREATE INDEX units_by_serial ON units (serial, start)",
    "CREATE INDEX units_by_start ON units (start)",
    "CREATE TABLE steps (unit_id INTEGER NOT NULL REFERENCES units (id), seq INTEGER NOT NULL,"
    " name TEXT NOT NULL, outcome TEXT NOT NULL CHECK (outcome IN ('pass', 'fail', 'skipped', 'aborted')),"
    " start TEXT NOT NULL, duration_ms INTEGER NOT NULL,"
    " detail TEXT, PRIMARY KEY (unit_id, seq))",
    "CREATE TABLE unit_values (unit_id INTEGER NOT NULL REFERENCES units (id), stage TEXT NOT NULL"
    " CHECK (stage IN ('found', 'left')), name TEXT NOT NULL, value TEXT NOT NULL,"
    " PRIMARY KEY (unit_id, stage, name))",
};

QVariant Optional(const std::optional<double>& value) {
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<double>());
}

QJsonValue TextValue(const QString& text) {
    return QJsonDocument::fromJson("[" + text.toUtf8() + "]").array().at(0);
}

QDateTime FromRecordTime(const QString& text) {
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

} // namespace

QString JsonValueText(const QJsonValue& value) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

QString RecordTime(const QDateTime& time) {
    return time.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QJsonObject UnitRecordJson(const UnitRecord& r) {
    QJsonArray steps;
    for (const UnitStep& step : r.steps)
        steps.append(QJsonObject{{"name", step.name},
                                 {"outcome", step.outcome},
                                 {"start", RecordTime(step.start)},
                                 {"duration_ms", step.ms},
                                 {"detail", step.detail}});
    const auto optional = [](const std::optional<double>& v) { return v ? QJsonValue(*v) : QJsonValue(); };
    QJsonArray referenceSamples;
    for (double sample : r.referenceSamples)
        referenceSamples.append(sample);
    return QJsonObject{{"serial", r.serial},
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
                       {"result", r.result},
                       {"reason", r.reason},
                       {"steps", steps},
                       {"found", r.found},
                       {"left", r.left},
                       {"backup", r.backup}};
}

QString UnitRecordStore::DefaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/records.sqlite");
}

UnitRecordStore::UnitRecordStore() {
    static std::atomic<int> count{0};
    connection_ = QStringLiteral("unit-records-%1").arg(++count);
}

UnitRecordStore::~UnitRecordStore() {
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

bool UnitRecordStore::fail(const QString& what, const QString& why) {
    error_ = QStringLiteral("%1: %2").arg(what, why);
    return false;
}

bool UnitRecordStore::open(const QString& path) {
    const QString what = RecordText::tr("记录数据库 %1").arg(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) // true for a folder that exists
        return fail(what, RecordText::tr("无法创建目录"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    if (!db.isValid()) return fail(what, RecordText::tr("没有 Qt 的 SQLite 驱动"));
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000")); // another bench writing
    if (!db.open()) return fail(what, db.lastError().text());
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) return fail(what, query.lastError().text());
    if (!db.transaction()) return fail(what, db.lastError().text());
    int version = 0;
    if (query.exec(QStringLiteral("SELECT version FROM schema_version")) && query.next())
        version = query.value(0).toInt();
    if (version == 0) {
        for (const char* statement : Schema)
            if (!query.exec(QString::fromLatin1(statement))) {
                db.rollback();
                return fail(what, query.lastError().text());
            }
        query.prepare(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"));
        query.addBindValue(SchemaVersion);
        if (!query.exec()) {
            db.rollback();
            return fail(what, query.lastError().text());
        }
    }
    if (!db.commit()) return fail(what, db.lastError().text());
    if (version > SchemaVersion)
        return fail(
            what,
            RecordText::tr("数据库版本 %1 比本工具新（本工具为版本 %2）").arg(version).arg(SchemaVersion));
    error_.clear();
    return true;
}

bool UnitRecordStore::append(UnitRecord& r) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    const QString what = RecordText::tr("记录数据库 %1").arg(db.databaseName());
    if (!db.isOpen()) return fail(what, RecordText::tr("未打开"));
    if (!db.transaction()) return fail(what, db.lastError().text());
    QSqlQuery query(db);
    const auto abandon = [&] {
        const QString why = query.lastError().text();
        db.rollback();
        return fail(what, why);
    };
    query.prepare(QStringLiteral(
        "INSERT INTO units (serial, module_id, operator, host, port, start, end, duration_ms, reference,"
        " tolerance, result, reason, backup) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(r.serial);
    query.addBindValue(r.moduleId ? QVariant(*r.moduleId) : QVariant(QMetaType::fromType<int>()));
    query.addBindValue(r.operatorName);
    query.addBindValue(r.host);
    query.addBindValue(r.port);
    query.addBindValue(RecordTime(r.start));
    query.addBindValue(RecordTime(r.end));
    query.addBindValue(r.durationMs());
    query.addBindValue(Optional(r.reference));
    query.addBindValue(Optional(r.tolerance));
    query.addBindValue(r.result);
    query.addBindValue(r.reason);
    query.addBindValue(r.backup.isEmpty()
                           ? QString()
                           : QString::fromUtf8(QJsonDocument(r.backup).toJson(QJsonDocument::Compact)));
    if (!query.exec()) return abandon();
    const qint64 id = query.lastInsertId().toLongLong();
    query.prepare(QStringLiteral("INSERT INTO steps (unit_id, seq, name, outcome, start, duration_ms, detail)"
                                 " VALUES (?, ?, ?, ?, ?, ?, ?)"));
    for (qsizetype i = 0; i < r.steps.size(); ++i) {
        const UnitStep& step = r.steps[i];
        for (const QVariant& value :
             {QVariant(id), QVariant(qint64(i + 1)), QVariant(step.name), QVariant(step.outcome),
              QVariant(RecordTime(step.start)), QVariant(step.ms), QVariant(step.detail)})
            query.addBindValue(value);
        if (!query.exec()) return abandon();
    }
    query.prepare(
        QStringLiteral("INSERT INTO unit_values (unit_id, stage, name, value) VALUES (?, ?, ?, ?)"));
    for (const auto& [stage, values] : {std::pair{"found", &r.found}, std::pair{"left", &r.left}})
        for (auto it = values->begin(); it != values->end(); ++it) {
            for (const QVariant& value : {QVariant(id), QVariant(QString::fromLatin1(stage)),
                                          QVariant(it.key()), QVariant(JsonValueText(it.value()))})
                query.addBindValue(value);
            if (!query.exec()) return abandon();
        }
    if (!db.commit()) return abandon();
    r.id = id;
    return true;
}

QList<UnitRecord> UnitRecordStore::list(const RecordFilter& filter) {
    QList<UnitRecord> records;
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.isOpen()) return records;
    QStringList where;
    QVariantList bound;
    if (!filter.serial.isEmpty()) where << QStringLiteral("serial = ?"), bound << filter.serial;
    if (!filter.result.isEmpty()) where << QStringLiteral("result = ?"), bound << filter.result;
    if (filter.since.isValid()) where << QStringLiteral("start >= ?"), bound << RecordTime(filter.since);
    if (filter.until.isValid()) where << QStringLiteral("start <= ?"), bound << RecordTime(filter.until);
    QSqlQuery units(db);
    units.prepare(
        QStringLiteral("SELECT id, serial, module_id, operator, host, port, start, end, reference,"
                       " tolerance, result, reason, backup FROM units") +
        (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
        QStringLiteral(" ORDER BY start DESC, id DESC"));
    for (const QVariant& value : bound)
        units.addBindValue(value);
    if (!units.exec()) {
        error_ = units.lastError().text();
        return records;
    }
    QSqlQuery steps(db), values(db);
    steps.prepare(QStringLiteral(
        "SELECT name, outcome, start, duration_ms, detail FROM steps WHERE unit_id = ? ORDER BY seq"));
    values.prepare(QStringLiteral("SELECT stage, name, value FROM unit_values WHERE unit_id = ?"));
    while (units.next()) {
        UnitRecord r;
        r.id = units.value(0).toLongLong();
        r.serial = units.value(1).toString();
        if (!units.value(2).isNull()) r.moduleId = units.value(2).toInt();
        r.operatorName = units.value(3).toString();
        r.host = units.value(4).toString();
        r.port = units.value(5).toString();
        r.start = FromRecordTime(units.value(6).toString());
        r.end = FromRecordTime(units.value(7).toString());
        if (!units.value(8).isNull()) r.reference = units.value(8).toDouble();
        if (!units.value(9).isNull()) r.tolerance = units.value(9).toDouble();
        r.result = units.value(10).toString();
        r.reason = units.value(11).toString();
        r.backup = QJsonDocument::fromJson(units.value(12).toString().toUtf8()).object();
        steps.addBindValue(r.id);
        if (steps.exec())
            while (steps.next())
                r.steps.append({steps.value(0).toString(), steps.value(1).toString(),
                                FromRecordTime(steps.value(2).toString()), steps.value(3).toLongLong(),
                                steps.value(4).toString()});
        values.addBindValue(r.id);
        if (values.exec())
            while (values.next())
                (values.value(0).toString() == QLatin1String("found") ? r.found : r.left)
                    .insert(values.value(1).toString(), TextValue(values.value(2).toString()));
        records.append(r);
    }
    return records;
}

bool AppendRecordLine(const QString& path, const UnitRecord& record, QString* error) {
    QFile file(path);
    // One write of the whole line to a file opened for appending: a record is whole or absent.
    const QByteArray line = QJsonDocument(UnitRecordJson(record)).toJson(QJsonDocument::Compact) + '\n';
    errno = 0;
    if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) &&
        file.write(line) == line.size() && file.flush())
        return true;
    if (error) *error = QStringLiteral("%1: %2").arg(path, FileFailureText(file, errno));
    return false;
}
