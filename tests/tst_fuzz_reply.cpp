// The reply fuzz body on a fixed seed: 100,000 inputs under every id, about half with a correct CRC,
// a quarter after a request of their own (so that the reply time-out is armed),
// most shaped like Modbus replies (station, function 03 or an exception, byte count, data) so that
// they reach the decoders, some of them pure noise up to one poll's read.
#include "FuzzReply.h"
#include "frmMainProbe.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QtTest>

namespace {

QByteArray Input(QRandomGenerator& random, const ReplyFuzzer& fuzzer) {
    QByteArray input;
    input.append(char(random.bounded(int(fuzzer.ids().size()))));
    quint8 flags = 0;
    if (random.bounded(2)) flags |= ReplyFuzzer::WithCrcFlag;
    if (random.bounded(4) == 0) flags |= ReplyFuzzer::HundredthsFlag;
    if (random.bounded(4) == 0) flags |= ReplyFuzzer::SentFlag;
    input.append(char(flags));
    const auto bytes = [&](int n) {
        for (int i = 0; i < n; ++i)
            input.append(char(random.bounded(256)));
    };
    switch (random.bounded(8)) {
    case 0: // noise
        bytes(random.bounded(40));
        break;
    case 1: // a long burst
        bytes(random.bounded(ReplyFuzzer::MaxReply));
        break;
    default: { // station, function, byte count and data of any length
        input.append(char(random.bounded(3) == 0 ? random.bounded(256) : 1));
        input.append(char(random.bounded(6) == 0 ? 0x83 : 0x03));
        const int data = random.bounded(40);
        input.append(char(random.bounded(3) == 0 ? random.bounded(256) : data));
        // Values near the edges the decoders care about: the fault value, signs, the top bit.
        static const char Edges[][2] = {
            {'\xF8', 0}, {0, '\xFA'}, {'\x7F', '\xFF'}, {'\x80', 0}, {'\xFF', '\xFF'}};
        for (int i = 0; i < data; i += 2) {
            if (random.bounded(3) == 0) {
                const auto& edge = Edges[random.bounded(5)];
                input.append(edge, 2);
            } else {
                bytes(2);
            }
        }
        break;
    }
    }
    return input;
}

} // namespace

class tst_fuzz_reply : public QObject {
    Q_OBJECT
private slots:
    void repliesUnderEveryIdLeaveOnlyDecodableTexts() {
        ReplyFuzzer fuzzer;
        QRandomGenerator random(0x6080E);
        constexpr int Inputs = 100000;
        QStringList faults;
        int faultCount = 0;
        for (int i = 0; i < Inputs; ++i) {
            const QString fault = fuzzer.run(Input(random, fuzzer));
            if (fault.isEmpty()) continue;
            if (++faultCount <= 5) faults << fault;
        }
        QVERIFY2(faultCount == 0, qPrintable(QStringLiteral("%1 faulty inputs, first: %2")
                                                 .arg(faultCount)
                                                 .arg(faults.join(QStringLiteral("\n")))));
        // The inputs reached the decoders, not only the frame check.
        QVERIFY2(fuzzer.changedRuns() > Inputs / 10, qPrintable(QString::number(fuzzer.changedRuns())));
    }

    // The checks see a decoder that writes a box it does not own, or a text no decoder makes.
    void checksSeeAFaultyDecoder_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::newRow("foreign box") << 2 << "just1"
                                     << "0.5";
        QTest::newRow("trailing zero") << 2 << "CH1"
                                       << "25.0";
        QTest::newRow("fault value as a number") << 6 << "CH3"
                                                 << "-204.8";
        QTest::newRow("word beyond 16 bits") << 20 << "Array_type_CH1"
                                             << "65536";
        QTest::newRow("id without a decoder") << 999 << "CH1"
                                              << "25";
    }
    void checksSeeAFaultyDecoder() {
        QFETCH(int, id);
        QFETCH(QString, box);
        QFETCH(QString, text);
        ReplyFuzzer fuzzer;
        Inside(fuzzer.window()).ReplaceDecoder(id, [&] {
            fuzzer.window().findChild<QLineEdit*>(box)->setText(text);
        });
        const QByteArray input = QByteArray(1, char(fuzzer.ids().indexOf(id))) +
                                 char(ReplyFuzzer::WithCrcFlag) + QByteArray::fromHex("01030200FA");
        QVERIFY(fuzzer.ids().contains(id));
        const QString fault = fuzzer.run(input);
        QVERIFY2(fault.contains(box), qPrintable(fault));
    }

    // ... and a line the rules do not put there.
    void checksSeeAMisplacedLine() {
        ReplyFuzzer fuzzer;
        fuzzer.window().AddDecoder(
            999, [&] { fuzzer.window().AppendMonitor(QStringLiteral("无应答 (1267 ms)")); });
        const QByteArray input = QByteArray(1, char(fuzzer.ids().indexOf(999))) +
                                 char(ReplyFuzzer::WithCrcFlag | ReplyFuzzer::SentFlag) +
                                 QByteArray::fromHex("01030200FA");
        const QString fault = fuzzer.run(input);
        QVERIFY2(fault.contains(QStringLiteral("logged")), qPrintable(fault));
    }
};

QTEST_MAIN(tst_fuzz_reply)
#include "tst_fuzz_reply.moc"
