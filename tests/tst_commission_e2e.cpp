// krt6080e-cli commission and records as whole processes against simulated modules over
// pseudo-terminals: a unit that passes, fails, does not answer, is stopped by Ctrl-C or loses its
// line, each recorded; the records listed and filtered; the database read by an outside SQLite reader.
#include "CliRun.h"
#include "PtyPair.h"
#include "ServedLine.h"
#include "SimProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

namespace {

QStringList Com1(const QStringList& args) {
    return QStringList{"--port", "COM1"} + args;
}

// Offsets that make the model's channels read the given hundredths (frozen clock: they stay).
void ReadAs(ServedLine& line, const QMap<int, int>& hundredths) {
    for (auto it = hundredths.begin(); it != hundredths.end(); ++it) {
        const quint16 fine = quint16(0x3C + it.key() - 1), offset = quint16(0x1F4 + it.key() - 1);
        const int bare = qint16(line.word(fine)) - qint16(line.word(offset));
        line.module().Write(offset, quint16(it.value() - bare));
    }
}

// A query of the database by python3's sqlite3 module: the rows as tab-separated lines.
QStringList Sqlite(const QString& db, const QString& sql) {
    QProcess python;
    python.start(QStringLiteral("python3"), {"-c",
                                             "import sqlite3, sys\n"
                                             "for row in sqlite3.connect(sys.argv[1]).execute(sys.argv[2]):\n"
                                             "    print('\\t'.join(str(v) for v in row))\n",
                                             db, sql});
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return {"python3 failed: " + python.readAllStandardError()};
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

QJsonObject Json(const CliRun& run) {
    return QJsonDocument::fromJson(run.out.toUtf8()).object();
}

// A commission run as a process, so that a test can signal it or pull its line while it runs.
struct Running {
    QProcess process;
    QByteArray err;

    Running(const QString& ports, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KRT6080E_PORTS"), ports);
        process.setProcessEnvironment(env);
        process.setReadChannel(QProcess::StandardError); // the step lines
        process.start(CliRun::program(), args);
    }
    // Waits until stderr holds text (a step's line).
    bool waitFor(const QString& text) {
        while (!QString::fromUtf8(err).contains(text)) {
            if (!process.waitForReadyRead(10000)) return false;
            err += process.readAllStandardError();
        }
        return true;
    }
    int finish() {
        if (!process.waitForFinished(20000) || process.exitStatus() != QProcess::NormalExit) return -1;
        err += process.readAllStandardError();
        return process.exitCode();
    }
};

} // namespace

class tst_commission_e2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (CliRun::program().isEmpty() || SimProcess::program().isEmpty())
            QSKIP("KRT6080E_CLI or KRT6080E_SIM is not set: run through ctest");
        QVERIFY(dir_.isValid());
    }

    void passes();
    void finds_data();
    void finds();
    void fails_data();
    void fails();
    void abortedByCtrlC();
    void pulledCable();
    void killedLeavesWholeRecords();
    void serialsFromInput();
    void recordKeptWhereItCanBe();
    void recordsListAndFilter();

private:
    QString db(const char* name) const { return dir_.filePath(QString::fromLatin1(name) + ".sqlite"); }
    QTemporaryDir dir_;
};

// Found at station 3, 9600; left at station 5, 19200 and calibrated to the reference; the record in
// the database (read by another SQLite reader) and as a JSON line.
void tst_commission_e2e::passes() {
    ServedLine line({SimSettings{.station = 3}});
    ReadAs(line, {{1, 2470}, {2, 2520}, {5, 2498}});
    const QString database = db("passes"), lines = dir_.filePath("passes.jsonl");
    const CliRun run = CliRun::run(
        Com1({"commission", "--serial", "SN-0001", "--station", "5", "--baud", "19200", "--reference", "25",
              "--operator", "anna", "--db", database, "--record", lines, "--json"}),
        line.ports());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(line.module().Active().station, 5);
    QCOMPARE(line.module().BaudRate(), 19200);
    for (int ch = 0; ch < 8; ++ch)
        QVERIFY2(std::abs(qint16(line.word(quint16(0x3C + ch))) - 2500) <= 5,
                 qPrintable(QString::number(ch + 1)));
    for (const char* step : {"查找模块", "读取", "写入参数并重启", "校准", "备份"})
        QVERIFY2(run.err.contains(QString::fromUtf8(step)), step);

    QCOMPARE(Sqlite(database, "SELECT version FROM schema_version"), QStringList{"2"});
    QCOMPARE(Sqlite(database, "SELECT serial, result, operator, module_id, reference, tolerance FROM units"),
             QStringList{QStringLiteral("SN-0001\tpass\tanna\t%1\t25.0\t0.2").arg(line.word(0x21))});
    QCOMPARE(Sqlite(database, "SELECT name, outcome FROM steps ORDER BY seq"),
             (QStringList{"find\tpass", "read\tpass", "settings\tpass", "calibrate\tpass", "backup\tpass"}));
    QCOMPARE(Sqlite(database, "SELECT stage, value FROM unit_values WHERE name = 'station' ORDER BY stage"),
             (QStringList{"found\t3", "left\t5"}));

    QFile file(lines);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> records = file.readAll().split('\n');
    QCOMPARE(records.size(), 2); // one line and its end
    const QJsonObject record = QJsonDocument::fromJson(records[0]).object();
    QJsonObject unit = Json(run)["units"][0].toObject(); // the record, and where it was kept
    QCOMPARE(unit.take("stored").toString(), QStringLiteral("store"));
    QCOMPARE(unit.take("stored_in").toString(), QFileInfo(database).absoluteFilePath());
    QCOMPARE(record, unit);
    QCOMPARE(record["result"].toString(), QStringLiteral("pass"));
    QCOMPARE(record["backup"]["settings"]["station"].toInt(), 5);
    QCOMPARE(record["left"]["offsets"].toArray().size(), 8);
}

// The find step: one read per candidate rate, the likely rates first (9600, 19200, 115200, 38400), at
// station 0 unless --find-station; --find-baud and --find-station leave one read.
void tst_commission_e2e::finds_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QStringList>("probes"); // the find step's requests, in order
    const QString any = QStringLiteral("00 03 00 1E 00 01 E5 DD"),
                  seven = QStringLiteral("07 03 00 1E 00 01 E4 6A");
    QTest::newRow("search") << QStringList{} << QStringList{any, any, any, any};
    QTest::newRow("rate given") << QStringList{"--find-baud", "38400"} << QStringList{any};
    QTest::newRow("both given") << QStringList{"--find-baud", "38400", "--find-station", "7"}
                                << QStringList{seven};
}

void tst_commission_e2e::finds() {
    QFETCH(QStringList, args);
    QFETCH(QStringList, probes);
    ServedLine line({SimSettings{.station = 7, .baudCode = 7}}); // 38400
    const CliRun run = CliRun::run(
        Com1(QStringList{"commission", "--serial", "SN-R", "--verbose", "--db", db("finds")} + args),
        line.ports());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QString findStep = run.err.section(QStringLiteral("SN-R 查找模块"), 0, 0);
    QStringList sent;
    for (const QString& row : findStep.split(u'\n'))
        if (row.contains(QStringLiteral("发送: "))) sent.append(row.section(QStringLiteral("发送: "), 1));
    QCOMPARE(sent, probes);
    QVERIFY2(run.err.contains(QStringLiteral("查找模块: 通过")) &&
                 run.err.contains(QStringLiteral("站 7，38400 波特")),
             qPrintable(run.err));
}

// Each ending that is not a pass: exit 9, the record says why, with the steps up to the failure.
void tst_commission_e2e::fails_data() {
    QTest::addColumn<bool>("module"); // a module on the line at all
    QTest::addColumn<QList<int>>("faults");
    QTest::addColumn<QString>("step"); // the step that failed
    QTest::addColumn<QString>("reason");
    QTest::newRow("faulty sensor") << true << QList<int>{3} << "calibrate"
                                   << "CH3 传感器故障";
    QTest::newRow("no answer") << false << QList<int>{} << "find"
                               << "未找到模块";
}

void tst_commission_e2e::fails() {
    QFETCH(bool, module);
    QFETCH(QList<int>, faults);
    QFETCH(QString, step);
    QFETCH(QString, reason);
    ServedLine line({SimSettings{}}, faults);
    PtyPair empty;
    const QString ports = module ? line.ports() : QStringLiteral("1=") + empty.slavePath();
    const QString database = db(QTest::currentDataTag());
    const CliRun run = CliRun::run(Com1({"commission", "--serial", "SN-F", "--reference", "25", "--timeout",
                                         "30", "--db", database, "--json"}),
                                   ports);
    QCOMPARE(run.exitCode, 9);
    const QJsonObject unit = Json(run)["units"][0].toObject();
    QCOMPARE(unit["result"].toString(), QStringLiteral("fail"));
    QVERIFY2(unit["reason"].toString().contains(reason), qPrintable(unit["reason"].toString()));
    const QJsonArray steps = unit["steps"].toArray();
    QCOMPARE(steps.last()["name"].toString(), step);
    QCOMPARE(steps.last()["outcome"].toString(), QStringLiteral("fail"));
    QCOMPARE(Sqlite(database, "SELECT result FROM units"), QStringList{"fail"});
    QVERIFY2(run.out.contains(QStringLiteral("\"exit_code\": 9")), qPrintable(run.out));
}

// Ctrl-C in the middle of a unit: the record says "aborted", the exit code is 130 and the port opens
// again at once.
void tst_commission_e2e::abortedByCtrlC() {
    SimProcess sim({"--station", "4", "--seed", "3"});
    QVERIFY(sim.start());
    const QString ports = QStringLiteral("1=") + sim.devicePath(), database = db("aborted");
    Running run(ports, Com1({"commission", "--serial", "SN-C", "--reference", "25", "--tolerance", "5",
                             "--db", database}));
    QVERIFY2(run.waitFor(QStringLiteral("写入参数并重启")), run.err.constData());
    QCOMPARE(::kill(pid_t(run.process.processId()), SIGINT), 0);
    QCOMPARE(run.finish(), 130);
    QCOMPARE(Sqlite(database, "SELECT serial, result FROM units"), QStringList{"SN-C\taborted"});
    QCOMPARE(Sqlite(database, "SELECT outcome FROM steps ORDER BY seq DESC LIMIT 1"), QStringList{"aborted"});
    const CliRun next = CliRun::run(Com1({"--station", "4", "read", "id"}), ports);
    QVERIFY2(next.exitCode == 0, qPrintable(next.err));
}

// The line goes away while the unit is read: a failure, recorded, not a hang or a crash.
void tst_commission_e2e::pulledCable() {
    SimProcess sim({"--seed", "8"});
    QVERIFY(sim.start());
    const QString database = db("pulled");
    Running run(QStringLiteral("1=") + sim.devicePath(),
                Com1({"commission", "--serial", "SN-P", "--reference", "25", "--tolerance", "5", "--timeout",
                      "50", "--db", database}));
    QVERIFY2(run.waitFor(QStringLiteral("写入参数并重启")), run.err.constData());
    QCOMPARE(sim.stop(), 0);
    QCOMPARE(run.finish(), 9);
    QCOMPARE(Sqlite(database, "SELECT serial, result FROM units"), QStringList{"SN-P\tfail"});
}

// The tool killed as it writes a record (just after a unit's last step): every record in the
// database is whole, with all its steps and values, and the database is sound.
void tst_commission_e2e::killedLeavesWholeRecords() {
    ServedLine line({SimSettings{}});
    const QString database = db("killed");
    Running run(line.ports(), Com1({"commission", "--serial", "-", "--db", database}));
    run.process.write("K-1\nK-2\nK-3\n");
    QVERIFY2(run.waitFor(QStringLiteral("K-2 备份")), run.err.constData());
    run.process.kill();
    QVERIFY(run.process.waitForFinished(10000));
    QCOMPARE(Sqlite(database, "PRAGMA integrity_check"), QStringList{"ok"});
    const QStringList units = Sqlite(database, "SELECT serial, result FROM units ORDER BY id");
    QVERIFY2(units == QStringList{"K-1\tpass"} || units == (QStringList{"K-1\tpass", "K-2\tpass"}),
             qPrintable(units.join(u' ')));
    QCOMPARE(Sqlite(database, "SELECT COUNT(*) FROM units u WHERE (SELECT COUNT(*) FROM steps s WHERE "
                              "s.unit_id = u.id) != 5 OR NOT EXISTS (SELECT 1 FROM unit_values v WHERE "
                              "v.unit_id = u.id AND v.stage = 'left')"),
             QStringList{"0"});
}

// A scanner types serial numbers, one a line: one unit after another until the end of the input.
void tst_commission_e2e::serialsFromInput() {
    ServedLine line({SimSettings{}});
    // Without --db: the database in the user's data folder (the test's own XDG_DATA_HOME).
    const QString database =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/krt6080e/records.sqlite");
    QFile::remove(database);
    Running run(line.ports(), Com1({"commission", "--serial", "-"}));
    run.process.write("U-1\n\nU-2\r\n");
    run.process.closeWriteChannel();
    QCOMPARE(run.finish(), 0);
    QCOMPARE(Sqlite(database, "SELECT serial, result FROM units ORDER BY id"),
             (QStringList{"U-1\tpass", "U-2\tpass"}));
    const QStringList results =
        QString::fromUtf8(run.process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(results.size(), 2);
    QVERIFY(results[0].startsWith(QStringLiteral("U-1\tPASS\tID ")));
}

// A database that refuses the record (a trigger, as a full disk would): the record goes to the spool
// file, the JSON line is written all the same, the result line says where instead of PASS, and the
// run stops with the database named.
void tst_commission_e2e::recordKeptWhereItCanBe() {
    ServedLine line({SimSettings{}});
    const QString database = db("refusing"), lines = dir_.filePath("refusing.jsonl");
    QCOMPARE(CliRun::run(Com1({"commission", "--serial", "S-1", "--db", database}), line.ports()).exitCode,
             0);
    QCOMPARE(Sqlite(database,
                    "CREATE TRIGGER refuse BEFORE INSERT ON units BEGIN SELECT RAISE(ABORT, 'refused'); END"),
             QStringList{});
    Running run(line.ports(), Com1({"commission", "--serial", "-", "--db", database, "--record", lines}));
    run.process.write("S-2\nS-3\n");
    run.process.closeWriteChannel();
    QCOMPARE(run.finish(), 7);
    const QString err = QString::fromUtf8(run.err),
                  out = QString::fromUtf8(run.process.readAllStandardOutput());
    QVERIFY2(err.contains(database) && err.contains(QStringLiteral("refused")), qPrintable(err));
    QVERIFY2(out.startsWith(QStringLiteral("S-2\tSPOOLED\t")) &&
                 out.contains(QStringLiteral("records-spool.jsonl")),
             qPrintable(out));
    QFile file(lines);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> records = file.readAll().split('\n');
    QCOMPARE(records.size(), 2); // S-2 only: the run stopped after it
    QCOMPARE(QJsonDocument::fromJson(records[0])["serial"].toString(), QStringLiteral("S-2"));
    QCOMPARE(Sqlite(database, "SELECT serial FROM units"), QStringList{"S-1"});
}

// Three units recorded; the listing newest first, each filter, CSV, JSON and one unit's history.
void tst_commission_e2e::recordsListAndFilter() {
    ServedLine line({SimSettings{}});
    PtyPair empty;
    const QString database = db("listing");
    const QString good = line.ports(), none = QStringLiteral("1=") + empty.slavePath();
    QCOMPARE(CliRun::run(Com1({"commission", "--serial", "A", "--db", database}), good).exitCode, 0);
    QCOMPARE(CliRun::run(Com1({"commission", "--serial", "B", "--timeout", "20", "--db", database}), none)
                 .exitCode,
             9);
    QTest::qWait(20); // a later start time
    QCOMPARE(CliRun::run(Com1({"commission", "--serial", "A", "--db", database}), good).exitCode, 0);

    const auto list = [&](const QStringList& args) {
        const CliRun run = CliRun::run(QStringList{"records", "--db", database} + args, QString());
        QStringList rows;
        for (const QString& row : run.out.split(u'\n', Qt::SkipEmptyParts))
            rows.append(row.section(u'\t', 1, 2)); // serial and result
        return rows;
    };
    QCOMPARE(list({}), (QStringList{"A\tPASS", "B\tFAIL", "A\tPASS"}));
    QCOMPARE(list({"--serial", "A"}), (QStringList{"A\tPASS", "A\tPASS"}));
    QCOMPARE(list({"--result", "fail"}), QStringList{"B\tFAIL"});
    const QString tomorrow = QDate::currentDate().addDays(1).toString(Qt::ISODate);
    const CliRun later = CliRun::run({"records", "--db", database, "--since", tomorrow}, QString());
    QCOMPARE(later.out, QStringLiteral("没有符合条件的记录\n"));
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QCOMPARE(list({"--until", today}).size(), 3); // a date as --until: the whole day
    QCOMPARE(list({"--since", today, "--until", today, "--serial", "B"}), QStringList{"B\tFAIL"});
    const CliRun midnight =
        CliRun::run({"records", "--db", database, "--until", today + "T00:00"}, QString());
    QCOMPARE(midnight.out, QStringLiteral("没有符合条件的记录\n")); // a date and time is that moment

    const CliRun json = CliRun::run({"records", "--db", database, "--result", "pass", "--json"}, QString());
    const QJsonArray records = Json(json)["records"].toArray();
    QCOMPARE(records.size(), 2);
    QVERIFY(records[0]["start"].toString() > records[1]["start"].toString());

    const CliRun csv = CliRun::run({"records", "--csv", "--db", database}, QString());
    const QStringList rows = csv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows[0].startsWith(QStringLiteral("start,serial,result")));
    QCOMPARE(rows[2].section(u',', 1, 2), QStringLiteral("B,fail"));

    const CliRun show = CliRun::run({"records", "show", "A", "--db", database}, QString());
    QCOMPARE(show.exitCode, 0);
    QCOMPARE(show.out.count(QStringLiteral("\tfind\tpass\t")), 2);
    QVERIFY(show.out.contains(QStringLiteral("station=1")));
    QCOMPARE(CliRun::run({"records", "--db", dir_.filePath("absent.sqlite")}, QString()).exitCode, 7);
}

QTEST_GUILESS_MAIN(tst_commission_e2e)
#include "tst_commission_e2e.moc"
