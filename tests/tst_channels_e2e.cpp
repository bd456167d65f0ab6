// The channel frames in real time: the window on the Qt Serial Port backend at one end of a
// pseudo-terminal pair, the test answering as the module at the other end.
#include "LiveWindow.h"
#include "PtyPair.h"
#include "ReferenceCrc.h"
#include "ui_frmMain.h" // the test names the generated header, so that AutoUic makes it

#include <QtTest>

// Each step clicks a button, reads the request from the far end of the pair, writes a reply and
// waits until the window shows it. The steps share one open port and one window, so they run in
// sequence and each reply must be taken in before the next click. Values at the edges of their
// range show how each kind of register is decoded.
class TestChannelsE2e : public QObject {
    Q_OBJECT
private slots:
    // Texts such as 25.3 are compared literally, so the default locale is fixed and not taken from
    // the host.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void readAllsAndOneSet() {
        PtyPair pty;
        QVERIFY(pty.isValid());
        LiveWindow live(QStringLiteral("1=%1").arg(pty.slavePath()));
        frmMain& w = live.w;
        QCOMPARE(w.form().ComboPort->currentText(), QStringLiteral("COM1"));
        QVERIFY(live.open());
        QCOMPARE(pty.slaveBaudRate(), 9600);

        // Temperatures from station 1.
        w.form().Command12->click();
        QCOMPARE(pty.read(8, 2000), Framed("010300280008"));
        // Signed tenths: 253 reads 25.3 and 0x8000 reads -3276.8, while 0xF800 shows the error
        // text instead of a number.
        QVERIFY(pty.write(Framed("010310" + Words({253, 0xFFFF, 0xF800, 250, 5, 0x7FFF, 0x8000, 0}))));
        // The reply arrives through the event loop, so the test waits for the last channel before
        // it compares the others directly.
        QTRY_COMPARE_WITH_TIMEOUT(w.form().CH8->text(), QStringLiteral("0"), 3000);
        QCOMPARE(w.form().CH1->text(), QStringLiteral("25.3"));
        QCOMPARE(w.form().CH3->text(), QStringLiteral("错误"));
        QCOMPARE(w.form().CH7->text(), QStringLiteral("-3276.8"));

        // NTC resistances, high range.
        w.form().H_RES->setChecked(true);
        w.form().Command66->click();
        // Sixteen registers for eight channels: each resistance takes two, high word first, so
        // 0001 86A0 is 100000.
        QCOMPARE(pty.read(8, 2000), Framed("010303200010"));
        QVERIFY(pty.write(Framed("010320"
                                 "000186A0"
                                 "00002710"
                                 "80000000"
                                 "7FFFFFFF"
                                 "00000000"
                                 "00000001"
                                 "0000FFFF"
                                 "00010000")));
        QTRY_COMPARE_WITH_TIMEOUT(w.form().RES7->text(), QStringLiteral("65536"), 3000);
        QCOMPARE(w.form().RES0->text(), QStringLiteral("100000"));
        // 0x80000000 leaves the box empty, while its neighbour 0x7FFFFFFF is still shown as a
        // number.
        QCOMPARE(w.form().RES2->text(), QString());
        QCOMPARE(w.form().RES3->text(), QStringLiteral("2147483647"));

        // Offsets, broadcast.
        w.form().Command22->click();
        QCOMPARE(pty.read(8, 2000), QByteArray::fromHex("000301F40008"
                                                        "05D3"));
        // Signed hundredths: 0xFF6A is -150 and reads -1.5. Here 0xF800 is an ordinary value,
        // -20.48, unlike in the temperatures.
        QVERIFY(pty.write(Framed("000310" + Words({0xFF6A, 150, 0xF800, 5, 999, 0, 0x8000, 0x7FFF}))));
        QTRY_COMPARE_WITH_TIMEOUT(w.form().just8->text(), QStringLiteral("327.67"), 3000);
        QCOMPARE(w.form().just1->text(), QStringLiteral("-1.5"));
        QCOMPARE(w.form().just3->text(), QStringLiteral("-20.48"));

        // B values, broadcast.
        w.form().Command54->click();
        QCOMPARE(pty.read(8, 2000), Framed("000302580008"));
        QVERIFY(pty.write(Framed("000310" + Words({3950, 3435, 0xFFFB, 0x8000, 1, 2, 3, 4}))));
        QTRY_COMPARE_WITH_TIMEOUT(w.form().Array_type_CH8->text(), QStringLiteral("4"), 3000);
        // B values are unsigned, so 0xFFFB is 65531 and not -5.
        QCOMPARE(w.form().Array_type_CH3->text(), QStringLiteral("65531"));

        // One set: the module echoes the write, which changes no box.
        w.form().Array_type_CH1->setText(QStringLiteral("3950"));
        w.form().Command26->click();
        const QByteArray write = Framed("01060258"
                                        "0F6E");
        QCOMPARE(pty.read(8, 2000), write);
        QVERIFY(pty.write(write));
        const QString logged =
            QStringLiteral("接收: \n") + QString::fromLatin1(write.toHex(' ').toUpper()) + u'\n';
        // The box already holds 3950, so the log entry is the visible sign that the echo was
        // received.
        QTRY_VERIFY_WITH_TIMEOUT(w.form().txtMonitor->toPlainText().endsWith(logged), 3000);
        QCOMPARE(w.form().Array_type_CH1->text(), QStringLiteral("3950"));
        QVERIFY(live.messages.isEmpty());
        w.form().cmdClosePort->click();
    }
};

// The test drives real widgets, so it needs the full application object.
QTEST_MAIN(TestChannelsE2e)
#include "tst_channels_e2e.moc"
