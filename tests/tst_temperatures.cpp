// The frame "实时温度(℃)": requests of every button at both resolutions, the decoding of raw values,
// the colour rule of the 0.01 °C read-all, and replies too short for every channel.
#include "ReferenceCrc.h"
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "ui_frmMain.h" // the test names the generated header, so that AutoUic makes it

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <QApplication>
#include <QPalette>

namespace {

// The three lists share one index, channel minus 1. The button numbers run down for the upper
// channels while the ids run up: CH5 is Command31 with id 11, CH8 is Command28 with id 14.
const char* const ReadButtons[] = {"Command8",  "Command9",  "Command10", "Command11",
                                   "Command31", "Command30", "Command29", "Command28"};
// The ids jump from 5 to 11; 6 in between belongs to the read-all, as readAllRequest checks.
const int ReadIds[] = {2, 3, 4, 5, 11, 12, 13, 14};
const QStringList Boxes = {"CH1", "CH2", "CH3", "CH4", "CH5", "CH6", "CH7", "CH8"};

const QColor Red(255, 0, 0);
const QColor ButtonText(0, 0, 160); // set apart from the text colour, so that the rule shows

// The rule is seen in the Text role of the box's own palette; in tolerance, that role holds the
// colour of the ButtonText role.
QColor TextColour(QLineEdit* box) {
    return box->palette().color(QPalette::Text);
}

// A read-all reply from station 1 with the given raw values.
QByteArray ReadAllReply(std::initializer_list<quint16> raws) {
    // The byte count is two per register, written as two hex digits: eight values give 10, three
    // give 06. Without the padding a short list would yield one digit and shift all the hex text
    // after it.
    return Framed("0103" + QByteArray::number(int(raws.size()) * 2, 16).rightJustified(2, '0') + Words(raws));
}

} // namespace

// Each test builds its own rig, so the pending id, box texts and colours start afresh. Only the
// locale and the palette are shared.
class TestTemperatures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The expected texts use a decimal point, so the result must not depend on the locale of
        // the machine running the test.
        QLocale::setDefault(QLocale::c());
        QPalette palette = QApplication::palette();
        // Set before any window is built, so the boxes start out black. Black, ButtonText and Red
        // are three different colours, which tells an untouched box from one judged inside or
        // outside the tolerance.
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::ButtonText, ButtonText);
        QApplication::setPalette(palette);
    }

    // Both frames are written out with their checksum bytes, so this test doesn't lean on the
    // Framed helper that the others use. The raw value 00FA is 250 tenths and shows as 25.
    void workedExampleFrame() {
        WindowRig rig(WindowRig::Online);
        rig.click("Command8");
        QCOMPARE(rig.sent(), QList<QByteArray>{QByteArray::fromHex("010300280001"
                                                                   "0402")});
        rig.reply(QByteArray::fromHex("010302"
                                      "00FA"
                                      "3807"));
        QCOMPARE(rig.w().form().CH1->text(), QStringLiteral("25"));
    }

    // Every read button: its id, its box cleared to a space, the registers at both resolutions from
    // station 3, and the reply landing in its own box only.
    void singleRead_data() {
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("hundredths");
        for (int n = 1; n <= 8; ++n) {
            QTest::addRow("CH%d 0.1", n) << n << false;
            QTest::addRow("CH%d 0.01", n) << n << true;
        }
    }
    void singleRead() {
        QFETCH(int, channel);
        QFETCH(bool, hundredths);
        WindowRig rig(WindowRig::Online);
        // A station other than 1 shows that the address is taken from the box; the reply must then
        // come from station 3 too.
        rig.w().form().Slaveaddr->setText(QStringLiteral("3"));
        rig.w().form().temp_High->setChecked(hundredths);
        // Every box gets a marker text, so a reply that lands in a wrong box, or a click that
        // blanks too many, is noticed.
        for (const QString& name : Boxes)
            rig.box(name)->setText(QStringLiteral("old"));

        rig.click(ReadButtons[channel - 1]);
        // Checked before any reply is given: the id and the blanked box are the work of the click
        // alone.
        QCOMPARE(Inside(rig.w()).PendingCmd, ReadIds[channel - 1]);
        QCOMPARE(rig.box(Boxes[channel - 1])->text(), QStringLiteral(" "));
        // The channels have consecutive registers from 0x28 in tenths and from 0x3C in hundredths.
        // CH5 at 0.01 is 0x3C + 4 = 0x40. All sixteen addresses take two hex digits, so the
        // literal before them can supply the high byte 00.
        const int reg = (hundredths ? 0x3C : 0x28) + channel - 1;
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed("030300" + QByteArray::number(reg, 16) + "0001")});

        rig.reply(Framed("030302"
                         "04D2")); // 1234
        // The same raw 1234 is 123.4 in tenths and 12.34 in hundredths; the seven other boxes must
        // keep their marker.
        QStringList expected(8, QStringLiteral("old"));
        expected[channel - 1] = hundredths ? QStringLiteral("12.34") : QStringLiteral("123.4");
        QCOMPARE(rig.texts(Boxes), expected);
    }

    // One request covers all channels: the first register and a count of 8. The resolution moves
    // only the start, from 0x28 to 0x3C.
    void readAllRequest_data() {
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("hundredths");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("station 1, 0.1") << "1" << false << Framed("010300280008");
        QTest::newRow("station 3, 0.1") << "3" << false << Framed("030300280008");
        QTest::newRow("station 1, 0.01") << "1" << true << Framed("0103003C0008");
        QTest::newRow("station 3, 0.01") << "3" << true << Framed("0303003C0008");
    }
    void readAllRequest() {
        QFETCH(QString, station);
        QFETCH(bool, hundredths);
        QFETCH(QByteArray, expected);
        WindowRig rig(WindowRig::Online);
        rig.w().form().Slaveaddr->setText(station);
        rig.w().form().temp_High->setChecked(hundredths);
        for (const QString& name : Boxes)
            rig.box(name)->setText(QStringLiteral("old"));
        rig.click("Command12");
        QCOMPARE(Inside(rig.w()).PendingCmd, 6);
        // The read-all blanks all eight boxes at the click, where a single read blanks only its
        // own.
        QCOMPARE(rig.texts(Boxes), QStringList(8, QStringLiteral(" ")));
        QCOMPARE(rig.sent(), QList<QByteArray>{expected});
    }

    // Raw bytes of a single read (CH2) and what the box shows.
    void rawValues_data() {
        QTest::addColumn<quint16>("raw");
        QTest::addColumn<bool>("hundredths");
        QTest::addColumn<QString>("expected");
        // F800 is -2048 as a signed word and stands for a fault at either resolution. Its
        // neighbour F801, -2047, is an ordinary temperature, so only the exact value may be
        // caught.
        QTest::newRow("fault 0.1") << quint16(0xF800) << false << "错误";
        QTest::newRow("fault 0.01") << quint16(0xF800) << true << "错误";
        // Words are signed: FFFF is -1 and shows as -0.1 or -0.01, while 8000 is -32768, the
        // lowest value, and shows as -3276.8.
        QTest::newRow("FFFF 0.1") << quint16(0xFFFF) << false << "-0.1";
        QTest::newRow("FFFF 0.01") << quint16(0xFFFF) << true << "-0.01";
        QTest::newRow("8000 0.1") << quint16(0x8000) << false << "-3276.8";
        QTest::newRow("7FFF 0.1") << quint16(0x7FFF) << false << "3276.7";
        // A whole result shows neither a point nor zeros: 250 tenths is 25, and 100 hundredths is
        // 1.
        QTest::newRow("250 0.1") << quint16(250) << false << "25";
        QTest::newRow("5 0.1") << quint16(5) << false << "0.5";
        QTest::newRow("-2047 0.01") << quint16(0xF801) << true << "-20.47";
        QTest::newRow("100 0.01") << quint16(100) << true << "1";
    }
    void rawValues() {
        QFETCH(quint16, raw);
        QFETCH(bool, hundredths);
        QFETCH(QString, expected);
        WindowRig rig(WindowRig::Online);
        rig.w().form().temp_High->setChecked(hundredths);
        // Command9 is the button of CH2, so the reply is decoded into that box.
        rig.click("Command9");
        rig.reply(Framed("010302" + Words({raw})));
        QCOMPARE(rig.w().form().CH2->text(), expected);
    }

    void readAllWithOneFaultyChannel() {
        WindowRig rig(WindowRig::Online);
        rig.click("Command12");
        // The fault in CH3 must not stop the channels after it. FFFB is -5 and gives -0.5; FF38 is
        // -200 and gives -20.
        rig.reply(ReadAllReply({253, 0xFFFB, 0xF800, 0, 1000, 0x7FFF, 0x8000, 0xFF38}));
        QCOMPARE(rig.texts(Boxes),
                 QStringList({"25.3", "-0.5", "错误", "0", "100", "3276.7", "-3276.8", "-20"}));
    }

    // The read-all at 0.01 °C marks each channel: red outside 2495..2505, the button-text colour
    // inside. A faulty channel keeps the colour it had.
    void colourRule() {
        WindowRig rig(WindowRig::Online);
        rig.w().form().temp_High->setChecked(true);
        rig.click("Command12");
        // This first read gives the boxes known colours: 0 is outside the tolerance and 2500 is
        // inside. The faults in the next reply then fall on one red box, CH4, and one in the
        // button-text colour, CH6.
        rig.reply(ReadAllReply({0, 0, 0, 0, 2500, 2500, 2500, 2500})); // CH1..4 red, CH5..8 in tolerance
        rig.click("Command12");
        // The values sit on both sides of each limit: 2494 and 2506 are red, 2495 and 2505 still
        // inside. The -2500 in CH7 is red, so the sign counts and not just the size.
        rig.reply(ReadAllReply({2494, 2495, 2505, 0xF800, 2506, 0xF800, 0xF63C /* -2500 */, 2500}));
        QCOMPARE(rig.texts(Boxes),
                 QStringList({"24.94", "24.95", "25.05", "错误", "25.06", "错误", "-25", "25"}));
        const QList<QColor> expected = {Red, ButtonText, ButtonText, Red, Red, ButtonText, Red, ButtonText};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(TextColour(rig.box(Boxes[i])), expected[i]);
    }

    // Only the read-all at 0.01 °C touches the colour.
    void colourKeptByOtherReads() {
        WindowRig rig(WindowRig::Online);
        rig.w().form().temp_High->setChecked(true);
        rig.click("Command12");
        // Turns every box red, so that any later recolouring would show.
        rig.reply(ReadAllReply({0, 0, 0, 0, 0, 0, 0, 0}));
        rig.w().form().temp_High->setChecked(false);
        rig.click("Command12");
        // At 0.1 °C, 25000 shows as 2500, a number that lies between 2495 and 2505, yet the boxes
        // must stay red because this resolution leaves the colour alone.
        rig.reply(ReadAllReply({25000, 25000, 25000, 25000, 25000, 25000, 25000, 25000}));
        rig.w().form().temp_High->setChecked(true);
        rig.click("Command8");
        // The raw 2500 would be in tolerance for a read-all, but a single read must leave CH1 red.
        rig.reply(Framed("010302" + Words({2500})));
        QCOMPARE(rig.w().form().CH1->text(), QStringLiteral("25"));
        for (const QString& name : Boxes)
            QCOMPARE(TextColour(rig.box(name)), Red);
    }

    // The resolution is read when the reply is decoded.
    void divisorReadAtDecodeTime() {
        WindowRig rig(WindowRig::Online);
        rig.click("Command8");
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed("010300280001")});
        // Ticked between request and reply. The request has already gone to register 0x28, yet 253
        // is divided by 100 and shows 2.53, not 25.3.
        rig.w().form().temp_High->setChecked(true);
        rig.reply(Framed("010302" + Words({253})));
        QCOMPARE(rig.w().form().CH1->text(), QStringLiteral("2.53"));
    }

    // A read-all answered with fewer registers than it asked for is named and not decoded: every box
    // keeps the click's space.
    void shortReadAll_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("after"); // what the monitor shows after the reply's hex text
        const QString s = QStringLiteral(" ");
        // Six data bytes are three whole registers, a well-formed reply that is still fewer than
        // the eight asked for.
        QTest::newRow("three channels") << Framed("010306"
                                                  "000A"
                                                  "0014"
                                                  "001E")
                                        << QStringList(8, s) << QStringLiteral("应答的寄存器数不符\n");
        // Seven data bytes leave the fourth register half filled; nothing is decoded, not even the
        // three complete ones.
        QTest::newRow("half a fourth") << Framed("010307"
                                                 "000A"
                                                 "0014"
                                                 "001E"
                                                 "00")
                                       << QStringList(8, s) << QStringLiteral("应答的寄存器数不符\n");
        // In an exception reply the function code has its high bit set, 03 becoming 83, and the
        // one byte after it is the exception code.
        QTest::newRow("exception reply")
            << Framed("018302") << QStringList(8, s) << QStringLiteral("异常 02: 非法数据地址\n");
    }
    void shortReadAll() {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, expected);
        QFETCH(QString, after);
        WindowRig rig(WindowRig::Online);
        rig.click("Command12");
        rig.reply(reply);
        QCOMPARE(rig.texts(Boxes), expected);
        // Only the end of the monitor is compared, since other text may come before it: the reply
        // in upper-case hex with spaces, a line break, then the message.
        QVERIFY(rig.w().form().txtMonitor->toPlainText().endsWith(
            QString::fromLatin1(reply.toHex(' ').toUpper()) + u'\n' + after));
    }

    // Nothing can be sent: the click's id and space stay, the user is told why.
    void nothingSent_data() {
        QTest::addColumn<QString>("station");
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("message");
        QTest::newRow("port closed") << "1" << false << "串口未打开!";
        QTest::newRow("station not a number")
            << "abc" << true << "“地址”框中的站地址“abc”不是有效的整数，命令未发送。";
        QTest::newRow("station empty") << "" << true << "“地址”框中的站地址“”不是有效的整数，命令未发送。";
    }
    void nothingSent() {
        QFETCH(QString, station);
        QFETCH(bool, open);
        QFETCH(QString, message);
        WindowRig rig(WindowRig::Online);
        // The rig starts with its port open, so the closed case has to close it first, through the
        // window's own handler.
        if (!open) Inside(rig.w()).cmdClosePort_Click();
        rig.w().form().Slaveaddr->setText(station);
        rig.w().form().CH4->setText(QStringLiteral("old"));
        rig.click("Command11");
        // Command11 reads CH4 under id 5. Both the id and the blanked box are set although nothing
        // goes out.
        QCOMPARE(Inside(rig.w()).PendingCmd, 5);
        QCOMPARE(rig.w().form().CH4->text(), QStringLiteral(" "));
        QVERIFY(rig.sent().isEmpty());
        // Exactly one message: a failed send is reported once, with the station text quoted as
        // typed when that is the cause.
        QCOMPARE(rig.messages.size(), 1);
        QCOMPARE(rig.messages[0].text, message);
        QCOMPARE(rig.messages[0].icon, QMessageBox::Information);
    }
};

QTEST_MAIN(TestTemperatures)
#include "tst_temperatures.moc"
