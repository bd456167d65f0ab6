// scripts/demo in real time, on this build's tool (offscreen) and simulator: however the script is
// stopped, the simulator does not outlive it, and a SIGTERM stops the tool too without waiting for
// it to be closed.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtTest>
#include <csignal>

namespace {

// Running and not a zombie: an ended child of a dead parent may wait a moment to be reaped.
bool Alive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')'); // the name in parentheses may hold anything
    return end > 0 && line.size() > end + 2 && line[end + 2] != 'Z';
}

bool EndsWithin(qint64 pid, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (Alive(pid) && clock.elapsed() < timeoutMs)
        QTest::qWait(20);
    return !Alive(pid);
}

// The running child of parent whose program is named name, or 0.
qint64 ChildNamed(qint64 parent, const QString& name) {
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number) continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open) continue;
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (line.mid(open + 1, close - open - 1) == name.toLatin1() && rest.size() > 1 && rest[0] != "Z" &&
            rest[1].toLongLong() == parent)
            return pid;
    }
    return 0;
}

// Kills what a failed or orphaning case leaves behind.
struct Leftovers {
    QList<qint64> pids;
    ~Leftovers() {
        for (const qint64 pid : pids)
            if (pid > 0 && Alive(pid)) ::kill(pid_t(pid), SIGKILL);
    }
};

} // namespace

class TestDemoE2e : public QObject {
    Q_OBJECT
private slots:
    void stoppedDemo_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("toolStops"); // a SIGKILL leaves the tool to its user
        QTest::newRow("SIGKILL") << int(SIGKILL) << false;
        QTest::newRow("SIGTERM") << int(SIGTERM) << true;
    }
    void stoppedDemo() {
        QFETCH(int, signal);
        QFETCH(bool, toolStops);
        QProcess demo;
        demo.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        demo.setProcessEnvironment(environment);
        demo.start(QStringLiteral(KRT_DEMO_SCRIPT), {QStringLiteral(KRT_BUILD_DIR)});
        QVERIFY(demo.waitForStarted(5000));
        Leftovers leftovers;
        qint64 sim = 0, tool = 0;
        QTRY_VERIFY_WITH_TIMEOUT((sim = ChildNamed(demo.processId(), QStringLiteral("krt6080e-sim"))) &&
                                     (tool = ChildNamed(demo.processId(), QStringLiteral("krt6080e"))),
                                 10000);
        leftovers.pids = {sim, tool};
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += demo.readAll()).contains("demo: module simulator on"), 5000);

        ::kill(pid_t(demo.processId()), signal);
        QVERIFY2(EndsWithin(sim, 3000), "the simulator outlived the demo");
        QTRY_COMPARE_WITH_TIMEOUT(demo.state(), QProcess::NotRunning, 3000);
        if (toolStops) QVERIFY2(EndsWithin(tool, 3000), "the tool outlived the demo");
    }
};

QTEST_GUILESS_MAIN(TestDemoE2e)
#include "tst_demo_e2e.moc"
