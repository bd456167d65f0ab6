// The device search in real time: the window on the Qt Serial Port backend, COM1 and COM2 pseudo-
// terminals with nothing behind them, the simulator at 19200 baud on COM3.
#include "LiveWindow.h"
#include "PtyPair.h"
#include "SimProcess.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <QTemporaryDir>
#include <QtTest>

class tst_search_e2e : public QObject {
    Q_OBJECT
private slots:
    void findsTheModuleAt19200OnCom3() {
        if (SimProcess::program().isEmpty()) QSKIP("KRT6080E_SIM is not set: no simulator program to run");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("COM3"));
        SimProcess sim({QStringLiteral("--link"), link, QStringLiteral("--baud"), QStringLiteral("19200")});
        QVERIFY2(sim.start(), sim.standardError().constData());
        PtyPair com1, com2;
        QVERIFY(com1.isValid() && com2.isValid());
        LiveWindow live(QStringLiteral("1=%1,2=%2,3=%3").arg(com1.slavePath(), com2.slavePath(), link));
        frmMain& w = live.w;
        QCOMPARE(w.form().ComboPort->count(), 3);
        w.form().ComboPort->setCurrentIndex(0);
        w.form().Combt->setCurrentIndex(0);

        w.form().Command1->click();
        const QString done = QStringLiteral("检测完成!\n");
        QTRY_VERIFY_WITH_TIMEOUT(w.form().txtMonitor->toPlainText().endsWith(done), 60000);

        const QString log = w.form().txtMonitor->toPlainText();
        QVERIFY(log.contains(QStringLiteral("完成检测: COM-1, 波特率 = 38400, 通讯超时\n")));
        QVERIFY(log.contains(QStringLiteral("完成检测: COM-2, 波特率 = 9600, 通讯超时\n")));
        QVERIFY(log.contains(QStringLiteral("完成检测: COM-3, 波特率 = 9600, 通讯超时\n")));
        QVERIFY(log.contains(QStringLiteral("收到: \n    ")));
        QVERIFY(log.endsWith(QStringLiteral("完成检测: COM-3, 波特率 = 19200, 通讯正常\n") + done));
        QCOMPARE(w.form().ComboPort->currentText(), QStringLiteral("COM3"));
        QCOMPARE(w.form().Combt->currentText(), QStringLiteral("19200"));
        QVERIFY(live.messages.isEmpty());

        // COM1 heard the probe once at each rate from 300 to 38400; 56000 never opens.
        const QByteArray probe = QByteArray::fromHex("0003000000058418");
        QCOMPARE(com1.read(0, 200), probe.repeated(8));

        // The port panel is ready: the module opens and answers at what the search selected.
        w.form().cmdOpenPort->click();
        QVERIFY(w.form().cmdClosePort->isEnabled());
        w.form().Slaveaddr->setText(QStringLiteral("1"));
        w.form().CH1->clear();
        w.form().Command8->click();
        QTRY_VERIFY_WITH_TIMEOUT(!w.form().CH1->text().trimmed().isEmpty(), 3000);
        w.form().cmdClosePort->click();
        QCOMPARE(sim.stop(), 0);
    }
};

QTEST_MAIN(tst_search_e2e)
#include "tst_search_e2e.moc"
