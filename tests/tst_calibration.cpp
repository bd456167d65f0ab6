// The two calibration frames, "偏移值设置" (offsets, hundredths, signed) and "传感器B值设置" (B values,
// whole numbers, written signed and read back unsigned), which the window serves from one table: box
// texts to register words and back, every read and set button, the read-all to station 00, set-all
// with every word built first, Reset, bad input and the locale. Every case runs on the frame it
// names; cases common to both run on both.
#include "ReferenceCrc.h"
#include "WindowRig.h"
#include "frmMainProbe.h"
#include "ui_frmMain.h" // the test names the generated header, so that AutoUic makes it

#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QtTest>

namespace {

// Holds what differs between the two frames, so that one test body can run on both. For channel n
// the register is firstRegister + n - 1 and the read id is firstReadId + n - 1. The read-all id
// follows the eight single ones: 31 to 38 and then 39 for the offsets, 20 to 27 and then 28 for
// the B values.
struct CalibrationUnderTest {
    const char* name;
    // Three lists of eight in channel order. Index 0 is CH1 in all three, so a test can take a box
    // and its two buttons with one index.
    QStringList boxes, readButtons, setButtons;
    quint16 firstRegister;
    int firstReadId, readAllId;
    QString readAll, setAll, reset;
    QString cleared;   // what a read puts into its boxes until the reply comes
    QString resetText; // what Reset puts into every box
};

// The entries are filled by position, so the values must keep the order in which the members are
// declared; two ids swapped by mistake would still compile. The offset buttons follow no pattern
// that could be computed: CH5 reads with Command39 and sets with Command38, while CH6 reads with
// Command36 and sets with Command37.
const CalibrationUnderTest Frames[] = {
    {"offsets",
     {"just1", "just2", "just3", "just4", "just5", "just6", "just7", "just8"},
     {"Command2", "Command14", "Command16", "Command18", "Command39", "Command36", "Command34", "Command32"},
     {"Command3", "Command13", "Command15", "Command17", "Command38", "Command37", "Command35", "Command33"},
     0x01F4,
     31,
     39,
     "Command22",
     "Command19",
     "Command24",
     " ",
     "0"},
    {"B values",
     {"Array_type_CH1", "Array_type_CH2", "Array_type_CH3", "Array_type_CH4", "Array_type_CH5",
      "Array_type_CH6", "Array_type_CH7", "Array_type_CH8"},
     {"Command27", "Command40", "Command42", "Command44", "Command46", "Command48", "Command50", "Command52"},
     {"Command26", "Command41", "Command43", "Command45", "Command47", "Command49", "Command51", "Command53"},
     0x0258,
     20,
     28,
     "Command54",
     "Command55",
     "Command56",
     "",
     "3950"},
};
// The enumerators are indexes into Frames and must stay in the order of its entries.
enum FrameIndex { Offsets, BValues };

// Turns the int of the "frame" column back into its entry. The index is not checked, so a row must
// hold one of the FrameIndex values.
const CalibrationUnderTest& FrameOf(int index) {
    return Frames[index];
}

// A row named after its frame; the first column is the frame.
QTestData& Row(FrameIndex frame, const char* name) {
    // The first << fills the first column, so every _data function that uses Row has to add
    // "frame" before its other columns, and the caller's own values go on from the second. The
    // prefix also keeps rows apart that share a name, such as "offsets: 0" and "B values: 0".
    return QTest::addRow("%s: %s", Frames[frame].name, name) << int(frame);
}

// Gives the register as hex text, ready to be joined into a frame. channel counts from 1, unlike
// the indexes of the lists: CH4 of the B values is 0x0258 + 3 = 0x025B, and CH8 of the offsets is
// 0x01F4 + 7 = 0x01FB.
QByteArray Reg(const CalibrationUnderTest& frame, int channel) {
    return Words({quint16(frame.firstRegister + channel - 1)});
}

// A module's holding registers behind the fake port: answers functions 03, 06 and 16.
struct Registers {
    // Register address to word, kept from one request to the next. The station is not part of the
    // key, so a write to station 1 can be read back through station 00.
    QMap<int, quint16> words;
    QByteArray answer(const QByteArray& frame) {
        // Takes the high byte first. The casts to quint8 keep a byte such as FF at 255 where char
        // is signed; FF 9C becomes 255 * 256 + 156 = 65436.
        const auto word = [&](int i) { return quint16(quint8(frame[i]) * 256 + quint8(frame[i + 1])); };
        const QByteArray station = QByteArray(1, frame[0]).toHex();
        // A single write has its register in bytes 2 and 3 and its value in bytes 4 and 5. The
        // answer is the request itself, check bytes included.
        if (frame[1] == 6) {
            words[word(2)] = word(4);
            return frame;
        }
        // Bytes 4 and 5 hold the number of registers and byte 6 the number of data bytes, so word
        // i starts at byte 7 + 2 * i. The answer is cut to station, function, start and count, and
        // Framed adds new check bytes.
        if (frame[1] == 16) {
            for (int i = 0; i < word(4); ++i)
                words[word(2) + i] = word(7 + 2 * i);
            return Framed(frame.left(6).toHex());
        }
        // The remaining case is the read. value() gives 0 for a register that no write has reached
        // and does not add it to the map.
        QByteArray data;
        for (int i = 0; i < word(4); ++i)
            data += Words({words.value(word(2) + i)});
        // data is hex text with two characters for each byte, so its size is halved for the count
        // byte: eight words are 32 characters, 16 bytes, and go out as 10 in hex.
        return Framed(station + "03" + QByteArray(1, char(data.size() / 2)).toHex() + data);
    }
};

// Restores the default locale when a test leaves, passed or failed.
struct LocaleGuard {
    // A default-constructed QLocale takes the default in force at that moment, so the guard has to
    // be created before the test changes the default.
    QLocale saved;
    ~LocaleGuard() { QLocale::setDefault(saved); }
};

} // namespace

// The tests come in pairs, a _data function with the rows and a body that Qt Test runs once for
// each. Every body makes a new WindowRig, so boxes, pending id and messages start afresh with each
// row.
class tst_calibration : public QObject {
    Q_OBJECT
private slots:
    // Runs before each row. The rows outside germanLocale write their decimals with a point and
    // would depend on the machine's settings without this.
    void init() { QLocale::setDefault(QLocale::c()); }

    // The box text of CH1 set from station 1, and the data bytes that go out.
    void textToWord_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("data");
        // Offsets are sent in hundredths, negative ones in two's complement: -1.5 becomes -150,
        // and 65536 - 150 = 65386 is FF6A.
        Row(Offsets, "-1.5") << "-1.5" << QByteArray("FF6A");
        // 12.5 hundredths lie exactly halfway and go to the even 12, 000C. In the same way 0.025
        // gives 2 and not 3, and -0.125 gives -12, FFF4.
        Row(Offsets, "0.125 tie to even") << "0.125" << QByteArray("000C");
        Row(Offsets, "0.135 just above half") << "0.135" << QByteArray("000E");
        Row(Offsets, "0.025 tie to even") << "0.025" << QByteArray("0002");
        Row(Offsets, "-0.125 tie to even") << "-0.125" << QByteArray("FFF4");
        // A double cannot hold 1.005 exactly, and the nearest one is slightly smaller. Times 100
        // it stays just under 100.5, so the result is 100, 0064, without a tie.
        Row(Offsets, "1.005 just below half") << "1.005" << QByteArray("0064");
        Row(Offsets, "327.67 largest") << "327.67" << QByteArray("7FFF");
        Row(Offsets, "-327.68 smallest") << "-327.68" << QByteArray("8000");
        Row(Offsets, "0") << "0" << QByteArray("0000");
        // The limit is what the signed word can hold, not the hint: 1200 fits and goes out as
        // 04B0.
        Row(Offsets, "12 beyond the hint") << "12" << QByteArray("04B0");
        Row(Offsets, "10") << "10" << QByteArray("03E8");
        Row(Offsets, "blanks and plus") << " +1.5 " << QByteArray("0096");
        // B values are not scaled, so the number itself is rounded: 3950.5 stays at the even 3950,
        // and 3951.5 becomes 3952.
        Row(BValues, "3950") << "3950" << QByteArray("0F6E");
        Row(BValues, "3950.4") << "3950.4" << QByteArray("0F6E");
        Row(BValues, "3950.5 tie to even") << "3950.5" << QByteArray("0F6E");
        Row(BValues, "3951.5 tie to even") << "3951.5" << QByteArray("0F70");
        Row(BValues, "-5") << "-5" << QByteArray("FFFB");
        Row(BValues, "32767") << "32767" << QByteArray("7FFF");
        Row(BValues, "-32768") << "-32768" << QByteArray("8000");
        Row(BValues, "blanks") << " 100 " << QByteArray("0064");
    }
    void textToWord() {
        QFETCH(int, frame);
        QFETCH(QString, text);
        QFETCH(QByteArray, data);
        const CalibrationUnderTest& f = FrameOf(frame);
        WindowRig rig(WindowRig::Online);
        // Starts with a read pending, so that the 0 below is the work of the set and not the value
        // the window began with.
        Inside(rig.w()).PendingCmd = f.firstReadId;
        rig.setText(f.boxes[0], text);
        // click() gives back the frames sent by that click. They start with station 01 because
        // this test leaves the station box as it is.
        QCOMPARE(rig.click(f.setButtons[0]), QList<QByteArray>{Framed("0106" + Reg(f, 1) + data)});
        QCOMPARE(Inside(rig.w()).PendingCmd, 0);
        QVERIFY(rig.messages.isEmpty());
    }

    // Every channel's set and read from station 3: the channel's register, its read id, the read
    // clearing its box and its reply landing in that box only; the echo of a write is only logged.
    void perChannel_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("text");       // in every box before the set
        QTest::addColumn<QByteArray>("written"); // the word the set sends
        QTest::addColumn<QByteArray>("read");    // the word the read's reply holds
        QTest::addColumn<QString>("shown");
        // The word read back differs from the word written, so a box that shows the right text
        // must have got it from the reply. For the offsets, 1000 goes out for "10" and FF9C, -100
        // hundredths, comes back as "-1".
        for (int n = 1; n <= 8; ++n) {
            const QByteArray channel = "CH" + QByteArray::number(n);
            Row(Offsets, channel) << n << "10" << QByteArray("03E8") << QByteArray("FF9C") << "-1";
            Row(BValues, channel) << n << "3950" << QByteArray("0F6E") << QByteArray("0F70") << "3952";
        }
    }
    void perChannel() {
        QFETCH(int, frame);
        QFETCH(int, channel);
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        QFETCH(QByteArray, read);
        QFETCH(QString, shown);
        const CalibrationUnderTest& f = FrameOf(frame);
        WindowRig rig(WindowRig::Online);
        rig.w().form().Slaveaddr->setText(QStringLiteral("3"));
        // With the same text in all eight boxes, a reply that lands in the wrong one shows up in
        // the full comparison at the end.
        rig.setTexts(f.boxes, QStringList(8, text));

        // Serves twice, as the request expected from the click and as the echo handed back to the
        // window.
        const QByteArray write = Framed("0306" + Reg(f, channel) + written);
        QCOMPARE(rig.click(f.setButtons[channel - 1]), QList<QByteArray>{write});
        QCOMPARE(Inside(rig.w()).PendingCmd, 0);
        rig.reply(write);
        QCOMPARE(rig.texts(f.boxes), QStringList(8, text));

        QCOMPARE(rig.click(f.readButtons[channel - 1]),
                 QList<QByteArray>{Framed("0303" + Reg(f, channel) + "0001")});
        QCOMPARE(Inside(rig.w()).PendingCmd, f.firstReadId + channel - 1);
        // Checked before the reply is delivered, since the reply replaces this text. The offsets
        // put a single space here and the B values an empty text.
        QCOMPARE(rig.text(f.boxes[channel - 1]), f.cleared);
        rig.reply(Framed("030302" + read));
        QStringList expected(8, text);
        expected[channel - 1] = shown;
        QCOMPARE(rig.texts(f.boxes), expected);
    }

    // A single read's reply word and the text of CH1: offsets signed in hundredths, B values unsigned.
    void wordToText_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<quint16>("word");
        QTest::addColumn<QString>("expected");
        Row(Offsets, "-1") << quint16(0xFF9C) << "-1";
        // F800 is 63488 unsigned, and 63488 - 65536 = -2048 hundredths. The word is decoded like
        // its neighbours in this table, without special treatment.
        Row(Offsets, "-2048 is no fault here") << quint16(0xF800) << "-20.48";
        // 150 hundredths show as "1.5", without a closing zero, while 5 needs both decimals and
        // shows as "0.05".
        Row(Offsets, "1.5") << quint16(150) << "1.5";
        Row(Offsets, "0.05") << quint16(5) << "0.05";
        Row(Offsets, "0") << quint16(0) << "0";
        Row(Offsets, "9.99") << quint16(999) << "9.99";
        Row(Offsets, "-327.68") << quint16(0x8000) << "-327.68";
        Row(Offsets, "327.67") << quint16(0x7FFF) << "327.67";
        Row(BValues, "3950") << quint16(0x0F6E) << "3950";
        // The same word is -327.68 for the offsets above. Here the top bit counts as 32768, so a B
        // value never shows a minus sign.
        Row(BValues, "32768") << quint16(0x8000) << "32768";
        Row(BValues, "65535") << quint16(0xFFFF) << "65535";
        Row(BValues, "0") << quint16(0) << "0";
    }
    void wordToText() {
        QFETCH(int, frame);
        QFETCH(quint16, word);
        QFETCH(QString, expected);
        const CalibrationUnderTest& f = FrameOf(frame);
        WindowRig rig(WindowRig::Online);
        // The read comes first because its pending id tells the window which box the word belongs
        // to; the reply itself names no register.
        rig.click(f.readButtons[0]);
        rig.reply(Framed("010302" + Words({word})));
        QCOMPARE(rig.text(f.boxes[0]), expected);
    }

    // A module holding what was written: what a set sends is what the read shows, for one channel and
    // through set-all and read-all. B values go out signed and come back unsigned (-5 as 65531).
    void writtenValueReadsBack_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("one");      // CH4's text
        QTest::addColumn<QByteArray>("word");  // what its set sends
        QTest::addColumn<QString>("oneShown"); // what its read shows
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<QStringList>("allShown");
        // One list serves as input and as expected result, since offsets are signed both ways. It
        // includes both ends of the range.
        const QStringList offsets = {"-1", "-5", "0", "1", "327.67", "-327.68", "1.5", "-1.5"};
        Row(Offsets, "signed") << "-5" << QByteArray("FE0C") << "-5" << offsets << offsets;
        // Negative texts come back with 65536 added: -1 as 65535, -32768 as 32768 and -3950 as
        // 61586. Texts from 0 to 32767 come back unchanged.
        Row(BValues, "read back unsigned")
            << "-5" << QByteArray("FFFB") << "65531"
            << QStringList({"-1", "-5", "0", "1", "32767", "-32768", "3950", "-3950"})
            << QStringList({"65535", "65531", "0", "1", "32767", "32768", "3950", "61586"});
    }
    void writtenValueReadsBack() {
        QFETCH(int, frame);
        QFETCH(QString, one);
        QFETCH(QByteArray, word);
        QFETCH(QString, oneShown);
        QFETCH(QStringList, all);
        QFETCH(QStringList, allShown);
        const CalibrationUnderTest& f = FrameOf(frame);
        WindowRig rig(WindowRig::Online);
        Registers module;
        // The reference lets the set and the later read work on one register map.
        rig.lib.responder = [&module](int, int, const QByteArray& frame) { return module.answer(frame); };
        rig.setText(f.boxes[3], one);
        QCOMPARE(rig.click(f.setButtons[3]), QList<QByteArray>{Framed("0106" + Reg(f, 4) + word)});
        // Lets the answer to the set be handled before the read goes out; the same wait follows
        // each of the clicks below.
        rig.waitReplyCycle();
        rig.click(f.readButtons[3]);
        rig.waitReplyCycle();
        QCOMPARE(rig.text(f.boxes[3]), oneShown);

        rig.setTexts(f.boxes, all);
        rig.click(f.setAll);
        rig.waitReplyCycle();
        // The set-all went to the station in the box and this read goes to station 00. They meet
        // in the same registers because the fake module ignores the station.
        rig.click(f.readAll);
        rig.waitReplyCycle();
        QCOMPARE(rig.texts(f.boxes), allShown);
    }

    // Always station 00, whatever Slaveaddr holds.
    void readAll_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown");
        // Written out with its two check bytes, so that this request is compared with fixed bytes
        // and not with the result of Framed.
        const QByteArray offsetRequest = QByteArray::fromHex("000301F40008"
                                                             "05D3");
        // The words run from CH1 to CH8 and cover both signs, both ends of the range and values
        // below one, so a shifted or swapped channel changes the expected list.
        const QByteArray offsetReply =
            Framed("000310" + Words({0xFF9C, 0xF800, 0x8000, 5, 999, 150, 0, 0x7FFF}));
        const QStringList offsetShown = {"-1", "-20.48", "-327.68", "0.05", "9.99", "1.5", "0", "327.67"};
        const QByteArray bRequest = Framed("000302580008");
        const QByteArray bReply = Framed("000310" + Words({3950, 3435, 0x8000, 0xFFFB, 1, 4100, 0, 65535}));
        const QStringList bShown = {"3950", "3435", "32768", "65531", "1", "4100", "0", "65535"};
        Row(Offsets, "station 5") << "5" << offsetRequest << offsetReply << offsetShown;
        Row(Offsets, "station not a number") << "abc" << offsetRequest << offsetReply << offsetShown;
        Row(BValues, "station 5") << "5" << bRequest << bReply << bShown;
        Row(BValues, "station not a number") << "abc" << bRequest << bReply << bShown;
    }
    void readAll() {
        QFETCH(int, frame);
        QFETCH(QString, station);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        const CalibrationUnderTest& f = FrameOf(frame);
        WindowRig rig(WindowRig::Online);
        rig.w().form().Slaveaddr->setText(station);
        QCOMPARE(rig.click(f.readAll), QList<QByteArray>{request});
        // The id decides how the reply is spread over the boxes, so it must already stand before
        // the reply is delivered.
        QCOMPARE(Inside(rig.w()).PendingCmd, f.readAllId);
        QCOMPARE(rig.texts(f.boxes), QStringList(8, f.cleared));
        // A station box with "abc" brings no complaint, because this command does not read it.
        QVERIFY(rig.messages.isEmpty());
        rig.reply(reply);
        QCOMPARE(rig.texts(f.boxes), shown);
    }

    // A read-all answered with fewer registers than it asked for is named and not decoded: every box
    // keeps what the click put there.
    void shortReadAll_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("named");
        const QString s = QStringLiteral(" ");
        // The count byte 05 agrees with the five data bytes, so the frame is whole. It is refused
        // for its content: eight registers would need 16 bytes.
        Row(Offsets, "two words and a byte") << Framed("000305"
                                                       "0064"
                                                       "FF9C"
                                                       "00")
                                             << QStringList(8, s) << "应答的寄存器数不符";
        // The byte count says 7, but six bytes come: shorter than it says it is.
        Row(BValues, "three words and a byte") << Framed("000307"
                                                         "0F6E"
                                                         "0D6B"
                                                         "0F"
                                                         "6E")
                                               << QStringList(8, QString()) << "应答不完整 (11 字节)";
    }
    void shortReadAll() {
        QFETCH(int, frame);
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, shown);
        QFETCH(QString, named);
        const CalibrationUnderTest& f = FrameOf(frame);
        WindowRig rig(WindowRig::Online);
        rig.click(f.readAll);
        rig.reply(reply);
        QCOMPARE(rig.texts(f.boxes), shown);
        // The reason is looked for at the very end of the log, so nothing may be logged after it.
        QVERIFY(rig.monitor().endsWith(named + u'\n'));
    }

    void setAll_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QByteArray>("expected");
        const QStringList zeros(8, QStringLiteral("0"));
        // 32 hex zeros are 16 bytes, the eight words announced by the count 0008 and the byte
        // count 10.
        Row(Offsets, "zeros, station 1") << "1" << zeros << Framed("011001F4000810" + QByteArray(32, '0'));
        Row(Offsets, "zeros, station 3") << "3" << zeros << Framed("031001F4000810" + QByteArray(32, '0'));
        // Different values at the two ends show the order: CH1 fills the first word and CH8 the
        // last.
        Row(Offsets, "1 and -1") << "1" << QStringList({"1", "0", "0", "0", "0", "0", "0", "-1"})
                                 << Framed("011001F4000810" + Words({100, 0, 0, 0, 0, 0, 0, 0xFF9C}));
        // The rounding is the same as for a single set: 0.125 gives 12 and 1.005 gives 100, while
        // 12 gives 1200.
        Row(Offsets, "mixed")
            << "1" << QStringList({"-1.5", "0.125", "0.135", "327.67", "-327.68", "12", "1.005", "9.99"})
            << Framed("011001F4000810" + Words({0xFF6A, 12, 14, 0x7FFF, 0x8000, 1200, 100, 999}));
        Row(BValues, "mixed")
            << "1" << QStringList({"3950", "3950.5", "3951.5", "-5", "32767", "-32768", "0", " 100 "})
            << Framed("01100258000810" + Words({3950, 3950, 3952, 0xFFFB, 0x7FFF, 0x8000, 0, 100}));
    }
    void setAll() {
        QFETCH(int, frame);
        QFETCH(QString, station);
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, expected);
        const CalibrationUnderTest& f = FrameOf(frame);
        WindowRig rig(WindowRig::Online);
        rig.w().form().Slaveaddr->setText(station);
        rig.setTexts(f.boxes, texts);
        // A read-all left pending, which the set-all has to clear.
        Inside(rig.w()).PendingCmd = f.readAllId;
        QCOMPARE(rig.click(f.setAll), QList<QByteArray>{expected});
        QCOMPARE(Inside(rig.w()).PendingCmd, 0);
    }

    // Reset fills every box and sends nothing; set-all then sends those values.
    void resetThenSetAll_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QByteArray>("expected");
        Row(Offsets, "station 1") << "1" << Framed("011001F4000810" + QByteArray(32, '0'));
        Row(BValues, "station 1") << "1" << Framed("01100258000810" + QByteArray("0F6E").repeated(8));
        Row(BValues, "station 3") << "3" << Framed("03100258000810" + QByteArray("0F6E").repeated(8));
    }
    void resetThenSetAll() {
        QFETCH(int, frame);
        QFETCH(QString, station);
        QFETCH(QByteArray, expected);
        const CalibrationUnderTest& f = FrameOf(frame);
        WindowRig rig(WindowRig::Online);
        rig.w().form().Slaveaddr->setText(station);
        // "5" is the reset text of neither frame, so the boxes can show the expected text only if
        // Reset wrote it.
        rig.setTexts(f.boxes, QStringList(8, QStringLiteral("5")));
        // The id of CH3's read, 33 or 22. Reset sends nothing and must leave it alone; the set-all
        // afterwards clears it.
        const int pending = f.firstReadId + 2;
        Inside(rig.w()).PendingCmd = pending;
        QVERIFY(rig.click(f.reset).isEmpty());
        QCOMPARE(rig.texts(f.boxes), QStringList(8, f.resetText));
        QCOMPARE(Inside(rig.w()).PendingCmd, pending);
        QCOMPARE(rig.click(f.setAll), QList<QByteArray>{expected});
        QCOMPARE(Inside(rig.w()).PendingCmd, 0);
    }

    // A box or station that cannot be sent: nothing goes out, the boxes keep their texts, and the
    // message names the box.
    void badInput_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("station");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("message");
        // Builds eight equal texts and then replaces those named in changes. The index counts from
        // 0, so {2, "abc"} is CH3, and it has to stay below 8.
        const auto with = [](const QString& fill, QList<std::pair<int, QString>> changes) {
            QStringList texts(8, fill);
            for (const auto& [index, text] : changes)
                texts[index] = text;
            return texts;
        };
        const QString notNumber = QStringLiteral("不是数字，命令未发送。");
        const QString badStation = QStringLiteral("不是有效的整数，命令未发送。");

        const QString o = QStringLiteral("偏移值设置 ");
        const QString oRange = QStringLiteral("超出范围（-327.68 到 327.67），命令未发送。");
        const QStringList ok(8, QStringLiteral("1"));
        const QStringList letters = with("1", {{2, "abc"}}), below = with("1", {{7, "-327.69"}});
        Row(Offsets, "set CH3 letters") << "Command15"
                                        << "1" << letters << o + "CH3的值“abc”" + notNumber;
        // 327.68 would be 32768 hundredths, one more than a signed word holds. The row for CH8
        // does the same at the lower end with -32769.
        Row(Offsets, "set CH3 above") << "Command15"
                                      << "1" << with("1", {{2, "327.68"}}) << o + "CH3的值“327.68”" + oRange;
        Row(Offsets, "set CH8 below") << "Command33"
                                      << "1" << below << o + "CH8的值“-327.69”" + oRange;
        Row(Offsets, "set CH3 empty") << "Command15"
                                      << "1" << with("1", {{2, ""}}) << o + "CH3的值“”" + notNumber;
        // "1e2" would be 100 and well inside the range, so the refusal is about the way the number
        // is written.
        Row(Offsets, "set CH3 exponent") << "Command15"
                                         << "1" << with("1", {{2, "1e2"}}) << o + "CH3的值“1e2”" + notNumber;
        // Refused because init() has set the C locale; under a German locale the same text is
        // taken as one and a half.
        Row(Offsets, "set CH3 comma") << "Command15"
                                      << "1" << with("1", {{2, "1,5"}}) << o + "CH3的值“1,5”" + notNumber;
        Row(Offsets, "set CH1 station") << "Command3"
                                        << "x" << ok << "“地址”框中的站地址“x”" + badStation;
        Row(Offsets, "set all CH3") << "Command19"
                                    << "1" << letters << o + "CH3的值“abc”" + notNumber;
        Row(Offsets, "set all CH8") << "Command19"
                                    << "1" << below << o + "CH8的值“-327.69”" + oRange;
        // Both CH3 and CH5 are bad, but the message names CH3 only: the first bad box in channel
        // order ends the command.
        Row(Offsets, "set all first bad box")
            << "Command19"
            << "1" << with("1", {{2, "x"}, {4, "y"}}) << o + "CH3的值“x”" + notNumber;
        Row(Offsets, "set all station") << "Command19"
                                        << "" << ok << "“地址”框中的站地址“”" + badStation;

        const QString b = QStringLiteral("传感器B值设置 ");
        const QString bRange = QStringLiteral("超出范围（-32768 到 32767），命令未发送。");
        const QStringList bOk(8, QStringLiteral("3950"));
        const QStringList above = with("3950", {{5, "32768"}}), bLetters = with("3950", {{7, "B3950"}});
        Row(BValues, "set CH6 above") << "Command49"
                                      << "1" << above << b + "CH6的值“32768”" + bRange;
        Row(BValues, "set CH1 below")
            << "Command26"
            << "1" << with("3950", {{0, "-32769"}}) << b + "CH1的值“-32769”" + bRange;
        Row(BValues, "set CH8 letters") << "Command53"
                                        << "1" << bLetters << b + "CH8的值“B3950”" + notNumber;
        Row(BValues, "set CH2 station") << "Command41"
                                        << "1.5x" << bOk << "“地址”框中的站地址“1.5x”" + badStation;
        // Five good channels come before the bad one, and still no frame may leave, not even a
        // part of the set.
        Row(BValues, "set all CH6") << "Command55"
                                    << "1" << above << b + "CH6的值“32768”" + bRange;
        Row(BValues, "set all CH8") << "Command55"
                                    << "1" << bLetters << b + "CH8的值“B3950”" + notNumber;
        Row(BValues, "set all station") << "Command55"
                                        << "abc" << bOk << "“地址”框中的站地址“abc”" + badStation;
    }
    void badInput() {
        QFETCH(int, frame);
        QFETCH(QString, button);
        QFETCH(QString, station);
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        const CalibrationUnderTest& f = FrameOf(frame);
        WindowRig rig(WindowRig::Online);
        rig.w().form().Slaveaddr->setText(station);
        rig.setTexts(f.boxes, texts);
        // The refused command still drops the pending read, so this id must be gone after the
        // click although nothing was sent.
        Inside(rig.w()).PendingCmd = f.firstReadId;
        QVERIFY(rig.click(button).isEmpty());
        QCOMPARE(Inside(rig.w()).PendingCmd, 0);
        // One message for one click, even in the row with two bad boxes.
        QCOMPARE(rig.messages.size(), 1);
        QCOMPARE(rig.messages[0].text, message);
        QCOMPARE(rig.messages[0].icon, QMessageBox::Information);
        QCOMPARE(rig.texts(f.boxes), texts);
    }

    // The user's locale gives the decimal separator both ways: a German user types a comma, a point
    // is refused, and a read shows a comma.
    void germanLocale_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("word");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("shown"); // what a read of that word shows
        // With a comma, 150 hundredths go out as 0096. "1.5" has a point, which is the group
        // separator in German and not the decimal one, so it is refused.
        Row(Offsets, "1,5") << "1,5" << QByteArray("0096") << "1.5"
                            << "1,5";
        // The read shows "3952" and not "3.952": the locale's group separator is not put into the
        // box.
        Row(BValues, "3951,5 tie to even") << "3951,5" << QByteArray("0F70") << "3951.5"
                                           << "3952";
    }
    void germanLocale() {
        QFETCH(int, frame);
        QFETCH(QString, typed);
        QFETCH(QByteArray, word);
        QFETCH(QString, refused);
        QFETCH(QString, shown);
        const CalibrationUnderTest& f = FrameOf(frame);
        // Made before the default changes, so that it keeps the locale set by init(), and put back
        // even when a QCOMPARE below returns early.
        LocaleGuard guard;
        QLocale::setDefault(QLocale(QLocale::German));
        WindowRig rig(WindowRig::Online);
        rig.setText(f.boxes[0], typed);
        const QByteArray write = Framed("0106" + Reg(f, 1) + word);
        QCOMPARE(rig.click(f.setButtons[0]), QList<QByteArray>{write});
        rig.reply(write); // the echo
        rig.setText(f.boxes[0], refused);
        QVERIFY(rig.click(f.setButtons[0]).isEmpty());
        // The count covers both clicks, so it also proves that the accepted text brought no
        // message.
        QCOMPARE(rig.messages.size(), 1);
        // The box still holds the refused text here; the read and its reply replace it.
        rig.click(f.readButtons[0]);
        rig.reply(Framed("010302" + word));
        QCOMPARE(rig.text(f.boxes[0]), shown);
    }
};

// Creates the QApplication that the window's widgets need and runs the slots above. The moc output
// has to follow the class, since its Q_OBJECT stands in this .cpp file.
QTEST_MAIN(tst_calibration)
#include "tst_calibration.moc"
