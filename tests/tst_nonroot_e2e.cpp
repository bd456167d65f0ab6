// The port panel as an ordinary user meets it, in real time on pseudo-terminals: a device this user may
// not open, and one another program holds exclusively. Root may open either, so as root the window runs
// in a child process dropped to nobody; the test then needs setpriv.
#include "LiveWindow.h"
#include "PtyPair.h"
#include "ui_frmMain.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr char ChildOption[] = "--open-as-this-user";

// The child: the window on COM1 = device, one click on "打开"; prints the panel's state and every message.
int OpenAndReport(const QString& device) {
    LiveWindow live(QStringLiteral("1=%1").arg(device));
    const bool opened = live.open();
    std::printf("%s\n", opened ? "opened" : "closed");
    for (const QString& message : std::as_const(live.messages))
        std::printf("%s\n", message.toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

struct Outcome {
    bool opened = false;
    QString messages;
};

// True when a user who is neither owner nor in the group may run path: every folder on the way can be
// passed by others, and the file itself read and run.
bool OthersMayRun(const QString& path) {
    QString at = QFileInfo(path).absoluteFilePath();
    for (bool file = true; !at.isEmpty(); file = false) {
        struct stat info {};
        if (::stat(QFile::encodeName(at).constData(), &info) != 0) return false;
        const mode_t needed = file ? (S_IROTH | S_IXOTH) : S_IXOTH;
        if ((info.st_mode & needed) != needed) return false;
        if (at == QLatin1String("/")) break;
        at = QFileInfo(at).absolutePath();
    }
    return true;
}

// A copy of program in folder, open to others, with the LeakSanitizer suppressions it names; env is
// pointed at the copied suppressions. Empty when it cannot be made.
QString CopyForOthers(const QString& program, const QTemporaryDir& folder, QProcessEnvironment& env) {
    if (!folder.isValid()) return {};
    ::chmod(QFile::encodeName(folder.path()).constData(), 0755);
    const QString copy = folder.filePath(QFileInfo(program).fileName());
    if (!QFile::copy(program, copy)) return {};
    ::chmod(QFile::encodeName(copy).constData(), 0755);
    QString lsan = env.value(QStringLiteral("LSAN_OPTIONS"));
    static const QRegularExpression suppressions(QStringLiteral("suppressions=([^:]+)"));
    const auto match = suppressions.match(lsan);
    if (match.hasMatch()) {
        const QString supp = folder.filePath(QStringLiteral("lsan.supp"));
        if (!QFile::copy(match.captured(1), supp)) return {};
        ::chmod(QFile::encodeName(supp).constData(), 0644);
        lsan.replace(match.capturedStart(1), match.capturedLength(1), supp);
        env.insert(QStringLiteral("LSAN_OPTIONS"), lsan);
    }
    return copy;
}

// Runs the child, as nobody when this process is root (with group gid, or nobody's own when it is -1).
std::optional<Outcome> OpenAsUser(const QString& device, QString& skipReason, int gid = -1) {
    const QString self = QCoreApplication::applicationFilePath();
    QString program = self;
    QStringList arguments{QString::fromLatin1(ChildOption), device};
    QTemporaryDir config, copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        const passwd* nobody = ::getpwnam("nobody");
        if (setpriv.isEmpty() || !nobody) {
            skipReason = QStringLiteral("runs as root, and setpriv or the user nobody is missing to drop to");
            return std::nullopt;
        }
        // A clone under root's home cannot be passed by nobody: run a copy from a folder it may enter.
        QString runnable = self;
        if (!OthersMayRun(runnable)) {
            runnable = CopyForOthers(self, copy, env);
            if (runnable.isEmpty() || !OthersMayRun(runnable)) {
                skipReason = QStringLiteral("runs as root, and nobody may not run this test from its folder "
                                            "nor from a copy in %1")
                                 .arg(QDir::tempPath());
                return std::nullopt;
            }
        }
        ::chmod(QFile::encodeName(config.path()).constData(), 0777);
        program = setpriv;
        arguments = QStringList{QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                                QStringLiteral("--regid=%1").arg(gid >= 0 ? gid_t(gid) : nobody->pw_gid),
                                QStringLiteral("--clear-groups"), QStringLiteral("--"), runnable} +
                    arguments;
    }
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(program, arguments);
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        qWarning().noquote() << "child:" << child.readAllStandardError();
        return Outcome{true, QStringLiteral("the child did not run: exit %1").arg(child.exitCode())};
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    return Outcome{out.startsWith(QLatin1String("opened")), out.section(u'\n', 1)};
}

QString GroupOf(const QString& device) {
    struct stat info {};
    if (::stat(QFile::encodeName(device).constData(), &info) != 0) return {};
    const group* entry = ::getgrgid(info.st_gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString::number(info.st_gid);
}
} // namespace

class tst_nonroot_e2e : public QObject {
    Q_OBJECT
private slots:
    void deviceThisUserMayNotOpen_data() {
        QTest::addColumn<QString>(
            "group"); // given to the device: "" keeps its own, "@" is nobody's own group
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("childGid"); // the child's group, -1 for nobody's own
        QTest::addColumn<QString>("fix");
        QTest::newRow("root only, mode 0600")
            << QString() << 0600 << -1 << QStringLiteral("组成员也不能读写");
        QTest::newRow("group dialout, mode 0660")
            << QStringLiteral("dialout") << 0660 << -1 << QStringLiteral("sudo usermod -aG dialout nobody");
        // The account has the group, this login does not: as after usermod without logging in again.
        QTest::newRow("the account's group, not in this login")
            << QStringLiteral("@") << 0660 << 1 << QStringLiteral("本次登录尚未生效");
    }
    void deviceThisUserMayNotOpen() {
        QFETCH(QString, group);
        QFETCH(int, mode);
        QFETCH(int, childGid);
        QFETCH(QString, fix);
        if (::geteuid() != 0) QSKIP("needs root to make a device this user may not open");
        PtyPair pty;
        QVERIFY(pty.isValid());
        const QByteArray path = QFile::encodeName(pty.slavePath());
        if (group == QLatin1String("@")) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || nobody->pw_gid == gid_t(childGid))
                QSKIP("no user nobody with a group of its own here");
            QCOMPARE(::chown(path.constData(), 0, nobody->pw_gid), 0);
        } else if (!group.isEmpty()) {
            const struct group* entry = ::getgrnam(group.toLocal8Bit().constData());
            if (!entry) QSKIP("no group dialout here");
            QCOMPARE(::chown(path.constData(), 0, entry->gr_gid), 0);
        }
        QCOMPARE(::chmod(path.constData(), mode_t(mode)), 0);
        QString skip;
        const auto outcome = OpenAsUser(pty.slavePath(), skip, childGid);
        if (!outcome) QSKIP(qPrintable(skip));
        QVERIFY(!outcome->opened);
        const QString& text = outcome->messages;
        QVERIFY2(text.contains(pty.slavePath()) && text.contains(QStringLiteral("没有读写权限")) &&
                     text.contains(GroupOf(pty.slavePath())) && text.contains(fix),
                 qPrintable(text));
    }

    // Exclusive mode, held by a program of another user (hidden from this one), or left behind by a
    // program that was killed: a pseudo-terminal keeps the mode while its master is open.
    void deviceHeldExclusively_data() {
        QTest::addColumn<bool>("holderKilled");
        QTest::newRow("held") << false;
        QTest::newRow("left by a killed program") << true;
    }
    void deviceHeldExclusively() {
        QFETCH(bool, holderKilled);
        PtyPair pty;
        QVERIFY(pty.isValid());
        const QByteArray path = QFile::encodeName(pty.slavePath());
        QCOMPARE(::chmod(path.constData(), 0666), 0);
        const int holder = ::open(path.constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::ioctl(holder, TIOCEXCL), 0); // as another Qt program or a terminal program holds it
        if (holderKilled) ::close(holder);
        QString skip;
        const auto outcome = OpenAsUser(pty.slavePath(), skip);
        if (!holderKilled) ::close(holder);
        if (!outcome) QSKIP(qPrintable(skip));
        QVERIFY(!outcome->opened);
        QVERIFY2(outcome->messages.contains(pty.slavePath()) &&
                     outcome->messages.contains(QStringLiteral("串口处于独占模式")) &&
                     outcome->messages.contains(QStringLiteral("强行结束")) &&
                     !outcome->messages.contains(QStringLiteral("fuser")),
                 qPrintable(outcome->messages));
    }
};

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], ChildOption) == 0)
        return OpenAndReport(QString::fromLocal8Bit(argv[2]));
    tst_nonroot_e2e test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nonroot_e2e.moc"
