// The unit records' database: a record comes back whole, the filters and the order, a database of a
// newer schema is refused rather than written into, and a record that cannot be written leaves nothing.
#include "record/UnitRecords.h"

#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

UnitRecord Sample(const QString& serial, const QString& result, const QDateTime& start) {
    UnitRecord r;
    r.serial = serial;
    r.operatorName = QStringLiteral("李工");
    r.host = QStringLiteral("bench-2");
    r.port = QStringLiteral("COM3");
    r.moduleId = 4711;
    r.start = start;
    r.end = start.addMSecs(2345);
    r.steps = {
        {"find", "pass", start, 12, QStringLiteral("站 1，9600 波特")},
        {"calibrate", result == "pass" ? "pass" : "fail", start.addMSecs(40), 1800, QStringLiteral("CH3")}};
    r.found = {{"station", 1}, {"offsets", QJsonArray{0, 0.25, -1.5, 0, 0, 0, 0, 0}}};
    r.left = {{"station", 5}, {"module_temperature", QJsonValue()}};
    r.reference = 25;
    r.tolerance = 0.2;
    r.result = result;
    r.reason = result == "pass" ? QString() : QStringLiteral("CH3 传感器故障");
    r.backup = {{"format", "krt6080e-backup"}, {"version", 2}};
    return r;
}

} // namespace

class tst_unitrecords : public QObject {
    Q_OBJECT

private slots:
    void roundTrip();
    void filtersAndOrder_data();
    void filtersAndOrder();
    void newerSchemaRefused();
    void failedWriteLeavesNothing();
    void jsonLineIsOneLine();
};

void tst_unitrecords::roundTrip() {
    QTemporaryDir dir;
    UnitRecordStore store;
    QVERIFY2(store.open(dir.filePath("sub/records.sqlite")), qPrintable(store.errorText())); // folder made
    UnitRecord written = Sample("SN-1", "fail", QDateTime(QDate(2026, 12, 31), QTime(8, 0, 0, 125), Qt::UTC));
    QVERIFY2(store.append(written), qPrintable(store.errorText()));
    QVERIFY(written.id > 0);
    const QList<UnitRecord> read = store.list({});
    QCOMPARE(read.size(), 1);
    QCOMPARE(UnitRecordJson(read[0]), UnitRecordJson(written));
    QCOMPARE(UnitRecordJson(read[0])["start"].toString(), QStringLiteral("2026-12-31T08:00:00.125Z"));
    QCOMPARE(read[0].durationMs(), 2345);
}

// Newest first; the serial, the result and the time bounds (the start, both ends included).
void tst_unitrecords::filtersAndOrder_data() {
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("since"); // hour of the day, -1 none
    QTest::addColumn<int>("until");
    QTest::addColumn<QStringList>("expected"); // serials, newest first
    QTest::newRow("all") << QString() << QString() << -1 << -1 << QStringList{"C", "B", "A", "A"};
    QTest::newRow("serial") << "A" << QString() << -1 << -1 << QStringList{"A", "A"};
    QTest::newRow("result") << QString() << "aborted" << -1 << -1 << QStringList{"B"};
    QTest::newRow("since, inclusive") << QString() << QString() << 10 << -1 << QStringList{"C", "B"};
    QTest::newRow("until, inclusive") << QString() << QString() << -1 << 10 << QStringList{"B", "A", "A"};
    QTest::newRow("serial and result") << "A"
                                       << "pass" << -1 << -1 << QStringList{"A"};
}

void tst_unitrecords::filtersAndOrder() {
    QFETCH(QString, serial);
    QFETCH(QString, result);
    QFETCH(int, since);
    QFETCH(int, until);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    UnitRecordStore store;
    QVERIFY(store.open(dir.filePath("records.sqlite")));
    const auto at = [](int hour) { return QDateTime(QDate(2026, 12, 31), QTime(hour, 0), Qt::UTC); };
    for (auto [name, outcome, hour] : {std::tuple{"A", "pass", 8}, std::tuple{"B", "aborted", 10},
                                       std::tuple{"A", "fail", 9}, std::tuple{"C", "pass", 11}}) {
        UnitRecord r = Sample(name, outcome, at(hour));
        QVERIFY(store.append(r));
    }
    QStringList serials;
    for (const UnitRecord& r : store.list(
             {serial, result, since < 0 ? QDateTime() : at(since), until < 0 ? QDateTime() : at(until)}))
        serials.append(r.serial);
    QCOMPARE(serials, expected);
}

void tst_unitrecords::newerSchemaRefused() {
    QTemporaryDir dir;
    const QString path = dir.filePath("records.sqlite");
    {
        UnitRecordStore store;
        QVERIFY(store.open(path));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "outside");
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("UPDATE schema_version SET version = 2"));
        db.close();
    }
    QSqlDatabase::removeDatabase("outside");
    UnitRecordStore store;
    QVERIFY(!store.open(path));
    QVERIFY2(store.errorText().contains(QStringLiteral("版本 2")), qPrintable(store.errorText()));
}

// A step the database refuses (an outcome no step may have), written after the unit's own row, rolls
// the whole record back.
void tst_unitrecords::failedWriteLeavesNothing() {
    QTemporaryDir dir;
    UnitRecordStore store;
    QVERIFY(store.open(dir.filePath("records.sqlite")));
    UnitRecord bad = Sample("SN-X", "pass", QDateTime::currentDateTimeUtc());
    bad.steps.last().outcome = QStringLiteral("maybe");
    QVERIFY(!store.append(bad));
    QVERIFY(!store.errorText().isEmpty());
    QCOMPARE(store.list({}).size(), 0);
    UnitRecord good = Sample("SN-Y", "pass", QDateTime::currentDateTimeUtc());
    QVERIFY(store.append(good));
    QCOMPARE(store.list({}).size(), 1);
}

void tst_unitrecords::jsonLineIsOneLine() {
    QTemporaryDir dir;
    const QString path = dir.filePath("records.jsonl");
    for (const char* serial : {"A", "B\nC"}) // a line break in a value stays escaped
        QVERIFY(AppendRecordLine(path, Sample(serial, "pass", QDateTime::currentDateTimeUtc()), nullptr));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(QJsonDocument::fromJson(lines[1])["serial"].toString(), QStringLiteral("B\nC"));
    QString error;
    QVERIFY(!AppendRecordLine(dir.filePath("missing/records.jsonl"), Sample("D", "pass", {}), &error));
    QVERIFY(error.contains(QStringLiteral("missing")));
}

QTEST_GUILESS_MAIN(tst_unitrecords)
#include "tst_unitrecords.moc"
