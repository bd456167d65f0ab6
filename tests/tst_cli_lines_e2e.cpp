// krt6080e-cli against the simulator on lines that behave like real ones: replies cut into pieces
// (a USB adapter's latency timer, a serial server's segments, a slow module), late replies, replies
// sent twice and a line that never goes quiet. A read either shows the module's true values with
// exit code 0 or fails; it never shows another request's value as its own.
#include "CliRun.h"
#include "SimProcess.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the simulator's module holds at power-up.
const QString TrueSettings = QStringLiteral("站地址: 1\n波特率: 9600\n校验: NONE\n停止位: 1.0\n");

// Longer than the latest reply of any test here.
constexpr int LateReplyGoneMs = 600;

struct Line {
    SimProcess sim;
    explicit Line(const QStringList& faults) : sim(QStringList{"--seed", "7"} + faults) {}
    bool start() { return sim.start(); }
    // A run once every reply of the run before has been sent.
    CliRun run(const QStringList& args, int timeoutMs = 60000) {
        QTest::qWait(LateReplyGoneMs);
        return runAtOnce(args, timeoutMs);
    }
    // A run right after the one before, its last reply perhaps still on its way.
    CliRun runAtOnce(const QStringList& args, int timeoutMs = 60000) {
        return CliRun::run(QStringList{"--port", "COM1"} + args, QStringLiteral("1=") + sim.devicePath(),
                           timeoutMs);
    }
};

int Sends(const CliRun& run) {
    return int(run.err.count(QStringLiteral("发送: ")));
}

} // namespace

class tst_cli_lines_e2e : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        if (CliRun::program().isEmpty() || SimProcess::program().isEmpty())
            QSKIP("KRT6080E_CLI or KRT6080E_SIM is not set: run through ctest");
    }

    // Each reply is taken whole at the first try, however it is cut.
    void replyInPiecesIsReadAtTheFirstTry_data() {
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("8 bytes, 16 ms") << QStringList{"--split", "8:16"};
        QTest::newRow("10 bytes, 40 ms") << QStringList{"--split", "10:40"};
        QTest::newRow("1 byte every 4 ms") << QStringList{"--byte-gap", "4"};
        QTest::newRow("wire rate, 8 bytes, 16 ms") << QStringList{"--wire-rate", "--split", "8:16"};
    }
    void replyInPiecesIsReadAtTheFirstTry() {
        QFETCH(QStringList, faults);
        Line line(faults);
        QVERIFY(line.start());
        const CliRun temps = line.run({"read", "temps", "--verbose"});
        QCOMPARE(temps.exitCode, 0);
        QCOMPARE(temps.out.count(u'\n'), 8);
        QCOMPARE(Sends(temps), 1);
        const CliRun settings = line.run({"read", "settings", "--verbose"});
        QCOMPARE(settings.exitCode, 0);
        QCOMPARE(settings.out, TrueSettings);
        QCOMPARE(Sends(settings), 4);
    }

    // A module that answers after the time-out: its reply is never taken for the retry's or for the
    // next register's. Part of the replies come in time (200-450 ms against 300 ms), so retries and
    // late replies meet on the line.
    void lateReplyIsNeverTakenForAnother_data() {
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("seed");
        QTest::newRow("330-550 ms") << "330-550"
                                    << "1";
        QTest::newRow("200-450 ms, seed 2") << "200-450"
                                            << "2";
        QTest::newRow("200-450 ms, seed 3") << "200-450"
                                            << "3";
        QTest::newRow("200-450 ms, seed 4") << "200-450"
                                            << "4";
    }
    void lateReplyIsNeverTakenForAnother() {
        QFETCH(QString, delay);
        QFETCH(QString, seed);
        Line line({"--delay", delay, "--seed", seed});
        QVERIFY(line.start());
        for (int run = 0; run < 2; ++run) {
            const CliRun settings = line.run({"read", "settings", "--timeout", "300", "--verbose"});
            QVERIFY2(settings.exitCode == 0 || settings.exitCode == 4, qPrintable(settings.err));
            if (settings.exitCode == 0)
                QCOMPARE(settings.out, TrueSettings);
            else
                QVERIFY2(settings.err.contains(QStringLiteral("无应答")), qPrintable(settings.err));
        }
        if (delay == QLatin1String("330-550")) {
            // Every reply is late: the wait learned in the runs before serves this one, which reads
            // right; so does one that waits long enough of its own.
            const CliRun learned = line.run({"read", "settings", "--timeout", "300"});
            QCOMPARE(learned.exitCode, 0);
            QCOMPARE(learned.out, TrueSettings);
            const CliRun patient = line.run({"read", "settings", "--timeout", "700"});
            QCOMPARE(patient.exitCode, 0);
            QCOMPARE(patient.out, TrueSettings);
        }
    }

    // A module that answers every request 500 ms late, in order (the time-out is 300 ms). A run that
    // gives up at once leaves its reply on the way, due while the next run's first request would wait
    // for its own; the run right after it waits that reply out and learns the wait from it, so its
    // backup holds the module's own values, each under its own register, as a patient run's.
    void lateReplyOfTheRunBeforeIsWaitedOut() {
        Line line({"--delay", "500"});
        QVERIFY(line.start());
        QTemporaryDir folder;
        const QString hasty = folder.filePath(QStringLiteral("hasty.json"));
        const QString patient = folder.filePath(QStringLiteral("patient.json"));
        const CliRun given = line.run({"read", "bvalues", "--retries", "0"});
        QCOMPARE(given.exitCode, 4);
        const CliRun next = line.runAtOnce({"backup", hasty, "--verbose"});
        QVERIFY2(next.exitCode == 0, qPrintable(next.err));
        QVERIFY2(next.err.contains(QStringLiteral("丢弃: 01 03 10")), qPrintable(next.err)); // the late reply
        QVERIFY2(next.err.contains(QStringLiteral("模块应答较慢")), qPrintable(next.err));
        QCOMPARE(line.run({"backup", patient, "--timeout", "1000"}).exitCode, 0);
        const auto body = [](const QString& path) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) return QJsonObject();
            QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
            for (const QString& key : o.keys())
                if (key.contains(QLatin1String("time")) || key.contains(QLatin1String("date"))) o.remove(key);
            return o;
        };
        QVERIFY(!body(patient).isEmpty());
        QCOMPARE(body(hasty), body(patient));
    }

    // Every reply sent twice, back to back or at the line's pace: the copy is never the next reply.
    void doubledReplyIsNeverTakenForTheNext_data() {
        QTest::addColumn<QStringList>("faults");
        QTest::newRow("back to back") << QStringList{"--twice", "100"};
        QTest::newRow("at the wire rate, split")
            << QStringList{"--twice", "100", "--wire-rate", "--split", "8:16"};
        // The copy's first byte comes in one piece with the reply, the rest an adapter's latency later.
        QTest::newRow("split, the copy begun with the reply")
            << QStringList{"--twice", "100", "--split", "8:16"};
    }
    void doubledReplyIsNeverTakenForTheNext() {
        QFETCH(QStringList, faults);
        Line line(faults);
        QVERIFY(line.start());
        const CliRun settings = line.run({"read", "settings", "--verbose"});
        QCOMPARE(settings.exitCode, 0);
        QCOMPARE(settings.out, TrueSettings);
        QCOMPARE(Sends(settings), 4);
    }

    // A byte every millisecond, for ever: the tool gives up within a second instead of hanging.
    void neverQuietLineGivesUpPromptly() {
        Line line({"--noise", "1"});
        QVERIFY(line.start());
        QElapsedTimer timer;
        timer.start();
        const CliRun temps = line.run({"read", "temps"}, 10000);
        QCOMPARE(temps.exitCode, 4);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(temps.err.contains(QStringLiteral("线路上一直有数据")), qPrintable(temps.err));
    }
};

QTEST_GUILESS_MAIN(tst_cli_lines_e2e)
#include "tst_cli_lines_e2e.moc"
