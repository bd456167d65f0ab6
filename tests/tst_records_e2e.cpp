// krt6080e-cli records on a store the test fills: the newest 50 by default with a line saying how many
// more, --limit and --offset, --id, the JSON document streamed whole, CSV cells a spreadsheet would run
// written as text (numbers left numbers), and control characters that would break the tab-separated
// list shown escaped.
#include "CliRun.h"
#include "record/UnitRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

UnitRecord Unit(const QString& serial, int minute, const QString& operatorName = QStringLiteral("anna")) {
    UnitRecord r;
    r.serial = serial;
    r.operatorName = operatorName;
    r.host = QStringLiteral("bench-1");
    r.port = QStringLiteral("COM1");
    r.moduleId = 100 + minute % 3;
    r.start = QDateTime(QDate(2026, 5, 4), QTime(8, 0), Qt::UTC).addSecs(minute * 60);
    r.end = r.start.addMSecs(1500);
    r.result = UnitOutcome::Pass;
    return r;
}

} // namespace

class tst_records_e2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (CliRun::program().isEmpty()) QSKIP("KRT6080E_CLI is not set: run through ctest");
        QVERIFY(dir_.isValid());
        many_ = dir_.filePath("many.sqlite");
        UnitRecordStore store;
        QVERIFY(store.open(many_));
        for (int i = 0; i < 120; ++i) {
            UnitRecord r = Unit(QStringLiteral("M-%1").arg(i, 3, 10, QLatin1Char('0')), i);
            QVERIFY(store.append(r));
        }
    }

    void pages_data();
    void pages();
    void jsonStreamedWhole();
    void csvCellsStayText();
    void controlCharactersEscaped();

private:
    QTemporaryDir dir_;
    QString many_;
};

void tst_records_e2e::pages_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("more"); // -1: no line about more
    QTest::newRow("default: the newest 50") << QStringList{} << "M-119" << 50 << 70;
    QTest::newRow("limit") << QStringList{"--limit", "10"} << "M-119" << 10 << 110;
    QTest::newRow("offset") << QStringList{"--offset", "100"} << "M-019" << 20 << -1;
    QTest::newRow("limit and offset") << QStringList{"--limit", "5", "--offset", "110"} << "M-009" << 5 << 5;
    QTest::newRow("module id") << QStringList{"--id", "101", "--limit", "100"} << "M-118" << 40 << -1;
    QTest::newRow("all of them") << QStringList{"--limit", "120"} << "M-119" << 120 << -1;
}

void tst_records_e2e::pages() {
    QFETCH(QStringList, args);
    QFETCH(QString, first);
    QFETCH(int, rows);
    QFETCH(int, more);
    const CliRun run = CliRun::run(QStringList{"records", "--db", many_} + args, QString());
    QCOMPARE(run.exitCode, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), rows);
    QCOMPARE(lines[0].section(u'\t', 1, 1), first);
    if (more < 0)
        QVERIFY2(!run.err.contains(QStringLiteral("更早")), qPrintable(run.err));
    else
        QVERIFY2(run.err.contains(QStringLiteral("还有 %1 条更早的记录").arg(more)), qPrintable(run.err));
}

// One JSON document, written as the rows are read; all rows unless a limit is given.
void tst_records_e2e::jsonStreamedWhole() {
    const CliRun run = CliRun::run({"records", "--db", many_, "--json"}, QString());
    QCOMPARE(run.exitCode, 0);
    QJsonParseError error;
    const QJsonObject root = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(root["command"].toString(), QStringLiteral("records"));
    QCOMPARE(root["count"].toInt(), 120);
    const QJsonArray records = root["records"].toArray();
    QCOMPARE(records.size(), 120);
    QCOMPARE(records[0]["serial"].toString(), QStringLiteral("M-119"));
    QCOMPARE(records[0]["start"].toString(), QStringLiteral("2026-05-04T09:59:00.000Z"));
    QCOMPARE(records[0]["duration_ms"].toInt(), 1500);
    QCOMPARE(records[0]["attempt"].toInt(), 1);
    QVERIFY(records[0]["reference"].isNull());
    const CliRun limited = CliRun::run({"records", "--db", many_, "--json", "--limit", "3"}, QString());
    QCOMPARE(QJsonDocument::fromJson(limited.out.toUtf8())["records"].toArray().size(), 3);
}

// OWASP's advice for CSV: a text cell that starts with =, +, -, @, a tab or a carriage return is
// written with a leading ', so that a spreadsheet shows it rather than runs it; numbers are numbers.
void tst_records_e2e::csvCellsStayText() {
    const QString db = dir_.filePath("csv.sqlite");
    {
        UnitRecordStore store;
        QVERIFY(store.open(db));
        const QStringList operators = {
            "=cmd|' /C calc'!A0", "+SUM(1+1)", "-2+3", "@A1", "\tTAB", "\rCR", "plain"};
        for (int i = 0; i < operators.size(); ++i) {
            UnitRecord r = Unit(QStringLiteral("C-%1").arg(i), i, operators[i]);
            r.reference = -5.25; // a negative number stays a number
            r.tolerance = 0.2;
            QVERIFY(store.append(r));
        }
    }
    const CliRun run = CliRun::run({"records", "--db", db, "--csv"}, QString());
    QCOMPARE(run.exitCode, 0);
    const QStringList rows = run.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 8);
    QCOMPARE(rows[0].section(u',', 4, 4), QStringLiteral("operator"));
    // Newest first: "plain" is row 1, the formula of C-0 the last row.
    const QStringList expected = {"plain",      "\"'\rCR\"",          "'\tTAB", "'@A1", "'-2+3",
                                  "'+SUM(1+1)", "'=cmd|' /C calc'!A0"};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(rows[i + 1].section(u',', 4, 4), expected[i]);
        QCOMPARE(rows[i + 1].section(u',', 8, 9), QStringLiteral("-5.25,0.2"));
    }
}

// A tab or a line break in a serial number (a record of an older version) would make another cell or
// another row of the list: shown as \t and \n.
void tst_records_e2e::controlCharactersEscaped() {
    const QString db = dir_.filePath("tabs.sqlite");
    {
        UnitRecordStore store;
        QVERIFY(store.open(db));
        UnitRecord r = Unit(QStringLiteral("A\tB\nC\\D\x01"), 0);
        QVERIFY(store.append(r));
    }
    const CliRun run = CliRun::run({"records", "--db", db}, QString());
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].section(u'\t', 1, 1), QStringLiteral("A\\tB\\nC\\\\D\\x01"));
    QCOMPARE(lines[0].section(u'\t', 2, 2), QStringLiteral("PASS"));
    const CliRun json = CliRun::run({"records", "--db", db, "--json"}, QString());
    QCOMPARE(QJsonDocument::fromJson(json.out.toUtf8())["records"][0]["serial"].toString(),
             QStringLiteral("A\tB\nC\\D\x01"));
}

QTEST_GUILESS_MAIN(tst_records_e2e)
#include "tst_records_e2e.moc"
