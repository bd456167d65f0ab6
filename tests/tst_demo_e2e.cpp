// scripts/demo in real time, on this build's tool (offscreen) and simulator: the tool runs with
// settings and session logs in a folder of the demo's own, with the simulator's rate picked; however
// the script is stopped, SIGKILL included, neither the simulator nor the tool outlives it and the
// folder is removed.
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

// One variable of a running process's environment.
QString EnvironmentOf(qint64 pid, const QByteArray& name) {
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!environ.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& entry : environ.readAll().split('\0'))
        if (entry.startsWith(name + '=')) return QString::fromLocal8Bit(entry.mid(name.size() + 1));
    return {};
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
        QTest::newRow("SIGKILL") << int(SIGKILL);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void stoppedDemo() {
        QFETCH(int, signal);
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

        // The tool's own folders, inside the demo's, and the rate the simulator runs at picked.
        const QString config = EnvironmentOf(tool, "XDG_CONFIG_HOME"),
                      data = EnvironmentOf(tool, "XDG_DATA_HOME");
        const QString folder = QFileInfo(config).absolutePath();
        QVERIFY2(folder.contains(QStringLiteral("krt6080e-demo.")) &&
                     QFileInfo(data).absolutePath() == folder,
                 qPrintable(config + u' ' + data));
        QVERIFY(EnvironmentOf(tool, "KRT6080E_PORTS").startsWith(QStringLiteral("1=") + folder));
        QFile settings(config + QStringLiteral("/krt6080e/krt6080e.conf"));
        QVERIFY(settings.open(QIODevice::ReadOnly));
        QVERIFY(settings.readAll().contains("Baudrate=5")); // 9600
        QTRY_VERIFY_WITH_TIMEOUT(!QDir(data + QStringLiteral("/krt6080e/logs")).isEmpty(), 5000);

        ::kill(pid_t(demo.processId()), signal);
        QVERIFY2(EndsWithin(sim, 3000), "the simulator outlived the demo");
        QTRY_COMPARE_WITH_TIMEOUT(demo.state(), QProcess::NotRunning, 3000);
        QVERIFY2(EndsWithin(tool, 5000), "the tool outlived the demo");
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(folder), 5000);
    }
};

QTEST_GUILESS_MAIN(TestDemoE2e)
#include "tst_demo_e2e.moc"
