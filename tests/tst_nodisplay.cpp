// Started without a display, the program says so in one line and ends with an error code instead of
// Qt's abort; a platform that needs no display (offscreen, for tests) still starts.
#include "ui/splash/DisplayCheck.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Starts from an empty environment, so nothing of the real session leaks into a row. Each string
// is cut at its first equals sign only: DISPLAY= becomes a variable that is set but empty, and
// later equals signs stay in the value.
QProcessEnvironment Environment(const QStringList& assignments) {
    QProcessEnvironment env;
    for (const QString& assignment : assignments)
        env.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    return env;
}
} // namespace

// Checks the rule at two levels: MissingDisplay is called directly with made-up environments, then
// the real program and the run script are started as child processes and judged by exit code and
// output.
class tst_nodisplay : public QObject {
    Q_OBJECT
private slots:
    void whenADisplayIsMissing_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("missing");
        QTest::newRow("nothing set") << QStringList{} << QStringList{} << true;
        QTest::newRow("X11") << QStringList{"DISPLAY=:0"} << QStringList{} << false;
        QTest::newRow("Wayland") << QStringList{"WAYLAND_DISPLAY=wayland-1"} << QStringList{} << false;
        QTest::newRow("offscreen") << QStringList{"QT_QPA_PLATFORM=offscreen"} << QStringList{} << false;
        // An explicitly chosen platform decides which variable counts: WAYLAND_DISPLAY is of no
        // use to xcb.
        QTest::newRow("xcb without DISPLAY")
            << QStringList{"QT_QPA_PLATFORM=xcb", "WAYLAND_DISPLAY=w"} << QStringList{} << true;
        // One usable entry in the list is enough. Wayland has no display here, but xcb does.
        QTest::newRow("a fallback list")
            << QStringList{"QT_QPA_PLATFORM=wayland;xcb", "DISPLAY=:3"} << QStringList{} << false;
        // What follows the colon is an option of the plugin. The name before it is still xcb, and
        // without DISPLAY that cannot start.
        QTest::newRow("plugin options") << QStringList{"QT_QPA_PLATFORM=xcb:nodpi"} << QStringList{} << true;
        // The argument list begins with the program's name, as in argv. The option outranks the
        // variable, which alone would give a missing display.
        QTest::newRow("-platform wins") << QStringList{"QT_QPA_PLATFORM=xcb"}
                                        << QStringList{"krt6080e", "-platform", "offscreen"} << false;
        QTest::newRow("empty DISPLAY") << QStringList{"DISPLAY="} << QStringList{} << true;
    }
    void whenADisplayIsMissing() {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, arguments);
        QFETCH(bool, missing);
        const QString line = MissingDisplay(arguments, Environment(environment));
        // An empty result means that the program may start; any text is the line to print.
        QCOMPARE(!line.isEmpty(), missing);
        if (missing) {
            QVERIFY(!line.contains(u'\n'));
            QVERIFY(line.contains(QStringLiteral("xvfb-run")));
        }
    }

    void theProgramEndsWithOneLine_data() {
        QTest::addColumn<QString>("display"); // empty: unset
        QTest::newRow("no display") << QString();
        QTest::newRow("a display nothing answers on") << QStringLiteral(":987");
    }
    void theProgramEndsWithOneLine() {
        QFETCH(QString, display);
        // X display 987 listens on this socket file. If it exists, a server may answer there and
        // the second row would lose its premise.
        if (!display.isEmpty() && QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X987")))
            QSKIP("an X server runs on :987 here");
        const QString program = qEnvironmentVariable("KRT6080E_APP");
        if (program.isEmpty()) QSKIP("KRT6080E_APP names no program (run through ctest)");
        QTemporaryDir runtime;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes too, because a test run often sets it to offscreen, and the program
        // would then start normally.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        if (!display.isEmpty()) env.insert(QStringLiteral("DISPLAY"), display);
        // A Wayland client with no WAYLAND_DISPLAY still tries a default socket in this folder. An
        // empty folder keeps the desktop of whoever runs the test out of reach.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, {});
        QVERIFY(process.waitForFinished(20000));
        // An abort would be reported as CrashExit, so this comes before the exit code, which means
        // something only after a normal exit.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit); // no abort, no core
        QCOMPARE(process.exitCode(), 1);
        const QByteArray err = process.readAllStandardError();
        // Exactly one newline: neither Qt's own messages nor a second line may be added to the
        // program's.
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.startsWith("krt6080e: ") && err.contains("xvfb-run"), err.constData());
    }

    void runSaysSoBeforeBuilding() {
        // The path is looked up relative to the test's source, so it does not depend on the folder
        // the test is started from.
        const QString run = QFINDTESTDATA("../run");
        QVERIFY(!run.isEmpty());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(run, {});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 1);
        // Empty standard output shows that the script stopped before any step that prints there.
        QCOMPARE(process.readAllStandardOutput(), QByteArray());
        const QByteArray err = process.readAllStandardError();
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(err.contains("xvfb-run"), err.constData());
    }

    void offscreenStillStarts() {
        const QString program = qEnvironmentVariable("KRT6080E_APP");
        if (program.isEmpty()) QSKIP("KRT6080E_APP names no program (run through ctest)");
        QTemporaryDir config;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A temporary folder stands in for the user's configuration, so the started program
        // neither reads nor changes the real settings.
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("KRT6080E_PORTS"), QString());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, {});
        QVERIFY(process.waitForStarted());
        // Here the timeout is the success: still running after 1.5 seconds means that it neither
        // refused to start nor crashed early.
        QVERIFY(!process.waitForFinished(1500)); // running: the splash, then the window
        // On Unix this sends SIGTERM. Only the end within 10 seconds is checked, not the exit
        // status, since a process ended by the signal counts as crashed.
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
    }
};

// The test itself needs no display either, so it can run on the very machines whose situation it
// imitates.
QTEST_GUILESS_MAIN(tst_nodisplay)
#include "tst_nodisplay.moc"
