// The session file in real time, against the simulator over a pseudo-terminal: a window in a child
// process logs a few exchanges and is killed with SIGKILL; the file it leaves holds every line its
// monitor showed. A data folder that cannot be written costs one monitor line, and the window works.
#include "LiveWindow.h"
#include "SimProcess.h"
#include "ui_frmMain.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <unistd.h>

namespace {
constexpr char ChildVariable[] = "KRT_SESSION_CHILD"; // the port map: run as the child
constexpr char ShownVariable[] = "KRT_SESSION_SHOWN"; // where the child writes what its monitor shows

QString MonitorText(const frmMain& w) {
    return w.form().txtMonitor->toPlainText();
}

// Reads all temperatures and waits for the reply's line; false when none came.
bool ReadAll(LiveWindow& live) {
    const int replies = MonitorText(live.w).count(QStringLiteral("接收: "));
    live.w.form().Command12->click();
    return QTest::qWaitFor([&] { return MonitorText(live.w).count(QStringLiteral("接收: ")) > replies; },
                           5000);
}

// The child: open COM1, three reads, then tell the parent what the monitor shows and wait to be killed.
int RunChild() {
    LiveWindow live(qEnvironmentVariable(ChildVariable));
    if (!live.open()) return 2;
    for (int i = 0; i < 3; ++i)
        if (!ReadAll(live)) return 3;
    QSaveFile shown(qEnvironmentVariable(ShownVariable));
    if (!shown.open(QIODevice::WriteOnly) || shown.write(MonitorText(live.w).toUtf8()) < 0 || !shown.commit())
        return 4;
    std::puts("ready");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

QStringList SessionFiles(const QString& dataHome) {
    QStringList files;
    QDirIterator it(dataHome, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// "2026-12-31 08:40:12.345 [COM1 9600] 发送: ": date, time to the millisecond, the port in force.
const QRegularExpression FileLine(
    QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}) (?:\\[([^\\]]*)\\] )?(.*)$"));
} // namespace

class tst_session_e2e : public QObject {
    Q_OBJECT
private slots:
    void sessionFileSurvivesSigkill() {
        SimProcess sim;
        QVERIFY(sim.start());
        QTemporaryDir dir;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1=%1").arg(sim.devicePath()));
        env.insert(QString::fromLatin1(ShownVariable), dir.filePath(QStringLiteral("shown.txt")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted(5000));
        QByteArray out;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         out += child.readAllStandardOutput();
                         return out.contains("ready") || child.state() == QProcess::NotRunning;
                     },
                     30000),
                 "the child did not get three replies");
        QCOMPARE(child.state(), QProcess::Running);
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(5000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QFile shownFile(dir.filePath(QStringLiteral("shown.txt")));
        QVERIFY(shownFile.open(QIODevice::ReadOnly));
        QStringList shown = QString::fromUtf8(shownFile.readAll()).split(u'\n');
        QCOMPARE(shown.takeLast(), QString()); // the monitor ends with a line break
        QCOMPARE(shown.count(QStringLiteral("接收: ")), 3);

        const QStringList files = SessionFiles(dir.filePath(QStringLiteral("data")));
        QCOMPARE(files.size(), 1);
        QFile session(files[0]);
        QVERIFY(session.open(QIODevice::ReadOnly));
        QStringList logged = QString::fromUtf8(session.readAll()).split(u'\n');
        QCOMPARE(logged.takeLast(), QString()); // nothing half-written
        QStringList texts;
        for (const QString& line : logged) {
            const auto match = FileLine.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            const bool traffic = match.captured(3).startsWith(QStringLiteral("发送")) ||
                                 match.captured(3).startsWith(QStringLiteral("接收"));
            if (traffic) QCOMPARE(match.captured(2), QStringLiteral("COM1 9600"));
            texts << match.captured(3);
        }
        QCOMPARE(texts, QStringList{QStringLiteral("语言: zh_CN")} + shown); // the language, then the monitor
    }

    void unwritableDataFolderCostsOneLine() {
        SimProcess sim;
        QVERIFY(sim.start());
        QTemporaryDir dir;
        const QString dataHome = dir.filePath(QStringLiteral("data"));
        QVERIFY(QDir().mkpath(dataHome));
        QVERIFY(QFile::setPermissions(dataHome, QFile::ReadOwner | QFile::ExeOwner));
        if (::access(qPrintable(dataHome), W_OK) == 0) {
            // This user writes into read-only folders (root): a file where the folder should be.
            QVERIFY(QFile::setPermissions(dataHome, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(QDir().rmdir(dataHome));
            QFile blocker(dataHome);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        const QByteArray previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", dataHome.toLocal8Bit());
        {
            LiveWindow live(QStringLiteral("1=%1").arg(sim.devicePath()));
            qputenv("XDG_DATA_HOME", previous);
            const QStringList lines = MonitorText(live.w).split(u'\n');
            QCOMPARE(lines.filter(QStringLiteral("无法写入日志文件夹")).size(), 1);
            QVERIFY(live.open());
            QVERIFY(ReadAll(live));
            QVERIFY(!live.w.form().CH1->text().trimmed().isEmpty()); // decoded as usual
            QCOMPARE(MonitorText(live.w).count(QStringLiteral("无法写入")), 1);
            QVERIFY(live.messages.isEmpty());
        }
        QFile::setPermissions(dataHome, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ChildVariable)) return RunChild();
    tst_session_e2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_session_e2e.moc"
