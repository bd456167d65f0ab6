// Adapters that come and go, in real time on the Qt Serial Port backend over pseudo-terminals: the far
// end hangs up while the port is open, and a port appears after the window has started.
#include "LiveWindow.h"
#include "ProcessCpu.h"
#include "PtyPair.h"
#include "ui_frmMain.h"

#include <QProcess>
#include <QtTest>
#include <ctime>
#include <memory>

namespace {
const QByteArray Request = QByteArray::fromHex("0103002800010402"); // 读取CH1 at station 1
const QByteArray Reply = QByteArray::fromHex("01030200FA3807");     // CH1 reads 25

bool ReadsChannel1(Ui::frmMain& ui, PtyPair& pty) {
    ui.CH1->setText(QStringLiteral(" "));
    ui.Command8->click();
    if (pty.read(int(Request.size()), 2000) != Request || !pty.write(Reply)) return false;
    return QTest::qWaitFor([&] { return ui.CH1->text() == QLatin1String("25"); }, 3000);
}
} // namespace

class tst_hotplug_e2e : public QObject {
    Q_OBJECT
private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    void farEndHangsUpWhileOpen() {
        auto pty = std::make_unique<PtyPair>();
        QVERIFY(pty->isValid());
        const QString device = pty->slavePath();
        LiveWindow live(QStringLiteral("1=%1").arg(device));
        auto& ui = live.w.form();
        QVERIFY(live.open());
        const QString logBefore = ui.txtMonitor->toPlainText();

        pty.reset(); // the far end closes
        QElapsedTimer clock;
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(ui.cmdOpenPort->isEnabled(), 1000);
        QVERIFY(!ui.cmdClosePort->isEnabled() && ui.ComboPort->isEnabled());
        const qint64 closedMs = clock.elapsed();

        const double cpuBefore = ProcessCpuSeconds();
        clock.restart();
        QTest::qWait(2000);
        const double share = (ProcessCpuSeconds() - cpuBefore) / (double(clock.elapsed()) / 1000.0);
        const QString added = ui.txtMonitor->toPlainText().mid(logBefore.size());
        qInfo("panel closed %lld ms after the hang-up; %.1f %% of a core over the next 2 s", closedMs,
              share * 100);
        QVERIFY2(share < 0.05, qPrintable(QStringLiteral("CPU share %1").arg(share)));
        QCOMPARE(added.count(u'\n'), 1);
        QVERIFY2(added.contains(QStringLiteral("COM1")) && added.contains(device) &&
                     added.contains(QStringLiteral("已断开")),
                 qPrintable(added));
        QVERIFY(live.messages.isEmpty());

        PtyPair next; // plugged in again, under the same number
        QVERIFY(next.isValid());
        MapPorts(QStringLiteral("1=%1").arg(next.slavePath()));
        ui.cmdOpenPort->click();
        QVERIFY(ui.cmdClosePort->isEnabled());
        QVERIFY(ReadsChannel1(ui, next));
        QVERIFY(live.messages.isEmpty());
    }

    // Another program reading the same pseudo-terminal (a pyserial script) takes replies; when it
    // takes one the window was told had come, the library reports the device lost: the line names the
    // reader instead.
    void anotherReaderIsNamed() {
        PtyPair pty;
        QVERIFY(pty.isValid());
        const QString device = pty.slavePath();
        // Started first: the window's open makes the device exclusive, which keeps later readers out
        // (all but root's). cat would not do: it ends at the first empty read of the raw line.
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import serial, sys\n"
                                     "line = serial.Serial(sys.argv[1], 9600, timeout=0.05)\n"
                                     "print('reading', flush=True)\n"
                                     "while True: line.read(64)\n"),
                      device});
        if (!reader.waitForReadyRead(10000)) QSKIP("no /usr/bin/python3 with pyserial (python3-serial)");
        LiveWindow live(QStringLiteral("1=%1").arg(device));
        auto& ui = live.w.form();
        QVERIFY(live.open());
        const QString logBefore = ui.txtMonitor->toPlainText();
        for (int i = 0; i < 50 && ui.cmdClosePort->isEnabled(); ++i) {
            ui.Command8->click();
            if (pty.read(int(Request.size()), 1000) == Request) pty.write(Reply);
            QTest::qWait(100);
        }
        const qint64 pid = reader.processId();
        reader.kill();
        reader.waitForFinished(3000);
        if (ui.cmdClosePort->isEnabled()) QSKIP("the other reader never took a reply from under the window");
        const QString added = ui.txtMonitor->toPlainText().mid(logBefore.size());
        QVERIFY2(added.contains(QStringLiteral("python3（进程 %1） 同时在读这个串口").arg(pid)),
                 qPrintable(added));
        QVERIFY(!added.contains(QStringLiteral("已断开")));
    }

    void portThatAppearsIsListedOnDropDown() {
        PtyPair first;
        QVERIFY(first.isValid());
        LiveWindow live(QStringLiteral("1=%1").arg(first.slavePath()));
        auto& ui = live.w.form();
        QCOMPARE(ui.ComboPort->count(), 1);
        QCOMPARE(ui.ComboPort->currentText(), QStringLiteral("COM1"));

        PtyPair later;
        QVERIFY(later.isValid());
        MapPorts(QStringLiteral("1=%1,2=%2").arg(first.slavePath(), later.slavePath()));
        live.w.show();
        QTest::mouseClick(ui.ComboPort, Qt::LeftButton);
        ui.ComboPort->hidePopup();
        QCOMPARE(ui.ComboPort->count(), 2);
        QCOMPARE(ui.ComboPort->currentText(), QStringLiteral("COM1"));
        QCOMPARE(ui.ComboPort->itemData(1, Qt::ToolTipRole).toString(), later.slavePath());

        QVERIFY(live.open(QStringLiteral("9600"), 2));
        QVERIFY(ReadsChannel1(ui, later));
    }
};

QTEST_MAIN(tst_hotplug_e2e)
#include "tst_hotplug_e2e.moc"
