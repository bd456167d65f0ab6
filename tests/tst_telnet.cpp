// The Telnet parser on its own: line bytes with IAC doubled, commands cut between reads, and a
// subnegotiation that never ends, which is bounded and then ignored. Expected bytes laid out by hand
// from RFC 854 and RFC 2217.
#include "serial/Telnet.h"

#include <QtTest>

class tst_telnet : public QObject {
    Q_OBJECT
private slots:
    // However the server's bytes are cut into reads, the same line bytes, options and answers come out.
    void splitsLineBytesFromCommands_data() {
        QTest::addColumn<int>("pieceBytes");
        QTest::newRow("whole") << 1000;
        QTest::newRow("a byte a read") << 1;
        QTest::newRow("two bytes a read") << 2;
    }
    void splitsLineBytesFromCommands() {
        QFETCH(int, pieceBytes);
        // "01 FF 03": FF doubled; DO COM-PORT; SB COM-PORT SET-BAUDRATE answer 9600 SE; NOP; "04".
        const QByteArray stream = QByteArray::fromHex("01ffff03"
                                                      "fffd2c"
                                                      "fffa2c6500002580fff0"
                                                      "fff1"
                                                      "04");
        QByteArray data;
        QList<TelnetParser::Option> options;
        QList<QByteArray> subs;
        TelnetParser parser;
        for (qsizetype at = 0; at < stream.size(); at += pieceBytes) {
            const TelnetParser::Parsed parsed = parser.feed(stream.mid(at, pieceBytes));
            data += parsed.data;
            options += parsed.options;
            subs += parsed.subnegotiations;
        }
        QCOMPARE(data, QByteArray::fromHex("01ff0304"));
        QCOMPARE(options.size(), 1);
        QCOMPARE(options[0].verb, quint8(0xfd));
        QCOMPARE(options[0].option, quint8(44));
        QCOMPARE(subs, QList<QByteArray>{QByteArray::fromHex("2c6500002580")});
    }

    // A subnegotiation longer than the bound is dropped whole when it ends, and what follows is read
    // as before (the memory it costs is measured against a live server in tst_hostile_e2e).
    void overlongSubnegotiationIsIgnored() {
        TelnetParser parser;
        QVERIFY(parser.feed(QByteArray::fromHex("fffa2c")).subnegotiations.isEmpty());
        for (int i = 0; i < 1000; ++i) {
            const TelnetParser::Parsed parsed = parser.feed(QByteArray(64 * 1024, 'x'));
            QVERIFY(parsed.data.isEmpty());
        }
        const TelnetParser::Parsed end = parser.feed(QByteArray::fromHex("fff0"
                                                                         "05"
                                                                         "fffa2c6608fff0"));
        QCOMPARE(end.data, QByteArray::fromHex("05"));
        QCOMPARE(end.subnegotiations, QList<QByteArray>{QByteArray::fromHex("2c6608")});
    }

    void commandFrames() {
        // SET-PARITY even, with a value byte FF doubled inside the command.
        QCOMPARE(Telnet::Command(Telnet::SetParity, QByteArray::fromHex("03")),
                 QByteArray::fromHex("fffa2c0303fff0"));
        QCOMPARE(Telnet::Command(Telnet::SetBaudRate, QByteArray::fromHex("0000ff00")),
                 QByteArray::fromHex("fffa2c010000ffff00fff0"));
    }
};

QTEST_GUILESS_MAIN(tst_telnet)
#include "tst_telnet.moc"
