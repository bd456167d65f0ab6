// The hidden frame "NTC阻值(Ω)": requests of every button in both ranges, unsigned 16-bit values,
// the 32-bit high range with its overflow rule, and the range fixed at the click.
#include "ReferenceCrc.h"
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "ui_frmMain.h" // the test names the generated header, so that AutoUic makes it

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Drives a window through a rig: set H_RES, click a read button, compare the id in PendingCmd and
// the request bytes, hand back a reply, then compare the eight RES boxes. The buttons and the
// boxes are listed in channel order, so index n - 1 joins button, box, register and id of channel
// n. Single reads use ids 50 to 57 in the normal range and 60 to 67 in the high one; read-all uses
// 58 and 68. The click sets the id and empties its boxes, and the reply is decoded by that id.
const char* const ReadButtons[] = {"Command70", "Command69", "Command68", "Command67",
                                   "Command63", "Command62", "Command61", "Command59"};
// Must stay in step with the buttons: RES0 goes with Command70 and CH1, RES7 with Command59 and
// CH8. Reordering one list alone makes the tests look in the wrong box.
const QStringList Boxes = {"RES0", "RES1", "RES2", "RES3", "RES4", "RES5", "RES6", "RES7"};

// Pads with a leading zero, so 5 gives "05" and the pieces join into whole bytes. rightJustified
// does not cut, so a value above 0xFF would give three digits; the caller passes 1 to 8.
QByteArray Hex2(int value) {
    return QByteArray::number(value, 16).rightJustified(2, '0');
}

} // namespace

class TestNtc : public QObject {
    Q_OBJECT
private slots:
    // Every read button: its id, its box emptied, its registers from station 3, and the reply
    // landing in its own box only.
    void singleRead_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("high");
        for (int n = 1; n <= 8; ++n) {
            QTest::addRow("CH%d normal", n) << n << false;
            QTest::addRow("CH%d high", n) << n << true;
        }
    }
    void singleRead() {
        QFETCH(int, channel);
        QFETCH(bool, high);
        WindowRig rig(WindowRig::Online);
        rig.w().form().Slaveaddr->setText(QStringLiteral("3"));
        // The range has to be chosen before the click, because the click fixes id, register and
        // register count.
        rig.w().form().H_RES->setChecked(high);
        // A marker in every box tells a box the click emptied from one it never touched.
        for (const QString& name : Boxes)
            rig.box(name)->setText(QStringLiteral("old"));

        rig.click(ReadButtons[channel - 1]);
        // CH3 gives 50 + 3 - 1 = 52 in the normal range and 62 in the high one.
        QCOMPARE(Inside(rig.w()).PendingCmd, (high ? 60 : 50) + channel - 1);
        QCOMPARE(rig.box(Boxes[channel - 1])->text(), QString());
        // A high-range value takes two registers, so its address moves by 2 per channel: CH3 is
        // 0x0320 + 4 = 0x0324, count 2. In the normal range CH3 is 0x0052, count 1.
        const QByteArray request = high ? "0303" + Words({quint16(0x0320 + 2 * (channel - 1))}) + "0002"
                                        : "0303" + Words({quint16(0x0050 + channel - 1)}) + "0001";
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed(request)});

        // 0x000186A0 is 100000, which needs both registers. 0xFFFF has to read as 65535; taken as
        // signed it would be -1.
        rig.reply(high ? Framed("030304"
                                "000186A0")
                       : Framed("030302"
                                "FFFF"));
        QStringList expected(8, QStringLiteral("old"));
        expected[channel - 1] = high ? QStringLiteral("100000") : QStringLiteral("65535");
        QCOMPARE(rig.texts(Boxes), expected);
    }

    void readAllRequest_data() {
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("high");
        QTest::addColumn<int>("id");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("station 1 normal") << "1" << false << 58 << Framed("010300500008");
        QTest::newRow("station 3 normal") << "3" << false << 58 << Framed("030300500008");
        // Eight channels of two registers each make the count 0x0010, against 0x0008 in the normal
        // range.
        QTest::newRow("station 1 high") << "1" << true << 68 << Framed("010303200010");
        QTest::newRow("station 3 high") << "3" << true << 68 << Framed("030303200010");
    }
    void readAllRequest() {
        QFETCH(QString, station);
        QFETCH(bool, high);
        QFETCH(int, id);
        QFETCH(QByteArray, expected);
        WindowRig rig(WindowRig::Online);
        rig.w().form().Slaveaddr->setText(station);
        rig.w().form().H_RES->setChecked(high);
        for (const QString& name : Boxes)
            rig.box(name)->setText(QStringLiteral("old"));
        rig.click("Command66");
        QCOMPARE(Inside(rig.w()).PendingCmd, id);
        // No reply has come yet, so it is the click that empties all eight boxes.
        QCOMPARE(rig.texts(Boxes), QStringList(8, QString()));
        QCOMPARE(rig.sent(), QList<QByteArray>{expected});
    }

    // Data bytes of a single high-range read (CH1) and what the box shows.
    void highValues_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("expected");
        QTest::newRow("100000") << QByteArray("000186A0") << "100000";
        QTest::newRow("largest") << QByteArray("7FFFFFFF") << "2147483647";
        // 0x80000000 is 2147483648, one above the largest signed 32-bit value, and shows as an
        // empty box instead of a negative number.
        QTest::newRow("overflow") << QByteArray("80000000") << "";
        QTest::newRow("all ones") << QByteArray("FFFFFFFF") << "";
        // Zero is a valid reading and shows "0", which keeps it apart from the empty box of an
        // overflow or a short reply.
        QTest::newRow("zero") << QByteArray("00000000") << "0";
        QTest::newRow("three bytes") << QByteArray("000186") << "";
    }
    void highValues() {
        QFETCH(QByteArray, data);
        QFETCH(QString, expected);
        WindowRig rig(WindowRig::Online);
        rig.w().form().H_RES->setChecked(true);
        rig.click("Command70");
        // The byte count stays 04 in each row, so the "three bytes" row announces four data bytes
        // and carries three, under a checksum computed over just those bytes.
        rig.reply(Framed("010304" + data));
        QCOMPARE(rig.w().form().RES0->text(), expected);
    }

    void normalReadAll() {
        WindowRig rig(WindowRig::Online);
        rig.click("Command66");
        // 0x7FFF, 0x8000 and 0xFFFF straddle the sign bit: a signed reading would turn the last
        // two into -32768 and -1. The eight words make 16 data bytes, hence the count 0x10.
        rig.reply(Framed("010310" + Words({0, 1, 10000, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF, 4321})));
        QCOMPARE(rig.texts(Boxes),
                 QStringList({"0", "1", "10000", "32767", "32768", "65534", "65535", "4321"}));
    }

    // 37 bytes: channel n at bytes 4n-1 to 4n+2, CH8 at 31 to 34; an overflowing channel stays empty.
    void highReadAll() {
        WindowRig rig(WindowRig::Online);
        rig.w().form().H_RES->setChecked(true);
        rig.click("Command66");
        QByteArray data;
        // Channel n gets n in both halves, n * 65536 + n, so every channel differs and a wrong
        // offset shows: CH3 is 00030003 = 196611. CH2 is set just past the limit to show that an
        // overflow leaves its neighbours alone.
        for (int n = 1; n <= 8; ++n)
            data += n == 2 ? QByteArray("80000001") : "00" + Hex2(n) + "00" + Hex2(n);
        const QByteArray reply = Framed("010320" + data);
        // Checks the test's own frame first: 3 header bytes, 32 data bytes and 2 checksum bytes
        // make 37.
        QCOMPARE(reply.size(), 37);
        QCOMPARE(reply.mid(31, 4), QByteArray::fromHex("00080008"));
        rig.reply(reply);
        QCOMPARE(rig.texts(Boxes),
                 QStringList({"65537", "", "196611", "262148", "327685", "393222", "458759", "524296"}));
    }

    // A read-all answered with fewer registers than it asked for is named and not decoded: every box
    // stays empty.
    void shortReadAll_data() {
        QTest::addColumn<bool>("high");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("expected");
        // Five data bytes where eight registers need 16. Even the two complete words, 1 and 2,
        // must not appear.
        QTest::newRow("normal, two and a half") << false
                                                << Framed("010305"
                                                          "0001"
                                                          "0002"
                                                          "00")
                                                << QStringList(8, QString());
        // Seven data bytes where 32 are needed; the first value, 0x64 = 100, is complete and still
        // not shown.
        QTest::newRow("high, one and three bytes") << true
                                                   << Framed("010307"
                                                             "00000064"
                                                             "000001")
                                                   << QStringList(8, QString());
    }
    void shortReadAll() {
        QFETCH(bool, high);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, expected);
        WindowRig rig(WindowRig::Online);
        rig.w().form().H_RES->setChecked(high);
        rig.click("Command66");
        rig.reply(reply);
        QCOMPARE(rig.texts(Boxes), expected);
    }

    // The range is part of the id: unticking after the click changes nothing for that reply.
    void rangeFixedAtClick() {
        WindowRig rig(WindowRig::Online);
        rig.w().form().H_RES->setChecked(true);
        rig.click("Command69");
        // The pending id is 61 by now, CH2 high. Read by the unticked box as one 16-bit register,
        // the reply would begin with 0x0001 and give 1 instead of 100000.
        rig.w().form().H_RES->setChecked(false);
        rig.reply(Framed("010304"
                         "000186A0"));
        QCOMPARE(rig.w().form().RES1->text(), QStringLiteral("100000"));
    }

    void portClosed() {
        WindowRig rig(WindowRig::Online);
        Inside(rig.w()).cmdClosePort_Click();
        rig.w().form().RES2->setText(QStringLiteral("old"));
        rig.w().form().H_RES->setChecked(true);
        rig.click("Command68");
        // With the port closed the click still sets the id, 60 + 3 - 1 = 62, and empties its box;
        // only the sending is replaced by the message.
        QCOMPARE(Inside(rig.w()).PendingCmd, 62);
        QCOMPARE(rig.w().form().RES2->text(), QString());
        QVERIFY(rig.sent().isEmpty());
        QCOMPARE(rig.messages.size(), 1);
        QCOMPARE(rig.messages[0].text, QStringLiteral("串口未打开!"));
    }
};

// Creates the application object that widgets need before running the slots. The class is declared
// in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(TestNtc)
#include "tst_ntc.moc"
