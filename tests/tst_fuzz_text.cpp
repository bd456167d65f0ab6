// The text fuzz body on a fixed seed: 100,000 texts built from the pieces that matter to the codec
// and the number rules (hex digits, spaces, signs, separators, blanks, long digit runs, exponents,
// hex prefixes, full-width digits, other white space) and some pure noise.
#include "FuzzText.h"

#include <QRandomGenerator>
#include <QtTest>
#include <clocale>

namespace {

QByteArray Text(QRandomGenerator& random) {
    static const char* const Pieces[] = {"0",
                                         "1",
                                         "5",
                                         "9",
                                         "00",
                                         "0F",
                                         "ff",
                                         "FF",
                                         "100",
                                         "G1",
                                         "3c",
                                         " ",
                                         "  ",
                                         "\t",
                                         "+",
                                         "-",
                                         ".",
                                         ",",
                                         "e",
                                         "1e400",
                                         "NaN",
                                         "inf",
                                         "0x10",
                                         "\xEF\xBC\x91\xEF\xBC\x92" /* full-width 12 */,
                                         "\xE3\x80\x80" /* ideographic space */,
                                         "\xC2\xA0",
                                         "\n",
                                         "2147483647",
                                         "2147483648",
                                         "-2147483648.5",
                                         "32767",
                                         "-32768",
                                         "327.675",
                                         "0.125",
                                         "2.5",
                                         "12345678901234567890",
                                         "0000000000000001"};
    QByteArray text;
    if (random.bounded(10) == 0) { // noise
        const int n = random.bounded(64);
        for (int i = 0; i < n; ++i)
            text.append(char(random.bounded(256)));
        return text;
    }
    if (random.bounded(50) == 0)
        return QByteArray(10000 + random.bounded(100), char('0' + random.bounded(10)));
    const int pieces = 1 + random.bounded(8);
    for (int i = 0; i < pieces; ++i)
        text.append(Pieces[random.bounded(int(std::size(Pieces)))]);
    return text;
}

} // namespace

class tst_fuzz_text : public QObject {
    Q_OBJECT
private slots:
    // The reference parse uses strtod, which reads the C library's decimal separator.
    void initTestCase() { std::setlocale(LC_NUMERIC, "C"); }

    void textsFollowTheConversionRules() {
        QRandomGenerator random(0x6080E);
        QStringList faults;
        int faultCount = 0;
        for (int i = 0; i < 100000; ++i) {
            const QString fault = RunTextFuzz(Text(random));
            if (fault.isEmpty()) continue;
            if (++faultCount <= 5) faults << fault;
        }
        QVERIFY2(faultCount == 0, qPrintable(QStringLiteral("%1 faulty texts, first: %2")
                                                 .arg(faultCount)
                                                 .arg(faults.join(QStringLiteral("\n")))));
    }
};

QTEST_GUILESS_MAIN(tst_fuzz_text)
#include "tst_fuzz_text.moc"
