// The texts and the wait of the exchange feedback that do not need a window: the reply time-out
// against hand-worked wire times, and how a bad take is cut.
#include "codec/ReplyFeedback.h"

#include <QtTest>

class tst_replyfeedback : public QObject {
    Q_OBJECT
private slots:
    // Bytes of 10 or 11 bits on the wire, rounded up to whole milliseconds: a whole RTU frame (256),
    // the read of all eight temperatures (21) and of the sixteen 32-bit resistance words (37).
    void timeoutIsOneSecondPlusTheLongestReply_data() {
        QTest::addColumn<int>("rate");
        QTest::addColumn<bool>("parity");
        QTest::addColumn<int>("stopBits");
        QTest::addColumn<int>("replyBytes");
        QTest::addColumn<int>("timeout");
        QTest::newRow("300 8N1 frame") << 300 << false << 1 << 256 << 1000 + 8534;     // 8533.3 ms
        QTest::newRow("300 8E1 frame") << 300 << true << 1 << 256 << 1000 + 9387;      // 9386.7 ms
        QTest::newRow("300 8N1 read-all") << 300 << false << 1 << 21 << 1000 + 700;    // 700 ms exactly
        QTest::newRow("300 8N1 32-bit") << 300 << false << 1 << 37 << 1000 + 1234;     // 1233.3 ms
        QTest::newRow("9600 8N1 frame") << 9600 << false << 1 << 256 << 1000 + 267;    // 266.7 ms
        QTest::newRow("9600 8O2 frame") << 9600 << true << 2 << 256 << 1000 + 320;     // 3,072 bits: 320 ms
        QTest::newRow("9600 8N1 one word") << 9600 << false << 1 << 7 << 1000 + 8;     // 7.3 ms
        QTest::newRow("115200 8N1 frame") << 115200 << false << 1 << 256 << 1000 + 23; // 22.2 ms
        QTest::newRow("unknown rate") << 0 << false << 1 << 256 << 1000;
    }
    void timeoutIsOneSecondPlusTheLongestReply() {
        QFETCH(int, rate);
        QFETCH(bool, parity);
        QFETCH(int, stopBits);
        QFETCH(int, replyBytes);
        QFETCH(int, timeout);
        QCOMPARE(ReplyTimeoutMs(rate, CharacterBits(parity, stopBits), replyBytes), timeout);
        QCOMPARE(NoReplyLine(timeout), QStringLiteral("无应答 (%1 ms)").arg(timeout));
    }

    void badTakeIsShownWholeOrCutWithItsLength() {
        QCOMPARE(BadTakeLine(QByteArray::fromHex("01030200FA3808")),
                 QStringLiteral("校验错误: 01 03 02 00 FA 38 08"));
        QCOMPARE(BadTakeLine(QByteArray::fromHex("7F")), QStringLiteral("校验错误: 7F"));
        const QByteArray exact(256, '\xAB');
        QVERIFY(!BadTakeLine(exact).contains(u'…'));
        const QByteArray flood(20480, '\x55');
        const QString line = BadTakeLine(flood);
        QVERIFY2(line.endsWith(QStringLiteral("55 … (共 20480 字节)")), qPrintable(line.right(40)));
        QCOMPARE(line.count(QStringLiteral("55")), 256);
    }

    // The code sits in byte 2; a shorter frame has none to name.
    void exceptionWithoutItsCodeByte() {
        QCOMPARE(ExceptionLine(QByteArray::fromHex("0183C0F1")), QStringLiteral("异常: 未知异常"));
        QVERIFY(IsExceptionReply(QByteArray::fromHex("0183")));
        QVERIFY(!IsExceptionReply(QByteArray::fromHex("0103")));
        QVERIFY(!IsExceptionReply(QByteArray::fromHex("83")));
    }
};

QTEST_MAIN(tst_replyfeedback)
#include "tst_replyfeedback.moc"
