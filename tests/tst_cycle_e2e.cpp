// The cycle in real time: the window with the Qt Serial Port backend on one end of a pseudo-terminal
// pair, the test answering on the other.
#include "PtyPair.h"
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
        qputenv("KRT6080E_PORTS", QStringLiteral("1=%1").arg(pty.slavePath()).toLocal8Bit());
        QStringList messages;
        frmMain w(frmMainEnv{nullptr, nullptr, [&](const QString& text, const QString&, QMessageBox::Icon) {
                                 messages << text;
                             }});
        QCOMPARE(w.ui->ComboPort->currentText(), QStringLiteral("COM1"));
        w.ui->Combt->setCurrentIndex(w.ui->Combt->findText(QStringLiteral("9600")));
        w.ui->cmdOpenPort->click();
        QVERIFY(w.ui->cmdClosePort->isEnabled());
        QCOMPARE(pty.slaveBaudRate(), 9600);

        QElapsedTimer sinceReply;
        qint64 decodedAt = -1;
        constexpr int TestId = 999;
        w.AddDecoder(TestId, [&] { decodedAt = sinceReply.elapsed(); });
        w.PendingCmd = TestId;
        w.SendCommand(QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(pty.read(8, 2000), QByteArray::fromHex("0103002800010402"));

        QVERIFY(pty.write(QByteArray::fromHex("01030200FA3807")));
        sinceReply.start();
        QTRY_VERIFY_WITH_TIMEOUT(decodedAt >= 0, 3000);
        // The poll and quiet time (100-150 ms) plus the reply timer (300 ms).
        QVERIFY2(decodedAt >= 400 && decodedAt < 700, qPrintable(QString::number(decodedAt)));
        QVERIFY(w.ui->txtMonitor->toPlainText().endsWith(QStringLiteral("接收: \n01 03 02 00 FA 38 07\n")));
        QCOMPARE(w.RecvBuf, QByteArray::fromHex("01030200FA3807"));
        QVERIFY(messages.isEmpty());

        w.ui->cmdClosePort->click();
        QVERIFY(w.ui->cmdOpenPort->isEnabled());
        qputenv("KRT6080E_PORTS", "");
    }
};

QTEST_MAIN(tst_cycle_e2e)
#include "tst_cycle_e2e.moc"
