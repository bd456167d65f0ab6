// The Debian package as a user gets it: made by CPack from this build's programs, its file list and
// control fields, and the programs run from a temporary root it is unpacked into (their options,
// the command-line tool against the simulator, the shell completion); the desktop entry, the manual
// pages and the package itself pass Debian's checkers.
#include "SimProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What one child process left behind. Only a normal exit sets exitCode, so a check for 0 also
// catches a crash, a timeout and a program that could not be started.
struct Run {
    int exitCode = -1; // -1: it crashed or did not end in time
    QString out, err;
};

// Runs a program to its end and blocks until then. The NAME=value entries are laid over the
// environment of the test itself, so whatever they do not name is inherited.
Run Execute(const QString& program, const QStringList& arguments, const QStringList& environment = {},
            int timeoutMs = 120000) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the first = splits an entry: KRT6080E_PORTS=1=/dev/pts/3 sets KRT6080E_PORTS to
    // 1=/dev/pts/3. An entry such as DISPLAY= sets an empty value; it does not remove the
    // variable.
    for (const QString& entry : environment)
        env.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    Run run;
    if (!process.waitForFinished(timeoutMs)) {
        // The killed child is waited for, as a QProcess destroyed while its program still runs
        // warns and blocks. A program that failed to start takes this path too, since
        // waitForFinished() is false for it as well.
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("did not end in time");
        return run;
    }
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err += QString::fromUtf8(process.readAllStandardError());
    // After a crash exitCode() means nothing, so -1 stays, while the output gathered up to then is
    // still returned for the failure message.
    if (process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
    return run;
}

bool Have(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// Each name is both a program and its manual page: fileList() builds the expected page paths from
// it, checkers() the files to format and the name each page must give itself.
const QStringList Pages{QStringLiteral("krt6080e"), QStringLiteral("krt6080e-cli"),
                        QStringLiteral("krt6080e-sim")};

} // namespace

// The cases share one package. QtTest runs initTestCase() first, which sets deb_ and root_, and
// the other cases only read them; if it skips or fails, none of the others run.
class tst_package : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void fileList();
    void controlFields();
    void programsAnswer_data();
    void programsAnswer();
    void cliReadsTheSimulator();
    void completion_data();
    void completion();
    void checkers();

private:
    // Leads into the unpacked root, so a case runs the packaged program and not one from the build
    // tree or the system.
    QString bin(const QString& program) const { return root_.filePath(QStringLiteral("usr/bin/") + program); }
    // What the completion offers for a command line whose last word is being completed.
    QStringList complete(const QStringList& words, const QString& ports);

    // Owns all that the test puts on disk for the package, the .deb and the unpacked root; both go
    // when the test object is destroyed.
    QTemporaryDir work_;
    QString deb_;
    // A default QDir is the current directory, so this means the package's root only after
    // initTestCase() has called setPath().
    QDir root_;
};

// One package for every case: made from this build's programs (nothing is built again) and unpacked.
void tst_package::initTestCase() {
    // dpkg-deb unpacks and reads the package here; dpkg-shlibdeps is what CPack's DEB generator
    // uses to work out the dependencies that controlFields() looks for.
    if (!Have("dpkg-deb") || !Have("dpkg-shlibdeps"))
        QSKIP("dpkg-deb or dpkg-shlibdeps is missing (dpkg-dev)");
    QVERIFY(work_.isValid());
    // Both macros must be string literals supplied by the build. -B sends the package into the
    // temporary directory, so packages already lying in the build tree cannot be picked up below.
    const Run made = Execute(QStringLiteral(KRT_CPACK),
                             {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                              QStringLiteral(KRT_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"),
                              work_.filePath(QStringLiteral("package"))});
    QVERIFY2(made.exitCode == 0, qPrintable(made.out + made.err));
    const QStringList debs = QDir(work_.filePath(QStringLiteral("package")))
                                 .entryList({QStringLiteral("krt6080e_*.deb")}, QDir::Files);
    // Also guards debs.first() on the next line, which needs a list that is not empty. The
    // underscore in the pattern ends the package name, so a krt6080e-extra_1.0.deb would not
    // count.
    QCOMPARE(debs.size(), 1);
    deb_ = work_.filePath(QStringLiteral("package/") + debs.first());
    root_.setPath(work_.filePath(QStringLiteral("root")));
    // -x unpacks the files only: no maintainer script runs and nothing is installed, so no root
    // rights are needed.
    const Run unpacked = Execute(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), deb_, root_.path()});
    QVERIFY2(unpacked.exitCode == 0, qPrintable(unpacked.err));
}

void tst_package::fileList() {
    QStringList files;
    // Hidden makes a stray dot file count as well. Directories are not listed, so an empty one
    // goes unnoticed.
    QDirIterator it(root_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << root_.relativeFilePath(it.next());
    // The iterator promises no order and the expected list is put together in groups, so both are
    // sorted before they are compared. A file too many fails just as a missing one does.
    files.sort();
    QStringList expected{
        QStringLiteral("usr/bin/krt6080e"),
        QStringLiteral("usr/bin/krt6080e-cli"),
        QStringLiteral("usr/bin/krt6080e-sim"),
        QStringLiteral("usr/share/applications/krt6080e.desktop"),
        QStringLiteral("usr/share/bash-completion/completions/krt6080e-cli"),
        QStringLiteral("usr/share/doc/krt6080e/changelog.gz"),
        QStringLiteral("usr/share/doc/krt6080e/copyright"),
        QStringLiteral("usr/share/icons/hicolor/scalable/apps/krt6080e.svg"),
    };
    // arg() fills both places of %1, so 16 gives hicolor/16x16/apps/krt6080e.png.
    for (int side : {16, 24, 32, 48, 64, 128, 256})
        expected << QStringLiteral("usr/share/icons/hicolor/%1x%1/apps/krt6080e.png").arg(side);
    for (const QString& page : Pages)
        expected << QStringLiteral("usr/share/man/man1/%1.1.gz").arg(page);
    expected.sort();
    QCOMPARE(files, expected);

    // The 48 x 48 icon is that size, and drawn (not an empty picture).
    const QImage icon(root_.filePath(QStringLiteral("usr/share/icons/hicolor/48x48/apps/krt6080e.png")));
    // An icon that cannot be loaded is a null image of size 0 x 0 and fails here, before a pixel
    // is asked for.
    QCOMPARE(icon.size(), QSize(48, 48));
    QVERIFY(icon.pixelColor(24, 30).alpha() > 0);
    QFile svg(root_.filePath(QStringLiteral("usr/share/icons/hicolor/scalable/apps/krt6080e.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("<svg xmlns=\"http://www.w3.org/2000/svg\""));
}

void tst_package::controlFields() {
    const Run fields = Execute(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb_});
    QCOMPARE(fields.exitCode, 0);
    // The newline pins the whole name: a package called krt6080e-cli would not match.
    QVERIFY2(fields.out.contains(QLatin1String("Package: krt6080e\n")), qPrintable(fields.out));
    // The dependencies come from the binaries: Qt's libraries with the versions they need.
    const QRegularExpression depends(QStringLiteral("^Depends: (.*)$"), QRegularExpression::MultilineOption);
    // The dot stops at the end of the line, so this is the one Depends line. Without such a line
    // the capture is empty and the first library below fails.
    const QString libraries = depends.match(fields.out).captured(1);
    for (const char* library :
         {"libqt6core6 (>=", "libqt6widgets6 (>=", "libqt6serialport6 (>=", "libc6 (>="})
        QVERIFY2(libraries.contains(QLatin1String(library)), qPrintable(libraries));
    QFile copyright(root_.filePath(QStringLiteral("usr/share/doc/krt6080e/copyright")));
    QVERIFY(copyright.open(QIODevice::ReadOnly));
    const QByteArray text = copyright.readAll();
    QVERIFY(text.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"));
    QVERIFY(text.contains("License: MIT"));
}

void tst_package::programsAnswer_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected"); // the start of its standard output
    // The newline in the expected text ends the version: output starting with "krt6080e 1.0.1"
    // would fail, while text on later lines is ignored.
    QTest::newRow("window --version") << "krt6080e" << QStringList{"--version"} << "krt6080e 1.0\n";
    QTest::newRow("window --help") << "krt6080e" << QStringList{"--lang", "en", "--help"}
                                   << "usage: krt6080e [--lang zh|en]";
    QTest::newRow("cli --version") << "krt6080e-cli" << QStringList{"--version"} << "krt6080e-cli 1.0\n";
    // fileList() allows no translation file in the package, so the English text has to come out of
    // the program itself.
    QTest::newRow("cli --help, English built in")
        << "krt6080e-cli" << QStringList{"--lang", "en", "--help"} << "usage: krt6080e-cli [options]";
    // No --lang is given and no locale is set by the case, so Chinese is expected whatever the
    // locale of the machine.
    QTest::newRow("cli --help, Chinese") << "krt6080e-cli" << QStringList{"--help"} << "用法: krt6080e-cli";
    QTest::newRow("sim --version") << "krt6080e-sim" << QStringList{"--version"} << "krt6080e-sim 1.0\n";
    QTest::newRow("sim --help") << "krt6080e-sim" << QStringList{"--help"} << "usage: krt6080e-sim";
}

// Without a display (the window's options need none) and from the unpacked root.
void tst_package::programsAnswer() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // The empty values hide a display that the test inherited. QT_QPA_PLATFORM is emptied too, as
    // an inherited "offscreen" would let the window program answer even if it needed a display
    // first.
    const Run run = Execute(
        bin(program), arguments,
        {QStringLiteral("DISPLAY="), QStringLiteral("WAYLAND_DISPLAY="), QStringLiteral("QT_QPA_PLATFORM=")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(run.out.startsWith(expected), qPrintable(run.out));
}

void tst_package::cliReadsTheSimulator() {
    SimProcess sim;
    // Set before start(), so that SimProcess takes the packaged simulator; the next check proves
    // that it does. The variable stays set for the rest of the test process.
    qputenv("KRT6080E_SIM", bin(QStringLiteral("krt6080e-sim")).toLocal8Bit());
    QVERIFY(SimProcess::program().startsWith(root_.path()));
    QVERIFY(sim.start());
    // The entry maps COM1 to the device the running simulator serves, so the packaged command-line
    // tool talks to the packaged simulator.
    const Run run = Execute(
        bin(QStringLiteral("krt6080e-cli")),
        {QStringLiteral("--port"), QStringLiteral("COM1"), QStringLiteral("read"), QStringLiteral("temps")},
        {QStringLiteral("KRT6080E_PORTS=1=") + sim.devicePath()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    // Without trimmed() the last newline would give a ninth, empty line. The count is checked
    // before lines[ch - 1] is used.
    const QStringList lines = run.out.trimmed().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 8);
    // Line ch must belong to channel ch, with one decimal at most: for ch = 3, "CH3", a tab and
    // 25.4 or -5 match, while 25.43 does not.
    for (int ch = 1; ch <= 8; ++ch)
        QVERIFY2(QRegularExpression(QStringLiteral("^CH%1\t-?[0-9]+(\\.[0-9])?$").arg(ch))
                     .match(lines[ch - 1])
                     .hasMatch(),
                 qPrintable(lines[ch - 1]));
}

// Plays the part of bash: fills the COMP_ variables as for a pressed Tab key, calls the completion
// function and reads back COMPREPLY, one offer a line.
QStringList tst_package::complete(const QStringList& words, const QString& ports) {
    // words[0] is the program; the last word is the one being completed.
    QString line;
    // An empty word is written as '' or it would vanish from the array: krt6080e-cli, set and an
    // empty word give three elements and COMP_CWORD 2. Other words go in unquoted, so rows must
    // not use spaces or shell characters.
    for (const QString& word : words)
        line += QLatin1Char(' ') + (word.isEmpty() ? QStringLiteral("''") : word);
    const QString script = QStringLiteral("source /usr/share/bash-completion/bash_completion\n"
                                          "source \"$1\"\n"
                                          "COMP_WORDS=(%1)\n"
                                          "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))\n"
                                          "COMP_LINE=\"${COMP_WORDS[*]}\"; COMP_POINT=${#COMP_LINE}\n"
                                          "_krt6080e_cli\n"
                                          "printf '%s\\n' \"${COMPREPLY[@]}\"\n")
                               .arg(line);
    // After -c and the script, "bash" becomes $0 and the completion file $1. The packaged programs
    // come first in PATH, so a completion that calls krt6080e-cli gets the unpacked one.
    const Run run =
        Execute(QStringLiteral("bash"),
                {QStringLiteral("-c"), script, QStringLiteral("bash"),
                 root_.filePath(QStringLiteral("usr/share/bash-completion/completions/krt6080e-cli"))},
                {QStringLiteral("PATH=") + root_.filePath(QStringLiteral("usr/bin")) + QStringLiteral(":") +
                     qEnvironmentVariable("PATH"),
                 QStringLiteral("KRT6080E_PORTS=") + ports});
    // QVERIFY expands to a plain return and cannot stand in a function that returns a list, so the
    // error text is only printed and completion() judges the result.
    if (run.exitCode != 0) qWarning("%s", qPrintable(run.err));
    // With no offers printf still prints one blank line; dropping empty parts turns that into an
    // empty list.
    QStringList offered = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    offered.sort();
    return offered;
}

void tst_package::completion_data() {
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("offered");
    // The last word is the one being completed. complete() sorts its result but the expected lists
    // are compared as written, so they must be in sorted order.
    QTest::newRow("commands") << QStringList{"krt6080e-cli", "re"}
                              << QStringList{"read", "records", "reset", "restart", "restore"};
    // "read offsets | bvalues" names bvalues as a word of read, not as a command.
    QTest::newRow("no word taken for a command") << QStringList{"krt6080e-cli", "bv"} << QStringList{};
    // COM1 is the value of --port, so the command is the fourth word here; the completion has to
    // step over options and their values to find it.
    QTest::newRow("words of read after options")
        << QStringList{"krt6080e-cli", "--port", "COM1", "read", ""}
        << QStringList{"bvalues", "id", "module-temp", "ntc", "offsets", "settings", "temps"};
    QTest::newRow("words of set") << QStringList{"krt6080e-cli", "set", ""}
                                  << QStringList{"baud", "parity", "station", "stop"};
    QTest::newRow("options of scan") << QStringList{"krt6080e-cli", "scan", "--b"}
                                     << QStringList{"--baud", "--bauds", "--byte-timeout"};
    // The ports 2 and 7 come from the KRT6080E_PORTS value that completion() passes. --port wants
    // COM names, while scan --ports below wants bare numbers.
    QTest::newRow("COM numbers from ports")
        << QStringList{"krt6080e-cli", "--port", ""} << QStringList{"COM2", "COM7"};
    QTest::newRow("port numbers of scan")
        << QStringList{"krt6080e-cli", "scan", "--ports", ""} << QStringList{"2", "7"};
}

// The completion as installed, asking the installed program.
void tst_package::completion() {
    if (!QFile::exists(QStringLiteral("/usr/share/bash-completion/bash_completion")))
        QSKIP("bash-completion is not installed");
    QFETCH(QStringList, words);
    QFETCH(QStringList, offered);
    // Nothing is created in this directory, so COM2 is expected among the offers although its
    // device does not exist.
    QTemporaryDir dir;
    QCOMPARE(complete(words, QStringLiteral("2=%1/a,7=tcp://127.0.0.1:9").arg(dir.path())), offered);
}

void tst_package::checkers() {
    // Counts the groups of tools that were present and passed: the desktop entry, the manual
    // pages, the package.
    int checked = 0;
    if (Have("desktop-file-validate")) {
        const Run run = Execute(QStringLiteral("desktop-file-validate"),
                                {root_.filePath(QStringLiteral("usr/share/applications/krt6080e.desktop"))});
        // Silence on both streams is demanded besides exit code 0, as a warning alone does not
        // change the exit code.
        QVERIFY2(run.exitCode == 0 && run.out.isEmpty() && run.err.isEmpty(), qPrintable(run.out + run.err));
        ++checked;
    }
    if (Have("man") && Have("lexgrog")) {
        for (const QString& page : Pages) {
            const QString file = root_.filePath(QStringLiteral("usr/share/man/man1/%1.1.gz").arg(page));
            // -l formats the given file and not an installed page. MANWIDTH fixes the line width,
            // and with MAN_KEEP_FORMATTING empty man drops the formatting characters, so SYNOPSIS
            // can be found as plain text.
            const Run warnings =
                Execute(QStringLiteral("man"),
                        {QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                         QStringLiteral("-l"), file},
                        {QStringLiteral("MANWIDTH=80"), QStringLiteral("MAN_KEEP_FORMATTING=")});
            QVERIFY2(warnings.exitCode == 0 && warnings.err.isEmpty(), qPrintable(page + warnings.err));
            QVERIFY2(warnings.out.contains(QStringLiteral("SYNOPSIS")), qPrintable(page));
            // lexgrog reads the NAME section as the whatis index does, so a page it cannot parse
            // would not be found by name there.
            const Run whatis = Execute(QStringLiteral("lexgrog"), {file});
            QVERIFY2(whatis.exitCode == 0 && whatis.out.contains(page + QStringLiteral(" - ")),
                     qPrintable(whatis.out + whatis.err));
        }
        ++checked;
    }
    if (Have("lintian")) {
        // A limit of 0 shows every tag, so no error line is cut from the output that is searched
        // below.
        const Run run = Execute(QStringLiteral("lintian"),
                                {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), deb_});
        // Exit code 1 is accepted too, as the lines starting with "E: " decide; warnings and hints
        // do not fail the case.
        QVERIFY2(run.exitCode == 0 || run.exitCode == 1, qPrintable(run.err));
        const QStringList errors =
            run.out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^E: ")));
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
        ++checked;
    }
    // Reached only when the tools that are present found nothing, since a failed check returns at
    // once. If a group is missing the case counts as skipped, not as passed.
    if (checked < 3) QSKIP("desktop-file-validate, man and lexgrog, or lintian is missing");
}

// No GUI application is made, so the test needs no display; the QImage in fileList() works without
// one.
QTEST_GUILESS_MAIN(tst_package)
#include "tst_package.moc"
