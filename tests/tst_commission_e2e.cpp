// krt6080e-cli commission and records as whole processes against simulated modules over
// pseudo-terminals: a unit that passes, fails, does not answer, is stopped by Ctrl-C or loses its
// line, each recorded; the records listed and filtered; the database read by an outside SQLite reader.
#include "CliRun.h"
#include "PtyPair.h"
#include "ScriptedServer.h"
#include "ServedLine.h"
#include "SimProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/socket.h>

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

    // input: a file (a terminal's device) for standard input instead of a pipe.
    Running(const QString& ports, const QStringList& args, const QString& input = {},
            const QStringList& environment = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KRT6080E_PORTS"), ports);
        CliRun::apply(env, environment);
        process.setProcessEnvironment(env);
        if (!input.isEmpty()) process.setStandardInputFile(input);
        process.setReadChannel(QProcess::StandardError); // the step lines
        process.start(CliRun::program(), args);
    }
    // Waits until stderr holds text (a step's line).
    bool waitFor(const QString& text, int times = 1) {
        while (QString::fromUtf8(err).count(text) < times) {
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
    void stationOnATerminal();
    void referenceFromCommand_data();
    void referenceFromCommand();
    void referenceKeptInRecord();
    void operatorIsTheLoginName();
    void invalidSerialFromInput();
    void serverClosesDuringFind();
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
    // One module: K-2 is refused as not swapped once its ID is read, its last step.
    QVERIFY2(run.waitFor(QStringLiteral("K-2 读取")), run.err.constData());
    run.process.kill();
    QVERIFY(run.process.waitForFinished(10000));
    QCOMPARE(Sqlite(database, "PRAGMA integrity_check"), QStringList{"ok"});
    const QStringList units = Sqlite(database, "SELECT serial, result FROM units ORDER BY id");
    QVERIFY2(units == QStringList{"K-1\tpass"} || units == (QStringList{"K-1\tpass", "K-2\tfail"}),
             qPrintable(units.join(u' ')));
    QCOMPARE(Sqlite(database,
                    "SELECT COUNT(*) FROM units u WHERE (SELECT COUNT(*) FROM steps s WHERE "
                    "s.unit_id = u.id) != CASE u.result WHEN 'pass' THEN 5 ELSE 2 END OR (u.result "
                    "= 'pass' AND NOT EXISTS (SELECT 1 FROM unit_values v WHERE v.unit_id = u.id AND "
                    "v.stage = 'left'))"),
             QStringList{"0"});
}

// A scanner types serial numbers, one a line: one unit after another until the end of the input.
// The same module twice (the next label scanned before the unit was swapped) is refused.
void tst_commission_e2e::serialsFromInput() {
    ServedLine line({SimSettings{}});
    // Without --db: the database in the user's data folder (the test's own XDG_DATA_HOME).
    const QString database =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/krt6080e/records.sqlite");
    QFile::remove(database);
    Running run(line.ports(), Com1({"commission", "--serial", "-"}));
    run.process.write("U-1\n\nU-2\r\n");
    run.process.closeWriteChannel();
    QCOMPARE(run.finish(), 9);
    QCOMPARE(Sqlite(database, "SELECT serial, result FROM units ORDER BY id"),
             (QStringList{"U-1\tpass", "U-2\tfail"}));
    const QStringList results =
        QString::fromUtf8(run.process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(results.size(), 2);
    const QString id = QStringLiteral("ID %1").arg(line.word(0x21));
    QVERIFY(results[0].startsWith(QStringLiteral("U-1\tPASS\t") + id));
    QVERIFY2(results[1].startsWith(QStringLiteral("U-2\tFAIL\t") + id) &&
                 results[1].contains(QStringLiteral("模块未更换：%1 与上一个模块相同").arg(id)),
             qPrintable(results[1]));
    QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("1 个模块未通过，1 个通过")),
             run.err.constData());
}

namespace {

// A module put on the bench (its rate the one the find step reads at) or taken off it (another).
void Move(SimModule& module, int baudCode) {
    module.Write(0x1F, quint16(baudCode));
    module.Restart();
}

} // namespace

// The station at a terminal: a prompt for each serial number, a wait for the module to answer, and
// after each result a wait for the unit to be removed. A unit put back unchanged is refused.
void tst_commission_e2e::stationOnATerminal() {
    // Two modules on the line; the bench is the one at 9600 (--find-baud), off the bench is 4800.
    ServedLine line({SimSettings{}, SimSettings{.baudCode = 4}});
    QVERIFY(line.word(0x21, 0) != line.word(0x21, 1));
    auto terminal = std::make_unique<PtyPair>();
    QVERIFY(terminal->isValid());
    Running run(line.ports(),
                Com1({"commission", "--serial", "-", "--find-baud", "9600", "--timeout", "50", "--db",
                      db("terminal")}),
                terminal->slavePath());
    const QString prompt = QStringLiteral("连接模块并扫描其序列号: ");
    QVERIFY2(run.waitFor(prompt), run.err.constData());
    terminal->write("T-1\n");
    QVERIFY2(run.waitFor(QStringLiteral("请取下模块 T-1…")), run.err.constData());
    QTest::qWait(500);
    QCOMPARE(QString::fromUtf8(run.err).count(prompt), 1); // the unit is still there
    Move(line.module(0), 4);
    QVERIFY2(run.waitFor(prompt, 2), run.err.constData());

    terminal->write("T-2\n"); // scanned before the unit is connected
    QVERIFY2(run.waitFor(QStringLiteral("等待模块应答…")), run.err.constData());
    Move(line.module(1), 5);
    QVERIFY2(run.waitFor(QStringLiteral("请取下模块 T-2…")), run.err.constData());
    Move(line.module(1), 4);
    QVERIFY2(run.waitFor(prompt, 3), run.err.constData());

    Move(line.module(1), 5); // the same unit again
    terminal->write("T-3\n");
    QVERIFY2(run.waitFor(QStringLiteral("请取下模块 T-3…")), run.err.constData());
    Move(line.module(1), 4);
    QVERIFY2(run.waitFor(prompt, 4), run.err.constData());
    terminal.reset(); // the terminal goes away: the end of the input
    QCOMPARE(run.finish(), 9);
    const QStringList results =
        QString::fromUtf8(run.process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(results.size(), 3);
    QVERIFY2(results[0].startsWith(QStringLiteral("T-1\tPASS\tID %1").arg(line.word(0x21, 0))),
             qPrintable(results[0]));
    QVERIFY2(results[1].startsWith(QStringLiteral("T-2\tPASS\tID %1").arg(line.word(0x21, 1))),
             qPrintable(results[1]));
    QVERIFY2(results[2].startsWith(QStringLiteral("T-3\tFAIL")) &&
                 results[2].contains(QStringLiteral("模块未更换")),
             qPrintable(results[2]));
}

// The reference from an instrument's command: one that fails, hangs or prints no number ends the
// calibration with its reason, exit 8, and the module's offsets as they were.
void tst_commission_e2e::referenceFromCommand_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("a number among words") << "printf \"T=+25.00 C\\n\"" << 0 << QString();
    QTest::newRow("fails") << "false" << 8 << "参考温度命令 \"false\" 失败，退出码 1";
    QTest::newRow("hangs") << "sleep 30" << 8 << "参考温度命令 \"sleep 30\" 在 5 秒内没有结束，已终止";
    QTest::newRow("no number") << "echo no-reading" << 8
                               << "参考温度命令 \"echo no-reading\" 的输出中没有数: \"no-reading\"";
    QTest::newRow("not there") << "/nonexistent/thermometer" << 8 << "无法启动";
    // A shell only where the user writes one: here the reference fails after the offsets were
    // written, and the old ones go back.
    QTest::newRow("fails after the write")
        << "sh -c \"n=$(cat count 2>/dev/null || echo 0); echo $((n+1)) > count; [ $n -lt 5 ] && echo 25\""
        << 8 << "已写回原偏移值";
}

void tst_commission_e2e::referenceFromCommand() {
    QFETCH(QString, command);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    ServedLine line({SimSettings{}});
    ReadAs(line, {{1, 2470}, {2, 2520}});
    QList<quint16> offsets;
    for (quint16 reg = 0x1F4; reg < 0x1FC; ++reg)
        offsets.append(line.word(reg));
    QTemporaryDir work;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRT6080E_PORTS"), line.ports());
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work.path());
    process.start(CliRun::program(), Com1({"calibrate", "--reference-from", command, "--json"}));
    QVERIFY(process.waitForFinished(30000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), exitCode);
    if (exitCode == 0) {
        const QJsonObject json = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        QCOMPARE(json["reference_samples"].toArray().size(), 10); // five before and five after the write
        QCOMPARE(json["reference"].toDouble(), 25.0);
        QVERIFY(std::abs(qint16(line.word(0x3C)) - 2500) <= 2);
        return;
    }
    QVERIFY2(err.contains(message), qPrintable(err));
    for (quint16 reg = 0x1F4; reg < 0x1FC; ++reg)
        QCOMPARE(line.word(reg), offsets[reg - 0x1F4]);
}

// commission keeps each reference sample in its record.
void tst_commission_e2e::referenceKeptInRecord() {
    ServedLine line({SimSettings{}});
    const QString lines = dir_.filePath("reference.jsonl");
    const CliRun run = CliRun::run(Com1({"commission", "--serial", "R-1", "--reference-from", "echo 24.50",
                                         "--record", lines, "--db", db("reference")}),
                                   line.ports());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QFile file(lines);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject record = QJsonDocument::fromJson(file.readLine()).object();
    QCOMPARE(record["reference"].toDouble(), 24.5);
    const QJsonArray samples = record["reference_samples"].toArray();
    QCOMPARE(samples.size(), 10);
    for (const QJsonValue& sample : samples)
        QCOMPARE(sample.toDouble(), 24.5);
    // The store keeps them as well.
    const CliRun show = CliRun::run({"records", "show", "R-1", "--json", "--db", db("reference")}, QString());
    QCOMPARE(show.exitCode, 0);
    const QJsonDocument shown = QJsonDocument::fromJson(show.out.toUtf8());
    const QJsonArray stored =
        (shown.isArray() ? shown.array() : shown["records"].toArray()).at(0)["reference_samples"].toArray();
    QCOMPARE(stored, samples);
}

// Without --operator the record names the system's login name, whatever $USER says.
void tst_commission_e2e::operatorIsTheLoginName() {
    ServedLine line({SimSettings{}});
    QProcess id;
    id.start(QStringLiteral("id"), {"-un"});
    QVERIFY(id.waitForFinished(5000));
    const QString login = QString::fromUtf8(id.readAllStandardOutput()).trimmed();
    const QString database = db("login");
    for (const QStringList& environment :
         {QStringList{"USER=someone-else"}, QStringList{"USER", "USERNAME"}}) {
        const CliRun run = CliRun::run(Com1({"commission", "--serial", "O-1", "--db", database, "--json"}),
                                       line.ports(), 60000, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(Json(run)["units"][0]["operator"].toString(), login);
    }
}

// A serial number from the scanner that is not valid UTF-8, or holds a control character, is
// refused before its unit is touched; the units before it are kept.
void tst_commission_e2e::invalidSerialFromInput() {
    ServedLine line({SimSettings{}});
    const QString database = db("invalid");
    for (const QByteArray& bad : {QByteArray("KRT-\xff\xfe"), QByteArray("KRT\t0002")}) {
        QFile::remove(database);
        Running run(line.ports(), Com1({"commission", "--serial", "-", "--db", database}));
        run.process.write("KRT-0001\n" + bad + "\nKRT-0003\n");
        run.process.closeWriteChannel();
        QCOMPARE(run.finish(), 2);
        QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("第 2 行: 序列号")), run.err.constData());
        QCOMPARE(Sqlite(database, "SELECT serial FROM units"), QStringList{"KRT-0001"});
    }
    // An argument with such bytes: a shell passes them on as they are.
    line.takeRequests();
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRT6080E_PORTS"), line.ports());
    shell.setProcessEnvironment(env);
    shell.start(QStringLiteral("sh"),
                {"-c", "exec \"$0\" --port COM1 commission --serial \"$(printf 'KRT-\\377')\" --db \"$1\"",
                 CliRun::program(), database});
    QVERIFY(shell.waitForFinished(20000));
    QCOMPARE(shell.exitCode(), 2);
    QVERIFY2(shell.readAllStandardError().contains("不是有效的 UTF-8"), "no message");
    QCOMPARE(line.takeRequests(), QList<QByteArray>()); // nothing sent for it
}

// A serial server that closes after part of a reply: the find step names the dropped connection,
// not "no answer at any rate".
void tst_commission_e2e::serverClosesDuringFind() {
    ScriptedServer server([](const ScriptedServer::Connection& c) {
        c.readUntil(QByteArray::fromHex("E5DD")); // the first probe, at station 0
        c.write(QByteArray::fromHex("010302"));
        ::shutdown(c.fd, SHUT_RDWR);
    });
    const CliRun run = CliRun::run(
        {"--port", server.url("tcp"), "commission", "--serial", "N-1", "--db", db("server"), "--json"},
        QString());
    QCOMPARE(run.exitCode, 9);
    const QString reason = Json(run)["units"][0]["reason"].toString();
    QVERIFY2(reason.contains(QStringLiteral("的连接已断开")) && !reason.contains(QStringLiteral("均无应答")),
             qPrintable(reason));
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
