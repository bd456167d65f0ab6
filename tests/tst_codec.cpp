// Frame codec and number text: the worked examples and outside vectors (CRC-16/MODBUS check value).
#include "codec/Codec.h"
#include "codec/NumberText.h"

#include <QtTest>
#include <clocale>

namespace {
// QByteArray::fromHex skips characters that are not hex digits and reports nothing, so a typo in a
// vector gives wrong or fewer bytes, not an error.
QByteArray Bytes(const char* hex) {
    return QByteArray::fromHex(hex);
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without the suffix then runs once per row, fetching the columns by name; both the
// names and the column types must match.
class tst_codec : public QObject {
    Q_OBJECT
private slots:
    // Calls that pass no locale follow the default one, so it is fixed to C here. Otherwise texts
    // such as "25.3" would depend on the machine's decimal separator.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void convertsCommandText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("read all offsets") << "00 03 01 F4 00 08" << Bytes("000301F40008");
        QTest::newRow("lower-case token") << "01 03 00 3c 00 01" << Bytes("0103003C0001");
        QTest::newRow("spaces at both ends") << " 01 03 00 28 00 01 " << Bytes("010300280001");
        // Each token is a number of its own, so "a" becomes 0A. Joining the digits as fromHex does
        // would give 01 3A instead of 01 03 0A.
        QTest::newRow("one-digit token") << "1 3 a" << Bytes("01030A");
        // The value decides, not the length: 000FF is 255 and fits a byte, while the shorter 100
        // is 0x100 = 256 and is refused below.
        QTest::newRow("leading zeros") << "000FF" << Bytes("FF");
    }
    void convertsCommandText() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const auto converted = GetByteArrForHexString(text, " ");
        QVERIFY(converted);
        QCOMPARE(*converted, bytes);
    }

    void refusesBadCommandText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces only") << "   ";
        // Splitting at single spaces leaves an empty token between 01 and 03. It must refuse the
        // whole text, not be dropped or read as 00.
        QTest::newRow("two spaces between tokens") << "01  03";
        QTest::newRow("token 100") << "01 100";
        QTest::newRow("token G1") << "01 G1";
        QTest::newRow("tab inside") << "01\t03";
        // Number parsers often accept a 0x prefix or a sign when reading base 16; a token here may
        // hold hex digits only.
        QTest::newRow("0x prefix") << "0x10";
        QTest::newRow("sign") << "+1";
    }
    void refusesBadCommandText() {
        QFETCH(QString, text);
        QVERIFY(!GetByteArrForHexString(text, " "));
        // Building a frame has to refuse the same texts, or a CRC would be put on bytes the user
        // did not type.
        QVERIFY(!BuildFrame(text));
    }

    void framesWithCrcLowByteFirst_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("frame");
        // The CRC of these six bytes is 0x0204, so the frame ends in 04 02: low byte first, unlike
        // the register address 00 28, which has its high byte first.
        QTest::newRow("CH1 temperature") << "01 03 00 28 00 01" << Bytes("0103002800010402");
        QTest::newRow("read all offsets") << "00 03 01 F4 00 08" << Bytes("000301F4000805D3");
        QTest::newRow("search probe") << "00 03 00 00 00 05" << Bytes("0003000000058418");
    }
    void framesWithCrcLowByteFirst() {
        QFETCH(QString, text);
        QFETCH(QByteArray, frame);
        // A refused text turns into an empty array, which matches no row, so the row fails with a
        // readable difference instead of reading an empty optional.
        QCOMPARE(BuildFrame(text).value_or(QByteArray()), frame);
    }

    void crcCheckValue() {
        // The published check value of CRC-16/MODBUS.
        quint8 crcL = 0, crcH = 0;
        GetCRC(QByteArray("123456789"), 9, crcL, crcH);
        // The bytes come back separately; high 0x4B and low 0x37 give 75 * 256 + 55 = 19255 =
        // 0x4B37.
        QCOMPARE(crcH * 256 + crcL, 0x4B37);
        GetCRC(QByteArray("123456789xyz"), 9, crcL, crcH); // only the first Nums bytes count
        QCOMPARE(crcH * 256 + crcL, 0x4B37);
    }

    void checksFrames_data() {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("valid");
        QTest::newRow("worked example reply") << Bytes("01030200FA3807") << true;
        QTest::newRow("one wrong CRC byte") << Bytes("01030200FA3808") << false;
        // FFFF is the start value of this CRC, so with no data before it the two bytes would match
        // their own checksum. A frame therefore needs at least one data byte, three bytes in all.
        QTest::newRow("two bytes") << Bytes("FFFF") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // CRC of the single byte 01 is 0x807E: low byte 7E first.
        QTest::newRow("three bytes") << Bytes("017E80") << true;
        QTest::newRow("three bytes swapped") << Bytes("01807E") << false;
    }
    void checksFrames() {
        QFETCH(QByteArray, frame);
        QFETCH(bool, valid);
        QCOMPARE(CheckCRC(frame, int(frame.size())), valid);
    }

    // Two upper-case digits per byte with one space between bytes and none at the end; no bytes
    // give an empty text.
    void hexText() {
        QCOMPARE(GetHEXString(Bytes("0A")), QStringLiteral("0A"));
        QCOMPARE(GetHEXString(Bytes("0103")), QStringLiteral("01 03"));
        QCOMPARE(GetHEXString(Bytes("00ff7f")), QStringLiteral("00 FF 7F"));
        QCOMPARE(GetHEXString(QByteArray()), QString());
    }

    // The number is rounded to a whole one, a half going to the even neighbour, and the low byte
    // of the result is shown as two hex digits: 12 gives 0C.
    void stationPrefix_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("0") << "0"
                           << "00";
        QTest::newRow("1") << "1"
                           << "01";
        QTest::newRow("12") << "12"
                            << "0C";
        QTest::newRow("16") << "16"
                            << "10";
        QTest::newRow("255") << "255"
                             << "FF";
        // 256 is 0x100, and only its low byte 00 is kept.
        QTest::newRow("256") << "256"
                             << "00";
        QTest::newRow("2.5 ties to even") << "2.5"
                                          << "02";
        QTest::newRow("3.5 ties to even") << "3.5"
                                          << "04";
        QTest::newRow("-1") << "-1"
                            << "FF";
        // -2.5 rounds to -2, whose two's complement low byte is FE; -3.5 in the next row rounds to
        // -4, which is FC.
        QTest::newRow("-2.5 ties to even") << "-2.5"
                                           << "FE";
        QTest::newRow("-3.5 ties to even") << "-3.5"
                                           << "FC";
        QTest::newRow("blanks around") << " 7 "
                                       << "07";
        // The last value accepted: 0x7FFFFFFF has the low byte FF. One more is refused in
        // stationPrefixFails.
        QTest::newRow("largest int32") << "2147483647"
                                       << "FF";
    }
    void stationPrefix() {
        QFETCH(QString, text);
        QFETCH(QString, prefix);
        QCOMPARE(StationPrefix(text).value_or(QStringLiteral("none")), prefix);
    }

    void stationPrefixFails_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abc";
        QTest::newRow("stray symbol") << "1#";
        QTest::newRow("beyond int32") << "2147483648";
        QTest::newRow("exponent") << "1e400";
        QTest::newRow("NaN") << "NaN";
        // These characters are digits to Unicode, but only ASCII digits count.
        QTest::newRow("full-width digits") << QStringLiteral("１２");
        QTest::newRow("hex") << "0x10";
        QTest::newRow("long digits") << QString(10000, u'9');
    }
    void stationPrefixFails() {
        QFETCH(QString, text);
        QVERIFY(!StationPrefix(text));
    }

    void signedValue_data() {
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("low");
        QTest::addColumn<float>("value");
        // 0xF800 is 63488 unsigned, and 63488 - 65536 = -2048, the raw value that temperatureText
        // expects to be shown as a fault.
        QTest::newRow("fault") << 0xF8 << 0x00 << -2048.0f;
        QTest::newRow("-200") << 0xFF << 0x38 << -200.0f;
        QTest::newRow("min") << 0x80 << 0x00 << -32768.0f;
        QTest::newRow("max") << 0x7F << 0xFF << 32767.0f;
        QTest::newRow("-1") << 0xFF << 0xFF << -1.0f;
        QTest::newRow("250") << 0x00 << 0xFA << 250.0f;
    }
    void signedValue() {
        QFETCH(int, high);
        QFETCH(int, low);
        QFETCH(float, value);
        float result = 0;
        byte_to_Integer(result, quint8(high), quint8(low));
        QCOMPARE(result, value);
    }

    void numberList() {
        const auto rates =
            initArr_Long(QStringLiteral("300,600,1200,2400,4800,9600,19200,38400,56000,57600,115200"));
        QVERIFY(rates);
        QCOMPARE(*rates,
                 (QList<qint32>{300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200}));
        QCOMPARE(initArr_Long(QStringLiteral(" 1 , -2,3")).value_or(QList<qint32>()),
                 (QList<qint32>{1, -2, 3}));
        // One bad entry refuses the whole list, so a caller gets no partial list; an empty entry
        // between two commas counts as bad too.
        QVERIFY(!initArr_Long(QStringLiteral("1,x")));
        QVERIFY(!initArr_Long(QStringLiteral("1,,2")));
    }

    void registerWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("word"); // -1: cannot be sent
        // 0.125 * 100 is exactly 12.5, which goes to the even 12 = 0x000C. Rounding halves away
        // from zero would send 0x000D.
        QTest::newRow("0.125 ties to even") << "0.125" << 100.0 << 0x000C;
        QTest::newRow("0.135") << "0.135" << 100.0 << 0x000E;
        // 1.005 has no exact double, and the product lands just under 100.5, so it gives 100 =
        // 0x0064 without being a tie.
        QTest::newRow("1.005 just below a half") << "1.005" << 100.0 << 0x0064;
        QTest::newRow("-0.125") << "-0.125" << 100.0 << 0xFFF4;
        // Negative values are sent as two's complement: -150 becomes 65536 - 150 = 65386 = 0xFF6A.
        QTest::newRow("-1.5") << "-1.5" << 100.0 << 0xFF6A;
        QTest::newRow("327.67") << "327.67" << 100.0 << 0x7FFF;
        QTest::newRow("-327.68") << "-327.68" << 100.0 << 0x8000;
        // 32768 must be refused, not wrapped: as a word it would be 0x8000, which the module side
        // reads as -327.68.
        QTest::newRow("327.68 too big") << "327.68" << 100.0 << -1;
        QTest::newRow("3950.5 ties to even") << "3950.5" << 1.0 << 0x0F6E;
        QTest::newRow("3951.5 ties to even") << "3951.5" << 1.0 << 0x0F70;
        QTest::newRow("-5") << "-5" << 1.0 << 0xFFFB;
        QTest::newRow("32768 too big") << "32768" << 1.0 << -1;
        QTest::newRow("plus sign and blanks") << " +7 " << 1.0 << 7;
        QTest::newRow("trailing point") << "7." << 1.0 << 7;
        QTest::newRow("leading point") << ".5" << 100.0 << 50;
    }
    void registerWords() {
        QFETCH(QString, text);
        QFETCH(double, scale);
        QFETCH(int, word);
        const auto number = ParseDecimal(text);
        QVERIFY(number);
        const auto result = ToRegisterWord(*number * scale);
        // Words compare as 0 to 65535, so -1 cannot be mistaken for one; even the word for -1
        // itself would be 65535.
        QCOMPARE(result ? int(*result) : -1, word);
    }

    void parseRefuses_data() {
        QTest::addColumn<QString>("text");
        // The text doubles as the row's name. "1,5" is refused because the default locale is C,
        // where the separator is a point.
        for (const char* text :
             {"", " ", "abc", "1e3", "inf", "NaN", "0x10", "1,5", "1.2.3", "--1", "+", ".", "1 2"})
            QTest::newRow(text) << QString::fromLatin1(text);
        QTest::newRow("full-width") << QStringLiteral("１２");
        QTest::newRow("two minus signs") << QStringLiteral("\u2212-1");
        QTest::newRow("minus sign only") << QStringLiteral("\u2212");
        QTest::newRow("other dash") << QStringLiteral("\u20131");
    }
    void parseRefuses() {
        QFETCH(QString, text);
        QVERIFY(!ParseDecimal(text));
    }

    // Too many digits is not a syntax error: the text parses to infinity, and the range check in
    // ToRegisterWord has to stop it. StationPrefix refuses the same text itself.
    void hugeNumbersParseOutOfRange() {
        const auto huge = ParseDecimal(QString(10000, u'9'));
        QVERIFY(huge && std::isinf(*huge));
        QVERIFY(!ToRegisterWord(*huge));
    }

    // The decimal separator follows the locale; the minus shown is ASCII everywhere (sv_SE's own is
    // U+2212), and both minus signs read back.
    void locales_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("separator");
        QTest::newRow("C") << QLocale::c() << ".";
        QTest::newRow("zh_CN") << QLocale(QStringLiteral("zh_CN")) << ".";
        QTest::newRow("de_DE") << QLocale(QStringLiteral("de_DE")) << ",";
        QTest::newRow("sv_SE") << QLocale(QStringLiteral("sv_SE")) << ",";
    }
    void locales() {
        QFETCH(QLocale, locale);
        QFETCH(QString, separator);
        const QString minusOneAndHalf = "-1" + separator + "5";
        QCOMPARE(FormatNumber(-1.5f, locale), minusOneAndHalf);
        QCOMPARE(TemperatureText(-32768, 100, locale), "-327" + separator + "68");
        QCOMPARE(ParseDecimal(minusOneAndHalf, locale).value_or(0), -1.5);
        // Only the leading ASCII minus is exchanged, and on a copy, so the expected text stays as
        // it was.
        QCOMPARE(ParseDecimal(QString(minusOneAndHalf).replace(0, 1, u'\u2212'), locale).value_or(0), -1.5);
        // The other locale's separator must be refused, not skipped as a grouping mark, which
        // would turn 1.5 into 15 under de_DE.
        QVERIFY(!ParseDecimal(separator == "," ? "1.5" : "1,5", locale));
        // What is shown must read back as the same float, so the text needs enough digits. Parsing
        // gives a double, hence the cast before comparing.
        for (const float value : {-327.68f, -0.05f, 0.125f, 3276.7f, -32768.0f, 32767.0f}) {
            const QString shown = FormatNumber(value, locale);
            QCOMPARE(float(ParseDecimal(shown, locale).value_or(0)), value);
        }
    }

    // The same rules with the system locale as the default, as on a contributor's machine: ctest runs
    // this alone under LC_ALL and KRT_TEST_LOCALE set to each locale of tests/locales.
    void systemLocale() {
        const QByteArray name = qgetenv("KRT_TEST_LOCALE");
        if (name.isEmpty()) QSKIP("runs under the locale in KRT_TEST_LOCALE");
        // With a null pointer setlocale only reports the current locale. If the requested one
        // could not be set at startup, the names differ and the test skips instead of checking the
        // wrong locale.
        if (qstrcmp(std::setlocale(LC_ALL, nullptr), name) != 0)
            QSKIP(
                qPrintable("locale " + name + " is not installed (scripts/install-deps --locale makes it)"));
        QLocale::setDefault(QLocale::system());
        const QLocale locale;
        // The environment name carries an encoding after the point, which QLocale's name lacks:
        // "de_DE.UTF-8" is compared as "de_DE".
        QCOMPARE(locale.name().toLatin1(), name.left(name.indexOf('.')));
        const QString shown = FormatNumber(-327.68f);
        QCOMPARE(shown, "-327" + locale.decimalPoint() + "68");
        QCOMPARE(float(ParseDecimal(shown).value_or(0)), -327.68f);
        QCOMPARE(float(ParseDecimal(QString(shown).replace(0, 1, u'\u2212')).value_or(0)), -327.68f);
        // Later slots share this process and expect a point as separator, so the C default goes
        // back.
        QLocale::setDefault(QLocale::c());
    }

    void temperatureText_data() {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("divisor");
        QTest::addColumn<QString>("text");
        // The fault value is tested on the raw number before dividing; otherwise it would show as
        // -204.8 here and -20.48 in the next row.
        QTest::newRow("fault at 10") << -2048 << 10 << QStringLiteral("错误");
        QTest::newRow("fault at 100") << -2048 << 100 << QStringLiteral("错误");
        QTest::newRow("25.3") << 253 << 10 << "25.3";
        // Trailing zeros and a bare separator are dropped: 250 / 10 shows as 25, not 25.0.
        QTest::newRow("25") << 250 << 10 << "25";
        QTest::newRow("-0.5") << -5 << 10 << "-0.5";
        QTest::newRow("0") << 0 << 10 << "0";
        QTest::newRow("max") << 32767 << 10 << "3276.7";
        QTest::newRow("min") << -32768 << 10 << "-3276.8";
        QTest::newRow("9.99") << 999 << 100 << "9.99";
        QTest::newRow("1") << 100 << 100 << "1";
        QTest::newRow("-0.05") << -5 << 100 << "-0.05";
        QTest::newRow("-327.68") << -32768 << 100 << "-327.68";
        QTest::newRow("no digit grouping") << 32767 << 1 << "32767";
    }
    void temperatureText() {
        QFETCH(int, raw);
        QFETCH(int, divisor);
        QFETCH(QString, text);
        QCOMPARE(TemperatureText(raw, divisor), text);
    }
};

// Starts a QCoreApplication without a GUI, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_codec)
#include "tst_codec.moc"
