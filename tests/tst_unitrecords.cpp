// The unit records' store on SQLite: a record comes back whole, the filters, pages and order, a
// store of the previous version upgraded in place, a newer one refused, a record that cannot be
// written leaves nothing, the attempt and the shared module ID told at append time, a resend kept
// once, a schema that several processes create at once, and the chain to the spool file and back.
#include "record/RecordKeeper.h"
#include "record/UnitRecords.h"

#include <QJsonArray>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

UnitRecord Sample(const QString& serial, const QString& result, const QDateTime& start, int moduleId = 4711) {
    UnitRecord r;
    r.serial = serial;
    r.operatorName = QStringLiteral("李工");
    r.host = QStringLiteral("bench-2");
    r.port = QStringLiteral("COM3");
    r.moduleId = moduleId;
    r.start = start;
    r.end = start.addMSecs(2345);
    r.steps = {{"find", UnitOutcome::Pass, start, 12, QStringLiteral("站 1，9600 波特")},
               {"calibrate", result == "pass" ? UnitOutcome::Pass : UnitOutcome::Fail, start.addMSecs(40),
                1800, QStringLiteral("CH3")}};
    r.found = {{"station", 1}, {"offsets", QJsonArray{0, 0.25, -1.5, 0, 0, 0, 0, 0}}};
    r.left = {{"station", 5}, {"module_temperature", QJsonValue()}};
    r.reference = 25;
    r.tolerance = 0.2;
    r.result = UnitResultOfText(result).value();
    r.reason = result == "pass" ? QString() : QStringLiteral("CH3 传感器故障");
    r.backup = {{"format", "krt6080e-backup"}, {"version", 2}};
    return r;
}

QDateTime At(int hour, int minute = 0) {
    return QDateTime(QDate(2026, 12, 31), QTime(hour, minute), Qt::UTC);
}

QStringList Serials(UnitRecordStore& store, const RecordFilter& filter) {
    QStringList serials;
    const auto listed =
        store.forEach(filter, [&](const UnitRecord& r) { return serials.append(r.serial), true; });
    if (!listed) serials.append(listed.why()); // no list compares equal then
    return serials;
}

// A statement run on the file by a connection of its own (as another program would).
bool Outside(const QString& path, const QString& sql) {
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "outside");
        db.setDatabaseName(path);
        ok = db.open() && QSqlQuery(db).exec(sql);
    }
    QSqlDatabase::removeDatabase("outside");
    return ok;
}

} // namespace

class tst_unitrecords : public QObject {
    Q_OBJECT

private slots:
    void roundTrip();
    void filtersAndOrder_data();
    void filtersAndOrder();
    void attemptAndSharedId();
    void resendKeptOnce();
    void previousVersionUpgraded();
    void newerSchemaRefused();
    void failedWriteLeavesNothing();
    void schemaCreatedOnceByMany();
    void lockedStoreSpoolsAndTakesBack();
    void jsonLineIsOneLine();
};

void tst_unitrecords::roundTrip() {
    QTemporaryDir dir;
    UnitRecordStore store;
    const auto opened = store.open(dir.filePath("sub/records.sqlite")); // folder made
    QVERIFY2(opened, qPrintable(opened.why()));
    UnitRecord written = Sample("SN-1", "fail", QDateTime(QDate(2026, 12, 31), QTime(8, 0, 0, 125), Qt::UTC));
    const auto appended = store.append(written);
    QVERIFY2(appended, qPrintable(appended.why()));
    QVERIFY(written.id > 0);
    QCOMPARE(written.uid.size(), 36); // a UUID made on the bench
    QCOMPARE(written.attempt, 1);
    const QList<UnitRecord> read = store.list({}).value_or({});
    QCOMPARE(read.size(), 1);
    QCOMPARE(UnitRecordJson(read[0]), UnitRecordJson(written));
    QCOMPARE(UnitRecordJson(read[0])["start"].toString(), QStringLiteral("2026-12-31T08:00:00.125Z"));
    QCOMPARE(read[0].durationMs(), 2345);
    // The spool's form of a record reads back as the same record.
    const auto back = UnitRecordFromJson(UnitRecordJson(written));
    QVERIFY(back);
    QCOMPARE(UnitRecordJson(*back), UnitRecordJson(written));
    QVERIFY(!UnitRecordFromJson(QJsonObject{{"serial", "X"}}));
    QCOMPARE(UnitRecordJson(written)["result"].toString(), QStringLiteral("fail"));
    QCOMPARE(UnitRecordJson(written)["steps"].toArray().last()["outcome"].toString(), QStringLiteral("fail"));
    // A line whose result or step outcome names no outcome is no record.
    for (const auto& [key, wrong] :
         {std::pair{"result", "FAIL"}, std::pair{"result", "skipped"}, std::pair{"outcome", "maybe"}}) {
        QJsonObject json = UnitRecordJson(written);
        if (QLatin1String(key) == "result") {
            json["result"] = wrong;
        } else {
            QJsonArray steps = json["steps"].toArray();
            QJsonObject step = steps.last().toObject();
            step["outcome"] = wrong;
            steps.replace(steps.size() - 1, step);
            json["steps"] = steps;
        }
        QVERIFY2(!UnitRecordFromJson(json), wrong);
    }
}

// Newest first; the serial, the result, the module ID and the time bounds (on the start, both ends
// included); the page.
void tst_unitrecords::filtersAndOrder_data() {
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("moduleId"); // -1 none
    QTest::addColumn<int>("since");    // hour of the day, -1 none
    QTest::addColumn<int>("until");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QStringList>("expected"); // serials, newest first
    QTest::newRow("all") << QString() << QString() << -1 << -1 << -1 << -1 << 0
                         << QStringList{"C", "B", "A", "A"};
    QTest::newRow("serial") << "A" << QString() << -1 << -1 << -1 << -1 << 0 << QStringList{"A", "A"};
    QTest::newRow("result") << QString() << "aborted" << -1 << -1 << -1 << -1 << 0 << QStringList{"B"};
    QTest::newRow("module id") << QString() << QString() << 12 << -1 << -1 << -1 << 0
                               << QStringList{"C", "A"};
    QTest::newRow("since, inclusive")
        << QString() << QString() << -1 << 10 << -1 << -1 << 0 << QStringList{"C", "B"};
    QTest::newRow("until, inclusive")
        << QString() << QString() << -1 << -1 << 10 << -1 << 0 << QStringList{"B", "A", "A"};
    QTest::newRow("serial and result") << "A"
                                       << "pass" << -1 << -1 << -1 << -1 << 0 << QStringList{"A"};
    QTest::newRow("limit") << QString() << QString() << -1 << -1 << -1 << 2 << 0 << QStringList{"C", "B"};
    QTest::newRow("limit and offset")
        << QString() << QString() << -1 << -1 << -1 << 2 << 1 << QStringList{"B", "A"};
    QTest::newRow("offset alone") << QString() << QString() << -1 << -1 << -1 << -1 << 3 << QStringList{"A"};
    QTest::newRow("offset past the end")
        << QString() << QString() << -1 << -1 << -1 << 5 << 9 << QStringList{};
}

void tst_unitrecords::filtersAndOrder() {
    QFETCH(QString, serial);
    QFETCH(QString, result);
    QFETCH(int, moduleId);
    QFETCH(int, since);
    QFETCH(int, until);
    QFETCH(int, limit);
    QFETCH(int, offset);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    UnitRecordStore store;
    QVERIFY(store.open(dir.filePath("records.sqlite")));
    for (auto [name, outcome, hour, id] : {std::tuple{"A", "pass", 8, 12}, std::tuple{"B", "aborted", 10, 7},
                                           std::tuple{"A", "fail", 9, 7}, std::tuple{"C", "pass", 11, 12}}) {
        UnitRecord r = Sample(name, outcome, At(hour), id);
        QVERIFY(store.append(r));
    }
    RecordFilter filter;
    filter.serial = serial;
    if (!result.isEmpty()) filter.result = UnitResultOfText(result);
    if (moduleId >= 0) filter.moduleId = moduleId;
    if (since >= 0) filter.since = At(since);
    if (until >= 0) filter.until = At(until);
    filter.limit = limit;
    filter.offset = offset;
    QCOMPARE(Serials(store, filter), expected);
    QStringList whole; // the whole records' query takes the same filter and page
    for (const UnitRecord& r : store.list(filter).value_or({})) {
        QCOMPARE(r.steps.size(), 2);
        QCOMPARE(r.left["station"].toInt(), 5);
        whole.append(r.serial);
    }
    QCOMPARE(whole, expected);
    filter.limit = -1;
    filter.offset = 0;
    QCOMPARE(store.count(filter).value_or(-1), qint64(Serials(store, filter).size()));
}

// A serial met before: which attempt this is. A module ID recorded under another serial: a note
// naming it, the record kept all the same.
void tst_unitrecords::attemptAndSharedId() {
    QTemporaryDir dir;
    UnitRecordStore store;
    QVERIFY(store.open(dir.filePath("records.sqlite")));
    UnitRecord first = Sample("KRT-0101", "fail", At(8), 4711),
               second = Sample("KRT-0101", "pass", At(9), 4711),
               other = Sample("KRT-0102", "pass", At(10), 4711),
               alone = Sample("KRT-0103", "pass", At(11), 99);
    for (UnitRecord* r : {&first, &second, &other, &alone}) {
        const auto appended = store.append(*r);
        QVERIFY2(appended, qPrintable(appended.why()));
    }
    QCOMPARE(first.attempt, 1);
    QCOMPARE(second.attempt, 2);
    QCOMPARE(first.note, QString());
    QCOMPARE(second.note, QString()); // its own serial is not another
    QCOMPARE(other.attempt, 1);
    QVERIFY2(other.note.contains(QStringLiteral("KRT-0101")) && other.note.contains(QStringLiteral("4711")),
             qPrintable(other.note));
    QCOMPARE(alone.note, QString());
    const QList<UnitRecord> read = store.list({}).value_or({});
    QCOMPARE(read[1].note, other.note); // kept in the record
    QCOMPARE(read[2].attempt, 2);
}

// A record sent again (its acknowledgement lost) is the same record: kept once, its id given back.
void tst_unitrecords::resendKeptOnce() {
    QTemporaryDir dir;
    UnitRecordStore store;
    QVERIFY(store.open(dir.filePath("records.sqlite")));
    UnitRecord r = Sample("SN-1", "pass", At(8));
    QVERIFY(store.append(r));
    UnitRecord again = r;
    again.id = 0;
    QVERIFY(store.append(again));
    QCOMPARE(again.id, r.id);
    QCOMPARE(again.attempt, 1);
    QCOMPARE(store.count({}).value_or(-1), 1);
}

// A store written by the previous version of the tool (tests/fixtures/records-v1.sqlite, made by that
// version's own code) opens, is upgraded in place, keeps every record, and takes new ones.
void tst_unitrecords::previousVersionUpgraded() {
    QTemporaryDir dir;
    const QString path = dir.filePath("records.sqlite");
    QVERIFY(QFile::copy(QStringLiteral(KRT_FIXTURES "/records-v1.sqlite"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    UnitRecordStore store;
    const auto opened = store.open(path);
    QVERIFY2(opened, qPrintable(opened.why()));
    const QList<UnitRecord> read = store.list({}).value_or({});
    QCOMPARE(read.size(), 5);
    QCOMPARE(read[0].serial, QStringLiteral("KRT-0104"));
    QVERIFY(!read[0].moduleId);
    QCOMPARE(read[1].serial, QStringLiteral("KRT-0101"));
    QCOMPARE(read[1].attempt, 2); // counted for the records that were there
    QCOMPARE(read[4].attempt, 1);
    QCOMPARE(read[1].operatorName, QStringLiteral("李工"));
    QCOMPARE(read[1].steps.size(), 2);
    QCOMPARE(read[1].left["offsets"].toArray().at(0).toDouble(), 0.3);
    QCOMPARE(read[1].backup["id"].toInt(), 4711);
    RecordFilter byId;
    byId.moduleId = 4711;
    QCOMPARE(Serials(store, byId), (QStringList{"KRT-0101", "KRT-0102", "KRT-0101"}));
    UnitRecord next = Sample("KRT-0101", "pass", At(12));
    QVERIFY(store.checkWritable());
    const auto appended = store.append(next);
    QVERIFY2(appended, qPrintable(appended.why()));
    QCOMPARE(next.attempt, 3);
    QVERIFY(next.note.contains(QStringLiteral("KRT-0102")));
    {
        UnitRecordStore again; // and opened once more: already the newest version
        QVERIFY(again.open(path));
        QCOMPARE(again.count({}).value_or(-1), 6);
    }
    QVERIFY(Outside(path, "SELECT 1 FROM schema_version WHERE version = 2"));
}

void tst_unitrecords::newerSchemaRefused() {
    QTemporaryDir dir;
    const QString path = dir.filePath("records.sqlite");
    {
        UnitRecordStore store;
        QVERIFY(store.open(path));
    }
    QVERIFY(Outside(path, "UPDATE schema_version SET version = 3"));
    UnitRecordStore store;
    const auto opened = store.open(path);
    QVERIFY(!opened);
    QVERIFY2(opened.why().contains(QStringLiteral("版本 3")), qPrintable(opened.why()));
}

// A step the database refuses (an outcome no step may have), written after the unit's own row, rolls
// the whole record back.
void tst_unitrecords::failedWriteLeavesNothing() {
    QTemporaryDir dir;
    UnitRecordStore store;
    QVERIFY(store.open(dir.filePath("records.sqlite")));
    UnitRecord bad = Sample("SN-X", "pass", QDateTime::currentDateTimeUtc());
    bad.steps.last().outcome = static_cast<UnitOutcome>(99); // no outcome's text: the database refuses it
    const auto appended = store.append(bad);
    QVERIFY(!appended);
    QVERIFY(!appended.why().isEmpty());
    QCOMPARE(store.list({}).value_or({}).size(), 0);
    UnitRecord good = Sample("SN-Y", "pass", QDateTime::currentDateTimeUtc());
    QVERIFY(store.append(good));
    QCOMPARE(store.list({}).value_or({}).size(), 1);
    QCOMPARE(good.attempt, 1); // the refused one left no trace to count
}

// Several processes open a store that does not exist yet at the same moment: each opens it, and each
// one's record is there.
void tst_unitrecords::schemaCreatedOnceByMany() {
    QTemporaryDir dir;
    const QString path = dir.filePath("records.sqlite");
    QList<QProcess*> children;
    for (int i = 0; i < 6; ++i) {
        auto* child = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("UNITRECORDS_CHILD", path);
        env.insert("UNITRECORDS_SERIAL", QStringLiteral("P-%1").arg(i));
        child->setProcessEnvironment(env);
        children.append(child);
    }
    for (QProcess* child : children)
        child->start(QCoreApplication::applicationFilePath(), QStringList{});
    for (QProcess* child : children) {
        QVERIFY(child->waitForFinished(60000));
        QVERIFY2(child->exitCode() == 0, child->readAllStandardError().constData());
    }
    UnitRecordStore store;
    QVERIFY(store.open(path));
    QStringList serials = Serials(store, {});
    serials.sort();
    QCOMPARE(serials, (QStringList{"P-0", "P-1", "P-2", "P-3", "P-4", "P-5"}));
}

// A store another program holds locked: the run does not start on it; a record that meets the lock
// later goes to the spool file, and the next run that can write the store takes it in, once.
void tst_unitrecords::lockedStoreSpoolsAndTakesBack() {
    QTemporaryDir dir;
    const QString path = dir.filePath("records.sqlite"), spool = dir.filePath("data/spool.jsonl");
    RecordKeeper keeper(path, dir.filePath("local.sqlite"), spool);
    const auto started = keeper.start();
    QVERIFY2(started, qPrintable(started.why()));
    UnitRecord stored = Sample("S-1", "pass", At(8));
    QCOMPARE(keeper.keep(stored).where, KeptRecord::Store);

    QSqlDatabase holder = QSqlDatabase::addDatabase("QSQLITE", "holder");
    holder.setDatabaseName(path);
    QVERIFY(holder.open());
    QVERIFY(QSqlQuery(holder).exec("BEGIN IMMEDIATE"));
    UnitRecord blocked = Sample("S-2", "pass", At(9));
    const KeptRecord kept = keeper.keep(blocked);
    QCOMPARE(kept.where, KeptRecord::Spool);
    QCOMPARE(kept.place, QFileInfo(spool).absoluteFilePath());
    QVERIFY2(kept.why.contains(QStringLiteral("locked")), qPrintable(kept.why));
    const QString line = UnitResultLine(blocked, kept);
    QVERIFY2(line.startsWith(QStringLiteral("S-2\tSPOOLED\t")) && line.contains(kept.place),
             qPrintable(line));
    RecordKeeper second(path, dir.filePath("local.sqlite"), spool);
    QVERIFY(!second.start()); // locked: the run stops before any unit
    QVERIFY(QSqlQuery(holder).exec("ROLLBACK"));
    holder.close();
    QSqlDatabase::removeDatabase("holder");

    for (int run = 0; run < 2; ++run) { // the second run finds nothing left to take
        RecordKeeper next(path, dir.filePath("local.sqlite"), spool);
        const auto started = next.start();
        QVERIFY2(started, qPrintable(started.why()));
        QCOMPARE(next.notices().size(), 1 - run);
    }
    QVERIFY(!QFile::exists(spool));
    UnitRecordStore store;
    QVERIFY(store.open(path));
    QCOMPARE(Serials(store, {}), (QStringList{"S-2", "S-1"}));
    QCOMPARE(store.list({}).value_or({}).value(0).uid, blocked.uid);
}

void tst_unitrecords::jsonLineIsOneLine() {
    QTemporaryDir dir;
    const QString path = dir.filePath("records.jsonl");
    for (const char* serial : {"A", "B\nC"}) // a line break in a value stays escaped
        QVERIFY(AppendRecordLine(path, Sample(serial, "pass", QDateTime::currentDateTimeUtc())));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(QJsonDocument::fromJson(lines[1])["serial"].toString(), QStringLiteral("B\nC"));
    const auto appended = AppendRecordLine(dir.filePath("missing/records.jsonl"), Sample("D", "pass", {}));
    QVERIFY(!appended);
    QVERIFY(appended.why().contains(QStringLiteral("missing")));
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // Child mode: one process of schemaCreatedOnceByMany, opening the store and keeping one record.
    const QString child = qEnvironmentVariable("UNITRECORDS_CHILD");
    if (!child.isEmpty()) {
        UnitRecordStore store;
        UnitRecord r =
            Sample(qEnvironmentVariable("UNITRECORDS_SERIAL"), "pass", QDateTime::currentDateTimeUtc());
        Result<> done = store.open(child);
        if (done) done = store.checkWritable();
        if (done) done = store.append(r);
        if (done) return 0;
        std::fprintf(stderr, "%s\n", qPrintable(done.why()));
        return 1;
    }
    tst_unitrecords test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_unitrecords.moc"
