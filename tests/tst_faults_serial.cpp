// The other end of the pseudo-terminal hangs up in the middle of a reply, in real time with the Qt
// Serial Port backend: no crash, no busy loop, nothing decoded, and once a new end is there the
// panel's close and open bring the port back.
#include "LiveWindow.h"
#include "ProcessCpu.h"
#include "PtyPair.h"
#include "frmMainProbe.h"
#include "serial/cComm.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <QtTest>
#include <ctime>
#include <memory>

namespace {
const QByteArray Request = QByteArray::fromHex("0103002800010402"); // 读取CH1 at station 1
const QByteArray Reply = QByteArray::fromHex("01030200FA3807");     // CH1 reads 25

QString Com1(const PtyPair& pty) {
    return QStringLiteral("1=%1").arg(pty.slavePath());
}
} // namespace

class tst_faults_serial : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    void hangUpInTheMiddleOfAReply_data() {
        QTest::addColumn<bool>("halfRead"); // the window has read the first half before the hang-up
        QTest::newRow("after the first half was read") << true;
        QTest::newRow("before anything was read") << false;
    }
    void hangUpInTheMiddleOfAReply() {
        QFETCH(bool, halfRead);
        auto pty = std::make_unique<PtyPair>();
        QVERIFY(pty->isValid());
        LiveWindow live(Com1(*pty));
        frmMain& w = live.w;
        auto& ui = w.form();
        QVERIFY(live.open());

        ui.Command8->click();
        QCOMPARE(pty->read(Request.size(), 2000), Request);
        QVERIFY(pty->write(Reply.left(3)));
        if (halfRead) QTRY_COMPARE_WITH_TIMEOUT(Inside(w).oComm->DataLen(), 3, 2000);
        pty.reset(); // both sides of our end closed: a hang-up

        // Past the quiet time and Timer1, and long enough to see a loop that spins on the dead port.
        const double cpuBefore = ProcessCpuSeconds() * 1e3;
        QTest::qWait(1000);
        const double cpuMs = ProcessCpuSeconds() * 1e3 - cpuBefore;
        QVERIFY2(cpuMs < 300, qPrintable(QStringLiteral("%1 ms of CPU in 1 s").arg(cpuMs)));
        QCOMPARE(ui.CH1->text(), QStringLiteral(" "));
        QVERIFY(!ui.txtMonitor->toPlainText().contains(QStringLiteral("接收")));
        QVERIFY(!Inside(w).oComm->PortOpen()); // the lost port was closed
        ui.Command8->click();                  // a command then meets a closed port
        QCOMPARE(live.messages, QStringList{QStringLiteral("串口未打开!")});
        live.messages.clear();

        auto next = std::make_unique<PtyPair>();
        QVERIFY(next->isValid());
        MapPorts(Com1(*next));
        ui.cmdClosePort->click();
        QVERIFY(ui.cmdOpenPort->isEnabled());
        ui.cmdOpenPort->click();
        QVERIFY(ui.cmdClosePort->isEnabled());
        QVERIFY(Inside(w).oComm->PortOpen());
        ui.Command8->click();
        QCOMPARE(next->read(Request.size(), 2000), Request);
        QVERIFY(next->write(Reply));
        QTRY_COMPARE_WITH_TIMEOUT(ui.CH1->text(), QStringLiteral("25"), 3000);
        QVERIFY(ui.txtMonitor->toPlainText().endsWith(QStringLiteral("接收: \n01 03 02 00 FA 38 07\n")));
        QVERIFY(live.messages.isEmpty());
    }
};

QTEST_MAIN(tst_faults_serial)
#include "tst_faults_serial.moc"
