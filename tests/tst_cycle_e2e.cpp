// The cycle in real time: the window with the Qt Serial Port backend on one end of a pseudo-terminal
// pair, the test answering on the other.
#include "LiveWindow.h"
#include "PtyPair.h"
#include "frmMainProbe.h"
#include "ui/main/frmMain.h"
#include "ui_frmMain.h"

#include <QElapsedTimer>
#include <QtTest>

class tst_cycle_e2e : public QObject {
    Q_OBJECT
private slots:
    void requestGoesOutAndReplyIsDecodedAbout450msLater() {
        PtyPair pty;
        QVERIFY(pty.isValid());
        LiveWindow live(QStringLiteral("1=%1").arg(pty.slavePath()));
        frmMain& w = live.w;
        QCOMPARE(w.form().ComboPort->currentText(), QStringLiteral("COM1"));
        QVERIFY(live.open());
        QCOMPARE(pty.slaveBaudRate(), 9600);

        QElapsedTimer sinceReply;
        qint64 decodedAt = -1;
        constexpr int TestId = 999;
        w.AddDecoder(TestId, [&] { decodedAt = sinceReply.elapsed(); });
        Inside(w).PendingCmd = TestId;
        w.SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(pty.read(8, 2000), QByteArray::fromHex("0103002800010402"));

        QVERIFY(pty.write(QByteArray::fromHex("01030200FA3807")));
        sinceReply.start();
        QTRY_VERIFY_WITH_TIMEOUT(decodedAt >= 0, 3000);
        // The poll and quiet time (100-150 ms) plus the reply timer (300 ms).
        QVERIFY2(decodedAt >= 400 && decodedAt < 700, qPrintable(QString::number(decodedAt)));
        QVERIFY(
            w.form().txtMonitor->toPlainText().endsWith(QStringLiteral("接收: \n01 03 02 00 FA 38 07\n")));
        QCOMPARE(Inside(w).RecvBuf, QByteArray::fromHex("01030200FA3807"));
        QVERIFY(live.messages.isEmpty());

        w.form().cmdClosePort->click();
        QVERIFY(w.form().cmdOpenPort->isEnabled());
    }
};

QTEST_MAIN(tst_cycle_e2e)
#include "tst_cycle_e2e.moc"
