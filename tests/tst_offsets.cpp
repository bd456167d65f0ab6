// The frame "偏移值设置": offset texts to register words and back, every read and set button, the
// read-all to station 00, set-all with every word built first, Reset, bad input and the locale.
#include "ChannelFixture.h"
#include "frmMainProbe.h"
#include "ui_frmMain.h" // the test names the generated header, so that AutoUic makes it

namespace {

// Puts offset texts into the boxes just1 to just8, clicks, and compares the bytes sent, the id in
// PendingCmd, the messages and the boxes after a reply. An offset travels as a signed 16-bit word
// in hundredths, so 1.5 is 150. The read buttons, set buttons and boxes share one channel order,
// with registers from 0x01F4 up. Reads leave an id, 31 to 38 for one channel and 39 for all, by
// which the reply is decoded; writes leave 0, so their echo changes no box.
const char* const ReadButtons[] = {"Command2",  "Command14", "Command16", "Command18",
                                   "Command39", "Command36", "Command34", "Command32"};
const char* const SetButtons[] = {"Command3",  "Command13", "Command15", "Command17",
                                  "Command38", "Command37", "Command35", "Command33"};
// Index n - 1 is channel n here and in both button arrays, so the three lists can only be
// reordered together.
const QStringList Boxes = {"just1", "just2", "just3", "just4", "just5", "just6", "just7", "just8"};

// Needs at least eight texts, in channel order; the loop reads indices 0 to 7 without a check, and
// further texts would be ignored.
void SetBoxes(ChannelWindow& rig, const QStringList& texts) {
    for (int i = 0; i < 8; ++i)
        rig.box(Boxes[i].toLatin1())->setText(texts[i]);
}

// Restores the default locale when a test leaves, passed or failed.
struct LocaleGuard {
    // A default-constructed QLocale copies the default in force at that moment, so the guard has
    // to be made before the test calls setDefault.
    QLocale saved;
    ~LocaleGuard() { QLocale::setDefault(saved); }
};

} // namespace

class TestOffsets : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test row. The texts use a decimal point, so without it the
    // results would depend on the machine's locale.
    void init() { QLocale::setDefault(QLocale::c()); }

    // The box text of CH1 set from station 1, and the data bytes that go out.
    void textToWord_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("data");
        // -1.5 * 100 = -150, which in two's complement is 65536 - 150 = 0xFF6A.
        QTest::newRow("-1.5") << "-1.5" << QByteArray("FF6A");
        // 12.5 lies halfway and goes to the even 12, 0x000C; rounding halves away from zero would
        // give 13.
        QTest::newRow("0.125 tie to even") << "0.125" << QByteArray("000C");
        QTest::newRow("0.135 just above half") << "0.135" << QByteArray("000E");
        QTest::newRow("0.025 tie to even") << "0.025" << QByteArray("0002");
        QTest::newRow("-0.125 tie to even") << "-0.125" << QByteArray("FFF4");
        // The double nearest to 1.005 is slightly smaller, so the product stays under 100.5 and
        // gives 100, 0x0064.
        QTest::newRow("1.005 just below half") << "1.005" << QByteArray("0064");
        // This row and the next are the ends of the signed word, 32767 and -32768; one hundredth
        // further is refused, as badInput shows.
        QTest::newRow("327.67 largest") << "327.67" << QByteArray("7FFF");
        QTest::newRow("-327.68 smallest") << "-327.68" << QByteArray("8000");
        QTest::newRow("0") << "0" << QByteArray("0000");
        QTest::newRow("12 beyond the hint") << "12" << QByteArray("04B0");
        QTest::newRow("10") << "10" << QByteArray("03E8");
        QTest::newRow("blanks and plus") << " +1.5 " << QByteArray("0096");
    }
    void textToWord() {
        QFETCH(QString, text);
        QFETCH(QByteArray, data);
        ChannelWindow rig;
        // 31 is the id of a CH1 read. Planting it shows that the write sets PendingCmd back to 0
        // and that it was not 0 from the start.
        Inside(rig.w).PendingCmd = 31;
        rig.w.form().just1->setText(text);
        rig.click("Command3");
        QCOMPARE(Inside(rig.w).PendingCmd, 0);
        // Function 06 writes the single register 0x01F4, from the station in Slaveaddr, here 1.
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed("010601F4" + data)});
        QVERIFY(rig.messages.isEmpty());
    }

    // Every channel's set and read from station 3: registers 0x01F4 + n - 1, ids 30 + n, the read
    // clearing its box to a space and its reply landing in that box only; the echo of a write is
    // only logged.
    void perChannel_data() {
        QTest::addColumn<int>("channel");
        for (int n = 1; n <= 8; ++n)
            QTest::addRow("CH%d", n) << n;
    }
    void perChannel() {
        QFETCH(int, channel);
        ChannelWindow rig;
        rig.w.form().Slaveaddr->setText(QStringLiteral("3"));
        SetBoxes(rig, QStringList(8, QStringLiteral("10")));
        QLineEdit* box = rig.box(Boxes[channel - 1].toLatin1());
        // CH8 gives 0x01F4 + 7 = 0x01FB.
        const QByteArray reg = Words({quint16(0x01F4 + channel - 1)});

        rig.click(SetButtons[channel - 1]);
        QCOMPARE(Inside(rig.w).PendingCmd, 0);
        const QByteArray write = Framed("0306" + reg + "03E8");
        QCOMPARE(rig.sent(), QList<QByteArray>{write});
        // A module answers function 06 by repeating the request, so the same frame serves as the
        // reply.
        rig.reply(write);
        QCOMPARE(rig.texts(Boxes), QStringList(8, QStringLiteral("10")));

        rig.click(ReadButtons[channel - 1]);
        QCOMPARE(Inside(rig.w).PendingCmd, 30 + channel);
        // A read leaves a single space in the box, not an empty text, so comparing with "" would
        // fail.
        QCOMPARE(box->text(), QStringLiteral(" "));
        // Only the read request is listed, although the write went out earlier: sent() gives what
        // was sent since it was last called.
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed("0303" + reg + "0001")});
        // 0xFF9C is -100 as a signed word, so the box shows -1.
        rig.reply(Framed("030302"
                         "FF9C"));
        QStringList expected(8, QStringLiteral("10"));
        expected[channel - 1] = QStringLiteral("-1");
        QCOMPARE(rig.texts(Boxes), expected);
    }

    // A single read's reply bytes and the offset text.
    void wordToText_data() {
        QTest::addColumn<quint16>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("-1") << quint16(0xFF9C) << "-1";
        // 0xF800 is -2048 and is converted like any other word, to -20.48.
        QTest::newRow("-2048 is no fault here") << quint16(0xF800) << "-20.48";
        // The text carries no padding zeros: 150 gives "1.5", not "1.50", and 100 gives "1".
        QTest::newRow("1.5") << quint16(150) << "1.5";
        QTest::newRow("0.05") << quint16(5) << "0.05";
        QTest::newRow("0") << quint16(0) << "0";
        QTest::newRow("9.99") << quint16(999) << "9.99";
        QTest::newRow("-327.68") << quint16(0x8000) << "-327.68";
        QTest::newRow("327.67") << quint16(0x7FFF) << "327.67";
    }
    void wordToText() {
        QFETCH(quint16, word);
        QFETCH(QString, expected);
        ChannelWindow rig;
        rig.click("Command2");
        rig.reply(Framed("010302" + Words({word})));
        QCOMPARE(rig.w.form().just1->text(), expected);
    }

    // Always station 00, whatever Slaveaddr holds.
    void readAll_data() {
        QTest::addColumn<QString>("station");
        QTest::newRow("5") << "5";
        // Slaveaddr is not parsed for this request, so even "abc" brings up no message.
        QTest::newRow("not a number") << "abc";
    }
    void readAll() {
        QFETCH(QString, station);
        ChannelWindow rig;
        rig.w.form().Slaveaddr->setText(station);
        rig.click("Command22");
        QCOMPARE(Inside(rig.w).PendingCmd, 39);
        QCOMPARE(rig.texts(Boxes), QStringList(8, QStringLiteral(" ")));
        // The frame is spelled out with its checksum 05D3 instead of going through Framed, so the
        // bytes on the line are checked without relying on that helper.
        QCOMPARE(rig.sent(), QList<QByteArray>{QByteArray::fromHex("000301F40008"
                                                                   "05D3")});
        QVERIFY(rig.messages.isEmpty());
        // The reply comes from station 00 like the request. Its eight words include both ends of
        // the range, 0x8000 and 0x7FFF, to check the sign as well as the order.
        rig.reply(Framed("000310" + Words({0xFF9C, 0xF800, 0x8000, 5, 999, 150, 0, 0x7FFF})));
        QCOMPARE(rig.texts(Boxes),
                 QStringList({"-1", "-20.48", "-327.68", "0.05", "9.99", "1.5", "0", "327.67"}));
    }

    void shortReadAll() {
        ChannelWindow rig;
        rig.click("Command22");
        // Five data bytes hold two whole words and half of a third. The whole ones are shown,
        // 0x0064 as 1 and 0xFF9C as -1; CH3 to CH8 keep the space the click put there. The NTC
        // read-all differs: there a short reply fills no box.
        rig.reply(Framed("000305"
                         "0064"
                         "FF9C"
                         "00"));
        const QString s = QStringLiteral(" ");
        QCOMPARE(rig.texts(Boxes), QStringList({"1", "-1", s, s, s, s, s, s}));
    }

    void setAll_data() {
        QTest::addColumn<QString>("station");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QByteArray>("expected");
        const QStringList zeros(8, QStringLiteral("0"));
        // After function 10 come the register 01F4, the count 0008 and the byte count 10, which is
        // 16. The 32 zero digits are those 16 bytes.
        QTest::newRow("zeros, station 1") << "1" << zeros << Framed("011001F4000810" + QByteArray(32, '0'));
        QTest::newRow("zeros, station 3") << "3" << zeros << Framed("031001F4000810" + QByteArray(32, '0'));
        // Different values in the first and last box show that the words go out in channel order.
        QTest::newRow("1 and -1") << "1" << QStringList({"1", "0", "0", "0", "0", "0", "0", "-1"})
                                  << Framed("011001F4000810" + Words({100, 0, 0, 0, 0, 0, 0, 0xFF9C}));
        // Set-all rounds as the single write does: 0.125 gives 12, 0.135 gives 14 and 1.005 gives
        // 100.
        QTest::newRow("mixed")
            << "1" << QStringList({"-1.5", "0.125", "0.135", "327.67", "-327.68", "12", "1.005", "9.99"})
            << Framed("011001F4000810" + Words({0xFF6A, 12, 14, 0x7FFF, 0x8000, 1200, 100, 999}));
    }
    void setAll() {
        QFETCH(QString, station);
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, expected);
        ChannelWindow rig;
        rig.w.form().Slaveaddr->setText(station);
        SetBoxes(rig, texts);
        // 39 is the id of the read-all; set-all has to replace it with 0, so that its reply is not
        // decoded as offsets.
        Inside(rig.w).PendingCmd = 39;
        rig.click("Command19");
        QCOMPARE(Inside(rig.w).PendingCmd, 0);
        QCOMPARE(rig.sent(), QList<QByteArray>{expected});
    }

    void resetThenSetAll() {
        ChannelWindow rig;
        SetBoxes(rig, QStringList(8, QStringLiteral("5")));
        Inside(rig.w).PendingCmd = 33;
        rig.click("Command24");
        QCOMPARE(rig.texts(Boxes), QStringList(8, QStringLiteral("0")));
        // Reset only fills the boxes. The id planted above stays 33 and nothing is sent, so a read
        // still waiting for its reply is not disturbed.
        QCOMPARE(Inside(rig.w).PendingCmd, 33);
        QVERIFY(rig.sent().isEmpty());
        rig.click("Command19");
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed("011001F4000810" + QByteArray(32, '0'))});
    }

    // A box or station that cannot be sent: nothing goes out, and the message names the box.
    void badInput_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("message");
        const QStringList ok(8, QStringLiteral("1"));
        // Each list starts with valid texts and gets its fault below, so one cause explains each
        // message. Index 2 is CH3 and index 7 is CH8.
        QStringList letters = ok, above = ok, below = ok, empty = ok, exponent = ok, comma = ok, both = ok;
        letters[2] = "abc";
        // 327.68 becomes 32768, one more than a signed word holds; -327.69 becomes -32769, one
        // less than it holds.
        above[2] = "327.68";
        below[7] = "-327.69";
        empty[2] = "";
        // 1e2 would be 100 and within range; it is refused for its notation, with the message for
        // text that is no number.
        exponent[2] = "1e2";
        comma[2] = "1,5";
        both[2] = "x";
        both[4] = "y";
        const QString range = QStringLiteral("超出范围（-327.68 到 327.67），命令未发送。");
        QTest::newRow("set CH3 letters") << "Command15"
                                         << "1" << letters << "偏移值设置 CH3的值“abc”不是数字，命令未发送。";
        QTest::newRow("set CH3 above") << "Command15"
                                       << "1" << above << "偏移值设置 CH3的值“327.68”" + range;
        QTest::newRow("set CH8 below") << "Command33"
                                       << "1" << below << "偏移值设置 CH8的值“-327.69”" + range;
        QTest::newRow("set CH3 empty") << "Command15"
                                       << "1" << empty << "偏移值设置 CH3的值“”不是数字，命令未发送。";
        QTest::newRow("set CH3 exponent")
            << "Command15"
            << "1" << exponent << "偏移值设置 CH3的值“1e2”不是数字，命令未发送。";
        QTest::newRow("set CH3 comma") << "Command15"
                                       << "1" << comma << "偏移值设置 CH3的值“1,5”不是数字，命令未发送。";
        // The boxes are all valid here, so the message is about the station alone.
        QTest::newRow("set CH1 station") << "Command3"
                                         << "x" << ok << "“地址”框中的站地址“x”不是有效的整数，命令未发送。";
        QTest::newRow("set all CH3") << "Command19"
                                     << "1" << letters << "偏移值设置 CH3的值“abc”不是数字，命令未发送。";
        QTest::newRow("set all CH8") << "Command19"
                                     << "1" << below << "偏移值设置 CH8的值“-327.69”" + range;
        // CH3 and CH5 are both bad, yet a single message appears and names CH3, the first in
        // channel order.
        QTest::newRow("set all first bad box")
            << "Command19"
            << "1" << both << "偏移值设置 CH3的值“x”不是数字，命令未发送。";
        QTest::newRow("set all station") << "Command19"
                                         << "" << ok << "“地址”框中的站地址“”不是有效的整数，命令未发送。";
    }
    void badInput() {
        QFETCH(QString, button);
        QFETCH(QString, station);
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        ChannelWindow rig;
        rig.w.form().Slaveaddr->setText(station);
        SetBoxes(rig, texts);
        // The id of a CH1 read is planted again: a refused write also leaves PendingCmd at 0.
        Inside(rig.w).PendingCmd = 31;
        rig.click(button.toLatin1());
        QCOMPARE(Inside(rig.w).PendingCmd, 0);
        QVERIFY(rig.sent().isEmpty());
        QCOMPARE(rig.messages.size(), 1);
        QCOMPARE(rig.messages[0].text, message);
        QCOMPARE(rig.messages[0].icon, QMessageBox::Information);
        // The refused texts stay in the boxes as they were, so the user can correct them.
        QCOMPARE(rig.texts(Boxes), texts);
    }

    // The user's locale gives the decimal separator both ways.
    void germanLocale() {
        // Has to come before setDefault, or it would save the German locale and restore that.
        LocaleGuard guard;
        QLocale::setDefault(QLocale(QLocale::German));
        ChannelWindow rig;
        // With the comma as decimal separator this is 150, 0x0096, the same word that "1.5" gives
        // in the C locale.
        rig.w.form().just1->setText(QStringLiteral("1,5"));
        rig.click("Command3");
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed("010601F40096")});
        // In German the point is no decimal separator, so this text is refused with a message and
        // not sent as 1.5 or 15.
        rig.w.form().just1->setText(QStringLiteral("1.5"));
        rig.click("Command3");
        QVERIFY(rig.sent().isEmpty());
        QCOMPARE(rig.messages.size(), 1);
        rig.click("Command2");
        // The word written above comes back as "1,5", so a text that was read can be sent again
        // unchanged.
        rig.reply(Framed("010302"
                         "0096"));
        QCOMPARE(rig.w.form().just1->text(), QStringLiteral("1,5"));
    }
};

QTEST_MAIN(TestOffsets)
#include "tst_offsets.moc"
