// The RTU frame builders: every function the tool sends, against the worked example and frames laid out
// by hand with the tests' own CRC; the command text a frame gives is the one that builds its bytes.
#include "ReferenceCrc.h"
#include "codec/Codec.h"
#include "codec/RtuFrame.h"

#include <QtTest>

Q_DECLARE_METATYPE(RtuFrame)

class tst_rtuframe : public QObject {
    Q_OBJECT
private slots:
    void workedExample() {
        const RtuFrame frame = RtuFrame::readRegisters(1, 0x0028, 1);
        QCOMPARE(frame.text(), QStringLiteral("01 03 00 28 00 01"));
        QCOMPARE(frame.crc(), quint16(0x0204));
        QCOMPARE(frame.adu(), QByteArray::fromHex("0103002800010402"));
    }

    void builds_data() {
        QTest::addColumn<RtuFrame>("frame");
        QTest::addColumn<QByteArray>("head"); // station and PDU, hex
        QTest::newRow("read, broadcast")
            << RtuFrame::readRegisters(0, 0x01F4, 8) << QByteArray("000301F40008");
        QTest::newRow("read, high address")
            << RtuFrame::readRegisters(0xF7, 0x0320, 0x10) << QByteArray("F70303200010");
        QTest::newRow("write one") << RtuFrame::writeRegister(3, 0x0025, 0x55AA)
                                   << QByteArray("0306002555AA");
        QTest::newRow("write one, top bit")
            << RtuFrame::writeRegister(1, 0x0258, 0xF09C) << QByteArray("01060258F09C");
        QTest::newRow("write several")
            << RtuFrame::writeRegisters(2, 0x01F4,
                                        {0x0001, 0xFFFF, 0x8000, 0x0000, 0x7FFF, 0x0100, 0x00FF, 0x1234})
            << QByteArray("021001F400081000"
                          "01FFFF80000000"
                          "7FFF010000FF1234");
        QTest::newRow("write several, one word") << RtuFrame::writeRegisters(1, 0x0000, {0x0A0B})
                                                 << QByteArray("01100000000102"
                                                               "0A0B");
    }
    void builds() {
        QFETCH(RtuFrame, frame);
        QFETCH(QByteArray, head);
        const QByteArray bytes = QByteArray::fromHex(head);
        QCOMPARE(frame.adu(), WithCrc(bytes));
        QCOMPARE(frame.station(), quint8(bytes[0]));
        QCOMPARE(frame.function(), quint8(bytes[1]));
        QCOMPARE(frame.pdu(), bytes.mid(1));
        QCOMPARE(frame.data(), bytes.mid(2));
        // The window sends the text: it must give the same bytes as the frame.
        QCOMPARE(BuildFrame(frame.text()), std::optional<QByteArray>(frame.adu()));
    }
};

QTEST_APPLESS_MAIN(tst_rtuframe)
#include "tst_rtuframe.moc"
