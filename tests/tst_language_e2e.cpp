// The window and krt6080e-cli as whole processes under the user's locale: English under en_US, the
// unchanged Chinese texts under zh_CN and the C locale, --lang and KRT6080E_LANG over the locale;
// the CLI's JSON keys, exit codes and decimal points the same in every language.
#include "CliRun.h"
#include "PtyPair.h"
#include "SimProcess.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The locale and language variables of a run: the test's own pin (KRT6080E_LANG=zh) and whatever the
// contributor's shell has are removed, then assignments are set.
QStringList Locale(const QStringList& assignments) {
    return QStringList{"KRT6080E_LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"} + assignments;
}

// The texts of the session file the window writes as it starts, without date, time and port.
// The window is killed while it may be trying its ports, which can leave one in exclusive mode
// (closed to every user but root): its port is a pseudo-terminal of its own, gone with the call.
QStringList WindowSessionTexts(const QStringList& environment, const QStringList& arguments) {
    QTemporaryDir dir;
    PtyPair pty;
    if (!pty.isValid()) return {};
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KRT6080E_PORTS"), QStringLiteral("1=") + pty.slavePath());
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    CliRun::apply(env, environment);
    QProcess window;
    window.setProcessEnvironment(env);
    window.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    window.start(qEnvironmentVariable("KRT6080E_APP"), arguments);
    static const QRegularExpression line(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} (?:\\[[^\\]]*\\] )?(.*)$"));
    QStringList texts;
    // The main window comes after the splash's 15 ticks; its monitor writes the file as it is made.
    // The caller checks what was read.
    (void)QTest::qWaitFor(
        [&] {
            QDirIterator it(dir.filePath(QStringLiteral("data")), {QStringLiteral("*.log")}, QDir::Files,
                            QDirIterator::Subdirectories);
            if (!it.hasNext()) return false;
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly)) return false;
            texts.clear();
            for (const QString& entry : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
                texts << line.match(entry).captured(1);
            return texts.size() >= 5;
        },
        20000);
    window.kill();
    window.waitForFinished();
    return texts;
}

QStringList JsonKeys(const QJsonObject& object, const QString& prefix = {}) {
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it) {
        keys << prefix + it.key();
        if (it.value().isObject()) keys << JsonKeys(it.value().toObject(), prefix + it.key() + u'.');
    }
    return keys;
}

} // namespace

class tst_language_e2e : public QObject {
    Q_OBJECT
    SimProcess sim_{{"--fault", "3", "--seed", "42"}};

private slots:
    void initTestCase() {
        if (CliRun::program().isEmpty() || qEnvironmentVariableIsEmpty("KRT6080E_APP"))
            QSKIP("KRT6080E_CLI and KRT6080E_APP name the programs");
        QVERIFY(sim_.start());
    }

    void followsTheLocale_data() {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QStringList>("option");
        QTest::addColumn<bool>("english");
        QTest::newRow("en_US") << Locale({"LANG=en_US.UTF-8"}) << QStringList{} << true;
        QTest::newRow("de_DE, a decimal comma") << Locale({"LANG=de_DE.UTF-8"}) << QStringList{} << true;
        QTest::newRow("zh_CN") << Locale({"LANG=zh_CN.UTF-8"}) << QStringList{} << false;
        QTest::newRow("C.UTF-8") << Locale({"LANG=C.UTF-8"}) << QStringList{} << false;
        QTest::newRow("--lang en under zh_CN")
            << Locale({"LANG=zh_CN.UTF-8"}) << QStringList{"--lang", "en"} << true;
        QTest::newRow("--lang zh under en_US")
            << Locale({"LANG=en_US.UTF-8"}) << QStringList{"--lang=zh"} << false;
        QTest::newRow("KRT6080E_LANG=en under C")
            << Locale({"LANG=C.UTF-8", "KRT6080E_LANG=en"}) << QStringList{} << true;
    }
    void followsTheLocale() {
        QFETCH(QStringList, environment);
        QFETCH(QStringList, option);
        QFETCH(bool, english);
        const QString ports = QStringLiteral("1=") + sim_.devicePath();

        // The window: its session file names the language, then holds the monitor's start-up text.
        const QStringList session = WindowSessionTexts(environment, option);
        QVERIFY2(session.size() >= 5, qPrintable(session.join(u'\n')));
        QCOMPARE(session[0], english ? QStringLiteral("Language: en") : QStringLiteral("语言: zh_CN"));
        QCOMPARE(session[1], english ? QStringLiteral("This tool does not support 43000 baud")
                                     : QStringLiteral("本软件不支持43000波特率"));

        // The CLI: its help, a usage error, and the values with a sensor fault.
        const CliRun help = CliRun::run(option + QStringList{"--help"}, ports, 60000, environment);
        QCOMPARE(help.exitCode, 0);
        QVERIFY2(help.out.startsWith(
                     english ? QStringLiteral("usage: krt6080e-cli [options] command [arguments]\n")
                             : QStringLiteral("用法: krt6080e-cli [选项] 命令 [参数]\n")),
                 qPrintable(help.out));
        const CliRun usage = CliRun::run(option + QStringList{"read", "temps"}, ports, 60000, environment);
        QCOMPARE(usage.exitCode, 2);
        QVERIFY2(usage.err.contains(english ? QStringLiteral("--port missing (COMn or a device path)")
                                            : QStringLiteral("缺少 --port（COMn 或设备路径）")),
                 qPrintable(usage.err));

        const CliRun temps =
            CliRun::run(option + QStringList{"--port", "COM1", "read", "temps"}, ports, 60000, environment);
        QVERIFY2(temps.exitCode == 0, qPrintable(temps.err));
        const QStringList lines = temps.out.split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 8);
        QCOMPARE(lines[2], english ? QStringLiteral("CH3\tFault") : QStringLiteral("CH3\t错误"));
        static const QRegularExpression number(QStringLiteral("^CH\\d\t-?\\d+(\\.\\d)?$"));
        for (int i : {0, 1, 3, 4, 5, 6, 7})
            QVERIFY2(number.match(lines[i]).hasMatch(), qPrintable(lines[i]));
    }

    // A script reads the same document and the same exit codes in either language.
    void jsonAndExitCodesDoNotChange() {
        const QString ports = QStringLiteral("1=") + sim_.devicePath();
        // The simulated temperatures move between two runs: their documents compare by keys only.
        const QList<std::pair<QStringList, bool>> commands = {
            {{"--port", "COM1", "--json", "read", "temps"}, false},
            {{"--port", "COM1", "--json", "read", "settings"}, true},
            {{"--port", "COM1", "--json", "read", "offsets"}, true},
            {{"--json", "read", "temps"}, true},
            {{"--port", "COM1", "--json", "--station", "9", "read", "id"}, true}};
        for (const auto& [command, sameValues] : commands) {
            const CliRun zh = CliRun::run(command, ports, 60000, Locale({"LANG=zh_CN.UTF-8"}));
            const CliRun en = CliRun::run(command, ports, 60000, Locale({"LANG=en_US.UTF-8"}));
            QCOMPARE(en.exitCode, zh.exitCode);
            QJsonObject zhJson = QJsonDocument::fromJson(zh.out.toUtf8()).object();
            QJsonObject enJson = QJsonDocument::fromJson(en.out.toUtf8()).object();
            QVERIFY2(!zhJson.isEmpty(), qPrintable(command.join(u' ') + u'\n' + zh.out));
            QCOMPARE(JsonKeys(enJson), JsonKeys(zhJson));
            if (!sameValues) continue;
            // Everything but the message of an error: numbers, flags, names of things.
            for (QJsonObject* json : {&zhJson, &enJson}) {
                QJsonObject error = json->value(QStringLiteral("error")).toObject();
                error.remove(QStringLiteral("message"));
                if (json->contains(QStringLiteral("error"))) json->insert(QStringLiteral("error"), error);
            }
            QCOMPARE(enJson, zhJson);
        }
    }
};

QTEST_GUILESS_MAIN(tst_language_e2e)
#include "tst_language_e2e.moc"
