// The frame "传感器B值设置": B texts to signed register words, unsigned read-back, every read and set
// button, the read-all to station 00, set-all with every word built first, Reset and bad input.
#include "ChannelFixture.h"
#include "frmMainProbe.h"
#include "ui_frmMain.h" // the test names the generated header, so that AutoUic makes it

#include <QMap>

namespace {

// This list, SetButtons and Boxes run by channel, so index n - 1 picks the read button, the set
// button and the box of CHn. The button numbers follow no formula, and a change of order in one
// list has to be made in the other two.
const char* const ReadButtons[] = {"Command27", "Command40", "Command42", "Command44",
                                   "Command46", "Command48", "Command50", "Command52"};
const char* const SetButtons[] = {"Command26", "Command41", "Command43", "Command45",
                                  "Command47", "Command49", "Command51", "Command53"};
const QStringList Boxes = {"Array_type_CH1", "Array_type_CH2", "Array_type_CH3", "Array_type_CH4",
                           "Array_type_CH5", "Array_type_CH6", "Array_type_CH7", "Array_type_CH8"};

// texts must hold eight entries, CH1 first; the loop indexes them without looking at the length.
void SetBoxes(ChannelWindow& rig, const QStringList& texts) {
    for (int i = 0; i < 8; ++i)
        rig.box(Boxes[i].toLatin1())->setText(texts[i]);
}

// A module's holding registers behind the fake port: answers functions 03 and 06.
struct Registers {
    // Register address to word. The map lives longer than one request, so what a set stores is
    // there for a later read.
    QMap<int, quint16> words;
    QByteArray answer(const QByteArray& frame) {
        // Joins two bytes, high byte first: 02 5B gives 2 * 256 + 91 = 603. Where char is signed,
        // FF would count as -1 without the quint8 casts.
        const auto word = [&](int i) { return quint16(quint8(frame[i]) * 256 + quint8(frame[i + 1])); };
        const QByteArray station = QByteArray(1, frame[0]).toHex();
        if (frame[1] == 6) {
            words[word(2)] = word(4);
            return frame;
        }
        // Byte 6 is the byte count, so the words start at byte 7. The answer repeats the first six
        // bytes of the request and gets check bytes of its own from Framed.
        if (frame[1] == 16) {
            for (int i = 0; i < word(4); ++i)
                words[word(2) + i] = word(7 + 2 * i);
            return Framed(frame.left(6).toHex());
        }
        // Whatever is left is answered as a read. data is hex text, two characters a byte, so
        // eight words make 32 characters and a count byte of 16. A register that was never written
        // reads as 0.
        QByteArray data;
        for (int i = 0; i < word(4); ++i)
            data += Words({words.value(word(2) + i)});
        return Framed(station + "03" + QByteArray(1, char(data.size() / 2)).toHex() + data);
    }
};

} // namespace

// Each test builds its own window, so no box text, pending command or sent frame passes from one
// row to the next.
class TestBValues : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each row. The C locale makes the decimal separator a point,
    // whatever the machine is set to.
    void init() { QLocale::setDefault(QLocale::c()); }

    // The box text of CH1 set from station 1, and the data bytes that go out.
    void textToWord_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("3950") << "3950" << QByteArray("0F6E");
        QTest::newRow("3950.4") << "3950.4" << QByteArray("0F6E");
        // 3950.5 lies halfway and goes to its even neighbour 3950, while 3951.5 goes up to 3952,
        // which is 0F70. Rounding half up would send 3951 here.
        QTest::newRow("3950.5 tie to even") << "3950.5" << QByteArray("0F6E");
        QTest::newRow("3951.5 tie to even") << "3951.5" << QByteArray("0F70");
        QTest::newRow("-5") << "-5" << QByteArray("FFFB");
        QTest::newRow("32767") << "32767" << QByteArray("7FFF");
        QTest::newRow("-32768") << "-32768" << QByteArray("8000");
        QTest::newRow("blanks") << " 100 " << QByteArray("0064");
    }
    void textToWord() {
        QFETCH(QString, text);
        QFETCH(QByteArray, data);
        ChannelWindow rig;
        // A nonzero id beforehand, so that the 0 checked after the click shows that the set
        // cleared it.
        Inside(rig.w).PendingCmd = 20;
        rig.w.form().Array_type_CH1->setText(text);
        rig.click("Command26");
        QCOMPARE(Inside(rig.w).PendingCmd, 0);
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed("01060258" + data)});
        QVERIFY(rig.messages.isEmpty());
    }

    // Every channel's set and read from station 3: registers 0x0258 + n - 1, ids 19 + n, the read
    // emptying its box and its reply landing in that box only; the echo of a write is only logged.
    void perChannel_data() {
        QTest::addColumn<int>("channel");
        for (int n = 1; n <= 8; ++n)
            QTest::addRow("CH%d", n) << n;
    }
    void perChannel() {
        QFETCH(int, channel);
        ChannelWindow rig;
        rig.w.form().Slaveaddr->setText(QStringLiteral("3"));
        SetBoxes(rig, QStringList(8, QStringLiteral("3950")));
        QLineEdit* box = rig.box(Boxes[channel - 1].toLatin1());
        // CH8, for example, gives 0x0258 + 7 = 0x025F.
        const QByteArray reg = Words({quint16(0x0258 + channel - 1)});

        rig.click(SetButtons[channel - 1]);
        QCOMPARE(Inside(rig.w).PendingCmd, 0);
        const QByteArray write = Framed("0306" + reg + "0F6E");
        QCOMPARE(rig.sent(), QList<QByteArray>{write});
        rig.reply(write);
        QCOMPARE(rig.texts(Boxes), QStringList(8, QStringLiteral("3950")));

        rig.click(ReadButtons[channel - 1]);
        QCOMPARE(Inside(rig.w).PendingCmd, 19 + channel);
        QCOMPARE(box->text(), QString());
        // The earlier write is not in this list: the call to sent() above has taken it out, so
        // what is compared here is what was sent since.
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed("0303" + reg + "0001")});
        // The word is 3952 and not the 3950 written before, so the text expected below can come
        // only from this reply.
        rig.reply(Framed("030302"
                         "0F70"));
        QStringList expected(8, QStringLiteral("3950"));
        expected[channel - 1] = QStringLiteral("3952");
        QCOMPARE(rig.texts(Boxes), expected);
    }

    // Read back unsigned.
    void wordToText_data() {
        QTest::addColumn<quint16>("word");
        QTest::addColumn<QString>("expected");
        QTest::newRow("3950") << quint16(0x0F6E) << "3950";
        QTest::newRow("32768") << quint16(0x8000) << "32768";
        QTest::newRow("65535") << quint16(0xFFFF) << "65535";
        QTest::newRow("0") << quint16(0) << "0";
    }
    void wordToText() {
        QFETCH(quint16, word);
        QFETCH(QString, expected);
        ChannelWindow rig;
        // A read reply carries no register address, so the read has to be pending first for the
        // word to find CH1's box.
        rig.click("Command27");
        rig.reply(Framed("010302" + Words({word})));
        QCOMPARE(rig.w.form().Array_type_CH1->text(), expected);
    }

    // A module holding what was written: -5 goes out as FF FB and reads back as 65531, in one
    // channel and through set-all and read-all.
    void writtenNegativeReadsBackUnsigned() {
        ChannelWindow rig;
        Registers module;
        // Captured by reference, so that the read finds the words an earlier set stored in the
        // same module.
        rig.fake.responder = [&module](int, int, const QByteArray& frame) { return module.answer(frame); };
        rig.w.form().Array_type_CH4->setText(QStringLiteral("-5"));
        rig.click("Command45");
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed("0106025B"
                                                      "FFFB")});
        rig.settle();
        rig.click("Command44");
        rig.settle();
        QCOMPARE(rig.w.form().Array_type_CH4->text(), QStringLiteral("65531"));

        SetBoxes(rig, {"-1", "-5", "0", "1", "32767", "-32768", "3950", "-3950"});
        rig.click("Command55");
        rig.settle();
        // Set-all wrote to the station in Slaveaddr, and read-all asks station 00. The fake module
        // does not look at the station when it finds a register, so both reach the same words:
        // -3950 is stored as 65536 - 3950 = 61586.
        rig.click("Command54");
        rig.settle();
        QCOMPARE(rig.texts(Boxes),
                 QStringList({"65535", "65531", "0", "1", "32767", "32768", "3950", "61586"}));
    }

    // Always station 00, whatever Slaveaddr holds.
    void readAll_data() {
        QTest::addColumn<QString>("station");
        QTest::newRow("5") << "5";
        QTest::newRow("not a number") << "abc";
    }
    void readAll() {
        QFETCH(QString, station);
        ChannelWindow rig;
        rig.w.form().Slaveaddr->setText(station);
        rig.click("Command54");
        QCOMPARE(Inside(rig.w).PendingCmd, 28);
        QCOMPARE(rig.texts(Boxes), QStringList(8, QString()));
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed("000302580008")});
        // The row with "abc" brings no message, because the read-all does not use the station box.
        QVERIFY(rig.messages.isEmpty());
        rig.reply(Framed("000310" + Words({3950, 3435, 0x8000, 0xFFFB, 1, 4100, 0, 65535})));
        QCOMPARE(rig.texts(Boxes),
                 QStringList({"3950", "3435", "32768", "65531", "1", "4100", "0", "65535"}));
    }

    void shortReadAll() {
        ChannelWindow rig;
        rig.click("Command54");
        rig.reply(Framed("000307"
                         "0F6E"
                         "0D6B"
                         "0F"
                         "6E")); // the seventh byte is CH4's high byte only
        QCOMPARE(rig.texts(Boxes), QStringList({"3950", "3435", "3950", "", "", "", "", ""}));
    }

    void resetThenSetAll_data() {
        QTest::addColumn<QString>("station");
        QTest::newRow("station 1") << "1";
        QTest::newRow("station 3") << "3";
    }
    void resetThenSetAll() {
        QFETCH(QString, station);
        ChannelWindow rig;
        rig.w.form().Slaveaddr->setText(station);
        // A read id left standing: Reset must not touch it, while the set-all further down must
        // clear it.
        Inside(rig.w).PendingCmd = 22;
        rig.click("Command56");
        QCOMPARE(rig.texts(Boxes), QStringList(8, QStringLiteral("3950")));
        QCOMPARE(Inside(rig.w).PendingCmd, 22);
        QVERIFY(rig.sent().isEmpty());
        rig.click("Command55");
        QCOMPARE(Inside(rig.w).PendingCmd, 0);
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed("0" + station.toLatin1() +
                                                      "1002580008"
                                                      "10" +
                                                      QByteArray("0F6E").repeated(8))});
    }

    // A box or station that cannot be sent: nothing goes out, and the message names the box.
    void badInput_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("message");
        const QStringList ok(8, QStringLiteral("3950"));
        // 32768 and -32769 lie one step outside a signed 16-bit word. The other seven boxes stay
        // good, so there is just one box to name.
        QStringList above = ok, below = ok, letters = ok;
        above[5] = "32768";
        below[0] = "-32769";
        letters[7] = "B3950";
        const QString range = QStringLiteral("超出范围（-32768 到 32767），命令未发送。");
        QTest::newRow("set CH6 above") << "Command49"
                                       << "1" << above << "传感器B值设置 CH6的值“32768”" + range;
        QTest::newRow("set CH1 below") << "Command26"
                                       << "1" << below << "传感器B值设置 CH1的值“-32769”" + range;
        QTest::newRow("set CH8 letters")
            << "Command53"
            << "1" << letters << "传感器B值设置 CH8的值“B3950”不是数字，命令未发送。";
        QTest::newRow("set CH2 station")
            << "Command41"
            << "1.5x" << ok << "“地址”框中的站地址“1.5x”不是有效的整数，命令未发送。";
        // CH1 to CH5 are good here and still nothing may go out, which shows that the words are
        // checked before sending starts.
        QTest::newRow("set all CH6") << "Command55"
                                     << "1" << above << "传感器B值设置 CH6的值“32768”" + range;
        QTest::newRow("set all CH8") << "Command55"
                                     << "1" << letters
                                     << "传感器B值设置 CH8的值“B3950”不是数字，命令未发送。";
        QTest::newRow("set all station")
            << "Command55"
            << "abc" << ok << "“地址”框中的站地址“abc”不是有效的整数，命令未发送。";
    }
    void badInput() {
        QFETCH(QString, button);
        QFETCH(QString, station);
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        ChannelWindow rig;
        rig.w.form().Slaveaddr->setText(station);
        SetBoxes(rig, texts);
        Inside(rig.w).PendingCmd = 20;
        rig.click(button.toLatin1());
        QCOMPARE(Inside(rig.w).PendingCmd, 0);
        QVERIFY(rig.sent().isEmpty());
        QCOMPARE(rig.messages.size(), 1);
        QCOMPARE(rig.messages[0].text, message);
        QCOMPARE(rig.messages[0].icon, QMessageBox::Information);
    }

    void germanLocale() {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German));
        ChannelWindow rig;
        rig.w.form().Array_type_CH1->setText(QStringLiteral("3951,5"));
        rig.click("Command26");
        // Put back before the comparison, because a failing QCOMPARE returns from the function at
        // once.
        QLocale::setDefault(saved);
        QCOMPARE(rig.sent(), QList<QByteArray>{Framed("01060258"
                                                      "0F70")});
    }
};

// The window needs a QApplication, which this macro creates in a Widgets build. The moc output is
// included after it because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestBValues)
#include "tst_bvalues.moc"
