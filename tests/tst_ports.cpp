// Which ports exist and why one will not open, over made-up /dev, /sys and /proc trees: the COM-number
// map, the user's port file, and the busy and missing checks. Real devices only as pseudo-terminals.
#include "FakeSystem.h"
#include "PtyPair.h"
#include "serial/DeviceProbe.h"
#include "serial/Global.h"
#include "serial/PortMap.h"
#include "serial/PortOpen.h"
#include "serial/ProblemText.h"
#include "serial/QtSerialPComm.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSettings>
#include <QtTest>
#include <chrono>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// QSettings cannot be copied or moved, so it has to be returned as a temporary that C++17 builds
// directly in the caller; a named local returned from here would not compile.
QSettings Store() {
    const QString name = QCoreApplication::applicationName();
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, name, name);
}

// The automatic part of the map is used only without KRT6080E_PORTS: unset while it lives.
struct NoPortVariable {
    NoPortVariable() { qunsetenv("KRT6080E_PORTS"); }
    // Puts back the set-but-empty value that init() gives, not the value found before. A test may
    // set its own list while this object lives, as userEntriesWinAndLinksStayAsWritten does, and
    // it is emptied here too.
    ~NoPortVariable() { qputenv("KRT6080E_PORTS", ""); }
};

// Replaces the whole user port file and makes its folder first, since a fresh account has none.
// The bytes are on disk once the local QFile closes at the end, so a scan right after the call
// sees them.
void WritePortsFile(const QByteArray& content) {
    QDir().mkpath(QFileInfo(UserPortsFilePath()).absolutePath());
    QFile file(UserPortsFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// A pseudo-terminal with a serial lock file made for it in the usual lock folder, removed after.
struct LockedPty {
    // The members are initialized in the order written, and each needs the one before: the path
    // comes from the pty, the lock from the path, and created from both. Reordering them would
    // read members that are not built yet.
    PtyPair pty;
    // Drops "/dev/" (five characters) and turns the remaining slashes into underscores: /dev/pts/5
    // becomes /var/lock/LCK..pts_5.
    QString path = QStringLiteral("/var/lock/LCK..") + pty.slavePath().mid(5).replace(u'/', u'_');
    QFile lock{path};
    // NewOnly fails when the file already exists, so a lock file that belongs to a running program
    // is neither taken over here nor deleted by the destructor. The file stays open and empty
    // until a test writes to it.
    bool created = pty.isValid() && lock.open(QIODevice::NewOnly);
    ~LockedPty() {
        if (created) QFile::remove(path);
    }
};
} // namespace

// Most tests build a FakeSystem and hand its roots to the function under test, so the ports of the
// machine that runs them do not matter. What the tests do share is the settings store, the user
// port file and KRT6080E_PORTS, and init() resets these three. A slot whose name ends in _data
// fills the table for the slot of the same name without it.
class tst_ports : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees the settings, file or variable left by the row before. Removing a port file that does
    // not exist is no error here.
    void init() {
        Store().clear();
        QFile::remove(UserPortsFilePath());
        qputenv("KRT6080E_PORTS", "");
    }

    void presentPortsFirst() {
        FakeSystem sys;
        QVERIFY(sys.isValid());
        for (int i = 0; i < 32; ++i) {
            const QString name = QStringLiteral("ttyS%1").arg(i);
            sys.addNode(name);
            // Type 0 is what the kernel reports for a slot where it found no UART. One real port
            // and 31 empty slots make the counts checked below.
            sys.setUartType(name, i == 0 ? 4 : 0); // ttyS0 a 16550A, the rest empty slots
        }
        sys.addNode(QStringLiteral("ttyUSB0"));
        sys.addNode(QStringLiteral("ttyACM0"));
        // A name of no known kind: it must get no number, and it must not be listed among the
        // phantoms either.
        sys.addNode(QStringLiteral("ttyX"));
        NoPortVariable unset;
        const PortScan scan = ScanPorts(sys.roots());
        // Numbers run on without gaps over the present ports only, with the UART first, then
        // ttyUSB, then ttyACM. The 31 empty slots use up no number, so the USB adapter is COM2 and
        // not COM33.
        QCOMPARE(scan.ports.keys(), QList<int>({1, 2, 3}));
        QCOMPARE(scan.ports.value(1), sys.path(QStringLiteral("dev/ttyS0")));
        QCOMPARE(scan.ports.value(2), sys.path(QStringLiteral("dev/ttyUSB0")));
        QCOMPARE(scan.ports.value(3), sys.path(QStringLiteral("dev/ttyACM0")));
        QCOMPARE(scan.phantoms.size(), 31);
        QCOMPARE(scan.phantoms.first(), sys.path(QStringLiteral("dev/ttyS1")));
    }

    void nothingUsableSaysWhatWasFound() {
        FakeSystem sys;
        for (int i = 0; i < 4; ++i) {
            sys.addNode(QStringLiteral("ttyS%1").arg(i));
            sys.setUartType(QStringLiteral("ttyS%1").arg(i), 0);
        }
        // An entry for an adapter that is unplugged: the path is not in the tree, and the text
        // must still name both the number and the path.
        WritePortsFile(
            QStringLiteral("COM7=%1\n").arg(sys.path(QStringLiteral("dev/serial/by-id/gone"))).toUtf8());
        NoPortVariable unset;
        // With every slot empty the message has to give the count, 4, and the first and last node,
        // so that the user sees the slots were looked at and not overlooked.
        const QString found = NothingUsableFound(ScanPorts(sys.roots()));
        QVERIFY2(found.contains(QStringLiteral("COM7")) &&
                     found.contains(sys.path(QStringLiteral("dev/serial/by-id/gone"))) &&
                     found.contains(sys.path(QStringLiteral("dev/ttyS0"))) &&
                     found.contains(sys.path(QStringLiteral("dev/ttyS3"))) &&
                     found.contains(QStringLiteral("4 个")),
                 qPrintable(found));
        // A scan that found nothing at all has nothing to tell, so the text is empty and not a
        // sentence about zero slots.
        QCOMPARE(NothingUsableFound(PortScan{}), QString());
    }

    void serialSlotPresence_data() {
        QTest::addColumn<QString>("type");   // sys/class/tty/ttyS0/type, "" for none
        QTest::addColumn<QString>("driver"); // its device's driver, "" for none
        QTest::addColumn<bool>("sysEntry");  // whether sysfs knows the node at all
        QTest::addColumn<bool>("present");
        QTest::newRow("UART type known") << "4"
                                         << "" << true << true;
        // A type that can be read decides alone: 0 means absent even though a driver is bound to
        // the device.
        QTest::newRow("UART type unknown") << "0"
                                           << "port" << true << false;
        // Without a type the driver decides. serial8250 registers a fixed set of slots whether or
        // not hardware is behind them, so it proves nothing, while the PnP driver of the next row
        // binds to a device that was enumerated.
        QTest::newRow("legacy platform driver") << ""
                                                << "serial8250" << true << false;
        QTest::newRow("PnP driver") << ""
                                    << "serial" << true << true;
        QTest::newRow("sysfs entry without device") << ""
                                                    << "" << true << false;
        QTest::newRow("no sysfs entry, not a tty") << ""
                                                   << "" << false << false;
    }
    void serialSlotPresence() {
        QFETCH(QString, type);
        QFETCH(QString, driver);
        QFETCH(bool, sysEntry);
        QFETCH(bool, present);
        FakeSystem sys;
        sys.addNode(QStringLiteral("ttyS0"));
        // Needed for the row with neither type nor driver, where nothing else would create the
        // entry.
        if (sysEntry) QDir().mkpath(sys.path(QStringLiteral("sys/class/tty/ttyS0")));
        // An empty type leaves the attribute out altogether, which is a different case from "0",
        // an attribute that says unknown.
        if (!type.isEmpty()) sys.setUartType(QStringLiteral("ttyS0"), type.toInt());
        if (!driver.isEmpty()) sys.setDriver(QStringLiteral("ttyS0"), driver);
        QCOMPARE(IsPresentSerialNode(QStringLiteral("ttyS0"), sys.roots()), present);
        // No node and no sysfs entry is made for ttyUSB3, so the answer rests on the name alone:
        // the slot checks apply to ttyS nodes, not to USB adapters.
        QVERIFY(IsPresentSerialNode(QStringLiteral("ttyUSB3"), sys.roots())); // always counts
    }

    // How long a line may hold bytes back decides the quiet before each request of the command-line
    // tool: a USB adapter's latency timer, nothing for a UART on the board.
    void adapterLatency_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("bus");     // its device's subsystem, "" for none
        QTest::addColumn<QString>("latency"); // the driver's latency_timer, null for none
        QTest::addColumn<int>("ms");
        QTest::newRow("FTDI with its timer") << "ttyUSB0"
                                             << "usb-serial"
                                             << "1" << 1;
        // A timer that does not parse as a number falls back to 16 ms, the usual FTDI default, and
        // not to 0, which would claim that the adapter holds nothing back.
        QTest::newRow("FTDI, timer unreadable") << "ttyUSB0"
                                                << "usb-serial"
                                                << "x" << 16;
        QTest::newRow("CDC ACM, no timer") << "ttyACM0"
                                           << "usb" << QString() << 16;
        QTest::newRow("UART on the board") << "ttyS0"
                                           << "pnp" << QString() << 0;
        // Nothing in sysfs describes this node, so the longer wait is assumed. Only a device known
        // to be on the board gets 0.
        QTest::newRow("unknown to the system") << "ttyXR0"
                                               << "" << QString() << 16;
    }
    void adapterLatency() {
        QFETCH(QString, node);
        QFETCH(QString, bus);
        QFETCH(QString, latency);
        QFETCH(int, ms);
        FakeSystem sys;
        const QString device = sys.addNode(node);
        if (!bus.isEmpty()) sys.setSubsystem(node, bus, latency);
        // Through a by-id link, as a user pins an adapter.
        QCOMPARE(AdapterLatencyMs(sys.addLink(QStringLiteral("serial/by-id/x"), device), sys.roots()), ms);
    }

    void pseudoTerminalHoldsNothingBack() {
        PtyPair pty;
        QVERIFY(pty.isValid());
        FakeSystem sys;
        // The fake sysfs is empty, so by the rule for unknown devices this would be 16; 0 shows
        // that a pseudo-terminal is recognized as such.
        QCOMPARE(AdapterLatencyMs(pty.slavePath(), sys.roots()), 0);
    }

    // Three sources meet here: the settings give COM3 and COM5, the file gives COM5 again, and the
    // scan numbers what is left. The file beats the settings for COM5, and the two unclaimed
    // nodes, ttyS0 and ttyUSB1, take the lowest free numbers, 1 and 2.
    void userEntriesWinAndLinksStayAsWritten() {
        FakeSystem sys;
        const QString ttyS0 = sys.addNode(QStringLiteral("ttyS0"));
        sys.setUartType(QStringLiteral("ttyS0"), 4);
        const QString usb = sys.addNode(QStringLiteral("ttyUSB0"));
        const QString acm = sys.addNode(QStringLiteral("ttyACM0"));
        const QString usb1 = sys.addNode(QStringLiteral("ttyUSB1"));
        const QString byId = sys.addLink(QStringLiteral("serial/by-id/usb-FTDI_FT232R-if00-port0"), usb);
        const QString byIdAcm = sys.addLink(QStringLiteral("serial/by-id/usb-Arduino-if00"), acm);
        {
            // The block ends the life of this object before the map is read, so its values are
            // written out by then.
            QSettings store = Store();
            store.setValue(QStringLiteral("Ports/COM3"), byId);
            store.setValue(QStringLiteral("Ports/COM5"), QStringLiteral("/nonexistent/loses-to-the-file"));
            // Another key of the same store that is not a port entry; the keys checked below show
            // that it adds no port.
            store.setValue(QStringLiteral("Config/ComPort"), QStringLiteral("0"));
        }
        WritePortsFile(QStringLiteral("# pinned\nCOM5=%1\n").arg(byIdAcm).toUtf8());
        NoPortVariable unset;
        const QMap<int, QString> map = PortMap(sys.roots());
        QCOMPARE(map.keys(), QList<int>({1, 2, 3, 5}));
        QCOMPARE(map.value(3), byId); // as written, and ttyUSB0 gets no second number
        QCOMPARE(map.value(5), byIdAcm);
        QCOMPARE(map.value(1), ttyS0);
        QCOMPARE(map.value(2), usb1);

        // Set while NoPortVariable is still alive, which is fine: its destructor empties the
        // variable again at the end of the test.
        qputenv("KRT6080E_PORTS", QStringLiteral("7=%1").arg(usb).toLocal8Bit());
        QCOMPARE(PortMap(sys.roots()), (QMap<int, QString>{{7, usb}})); // the variable is the whole map
    }

    void portsFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("ports"); // "3=/dev/a 5=/dev/b"
        QTest::addColumn<QList<int>>("badLines");
        // Covers comments with and without indent, an empty line, a Windows line end and spaces
        // around both the name and the path; none of these may end up in a path or count as a bad
        // line.
        QTest::newRow("comments and blanks")
            << QByteArray("# my adapters\n\n  # indented comment\r\nCOM3=/dev/serial/by-id/usb-x\r\n  COM12 "
                          "= /made-up/ttyUSB1  \n")
            << "3=/dev/serial/by-id/usb-x 12=/made-up/ttyUSB1" << QList<int>{};
        QTest::newRow("a bad line, the rest kept")
            << QByteArray("COM1=/made-up/ttyUSB0\nCOM2 /made-up/ttyUSB1\nCOM4=/made-up/ttyACM0\n")
            << "1=/made-up/ttyUSB0 4=/made-up/ttyACM0" << QList<int>{2};
        // An opening quote without its partner makes the line bad, and it must not swallow the
        // line after it: COM2 is still read.
        QTest::newRow("a stray quote") << QByteArray("COM1=\"/made-up/ttyUSB0\nCOM2=/made-up/ttyUSB1\n")
                                       << "2=/made-up/ttyUSB1" << QList<int>{1};
        QTest::newRow("a quoted path")
            << QByteArray("COM1=\"/made-up/ttyUSB0\"") << "1=/made-up/ttyUSB0" << QList<int>{};
        QTest::newRow("numbers and paths")
            << QByteArray("COM0=/dev/a\nCOM256=/dev/b\nCOMx=/dev/c\nCOM9=ttyUSB0\nCOM9=\ncom8=/dev/d\n")
            << "8=/dev/d" << QList<int>{1, 2, 3, 4, 5};
        // The first entry stands and the second is reported, so a repeated number does not
        // silently change the port.
        QTest::newRow("a number given twice")
            << QByteArray("COM1=/dev/a\nCOM1=/dev/b\n") << "1=/dev/a" << QList<int>{2};
        // The header is skipped without being reported, so a file in that form gives no message.
        QTest::newRow("the old section header")
            << QByteArray("[Ports]\nCOM1=/dev/a\n") << "1=/dev/a" << QList<int>{};
    }
    void portsFile() {
        QFETCH(QByteArray, content);
        QFETCH(QString, ports);
        QFETCH(QList<int>, badLines);
        const PortsFile file = ParsePortsFile(content);
        QMap<int, QString> expected;
        // SkipEmptyParts turns an empty column into an empty map. The path is everything after the
        // first equals sign, so a path may itself contain one.
        for (const QString& pair : ports.split(u' ', Qt::SkipEmptyParts))
            expected.insert(pair.section(u'=', 0, 0).toInt(), pair.section(u'=', 1));
        QCOMPARE(file.ports, expected);
        QList<int> lines;
        for (const PortsFileProblem& problem : file.problems) {
            lines << problem.line;
            // Every problem carries both the offending text and a reason, since a line number
            // alone would not tell the user what to change.
            QVERIFY(!problem.text.isEmpty() && !problem.problem.isEmpty());
        }
        QCOMPARE(lines, badLines);
    }

    // Only a regular file of a bounded size is read: what else stands at the file's place is named,
    // and the scan does not wait on it (a FIFO would block an open, a device never end).
    void portsFileThatIsNoFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("a FIFO") << "fifo"
                                << "FIFO";
        QTest::newRow("a link to a device") << "device"
                                            << "设备";
        QTest::newRow("a folder") << "folder"
                                  << "文件夹";
        QTest::newRow("a link loop") << "loop"
                                     << "循环";
        QTest::newRow("a dangling link") << "dangling"
                                         << "不存在";
        QTest::newRow("an unreadable file") << "unreadable"
                                            << "无法读取";
        QTest::newRow("a file over the cap") << "big"
                                             << "KiB";
    }
    void portsFileThatIsNoFile() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        // Root ignores the permission bits, so the file would be read and the row would fail for
        // no fault of the code.
        if (kind == "unreadable" && ::geteuid() == 0) QSKIP("root reads a file of mode 000");
        const QString path = UserPortsFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QByteArray name = QFile::encodeName(path);
        PtyPair pty; // a character device that tests may name
        QVERIFY(pty.isValid());
        // Nobody opens the writing end, so a plain blocking open for reading would hang here. The
        // test returning at all is part of the check.
        if (kind == "fifo") QCOMPARE(::mkfifo(name, 0600), 0);
        if (kind == "device") QVERIFY(QFile::link(pty.slavePath(), path));
        if (kind == "folder") QVERIFY(QDir().mkdir(path));
        // The link points at itself, so following it ends in the system's error for too many links
        // and not in "no such file".
        if (kind == "loop") QVERIFY(QFile::link(path, path));
        if (kind == "dangling") QVERIFY(QFile::link(path + QStringLiteral(".gone"), path));
        if (kind == "unreadable") {
            WritePortsFile("COM1=/made-up/a\n");
            QVERIFY(QFile::setPermissions(path, {}));
        }
        // The first line is 16 bytes, so the file exceeds the cap by exactly that much. It starts
        // with a valid entry on purpose: a reader that only cut the file at the cap would pick up
        // COM1.
        if (kind == "big") WritePortsFile("COM1=/made-up/a\n" + QByteArray(MaxPortsFileBytes, '#'));
        FakeSystem sys;
        sys.addNode(QStringLiteral("ttyUSB0"));
        NoPortVariable unset;
        const PortScan scan = ScanPorts(sys.roots());
        QVERIFY2(scan.portsFileFailure.contains(said), qPrintable(scan.portsFileFailure));
        // Had the file given COM1, the adapter would have become COM2. A single key 1 therefore
        // shows that a refused file adds nothing and does not stop the automatic numbering.
        QCOMPARE(scan.ports.keys(), QList<int>{1}); // the present adapter, numbered by the order
        const QString message = PortsFileMessage(scan);
        QVERIFY2(message.contains(path) && message.contains(scan.portsFileFailure), qPrintable(message));
        // init() removes the port file with QFile::remove, which cannot delete a folder, so this
        // row has to clean up after itself or the following tests could not write their file.
        if (kind == "folder")
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }

    // Many bad lines: a screenful of them named, the rest counted, each cut to a readable length;
    // the good line after them still counts.
    void manyBadLinesAreCounted() {
        QByteArray content;
        for (int i = 0; i < 50000; ++i)
            content += i ? QByteArray("x\n") : "COM1 " + QByteArray(500, 'y') + "\n"; // under the size cap
        content += "COM7=/made-up/ttyUSB7\n";
        WritePortsFile(content);
        NoPortVariable unset;
        FakeSystem sys;
        const PortScan scan = ScanPorts(sys.roots());
        QCOMPARE(scan.ports.value(7), QStringLiteral("/made-up/ttyUSB7"));
        // The scan keeps every problem; only the message is limited, to 20 of them, which leaves
        // 50000 - 20 = 49980 for its last line.
        QCOMPARE(scan.portsFileProblems.size(), 50000);
        const QStringList lines = PortsFileMessage(scan).split(u'\n');
        QCOMPARE(lines.size(), 22); // the heading, twenty lines, the count
        QVERIFY2(lines.last().contains(QStringLiteral("49980")), qPrintable(lines.last()));
        // A bad line is cut short; the file's path that the heading names is as long as the folder.
        for (const QString& line : lines)
            QVERIFY2(QString(line).remove(UserPortsFilePath()).size() < 200, qPrintable(line.left(400)));
    }

    void unreadablePortListEntriesAreNamed() {
        // The entries are separated by commas and trimmed. The three bad ones fail for different
        // reasons: x is no number, 7 has no path, and the last has no equals sign. The good
        // entries before and after them stay.
        qputenv("KRT6080E_PORTS", "1=/made-up/a, x=/made-up/b,7=,9/made-up/c,3=/made-up/d");
        // Called with the default roots, yet the ports of this machine do not show, because a set
        // variable replaces the automatic numbering.
        const PortScan scan = ScanPorts();
        QCOMPARE(scan.ports.keys(), QList<int>({1, 3}));
        QCOMPARE(scan.portListRejects, QStringList({"x=/made-up/b", "7=", "9/made-up/c"}));
        const QString message = PortsFileMessage(scan);
        QVERIFY2(message.contains("KRT6080E_PORTS") && message.contains(QStringLiteral("“x=/made-up/b”")) &&
                     message.contains(QStringLiteral("“9/made-up/c”")),
                 qPrintable(message));
    }

    void heldDeviceIsBusy() {
        FakeSystem sys;
        const QString held = sys.addNode(QStringLiteral("ttyACM0"));
        const QString free = sys.addNode(QStringLiteral("ttyUSB0"));
        sys.addProcess(812, QStringLiteral("ModemManager"), held);
        // This process has a file open, but not the device: only an open handle on the device
        // itself makes a process its holder.
        sys.addProcess(900, QStringLiteral("bash"), sys.path(QStringLiteral("proc/900/comm")));

        const auto problem = ProblemBeforeOpen(held, sys.roots());
        QVERIFY(problem);
        QCOMPARE(problem->kind, PortProblem::Busy);
        QCOMPARE(problem->holder, QStringLiteral("ModemManager（进程 812）"));
        QVERIFY(ProblemMessage(QStringLiteral("COM3"), *problem).contains(QStringLiteral("ModemManager")));
        QVERIFY(!ProblemBeforeOpen(free, sys.roots()));

        qputenv("KRT6080E_PORTS", QStringLiteral("3=%1").arg(held).toLocal8Bit());
        // The same finding must come through the library. A node of the fake tree is not a real
        // serial device, so opening it would give Failed, as checkPortSaysWhy shows; Busy
        // therefore means that the holder was looked up before any open was tried.
        QtSerialPComm lib(nullptr, sys.roots());
        QVERIFY(lib.sio_open(3) != 0);
        QVERIFY(lib.OpenProblem(3));
        QCOMPARE(lib.OpenProblem(3)->kind, PortProblem::Busy);
        // A refused open must leave no half-open port behind, so closing it is answered as for a
        // port that was never opened.
        QCOMPARE(lib.sio_close(3), QtSerialPComm::BadPort); // nothing was opened
    }

    // The advice for a device this user may not open: usermod only for an account that lacks the group.
    void permissionAdvice_data() {
        QTest::addColumn<bool>("groupMayReadWrite");
        QTest::addColumn<bool>("joinedNotActive");
        QTest::addColumn<bool>("inDialout");
        QTest::addColumn<QString>("says");
        QTest::addColumn<bool>("usermod");
        QTest::newRow("group may, not joined") << true << false << false << "注销并重新登录" << true;
        QTest::newRow("group may, joined, not in this login")
            << true << true << true << "本次登录尚未生效" << false;
        // The device's own group gives no access here, so joining it would not help. The advice is
        // a udev rule, together with dialout membership for a user who lacks it.
        QTest::newRow("group may not, not in dialout") << false << false << false << "udev" << true;
        QTest::newRow("group may not, in dialout already")
            << false << false << true << "已在 dialout 组中" << false;
    }
    void permissionAdvice() {
        QFETCH(bool, groupMayReadWrite);
        QFETCH(bool, joinedNotActive);
        QFETCH(bool, inDialout);
        QFETCH(QString, says);
        QFETCH(bool, usermod);
        PortProblem problem;
        problem.kind = PortProblem::Permission;
        problem.device = QStringLiteral("ttyUSB0");
        problem.owner = QStringLiteral("root");
        // In the rows where the group may not read and write, the device belongs to group root,
        // and the command checked below must still name dialout: the user is never told to join
        // root.
        problem.group = groupMayReadWrite ? QStringLiteral("dialout") : QStringLiteral("root");
        problem.groupMayReadWrite = groupMayReadWrite;
        problem.joinedNotActive = joinedNotActive;
        problem.inDialout = inDialout;
        problem.user = QStringLiteral("alice");
        const QString message = ProblemMessage(QStringLiteral("COM1"), problem);
        QVERIFY2(message.contains(says), qPrintable(message));
        // Compared in both directions, so the command also must not appear for a user who is
        // already in the group, whom it would not help.
        QCOMPARE(message.contains(QStringLiteral("usermod")), usermod);
        if (usermod) QVERIFY(message.contains(QStringLiteral("sudo usermod -aG dialout alice")));
    }

    void pseudoTerminalHeldByItsServerOpens() {
        FakeSystem sys;
        PtyPair pty;
        QVERIFY(pty.isValid());
        sys.addProcess(4242, QStringLiteral("socat"), pty.slavePath());
        // The same setup as in heldDeviceIsBusy, a process with the device open, but the opposite
        // answer: the program that serves a pseudo-terminal may keep the slave end open itself, so
        // a holder is no reason to refuse.
        QVERIFY(!ProblemBeforeOpen(pty.slavePath(), sys.roots()));
        qputenv("KRT6080E_PORTS", QStringLiteral("1=%1").arg(pty.slavePath()).toLocal8Bit());
        QtSerialPComm lib(nullptr, sys.roots());
        QCOMPARE(lib.sio_open(1), 0);
        QVERIFY(!lib.OpenProblem(1));
        QCOMPARE(lib.sio_close(1), 0);
    }

    // A program killed while creating its lock file leaves it empty, and Qt then refuses every later
    // open; such a file is removed once it is clearly abandoned (a young one is waited for), never
    // while a creator holds it.
    void abandonedLockFile_data() {
        // The age is compared with the moment of opening, so the rows with 0 seconds make the open
        // wait and look again, while the rows with 10 are decided without waiting for the file to
        // grow older.
        QTest::addColumn<int>("ageSeconds");
        QTest::addColumn<int>("heldAfterMs"); // -1: never
        QTest::addColumn<bool>("opens");
        QTest::newRow("abandoned") << 10 << -1 << true;
        QTest::newRow("held by its creator") << 10 << 0 << false;
        QTest::newRow("its creator killed a moment ago") << 0 << -1 << true;
        QTest::newRow("its creator takes it a moment later") << 0 << 30 << false;
    }
    void abandonedLockFile() {
        QFETCH(int, ageSeconds);
        QFETCH(int, heldAfterMs);
        QFETCH(bool, opens);
        LockedPty locked;
        QVERIFY(locked.pty.isValid());
        if (!locked.created) QSKIP("the lock folder cannot be written here");
        // Setting the time needs an open file, which is one reason why LockedPty keeps its handle.
        QVERIFY(locked.lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                                        QFileDevice::FileModificationTime));
        {
            // A plain Qt open must fail on the empty lock file. If it succeeds, Qt does not look
            // at this path, and the rows below would prove nothing.
            QSerialPort plain(locked.pty.slavePath());
            if (plain.open(QIODevice::ReadWrite)) QSKIP("this Qt keeps its lock files elsewhere");
        }
        // The open waits on this thread, so the creator is another one.
        std::thread creator([&] {
            if (heldAfterMs < 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(heldAfterMs));
            ::flock(locked.lock.handle(), LOCK_EX | LOCK_NB);
        });
        // For the row held from the start the lock must be in place before the open begins. In the
        // row with 30 ms the thread is left running, so that the lock arrives during the wait.
        if (heldAfterMs == 0) creator.join();
        QSerialPort serial(locked.pty.slavePath());
        const bool opened = OpenSerialPort(serial);
        // A thread that is still joinable when it is destroyed ends the program, and one already
        // joined must not be joined again.
        if (creator.joinable()) creator.join();
        QCOMPARE(opened, opens);
        serial.close(); // an open port holds a lock of its own there
        // Gone after a successful open and close, still there after a refusal: a file that a
        // creator holds must not be deleted.
        QCOMPARE(QFile::exists(locked.path), !opens);
    }

    // A lock file that Qt will not take over, with no running program named in it (another user's
    // after a killed sudo run; here one from another host, which Qt does not judge by its pid): the
    // message names the file and how to remove it, not "another program".
    void lockFileInTheWayIsNamed() {
        LockedPty locked;
        QVERIFY(locked.pty.isValid());
        if (!locked.created) QSKIP("the lock folder cannot be written here");
        // The layout of a QLockFile: process id, program name and host name, one to a line.
        locked.lock.write("2147483646\nkrt6080e\nanother-host\n");
        // Closing writes the buffered text out. Otherwise the open below could still find an empty
        // file, which is the case of abandonedLockFile and not this one.
        locked.lock.close();
        QSerialPort serial(locked.pty.slavePath());
        if (OpenSerialPort(serial)) QSKIP("this Qt keeps its lock files elsewhere");
        const PortProblem problem = ProblemAfterFailedOpen(locked.pty.slavePath(), serial);
        QCOMPARE(problem.kind, PortProblem::Busy);
        // Compared as canonical paths because /var/lock is a symbolic link on many systems, so the
        // same file can be reported under another spelling.
        QCOMPARE(QFileInfo(problem.lockFile).canonicalFilePath(), QFileInfo(locked.path).canonicalFilePath());
        const QString message = ProblemMessage(QStringLiteral("COM1"), problem);
        QVERIFY2(message.contains(QStringLiteral("sudo rm ") + problem.lockFile), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("其他程序")), qPrintable(message));
    }

    void socatPseudoTerminalOpens() {
        const QString socat = QStandardPaths::findExecutable(QStringLiteral("socat"));
        if (socat.isEmpty()) QSKIP("socat is not installed");
        QProcess process;
        // Given twice, -d makes socat print a line with the name of each pseudo-terminal to
        // standard error, which is where the loop below finds the two paths.
        process.start(socat, {QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
                              QStringLiteral("pty,raw,echo=0")});
        QVERIFY(process.waitForStarted());
        QStringList devices;
        static const QRegularExpression ptyLine(QStringLiteral("PTY is (\\S+)"));
        QElapsedTimer clock;
        clock.start();
        QByteArray output;
        // Output may come in pieces, so the whole text gathered so far is searched again each
        // round, and the list is emptied first so that a path is not counted twice. After five
        // seconds without two paths the size check fails instead of hanging.
        while (devices.size() < 2 && clock.elapsed() < 5000) {
            process.waitForReadyRead(100);
            output += process.readAllStandardError();
            devices.clear();
            for (auto it = ptyLine.globalMatch(QString::fromLocal8Bit(output)); it.hasNext();)
                devices << it.next().captured(1);
        }
        QCOMPARE(devices.size(), 2);
        // socat holds its pseudo-terminals itself; the tool opens them all the same, in the real /proc.
        const auto before = ProblemBeforeOpen(devices[0]);
        QVERIFY2(!before, qPrintable(before ? ProblemSummary(*before) : QString()));
        // The check must also leave the port free again, since sio_open below opens the same
        // device.
        QVERIFY(!CheckPort(devices[0]));
        qputenv("KRT6080E_PORTS", QStringLiteral("1=%1").arg(devices[0]).toLocal8Bit());
        QtSerialPComm lib;
        QCOMPARE(lib.sio_open(1), 0);
        QCOMPARE(lib.sio_ioctl(1, BaudRateCode(9600), 0x03), 0);
        QCOMPARE(lib.sio_close(1), 0);
        // Ended only after the port is closed. Waiting for the exit keeps QProcess from being
        // destroyed while its program still runs.
        process.terminate();
        process.waitForFinished();
    }

    void checkPortSaysWhy_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("kind"); // -1: opens
        QTest::newRow("missing") << "missing" << int(PortProblem::Missing);
        QTest::newRow("not a serial device") << "file" << int(PortProblem::Failed);
        QTest::newRow("pseudo-terminal") << "pty" << -1;
    }
    void checkPortSaysWhy() {
        QFETCH(QString, what);
        QFETCH(int, kind);
        FakeSystem sys;
        PtyPair pty;
        QVERIFY(pty.isValid());
        // The three cases: a real pseudo-terminal, a node in the fake tree that exists but is no
        // terminal, and a path that was never created.
        const QString device = what == QLatin1String("pty")    ? pty.slavePath()
                               : what == QLatin1String("file") ? sys.addNode(QStringLiteral("ttyUSB0"))
                                                               : sys.path(QStringLiteral("dev/ttyUSB9"));
        const auto problem = CheckPort(device, sys.roots());
        // No problem is mapped to -1, so that one column can hold both the expected kind and the
        // case that opens.
        QCOMPARE(problem ? int(problem->kind) : -1, kind);
        if (problem) {
            // The summary begins with the full device path, so it can stand alone as a line in a
            // list of ports.
            QVERIFY(ProblemSummary(*problem).startsWith(device));
            QVERIFY(ProblemMessage(QStringLiteral("COM1"), *problem).contains(device));
        }
    }
};

// Runs with a QCoreApplication and needs no display. The application name that Store() uses is not
// set in these tests, so Qt takes it from the name of the test program.
QTEST_GUILESS_MAIN(tst_ports)
#include "tst_ports.moc"
