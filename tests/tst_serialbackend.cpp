// The Qt Serial Port backend on a real pseudo-terminal pair, and the COM-number map.
#include "FakeSystem.h"
#include "ProcessCpu.h"
#include "PtyPair.h"
#include "serial/Global.h"
#include "serial/PortMap.h"
#include "serial/QtSerialPComm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <QtTest>
#include <ctime>

namespace {
// Reads through the backend while the event loop delivers bytes, until n bytes are in or time is up.
QByteArray ReadBack(QtSerialPComm& lib, int port, int n, int timeoutMs) {
    // Works only because qWait runs the event loop between reads. A read of zero or less is
    // skipped and polled again, so a dead port ends at the timeout with a short result and the
    // caller's comparison fails. The result can hold more than n bytes, as a read takes whatever
    // has arrived, up to 1024.
    QByteArray data;
    QElapsedTimer clock;
    clock.start();
    char buffer[1024];
    while (data.size() < n && clock.elapsed() < timeoutMs) {
        QTest::qWait(10);
        const int got = lib.sio_read(port, buffer, sizeof buffer);
        if (got > 0) data.append(buffer, got);
    }
    return data;
}
} // namespace

// The slots share one piece of process-wide state, the KRT6080E_PORTS variable. Set, it is the
// whole port map; set but empty, it is an empty map; only when it is unset do the settings and
// device nodes count. The tests therefore set it before they open a port and leave it empty behind
// them.
class tst_serialbackend : public QObject {
    Q_OBJECT
private slots:

    void portListFromEnvironment() {
        // Two of the five entries survive. The space before 5 is dropped, while x is no number, 7
        // has no path and 0 is below the first port.
        const auto map =
            ParsePortList(QStringLiteral("1=/dev/pts/3, 5=/tmp/usb-adapter,x=/dev/null,7=,0=/dev/a"));
        QCOMPARE(map.size(), 2);
        QCOMPARE(map.value(1), QStringLiteral("/dev/pts/3"));
        QCOMPARE(map.value(5), QStringLiteral("/tmp/usb-adapter"));

        qputenv("KRT6080E_PORTS", "2=/tmp/a");
        QCOMPARE(DeviceForPort(2), QStringLiteral("/tmp/a"));
        QCOMPARE(DeviceForPort(1), QString()); // the variable is the whole map
        qputenv("KRT6080E_PORTS", "");
        QVERIFY(PortMap().isEmpty());
    }

    void settingsFirstThenWineOrder() {
        FakeSystem sys;
        for (const char* name :
             {"ttyS0", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0", "ttyX", "ttySx"}) {
            sys.addNode(QString::fromLatin1(name));
            // ttySx gets a UART type too, so its absence from the result comes from its name and
            // not from a missing type.
            if (qstrncmp(name, "ttyS", 4) == 0) sys.setUartType(QString::fromLatin1(name), 4);
        }
        QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QCoreApplication::applicationName(),
                           QCoreApplication::applicationName());
        settings.setValue(QStringLiteral("Ports/COM2"), sys.path(QStringLiteral("dev/ttyUSB0")));
        settings.sync();
        // Unset rather than emptied, since an empty value would give an empty map. The map is
        // taken and both the variable and the settings are put back before the first check,
        // because a failing QCOMPARE leaves the slot at once.
        qunsetenv("KRT6080E_PORTS");
        const auto map = PortMap(sys.roots());
        qputenv("KRT6080E_PORTS", "");
        settings.remove(QStringLiteral("Ports"));
        // The setting pins COM2 to ttyUSB0. The other devices fill the free numbers 1, 3, 4, 5 and
        // 6 in the order ttyS, ttyUSB, ttyACM, each sorted by number, so ttyS2 comes before
        // ttyS10. ttyUSB0 is not listed a second time, and names without a number are left out.
        const QStringList expected{"ttyS0", "ttyUSB0", "ttyS2", "ttyS10", "ttyUSB1", "ttyACM0"};
        QCOMPARE(map.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(map.value(i + 1), sys.path(QStringLiteral("dev/") + expected[i]));
    }

    void writesAndReadsOverAPseudoTerminal() {
        PtyPair pty;
        QVERIFY(pty.isValid());
        qputenv("KRT6080E_PORTS", QStringLiteral("1=%1").arg(pty.slavePath()).toLocal8Bit());
        QtSerialPComm lib;
        QCOMPARE(lib.sio_open(1), 0);
        // The map holds port 1 only, so port 2 is refused by number before any device is involved.
        QCOMPARE(lib.sio_open(2), QtSerialPComm::BadPort);
        QCOMPARE(lib.sio_ioctl(1, BaudRateCode(9600), 0x03), 0);
        QCOMPARE(lib.sio_flowctrl(1, 0), 0);
        QCOMPARE(lib.sio_DTR(1, 1), 0); // no modem lines on a pseudo-terminal: reported as set
        QCOMPARE(lib.sio_RTS(1, 1), 0);
        QCOMPARE(lib.sio_ioctl(1, BaudRateCode(9600), 0x1B), 0); // even parity: reported as set
        QCOMPARE(lib.sio_getbaud(1), 9600);
        // Asks the terminal itself, where the line above asks the library, so a rate that was only
        // remembered would show here.
        QCOMPARE(pty.slaveBaudRate(), 9600);

        const QByteArray frame = QByteArray::fromHex("0103002800010402");
        QCOMPARE(lib.sio_write(1, frame.constData(), int(frame.size())), int(frame.size()));
        QCOMPARE(pty.read(int(frame.size()), 2000), frame);

        const QByteArray reply = QByteArray::fromHex("01030200FA3807");
        QVERIFY(pty.write(reply));
        QCOMPARE(ReadBack(lib, 1, int(reply.size()), 2000), reply);

        QByteArray big(4096, 'z'); // more than one chunk
        QCOMPARE(lib.sio_write(1, big.constData(), int(big.size())), int(big.size()));
        QCOMPARE(pty.read(int(big.size()), 2000), big);
        QCOMPARE(lib.sio_close(1), 0);
        qputenv("KRT6080E_PORTS", "");
    }

    void hangUpDoesNotSpin() {
        // Held by pointer so that the far end can be closed in mid-test while the library still
        // has its side open.
        auto pty = std::make_unique<PtyPair>();
        QVERIFY(pty->isValid());
        qputenv("KRT6080E_PORTS", QStringLiteral("1=%1").arg(pty->slavePath()).toLocal8Bit());
        QtSerialPComm lib;
        QCOMPARE(lib.sio_open(1), 0);
        QCOMPARE(lib.sio_ioctl(1, BaudRateCode(9600), 0x03), 0);
        pty.reset(); // the other end hangs up

        const double cpuBefore = ProcessCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        char buffer[64];
        int lastRead = 0;
        // The event loop has to run here: a notifier that kept firing on the dead descriptor would
        // burn its CPU time inside qWait.
        while (wall.elapsed() < 2000) {
            QTest::qWait(50);
            lastRead = lib.sio_read(1, buffer, sizeof buffer);
        }
        // CPU seconds per second of wall time: 0.1 s used over 2 s gives 0.05, which already
        // fails.
        const double share = (ProcessCpuSeconds() - cpuBefore) / (double(wall.elapsed()) / 1000.0);
        QVERIFY2(share < 0.05, qPrintable(QStringLiteral("CPU share %1").arg(share)));
        QVERIFY(lastRead < 0);
        QCOMPARE(lib.sio_write(1, "x", 1) < 0, true);
        QCOMPARE(lib.sio_close(1), 0); // a failed port can still be closed, and opened again later
        qputenv("KRT6080E_PORTS", "");
    }

    void serialLogIsSilentUntilEnabled() {
        // Static because a message handler is a plain function pointer and its lambda can capture
        // nothing. It outlives the call, hence the clear.
        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
                if (qstrcmp(context.category, "krt6080e.serial") == 0) logged << text;
            });
        FakeSystem sys;
        const QString notSerial = sys.addNode(QStringLiteral("ttyUSB0"));
        auto pty = std::make_unique<PtyPair>();
        QVERIFY(pty->isValid());
        qputenv("KRT6080E_PORTS", QStringLiteral("1=%1,2=%2").arg(pty->slavePath(), notSerial).toLocal8Bit());
        QtSerialPComm lib(nullptr, sys.roots());
        QCOMPARE(lib.sio_open(1), 0);
        QVERIFY(lib.sio_open(2) != 0);
        QCOMPARE(lib.sio_close(1), 0);
        QVERIFY2(logged.isEmpty(), qPrintable(logged.join(u'\n')));

        QLoggingCategory::setFilterRules(QStringLiteral("krt6080e.serial=true"));
        QCOMPARE(lib.sio_open(1), 0);
        QVERIFY(lib.sio_open(2) != 0);
        pty.reset(); // a hang-up
        // Gives the event loop time to notice the hang-up and log it before the filter goes back.
        QTest::qWait(200);
        // Filter, handler and variable are restored before the check, which would otherwise leave
        // the slot with the handler still installed.
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous);
        qputenv("KRT6080E_PORTS", "");
        const QString all = logged.join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("opened")) && all.contains(notSerial) &&
                     all.contains(QStringLiteral("open failed")) && all.contains(QStringLiteral("lost")),
                 qPrintable(all));
        QCOMPARE(lib.sio_close(1), 0);
    }

    void missingDeviceDoesNotOpen() {
        qputenv("KRT6080E_PORTS", "1=/nonexistent/tty");
        QtSerialPComm lib;
        QVERIFY(lib.sio_open(1) != 0);
        // A port that never opened reports an error even for a read of no bytes, so a caller can
        // tell it from an open port with nothing to read.
        QVERIFY(lib.sio_read(1, nullptr, 0) < 0);
        qputenv("KRT6080E_PORTS", "");
    }
};

QTEST_GUILESS_MAIN(tst_serialbackend)
#include "tst_serialbackend.moc"
