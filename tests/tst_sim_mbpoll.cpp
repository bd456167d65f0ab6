// The simulator against a Modbus master the project did not write: mbpoll reads and writes the
// simulated module over its pseudo-terminal, and what it sees must be what the model holds.
#include "sim/SimServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>
#include <thread>
#include <unistd.h>

namespace {

// The model on a frozen clock, so that its values hold still, served on a pseudo-terminal from a
// thread while mbpoll runs.
class ServedModule {
public:
    // The clock lambda returns the same 100000 on each call, so a register read through word()
    // after a run can be compared with what mbpoll printed during it.
    explicit ServedModule(QList<int> faults)
        : module({}, std::move(faults), 21, [] { return qint64(100000); }) {}

    SimPty pty;
    SimModule module;

    // Runs mbpoll with args, the device and the values to write; its output, and its exit code.
    QString mbpoll(const QStringList& args, int& exitCode, const QStringList& values = {}) {
        // The read end goes to the serving thread and the write end stays here; one byte written
        // to it tells ServeModule to return.
        int stop[2];
        if (::pipe(stop) != 0) return {};
        // The thread holds references to the module and to this frame's stop array, so it must be
        // joined before this function returns. Between runs no thread touches the module, which is
        // why tests can call word() without a lock.
        std::thread server([&] { ServeModule(module, pty.masterFd(), stop[0], SimSteadyMs); });
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        // With -1 mbpoll polls once and exits, and -o 1 limits its wait for a reply to one second.
        // Values to write must follow the device, since mbpoll takes trailing numbers as write
        // data.
        process.start(QStringLiteral("mbpoll"), QStringList{"-m", "rtu", "-P", "none", "-1", "-o", "1"} +
                                                    args + QStringList{pty.devicePath()} + values);
        const bool finished = process.waitForFinished(20000);
        // The flag keeps the result of the first wait, so a killed run is still reported as -1
        // even though the second wait then succeeds.
        if (!finished) process.kill();
        process.waitForFinished();
        (void)!::write(stop[1], "x", 1);
        // The stop byte must be written before the join, or the join would wait forever. The pipe
        // is closed only afterwards, because the thread uses its read end until it returns.
        server.join();
        ::close(stop[0]);
        ::close(stop[1]);
        exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return QString::fromLocal8Bit(process.readAll());
    }

    // mbpoll's "[41]: 	63488 (-2048)" lines as reference -> value.
    static QMap<int, qint64> Values(const QString& output) {
        QMap<int, qint64> values;
        // Only the first number after the colon is captured, so "[41]: 63488 (-2048)" gives 41 ->
        // 63488, the unsigned reading. Without the multiline option ^ would match only at the
        // start of the whole output.
        static const QRegularExpression line(QStringLiteral(R"(^\[(\d+)\]:\s+(-?\d+))"),
                                             QRegularExpression::MultilineOption);
        for (auto match = line.globalMatch(output); match.hasNext();) {
            const auto m = match.next();
            values.insert(m.captured(1).toInt(), m.captured(2).toLongLong());
        }
        return values;
    }

    // A register the module does not answer for becomes 0x10000, one more than 16 bits can hold,
    // so it cannot pass for a real register value.
    qint64 word(int reg) const { return module.Read(quint16(reg)).value_or(0x10000); }
};

} // namespace

class tst_sim_mbpoll : public QObject {
    Q_OBJECT
private slots:
    void init();
    void readsWhatTheModelHolds_data();
    void readsWhatTheModelHolds();
    void writesReachTheModel();
    void silentAtAnotherSpeedOrStation_data();
    void silentAtAnotherSpeedOrStation();
};

void tst_sim_mbpoll::init() {
    if (QStandardPaths::findExecutable(QStringLiteral("mbpoll")).isEmpty())
        QSKIP("mbpoll is not installed (Debian package mbpoll): no outside Modbus master to check against");
}

void tst_sim_mbpoll::readsWhatTheModelHolds_data() {
    QTest::addColumn<int>("first"); // register address
    QTest::addColumn<int>("count");
    // For wide rows count is the number of values, not registers: 8 values from 0x0320 span 16
    // registers.
    QTest::addColumn<bool>("wide"); // 32-bit values, high word first
    QTest::newRow("temperatures, 0.1 degC") << 0x0028 << 8 << false;
    QTest::newRow("temperatures, 0.01 degC") << 0x003C << 8 << false;
    QTest::newRow("resistances, 16-bit") << 0x0050 << 8 << false;
    QTest::newRow("resistances, 32-bit") << 0x0320 << 8 << true;
    QTest::newRow("B values") << 0x0258 << 8 << false;
    QTest::newRow("station to module temperature") << 0x001E << 4 << false;
}

void tst_sim_mbpoll::readsWhatTheModelHolds() {
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(bool, wide);
    ServedModule sim({3});
    QVERIFY(sim.pty.isValid());
    int exitCode = 0;
    // mbpoll counts references from 1, so register 0x0028 (40) is requested as 41.
    QStringList args{"-a", "1", "-b", "9600", "-r", QString::number(first + 1), "-c", QString::number(count)};
    if (wide) args += QStringList{"-t", "4:int", "-B"};
    const QString output = sim.mbpoll(args, exitCode);
    QVERIFY2(exitCode == 0, qPrintable(output));
    const auto values = ServedModule::Values(output);
    QCOMPARE(values.size(), count);
    for (int i = 0; i < count; ++i) {
        // A wide value takes two registers: for first = 800 and i = 1 the words are 802 and 803,
        // and mbpoll lists the value under reference 803.
        const int reg = first + (wide ? 2 * i : i);
        const qint64 expected = wide ? sim.word(reg) << 16 | sim.word(reg + 1) : sim.word(reg);
        // The default of -1 makes a missing reference fail, since expected is never negative.
        QCOMPARE(values.value(reg + 1, -1), expected);
    }
    if (first == 0x0028) QCOMPARE(values.value(first + 3), 0xF800); // CH3 has an open sensor
}

void tst_sim_mbpoll::writesReachTheModel() {
    ServedModule sim({});
    QVERIFY(sim.pty.isValid());
    const qint64 before = sim.word(0x003C);
    int exitCode = 0;
    // One offset (function 06) and two B values (function 16).
    QString output = sim.mbpoll({"-a", "1", "-b", "9600", "-r", "501"}, exitCode, {"150"});
    QVERIFY2(exitCode == 0 && output.contains(QStringLiteral("Written 1 references")), qPrintable(output));
    // Reference 602 is register 0x0259, so the write starts one past 0x0258, which must keep its
    // 3950.
    output = sim.mbpoll({"-a", "1", "-b", "9600", "-r", "602"}, exitCode, {"3000", "4700"});
    QVERIFY2(exitCode == 0 && output.contains(QStringLiteral("Written 2 references")), qPrintable(output));

    QCOMPARE(sim.word(0x01F4), 150);
    QCOMPARE(sim.word(0x0258), 3950);
    QCOMPARE(sim.word(0x0259), 3000);
    QCOMPARE(sim.word(0x025A), 4700);
    // The clock is frozen, so the offset of 150 is the only thing that can move this temperature.
    QCOMPARE(sim.word(0x003C), before + 150);
    // And mbpoll reads the new offset back.
    output = sim.mbpoll({"-a", "1", "-b", "9600", "-r", "501", "-c", "2"}, exitCode);
    QCOMPARE(ServedModule::Values(output), (QMap<int, qint64>{{501, 150}, {502, 0}}));
}

void tst_sim_mbpoll::silentAtAnotherSpeedOrStation_data() {
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("rate");
    QTest::newRow("19200") << "1"
                           << "19200";
    QTest::newRow("4800") << "1"
                          << "4800";
    QTest::newRow("station 2") << "2"
                               << "9600";
}

void tst_sim_mbpoll::silentAtAnotherSpeedOrStation() {
    QFETCH(QString, station);
    QFETCH(QString, rate);
    ServedModule sim({});
    QVERIFY(sim.pty.isValid());
    int exitCode = 0;
    // Reference 41 is register 0x0028, which the reading test gets from station 1 at 9600, so the
    // silence comes from the changed speed or station and not from the register.
    const QString output = sim.mbpoll({"-a", station, "-b", rate, "-r", "41"}, exitCode);
    QVERIFY2(output.contains(QStringLiteral("timed out")), qPrintable(output));
    QVERIFY(ServedModule::Values(output).isEmpty());
}

QTEST_GUILESS_MAIN(tst_sim_mbpoll)
#include "tst_sim_mbpoll.moc"
