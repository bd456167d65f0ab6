// The module's value rules as the command-line tool, the window and the simulator share them: typed
// text to register words, register words to shown values, codes to names. Expected values are the
// worked examples of the module's documentation.
#include "codec/ModuleMap.h"

#include <QtTest>

// The functions under test take everything they need as arguments, the locale included, so the
// tests share no state and can run in any order.
class tst_modulemap : public QObject {
    Q_OBJECT

private slots:
    // The word is the text times 100 as a signed 16-bit number: -1.5 gives -150, which is 65536 -
    // 150 = 0xFF6A.
    void offsetWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("word"); // -1: refused
        QTest::newRow("-1.5") << "-1.5" << 0xFF6A;
        QTest::newRow("10") << "10" << 0x03E8;
        // 0.125 gives 12.5 and goes to the even 12; 0.135 gives 13.5 and goes to the even 14.
        QTest::newRow("ties to even down") << "0.125" << 0x000C;
        QTest::newRow("ties to even up") << "0.135" << 0x000E;
        // 1.005 has no exact double and lies slightly below, so its hundredfold stays under 100.5.
        QTest::newRow("just short of a half") << "1.005" << 100;
        QTest::newRow("highest") << "327.67" << 0x7FFF;
        QTest::newRow("lowest") << "-327.68" << 0x8000;
        QTest::newRow("one step beyond") << "327.68" << -1;
        QTest::newRow("99999") << "99999" << -1;
        QTest::newRow("not a number") << "1e2" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void offsetWords() {
        QFETCH(QString, text);
        QFETCH(int, word);
        const auto got = OffsetWord(text, QLocale::c());
        // -1 can stand for a refusal because an unsigned word, widened to int, is never negative.
        QCOMPARE(got ? int(*got) : -1, word);
    }

    // Whole units here, without the factor of 100. The range is still signed, so 32768 is refused
    // although 16 bits could hold it.
    void bValueWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("word");
        QTest::newRow("3950") << "3950" << 0x0F6E;
        QTest::newRow("3950.5 to even") << "3950.5" << 3950;
        QTest::newRow("3951.5 to even") << "3951.5" << 3952;
        QTest::newRow("-5") << "-5" << 0xFFFB;
        QTest::newRow("32768") << "32768" << -1;
    }
    void bValueWords() {
        QFETCH(QString, text);
        QFETCH(int, word);
        const auto got = BValueWord(text, QLocale::c());
        QCOMPARE(got ? int(*got) : -1, word);
    }

    void shownValues() {
        QCOMPARE(OffsetText(150, QLocale::c()), QStringLiteral("1.5"));
        QCOMPARE(OffsetText(-32768, QLocale::c()), QStringLiteral("-327.68"));
        QCOMPARE(OffsetText(-2048, QLocale::c()), QStringLiteral("-20.48")); // no fault value here
        // Shown unsigned, so a typed -5 reads back as 65531.
        QCOMPARE(BValueText(0xFFFB), QStringLiteral("65531"));
        // The high word comes first: 1 * 65536 + 34464 = 100000. A set top bit gives no value.
        QCOMPARE(WideOhms(0x0001, 0x86A0).value_or(-1), 100000);
        QCOMPARE(WideOhms(0x7FFF, 0xFFFF).value_or(-1), 2147483647);
        QVERIFY(!WideOhms(0x8000, 0x0000));
    }

    void codes() {
        QCOMPARE(ModuleBaudText(0), QStringLiteral("不支持"));
        QCOMPARE(ModuleBaudText(5), QStringLiteral("9600"));
        QCOMPARE(ModuleBaudText(11), QStringLiteral("115200"));
        // Code 12 is past the end and gives an empty text, whereas code 0 has a text of its own.
        QCOMPARE(ModuleBaudText(12), QString());
        QCOMPARE(ModuleBaudCode(43000), 8);
        QCOMPARE(ModuleBaudCode(300), -1);
    }
};

// No widgets are used, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(tst_modulemap)
#include "tst_modulemap.moc"
